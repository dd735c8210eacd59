/*
 * Turns what a user does in the ray list into index arithmetic and edits on a CRayList. One column
 * table drives headings, widths, cell texts and cell edits, so these agree on the column order.
 * Adding, finding the added rows and deleting first pass a selection through the same clean-up, so
 * its order and duplicates don't matter. AddedRayRows needs the count from before AddShiftedRays
 * ran.
 */
#include "frontend/scene/core/initial_rays.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "frontend/base/core/c_locale.h"
#include "frontend/scene/core/ray.h"

namespace lumavert::fe {
namespace {

struct RayColumn {
  const char* heading;
  int percent;
  double CRay::*value;  // none for the row number
};

// The index is the column number, and the percentages add up to 100. Column 0 has no member to
// point to, so it must be handled before value is applied to a ray.
constexpr std::array<RayColumn, kRayListColumns> kColumns = {{
    {"Nr", 10, nullptr},
    {"THETA", 15, &CRay::theta},
    {"PHI", 15, &CRay::phi},
    {"x", 20, &CRay::x},
    {"y", 20, &CRay::y},
    {"z", 20, &CRay::z},
}};

bool IsColumn(int column) { return column >= 0 && column < kRayListColumns; }

// The selected rows inside the list, ascending, each once.
std::vector<int> RowsInList(std::vector<int> rows, int count) {
  std::erase_if(rows, [count](int row) { return row < 0 || row >= count; });
  std::sort(rows.begin(), rows.end());
  // unique drops only neighbouring duplicates, hence the sort before it: {3, 1, 3, 9} with a count
  // of 5 ends as {1, 3}.
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

std::unique_ptr<CRay> ShiftedCopy(const CRay& ray, const RayShift& shift) {
  return std::make_unique<CRay>(ray.x + shift.dx, ray.y + shift.dy, ray.z + shift.dz,
                                ray.theta + shift.dTheta, ray.phi + shift.dPhi);
}

}  // namespace

const char* RayColumnHeading(int column) {
  return IsColumn(column) ? kColumns[column].heading : "";
}

int RayColumnWidth(int column, int clientWidth) {
  // Multiplying first keeps the integer division from losing the percentage: 15 % of 333 pixels is
  // 4995 / 100 = 49.
  return IsColumn(column) ? clientWidth * kColumns[column].percent / 100 : 0;
}

std::string RayCellText(const CRay& ray, int row, int column) {
  if (!IsColumn(column)) return "";
  if (column == 0) return FormatC("%d", row);
  return FormatC("%g", ray.*kColumns[column].value);
}

bool ApplyRayCellEdit(CRay& ray, int column, const std::string& text) {
  if (column < 1 || column >= kRayListColumns || text.empty()) return false;
  const double value = ParseLeadingDouble(text);
  // "inf" or "nan" would send the ray nowhere and poison every drawing of its tree.
  if (!std::isfinite(value)) return false;
  ray.*kColumns[column].value = value;
  return true;
}

CRay* AddShiftedRays(CRayList& rays, std::vector<int> selectedRows, const RayShift& shift) {
  if (selectedRows.empty()) {
    const CRay* last = rays.GetAt(rays.GetCount() - 1);
    if (last != nullptr) return rays.Append(ShiftedCopy(*last, shift));
    return rays.Append(
        std::make_unique<CRay>(shift.dx, shift.dy, shift.dz, shift.dTheta, shift.dPhi));
  }
  CRay* made = nullptr;
  int inserted = 0;
  for (int row : RowsInList(std::move(selectedRows), rays.GetCount())) {
    // Every earlier copy has pushed this row down by one. Rows {1, 3} put the first copy at 2; old
    // row 3 then stands at 4 and its copy goes to 5, the same {2, 5} that AddedRayRows gives.
    const int at = row + inserted;
    made = rays.InsertAt(at + 1, ShiftedCopy(*rays.GetAt(at), shift));
    ++inserted;
  }
  return made;
}

std::vector<int> AddedRayRows(std::vector<int> selectedRows, int count) {
  if (selectedRows.empty()) return {count};
  std::vector<int> rows = RowsInList(std::move(selectedRows), count);
  // Each copy stands behind its row, which the copies above it have moved down.
  for (std::size_t k = 0; k < rows.size(); ++k) rows[k] += static_cast<int>(k) + 1;
  return rows;
}

void DeleteRayRows(CRayList& rays, std::vector<int> selectedRows) {
  const std::vector<int> rows = RowsInList(std::move(selectedRows), rays.GetCount());
  // From the bottom up, so the rows above keep their positions.
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) rays.RemoveAt(*row);
}

std::string TraceScopeText(int selected, int total) {
  // Must come before the next test, which would otherwise report that none of 0 rays is selected.
  if (total <= 0) return "Trace traces the selected rays: there is no ray (Add makes one).";
  if (selected <= 0) {
    return FormatC(
        "Trace traces the selected rays: none of the %d is selected (Ctrl+A selects all).", total);
  }
  if (selected >= total) {
    return total == 1 ? std::string("Trace traces the selected rays: the only one.")
                      : FormatC("Trace traces the selected rays: all %d.", total);
  }
  return FormatC("Trace traces the selected rays: %d of %d (Ctrl+A selects all).", selected, total);
}

}  // namespace lumavert::fe
