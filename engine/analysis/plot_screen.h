// Plot screens: the "Graphics Window" prepared with a palette, a white background and black
// text, and up to three square panels side by side. Each panel is the framed false-colour image
// of one display array, its axis captions with the plot window's limits, two title lines and a
// caption line that explains the colour scale. Palette entries 1 to 235 form the colour ramp
// from the minimum to the maximum; 0 is black (also for values outside the scale) and 255 white.
#pragma once

#include <string>

#include "engine/core/engine_state.h"

namespace lumavert {

// Pixel rectangle with both corners included.
struct PixelRectangle {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The border of panel k (1, 2 or 3).
PixelRectangle PanelRectangle(const GRAPHIC& graphic, int k);

// The rectangle every screen dump saves: the three panel places with their captions.
PixelRectangle ScreenDumpRectangle(const GRAPHIC& graphic);

// Palette entry of a value on the scale vmin..vmax: 1 to 235 inside it, 0 outside (and for NaN).
// A scale without width counts as one of width 1.
int LegendColorIndex(float value, float vmin, float vmax);

// The value of the image pixel (column k, row r from the bottom) of a panel of `panelSize`
// pixels showing the first n columns and rows of `values`: a bilinear blend of the samples
// around position (k n / P, r n / P), held at the first sample at the low edges, and never
// outside the range of the samples it blends.
float LegendImageValue(const RealArray& values, int n, int panelSize, int k, int r);

// Clears the graphics window and loads the palette of `color` ('C' rainbow, 'G' gray; another
// letter keeps the palette), with entry 0 black and 255 white, white background and black text.
void PrepareGraphicsWindow(EngineContext& context, char color);

// Draws panel k from the first n columns and rows of `values`: the border, the image, the axis
// captions with XMIN, XMAX, YMIN and YMAX, the two titles and the colour-scale caption of
// `color` (another letter keeps the caption of the previous panel).
void DrawColorLegend(EngineContext& context, int k, const RealArray& values, int n, char color,
                     const std::string& title1, const std::string& title2, float vmin, float vmax);

// Saves the screen-dump rectangle of the graphics window as an 8-bit palette BMP; false when
// the file could not be written.
bool SaveScreenDump(EngineContext& context, const std::string& path);

}  // namespace lumavert
