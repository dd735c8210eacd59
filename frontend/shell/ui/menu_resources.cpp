/*
 * Builds the two menu bars as constant nested tables, one for the state without a document and one
 * for the state with one. An entry is either a label with a command id, a submenu with id 0 and a
 * list of its own entries, or the shared separator. Each bar is built on the first call of its
 * function and the same object is returned from then on. No handler is attached here: the command
 * ids are the sole link to the code that acts on a choice.
 */
#include "frontend/shell/ui/menu_resources.h"

#include "frontend/framework/core/command_ids.h"

namespace lumavert::fe {
namespace {

// A default-constructed item stands for a separator line; it is copied into each list that names
// it.
const MenuItem kSeparator{};

// Returns a new menu by value, so both bars end with the same Help entries while each owns its
// copy.
MenuItem HelpMenu() {
  return {"&Help",
          0,
          {{"&Help Topics", kIdHelpFinder}, kSeparator, {"&About LumavertGUI...", kIdAppAbout}}};
}

}  // namespace

// The static table lives until the program ends, so the returned reference can be kept. In a
// label, the ampersand marks the access key and the text after the tab is the shortcut shown
// beside it; that text binds no key by itself.
const MenuResource& NoDocumentMenu() {
  static const MenuResource menu = {
      {"&File",
       0,
       {{"&New\tCtrl+N", kIdFileNew},
        {"&Open...\tCtrl+O", kIdFileOpen},
        kSeparator,
        {"P&rint Setup...", kIdFilePrintSetup},
        kSeparator,
        {"Recent File", kIdFileMruFirst},
        kSeparator,
        {"E&xit", kIdAppExit}}},
      {"&Configuration",
       0,
       {{"LUMAVERT 7.7", kIdConfiguration77}, {"LUMAVERT 7.9", kIdConfiguration79}}},
      {"&View",
       0,
       {{"&Toolbar", kIdViewToolbar}, {"&Status Bar", kIdViewStatusBar}, {"Edit Bar", kIdEditBar}}},
      HelpMenu(),
  };
  return menu;
}

// Entries that also stand in the other bar carry the same command ids, so one handler serves both.
// Submenus nest to a second level, as with Print Units under File and Settings under View; there
// too the parent's id is 0.
const MenuResource& DocumentMenu() {
  static const MenuResource menu = {
      {"&File",
       0,
       {{"&New\tCtrl+N", kIdFileNew},
        {"&Open...\tCtrl+O", kIdFileOpen},
        {"&Close", kIdFileClose},
        {"&Save\tCtrl+S", kIdFileSave},
        {"Save &As...", kIdFileSaveAs},
        kSeparator,
        {"&Print...\tCtrl+P", kIdFilePrint},
        {"Print Pre&view", kIdFilePrintPreview},
        {"P&rint Setup...", kIdFilePrintSetup},
        {"Print Units",
         0,
         {{"User defined", kIdPrintUnitsLocal}, {"Wavelength", kIdPrintUnitsLambda}}},
        kSeparator,
        {"Recent File", kIdFileMruFirst},
        kSeparator,
        {"E&xit", kIdAppExit}}},
      {"&Edit",
       0,
       {{"&Undo\tCtrl+Z", kIdEditUndo},
        kSeparator,
        {"Cu&t\tCtrl+X", kIdEditCut},
        {"&Copy\tCtrl+C", kIdEditCopy},
        {"&Paste\tCtrl+V", kIdEditPaste},
        kSeparator,
        {"Create ...", kIdCreate},
        {"Reposition\tCtrl+R", kIdReposition},
        {"Inflate\tCtrl+I", kIdInflate},
        {"Deflate\tCtrl+D", kIdDeflate},
        {"Fit To Screen", kIdFitToScreen},
        {"Align To Top", kIdAlignToTop},
        {"Scale Up\t+", kIdScaleUp},
        {"Scale Down\t-", kIdScaleDown},
        {"Use LUMAVERT dimensions", kIdUseLumavertDimensions},
        {"Normal Size", kIdNormalSize},
        kSeparator,
        {"Ray Tracer ...", kIdRayTracer}}},
      {"&LUMAVERT",
       0,
       {{"Launch! (ZOOM)", kIdLaunchZoom},
        {"Launch! (STEP)", kIdLaunchStep},
        {"Settings ...", kIdLaunchSettings},
        kSeparator,
        {"Edit parameters ...", kIdEditParameters},
        {"Wavelength ...", kIdWavelength},
        {"$-commands", kIdDollarCommands}}},
      {"&View",
       0,
       {{"Settings",
         0,
         {{"View3D ...", kIdView3DSettings},
          {"GeoSys ...", kIdGeoSysSettings},
          {"Error Logger ...", kIdLoggerSettings}}},
        kSeparator,
        {"&Toolbar", kIdViewToolbar},
        {"&Status Bar", kIdViewStatusBar},
        {"Edit Bar", kIdEditBar},
        kSeparator,
        {"Command Panel", kIdCommandPanel},
        {"Surface Panel", kIdSurfacePanel},
        kSeparator,
        {"View3D", kIdView3D},
        {"GeoSys", kIdGeoSys},
        {"Script", kIdScript},
        {"Error Logger", kIdErrorLogger},
        {"Bitmap", kIdBitmap},
        {"Relief", kIdRelief},
        {"Signals", kIdSignal},
        {"Session", kIdSession}}},
      {"&Window",
       0,
       {{"&New Window", kIdWindowNew},
        {"&Cascade", kIdWindowCascade},
        {"&Tile", kIdWindowTile},
        {"&Arrange Icons", kIdWindowArrange}}},
      HelpMenu(),
  };
  return menu;
}

}  // namespace lumavert::fe
