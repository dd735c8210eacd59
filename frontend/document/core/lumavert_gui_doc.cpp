/*
 * Runs one command-file document from its creation to its closing: it asks for the wavelength,
 * loads the models, reads and writes the file, edits the object list and derives the launch
 * settings. The constructor loads the model library, and opening or creating then asks for the
 * wavelength before any object is read. The wavelength in millimetres is shared state: it goes
 * into the library's system models, into new objects and, before each build or write of the text,
 * into the command file. CanSave only asks questions; OnSaveDocument writes, and clears the flags
 * only after success. Dialogs and clipboard go through the hooks.
 */
#include "frontend/document/core/lumavert_gui_doc.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "common/control_rules.h"
#include "common/text.h"
#include "frontend/base/core/c_locale.h"
#include "frontend/base/core/message_box.h"
#include "frontend/base/core/unit_scale.h"
#include "frontend/document/core/refused_values.h"
#include "frontend/document/core/script_sync.h"
#include "frontend/document/core/wavelength_model.h"
#include "frontend/scene/core/mesh.h"
#include "frontend/scene/core/model3d.h"
#include "frontend/scene/core/object_list.h"

namespace lumavert::fe {
namespace {

// The folder of a path: before its last '/', "/" for a file at the root, empty without '/'.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {};
  // Without this case a file at the root would give an empty text, which stands for a path with no
  // folder at all.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string JoinKeys(const std::vector<std::string>& keys) {
  std::string text;
  for (const std::string& key : keys) text += (text.empty() ? "" : ", ") + key;
  return text;
}

// |value| truncated to an int; values beyond int, and those that are not numbers, count as 0 so
// that a wild parameter cannot make the launch ask for an absurd mesh.
int MeshSizeOf(double value) {
  // The sign and the fraction are dropped: -512.7 counts as 512.
  const double size = std::trunc(std::fabs(value));
  // Written as a negated comparison so that a NaN, which compares false with everything, ends here
  // too. The test must stand before the cast, because converting a double beyond int is undefined.
  if (!(size <= static_cast<double>(INT_MAX))) return 0;
  return static_cast<int>(size);
}

// The parameter of a geometric-optical system model's LAMBDA line, or null for another model.
CModelParameter* SystemWavelengthOf(CModel3D& model) {
  if (model.GetKey() != kSystemKey) return nullptr;
  for (LumaLineGroup& group : model.Groups().Groups()) {
    // The first group whose LAMBDA line has a parameter decides; later groups are not looked at.
    const LumaLine* line = group.FindLine(kSystemWavelengthLine);
    if (line != nullptr && line->GetParameterCount() > 0)
      return model.FindParameter(line->GetParameterName(0));
  }
  return nullptr;
}

}  // namespace

bool GiveSystemTheWavelength(CModel3D& model, double wavelengthMm) {
  CModelParameter* lambda = SystemWavelengthOf(model);
  const std::optional<double> perMm = MetricUnitsPerMillimetre(model.unit);
  // The negated test refuses NaN as well as zero and negative wavelengths.
  if (lambda == nullptr || !(wavelengthMm > 0)) return false;
  // A model in wavelengths has lengths of one wavelength each.
  const double value = perMm ? wavelengthMm * *perMm : 1.0;
  lambda->SetValueText(FormatC("%.9g", value));
  return lambda->CheckValue(&model.Parameters()) == 0;
}

// Tells whether LAMBDA still holds what GiveSystemTheWavelength would write for this wavelength.
// SetWavelength uses it to tell values that follow the document from values of the user's own. The
// conversion must stay the same in both functions. For a model in wavelengths the expected value
// is 1, whatever the wavelength is.
bool SystemNormalisedBy(CModel3D& model, double wavelengthMm) {
  const CModelParameter* lambda = SystemWavelengthOf(model);
  if (lambda == nullptr || !(wavelengthMm > 0)) return false;
  const std::optional<double> perMm = MetricUnitsPerMillimetre(model.unit);
  // Rounding to nine significant digits shifts a value by at most 5e-9 of itself, so the tolerance
  // of 1e-8 below accepts a value this document wrote.
  const double value = perMm ? wavelengthMm * *perMm : 1.0;
  // LAMBDA is written with nine digits.
  return std::fabs(lambda->doubleValue - value) <= 1e-8 * value;
}

