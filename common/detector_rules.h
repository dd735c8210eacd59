// The rules of a detector's values (DTCT) and of the SIGNAL array's IDs that the measuring
// options and signal processing store into: one definition, which the engine applies as it reads
// them from a command file and the front end applies to the block where they are typed. Values
// arrive as the engine reads them: single precision, an ID cut toward zero.
#pragma once

namespace lumavert::detector_rules {

// The SIGNAL array's addresses: 0 to 99.
inline constexpr int kSignalCount = 100;
inline bool ValidSignalId(int id) { return id >= 0 && id < kSignalCount; }

// A quad or split detector's element sizes LX, LY from a command file: down to 0, not negative
// (a negative size turns the element inside out).
inline bool ElementSizeAccepted(float lx, float ly) { return !(lx < 0) && !(ly < 0); }
// A phi detector's circle radius R from a command file: not negative.
inline bool CircleRadiusAccepted(float r) { return !(r < 0); }

}  // namespace lumavert::detector_rules
