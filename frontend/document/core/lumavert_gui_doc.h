// CLumavertGUIDoc: the front end's document - one command file under construction. It holds the
// free-space wavelength with its unit, the model library of the model folder, the scene's objects
// (at most 30) built from those models, the command-file model that writes them as COMMAND.DAT and
// reads them back, and the launch fields an engine run needs (working subdirectory, engine folder,
// largest mesh size, display size, rays flag). Every view shows the active document and changes
// it through the operations below.
//
// Folders: the document's folder is the engine's working subdirectory and its parent the engine's
// folder; the subdirectory is named as the folder is, in its own case.
//
// GUI: the document asks the user through DocumentHooks and shows OK boxes through ShowMessageBox;
// it logs through the process-wide CErrorLogger, each line numbered with its serial.
//
// Lifecycle: the document manager creates it, then calls OnNewDocument or OnOpenDocument (a false
// result discards it), OnSaveDocument for Save, and OnCloseDocument before destroying it. Views
// must not keep the current object across a DeleteObject.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "frontend/base/core/app_settings.h"
#include "frontend/base/core/error_logger.h"
#include "frontend/document/core/command_file_model.h"
#include "frontend/document/core/document_hooks.h"
#include "frontend/framework/core/document.h"
#include "frontend/scene/core/model_library.h"
#include "frontend/scene/core/object_list.h"

namespace lumavert::fe {

// The GEOP model's key and the key of its line that carries the system's vacuum wavelength.
inline constexpr const char* kSystemKey = "GEOP";
inline constexpr const char* kSystemWavelengthLine = "LAMBDA";

// A geometric-optical system's LAMBDA is the vacuum wavelength in the unit its lengths are typed
// in, the model's unit: sets it to `wavelengthMm` in that unit (1 in a model measured in
// wavelengths). False, with nothing changed, for a model without a LAMBDA line or a wavelength
// that is not positive.
bool GiveSystemTheWavelength(CModel3D& model, double wavelengthMm);
// Whether `model` is a system whose LAMBDA is `wavelengthMm` in the system's unit.
bool SystemNormalisedBy(CModel3D& model, double wavelengthMm);

class CLumavertGUIDoc : public CDocument, public LogDocument {
 public:
  static constexpr int kMaxObjects = 30;
  // Prompts of the wavelength dialog.
  static constexpr const char* kWavelengthPrompt =
      "Give the wavelength to convert from wavelength units to standard units";
  // LUMAVERT -> Wavelength: what a new wavelength does to the objects, systems among them.
  static constexpr const char* kNewWavelengthPrompt =
      "Give the new wavelength to convert back from standard units to wavelength units. "
      "Every object keeps its lengths in millimetres, so its values in wavelengths follow the "
      "new wavelength (a PROP distance among them). A geometric-optical system whose LAMBDA is "
      "the document's wavelength takes the new one as its LAMBDA, so it still agrees with the "
      "other objects. A system with a LAMBDA of its own keeps that LAMBDA and its lengths: a "
      "distance chosen to reach its focus (a PROP after TRAY) then no longer does; give the "
      "system the new LAMBDA, or the PROP its new distance.";

  // Takes its launch fields and wavelength from `settings`, its serial from the settings'
  // document counter, and loads the model library of the settings' model folder.
  CLumavertGUIDoc(AppSettings& settings, DocumentHooks& hooks);
  ~CLumavertGUIDoc() override;

  // --- Framework overrides ---------------------------------------------------------------------
  // Asks the wavelength (Cancel refuses the document), stores it as the new default and logs
  // "Normalize by wavelength: ...".
  bool OnNewDocument() override;
  // A file that cannot be read is refused with "Can't open file <path>" before anything is asked.
  // Otherwise the wavelength the file announces (else the default) is proposed, then the file is
  // read into objects. Blocks that gave no object are reported in a box; the next save then asks
  // before it replaces the file without them.
  bool OnOpenDocument(const std::string& path) override;
  // Writes COMMAND.DAT from the objects; on success the path becomes the document's, the launch
  // fields are refreshed, the modified flag cleared and "Save to <path>" logged. A failed write
  // changes nothing but the log, which says the save failed.
  bool OnSaveDocument(const std::string& path) override;
  void OnCloseDocument() override;
  // Save asks first (Yes/No; No saves nothing): before the document takes a new file name that
  // the engine does not read (EngineReadsCommandFile), while a view shows lines that a save
  // would not write (a key that names no model), and while the objects hold values the engine
  // would refuse (DescribeRefusedValues), naming each.
  bool CanSave(const std::string& path) override;
  // The lines of the file a save would write whose values the engine would refuse (a system's
  // aperture wider than its rim, set in the system view, say), as "line <n>: <line> (the engine
  // refuses it: <rule>)", n from 1, in file order.
  std::vector<std::string> DescribeRefusedValues();
  // The blocks of the file as Save writes it that no object is left for (held as typed beyond
  // the object limit), as Save's question names them; empty when there are none.
  std::string DescribeBlocksBeyondTheLimit();