// Without an override nobody is asked, and the caller gets a default-built result.
ChooseObjectResult DocumentHooks::ChooseObject(CObjectList&, const std::string&) { return {}; }

EditParametersResult DocumentHooks::EditParameters(CModel3D&, const std::string&,
                                                   const std::string&, double) {
  return {};
}

CLumavertGUIDoc::CLumavertGUIDoc(AppSettings& settings, DocumentHooks& hooks)
    : settings_(settings),
      hooks_(hooks),
      serial_(settings.NextDocumentSerial()),
      objects_(std::make_unique<CObjectList>()) {
  enginePath = settings_.enginePath;
  largestMeshSize = settings_.launchMeshSize;
  displaySize = settings_.launchDisplaySize;
  wavelength = settings_.wavelength;
  unit = settings_.wavelengthUnit;
  wavelengthMm = settings_.wavelength;
  commandFile_.engineVersion = settings_.configuration;
  commandFile_.objectDistance = settings_.defaultDistance;
  objects_->maxObjects = kMaxObjects;
  // Must follow the assignment of wavelengthMm, since loading ends by giving that wavelength to
  // the system models. The result is not looked at: a failed load shows its message box and the
  // document is constructed all the same.
  LoadModelLibrary(settings_.modelDirectory);
  currentObject = nullptr;
  objects_->GetSceneCentre();
  objects_->SortByDepth();
}

CLumavertGUIDoc::~CLumavertGUIDoc() {
  CErrorLogger& logger = GetErrorLogger();
  // The logger keeps a plain pointer, which would dangle once the document is gone. Another
  // document's pointer is left alone.
  if (logger.currentDocument == this) logger.currentDocument = nullptr;
}

// Starts with a blank so that callers can append it directly; serial 7 gives " pid:007".
std::string CLumavertGUIDoc::PidText() const { return FormatC(" pid:%3.3d", serial_); }

bool CLumavertGUIDoc::AskWavelength() {
  WavelengthModel model;
  model.Open(wavelength, unit.substr(0, 3));
  // A refusal returns before anything is assigned, so the members, the library models and the
  // settings stay as they were.
  if (!hooks_.AskWavelength(model, kWavelengthPrompt)) return false;
  wavelength = model.value;
  unit = model.unit;
  wavelengthMm = model.millimetres;
  // Reaches the models of the library, not the objects already in the document. It needs the new
  // wavelengthMm, so it comes after the assignments.
  ShareWavelengthWithSystemModels();
  // Stored at once, so the next document starts from this wavelength even if the creation or
  // opening now under way fails later.
  settings_.wavelengthUnit = unit;
  settings_.wavelength = wavelength;
  settings_.WriteSettings();
  return true;
}

void CLumavertGUIDoc::LogWavelength() {
  LogMessage(kLogInfo, FormatC("Normalize by wavelength: %G %s (%G mm)", wavelength, unit.c_str(),
                               wavelengthMm));
}

bool CLumavertGUIDoc::OnNewDocument() {
  // The new document's window is not active yet: its lines carry its own number.
  LoggingForDocument logging(*this);
  // Asked before the base class sets up the document, so a cancelled question stops the creation
  // early.
  if (!AskWavelength()) return false;
  commandFile_.wavelength = wavelengthMm;
  commandFile_.SetUnit(unit);
  if (!CDocument::OnNewDocument()) return false;
  LogWavelength();
  return true;
}

