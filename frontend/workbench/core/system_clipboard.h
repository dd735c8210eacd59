// Copy and paste of surfaces in the system view. A copied surface is its model's whole block in
// wavelengths (remarks, $-lines, key line, sub-key line, parameter lines), each line ended by
// CR-LF. A pasted text is taken when it looks like blocks: at least three lines, the first a
// $-line or a remark line - every block a model writes starts with its remarks, so the view's own
// copies start with "!". Its lines may end in CR-LF, LF or CR, as text copied from other programs
// does. GUI-free: the view moves the text to and from the clipboard.
#pragma once

#include <string>
#include <vector>

namespace lumavert::fe {

class CMesh;
class CObjectList;
class GeoSystemSync;

// The clipboard text of one surface.
std::string SurfaceClipboardText(CMesh& object);

// The lines to build from a pasted text, closed by the QUIT line; empty when the text is not
// block text (fewer than three lines, or a first line that starts with neither "$" nor "!").
std::vector<std::string> SurfacePasteLines(const std::string& text);

// Builds the surfaces of `lines` (from SurfacePasteLines) with the view's command-file model and
// surface-model library behind `behind` (at the end when null), logs how many were inserted and
// returns the names of the new surfaces in order.
std::vector<std::string> BuildPastedSurfaces(GeoSystemSync& sync, std::vector<std::string> lines,
                                             CMesh* behind);

}  // namespace lumavert::fe
