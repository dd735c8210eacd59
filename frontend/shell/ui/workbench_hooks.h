// Connects a workbench view to the main window and the shell's dialogs, which the geometry's
// widgets cannot reach themselves: the status panes, the choose-model dialog of Create, the
// $-commands dialog, the script view that shows an object's block and the surface panel. The
// system view is connected alike: status panes, command panel, its settings dialog, the surface
// panel, the choose-model and choose-object dialogs and the parameter editor.
#pragma once

#include <functional>

namespace lumavert::fe {

class CMainFrame;
class CView3D;
class CGeoSysView;

// `frame` gives the main window at the time of each call; none leaves the status texts, the
// script view and the panel alone (the dialogs still run, without a parent).
void ConnectWorkbench(CView3D& view, std::function<CMainFrame*()> frame);

void ConnectGeoSysView(CGeoSysView& view, std::function<CMainFrame*()> frame);

}  // namespace lumavert::fe