// Works in three stages: find the wavelength in the file, let the user confirm it, then read the
// objects with it. The logger's id is set for the whole run, so each return has to put it back to
// -1.
bool CLumavertGUIDoc::OnOpenDocument(const std::string& path) {
  CErrorLogger& logger = GetErrorLogger();
  logger.SetId(serial_);
  LogMessage(kLogInfo, "Open " + path + PidText());
  // Starts from the settings, so whatever ReadWavelength does not change is offered to the user
  // with the last value used.
  double found = settings_.wavelength;
  std::string foundUnit = settings_.wavelengthUnit.substr(0, 3);
  if (CCommandFileModel::ReadWavelength(path, found, foundUnit) < 0) {
    // Nothing to read: say so before asking anything about the file.
    ShowMessageBox("Can't open file " + path);
    logger.SetId(-1);
    return false;
  }
  wavelength = found;
  unit = foundUnit;
  if (!AskWavelength()) {
    LogMessage(kLogInfo, "Load process cancelled by the user.");
    logger.SetId(-1);
    return false;
  }
  LogWavelength();
  // Set only now because the early returns above do not reset it; from here on a single path leads
  // to the line that clears it.
  logger.currentDocument = this;
  commandFile_.wavelength = wavelengthMm;
  commandFile_.SetUnit(unit);
  // Drops the names left by a former read, which would otherwise be reported again for this file.
  skippedBlocks_.clear();
  const bool read = commandFile_.ReadFile(path, library_, *objects_, &skippedBlocks_);
  // Comes after the read because the mesh size and the RAYS flag are taken from the objects just
  // read.
  if (read) CheckSettingsChanged(path);
  logger.currentDocument = nullptr;
  if (read && !skippedBlocks_.empty()) ReportSkippedBlocks(path);
  UpdateAllViews(nullptr, 0, nullptr);
  logger.SetId(-1);
  return read;
}

void CLumavertGUIDoc::ReportSkippedBlocks(const std::string& path) {
  // Outlives the message box: CanSave keeps asking about the skipped blocks until a successful
  // save clears the flag and the list.
  confirmNextSave_ = true;
  ShowMessageBox(FormatC("%d block(s) of ", static_cast<int>(skippedBlocks_.size())) + path +
                 " could not be read and are not in the document: " + JoinKeys(skippedBlocks_) +
                 ".\nThe log names their lines.");
}

bool EngineReadsCommandFile(const std::string& path) {
  // Only the file name counts, in any mix of capitals; the folder plays no part.
  return EqualIgnoringCase(FileNameOfPath(path), CDocument::kDefaultFileName);
}

std::string OtherCommandFileNote(const std::string& path) {
  std::string folder = FolderOf(path);
  if (folder.empty()) folder = ".";
  // For "/work/a.dat" the note names "/work/COMMAND.DAT", for a bare "a.dat" it names
  // "./COMMAND.DAT". The root gets no second slash.
  return "LUMAVERT reads only COMMAND.DAT: a run in " + folder + " (Launch!) reads " +
         (folder == "/" ? folder : folder + "/") + "COMMAND.DAT, not " + FileNameOfPath(path) + ".";
}

// Asks up to four questions in a fixed order: the file name, lines that cannot be read, values the
// engine refuses, blocks skipped at opening. The first No ends it with false, and nothing is
// written here in either case.
bool CLumavertGUIDoc::CanSave(const std::string& path) {
  // A new name: the user picked it, the run will not read it.
  if (path != GetPathName() && !EngineReadsCommandFile(path) &&
      !hooks_.AskYesNo(OtherCommandFileNote(path) + "\nSave as " + FileNameOfPath(path) +
                       " all the same?")) {
    return false;
  }
  std::vector<std::string> unsaved = DescribeUnsavedViewLines();
  // Without a script view open the blocks beyond the object limit are named from the file.
  if (std::none_of(unsaved.begin(), unsaved.end(), [](const std::string& line) {
        // Recognises the message by its wording, so this phrase must change together with the text
        // of those lines. If it no longer matched, the blocks beyond the limit would be looked up
        // here a second time.
        return line.find("the front end holds at most") != std::string::npos;
      })) {
    const std::string beyond = DescribeBlocksBeyondTheLimit();
    if (!beyond.empty()) unsaved.push_back(beyond);
  }
  if (!unsaved.empty() && !hooks_.AskYesNo(UnsavedLinesQuestion(GetPathOrTitle(), unsaved))) {
    return false;
  }
  const std::vector<std::string> refused = DescribeRefusedValues();
  if (!refused.empty() && !hooks_.AskYesNo(RefusedValuesQuestion(GetPathOrTitle(), refused))) {
    return false;
  }
  if (!confirmNextSave_) return true;
  return hooks_.AskYesNo(
      "Blocks of " + GetPathOrTitle() + " that could not be read are not in the document (" +
      JoinKeys(skippedBlocks_) + "). Saving writes the file without them. Save anyway?");
}

