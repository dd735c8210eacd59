// CGeoSysView: the geometric-optical system view - one system's surfaces drawn as meshes in a
// scroll area, bound to the document's GEOP object. The rules live in the geometry core:
// GeoSystemSync (surfaces, binding, writing back) and GeoSystemDisplay (display frame, shapes,
// scales, rays); this widget forwards commands, paints through QtMeshCanvas into a QImage backing
// store and keeps view and document in step on activation and deactivation.
//
// Activation follows the MDI area: when another child window becomes active the view is
// deactivated (it writes a bound system back into the document); when it becomes active again
// after the document changed (its revision counter moved on) it binds again by the system's
// name. Boxes go through ShowMessageBox, log lines through the front end's log.
#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QPrinter>
#include <QRubberBand>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "frontend/document/core/document_hooks.h"
#include "frontend/framework/core/command_ids.h"
#include "frontend/framework/ui/file_choice.h"
#include "frontend/framework/ui/view.h"
#include "frontend/workbench/core/geo_system_display.h"
#include "frontend/workbench/core/geo_system_sync.h"
#include "frontend/workbench/core/geosys_view_hooks.h"
#include "frontend/workbench/core/surface_editing.h"
#include "frontend/workbench/core/system_context_menu.h"
#include "frontend/workbench/core/zy_measurement.h"

namespace lumavert::fe {

class CInitialRaysDlg;
class CLumavertGUIDoc;
class CMDIFrameWnd;
class CRayHitsDlg;
class MeasuringLineOverlay;

// One button of the surface panel: its icon, its text (the model's name) and its tooltip.
struct SurfacePanelButton {
  QPixmap icon;
  QString toolTip;
  QString text;
};

// What the view asks of the main window and the shell's dialogs, which live above this library;
// the application fills them in, tests script them.
struct GeoSysFrameHooks {
  // Status bar text in pane 0, 1 or 2.
  std::function<void(const std::string& text, int pane)> statusText;
  // Hides the main window's command panel.
  std::function<void()> hideCommandPanel;
  // The settings dialog on `fields`; true after OK, when the application has taken the surface
  // model folder and written its settings.
  std::function<bool(GeoSysSettingsFields& fields)> editSettings;
  // Shows the surface panel's first buttons with these icons, texts and tooltips and hides the
  // others.
  std::function<void(const std::vector<SurfacePanelButton>& buttons)> refreshSurfacePanel;
  // The choose-model dialog over the surface models: the chosen model's name after OK, empty when
  // cancelled or when no row was chosen.
  std::function<std::string(std::vector<CModel3D>& models)> chooseModel;
  // The choose-object dialog titled `title` over the view's objects, the first one fixed in its
  // place: the chosen name after OK (empty when no row was chosen), none after Cancel.
  std::function<std::optional<std::string>(CObjectList& objects, const std::string& title)>
      chooseObject;
  // The parameter editor on `model`, a copy of a surface's model that the view owns.
  std::function<EditParametersResult(CModel3D& model, const std::string& objectName,
                                     const std::string& wavelengthLabel, double wavelengthMm)>
      editParameters;
  // Hides the command panel and the surface panel, before printing and after a print preview.
  std::function<void()> hideBothPanels;
  // The main window the view lives in, which its Initial Rays dialog asks for the active
  // document; none while there is none.
  std::function<CMDIFrameWnd*()> mainFrame;
};

class CGeoSysView : public CView, public GeoSysViewHooks {
 public:
  // Loads the surface models of `surfaceModelDirectory` behind the axes model.
  explicit CGeoSysView(const std::string& surfaceModelDirectory);
  ~CGeoSysView() override;

  // --- Framework -----------------------------------------------------------------------------
  // Takes the document's wavelength, sets the title and the frame's icon, aligns the drawing to
  // the top left.
  void OnInitialUpdate() override;
  void OnActivateView() override;
  // Writes a bound system back into the document.
  void OnDeactivateView() override;
  void OnUpdate(DocumentView* sender, long hint, void* hintObject) override;
  // While the view is active its surfaces' edits are its own; a save or the close question
  // hands them to the bound system object first, as leaving the view does.
  bool CommitPendingEdits() override;
  QString GetFrameTitle() const override;