  // --- LogDocument -----------------------------------------------------------------------------
  int GetSerialNumber() const override { return serial_; }
  void CountLoggedError() override { ++errorCount; }

  // --- Models and objects ----------------------------------------------------------------------
  CModel3D* GetModelAt(int index);
  CModel3D* FindModel(const std::string& name);
  // Placement 0 inserts behind the current object (at the end without one), any other value in
  // its place, ahead of it (first without one). Returns the current object afterwards.
  CMesh* BuildObjectFromModelIndex(int index, int placement);
  CMesh* BuildObjectFromModel(const std::string& modelName, int placement);
  // Cut: the current object, else one chosen by the user, goes to the clipboard and is deleted.
  bool DeleteObject(int flag);
  // Edits the parameters of `object`, else the current one, else one chosen by the user.
  void EditObject(CMesh* object);
  // Builds the object's mesh again from its model, keeping its place, direction and scale.
  static void RebuildObjectMesh(CMesh& object);
  // The object's block with every length in wavelengths, each line ended by CR LF.
  void CopyObjectToClipboard(CMesh* object);
  void CopyNamedObjectToClipboard(const std::string& name);
  // Loads the models of `directory` and registers their keys (and "QUIT"). An empty directory is
  // refused with a box.
  int LoadModelLibrary(std::string directory);

  // --- Paths and launch fields -----------------------------------------------------------------
  std::string GetPathOrTitle() const;
  // The folder of `path` (the document's path when empty); "/" for a file at the root, empty for
  // a bare file name.
  std::string GetDirectoryOfPath(const std::string& path) const;
  // The folder above that folder, with a trailing '/'; empty when there is none.
  std::string GetParentDirectory(const std::string& path) const;
  // The name of the document folder of `path`, in its own case.
  std::string GetWorkingSubdirectory(const std::string& path) const;
  // At least 256: the largest |NMAX| or |NMAY| of the objects' models.
  int GetLargestMeshSize() const;
  // Whether some object's model key is exactly "RAYS".
  bool HasRaysObject() const;
  // Refreshes the launch fields for the file at `path`.
  void CheckSettingsChanged(const std::string& path);
  // The wavelength in millimetres for the document, its command-file model and every object; a
  // system built afterwards takes it as its LAMBDA. Lengths are held in millimetres and keep
  // them, so the values written in wavelengths follow the new wavelength; a system whose LAMBDA
  // was the former wavelength takes the new one, so that it and the beam still describe the
  // same millimetres (a system normalised by a wavelength of its own keeps it).
  void SetWavelength(double millimetres);

  CModelLibrary& GetLibrary() { return library_; }
  CObjectList& GetObjects() { return *objects_; }
  CCommandFileModel& GetCommandFile() { return commandFile_; }
  // Keys of the blocks that the last open could not turn into objects.
  const std::vector<std::string>& GetSkippedBlocks() const { return skippedBlocks_; }

  CMesh* currentObject = nullptr;  // not owned: an object of GetObjects()
  int errorCount = 0;
  double wavelength = 1.0;  // in `unit`
  std::string unit = "mm";  // "mm", "um" or "nm"
  double wavelengthMm = 1.0;
  // Launch fields.
  std::string workingSubdirectory;
  std::string enginePath;
  int largestMeshSize = 256;
  int displaySize = 99;
  bool raysFlag = false;

 private:
  // The wavelength dialog with the document's value and unit; on OK the document and the default
  // of the settings take the new value. False when cancelled.
  bool AskWavelength();
  void LogWavelength();
  // The library's system models take the document's wavelength, so that every new system (an
  // object, or the system view's own when no object is bound) starts with it.
  void ShareWavelengthWithSystemModels();
  std::string PidText() const;
  void ReportSkippedBlocks(const std::string& path);

  AppSettings& settings_;
  DocumentHooks& hooks_;
  int serial_;
  CModelLibrary library_;
  std::unique_ptr<CObjectList> objects_;
  CCommandFileModel commandFile_;
  std::vector<std::string> skippedBlocks_;
  bool confirmNextSave_ = false;
};

// Whether the engine runs the command file at `path`: it reads COMMAND.DAT in its working folder
// and nothing else (the name in any case, as the engine finds it).
bool EngineReadsCommandFile(const std::string& path);
// What a file of another name means for a run (for the question before such a save or launch):
// the engine in its folder reads COMMAND.DAT there, not this file.
std::string OtherCommandFileNote(const std::string& path);

// The question asked before a save while views show lines a save would not write (`lines`,
// each described, from DescribeUnsavedViewLines); Yes saves.
std::string UnsavedLinesQuestion(const std::string& document,
                                 const std::vector<std::string>& lines);
// The question asked before a save whose file would hold values the engine refuses (`lines`,
// from DescribeRefusedValues); Yes saves them as they are.
std::string RefusedValuesQuestion(const std::string& document,
                                  const std::vector<std::string>& lines);

}  // namespace lumavert::fe