// Builds the text in memory as a save would and lets a temporary CScriptSync, bound to this
// document and its keys, look through it. No open view is needed.
std::string CLumavertGUIDoc::DescribeBlocksBeyondTheLimit() {
  commandFile_.wavelength = wavelengthMm;
  commandFile_.SetUnit(unit);
  CScriptText text;
  commandFile_.BuildLines(*objects_, "", &text);
  CScriptSync sync;
  sync.Bind(this, &commandFile_.keys);
  return sync.DescribeBlocksBeyondTheLimit(text);
}

// Rebuilds the file's text and pairs object i with key line i, both counted from 0, so it relies
// on one key block per object in list order. An object contributes at most one line, for the one
// refused value found in its model.
std::vector<std::string> CLumavertGUIDoc::DescribeRefusedValues() {
  // The file as a save writes it.
  commandFile_.wavelength = wavelengthMm;
  commandFile_.SetUnit(unit);
  CScriptText text;
  commandFile_.BuildLines(*objects_, "", &text);
  std::vector<std::string> lines;
  for (int i = 0; i < objects_->GetCount(); ++i) {
    const CMesh* object = objects_->GetAt(i);
    if (object == nullptr || object->model == nullptr) continue;
    const std::optional<RefusedValue> refused = FindRefusedValue(*object->model);
    int start = 0;
    int keyLine = 0;
    int end = 0;
    // The last argument makes the block end where the next key line's block starts; the QUIT block
    // closes the last object. An object whose block is not found is left out of the list.
    if (!refused || !commandFile_.keys.FindKeyLine(text, i, start, keyLine, end, 0, 1)) continue;
    const std::vector<int> valueLines = object->model->ParameterLinesOf(text, start, end);
    // The refused line is an index among the block's value lines, not a line of the text, so it is
    // checked against their number before use.
    if (refused->line >= static_cast<int>(valueLines.size())) continue;
    const int line = valueLines[static_cast<std::size_t>(refused->line)];
    // As the user reads it: the prompt, then the values (and label) after one blank.
    const std::string& written = text.GetLine(line);
    // The prompt fills the first 24 characters, the colon is the 25th and the values start at
    // index 25. A line that ends at the colon or earlier gets empty values.
    const std::string shown = std::string(TrimSpaces(std::string_view(written).substr(0, 24))) +
                              ": " + ValueLineText(written.size() > 25 ? written.substr(25) : "");
    // Text lines count from 0 inside the program and from 1 for the user.
    lines.push_back("line " + std::to_string(line + 1) + ": " + shown +
                    " (the engine refuses it: " + refused->rule + ")");
  }
  // A "$" line kept as typed whose word is no control word.
  for (int i = 0; i < text.GetSize(); ++i) {
    // Looks through the whole text, header included, so these entries follow those of the objects
    // even when their lines stand higher up.
    const std::string& line = text.GetLine(i);
    if (!control_rules::UnknownControlWord(line)) continue;
    lines.push_back(
        "line " + std::to_string(i + 1) + ": " +
        std::string(TrimTrailingSpaces(line.substr(0, std::min<std::size_t>(line.size(), 74)))) +
        " (the engine refuses it: \"" +
        std::string(TrimSpaces(control_rules::ControlWordOf(line))) +
        "\" is no control word: INCR, MULT, MAKE, JUMP or TAGS, in capitals)");
  }
  return lines;
}

