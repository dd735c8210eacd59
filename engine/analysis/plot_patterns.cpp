/*
 * Each plot runs in the same order: sample the beam into the display arrays, turn the extremes
 * into titles, log them, draw the panels in attended mode, then run the save step. Intensity and
 * phase share one routine that goes through the X, Y and Z components and takes what differs from
 * a description holding callbacks; polarization and rays write the same path out. Sampling has to
 * come first, since drawing and saving read the arrays it fills. The extremes travel on twice, as
 * text in the titles and as numbers for the color legend.
 */
#include "engine/analysis/plot_patterns.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/analysis/plot_sampling.h"
#include "engine/analysis/plot_save_step.h"
#include "engine/analysis/plot_screen.h"
#include "engine/core/message_catalogue.h"
#include "engine/core/session_files.h"
#include "engine/platform/fortran_format.h"

namespace lumavert {
namespace {

// One polarization component of the beam with the display array and panel it goes to.
struct Component {
  char letter;
  // Both arrays are references into context.arrays, so writing to display changes the engine's own
  // array, and a Component must not outlive the context.
  const ComplexArray& field;
  bool present;
  RealArray& display;
  // Tied to the letter, not to the count of present components: without X, the Y component is
  // still drawn in panel 2.
  int panel;
};

std::vector<Component> Components(EngineContext& context) {
  EngineArrays& a = context.arrays;
  const BEAMST& b = context.beamst;
  return {{'X', a.AX, b.AXON, a.TEMP, 1},
          {'Y', a.AY, b.AYON, a.TEMPY, 2},
          {'Z', a.AZ, b.AZON, a.TEMPZ, 3}};
}

// The 18-character titles of a panel: "IXmin=" and "IXmax=" with their values.
struct Titles {
  // Two letters and "min=" make 6 characters and a 12-wide value format adds 12, which gives the
  // 18; a longer name or wider format would break that width.
  std::string minimum, maximum;
};

Titles MakeTitles(const std::string& name, const std::string& valueFormat,
                  const Extremes& extremes) {
  return {FormatRecord("A, " + valueFormat, {name + "min=", extremes.minimum}),
          FormatRecord("A, " + valueFormat, {name + "max=", extremes.maximum})};
}

void LogTitles(EngineContext& context, const Titles& titles, const std::string& unit) {
  LogRecord(context, "     " + titles.minimum + "      " + titles.maximum + unit);
}

// What differs between the component plots (intensity, phase).
struct ComponentPlot {
  char kind;                  // 'I' or 'P': first letter of titles and file prefixes
  std::string valueFormat;    // of the titles
  std::string unit;           // after the titles in SESSION.DAT
  std::string dumpSubject;    // "intensity pattern"
  std::string storedSubject;  // "Intensity pattern"
  // Fills the component's display array and returns the extremes from which the titles are made.
  std::function<Extremes(const Component&)> sample;
  // Runs after the titles are logged and may rewrite both the display array and the extremes, so
  // drawing and saving see the new values under the old title text.
  std::function<void(Component&, Extremes&)> afterTitles;  // may be empty
};

// The three vectors run in parallel under the index c. An absent component keeps its default
// entries, and every loop has to skip it, because its display array was not sampled here.
void PlotEachComponent(EngineContext& context, const ComponentPlot& plot) {
  ShowMessage(context, 90);
  const int ndsp = context.sizes.NDSP;
  std::vector<Component> components = Components(context);
  std::vector<Extremes> extremes(components.size());
  std::vector<Titles> titles(components.size());
  for (std::size_t c = 0; c < components.size(); ++c) {
    if (!components[c].present) continue;
    extremes[c] = plot.sample(components[c]);
    titles[c] =
        MakeTitles(std::string{plot.kind, components[c].letter}, plot.valueFormat, extremes[c]);
    LogTitles(context, titles[c], plot.unit);
  }
  LogRecord(context, "");
  if (plot.afterTitles) {
    for (std::size_t c = 0; c < components.size(); ++c)
      if (components[c].present) plot.afterTitles(components[c], extremes[c]);
  }

  const char color = context.plot.PLOTCOLOR;
  // Only the drawing depends on attended mode; the save step below runs in either case.
  if (context.modes.ATTENDED) {
    PrepareGraphicsWindow(context, color);
    for (std::size_t c = 0; c < components.size(); ++c) {
      if (!components[c].present) continue;
      // For a logarithmic plot the titles still give the linear extremes, while the two numbers
      // are by now the converted ones, for example -3 and 0 with SCALE 3.
      DrawColorLegend(context, components[c].panel, components[c].display, ndsp, color,
                      titles[c].minimum, titles[c].maximum, extremes[c].minimum,
                      extremes[c].maximum);
    }
  }

  // The braces build a string of two characters, such as "IS". With parentheses the first
  // character would be taken as a repeat count.
  PlotSaveRequest request{
      std::string{plot.kind, 'S'}, plot.dumpSubject, {}, SaveReport::kComponents};
  for (const Component& component : components) {
    if (!component.present) continue;
    // The address is that of the context's array behind the reference, not of the vector element,
    // so it does not depend on the components vector.
    request.files.push_back(
        {std::string{plot.kind, component.letter}, &component.display,
         plot.storedSubject + " for " + component.letter + "-polrz stored in "});
  }
  RunPlotSaveStep(context, request, ndsp);
}

}  // namespace

void PlotIntensityPattern(EngineContext& context, int plotType) {
  const float nviron = context.beamst.NVIRON;
  const float scale = context.plot.SCALE;
  // The callbacks capture locals by reference, which holds because PlotEachComponent calls them
  // before it returns. Any plotType other than 2 gives the linear plot. The explicit std::function
  // is needed because a bare lambda and nullptr have no common type in a conditional expression.
  PlotEachComponent(
      context, {'I', "E12.4", "", "intensity pattern", "Intensity pattern",
                [&](const Component& c) {
                  return SampleIntensity(c.field, nviron, context.mesh, context.graphic,
                                         context.sizes.NDSP, c.display);
                },
                plotType == 2 ? std::function<void(Component&, Extremes&)>([&](Component& c,
                                                                               Extremes& extremes) {
                  ToLogIntensity(c.display, context.sizes.NDSP, scale, extremes);
                })
                              : nullptr});
}

void PlotPhase(EngineContext& context) {
  // With no step after the titles, the legend numbers and the title texts come from the same
  // extremes.
  PlotEachComponent(context, {'P', "F12.6", "  (degrees)", "phase pattern", "Phase pattern",
                              [&](const Component& c) {
                                return SamplePhase(c.field, context.mesh, context.graphic,
                                                   context.sizes.NDSP, c.display);
                              },
                              nullptr});
}

void PlotPolarizationPattern(EngineContext& context) {
  ShowMessage(context, 90);
  EngineArrays& a = context.arrays;
  const int ndsp = context.sizes.NDSP;
  // One pass fills both arrays, since the two angles come from the same pair of field values. The
  // AXON and AYON flags go along so that an absent component counts as zero.
  const PolarizationExtremes extremes =
      SamplePolarization(a.AX, context.beamst.AXON, a.AY, context.beamst.AYON, context.mesh,
                         context.graphic, ndsp, a.TEMP, a.TEMPY);
  const Titles rotation = MakeTitles("RT", "F12.6", extremes.rotation);
  const Titles ellipticity = MakeTitles("EL", "F12.6", extremes.ellipticity);
  LogTitles(context, rotation, "  (degrees)");
  LogTitles(context, ellipticity, "  (degrees)");

  const char color = context.plot.PLOTCOLOR;
  if (context.modes.ATTENDED) {
    PrepareGraphicsWindow(context, color);
    DrawColorLegend(context, 1, a.TEMP, ndsp, color, rotation.minimum, rotation.maximum,
                    extremes.rotation.minimum, extremes.rotation.maximum);
    DrawColorLegend(context, 2, a.TEMPY, ndsp, color, ellipticity.minimum, ellipticity.maximum,
                    extremes.ellipticity.minimum, extremes.ellipticity.maximum);
  }
  RunPlotSaveStep(context,
                  {"QS",
                   "polarization pattern",
                   {{"RT", &a.TEMP, ""}, {"EL", &a.TEMPY, ""}},
                   SaveReport::kPolarization},
                  ndsp);
}

void PlotRayDistribution(EngineContext& context) {
  ShowMessage(context, 90);
  EngineArrays& a = context.arrays;
  const int ndsp = context.sizes.NDSP;
  const RaySamples samples =
      SampleRays(a.BX, a.BY, context.mesh, context.graphic, ndsp, a.TEMP, a.TEMPY, a.TEMPZ);
  const std::array<Titles, 3> titles{MakeTitles("RX", "E12.4", samples.rx),
                                     MakeTitles("RY", "E12.4", samples.ry),
                                     MakeTitles("RZ", "E12.4", samples.rz)};
  for (const Titles& t : titles) LogTitles(context, t, "");

  const char color = context.plot.PLOTCOLOR;
  if (context.modes.ATTENDED) {
    PrepareGraphicsWindow(context, color);
    const std::array<const RealArray*, 3> panels{&a.TEMP, &a.TEMPY, &a.TEMPZ};
    const std::array<const Extremes*, 3> extremes{&samples.rx, &samples.ry, &samples.rz};
    // The titles, panels and extremes list RX, RY and RZ in the same order, so one index picks
    // matching entries; panel numbers start at 1, hence p + 1.
    for (int p = 0; p < 3; ++p) {
      DrawColorLegend(context, p + 1, *panels[p], ndsp, color, titles[p].minimum, titles[p].maximum,
                      extremes[p]->minimum, extremes[p]->maximum);
    }
  }
  const auto stored = [](char letter) {
    return std::string{letter} + "-component of ray distribution stored in ";
  };
  RunPlotSaveStep(
      context,
      {"RS",
       "ray distribution",
       {{"RX", &a.TEMP, stored('X')}, {"RY", &a.TEMPY, stored('Y')}, {"RZ", &a.TEMPZ, stored('Z')}},
       SaveReport::kRays},
      ndsp);
}

}  // namespace lumavert