  // --- What the main frame hands a new view ----------------------------------------------------
  void ApplySettings(const GeoSysSettingsFields& fields) override;
  void SetGeoSysObject(CMesh* object) override;
  const CMesh* GetGeoSysObject() const override { return sync_.geopObject; }
  void Reposition() override;
  void RefreshSurfacePanel() override;

  // --- The system ------------------------------------------------------------------------------
  // Hands the view's changes to the bound GEOP object (KeepInStep with the hand-over): writes
  // back only what the view changed since it last read or wrote the object, takes the object's
  // copy where only the object changed elsewhere, and asks where both did.
  void UpdateGeosys();
  // Keeps the surfaces and the bound object in step (GeoSystemSync::Synchronise), binding again
  // by name first; true when something was written or taken.
  bool KeepInStep(bool handOver);
  // A Yes/No/Cancel question through the document's prompts.
  PromptAnswer AskYesNoCancel(const std::string& text);
  // "Geometric-optical system: " and the system's name and file, or "???".
  void UpdateTitle();
  void UpdateScrollSizes();
  CMesh* GetSelectedObject() const;
  // Selects `object` by name; none clears the selection.
  void SelectObject(CMesh* object);
  // The selected surface's name, or "No surface selected", in the middle status pane.
  void ShowSelectionStatus();
  void ShowStatus(const std::string& text, int pane);
  // The settings dialog on the view's values and the application's surface model folder.
  void OnGeoSysSettings();
  // Marks the surfaces changed since the last binding.
  void SetModified() { sync_.modified = true; }

  // --- System files (*.sys), geosys_view_files.cpp ---------------------------------------------
  // Reads a system file chosen in the open dialog into the surfaces.
  void OnDateiLoadgeop();
  // Writes the surfaces to the system file, when there is one; 1 when written.
  int OnFileSave();
  // Writes the surfaces to a file chosen in the save dialog; 1 when written.
  int OnFileSaveAs();
  // Forgets the system file; the view stays open.
  void OnFileClose();
  // Writes the surfaces to `path`: 1 when written, 0 when not (named in a box or logged).
  int OnDateiSavegeop(const std::string& path);
  // Before the window closes: 1 lets it close, 0 keeps it open. An unbound view with changes
  // asks whether to save them.
  int OnSaveChangesQuery();
  // Asks about an unbound view's changes; a bound view's go to the document, which asks next.
  bool CanCloseFrame() override;
  // Answers the .sys file dialogs; tests answer them without a dialog.
  FileChooser chooseFile = ShowFileDialog;

  // --- Display commands ------------------------------------------------------------------------
  void OnInflate();
  void OnDeflate();
  void OnScaleUp();
  void OnScaleDown();
  void OnUseLumavertDimensions();
  void AlignToTop();
  // Fits the picture to the viewport and shows it from the top left.
  void OnFitToScreen();
  // The fit a new view owes its window, once the viewport has a size.
  void FitIfPending();
  bool FitPending() const { return fitPending_; }

  // --- Rays, ZY section, printing and clipboard (geosys_view_rays.cpp) --------------------------
  // The initial rays dialog on the view's rays and surfaces.
  void OnRayTracer();
  // Traces the initial rays again (only with ray tracing and tracing when regenerating on) and
  // refreshes an open ray hits dialog.
  void TraceRays();
  // The ray hits dialog for the selected surface: its hits and its aperture outline.
  void ViewHits();
  void OnViewZYSection();
  // The ZY readout at a point of the viewport, measuring with Ctrl held; only in the ZY section
  // with nothing selected.
  void TrackZYSection(QPoint point, bool ctrlHeld);
  // The context menu at a global position.
  void OnRButtonUp(QPoint globalPosition);
  // Prints the system fitted to the page and centred, captioned with the document and the system;
  // every surface stays where it was.
  void Print(QPrinter& printer);
  // Print (with the print dialog) or Print Preview, the command panel and surface panel hidden.
  void OnPrint(bool preview);
  void OnEditCopy();
  // Builds the surfaces of the clipboard's blocks after the selection, each placed between its
  // neighbours; the last one found is selected.
  void OnPaste();
  CRayHitsDlg* RayHitsDialog() const { return hitsDialog_; }
  MeasuringLineOverlay* MeasuringLine() const { return measuringLine_; }

