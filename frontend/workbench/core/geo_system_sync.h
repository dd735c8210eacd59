// GeoSystemSync: the surfaces of the geometric-optical system view and their binding to the
// document's system object (model key GEOP, subkey NSYS). It keeps the view's own command-file
// model and key registry, the surface-model library (model 0 the coordinate axes, built here;
// models 1 and on the surface models of the surface-model folder) and the view's object list
// (object 0 the axes "Coordinates_1", objects 1 and on the surfaces in system order, at most 11).
//
// The system object's block, written in wavelengths with the surface kinds in full, holds one
// key line per surface; building that text with the view's registry makes the surface objects.
// Writing back is the reverse: the system model's own first two lines, then per surface a type
// line and the surface model's lines, read back into the system model.
//
// Boxes go through ShowMessageBox, log lines through LogMessage. GUI-free.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "frontend/document/core/command_file_model.h"
#include "frontend/scene/core/model_library.h"
#include "frontend/scene/core/object_list.h"

namespace lumavert::fe {

inline constexpr const char* kDestinationKey = "Destination";
inline constexpr const char* kAxesObjectName = "Coordinates_1";

// The axes model, built in code: name "Coordinates", key "AXIS", three arrows (red x, green y,
// blue z) and the three emergent vectors that give the view its axis directions.
CModel3D MakeAxesModel();

// The type line of a surface: "%24.24s: %-48.48s#" of the kind and its letter.
std::string FormatSurfaceTypeLine(const std::string& key, const std::string& letter);

// What writing back asks of the document.
struct GeoSystemDocumentHooks {
  std::function<void()> markModified;              // the view had changes
  std::function<void(CMesh& object)> rebuildMesh;  // a read-back value needs a new mesh
  // Both the view and another view changed the system since the view last read or wrote it:
  // true keeps the view's surfaces (they are written back), false takes the document's, none
  // (Cancel) leaves both as they are for now, to be asked again at the next hand-over. Without
  // this hook the document's copy is taken.
  std::function<std::optional<bool>(const std::string& question)> keepViewsCopy;
};

// What keeping the view and its system object in step does, from whether the view changed its
// surfaces and whether the object changed elsewhere (the script, a dialog) since the view last
// read or wrote it. The document holds the newest edit, whichever view made it: a view writes
// back only what it changed, takes the object's copy when only the object changed, and asks
// when both did.
enum class SystemSyncStep { kNone, kWriteBack, kTakeDocument, kAskWhichToKeep };
SystemSyncStep DecideSystemSync(bool viewChanged, bool objectChanged);

// The question when both changed, naming the system.
std::string WhichCopyQuestion(const std::string& systemName);

class GeoSystemSync {
 public:
  static constexpr int kMaxObjects = 11;

  GeoSystemSync();
  GeoSystemSync(const GeoSystemSync&) = delete;
  GeoSystemSync& operator=(const GeoSystemSync&) = delete;

  // Loads the surface models of `directory` behind the axes model, inserts the Coordinates object
  // and registers "QUIT" and every model's key. A folder that gives no surface model is reported
  // in the box "Error encountered while loading geomodels."; no keys are registered then and
  // false is returned.
  bool LoadLibrary(const std::string& directory);

  // Binds to `object` (none unbinds): the system name becomes its name and, bound, the surfaces
  // are rebuilt from it and the changes forgotten.
  void SetGeoSysObject(CMesh* object);
  // Replaces the surfaces by those the system object's parameters describe. An object whose key
  // is not GEOP is logged and unbound.
  void RebuildFromGeoSysModel();
  // Writes the surfaces back into the system object, whatever changed (DecideSystemSync says
  // when), and forgets the view's changes: the object now holds them. Misplaced destinations are
  // moved to the end (the last one met wins, with a box each), a missing one is appended (with a
  // box). Returns the read-back's result (0 nothing more, 1 mesh rebuilt, above 1 logged as an
  // error), or -1 when unbound.
  int UpdateGeosys(const GeoSystemDocumentHooks& hooks);
  // The text read back into the system object: its own first two lines, then per surface the
  // type line and the surface model's lines; a surface of another kind repeats the type line
  // before it. Empty when unbound.
  std::vector<std::string> WriteBackLines() const;
  // Whether the bound object's block differs from the one the view last read or wrote.
  bool ObjectChangedElsewhere() const;
  // Keeps the view and the bound object in step (DecideSystemSync). With `handOver` (the view
  // is left, closed, saved or has just been edited) the view's own changes are written back;
  // without (activation) they wait for the hand-over. Returns the step taken; nothing when
  // unbound.
  SystemSyncStep Synchronise(const GeoSystemDocumentHooks& hooks, bool handOver);
  // Binds again, by the system name, to the object of that name in `documentObjects`; false (and
  // the system name and the object forgotten) when none has it.
  bool RebindByName(const CObjectList& documentObjects);

  // "???" when neither a system name nor a system file is known, else both, blank-separated; a
  // view whose system left its document names it: "GeoSys_1 (deleted)", "GeoSys_1 (renamed)".
  std::string TitleText() const;
  // Whether the view showed a document's system that was deleted or renamed since (and shows no
  // other system or file yet).
  bool ShowsLostSystem() const {
    return systemName.empty() && systemFile.empty() && !lostSystem.empty();
  }
  // The object named by the selection, none for an empty or vanished name.
  CMesh* FindObject(const std::string& name) const { return objects.FindMesh(name); }

  CCommandFileModel commandFile;
  CModelLibrary library;
  CObjectList objects;
  CMesh* geopObject = nullptr;  // the document's object; not owned
  std::string systemName;
  std::string systemFile;
  // The document's system the view showed when its object was deleted or renamed, as the title
  // names it.
  std::string lostSystem;
  // The surfaces changed since the view last read the object or wrote it back.
  bool modified = false;
  int objectDistance = 50;

 private:
  void MoveDestinationsToEnd(bool& found);
  // The bound object's whole block as the view reads it.
  std::vector<std::string> ObjectBlock() const;

  // The bound object's block when the view last read or wrote it.
  std::vector<std::string> readBlock_;
};

}  // namespace lumavert::fe
