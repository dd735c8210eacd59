// A real engine run for the viewers' tests: a round Gaussian beam of 1/e amplitude radius
// kRadius = 8 wavelengths on a 128 x 128 mesh, plotted as intensity on the window ±20 with file
// identifier 7, and the PLOT object of the same window.
#pragma once

#include <string>

#include "tests/support/command_lines.h"
#include "tests/support/engine_run.h"
#include "tests/support/temp_dir.h"
#include "tests/viewers/plot_object.h"

namespace lumavert::fe {

inline constexpr double kRadius = 8.0;

inline std::string GaussianPlotCommands() {
  return "! gaussian\n!!!!!!!!!!\n" + testing::KeyLine("Option", "BEAM") +
         testing::KeyLine("Type: UB/SG/GG/LG/HG/LD", "SG") +
         testing::KeyLine("Index of environment", "1.0") + testing::KeyLine("BCX,BCY", "0 0") +
         testing::KeyLine("1/e radii Rmin,Rmax", "8 8") + testing::KeyLine("RA,THETA", "30 0") +
         testing::KeyLine("Aberrations", "N") + testing::KeyLine("Polarization RHO,ETA", "0 0") +
         testing::KeyLine("NMAX,NMAY", "128 128") + testing::KeyLine("LMAX,LMAY", "64 64") +
         testing::KeyLine("Option", "PLOT") + testing::KeyLine("Type", "Intensity") +
         testing::KeyLine("Logarithmic SCALE", "4") + testing::KeyLine("Xmin,Xmax", "-20 20") +
         testing::KeyLine("Ymin,Ymax", "-20 20") + testing::KeyLine("Color or Gray-scale", "G") +
         testing::KeyLine("Z-component (Y/N)", "N") +
         testing::KeyLine("Save data files (Y/N)", "Y") + testing::KeyLine("File identifier", "7") +
         testing::KeyLine("End of session", "QUIT");
}

// The PLOT object of the same window and identifier.
inline void MatchObject(PlotObject& object) {
  object.Set("Plot", "Intensity");
  object.Set("Xmin", "-20");
  object.Set("Xmax", "20");
  object.Set("Ymin", "-20");
  object.Set("Ymax", "20");
  object.Set("FileID", "7");
}

// Runs the engine on the commands in `dir`/W1 with `ndsp` points per plot side; the exit status.
inline int RunGaussianPlot(const testing::TempDir& dir, int ndsp = 81) {
  dir.Write("W1/COMMAND.DAT", GaussianPlotCommands());
  return testing::RunEngineBinary(dir.path(), {"W1", "ZOOM", "128", std::to_string(ndsp), "NoRays"})
      .exitStatus;
}

}  // namespace lumavert::fe
