// Command ids of the front end's menus and toolbars. The numbers are those of the menu resources,
// so that every Part of the front end names a command the same way.
#pragma once

namespace lumavert::fe {

// Framework commands.
inline constexpr int kIdFileNew = 57600;
inline constexpr int kIdFileOpen = 57601;
inline constexpr int kIdFileClose = 57602;
inline constexpr int kIdFileSave = 57603;
inline constexpr int kIdFileSaveAs = 57604;
inline constexpr int kIdFilePrintSetup = 57606;
inline constexpr int kIdFilePrint = 57607;
inline constexpr int kIdFilePrintPreview = 57609;
inline constexpr int kIdFileMruFirst = 57616;  // recent files 1 to 16
inline constexpr int kIdFileMruLast = 57631;
inline constexpr int kIdEditCopy = 57634;
inline constexpr int kIdEditCut = 57635;
inline constexpr int kIdEditPaste = 57637;
inline constexpr int kIdEditUndo = 57643;
inline constexpr int kIdWindowNew = 57648;
inline constexpr int kIdWindowArrange = 57649;
inline constexpr int kIdWindowCascade = 57650;
inline constexpr int kIdWindowTile = 57651;
inline constexpr int kIdAppAbout = 57664;
inline constexpr int kIdAppExit = 57665;
inline constexpr int kIdHelpFinder = 57667;
inline constexpr int kIdContextHelp = 57669;
inline constexpr int kIdViewToolbar = 59392;
inline constexpr int kIdViewStatusBar = 59393;

// Application commands.
inline constexpr int kIdConfiguration77 = 32907;
inline constexpr int kIdConfiguration79 = 32908;

// View commands shared by the workbench, the relief view and the signal view.
inline constexpr int kIdReposition = 32843;
inline constexpr int kIdInflate = 32844;
inline constexpr int kIdDeflate = 32845;
inline constexpr int kIdFitToScreen = 32846;
inline constexpr int kIdAlignToTop = 32847;

// Commands of the workbench that the main window's toolbars carry as well.
inline constexpr int kIdEditParameters = 32866;
inline constexpr int kIdDollarCommands = 32904;
inline constexpr int kIdTraceRays = 32898;

// Menu resources: 128 while no document is open, 165 while one is.
inline constexpr int kMenuNoDocument = 128;
inline constexpr int kMenuDocument = 165;

}  // namespace lumavert::fe
