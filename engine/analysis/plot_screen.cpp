#include "engine/analysis/plot_screen.h"

#include <algorithm>
#include <cmath>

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

void TextAt(GraphicsCanvas& canvas, int x, int y, const std::string& text) {
  canvas.MoveTo(x, y);
  canvas.DrawText(text);
}

std::string E13_6(float value) { return FormatRecord("E13.6", {value}); }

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
  return (1.0f - fx) * ((1.0f - fy) * values(mLow, jLow) + fy * values(mLow, jHigh)) +
         fx * ((1.0f - fy) * values(mHigh, jLow) + fy * values(mHigh, jHigh));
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
  canvas.SetTextRgb(kBlack);
  canvas.SelectFont("t'Arial'h18pi");
  canvas.SetTextRotation(0);
  TextAt(canvas, ((panel.x0 + panel.x1) - 80) / 2, panel.y1 + 10, "X (Lambda)");
  TextAt(canvas, panel.x0, panel.y1 + 8, E13_6(graphic.XMIN));
  TextAt(canvas, panel.x1 - 97, panel.y1 + 8, E13_6(graphic.XMAX));
  canvas.SelectFont("t'Arial'h17pi");
  canvas.SetTextRotation(900);
  TextAt(canvas, panel.x0 - 20, ((panel.y0 + panel.y1) + 80) / 2, "Y (Lambda)");
  TextAt(canvas, panel.x0 - 20, panel.y1, E13_6(graphic.YMIN));
  TextAt(canvas, panel.x0 - 20, panel.y0 + 100, E13_6(graphic.YMAX));
  canvas.SelectFont("t'Arial'h20p");
  canvas.SetTextRotation(0);
  TextAt(canvas, ((panel.x0 + panel.x1) - 160) / 2, panel.y1 + 60, title1);
  TextAt(canvas, ((panel.x0 + panel.x1) - 160) / 2, panel.y1 + 80, title2);
  canvas.SelectFont("t'Arial'h21p");
  TextAt(canvas, graphic.PLOTGAP, panel.y1 + 140, context.plot.CAPTION);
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
