// CGeoSysView's surface editing: the surface panel, Create, Edit parameters, Cut, the keys and the
// mouse. The rules are SurfaceEditing's (geometry core); this part turns Qt's events into them,
// runs the frame's dialogs through the hooks and repaints.
#include <QBitmap>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include "frontend/base/core/c_locale.h"
#include "frontend/base/core/wait_cursor.h"
#include "frontend/document/core/lumavert_gui_doc.h"
#include "frontend/framework/core/command_ids.h"
#include "frontend/scene/core/model3d.h"
#include "frontend/scene/core/object_list.h"
#include "frontend/scene/ui/model_icons.h"
#include "frontend/workbench/ui/geosys_view.h"
#include "frontend/workbench/ui/view3d.h"

namespace lumavert::fe {
namespace {

constexpr int kSurfaceIconSize = 32;
// Both ends of the id range are buttons, hence the plus one.
constexpr int kSurfaceButtonCount = kIdLastSurfaceButton - kIdFirstSurfaceButton + 1;

// An empty result tells KeyPress that the key is no arrow and has to be tried against its other
// keys.
std::optional<ArrowKey> ArrowOf(int key) {
  switch (key) {
    case Qt::Key_Left:
      return ArrowKey::kLeft;
    case Qt::Key_Right:
      return ArrowKey::kRight;
    case Qt::Key_Up:
      return ArrowKey::kUp;
    case Qt::Key_Down:
      return ArrowKey::kDown;
    default:
      return std::nullopt;
  }
}

// The point is relative to the widget and leaves scrolling out; callers pass the scroll position
// beside it.
ScreenPoint ClientPoint(const QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  return {p.x(), p.y()};
}

}  // namespace

// --- Surface panel -------------------------------------------------------------------------------

QPixmap CGeoSysView::DrawSurfaceIcon(int k) {
  // The library's model 0 has no button, so button k stands for model k + 1. A missing model gives
  // a null pixmap.
  const CModel3D* model = sync_.library.GetModel(k + 1);
  if (model == nullptr) return {};
  QPixmap icon = RenderModelIcon(*model, kSurfaceIconSize);
  // The ground the mesh is drawn on lets the button show through.
  if (!icon.isNull()) icon.setMask(icon.createMaskFromColor(QColor(255, 255, 0)));
  return icon;
}

std::string CGeoSysView::OnToolTipText(int id) const {
  return SurfaceToolTipText(id, sync_.library);
}

void CGeoSysView::RefreshSurfacePanel() {
  std::vector<SurfacePanelButton> buttons;
  {
    // The inner block ends the wait cursor before the hook runs, so that it covers only the
    // drawing of the icons.
    WaitCursor wait;
    // Surface models beyond the tenth get no button.
    const int count = std::min(sync_.library.GetSize() - 1, kSurfaceButtonCount);
    // A library of four models gives buttons 0 to 2 for models 1 to 3. For an empty library count
    // is -1 and the loop does not run; the hook then gets an empty list.
    for (int k = 0; k < count; ++k) {
      const QString name = QString::fromStdString(OnToolTipText(kIdFirstSurfaceButton + k));
      buttons.push_back({DrawSurfaceIcon(k), name, name});
    }
  }
  if (hooks.refreshSurfacePanel) hooks.refreshSurfacePanel(buttons);
  Reposition();
}

void CGeoSysView::OnSurfaceButton(int id) {
  // A copy, taken before the edit, because SelectionChanged compares it with the selection the
  // edit leaves behind. The other edits and the mouse handlers follow the same pattern.
  const std::string before = display_.selection;
  editing_.SurfaceButton(id, translationStep);
  SelectionChanged(before);
}

// --- Create, edit, cut ---------------------------------------------------------------------------

void CGeoSysView::OnCreateSurface() {
  // The command does nothing without a chooser, and an empty name from the chooser builds no
  // surface.
  if (!hooks.chooseModel) return;
  const std::string name = hooks.chooseModel(sync_.library.Models());
  if (!name.empty()) BuildNewSurface(name);
}

CMesh* CGeoSysView::BuildNewSurface(const std::string& name) {
  const std::string before = display_.selection;
  CMesh* object = editing_.BuildNewSurface(name, translationStep);
  SelectionChanged(before);
  return object;
}

// Works on the selected surface, or asks for one when nothing is selected. A dismissed question
// still repositions the view; a name that finds no object ends the command without that.
void CGeoSysView::OnEditParameters() {
  CMesh* object = GetSelectedObject();
  if (object == nullptr) {
    if (!hooks.chooseObject) return;
    const std::optional<std::string> chosen =
        hooks.chooseObject(sync_.objects, "ChooseObject to edit");
    if (!chosen) {
      Reposition();
      return;
    }
    object = sync_.FindObject(*chosen);
    if (object == nullptr) return;
  }
  EditSurface(*object);
  Reposition();
}

// The dialog works on a copy of the model, so that a refused edit leaves the surface untouched.
// Accepting writes the copy back first and rebuilds after that, because RebuildInPlace is given
// the object and must find the new values in it.
void CGeoSysView::EditSurface(CMesh& object) {
  if (!SurfaceEditing::MayEdit(object) || !hooks.editParameters) return;
  const CLumavertGUIDoc* document = Document();
  // A view without a document shows "Wavelength: 1 mm" and takes the wavelength in millimetres
  // from the command file.
  const double wavelength = document != nullptr ? document->wavelength : 1.0;
  const std::string unit = document != nullptr ? document->unit : std::string("mm");
  const double wavelengthMm =
      document != nullptr ? document->wavelengthMm : sync_.commandFile.wavelength;
  CModel3D copy = object.GetModel();
  const EditParametersResult result =
      hooks.editParameters(copy, object.objectName,
                           FormatC("Wavelength: %G %s", wavelength, unit.c_str()), wavelengthMm);
  if (!result.accepted) return;
  sync_.modified = true;
  object.GetModel() = copy;
  if (result.rebuild) RebuildInPlace(object);
  UpdateGeosys();
}

// The Delete key calls this directly, past the command's enable rule, so CanCut is asked here
// again. The copy has to come before the cut, while the surface is still selected.
void CGeoSysView::OnEditCut() {
  if (!editing_.CanCut()) return;
  // The surface's block goes to the clipboard first, through the view's Copy.
  OnCmdMsg(kIdEditCopy);
  editing_.CutSelected();
  UpdateGeosys();
}

// A moved or turned surface can change the extent of the drawing, so the scroll sizes follow each
// step, here and in RotateSelection.
void CGeoSysView::MoveSelection(double dx, double dy, double dz) {
  editing_.MoveSelection(dx, dy, dz);
  Repaint();
  UpdateScrollSizes();
}

void CGeoSysView::RotateSelection(double ax, double ay, double az) {
  editing_.RotateSelection(ax, ay, az);
  Repaint();
  UpdateScrollSizes();
}

// The edits have already changed the selected name in the display; SelectObject brings the rest of
// the view in line with it. When the name is the same a repaint is enough.
void CGeoSysView::SelectionChanged(const std::string& before) {
  if (display_.selection != before) {
    SelectObject(GetSelectedObject());
  } else {
    Repaint();
  }
}

// --- Keys ----------------------------------------------------------------------------------------

void CGeoSysView::KeyPress(QKeyEvent* event) {
  // The flags are read afresh from each event instead of being switched on and off, so a release
  // that went to another window is put right by the next key.
  shiftHeld_ = (event->modifiers() & Qt::ShiftModifier) != 0;
  ctrlHeld_ = (event->modifiers() & Qt::ControlModifier) != 0;
  const std::string before = display_.selection;
  const int key = event->key();
  if (const std::optional<ArrowKey> arrow = ArrowOf(key)) {
    const PictureStep step =
        ArrowStep(*arrow, ctrlHeld_, shiftHeld_, display_.zySection, translationStep, angularStep);
    // The same three numbers are angles or distances, depending on step.turn.
    step.turn ? RotateSelection(step.x, step.y, step.z) : MoveSelection(step.x, step.y, step.z);
    return;
  }
  switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      // Qt reports Shift+Tab as Backtab, so either sign turns the direction round. With Ctrl the
      // selection stays.
      if (!ctrlHeld_) editing_.CycleSelection(shiftHeld_ || key == Qt::Key_Backtab);
      SelectionChanged(before);
      return;
    case Qt::Key_Delete:
      OnEditCut();
      return;
    // M and P are taken here whatever modifiers are held, so these letters never get from this
    // method to OnChar.
    case Qt::Key_M:
      OnScaleDown();
      return;
    case Qt::Key_P:
      OnScaleUp();
      return;
    default:
      break;
  }
  // Ctrl with any other letter ends here, because its text would be a control character that
  // OnChar should not see.
  if (ctrlHeld_) {
    if (key == Qt::Key_D) OnDeflate();
    if (key == Qt::Key_I) OnInflate();
    if (key == Qt::Key_R) Reposition();
    return;
  }
  const QString text = event->text();
  // Only a single ASCII character fits the cast to char: a letter with code 233 is dropped, and so
  // is a key without text.
  if (text.size() == 1 && text[0].unicode() < 128) OnChar(static_cast<char>(text[0].unicode()));
}

