// The features of an optical-disk surface: pregrooves (a reflection grating of trapezoidal
// grooves), marks (bumps and pits of stadium outline with a round or flat roof) and
// reverse-magnetized domains (regular stadiums or chevron crescents). Each routine asks for its
// parameters, multiplies its factors into the surface factor AZ (or turns the sign of the domain
// factor WRKY) and draws what it adds into the display window TEMP.
//
// Conventions as in disk_surface.h: lengths in wavelengths, angles entered in degrees, a height
// h giving the factor exp(-i 4 pi Ninc h). A feature at angle THETA has its long axis along
// (cos THETA, sin THETA); for a pixel at (xr, yr) from the feature's centre, u = c xr + s yr runs
// along that axis and v = |s xr - c yr| across it.
#pragma once

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "common/disk_rules.h"
#include "common/numbers.h"
#include "engine/core/engine_state.h"
#include "engine/core/parameter_input.h"
#include "engine/elements/disk_surface.h"

namespace lumavert {

// The groove profile over one period: depth 0 at w = 0, falling linearly to ZETA at w = A, flat
// to w = B, rising linearly to 0 at w = C, land up to D. The reflection coefficient follows the
// depth from RL on the land to RG on the groove floor.
struct GrooveProfile {
  float a = 0, b = 0, c = 0, d = 1, zeta = 0;
  float rl = 1, rg = 1;
};

struct GrooveSample {
  float height = 0;      // depth of the groove at the point
  float reflection = 1;  // amplitude reflection coefficient there
};

// The groove at position w within a period (0 <= w < D).
GrooveSample GrooveAt(const GrooveProfile& g, float w);

// The position within its period of the coordinate v across the grooves: the remainder of v by
// D, moved into [0, D).
float GroovePhase(float v, float d);

// A mark's outline and profile: length L tip to tip, width W at the waist, signed height H; for
// flat marks the ratio of the roof (or floor) to the rim.
struct MarkShape {
  float length = 0, width = 0, height = 0;
  bool round = true;
  float ratio = 0;
};

// The profile weight p of a mark at (u, v): 1 on the roof or at the top, falling to 0 at the rim;
// nothing outside the mark. For a round mark the weight is the height over |H| of a cylinder cap
// with hemispherical ends that rises |H| above the plane.
std::optional<float> MarkWeight(const MarkShape& mark, float u, float v);

// A domain of length L and width W: a stadium (regular) or a crescent whose leading edge is a
// semicircle of radius W/2 and whose trailing edge is the same arc moved back by L (chevron).
bool DomainContains(float length, float width, bool chevron, float u, float v);

// The mesh pixels a feature may cover: the bounding box of the rectangle u in [ulow, uhigh],
// |v| <= halfWidth about (mcx, mcy) with its axis at cos c, sin s, widened by the columns and rows
// the truncations may leave out, clamped to the mesh. Empty (first > last) when off the mesh.
struct PixelRange {
  int j1 = 1, j2 = 0, k1 = 1, k2 = 0;
};
PixelRange FeaturePixelRange(const MESH& mesh, float mcx, float mcy, float c, float s, float ulow,
                             float uhigh, float halfWidth);

// A reflection coefficient above 1 would reflect more power than arrives. `question` keeps its
// check for typed answers; values from COMMAND.DAT are taken up to 1, and the first of `names`
// (one per leading value) above it ends the run naming it.
template <typename T>
Question<T> WithCoefficientsAtMostOne(const EngineContext& context, Question<T> question,
                                      std::vector<std::string> names);

// The groove profile's A, B, C on one line and D, ZETA on the next; a period that is not
// positive is asked again at the keyboard and ends a command-file run.
GrooveProfile AskGrooveShape(EngineContext& context, const std::string& prompt);

// Calls visit(j, k, p) for every mesh pixel a mark centred at (mcx, mcy) with its long axis at
// `theta` degrees covers, p being its profile weight there (MarkWeight).
template <typename Visit>
void ForEachMarkPixel(const MESH& mesh, float mcx, float mcy, float theta, const MarkShape& shape,
                      Visit&& visit) {
  const auto c = static_cast<float>(std::cos(WithinOneTurn(theta) * kRadiansPerDegreeFDecimal));
  const auto s = static_cast<float>(std::sin(WithinOneTurn(theta) * kRadiansPerDegreeFDecimal));
  const float hl = shape.length / 2;
  const PixelRange range = FeaturePixelRange(mesh, mcx, mcy, c, s, -hl, hl, shape.width / 2);
  for (int k = range.k1; k <= range.k2; ++k) {
    const float yr = mesh.Y(k) - mcy;
    for (int j = range.j1; j <= range.j2; ++j) {
      const float xr = mesh.X(j) - mcx;
      const std::optional<float> p = MarkWeight(shape, c * xr + s * yr, std::fabs(s * xr - c * yr));
      if (p) visit(j, k, *p);
    }
  }
}

// The first size rule a typed mark (length, width, height) breaks, as its message, or 0.
int MarkSizeRefusal(const std::array<float, 3>& v, bool round);

using disk_rules::RimRadius;
using disk_rules::RoundMarkCarried;

// The routines of the DISK option. Each asks its questions in the mode of the run and ends a
// command-file run over a value that leaves its feature undefined, naming the value and line.
void DefinePregrooves(EngineContext& context, const DiskSurface& surface);
void ApplyDiskMarks(EngineContext& context, const DiskSurface& surface);
void DefineDiskMarks(EngineContext& context, const DiskSurface& surface);

}  // namespace lumavert
