// The save step that ends every plotting routine: it offers to keep the display arrays as plot
// data files (prefix, two-digit identifier, ".DAT") and, in Interactive and Step mode, the plot
// screen as a screen dump (dump prefix, identifier, ".BMP").
//
// Interactive mode asks at the keyboard and never overwrites: an identifier whose files exist is
// asked for again. Step and Zoom mode read the answer and the identifier from COMMAND.DAT and
// replace older files. A recorded session always gets both the answer line and an identifier
// line, so the file keeps in step when it is replayed.
#pragma once

#include <string>
#include <vector>

#include "engine/core/engine_state.h"

namespace lumavert {

struct PlotDataOutput {
  std::string prefix;  // "IX"
  const RealArray* values = nullptr;
  std::string storedMessage;  // the line written after the file, without the name and indent
};

// How a routine reports its files.
enum class SaveReport {
  kComponents,    // a line after each file; an empty line before writing (intensity, phase)
  kRays,          // a line after each file; an empty line after the dump
  kPolarization,  // two lines after both files
};

struct PlotSaveRequest {
  std::string dumpPrefix;   // "IS"; also the key of the routine's memory
  std::string dumpSubject;  // "intensity pattern"
  std::vector<PlotDataOutput> files;
  SaveReport report = SaveReport::kComponents;
};

// One line for the dialogue window and SESSION.DAT alike.
void ReportRecord(EngineContext& context, const std::string& record);

// Runs the save step with NDSP by NDSP files. Pauses afterwards in Interactive mode unless the
// beam has a Z component (PLOT then pauses after its peak report) or the answer was No.
void RunPlotSaveStep(EngineContext& context, const PlotSaveRequest& request, int ndsp);

}  // namespace lumavert
