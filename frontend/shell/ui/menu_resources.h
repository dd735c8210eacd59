// The front end's two menu bars: 128 while no document is open, 165 while one is. Each item names
// the command it sends; the handlers live with the application, the main frame, the document and
// the views, and an item nothing handles yet is shown disabled.
#pragma once

#include "frontend/framework/ui/menu_resource.h"

namespace lumavert::fe {

const MenuResource& NoDocumentMenu();  // 128
const MenuResource& DocumentMenu();    // 165

}  // namespace lumavert::fe
