// A turned CYLN or ASTG takes the beam into its own frame and the focused field back out of it.
// The turn must pass every direction the mesh carries: a beam tilted by a few degrees, or lying a
// fifth of the mesh off the lens axis, carries a phase ramp across its samples (in the lens plane
// or in the focal plane) that a short kernel between the samples passes with a loss of several
// parts in a thousand. The whole beam lies within the lens's aperture and reaches the plane
// behind it, so the closed form keeps all its power. Every case runs in one engine process, each
// beam stored before and after its lens.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/command_lines.h"
#include "tests/support/status_blocks.h"
#include "tests/support/stored_intensity.h"

namespace lumavert::testing {
namespace {
namespace LUMAVERT_UNITY_ID {

struct TurnedCase {
  const char* name;
  const char* type;           // CYLN or ASTG
  const char* frame;          // LCX,LCY,THETA
  const char* centre;         // the beam's BCX,BCY
  double tilt;                // the direction sine the Distortion gives the beam
  const char* azimuth = "0";  // and its azimuth from X, in degrees
};

// A round Gaussian of 1/e amplitude radius 50 cut at 200, on 128 points over 500 (the sampling of
// the reference's lens examples), polarized along X.
std::string Beam(const TurnedCase& c) {
  std::string text = Block("Initial distribution", "BEAM") +
                     KeyLine("Type: UB/SG/GG/LG/HG/LD", "SG") +
                     KeyLine("Index of environment", "1.0") + KeyLine("BCX,BCY", c.centre) +
                     KeyLine("1/e radii Rmin,Rmax", "50 50") + KeyLine("RA,THETA", "200 0");
  if (c.tilt == 0) {
    text += KeyLine("Aberrations", "N");
  } else {
    text += KeyLine("Aberrations", "S") + KeyLine("Spherical C40", "0") +
            KeyLine("Coma C31,Phi31", "0 0") + KeyLine("Astigmatism C22,Phi22", "0 0") +
            KeyLine("Curvature C20", "0") +
            KeyLine("Distortion C11,Phi11", std::to_string(c.tilt * 200) + " " + c.azimuth);
  }
  return text + KeyLine("Polarization RHO,ETA", "0 0") + KeyLine("NMAX,NMAY", "128 128") +
         KeyLine("LMAX,LMAY", "500 500");
}

// CYLN of RA 400 or ASTG of NA 0.2 (FL 2400 along its major axis, 2000 across), with the plane
// 2000 behind it: either aperture holds the whole beam.
std::string Lens(const TurnedCase& c) {
  const bool cylinder = std::string(c.type) == "CYLN";
  return Block("Lens", "LENS",
               {{"Type", c.type},
                {"LCX,LCY,THETA", c.frame},
                {cylinder ? "RA,FL" : "NA,FL1,FL2", cylinder ? "400 2000" : "0.2 2400 2000"},
                {"Propagation distance", "2000"},
                {"Scalar/Quasi-vector", "SC"}});
}

std::string Save(const std::string& name) {
  return Block("Store distribution", "SAVE", {{"File name", name}});
}

double StoredPower(const std::filesystem::path& path) {
  const std::optional<StoredIntensity> stored = ReadStoredIntensity(path);
  if (!stored) return -1;
  double sum = 0;
  for (int k = 0; k < stored->nmay; ++k) {
    for (int j = 0; j < stored->nmax; ++j) sum += stored->At(j, k);
  }
  return stored->index * sum * stored->dx * stored->dy;
}

TEST(TurnedLensPowerTest, KeepsTheLightOfTiltedAndOffAxisBeams) {
  // A 3 degree tilt (well inside the band of 0.128) and a fifth of the mesh off the lens axis.
  // CYLN's tilt lies along its cylinder axis: across it, its own pupil mapping (not the turn)
  // loses some 1e-3 of a tilted beam, turned or not.
  const std::vector<TurnedCase> cases = {
      {"CylindricalTurned30TiltedAlongItsAxis", "CYLN", "0 0 30", "0 0", 0.05, "30"},
      {"CylindricalTurned30OffAxis", "CYLN", "0 0 30", "100 0", 0},
      {"AstigmaticTurned30Tilted", "ASTG", "0 0 30", "0 0", 0.05},
      {"AstigmaticTurned30OffAxis", "ASTG", "0 0 30", "100 0", 0},
  };
  std::string commands = "! turned lenses\n!!!!!\n";
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string n = std::to_string(i);
    commands += Beam(cases[i]) + Save("IN" + n) + Lens(cases[i]) + Save("OUT" + n);
  }
  std::vector<double> in(cases.size()), out(cases.size());
  const ZoomRun run =
      RunSession(commands + Quit(), {"W1", "ZOOM", "128", "101", "NoRays"},
                 [&](const std::filesystem::path& work) {
                   for (std::size_t i = 0; i < cases.size(); ++i) {
                     in[i] = StoredPower(work / ("IN" + std::to_string(i) + ".DST"));
                     out[i] = StoredPower(work / ("OUT" + std::to_string(i) + ".DST"));
                   }
                 });
  ASSERT_RAN(run);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    ASSERT_GT(in[i], 0);
    EXPECT_NEAR(out[i] / in[i], 1, 2e-4);
  }
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::testing
