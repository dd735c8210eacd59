// The plano-convex lens as a geometric-optical system written by hand into a command file (RC
// 5000, thickness 100, index 1.5, the destination 100 behind), and the SESSION.DAT lines of a
// system definition, for comparing the definitions of two runs.
#pragma once

#include <string>

#include "tests/support/command_lines.h"

namespace lumavert::testing {

inline std::string SurfaceType(int i, const std::string& letter) {
  return KeyLine("**** Surface #0" + std::to_string(i) + ":   Type", letter);
}

inline const std::string kPlanoConvex =
    KeyLine("Name of the system", "PCVX") + KeyLine("Normalize by LAMBDA", "1") +
    SurfaceType(1, "G") + KeyLine("Shape", "S") + KeyLine("Vertex (Vx,Vy,Vz)", "0 0 10") +
    KeyLine("Normal (Theta,Phi)", "0 0") + KeyLine("Radius of curvature (RC)", "5000") +
    KeyLine("Radius of aperture (RA)", "450") + KeyLine("AR coating (Y/N)", "Y") +
    KeyLine("Medium beyond surface", "HOMO") + KeyLine("Refractive index (n)", "1.5") +
    SurfaceType(2, "G") + KeyLine("Shape", "F") + KeyLine("Vertex (Vx,Vy,Vz)", "0 0 110") +
    KeyLine("Normal (Theta,Phi)", "0 0") + KeyLine("Radius of aperture (RA)", "450") +
    KeyLine("AR coating (Y/N)", "Y") + KeyLine("Medium beyond surface", "FREE") +
    SurfaceType(3, "D") + KeyLine("Vertex (Vx,Vy,Vz)", "0 0 210") +
    KeyLine("Normal (Theta,Phi)", "0 0");

// The SESSION.DAT lines of the system definition, from its name to the normal of the surface
// `last` (two digits), without the line that names a file being saved.
inline std::string DefinitionLog(const std::string& log, const std::string& last = "03") {
  const std::size_t start = log.find("     Name of the system:");
  const std::size_t lastSurface = log.find("Surface #" + last);
  if (start == std::string::npos || lastSurface == std::string::npos) return "";
  const std::size_t end = log.find("\n", log.find("Direction of surface normal", lastSurface));
  std::string lines;
  for (std::size_t at = start; at < end;) {
    const std::size_t next = log.find('\n', at);
    const std::string line = log.substr(at, next - at);
    if (line.find("Save system-parameters") == std::string::npos) lines += line + "\n";
    at = next + 1;
  }
  return lines;
}

}  // namespace lumavert::testing
