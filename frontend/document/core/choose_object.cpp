/*
 * Supplies the rows of both dialogs and applies moves and choices to the object list. Object rows
 * stand in list order, so a selected row serves directly as an index for Shift and Choose. Rows
 * are copies and must be built again after a move.
 */
#include "frontend/document/core/choose_object.h"

#include "frontend/base/core/c_locale.h"
#include "frontend/scene/core/mesh.h"
#include "frontend/scene/core/model3d.h"
#include "frontend/scene/core/object_list.h"

namespace lumavert::fe {

int ShiftObject(CObjectList& objects, int index, int direction, int fixedCount) {
  if (index < 0 || index >= objects.GetCount() || index < fixedCount) return -1;
  // Any direction that is not positive counts as towards the front.
  const int target = index + (direction > 0 ? 1 : -1);
  // With fixedCount 2, object 2 cannot move up: its target 1 belongs to a fixed object.
  if (target < fixedCount || target >= objects.GetCount()) return -1;
  return objects.SwapAt(index, target) ? target : -1;
}

std::vector<std::array<std::string, 3>> ChooseObjectState::Rows(const CObjectList& objects) {
  std::vector<std::array<std::string, 3>> rows;
  for (int i = 0; i < objects.GetCount(); ++i) {
    const CMesh* object = objects.GetAt(i);
    rows.push_back({object->objectName,
                    object->model != nullptr ? object->model->GetName() : "no model",
                    FormatC("%i", i)});
  }
  return rows;
}

int ChooseObjectState::Shift(CObjectList& objects, int selected, int direction) {
  const int moved = ShiftObject(objects, selected, direction, fixedCount);
  if (moved < 0) return -1;
  // Looked up at the new index, because after the swap `selected` holds the neighbour.
  chosenObject = objects.GetAt(moved);
  orderChanged = true;
  return moved;
}

std::string ChooseObjectState::Choose(const CObjectList& objects, int selected) {
  CMesh* object = objects.GetAt(selected);
  if (object == nullptr) {
    // An empty list has no row to click, so asking for one would keep OK from ever closing the
    // dialog.
    if (objects.GetCount() == 0) return {};
    return "No object is selected. Click the object in the list, then OK (Close chooses none).";
  }
  chosenObject = object;
  chosenName = object->objectName;
  return {};
}

std::vector<std::array<std::string, 3>> ChooseModelRows(const std::vector<CModel3D>& models) {
  std::vector<std::array<std::string, 3>> rows;
  for (size_t i = 0; i < models.size(); ++i) {
    rows.push_back(
        {models[i].GetName(), models[i].GetDescription(), FormatC("%i", static_cast<int>(i) + 1)});
  }
  return rows;
}

}  // namespace lumavert::fe