void CGeoSysView::KeyRelease(QKeyEvent* event) {
  shiftHeld_ = (event->modifiers() & Qt::ShiftModifier) != 0;
  ctrlHeld_ = (event->modifiers() & Qt::ControlModifier) != 0;
}

// An empty result from StepSelected means that the key changed nothing, so there is neither a
// repaint nor a status text.
void CGeoSysView::OnChar(char key) {
  if (key == 'u' || key == 'U') {
    UpdateGeosys();
    return;
  }
  const std::optional<std::string> status =
      editing_.StepSelected(key, translationStep, angularStep);
  if (!status) return;
  Repaint();
  ShowStatus(*status, 0);
}

// --- Mouse ---------------------------------------------------------------------------------------

void CGeoSysView::MousePress(QMouseEvent* event) {
  const std::string before = display_.selection;
  const ScreenPoint scroll = ScrollPosition();
  if (event->button() == Qt::RightButton) {
    // The context menu opens when the button is released.
    editing_.RightDown(ClientPoint(event), scroll);
  } else if (event->button() == Qt::LeftButton && editing_.LeftDown(ClientPoint(event), scroll)) {
    // The outline of the whole drawing follows the mouse until the button is released.
    const ScreenRect r = editing_.dragOutline;
    // The outline is in drawing coordinates and the band in the viewport's: a left edge at 150
    // with the view scrolled by 100 puts the band at 50.
    dragBand_->setGeometry(QRect(QPoint(r.left - scroll.x, r.top - scroll.y),
                                 QPoint(r.right - scroll.x, r.bottom - scroll.y)));
    dragBand_->show();
  }
  SelectionChanged(before);
}

