// The rules of the initial rays dialog, without its widgets: the ray list's columns and cell
// texts, what an in-place edit of a cell does to its ray, Add (shifted copies of rays) and Delete.
// Rows are the positions of the rays in the system view's list, counted from 0.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lumavert::fe {

class CRay;
class CRayList;

// The change-by values: what Add moves a new ray by, from the ray it copies.
struct RayShift {
  double dx = 1.0;
  double dy = 0.0;
  double dz = 0.0;
  double dTheta = 0.0;
  double dPhi = 0.0;
};

inline constexpr int kRayListColumns = 6;

// The heading of a column: "Nr", "THETA", "PHI", "x", "y", "z".
const char* RayColumnHeading(int column);
// The width of a column in a list whose client area is `clientWidth` pixels wide: 10 % for "Nr",
// 15 % for the angles, 20 % for the coordinates, in whole pixels.
int RayColumnWidth(int column, int clientWidth);
// The text of a cell: the row number "%d" in column 0, the ray's value "%g" in the others.
std::string RayCellText(const CRay& ray, int row, int column);

// Takes an edited cell's text into the ray: the numeric prefix of the text (0 when none leads)
// becomes theta, phi, x, y or z by column. False, changing nothing, for column 0, a column out of
// range, an empty text or a text that leads with no finite number ("inf", "nan").
bool ApplyRayCellEdit(CRay& ray, int column, const std::string& text);

// Add: after each selected row (ascending; the rows are those before any insertion) a copy of
// that row's ray shifted by `shift` is inserted; without a selection a shifted copy of the last
// ray is appended, or on an empty list the ray (dx, dy, dz, dTheta, dPhi). New rays have no name
// and no children. Rows outside the list are ignored. Returns the last ray made (none when only
// rows outside the list were selected).
CRay* AddShiftedRays(CRayList& rays, std::vector<int> selectedRows, const RayShift& shift);

// The rows that the rays made by AddShiftedRays with `selectedRows` stand in afterwards, in a list
// of `count` rays before: behind each selected row, or the appended last row without a
// selection; none when only rows outside the list were selected.
std::vector<int> AddedRayRows(std::vector<int> selectedRows, int count);

// Delete: the rays of the selected rows; rows outside the list are ignored.
void DeleteRayRows(CRayList& rays, std::vector<int> selectedRows);

// The line under the list that says what Trace will trace: the selected rows only, so that a user
// who added rays one by one (each Add selects only the rays it made) is not left wondering why
// the others stay untraced. `selected` of `total` rows are selected.
std::string TraceScopeText(int selected, int total);

}  // namespace lumavert::fe
