// DollarChecker: the check behind the $commands dialog. It lists every object of a document with
// the labels that object defines, then an entry "QUIT" for the document's global $-lines, and
// checks every $-line of every entry against the labelled lines of all objects: each $-line is
// listed under a header with the lines its labels refer to and the errors found.
//
// The check changes the records it checks, as the command file written afterwards relies on:
//   - an empty $-line array gains a "$#" record (type none), which it keeps;
//   - an INCREMENT whose item names a length, and a JUMP whose tested item names a length, take
//     the unit and wavelength of the model that holds the length, so their values show in it;
//   - own labels above 99 are reduced to their last two digits, as the display form writes them.
// Nothing else is corrected: every problem shows as an "ERROR - ..." line under its header.
#pragma once

#include <string>
#include <vector>

#include "frontend/base/core/dollar_command.h"

namespace lumavert::fe {

class CModel3D;
class CObjectList;
class LumaLine;
class ParamGridModel;

class DollarChecker {
 public:
  struct Entry {
    std::string name;    // the object's name, or "QUIT"
    std::string labels;  // "#12,13" or empty
    DollarCommandArray* lines = nullptr;
    CModel3D* model = nullptr;  // none for "QUIT"
    // The text of the entry in the object list.
    std::string Text() const { return name + " " + labels; }
  };
  struct Line {
    std::string text;
    bool header = false;  // a $-line's header, drawn marked
    bool IsError() const { return text.starts_with("ERROR"); }
  };

  // The objects of `objects` and its global $-lines, checked afresh.
  void Refresh(CObjectList& objects);
  const std::vector<Entry>& Entries() const { return entries_; }
  const std::vector<Line>& Lines() const { return lines_; }

  // Every $-line (shown in display form) and active parameter line labelled `label` (10 to 99) in
  // the objects, each as the object's name, a blank and the line. The parameter line of the last
  // object that has one, with its model, or none. The global $-lines are not searched.
  const LumaLine* CountLabelOccurrences(int label, std::vector<std::string>& descriptions,
                                        CModel3D*& model) const;

  // The entry a line of the line list belongs to: the first entry whose name begins with the
  // line's text up to its first blank (without regard to case), searched from the second entry on
  // and then from the first; −1 when none does.
  int FindEntryOfLine(int line) const;

  // Attaches `grid` to entry `index` - an object's model with its $-lines, else (the "QUIT" entry
  // or no entry) the global $-lines - and returns the unit it shows: the model's, or "lambda".
  std::string AttachGrid(int index, ParamGridModel& grid, double wavelengthMm) const;
  // "Free space wavelength: %G %s" of the wavelength in `unit`.
  static std::string WavelengthText(double wavelengthMm, const std::string& unit);

 private:
  void CheckRecord(const Entry& entry, DollarCommand& record);
  void CheckLabel(int label, std::vector<std::string>& messages, const LumaLine*& line,
                  CModel3D*& model) const;

  CObjectList* objects_ = nullptr;
  std::vector<Entry> entries_;
  std::vector<Line> lines_;
};

}  // namespace lumavert::fe
