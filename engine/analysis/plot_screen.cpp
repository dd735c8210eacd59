#include "engine/analysis/plot_screen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "engine/platform/console.h"
#include "engine/platform/fortran_format.h"
#include "engine/platform/graphics_canvas.h"

namespace lumavert {
namespace {

constexpr std::int32_t kBlack = 0x000000;
constexpr std::int32_t kWhite = 0xFFFFFF;
constexpr int kWhiteIndex = 255;
constexpr int kRampTop = 235;

std::string CaptionOf(char color) {
  if (color == 'C') return "Rainbow Colors: Blue = Minimum, Red = Maximum";
  if (color == 'G') return "Gray Scale:  Black = Minimum, White = Maximum";
  return {};
}

std::string E13_6(float value) { return FormatRecord("E13.6", {value}); }

// The kinds of text on a panel; each is drawn in one face and size on a screen.
enum TextKind { kXLimit, kXCaption, kYLimit, kYCaption, kTitle, kScaleCaption, kTextKinds };

// The font each kind was laid out for: Arial italic for the axes, upright for the titles and
// the scale caption, as a printf pattern of the pixel height.
struct KindStyle {
  const char* options;
  int height;
};
constexpr std::array<KindStyle, kTextKinds> kStyles = {{{"t'Arial'h%dpi", 18},
                                                        {"t'Arial'h%dpi", 18},
                                                        {"t'Arial'h%dpi", 17},
                                                        {"t'Arial'h%dpi", 17},
                                                        {"t'Arial'h%dp", 20},
                                                        {"t'Arial'h%dp", 21}}};

// Below this height a text is no longer read at a glance; the smallest frame still allows it.
constexpr int kSmallestTextHeight = 9;

std::string FontOptions(TextKind kind, int height) {
  char options[32];
  std::snprintf(options, sizeof options, kStyles[kind].options, height);
  return options;
}

// One text of a panel: where it starts, its direction, and the room it may fill without
// touching its neighbours or leaving the screen dump.
struct Placement {
  TextKind kind;
  int x, y;
  int rotation;  // tenths of a degree
  std::string text;
  TextBox room;
};

TextBox Room(const PixelRectangle& dump, int left, int top, int right, int bottom) {
  return {std::max(left, dump.x0), std::max(top, dump.y0), std::min(right, dump.x1),
          std::min(bottom, dump.y1)};
}

// The texts of panel k at their positions. Rows below the panel: the axis limits and the X
// caption from y1 + 8, the titles at y1 + 60 and y1 + 80, the scale caption at y1 + 140; the
// Y texts run upwards in the 20 pixels left of the frame. Neighbours along a row or column are
// kept a pixel apart at two pixels before the later one's start, for a glyph may reach a pixel
// back past its start; the last room in a row ends at the next panel's texts or at the dump.
std::vector<Placement> PanelPlacements(const GRAPHIC& graphic, int k, const std::string& xmin,
                                       const std::string& xmax, const std::string& ymin,
                                       const std::string& ymax, const std::string& title1,
                                       const std::string& title2, const std::string& caption) {
  const PixelRectangle p = PanelRectangle(graphic, k);
  const PixelRectangle dump = ScreenDumpRectangle(graphic);
  const int xCaption = ((p.x0 + p.x1) - 80) / 2;
  const int yCaption = ((p.y0 + p.y1) + 80) / 2;
  const int xMaxAt = p.x1 - 97;
  const int yMaxAt = p.y0 + 100;
  const int titleAt = ((p.x0 + p.x1) - 160) / 2;
  const bool last = k >= 3;
  const PixelRectangle next = PanelRectangle(graphic, k + 1);
  const int nextTitleAt = ((next.x0 + next.x1) - 160) / 2;
  const int rowEnd = last ? dump.x1 : next.x0 - 3;
  const int titleEnd = last ? dump.x1 : nextTitleAt - 3;
  const int rowTop = p.y1 + 1, rowBottom = p.y1 + 58;
  const int yLeft = p.x0 - 20, yRight = p.x0 - 2;
  return {
      {kXCaption, xCaption, p.y1 + 10, 0, "X (Lambda)",
       Room(dump, xCaption - 1, rowTop, xMaxAt - 3, rowBottom)},
      {kXLimit, p.x0, p.y1 + 8, 0, xmin, Room(dump, p.x0 - 1, rowTop, xCaption - 3, rowBottom)},
      {kXLimit, xMaxAt, p.y1 + 8, 0, xmax, Room(dump, xMaxAt - 1, rowTop, rowEnd, rowBottom)},
      {kYCaption, yLeft, yCaption, 900, "Y (Lambda)",
       Room(dump, yLeft, yMaxAt + 3, yRight, yCaption + 1)},
      {kYLimit, yLeft, p.y1, 900, ymin, Room(dump, yLeft, yCaption + 3, yRight, p.y1 + 1)},
      {kYLimit, yLeft, yMaxAt, 900, ymax, Room(dump, yLeft, dump.y0, yRight, yMaxAt + 1)},
      {kTitle, titleAt, p.y1 + 60, 0, title1,
       Room(dump, titleAt - 1, p.y1 + 60, titleEnd, p.y1 + 79)},
      {kTitle, titleAt, p.y1 + 80, 0, title2,
       Room(dump, titleAt - 1, p.y1 + 80, titleEnd, p.y1 + 138)},
      {kScaleCaption, graphic.PLOTGAP, p.y1 + 140, 0, caption,
       Room(dump, graphic.PLOTGAP - 1, p.y1 + 140, dump.x1, dump.y1)},
  };
}

bool Inside(const TextBox& box, const TextBox& room) {
  return box.left >= room.left && box.right <= room.right && box.top >= room.top &&
         box.bottom <= room.bottom;
}

// The widest texts each kind can show: E13.6 limits, 18-character titles of the intensity and
// angle plots, both scale captions.
std::vector<std::vector<Placement>> SamplePlacements(const GRAPHIC& graphic) {
  const std::string limit = "-0.888888E+88";
  std::vector<std::vector<Placement>> samples;
  struct Titles {
    const char* first;
    const char* second;
    char color;
  };
  for (int k = 1; k <= 3; ++k) {
    for (const Titles& t : {Titles{"IXmin= -0.8888E+88", "RTmax= -888.888888", 'C'},
                            Titles{"ELmin= -888.888888", "IZmax= -0.8888E+88", 'G'}}) {
      samples.push_back(PanelPlacements(graphic, k, limit, limit, limit, limit, t.first, t.second,
                                        CaptionOf(t.color)));
    }
  }
  return samples;
}

// For each kind of text, the font it was laid out for when its widest texts fit their rooms
// on every panel of a three-panel screen, else the largest smaller size that fits (at least
// kSmallestTextHeight). The sizes depend on the frame only, so every screen of a run reads
// alike. Measuring moves the canvas's position and changes its font and rotation.
std::array<std::string, kTextKinds> ChoosePanelFonts(GraphicsCanvas& canvas,
                                                     const GRAPHIC& graphic) {
  const std::vector<std::vector<Placement>> samples = SamplePlacements(graphic);
  std::array<std::string, kTextKinds> fonts;
  for (int kind = 0; kind < kTextKinds; ++kind) {
    int height = kStyles[kind].height;
    for (; height > kSmallestTextHeight; --height) {
      canvas.SelectFont(FontOptions(TextKind(kind), height));
      bool fits = true;
      for (const std::vector<Placement>& panel : samples) {
        for (const Placement& text : panel) {
          if (text.kind != kind) continue;
          canvas.SetTextRotation(text.rotation);
          canvas.MoveTo(text.x, text.y);
          fits = fits && Inside(canvas.MeasureText(text.text), text.room);
        }
      }
      if (fits) break;
    }
    fonts[kind] = FontOptions(TextKind(kind), height);
  }
  return fonts;
}

}  // namespace

PixelRectangle PanelRectangle(const GRAPHIC& graphic, int k) {
  const int p = graphic.PLOTSIZE;
  const int g = graphic.PLOTGAP;
  PixelRectangle panel;
  panel.x0 = g * k + (k - 1) * p;
  panel.y0 = g - 4;
  panel.x1 = panel.x0 + p + 1;
  panel.y1 = panel.y0 + p + 1;
  return panel;
}

PixelRectangle ScreenDumpRectangle(const GRAPHIC& graphic) {
  const int p = graphic.PLOTSIZE;
  const int g = graphic.PLOTGAP;
  return {2, 2, std::min(graphic.FRAMEW - 2, 3 * p + 4 * g),
          std::min(graphic.FRAMEH - 2, p + 2 * g + graphic.PLOTBAND)};
}

int LegendColorIndex(float value, float vmin, float vmax) {
  float range = vmax - vmin;
  if (range <= 0.0f) range = 1.0f;
  if (!(vmin <= value && value <= vmax)) return 0;
  const long entry = std::lround((value - vmin) * 234.0f / range + 1.0f);
  return static_cast<int>(std::clamp(entry, 1L, static_cast<long>(kRampTop)));
}

float LegendImageValue(const RealArray& values, int n, int panelSize, int k, int r) {
  const float s = static_cast<float>(r) * static_cast<float>(n) / static_cast<float>(panelSize);
  const float t = static_cast<float>(k) * static_cast<float>(n) / static_cast<float>(panelSize);
  const int j = static_cast<int>(std::floor(s));
  const int m = static_cast<int>(std::floor(t));
  const float fy = s - static_cast<float>(j);
  const float fx = t - static_cast<float>(m);
  // Positions below the first sample are held at it rather than blended with the far edge.
  const int jLow = std::clamp(j, 1, n);
  const int mLow = std::clamp(m, 1, n);
  const int jHigh = std::clamp(j + 1, 1, n);
  const int mHigh = std::clamp(m + 1, 1, n);
  const float a = values(mLow, jLow), b = values(mLow, jHigh);
  const float c = values(mHigh, jLow), d = values(mHigh, jHigh);
  const float blend = (1.0f - fx) * ((1.0f - fy) * a + fy * b) + fx * ((1.0f - fy) * c + fy * d);
  // A blend lies between its samples; rounding can carry it a step past them, and a sample at
  // the scale's end would then fall off the scale and be painted black.
  return std::clamp(blend, std::min({a, b, c, d}), std::max({a, b, c, d}));
}

void PrepareGraphicsWindow(EngineContext& context, char color) {
  Console& console = *context.io.console;
  GraphicsCanvas& canvas = console.Graphics();
  console.Focus(Window::kGraphics);
  console.Clear(Window::kGraphics);
  if (color == 'C') canvas.SetPalette(context.graphic.COLORPAL);
  if (color == 'G') canvas.SetPalette(context.graphic.GRAYPAL);
  canvas.SetPaletteEntry(0, kBlack);
  canvas.SetPaletteEntry(kWhiteIndex, kWhite);
  canvas.SetBackgroundIndex(kWhiteIndex);
  canvas.SetTextIndex(0);
  console.Clear(Window::kGraphics);
}

void DrawColorLegend(EngineContext& context, int k, const RealArray& values, int n, char color,
                     const std::string& title1, const std::string& title2, float vmin, float vmax) {
  GraphicsCanvas& canvas = context.io.console->Graphics();
  const GRAPHIC& graphic = context.graphic;
  const PixelRectangle panel = PanelRectangle(graphic, k);
  const int p = graphic.PLOTSIZE;

  canvas.SetColorIndex(0);
  canvas.DrawRectangleBorder(panel.x0, panel.y0, panel.x1, panel.y1);
  if (n >= 1 && n <= values.rows() && n <= values.cols()) {
    for (int r = 0; r < p; ++r) {
      for (int col = 0; col < p; ++col) {
        canvas.SetColorIndex(LegendColorIndex(LegendImageValue(values, n, p, col, r), vmin, vmax));
        canvas.SetPixel(panel.x0 + 1 + col, panel.y1 - 1 - r);
      }
    }
  }

  const std::string caption = CaptionOf(color);
  if (!caption.empty()) context.plot.CAPTION = caption;
  const std::array<std::string, kTextKinds> fonts = ChoosePanelFonts(canvas, graphic);
  canvas.SetTextRgb(kBlack);
  for (const Placement& text :
       PanelPlacements(graphic, k, E13_6(graphic.XMIN), E13_6(graphic.XMAX), E13_6(graphic.YMIN),
                       E13_6(graphic.YMAX), title1, title2, context.plot.CAPTION)) {
    canvas.SelectFont(fonts[text.kind]);
    canvas.SetTextRotation(text.rotation);
    canvas.MoveTo(text.x, text.y);
    canvas.DrawText(text.text);
  }
}

bool SaveScreenDump(EngineContext& context, const std::string& path) {
  Console& console = *context.io.console;
  console.Focus(Window::kGraphics);
  const PixelRectangle area = ScreenDumpRectangle(context.graphic);
  const bool saved = console.Graphics().SaveBmp(path, area.x0, area.y0, area.x1, area.y1);
  console.Focus(Window::kDialogue);
  return saved;
}

}  // namespace lumavert
