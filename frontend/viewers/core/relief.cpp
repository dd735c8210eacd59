/*
 * Turns a matrix into a mesh of heights and keeps position, angles and zoom beside it, so the mesh
 * can be rebuilt or turned again from a known start. LoadMatrixFile only fills the table; the mesh
 * changes when BuildReliefMesh samples the values, scales them to the height and applies the
 * stored placement. Drawing and measuring go through Project first, since screen coordinates come
 * from the projection. Draw also copies the mesh's accumulated scale back into the zoom.
 */
#include "frontend/viewers/core/relief.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "frontend/base/core/c_locale.h"
#include "frontend/base/core/error_logger.h"
#include "frontend/base/core/message_box.h"
#include "frontend/base/core/wait_cursor.h"
#include "frontend/scene/core/mesh_drawing.h"
#include "frontend/viewers/core/matrix_file.h"

namespace lumavert::fe {

namespace {

const CVertex kUp(0.0, 0.0, 10.0);

}  // namespace

// The default angles are stored but not applied here; the plane lies unturned until
// BuildReliefMesh or Rotate runs.
CRelief::CRelief() {
  mesh.CreateMesh(50, 50, 1);
  mesh.PlaneMesh(300, 300);
  mesh.flags |= MeshFlag::Convex | MeshFlag::Shadow | MeshFlag::Hide;
  mesh.flags &= ~MeshFlag::Transparent;
  mesh.SetRGB(reliefColour.red, reliefColour.green, reliefColour.blue);
  mesh.Translate(CVertex(positionX, positionY, 0.0));
}

int CRelief::LoadMatrixFile(const std::string& filePath) {
  WaitCursor wait;
  CDoubleTable read;
  const int result = ReadMatrixFile(filePath, read, RowPlacement::kFirstLineFirst);
  if (result == kMatrixCannotOpen) {
    ShowMessageBox("Can't open file " + filePath);
    return result;
  }
  // Any file that opened becomes the path, even one without a line, in which case the table keeps
  // its earlier matrix.
  path = filePath;
  if (result != kMatrixRead) return result;
  table = std::move(read);
  LogMessage(kLogInfo, "(ReliefView) Loaded double matrix from file " + filePath +
                           FormatC(" rows: %d cols: %d", table.GetRows(), table.GetCols()));
  return kMatrixRead;
}

void CRelief::BuildReliefMesh(const CDoubleTable* source, int newHeight) {
  // The relief's own table may be passed as the source; it then needs no copy.
  if (source != nullptr && source != &table) table = *source;
  height = newHeight < 1 ? 100 : newHeight;
  const int rows = std::max(table.GetRows(), 2);
  const int cols = std::max(table.GetCols(), 2);
  const int nr = std::min(rows, kReliefMaxPoints);
  const int nc = std::min(cols, kReliefMaxPoints);

  // The limits start crossed, so they stay crossed when no cell is finite, and the test after the
  // loops catches that. The whole matrix is scanned, not just the sampled cells, so a peak that
  // sampling skips still sets the range.
  double minimum = std::numeric_limits<double>::infinity();
  double maximum = -minimum;
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < cols; ++j) {
      const double v = table.GetAt(i, j);
      if (!std::isfinite(v)) continue;
      minimum = std::min(minimum, v);
      maximum = std::max(maximum, v);
    }
  }
  if (minimum > maximum) minimum = maximum = 0.0;
  double range = maximum - minimum;
  // In a flat matrix every finite value equals the minimum and gets height 0; the 10 only prevents
  // a division by zero.
  if (range == 0.0) range = 10.0;

  mesh.CreateMesh(nc, nr, 1);
  mesh.PlaneMesh(4.0 * nc, 4.0 * nr);
  mesh.flags &= ~(MeshFlag::Convex | MeshFlag::Transparent | MeshFlag::Hide);
  mesh.flags |= MeshFlag::Shadow;
  mesh.Translate(CVertex(2.0 * nc + 10, 2.0 * nr + 10, 0.0));
  for (int i = 0; i < nr; ++i) {
    for (int j = 0; j < nc; ++j) {
      // Sampled, not averaged: every cell shows one value of the matrix.
      const double v = table.GetAt(i * rows / nr, j * cols / nc);
      // The minimum maps to 0 and the maximum to `height`: with values from 2 to 6 and height 100,
      // a 3 stands at 25.
      const double z = std::isfinite(v) ? (v - minimum) * height / range : 0.0;
      // The row order is reversed, so matrix row 0 goes to the mesh's last row.
      mesh.SetVertex(CVertex(0.0, 0.0, z), nr - 1 - i, j, 4);
    }
  }
  mesh.IncidentVector(CVertex(0.0, 0.0, -10.0));
  mesh.EmergentVector(kUp, 0);
  // Aligning and then turning by the stored values repeats the steps of Rotate, so a rebuild keeps
  // the view's position and angles.
  mesh.AlignIncident(CVertex(positionX, positionY, 0.0), kUp);
  mesh.RotateMesh(CVertex(angleX, angleY, angleZ), 0);
  // The accumulated scale restarts at 1 so that scaling by the zoom makes it equal to the zoom.
  mesh.scale = 1.0;
  mesh.ScaleMesh(zoom);
}

void CRelief::MoveRelief(double dx, double dy, double dz) {
  mesh.Translate(CVertex(dx, dy, dz));
  // The position follows the move because Rotate and BuildReliefMesh place the mesh from it; dz is
  // not remembered.
  positionX += dx;
  positionY += dy;
  // Project does its work only while this flag is set, so the move shows at the next draw or
  // measurement.
  mesh.flags |= MeshFlag::Ortho;
}

