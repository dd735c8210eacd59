// The relief view's model without a window: a matrix shown as a plane mesh of up to 148 × 148
// points whose heights follow the values, with the view's position, angles, zoom, height and
// colours, and the operations the view's commands, keys and mouse run on it. The mesh is drawn
// through the geometry core (ProjectMesh, DrawMesh) at zoom 1: its own accumulated scale is the
// view's zoom. Screen coordinates are view pixels.
#pragma once

#include <string>

#include "frontend/base/core/rgb.h"
#include "frontend/scene/core/canvas.h"
#include "frontend/scene/core/mesh.h"
#include "frontend/viewers/core/bitmap_file.h"
#include "frontend/viewers/core/double_table.h"

namespace lumavert::fe {

inline constexpr int kReliefMaxPoints = 148;

// What a key press does with Ctrl held (and Shift for Up and Down); keys without Ctrl do nothing.
enum class ReliefKey { kLeft, kRight, kUp, kDown, kOther };

struct ReliefScrollSize {
  int width = 0;
  int height = 0;
  bool operator==(const ReliefScrollSize&) const = default;
};

class CRelief {
 public:
  // The default plane: 50 × 50 points over 300 × 300, moved to the view position.
  CRelief();

  // Reads the matrix at `path` into the relief's table, the file's first line as row 0. Returns 0,
  // −1 ("Can't open file <path>" shown, table untouched) or −2 for a file without a line.
  int LoadMatrixFile(const std::string& filePath);
  // Builds the relief from the relief's own table, or from a copy of `source` when given; a
  // height below 1 is 100. Non-finite cells stand at height 0 and stay out of the range.
  void BuildReliefMesh(const CDoubleTable* source, int newHeight);
  void MoveRelief(double dx, double dy, double dz);
  // Turns the relief to the angles from its unturned placement at the view position.
  void Rotate(double ax, double ay, double az);
  // Scales the relief to fit a box of the target's size at the view origin, centred in it.
  void FitToWindow(int left, int top, int right, int bottom);
  // Ctrl + arrow keys: the y angle (Left, Right) or the x angle (Up, Down; z with Shift) by the
  // rotation step. False when the key does nothing.
  bool KeyRotate(ReliefKey key, bool ctrl, bool shift);
  void Inflate() { mesh.ScaleMesh(1.1); }
  void Deflate() { mesh.ScaleMesh(1.0 / 1.1); }
  // The zoom from the accumulated scale 1: the mesh is scaled back, then by `value`.
  void SetZoom(double value);
  void SetColours(Rgb newBackground, Rgb newRelief);

  // Projects at zoom 1 when needed and paints the mesh.
  void Draw(MeshCanvas& canvas);
  // Projects when needed; the relief's screen rectangle.
  CMesh::ScreenRect ScreenRect();
  // The scroll size after projecting: the bounds' start plus 110 % of their extent.
  ReliefScrollSize ScrollSize();
  // For "Save as BMP": the picture's size (the screen rectangle inclusive, at least 5 wide and
  // high, else 10) and the shift that moves the relief's top-left corner to the origin.
  struct PictureFrame {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
  };
  PictureFrame PictureFrameOf();

  double rotationStep = 10.0;
  double positionX = 150.0;
  double positionY = 150.0;
  int height = 100;
  double angleX = -45.0;
  double angleY = -45.0;
  double angleZ = 0.0;
  double zoom = 1.0;
  Rgb background{255, 255, 255};
  Rgb reliefColour{0, 255, 0};
  std::string path;
  CDoubleTable table;
  CMesh mesh;

 private:
  void Project();
};

// A picture of `width` × `height` pixels, `bitCount` (24 or 32) bits, from rows of 0xAARRGGBB
// pixels (top row first, `stride` pixels a row), as "Save as BMP" writes a rendering.
BitmapPicture PictureFromRgb32(const unsigned int* pixels, int width, int height, int stride,
                               int bitCount = 24);

}  // namespace lumavert::fe