std::string RefusedValuesQuestion(const std::string& document,
                                  const std::vector<std::string>& lines) {
  // The text assumes at least one line; CanSave asks only when the list is not empty.
  std::string text = "These lines of " + document +
                     " hold values that the engine refuses, so a run of the saved file ends at "
                     "the first of them:\n";
  for (const std::string& line : lines) text += "  " + line + "\n";
  return text + "Save anyway?\n(No saves nothing.)";
}

std::string UnsavedLinesQuestion(const std::string& document,
                                 const std::vector<std::string>& lines) {
  std::string text = "These lines of the script of " + document +
                     " cannot be read as typed (a key that names no model, values the line "
                     "does not take, or values the engine refuses):\n";
  for (const std::string& line : lines) text += "  " + line + "\n";
  return text +
         "Saving writes every line as the script shows it, these too (a block under a key "
         "that names no model, values a line does not take, a sub-key no model knows), so a "
         "run of the saved file ends at the first such line. "
         "Save anyway?\n(No saves nothing and keeps the lines as typed.)";
}

bool CLumavertGUIDoc::OnSaveDocument(const std::string& path) {
  // Saved at Exit or from another window, the document logs under its own number.
  LoggingForDocument logging(*this);
  commandFile_.wavelength = wavelengthMm;
  commandFile_.SetUnit(unit);
  // The path, the modified flag and the skipped-block state change only if this succeeds. After a
  // failure the document keeps its former path and still counts as changed.
  const bool written = commandFile_.WriteFile(path, *objects_);
  // Only a file that was written is logged as saved.
  if (written) {
    LogMessage(kLogInfo, "Save to " + path + PidText());
  } else {
    const std::string& reason = commandFile_.LastWriteFailure();
    LogMessage(kLogError, "Save to " + path + " failed: " +
                              (reason.empty() ? "the file could not be written" : reason) +
                              PidText());
  }
  if (written) {
    // Takes the new path as an argument because SetPathName has not run yet.
    CheckSettingsChanged(path);
    SetPathName(path, true);
    confirmNextSave_ = false;
    skippedBlocks_.clear();
  }
  UpdateAllViews(nullptr, 0, nullptr);
  // A failed write keeps the flag: the changes are still only in memory.
  if (written) ClearModifiedFlag();
  return written;
}

void CLumavertGUIDoc::OnCloseDocument() {
  {
    // Closed at Exit, whichever window is active, the document logs under its own number.
    const LoggingForDocument logging(*this);
    LogMessage(kLogInfo, "Close " + GetTitle() + PidText());
  }
  // Stands outside the inner block so that the logging guard, which was given this document, has
  // ended before the base class closes the document.
  CDocument::OnCloseDocument();
}

CModel3D* CLumavertGUIDoc::GetModelAt(int index) { return library_.GetModel(index); }

CModel3D* CLumavertGUIDoc::FindModel(const std::string& name) { return library_.FindModel(name); }

CMesh* CLumavertGUIDoc::BuildObjectFromModelIndex(int index, int placement) {
  CModel3D* model = library_.GetModel(index);
  if (model == nullptr) return nullptr;
  return BuildObjectFromModel(model->GetName(), placement);
}

CMesh* CLumavertGUIDoc::BuildObjectFromModel(const std::string& modelName, int placement) {
  CModel3D* model = library_.FindModel(modelName);
  // An unknown name inserts nothing and returns the current object, which may be null, while a bad
  // index in the method above returns null.
  if (model == nullptr) return currentObject;
  SetModifiedFlag(true);
  // Set on the library model before the insertion, because the new object is made from that model.
  model->wavelength = wavelengthMm;
  currentObject =
      objects_->InsertNewObject(model, currentObject, placement != 0, settings_.defaultDistance);
  UpdateAllViews(nullptr, 0, nullptr);
  return currentObject;
}

