#include "frontend/shell/ui/menu_resources.h"

namespace lumavert::fe {
namespace {

const MenuItem kSeparator{};

MenuItem HelpMenu() {
  return {"&Help", 0, {{"&Help Topics", 57667}, kSeparator, {"&About LumavertGUI...", 57664}}};
}

}  // namespace

const MenuResource& NoDocumentMenu() {
  static const MenuResource menu = {
      {"&File",
       0,
       {{"&New\tCtrl+N", 57600},
        {"&Open...\tCtrl+O", 57601},
        kSeparator,
        {"P&rint Setup...", 57606},
        kSeparator,
        {"Recent File", 57616},
        kSeparator,
        {"E&xit", 57665}}},
      {"&Configuration", 0, {{"LUMAVERT 7.7", 32907}, {"LUMAVERT 7.9", 32908}}},
      {"&View", 0, {{"&Toolbar", 59392}, {"&Status Bar", 59393}, {"Edit Bar", 32869}}},
      HelpMenu(),
  };
  return menu;
}

const MenuResource& DocumentMenu() {
  static const MenuResource menu = {
      {"&File",
       0,
       {{"&New\tCtrl+N", 57600},
        {"&Open...\tCtrl+O", 57601},
        {"&Close", 57602},
        {"&Save\tCtrl+S", 57603},
        {"Save &As...", 57604},
        kSeparator,
        {"&Print...\tCtrl+P", 57607},
        {"Print Pre&view", 57609},
        {"P&rint Setup...", 57606},
        {"Print Units", 0, {{"User defined", 32905}, {"Wavelength", 32906}}},
        kSeparator,
        {"Recent File", 57616},
        kSeparator,
        {"E&xit", 57665}}},
      {"&Edit",
       0,
       {{"&Undo\tCtrl+Z", 57643},
        kSeparator,
        {"Cu&t\tCtrl+X", 57635},
        {"&Copy\tCtrl+C", 57634},
        {"&Paste\tCtrl+V", 57637},
        kSeparator,
        {"Create ...", 32855},
        {"Reposition\tCtrl+R", 32843},
        {"Inflate\tCtrl+I", 32844},
        {"Deflate\tCtrl+D", 32845},
        {"Fit To Screen", 32846},
        {"Align To Top", 32847},
        {"Scale Up\t+", 32848},
        {"Scale Down\t-", 32849},
        {"Use LUMAVERT dimensions", 32850},
        {"Normal Size", 32859},
        kSeparator,
        {"Ray Tracer ...", 32870}}},
      {"&LUMAVERT",
       0,
       {{"Launch! (ZOOM)", 32853},
        {"Launch! (STEP)", 32912},
        {"Settings ...", 32854},
        kSeparator,
        {"Edit parameters ...", 32866},
        {"Wavelength ...", 32887},
        {"$-commands", 32904}}},
      {"&View",
       0,
       {{"Settings",
         0,
         {{"View3D ...", 32856}, {"GeoSys ...", 32857}, {"Error Logger ...", 32858}}},
        kSeparator,
        {"&Toolbar", 59392},
        {"&Status Bar", 59393},
        {"Edit Bar", 32869},
        kSeparator,
        {"Command Panel", 32775},
        {"Surface Panel", 32776},
        kSeparator,
        {"View3D", 32771},
        {"GeoSys", 32772},
        {"Script", 32773},
        {"Error Logger", 32774},
        {"Bitmap", 32851},
        {"Relief", 32852},
        {"Signals", 32888},
        {"Session", 32911}}},
      {"&Window",
       0,
       {{"&New Window", 57648}, {"&Cascade", 57650}, {"&Tile", 57651}, {"&Arrange Icons", 57649}}},
      HelpMenu(),
  };
  return menu;
}

}  // namespace lumavert::fe