void CRelief::Rotate(double ax, double ay, double az) {
  // The angles are absolute: the mesh goes back to its unturned state first, otherwise each call
  // would add to the previous turn.
  mesh.ResetWorkbench();
  mesh.AlignIncident(CVertex(positionX, positionY, 0.0), kUp);
  angleX = ax;
  angleY = ay;
  angleZ = az;
  mesh.RotateMesh(CVertex(ax, ay, az), 0);
  mesh.flags |= MeshFlag::kTurned;
}

void CRelief::FitToWindow(int left, int top, int right, int bottom) {
  const CMesh::ScreenRect s = ScreenRect();
  const int sw = s.right - s.left;
  const int sh = s.bottom - s.top;
  const int tw = right - left;
  const int th = bottom - top;
  // An empty extent would divide by zero or scale the relief to nothing.
  if (sw == 0 || sh == 0 || tw == 0 || th == 0) return;
  // The smaller ratio keeps the whole relief inside: 200 × 100 in a box of 400 × 300 gives ratios
  // 2 and 3, so it grows to 400 × 200.
  mesh.ScaleMesh(std::min(static_cast<double>(tw) / sw, static_cast<double>(th) / sh));
  // Scaling changed the extent, so the rectangle is measured afresh before centring.
  ProjectMesh(mesh, 1.0);
  const CMesh::ScreenRect n = mesh.GetScreenRect();
  // With n.left 40, a width of 100 and a box 300 wide, the margin is 100 and the relief moves by
  // 60.
  MoveRelief(-(n.left - (tw - (n.right - n.left)) / 2), -(n.top - (th - (n.bottom - n.top)) / 2),
             0.0);
}

bool CRelief::KeyRotate(ReliefKey key, bool ctrl, bool shift) {
  if (!ctrl) return false;
  // Each press passes the stored angle plus or minus the step, and Rotate stores the result;
  // angles are not wrapped at 360.
  switch (key) {
    case ReliefKey::kLeft:
      Rotate(angleX, angleY + rotationStep, angleZ);
      return true;
    case ReliefKey::kRight:
      Rotate(angleX, angleY - rotationStep, angleZ);
      return true;
    case ReliefKey::kUp:
      shift ? Rotate(angleX, angleY, angleZ - rotationStep)
            : Rotate(angleX - rotationStep, angleY, angleZ);
      return true;
    case ReliefKey::kDown:
      shift ? Rotate(angleX, angleY, angleZ + rotationStep)
            : Rotate(angleX + rotationStep, angleY, angleZ);
      return true;
    case ReliefKey::kOther:
      return false;
  }
  return false;
}

void CRelief::SetZoom(double value) {
  zoom = value;
  // From scale 2 to a zoom of 1.5 the mesh is scaled by 0.5 and then by 1.5. The test avoids
  // dividing by zero.
  if (mesh.scale > 0.0) mesh.ScaleMesh(1.0 / mesh.scale);
  mesh.ScaleMesh(zoom);
}

void CRelief::SetColours(Rgb newBackground, Rgb newRelief) {
  background = newBackground;
  reliefColour = newRelief;
  mesh.SetRGB(newRelief.red, newRelief.green, newRelief.blue);
}

void CRelief::Project() {
  if (mesh.flags & MeshFlag::Ortho) ProjectMesh(mesh, 1.0);
}

void CRelief::Draw(MeshCanvas& canvas) {
  Project();
  DrawMesh(canvas, mesh, false);
  // Inflate, Deflate and FitToWindow scale only the mesh; taking its scale over here lets the next
  // BuildReliefMesh keep their effect.
  zoom = mesh.scale;
}

CMesh::ScreenRect CRelief::ScreenRect() {
  Project();
  return mesh.GetScreenRect();
}

ReliefScrollSize CRelief::ScrollSize() {
  Project();
  const int minX = mesh.boundsMin.sx;
  const int minY = mesh.boundsMin.sy;
  // Bounds from 20 to 220 give 20 + 110 * 200 / 100 = 240.
  return {minX + 110 * (mesh.boundsMax.sx - minX) / 100,
          minY + 110 * (mesh.boundsMax.sy - minY) / 100};
}

CRelief::PictureFrame CRelief::PictureFrameOf() {
  const CMesh::ScreenRect s = ScreenRect();
  PictureFrame frame;
  frame.width = s.right - s.left + 1;
  frame.height = s.bottom - s.top + 1;
  // A width of 3 becomes 10, while 5 stays 5.
  if (frame.width < 5) frame.width = 10;
  if (frame.height < 5) frame.height = 10;
  frame.left = s.left;
  frame.top = s.top;
  return frame;
}

BitmapPicture PictureFromRgb32(const unsigned int* pixels, int width, int height, int stride,
                               int bitCount) {
  BitmapPicture picture;
  picture.width = width;
  picture.height = height;
  // Any depth other than 32 is written as 24 bits.
  picture.bitCount = bitCount == 32 ? 32 : 24;
  picture.bits.reserve(static_cast<std::size_t>(width) * height * (picture.bitCount / 8));
  for (int row = 0; row < height; ++row) {
    for (int col = 0; col < width; ++col) {
      // The stride may exceed the width; the extra pixels at the end of a row are skipped.
      const unsigned int p = pixels[static_cast<std::size_t>(row) * stride + col];
      // Bytes go out as blue, green, red: 0xFF112233 gives 33 22 11. The alpha byte is dropped,
      // and with 32 bits a zero takes its place.
      picture.bits.push_back(static_cast<std::uint8_t>(p & 0xFF));
      picture.bits.push_back(static_cast<std::uint8_t>((p >> 8) & 0xFF));
      picture.bits.push_back(static_cast<std::uint8_t>((p >> 16) & 0xFF));
      if (picture.bitCount == 32) picture.bits.push_back(0);
    }
  }
  return picture;
}

}  // namespace lumavert::fe
