// The values of an object's block that the engine would refuse although they read: a
// geometric-optical system's aperture wider than its surface's rim, a vertex behind the previous
// one, a normal that faces against the light, and every other check the engine makes of a
// system's values before it traces it. The rules are the engine's own (common/system_rules.h),
// applied to the block as the object writes it into COMMAND.DAT (lengths in wavelengths), each
// value read as the engine reads it, so that what the front end accepts the engine runs.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lumavert::fe {

class CModel3D;

// A value line the engine would refuse. Lines are counted among the block's parameter lines
// (those CModel3D::SetLumavertPars matches to the model's lines), from 0.
struct RefusedValue {
  int line = -1;           // the line the engine ends at
  std::vector<int> reads;  // every line the rule reads, in block order, `line` among them
  std::string rule;        // what is wrong, e.g. "RA 91000 above RC/sqrt(K+1) = 5000"
};

// The first line of the block `model` writes that the engine would refuse; none when the engine
// takes every value (or when the block is of an option whose values are not checked here).
std::optional<RefusedValue> FindRefusedValue(const CModel3D& model);

// The value field of a written parameter line (columns 26 to 74) as the engine reads it: its
// numbers in single precision (a word gives none), and its first word upper-cased.
struct EngineValues {
  std::vector<float> numbers;
  std::string word;
};
EngineValues ReadEngineValues(const std::string& line);

}  // namespace lumavert::fe
