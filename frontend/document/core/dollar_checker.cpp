/*
 * Resolves the labels of $-line records against a document's objects and builds the text lines
 * that report the result. Refresh stores the object list, builds the entries and then hands the
 * records to CheckRecord, which appends a header and its findings to lines_. Label lookups walk
 * the stored list, not the entries. FindEntryOfLine and AttachGrid work on what the last Refresh
 * left. The entries hold raw pointers into the objects' models, so Refresh has to run again once
 * objects or models are removed.
 */
#include "frontend/document/core/dollar_checker.h"

#include <algorithm>

#include "frontend/base/core/c_locale.h"
#include "frontend/base/core/text_helpers.h"
#include "frontend/scene/core/mesh.h"
#include "frontend/scene/core/model3d.h"
#include "frontend/scene/core/object_list.h"
#include "frontend/scene/core/param_grid_model.h"

namespace lumavert::fe {
namespace {

constexpr int kItemBound = 3;
constexpr const char* kMakeOperators = "+-*/=ELSCT";

// The record as the line list shows it: display form without blanks and '#'.
std::string HeaderText(const std::string& name, const DollarCommand& record) {
  // With blanks taken out of the record, the header's first blank is the one behind the name,
  // provided the name holds none; FindEntryOfLine cuts there.
  std::string text = record.Format(kDollarDisplay);
  std::erase_if(text, [](char c) { return c == ' ' || c == '#'; });
  return name + " " + text;
}

// The record shows its value in the unit of the length its item names.
void TakeLengthUnit(DollarCommand& record, const CModel3D& model, const LumaLine& line, int item) {
  // Items count from 1 and parameter names from 0, so item 2 asks for name 1.
  const CModelParameter* parameter = model.FindParameter(line.GetParameterName(item - 1));
  if (parameter == nullptr || parameter->kind != kDoubleParameter || parameter->lengthFlag == 0) {
    return;
  }
  record.unit = model.unit;
  record.wavelength = model.wavelength;
}

}  // namespace

void DollarChecker::Refresh(CObjectList& objects) {
  objects_ = &objects;
  entries_.clear();
  lines_.clear();
  for (int i = 0; i < objects.GetCount(); ++i) {
    CMesh* object = objects.GetAt(i);
    CModel3D* model = object->model.get();
    entries_.push_back({object->objectName, model != nullptr ? model->ListLabels() : "",
                        model != nullptr ? &model->DollarLines() : nullptr, model});
  }
  entries_.push_back(
      {"QUIT", objects.globalDollarLines.ListTags(), &objects.globalDollarLines, nullptr});

  for (const Entry& entry : entries_) {
    if (entry.lines == nullptr) continue;
    if (entry.lines->GetSize() == 0) entry.lines->AddFromText("$#");
    for (DollarCommand& record : entry.lines->Commands()) {
      if (record.type != kDollarNone) CheckRecord(entry, record);
    }
  }
}

void DollarChecker::CheckLabel(int label, std::vector<std::string>& messages, const LumaLine*& line,
                               CModel3D*& model) const {
  std::vector<std::string> descriptions;
  line = CountLabelOccurrences(label, descriptions, model);
  if (descriptions.empty()) messages.push_back(FormatC("ERROR - label not found: #%d", label));
  messages.insert(messages.end(), descriptions.begin(), descriptions.end());
  if (descriptions.size() > 1) messages.push_back(FormatC("ERROR - multiple label: #%d", label));
}

void DollarChecker::CheckRecord(const Entry& entry, DollarCommand& record) {
  // The display form writes only the last two digits of a larger label; the record keeps them.
  if (record.ownLabel > 9) record.ownLabel %= 100;
  lines_.push_back({HeaderText(entry.name, record), true});

  std::vector<std::string> messages;
  const LumaLine* line = nullptr;
  CModel3D* model = nullptr;
  CheckLabel(record.firstLabel, messages, line, model);
  // The bound of 3 also stays for an increment whose label has no parameter line: a label found on
  // a $-line alone raises no error but leaves line null. On a line of 5 parameters, an increment's
  // items 1 to 5 pass.
  int bound = kItemBound;
  if (record.type == kDollarIncrement && line != nullptr) {
    bound = line->GetParameterCount();
    TakeLengthUnit(record, *model, *line, record.firstItem);
  }
  if (record.firstItem < 1 || record.firstItem > bound) {
    messages.push_back(FormatC("ERROR - item out of range: %d", record.firstItem));
  }
  if (record.IsJumpTagsOrMake()) {
    // This overwrites line and model with the second label's, so a jump's firstItem is looked up
    // on that line, and checks that need the first label's line must stand above.
    CheckLabel(record.secondLabel, messages, line, model);
    if (record.type == kDollarJump && line != nullptr) {
      TakeLengthUnit(record, *model, *line, record.firstItem);
    }
  }
  if (record.IsTagsOrMake() && (record.secondItem < 1 || record.secondItem > kItemBound)) {
    messages.push_back(FormatC("ERROR - item out of range: %d", record.secondItem));
  }
  // The string_view ends before the terminating zero, so a zero operator is reported as illegal
  // too.
  if (record.type == kDollarMake &&
      std::string_view(kMakeOperators).find(record.makeOperator) == std::string_view::npos) {
    messages.push_back(FormatC("ERROR - illegal MAKE operator: %c", record.makeOperator));
  }
  for (std::string& message : messages) lines_.push_back({std::move(message), false});
}

const LumaLine* DollarChecker::CountLabelOccurrences(int label,
                                                     std::vector<std::string>& descriptions,
                                                     CModel3D*& model) const {
  descriptions.clear();
  model = nullptr;
  const LumaLine* found = nullptr;
  if (objects_ == nullptr) return nullptr;
  for (int i = 0; i < objects_->GetCount(); ++i) {
    CMesh* object = objects_->GetAt(i);
    CModel3D* own = object->model.get();
    if (own == nullptr) continue;
    std::vector<std::string> lines;
    own->FindDollarLinesByLabel(label, lines);
    for (const std::string& text : lines) descriptions.push_back(object->objectName + " " + text);
    const LumaLine* line = own->FindParameterLinesByLabel(label, lines);
    for (const std::string& text : lines) descriptions.push_back(object->objectName + " " + text);
    // An object without a parameter line for the label leaves an earlier object's result in place;
    // its matching $-lines are already in descriptions and count towards a multiple label.
    if (line == nullptr) continue;
    found = line;
    model = own;
  }
  return found;
}

int DollarChecker::FindEntryOfLine(int line) const {
  if (line < 0 || line >= static_cast<int>(lines_.size())) return -1;
  const std::string& text = lines_[static_cast<size_t>(line)].text;
  const std::string word = text.substr(0, text.find(' '));
  const int count = static_cast<int>(entries_.size());
  for (int step = 1; step <= count; ++step) {
    // With 3 entries the order is 1, 2, 0. An empty list skips the loop, so the remainder is not
    // taken by zero.
    const int index = step % count;
    if (StartsWithIgnoringCase(entries_[static_cast<size_t>(index)].name, word)) return index;
  }
  return -1;
}

std::string DollarChecker::AttachGrid(int index, ParamGridModel& grid, double wavelengthMm) const {
  const Entry* entry = index >= 0 && index < static_cast<int>(entries_.size())
                           ? &entries_[static_cast<size_t>(index)]
                           : nullptr;
  if (entry != nullptr && entry->model != nullptr) {
    grid.SetModel(entry->model, wavelengthMm, nullptr);
    grid.heading = entry->name;
    return entry->model->unit;
  }
  // An object without a model ends here too, under the heading QUIT. Before the first Refresh the
  // grid gets no $-lines.
  grid.SetModel(nullptr, wavelengthMm,
                objects_ != nullptr ? &objects_->globalDollarLines : nullptr);
  grid.heading = "QUIT";
  return "lambda";
}

std::string DollarChecker::WavelengthText(double wavelengthMm, const std::string& unit) {
  // Millimetres times 0.001 gives metres, then divided by the unit's factor: 0.00155 mm is 1.55E-6
  // m, and a factor of 1E-6 gives 1.55.
  return FormatC("Free space wavelength: %G %s",
                 wavelengthMm * 0.001 / ParamGridModel::GetUnitFactor(unit, wavelengthMm),
                 unit.c_str());
}

}  // namespace lumavert::fe
