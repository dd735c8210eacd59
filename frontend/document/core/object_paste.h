// Pasting object blocks from the clipboard into a document: the text is cut into lines, checked
// to look like command-file blocks, closed with a QUIT line and built into objects behind the
// current object. Lines may end in CR-LF, LF or CR, since text copied from other programs ends
// its lines in any of them.
#pragma once

#include <string>
#include <vector>

#include "frontend/base/core/text_split.h"
#include "frontend/framework/core/document.h"

namespace lumavert::fe {

class CLumavertGUIDoc;

inline constexpr const char* kPasteInvalid = "Paste from clipboard: Invalid data";
inline constexpr const char* kPasteNoMarker =
    "Paste from clipboard: Invalid data. (missing '$' or '!')";

// Builds the objects of `text` behind the document's current object and returns their number;
// −1 for text that is not object blocks (logged). When objects were built the selection is
// cleared, the scene arranged, the other views (all but `sender`) updated and the document marked
// modified; a text that builds nothing changes nothing.
int PasteObjects(CLumavertGUIDoc& document, const std::string& text, DocumentView* sender);

}  // namespace lumavert::fe