  // --- Surface editing (geosys_view_surfaces.cpp) ---------------------------------------------
  // The icon of surface-panel button k: library model k + 1 drawn 32 pixels square, its yellow
  // ground transparent.
  QPixmap DrawSurfaceIcon(int k);
  // "Trace rays" for the ray tracer's button, a surface model's name for a panel button.
  std::string OnToolTipText(int id) const;
  void OnSurfaceButton(int id);
  void OnCreateSurface();
  // A new surface of the library model `name`, selected and placed between its neighbours; none
  // when it cannot be made.
  CMesh* BuildNewSurface(const std::string& name);
  // Edits the selected surface, else one chosen by the user.
  void OnEditParameters();
  // The parameter editor on `object`'s model; OK takes the values and writes the system back.
  void EditSurface(CMesh& object);
  // Copies the selected surface to the clipboard, removes it and writes the system back.
  void OnEditCut();
  void MoveSelection(double dx, double dy, double dz);
  void RotateSelection(double ax, double ay, double az);

  GeoSystemSync& Sync() { return sync_; }
  GeoSystemDisplay& Display() { return display_; }
  CLumavertGUIDoc* Document() const;
  QAbstractScrollArea* ScrollArea() const;
  QWidget* Canvas() const;
  // Paints the system into `image` as the viewport shows it at the scroll position.
  void Render(QImage& image);

  double angularStep = 10.0;      // degrees per turning key step
  double translationStep = 10.0;  // system units per moving key step
  GeoSysFrameHooks hooks;

 private:
  class Area;
  friend class Area;

  void Repaint();
  // What writing back and the which-copy question ask of the document and the user.
  GeoSystemDocumentHooks DocumentHooksForSync();
  ScreenPoint ScrollPosition() const;
  void ShowZoom(const std::string& text);
  void RegisterCommands();
  void RegisterFileCommands();
  // The open or save dialog for a system file, starting in the document's folder.
  QString ChooseSystemFile(bool save);
  // The document library's "GeoSys" model, through which an unbound view reads and writes.
  const CModel3D* GeoSysModel() const;
  void RegisterRayCommands();
  // Shows the selected surface's hits again when the ray hits dialog is open.
  void RefreshHitsDialog();

  // Keys and mouse (geosys_view_surfaces.cpp).
  void KeyPress(QKeyEvent* event);
  void KeyRelease(QKeyEvent* event);
  void OnChar(char key);
  void MousePress(QMouseEvent* event);
  void MouseMove(QMouseEvent* event);
  void MouseRelease(QMouseEvent* event);
  // Completes a change of the selection that the editing rules made: repaints and, when another
  // object became selected, selects it through SelectObject.
  void SelectionChanged(const std::string& before);
  void RegisterSurfaceCommands();

  Area* area_;
  QRubberBand* dragBand_;
  GeoSystemSync sync_;
  GeoSystemDisplay display_{sync_.objects};
  SurfaceEditing editing_{sync_, display_};
  bool shiftHeld_ = false;
  bool ctrlHeld_ = false;
  bool active_ = false;
  bool rebindPending_ = true;
  bool fitPending_ = false;
  // The which-copy question of the last hand-over was cancelled.
  bool handOverCancelled_ = false;
  std::uint64_t revisionAtDeactivation_ = 0;
  // Made on first use, owned as the view's children.
  CInitialRaysDlg* raysDialog_ = nullptr;
  CRayHitsDlg* hitsDialog_ = nullptr;
  ZYMeasurement measurement_;
  MeasuringLineOverlay* measuringLine_ = nullptr;
};

}  // namespace lumavert::fe
