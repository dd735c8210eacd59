/*
 * Ties the four-letter words of the main menu to the routines that carry them out, and hands the
 * result to the engine as one bundle of services. EngineProgramServices is the way in: it takes
 * the list from EngineOptionTable and adds the statistics routine, which otherwise cannot be
 * reached from outside. Optical and analysis options are plain functions called with the engine
 * context. Control words such as JUMP need the text of the command as well, so an adapter passes
 * them the current command record along with the context. No state is kept here; whatever an
 * option reads or changes lives in the EngineContext it is given.
 */
#include "engine/option_table.h"

#include "engine/analysis/detectors.h"
#include "engine/analysis/fdtd_interface.h"
#include "engine/analysis/file_management.h"
#include "engine/analysis/peak_and_fwhm.h"
#include "engine/analysis/plot_distribution.h"
#include "engine/analysis/signal_processing.h"
#include "engine/analysis/stored_distribution.h"
#include "engine/analysis/wavefront_errors.h"
#include "engine/core/control_lines.h"
#include "engine/core/help_topics.h"
#include "engine/core/parameter_input.h"
#include "engine/core/session_files.h"
#include "engine/elements/diffraction_grating.h"
#include "engine/elements/external_object.h"
#include "engine/elements/flat_mirror.h"
#include "engine/elements/lens_selection.h"
#include "engine/elements/multilayer_option.h"
#include "engine/elements/optical_disk.h"
#include "engine/elements/polarization_element.h"
#include "engine/elements/weak_biprism.h"
#include "engine/rayoptics/geometric_optics_menu.h"
#include "engine/rayoptics/ray_conversion.h"
#include "engine/waveoptics/beam_interference.h"
#include "engine/waveoptics/beam_statistics.h"
#include "engine/waveoptics/coordinate_change.h"
#include "engine/waveoptics/fftw_wisdom.h"
#include "engine/waveoptics/guided_mode.h"
#include "engine/waveoptics/incident_beam.h"
#include "engine/waveoptics/mask.h"
#include "engine/waveoptics/mesh_rescale.h"
#include "engine/waveoptics/phase_amplitude_extraction.h"
#include "engine/waveoptics/propagate_in_environment.h"
#include "engine/waveoptics/spatial_filter.h"

namespace lumavert {
namespace {

// Recomputes the beam statistics and logs the status block when a beam was present. A wisdom
// file the option's first transform could not use is noted first.
void RecomputeStatistics(EngineContext& context) {
  // The notes come before the early return below, so they reach the log even when there are no
  // statistics to report.
  for (const std::string& note : TakeFftwWisdomNotes()) LogRecord(context, note);
  if (!ComputeBeamStatistics(context)) return;
  // The values are read from the context only after ComputeBeamStatistics has returned true; on
  // false the status block is left out altogether.
  LogValues(context, BeamStatusFormat(),
            BeamStatusValues(context.mesh, context.beamst, context.bstats));
}

// A control line acts on the COMMAND.DAT record the menu has just read.
OptionRoutine OnControlLine(int (*execute)(EngineContext&, std::string_view)) {
  // The lambda copies only the function pointer. CMDREC is read when the option runs, not when the
  // table is built, so one entry serves every later JUMP or INCR line with the text current at
  // that moment.
  return [execute](EngineContext& context) { return execute(context, context.main.CMDREC); };
}

}  // namespace

// An entry holds the word, its label, its result group and its routine. SAVE and STOR are two
// words for one option, with the same label, group and routine, so a change to one belongs in the
// other too. HELP and the five control words have an empty label. The control words go through
// OnControlLine because their functions take the record as a second argument and would not fit the
// routine type directly.
std::vector<OptionEntry> EngineOptionTable() {
  using G = ResultGroup;
  // Routines are filled in as the options are built; see main_menu.h for the result groups.
  return {
      {"BEAM", "Initial distribution", G::kB, DefineIncidentBeam},
      {"LENS", "Lens", G::kA, ApplyLens},
      {"PROP", "Propagate in environment", G::kA, PropagateInEnvironment},
      {"XOBJ", "External object", G::kA, HandleExternalObject},
      {"MASK", "Amplitude/phase mask", G::kB, ApplyMask},
      {"GRAT", "Diffraction grating", G::kA, ApplyDiffractionGrating},
      {"RSCL", "Rescale the mesh", G::kB, RescaleMesh},
      {"CSYS", "Change coordinate system", G::kA, ChangeCoordinateSystem},
      {"DISK", "Optical disk surface", G::kA, ApplyOpticalDiskSurface},
      {"MLYR", "Multilayer structure", G::kA, ApplyMultilayer},
      {"MIRR", "Flat mirror", G::kA, ApplyFlatMirror},
      {"BIPR", "Weak biprism", G::kB, ApplyWeakBiprism},
      {"POLE", "Polarization element", G::kA, ApplyPolarizationElement},
      {"MODE", "Launch guided mode", G::kA, LaunchGuidedMode},
      {"WAVE", "Wavefront analysis", G::kB, MeasureWavefrontErrors},
      {"INTF", "Two-beam interference", G::kA, InterfereWithStoredBeam},
      {"XTRC", "Extract phase/amplitude", G::kB, ExtractPhaseAmplitude},
      {"DTCT", "Detector", G::kC, SelectDetector},
      {"PSIG", "Process signals", G::kC, ProcessSignals},
      {"MEAS", "Measure peak and FWHM", G::kC, MeasurePeakAndFwhm},
      {"PLOT", "Plot distribution", G::kC, PlotDistribution},
      {"FMAN", "File management/Graphics", G::kC, ManageTempArray},
      {"READ", "Retrieve a distribution", G::kR, RetrieveDistribution},
      {"SAVE", "Store distribution", G::kC, StoreDistribution},
      {"STOR", "Store distribution", G::kC, StoreDistribution},
      {"RAYS", "Ray conversion", G::kC, ConvertBeamToRays},
      {"GEOP", "Geometric-optical system", G::kG, RunGeometricOpticsMenu},
      {"FDTD", "FDTD Interface", G::kA, RunFdtdInterface},
      {"FLTR", "Spatial Filter", G::kA, ApplySpatialFilter},
      {"HELP", "", G::kC, ProvideGuidance},
      {"JUMP", "", G::kC, OnControlLine(ExecuteJump)},
      {"INCR", "", G::kC, OnControlLine(ExecuteIncrement)},
      {"MULT", "", G::kC, OnControlLine(ExecuteMultiply)},
      {"MAKE", "", G::kC, OnControlLine(ExecuteMake)},
      {"TAGS", "", G::kC, OnControlLine(ApplyTagsCommand)},
  };
}

// Builds a new table on each call and returns everything by value, so a caller may alter its copy
// without affecting another. Members of EngineServices not set here keep their defaults.
EngineServices EngineProgramServices() {
  EngineServices services;
  // RecomputeStatistics has internal linkage, so this assignment is how the engine gets to call
  // it.
  services.computeBeamStatistics = RecomputeStatistics;
  services.options = EngineOptionTable();
  return services;
}

}  // namespace lumavert