// Deletes the current object without asking, or else the one picked in the dialog. This method
// does not update the views itself; its result tells the caller whether anything changed.
bool CLumavertGUIDoc::DeleteObject(int /*flag*/) {
  if (currentObject != nullptr) {
    // The copy must come first, since it reads the model of the object that the next line deletes.
    CopyObjectToClipboard(currentObject);
    objects_->DeleteObject(currentObject->objectName);
    // The pointer would otherwise refer to a deleted object. The dialog path below needs no such
    // reset, as it runs only when there is no current object.
    currentObject = nullptr;
    SetModifiedFlag(true);
    return true;
  }
  const ChooseObjectResult choice = hooks_.ChooseObject(*objects_, "ChooseObject to delete");
  bool changed = false;
  if (!choice.name.empty() && objects_->FindMesh(choice.name) != nullptr) {
    CopyNamedObjectToClipboard(choice.name);
    objects_->DeleteObject(choice.name);
    changed = true;
  }
  // The user may have reordered the list without deleting anything, which is a change too.
  if (choice.orderChanged) {
    objects_->ArrangeObjects();
    changed = true;
  }
  if (changed) SetModifiedFlag(true);
  return changed;
}

// Takes the object passed in, then the current one, then the one picked in the dialog. A new order
// made in that dialog is kept even if no object is edited afterwards.
void CLumavertGUIDoc::EditObject(CMesh* object) {
  const std::string label = FormatC("Wavelength: %G %s", wavelength, unit.c_str());
  if (object == nullptr) object = currentObject;
  if (object == nullptr) {
    const ChooseObjectResult choice = hooks_.ChooseObject(*objects_, "ChooseObject to edit");
    if (choice.orderChanged) {
      objects_->ArrangeObjects();
      UpdateAllViews(nullptr, 0, nullptr);
      SetModifiedFlag(true);
    }
    object = objects_->FindMesh(choice.name);
  }
  if (object == nullptr || object->model == nullptr) return;
  // The dialog works on a copy, so a cancelled edit leaves the object's model as it was.
  CModel3D copy = *object->model;
  const EditParametersResult result =
      hooks_.EditParameters(copy, object->objectName, label, wavelengthMm);
  if (result.accepted) {
    *object->model = copy;
    // Follows the assignment of the copy, so the accepted parameters are in the object before its
    // mesh is rebuilt.
    if (result.rebuild) RebuildObjectMesh(*object);
    SetModifiedFlag(true);
  }
  UpdateAllViews(nullptr, 0, nullptr);
}

void CLumavertGUIDoc::RebuildObjectMesh(CMesh& object) { RebuildInPlace(object); }

void CLumavertGUIDoc::CopyObjectToClipboard(CMesh* object) {
  if (object == nullptr) object = currentObject;
  if (object == nullptr || object->model == nullptr) return;
  std::vector<std::string> lines;
  object->model->WriteGroups("lambda", lines, 0, "", object->objectName);
  std::string text;
  // Each line, the last one too, ends in CR and LF.
  for (const std::string& line : lines) text += line + "\r\n";
  hooks_.CopyToClipboard(text);
  hooks_.SetStatusText(object->objectName + " posted to clipboard.", 0);
}

void CLumavertGUIDoc::CopyNamedObjectToClipboard(const std::string& name) {
  CMesh* object = objects_->FindMesh(name);
  // The test matters: passed on, a null pointer would make CopyObjectToClipboard copy the current
  // object instead of the unknown one.
  if (object != nullptr) CopyObjectToClipboard(object);
}

// Returns 0 when no directory is set, a negative number when loading failed and otherwise the
// result of the load. After a failure the library has already been emptied, but the key registry
// is left as it was.
int CLumavertGUIDoc::LoadModelLibrary(std::string directory) {
  if (directory.empty()) {
    ShowMessageBox("No Model-directory specified !\n Check settings.");
    return 0;
  }
  if (directory.back() != '/') directory += '/';
  library_.RemoveAll();
  // The errors of the model files belong to this document, which is not yet the active one: its
  // log view shows them and the status bar says "ERRORS!".
  const LoggingForDocument logging(*this);
  const int result = library_.Load(directory);
  if (result < 0) {
    ShowMessageBox("Error encountered while loading models.");
    return result;
  }
  // Keys first, headings second: CKeyRegistry::RemoveAllKeys drops the headings too, so they have
  // to be registered after any such reset.
  RegisterModelKeys(commandFile_.keys, library_);
  RegisterKeyHeadings(commandFile_.keys, library_);
  // Freshly loaded models do not have the document's wavelength yet, so it is given to them after
  // each successful load.
  ShareWavelengthWithSystemModels();
  return result;
}

