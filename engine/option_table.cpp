#include "engine/option_table.h"

#include "engine/analysis/plot_distribution.h"
#include "engine/core/help_topics.h"

namespace lumavert {

std::vector<OptionEntry> EngineOptionTable() {
  using G = ResultGroup;
  // Routines are filled in as the options are built; see main_menu.h for the result groups.
  return {
      {"BEAM", "Initial distribution", G::kB, nullptr},
      {"LENS", "Lens", G::kA, nullptr},
      {"PROP", "Propagate in environment", G::kA, nullptr},
      {"XOBJ", "External object", G::kA, nullptr},
      {"MASK", "Amplitude/phase mask", G::kB, nullptr},
      {"GRAT", "Diffraction grating", G::kA, nullptr},
      {"RSCL", "Rescale the mesh", G::kB, nullptr},
      {"CSYS", "Change coordinate system", G::kA, nullptr},
      {"DISK", "Optical disk surface", G::kA, nullptr},
      {"MLYR", "Multilayer structure", G::kA, nullptr},
      {"MIRR", "Flat mirror", G::kA, nullptr},
      {"BIPR", "Weak biprism", G::kB, nullptr},
      {"POLE", "Polarization element", G::kB, nullptr},
      {"MODE", "Launch guided mode", G::kA, nullptr},
      {"WAVE", "Wavefront analysis", G::kB, nullptr},
      {"INTF", "Two-beam interference", G::kA, nullptr},
      {"XTRC", "Extract phase/amplitude", G::kB, nullptr},
      {"DTCT", "Detector", G::kC, nullptr},
      {"PSIG", "Process signals", G::kC, nullptr},
      {"MEAS", "Measure peak and FWHM", G::kC, nullptr},
      {"PLOT", "Plot distribution", G::kC, PlotDistribution},
      {"FMAN", "File management/Graphics", G::kC, nullptr},
      {"READ", "Retrieve a distribution", G::kR, nullptr},
      {"SAVE", "Store distribution", G::kC, nullptr},
      {"STOR", "Store distribution", G::kC, nullptr},
      {"RAYS", "Ray conversion", G::kC, nullptr},
      {"GEOP", "Geometric-optical system", G::kG, nullptr},
      {"FDTD", "FDTD Interface", G::kA, nullptr},
      {"FLTR", "Spatial Filter", G::kA, nullptr},
      {"HELP", "", G::kC, ProvideGuidance},
      {"JUMP", "", G::kC, nullptr},
      {"INCR", "", G::kC, nullptr},
      {"MULT", "", G::kC, nullptr},
      {"MAKE", "", G::kC, nullptr},
      {"TAGS", "", G::kC, nullptr},
  };
}

}  // namespace lumavert