void CGeoSysView::MouseMove(QMouseEvent* event) {
  const ScreenPoint client = ClientPoint(event);
  if (editing_.dragging) {
    // DragTo overwrites dragLast, so the old point is kept to move the band by the difference:
    // from 120 to 127 it goes 7 pixels to the right. The status texts are not updated during a
    // drag.
    const ScreenPoint last = editing_.dragLast;
    editing_.DragTo(client);
    dragBand_->move(dragBand_->pos() +
                    QPoint(editing_.dragLast.x - last.x, editing_.dragLast.y - last.y));
    return;
  }
  const ScreenPoint scroll = ScrollPosition();
  // The position goes to status index 2 and the object to 0; index 1 belongs to the section's
  // readout.
  ShowStatus(Workbench::PositionText(client, scroll), 2);
  ShowStatus(editing_.ObjectText(client, scroll), 0);
  // In the ZY section with nothing selected the section's readout and measuring line follow.
  TrackZYSection(event->position().toPoint(), (event->modifiers() & Qt::ControlModifier) != 0);
}

// The context menu runs until it is closed, after which the second test ends the method for the
// right button. For the left one the band is hidden even if no drag was begun.
void CGeoSysView::MouseRelease(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) OnRButtonUp(event->globalPosition().toPoint());
  if (event->button() != Qt::LeftButton) return;
  const std::string before = display_.selection;
  dragBand_->hide();
  editing_.LeftUp(ClientPoint(event), ScrollPosition(),
                  (event->modifiers() & Qt::ControlModifier) != 0);
  SelectionChanged(before);
}

// --- Commands ------------------------------------------------------------------------------------

void CGeoSysView::RegisterSurfaceCommands() {
  OnCommandRange(kIdFirstSurfaceButton, kIdLastSurfaceButton,
                 [this](int id) { OnSurfaceButton(id); });
  OnUpdateCommandRange(kIdFirstSurfaceButton, kIdLastSurfaceButton,
                       [this](CCmdUI& ui) { ui.SetCheck(editing_.IsSurfaceButtonChecked(ui.id)); });
  OnCommand(kIdCreate, [this] { OnCreateSurface(); });
  OnCommand(kIdEditParameters, [this] { OnEditParameters(); });
  OnCommand(kIdContextEdit, [this] { OnEditParameters(); });
  const auto canCut = [this](CCmdUI& ui) { ui.Enable(editing_.CanCut()); };
  // The context menu's Delete is the same action as Cut, so it also puts the surface on the
  // clipboard.
  for (int id : {kIdEditCut, kIdContextDelete}) {
    OnCommand(id, [this] { OnEditCut(); });
    OnUpdateCommand(id, canCut);
  }
}

}  // namespace lumavert::fe