void CLumavertGUIDoc::ShareWavelengthWithSystemModels() {
  // Can run over all models because the call leaves those of another key untouched; its result is
  // not needed here.
  for (CModel3D& model : library_.Models()) GiveSystemTheWavelength(model, wavelengthMm);
}

std::string CLumavertGUIDoc::GetPathOrTitle() const {
  return GetPathName().empty() ? GetTitle() : GetPathName();
}

// An empty path stands for the document's own. A bare file name gives an empty folder, a file at
// the root gives "/".
std::string CLumavertGUIDoc::GetDirectoryOfPath(const std::string& path) const {
  return FolderOf(path.empty() ? GetPathName() : path);
}

std::string CLumavertGUIDoc::GetParentDirectory(const std::string& path) const {
  // Goes up twice: "/runs/case1/COMMAND.DAT" gives "/runs/". The slash is added only where it is
  // missing, so a parent at the root stays "/", and "case1/COMMAND.DAT" has no parent and gives an
  // empty text.
  std::string parent = FolderOf(GetDirectoryOfPath(path));
  if (!parent.empty() && parent.back() != '/') parent += '/';
  return parent;
}

std::string CLumavertGUIDoc::GetWorkingSubdirectory(const std::string& path) const {
  // The last folder name alone: "/runs/case1/COMMAND.DAT" gives "case1", which completes what
  // GetParentDirectory returns.
  const std::string folder = GetDirectoryOfPath(path);
  if (folder == "/") return {};
  return FileNameOfPath(folder);
}

int CLumavertGUIDoc::GetLargestMeshSize() const {
  // The lower bound: objects can only raise it. NMAX 512 and NMAY 1024 give 1024, while 64 and 64
  // leave 256.
  int size = 256;
  for (int i = 0; i < objects_->GetCount(); ++i) {
    const CMesh* object = objects_->GetAt(i);
    if (object->model == nullptr) continue;
    for (const char* name : {"NMAX", "NMAY"}) {
      size = std::max(size, MeshSizeOf(object->model->GetParameterDouble(name)));
    }
  }
  return size;
}

bool CLumavertGUIDoc::HasRaysObject() const {
  for (int i = 0; i < objects_->GetCount(); ++i) {
    const CMesh* object = objects_->GetAt(i);
    if (object->model != nullptr && object->model->GetKey() == "RAYS") return true;
  }
  return false;
}

// Derives the launch values from the objects and the given path, and runs after each successful
// read or write. It replaces the engine path and largest mesh size that the constructor took from
// the settings.
void CLumavertGUIDoc::CheckSettingsChanged(const std::string& path) {
  largestMeshSize = GetLargestMeshSize();
  workingSubdirectory = GetWorkingSubdirectory(path);
  enginePath = GetParentDirectory(path);
  raysFlag = HasRaysObject();
  displaySize = settings_.launchDisplaySize;
}

void CLumavertGUIDoc::SetWavelength(double millimetres) {
  // Kept before it is overwritten, because the loop below has to recognise the models that
  // followed the old wavelength.
  const double former = wavelengthMm;
  wavelengthMm = millimetres;
  ShareWavelengthWithSystemModels();
  commandFile_.wavelength = millimetres;
  for (int i = 0; i < objects_->GetCount(); ++i) {
    CMesh* object = objects_->GetAt(i);
    if (object->model == nullptr) continue;
    object->model->wavelength = millimetres;
    // With 1000 units per millimetre and a change from 0.00155 to 0.0013 mm, a LAMBDA of 1.55
    // becomes 1.3, while a LAMBDA of 2 set by the user stays.
    if (SystemNormalisedBy(*object->model, former)) {
      GiveSystemTheWavelength(*object->model, millimetres);
    }
  }
}

}  // namespace lumavert::fe
