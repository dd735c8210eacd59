// The rules of the choose-object and choose-model dialogs without their widgets: the rows they
// list, moving an object up or down in its object list (which changes the order of the objects in
// the scene and in the command file), and what OK picks.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace lumavert::fe {

class CMesh;
class CModel3D;
class CObjectList;

// Moves object `index` one place towards the end (`direction` 1) or the front (−1) of `objects`,
// changing places with its neighbour. The first `fixedCount` objects never move, and no object
// moves into them. Returns the object's new index, or −1 when nothing moved: no selection
// (index −1), an index that is no object, a fixed object, or no neighbour to change places with.
int ShiftObject(CObjectList& objects, int index, int direction, int fixedCount);

// What the choose-object dialog holds between its buttons.
class ChooseObjectState {
 public:
  // The rows of the list: name, model name ("no model" without one), number from 0.
  static std::vector<std::array<std::string, 3>> Rows(const CObjectList& objects);

  // "Shift down !" (direction 1) and "Shift up !" (−1) on the selected row: the object moves,
  // becomes the chosen object and the order counts as changed. The row to select afterwards, or
  // −1 when nothing moved.
  int Shift(CObjectList& objects, int selected, int direction);
  // OK with `selected` (−1 for none): a row that is an object becomes the chosen object and the
  // result is empty, so the dialog closes. With objects listed and no row selected (a row may
  // only have the focus) nothing is chosen and the result is what the dialog says before it
  // stays open, so that OK never ends in silence; an empty list closes with nothing chosen.
  std::string Choose(const CObjectList& objects, int selected);
  // "ChooseObject" for an empty title.
  std::string WindowTitle() const { return title.empty() ? "ChooseObject" : title; }

  CMesh* chosenObject = nullptr;
  std::string chosenName;
  std::string title;
  bool orderChanged = false;  // stays set when the dialog is then closed without OK
  int fixedCount = 0;
};

// The rows of the choose-model dialog: name, description, number from 1.
std::vector<std::array<std::string, 3>> ChooseModelRows(const std::vector<CModel3D>& models);

}  // namespace lumavert::fe
