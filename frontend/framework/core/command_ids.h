// Command ids of the front end's menus, toolbars, panels and context menus, and the view kinds
// that the view commands open. The numbers are those of the menu resources, so that every part
// of the front end names a command the same way; they never change. Every file that names a
// command includes this header instead of declaring its own constant, so a number is spelt once
// and two commands cannot share one unnoticed.
#pragma once

namespace lumavert::fe {

// ---- Framework commands ----
inline constexpr int kIdFileNew = 57600;
inline constexpr int kIdFileOpen = 57601;
inline constexpr int kIdFileClose = 57602;
inline constexpr int kIdFileSave = 57603;
inline constexpr int kIdFileSaveAs = 57604;
inline constexpr int kIdFilePrintSetup = 57606;
inline constexpr int kIdFilePrint = 57607;
inline constexpr int kIdFilePrintDirect = 57608;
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
inline constexpr int kIdHelp = 57670;
inline constexpr int kIdDefaultHelp = 57671;
inline constexpr int kIdViewToolbar = 59392;
inline constexpr int kIdViewStatusBar = 59393;

// ---- Application commands ----
inline constexpr int kIdConfiguration77 = 32907;
inline constexpr int kIdConfiguration79 = 32908;
inline constexpr int kIdEditBar = 32869;
inline constexpr int kIdCommandPanel = 32775;
inline constexpr int kIdSurfacePanel = 32776;
inline constexpr int kIdLaunchZoom = 32853;
inline constexpr int kIdLaunchStep = 32912;
inline constexpr int kIdLaunchSettings = 32854;
inline constexpr int kIdEditParameters = 32866;
inline constexpr int kIdWavelength = 32887;
inline constexpr int kIdDollarCommands = 32904;
inline constexpr int kIdView3DSettings = 32856;
inline constexpr int kIdGeoSysSettings = 32857;
inline constexpr int kIdLoggerSettings = 32858;
// The script view's print units: the user's length unit or the wavelength.
inline constexpr int kIdPrintUnitsLocal = 32905;
inline constexpr int kIdPrintUnitsLambda = 32906;

// ---- View commands and the view kinds they open ----
// A view kind names the kind of view the application registers and the view commands open.
inline constexpr int kIdView3D = 32771;
inline constexpr int kIdGeoSys = 32772;
inline constexpr int kIdScript = 32773;
inline constexpr int kIdErrorLogger = 32774;
inline constexpr int kIdBitmap = 32851;
inline constexpr int kIdRelief = 32852;
inline constexpr int kIdSignal = 32888;
inline constexpr int kIdSession = 32911;

inline constexpr const char* kKindView3D = "View3D";
inline constexpr const char* kKindGeoSys = "GeoSys";
inline constexpr const char* kKindScript = "Script";
inline constexpr const char* kKindLog = "Log";
inline constexpr const char* kKindBitmap = "Bitmap";
inline constexpr const char* kKindRelief = "Relief";
inline constexpr const char* kKindSignal = "Signal";
inline constexpr const char* kKindSession = "Session";
// Opened by a launch, not by a view command.
inline constexpr const char* kKindRun = "Run";

// ---- Panels ----
// The command panel's buttons: button i stands for the library's model i.
inline constexpr int kIdFirstModelButton = 32789;
inline constexpr int kIdLastModelButton = 32842;
// The surface panel's buttons: button k (0 to 9) stands for library model k + 1.
inline constexpr int kIdFirstSurfaceButton = 32779;
inline constexpr int kIdLastSurfaceButton = 32788;

// ---- View commands shared by the workbench, the relief view and the signal view ----
inline constexpr int kIdReposition = 32843;
inline constexpr int kIdInflate = 32844;
inline constexpr int kIdDeflate = 32845;
inline constexpr int kIdFitToScreen = 32846;
inline constexpr int kIdAlignToTop = 32847;

// ---- The workbench ----
inline constexpr int kIdCreate = 32855;
inline constexpr int kIdNormalSize = 32859;
// The ray tracer's button, which the main window's edit bar carries as well.
inline constexpr int kIdTraceRays = 32898;

// ---- The geometric-optical system view: scale, settings, rays, ZY section, context menu ----
inline constexpr int kIdScaleUp = 32848;
inline constexpr int kIdScaleDown = 32849;
inline constexpr int kIdUseLumavertDimensions = 32850;
inline constexpr int kIdRayTracer = 32870;
inline constexpr int kIdContextEdit = 32896;
inline constexpr int kIdContextDelete = 32897;
inline constexpr int kIdInitialRays = 32899;
inline constexpr int kIdViewHits = 32900;
inline constexpr int kIdGeoSysOptions = 32901;
inline constexpr int kIdViewZYSection = 32903;

// ---- The bitmap view ----
inline constexpr int kIdProfiles = 32873;
inline constexpr int kIdInvert = 32874;
inline constexpr int kIdRemove = 32875;
inline constexpr int kIdShowmode = 32876;
inline constexpr int kIdSaveProfile = 32877;
inline constexpr int kIdCombine = 32883;
inline constexpr int kIdShowAs3D = 32884;
inline constexpr int kIdSaveData = 32885;
inline constexpr int kIdSavePicture = 32886;
inline constexpr int kIdColors = 32902;

// ---- The relief view ----
inline constexpr int kIdOrientation = 32878;
inline constexpr int kIdHeight = 32879;
inline constexpr int kIdSaveAsBmp = 32880;
inline constexpr int kIdZoom = 32881;
inline constexpr int kIdReliefColors = 32882;

// ---- The signal view ----
inline constexpr int kIdSignalData = 32889;
inline constexpr int kIdDisplayOptions = 32890;
inline constexpr int kIdCurves = 32891;
inline constexpr int kIdSaveConfiguration = 32909;
inline constexpr int kIdLoadConfiguration = 32910;

// Menu resources: 128 while no document is open, 165 while one is.
inline constexpr int kMenuNoDocument = 128;
inline constexpr int kMenuDocument = 165;

}  // namespace lumavert::fe
