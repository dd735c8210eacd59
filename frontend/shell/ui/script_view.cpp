/*
 * Shows a document's script as an editable, styled text on a fixed character grid and prints it.
 * ScriptArea forwards its Qt events to CScriptView, which turns them into calls on the model's
 * editor and then refreshes scroll bars, status panes and viewport. The model holds the text and
 * reports regenerated text and caret moves back to the view. Screen and printer share DrawLines:
 * the screen passes the model's text, a printout passes printText_. Binding the document and
 * measuring the font must come before the first real scroll computation, and printText_ must be
 * built before pages are measured.
 */
#include "frontend/shell/ui/script_view.h"

#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "frontend/base/core/c_locale.h"
#include "frontend/base/core/error_logger.h"
#include "frontend/base/core/message_box.h"
#include "frontend/document/core/key_registry.h"
#include "frontend/document/core/lumavert_gui_doc.h"
#include "frontend/framework/core/command_ids.h"
#include "frontend/framework/ui/child_frame.h"
#include "frontend/framework/ui/print_command.h"
#include "frontend/shell/core/main_frame_rules.h"
#include "frontend/shell/ui/main_frame.h"

namespace lumavert::fe {
namespace {

// Panes of the main frame's status bar that ShowStatus fills: the current object's name here, the
// caret position in the next one.
constexpr int kStatusObjectPane = 1;
constexpr int kStatusCaretPane = 2;
// Tab stops every four character widths.
constexpr int kTabCells = 4;
const QColor kSelectionBackground(0, 0, 255);
const QColor kHeaderGrey(128, 128, 128);

// One flag shared by all script views. It starts set, the first view to initialise clears it, and
// ArmNote sets it again for the next one.
bool& NoteArmed() {
  static bool armed = true;
  return armed;
}

QColor ToColor(Rgb rgb) { return QColor(rgb.red, rgb.green, rgb.blue); }

// All four attributes are set either way, so a bit that is absent also switches off what the base
// font had.
QFont StyledFont(const QFont& base, std::uint16_t flags) {
  QFont font = base;
  font.setBold((flags & kStyleBold) != 0);
  font.setItalic((flags & kStyleItalic) != 0);
  font.setUnderline((flags & kStyleUnderline) != 0);
  font.setStrikeOut((flags & kStyleStrikeOut) != 0);
  return font;
}

// The view's face with a typewriter hint, or DejaVu Sans Mono where that face is not fixed-pitch.
QFont ScriptFont() {
  QFont font(QStringLiteral("Courier New"));
  font.setPointSize(10);
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  // QFontInfo tells what font the system really matched, while QFont would just repeat the
  // request. The character grid needs equal widths.
  if (!QFontInfo(font).fixedPitch()) {
    font.setFamily(QStringLiteral("DejaVu Sans Mono"));
  }
  return font;
}

// Shift and Insert are not mapped: KeyPress deals with Shift before it comes here, and KeyRelease
// deals with Insert. Backtab becomes a plain Tab, with the direction left to the editor's Shift
// state.
ScriptKey KeyOf(int key) {
  switch (key) {
    case Qt::Key_PageUp:
      return ScriptKey::kPageUp;
    case Qt::Key_PageDown:
      return ScriptKey::kPageDown;
    case Qt::Key_End:
      return ScriptKey::kEnd;
    case Qt::Key_Home:
      return ScriptKey::kHome;
    case Qt::Key_Left:
      return ScriptKey::kLeft;
    case Qt::Key_Up:
      return ScriptKey::kUp;
    case Qt::Key_Right:
      return ScriptKey::kRight;
    case Qt::Key_Down:
      return ScriptKey::kDown;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return ScriptKey::kTab;
    case Qt::Key_Backspace:
      return ScriptKey::kBackspace;
    case Qt::Key_Delete:
      return ScriptKey::kDelete;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return ScriptKey::kEnter;
    default:
      return ScriptKey::kOther;
  }
}

// Latin-1 gives one byte per character, so a byte index in a line is also its column. Characters
// outside Latin-1 do not survive the conversion.
std::string ToText(const QString& text) { return text.toLatin1().toStdString(); }

QString FromText(const std::string& text) {
  // The explicit length keeps text after an embedded zero byte.
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// ---- ScriptArea ----

ScriptArea::ScriptArea(CScriptView& view) : QAbstractScrollArea(&view), view_(view) {
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, moves would arrive only while a button is down, and the pointer shape over
  // the gutter would not follow the mouse.
  viewport()->setMouseTracking(true);
  // Paint fills the exposed background itself.
  viewport()->setAutoFillBackground(false);
  setAttribute(Qt::WA_InputMethodEnabled, false);
}

void ScriptArea::paintEvent(QPaintEvent* event) { view_.Paint(event); }

void ScriptArea::resizeEvent(QResizeEvent* event) {
  // The viewport's size sets both the scroll ranges and the editor's lines per page, so both are
  // computed again after a resize.
  QAbstractScrollArea::resizeEvent(event);
  view_.UpdateScrollSizes();
}

// Paint reads the scroll bars' values itself, so a scroll needs nothing but a full repaint.
void ScriptArea::scrollContentsBy(int, int) { viewport()->update(); }

void ScriptArea::keyPressEvent(QKeyEvent* event) { view_.KeyPress(event); }

void ScriptArea::keyReleaseEvent(QKeyEvent* event) { view_.KeyRelease(event); }

void ScriptArea::mousePressEvent(QMouseEvent* event) { view_.MousePress(event); }

void ScriptArea::mouseReleaseEvent(QMouseEvent* event) { view_.MouseRelease(event); }

void ScriptArea::mouseMoveEvent(QMouseEvent* event) { view_.MouseMove(event); }

void ScriptArea::mouseDoubleClickEvent(QMouseEvent* event) { view_.MouseDoubleClick(event); }

void ScriptArea::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  // The caret is drawn only while the area has the focus, so gaining or losing it calls for a
  // repaint.
  view_.FocusChanged();
}

void ScriptArea::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  view_.FocusChanged();
}

// Returning false stops Qt from using Tab and Shift+Tab to leave the widget, so both keys reach
// keyPressEvent and the editor.
bool ScriptArea::focusNextPrevChild(bool) { return false; }

// ---- CScriptView ----

CScriptView::CScriptView() : area_(new ScriptArea(*this)), model_(this), font_(ScriptFont()) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(area_);
  // Focus given to the view goes on to the area, which is the widget that receives the keys.
  setFocusProxy(area_);
  RegisterCommands();
}

CScriptView::~CScriptView() = default;

void CScriptView::ArmNote() { NoteArmed() = true; }

CLumavertGUIDoc* CScriptView::Document() const {
  return dynamic_cast<CLumavertGUIDoc*>(GetDocument());
}

// Null while the view's top-level window is not the main frame; the callers then leave out panels
// and status texts.
CMainFrame* CScriptView::MainFrame() const { return dynamic_cast<CMainFrame*>(window()); }

// Connects the menu and toolbar commands to this view. The update handlers run apart from the
// commands and read the model's present state, so they keep no copy of it.
void CScriptView::RegisterCommands() {
  OnCommand(kIdEditCopy, [this] { OnEditCopy(); });
  OnCommand(kIdEditCut, [this] { OnEditCut(); });
  OnCommand(kIdEditPaste, [this] { OnEditPaste(); });
  for (int id : {kIdEditCopy, kIdEditCut}) {
    OnUpdateCommand(id, [this](CCmdUI& ui) { ui.Enable(model_.Text().HasSelection()); });
  }
  // Paste stays enabled without a look at the clipboard.
  OnUpdateCommand(kIdEditPaste, [](CCmdUI& ui) { ui.Enable(true); });
  OnCommand(kIdEditUndo, [this] { OnEditUndo(); });
  OnUpdateCommand(kIdEditUndo, [this](CCmdUI& ui) { ui.Enable(model_.CanUndo()); });
  // The button's offset in the range is the model index: kIdFirstModelButton + 3 inserts block 3.
  // The index is kept, so the update handler below leaves the button used last checked.
  OnCommandRange(kIdFirstModelButton, kIdLastModelButton, [this](int id) {
    modelButtonIndex_ = id - kIdFirstModelButton;
    model_.InsertModelBlock(modelButtonIndex_);
    UpdateScrollSizes();
    area_->viewport()->update();
  });
  OnUpdateCommandRange(kIdFirstModelButton, kIdLastModelButton, [this](CCmdUI& ui) {
    ui.SetCheck(ui.id == kIdFirstModelButton + modelButtonIndex_);
  });
  // Choosing a unit merely stores it; the text in that unit is made when a print or preview
  // begins.
  OnCommand(kIdPrintUnitsLocal, [this] { model_.printUnits = ScriptViewModel::kLocal; });
  OnCommand(kIdPrintUnitsLambda, [this] { model_.printUnits = ScriptViewModel::kLambda; });
  OnUpdateCommand(kIdPrintUnitsLocal, [this](CCmdUI& ui) {
    ui.SetCheck(model_.printUnits == ScriptViewModel::kLocal);
  });
  OnUpdateCommand(kIdPrintUnitsLambda, [this](CCmdUI& ui) {
    ui.SetCheck(model_.printUnits == ScriptViewModel::kLambda);
  });
  OnUpdateCommand(kIdWavelength, [](CCmdUI& ui) { ui.Enable(false); });
  OnCommand(kIdFilePrint, [this] { OnFilePrint(); });
  OnCommand(kIdFilePrintPreview, [this] { OnFilePrintPreview(); });
}

QString CScriptView::GetFrameTitle() const {
  const CLumavertGUIDoc* document = Document();
  return QStringLiteral("Script of ") +
         (document != nullptr ? QString::fromStdString(document->GetPathOrTitle()) : QString());
}

// Order matters: the model is bound and the font measured before the base class's step, and
// initialising_ is cleared just before the first scroll computation that uses the real text.
void CScriptView::OnInitialUpdate() {
  RefreshFrameTitle();
  if (CLumavertGUIDoc* document = Document()) model_.Bind(*document, this);
  InitScreenMetrics();
  CView::OnInitialUpdate();
  initialising_ = false;
  UpdateScrollSizes();
  if (NoteArmed()) {
    // Cleared before the box opens, so another view initialised while it is showing does not show
    // it again.
    NoteArmed() = false;
    ShowMessageBox(kNoteText, kNoteTitle);
  }
}

void CScriptView::InitScreenMetrics() {
  // Both sizes are kept at 1 or more, because lineHeight_ is used as a divisor and both set scroll
  // steps.
  const QFontMetrics metrics(font_, area_->viewport());
  charWidth_ = std::max(metrics.horizontalAdvance(QLatin1Char('x')), 1);
  lineHeight_ = std::max(metrics.height() + metrics.leading(), 1);
  gutterWidth_ = kNumberWidth * charWidth_;
}

void CScriptView::OnUpdate(DocumentView* sender, long, void*) {
  // Another view's change of the objects shows at once, also while this view is open beside it.
  if (sender != this) model_.DocumentChanged();
  // Runs for the view's own changes too, since these can alter the length or width of the text.
  UpdateScrollSizes();
  area_->viewport()->update();
}

// The model is activated before sizes and status are taken, so both reflect the text and caret it
// leaves behind.
void CScriptView::OnActivateView() {
  active_ = true;
  if (CMainFrame* frame = MainFrame()) frame->ShowSurfacePanel(false);
  model_.Activate();
  UpdateScrollSizes();
  ShowStatus();
  area_->viewport()->update();
}

void CScriptView::OnDeactivateView() {
  // The flag lets the model's Deactivate run once per activation, however often the framework
  // reports the loss.
  if (!active_) return;
  active_ = false;
  model_.Deactivate();
  UpdateScrollSizes();
}

// Runs the model's deactivation step but leaves active_ as it is, so the later real deactivation
// still runs. It always returns true and so never holds up the caller.
bool CScriptView::CommitPendingEdits() {
  model_.Deactivate();
  UpdateScrollSizes();
  area_->viewport()->update();
  return true;
}

std::vector<std::string> CScriptView::DescribeUnsavedLines() {
  return model_.DescribeUnsavedLines();
}

void CScriptView::OnDocumentSaved() {
  model_.AfterSave();
  UpdateScrollSizes();
  area_->viewport()->update();
}

bool CScriptView::CanCloseFrame() {
  // Forces the guard in OnDeactivateView open, so the model gets its Deactivate before closing
  // even if the view was already inactive. Closing is never refused.
  active_ = true;
  OnDeactivateView();
  return true;
}

// ---- metrics and scrolling ----

void CScriptView::UpdateScrollSizes() {
  QScrollBar* vertical = area_->verticalScrollBar();
  QScrollBar* horizontal = area_->horizontalScrollBar();
  const QSize client = area_->viewport()->size();
  // A fixed extent serves until initialisation ends; before that the text and the character sizes
  // are not ready to be measured.
  ExtentSize extent{100, 100};
  if (!initialising_) {
    // The widest line is measured afresh, so edits and rebuilds never leave text unreachable.
    int longest = 0;
    for (const std::string& line : model_.Text().Lines()) {
      longest = std::max(longest, static_cast<int>(line.size()));
    }
    extent = ScrollExtent(longest * charWidth_, gutterWidth_, charWidth_, model_.Text().GetSize(),
                          lineHeight_);
  }
  // The range is what does not fit: an extent of 1600 in a client height of 400 gives 0 to 1200.
  // Text smaller than the window gives 0 and no scrolling.
  vertical->setRange(0, std::max(0, extent.height - client.height()));
  vertical->setPageStep(client.height());
  vertical->setSingleStep(lineHeight_);
  horizontal->setRange(0, std::max(0, extent.width - client.width()));
  horizontal->setPageStep(client.width());
  horizontal->setSingleStep(charWidth_);
  // Page Up and Page Down work in whole lines: height 400 with 16-pixel lines makes 25, and a very
  // low window still moves by one line.
  model_.Editor().pageLines = std::max(client.height() / lineHeight_, 1);
}

void CScriptView::TextRegenerated() {
  UpdateScrollSizes();
  area_->viewport()->update();
}

void CScriptView::ScrollToCaret(TextPos caret) {
  // Ranges come first, because a scroll bar clamps its value: a caret on a line just added would
  // otherwise lie past the old maximum.
  UpdateScrollSizes();
  QScrollBar* vertical = area_->verticalScrollBar();
  QScrollBar* horizontal = area_->horizontalScrollBar();
  const QSize client = area_->viewport()->size();
  const int x = caret.column * charWidth_ + gutterWidth_;
  const int y = caret.line * lineHeight_;
  int v = vertical->value();
  int h = horizontal->value();
  if (y < v) v = y;
  if (x < h) h = x;
  if (y > v + client.height() - lineHeight_) v = y - client.height() + lineHeight_;
  if (x > h + client.width() - charWidth_) h = x - client.width() + charWidth_;
  vertical->setValue(v);
  horizontal->setValue(h);
  area_->viewport()->update();
}

void CScriptView::CaretMoved(TextPos) {
  ShowStatus();
  area_->viewport()->update();
}

void CScriptView::ShowStatus() {
  CMainFrame* frame = MainFrame();
  if (frame == nullptr) return;
  const TextPos caret = model_.Editor().GetCaret();
  // A negative line means there is no caret, and the pane keeps its text. Lines and columns count
  // from 0 inside and from 1 in the status bar.
  if (caret.line >= 0) {
    frame->SetStatusText(FormatC("%d,%d", caret.line + 1, caret.column + 1), kStatusCaretPane);
  }
  frame->SetStatusText(model_.CurrentObjectName(), kStatusObjectPane);
}

// Converts viewport pixels to a text position by way of the scroll offsets, and as a side effect
// shows that position in the caret pane. It is therefore meant for mouse events, where the
// pointer's position is what the user wants to read.
TextPos CScriptView::PositionAt(const QPoint& point) const {
  const TextPos position =
      PointToTextPos(point.x(), point.y(), area_->horizontalScrollBar()->value(),
                     area_->verticalScrollBar()->value(), gutterWidth_, charWidth_, lineHeight_);
  if (CMainFrame* frame = MainFrame()) {
    frame->SetStatusText(FormatC("%d,%d", position.line + 1, position.column + 1),
                         kStatusCaretPane);
  }
  return position;
}

// ---- painting ----

void CScriptView::Paint(QPaintEvent* event) {
  QPainter painter(area_->viewport());
  // Style 0 supplies the page background; a default style stands in while no key registry is
  // bound.
  const CKeyStyle background = model_.Keys() != nullptr ? model_.Keys()->GetStyle(0) : CKeyStyle();
  painter.fillRect(event->rect(), ToColor(background.background));
  // Lines cannot be styled without the registry, so the filled background is all that is painted.
  if (model_.Keys() == nullptr) return;
  const int h = area_->horizontalScrollBar()->value();
  const int v = area_->verticalScrollBar()->value();
  // Adding v turns the exposed rectangle into text coordinates, so only lines that touch it are
  // drawn.
  const LineRange lines = GetVisibleLines(event->rect().top() + v, event->rect().height(),
                                          lineHeight_, model_.Text().GetSize() - 1);
  DrawLines(painter, model_.Text(), -h, lines.first * lineHeight_ - v, lines.first, lines.last,
            lineHeight_, charWidth_, font_);
  // Drawn last, so that it lies over the text.
  if (area_->hasFocus()) DrawCaret(painter);
}

void CScriptView::DrawLines(QPainter& painter, const CScriptText& text, int x, int y, int first,
                            int last, int lineHeight, int charWidth, const QFont& font) {
  // The registry must be bound; Paint and PrintTo both return early when it is not.
  const CKeyRegistry& keys = *model_.Keys();
  const int tabWidth = kTabCells * charWidth;
  // Lines kept as typed are marked on the screen's text (a printout may be another text).
  std::vector<int> kept;
  if (&text == &model_.Text()) {
    for (const KeptValueLine& each : model_.KeptValueLines()) kept.push_back(each.line);
  }
  // The last index is inclusive, and both ends are clamped to the text, so a range reaching past
  // it is harmless.
  for (int i = std::max(first, 0); i <= last && i < text.GetSize(); ++i) {
    const bool keptAsTyped = std::find(kept.begin(), kept.end(), i) != kept.end();
    // The line comes back with its number in front, which is why drawing starts at x without
    // adding the gutter's width.
    const NumberedLine line =
        DrawnLine(text, i, keys, keys.promptStyleIndex, keys.lineNumberStyleIndex, keptAsTyped);
    int cellX = x;
    for (const ClassRun& run : SplitRuns(line.classes)) {
      // The class doubles as the style index, so the selection bit has to be masked off before the
      // lookup.
      const CKeyStyle style = keys.GetStyle(run.cls & ~kSelectedBit);
      const bool selected = (run.cls & kSelectedBit) != 0;
      const QFont runFont = style.flags != 0 ? StyledFont(font, style.flags) : font;
      painter.setFont(runFont);
      // drawText takes the baseline, not the top. The ascent is measured for each run's own font
      // on the painter's device, as a printer's resolution differs from the screen's.
      const int ascent = QFontMetrics(runFont, painter.device()).ascent();
      const QColor background = selected ? kSelectionBackground : ToColor(style.background);
      painter.setPen(ToColor(style.text));
      // Each character goes into its own cell, so the text stays on the caret's grid whatever
      // the font's fractional advance; a tab goes on to the next stop.
      for (int at = run.first; at < run.first + run.length; ++at) {
        const char c = line.text[static_cast<size_t>(at)];
        // Stops are counted from the line's start x. With cells 8 wide, stops lie 32 apart: from
        // offset 40 a tab goes to (40 / 32 + 1) * 32 = 64, and from exactly 32 it also goes to 64,
        // never staying in place.
        const int next =
            c == '\t' ? x + ((cellX - x) / tabWidth + 1) * tabWidth : cellX + charWidth;
        painter.fillRect(cellX, y, next - cellX, lineHeight, background);
        if (c != '\t') painter.drawText(cellX, y + ascent, QString(QLatin1Char(c)));
        cellX = next;
      }
    }
    y += lineHeight;
  }
}

void CScriptView::DrawCaret(QPainter& painter) {
  const TextPos caret = model_.Editor().GetCaret();
  if (caret.line < 0 || caret.column < 0) return;
  const int x = caret.column * charWidth_ + gutterWidth_ - area_->horizontalScrollBar()->value();
  const int y = caret.line * lineHeight_ - area_->verticalScrollBar()->value();
  // Insert mode shows a thin bar, at least 2 pixels wide, at the left edge of the cell; overwrite
  // mode covers the whole cell.
  if (model_.Editor().insertMode) {
    const int border = std::max(area_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth), 2);
    painter.fillRect(x, y, border, lineHeight_, Qt::black);
    return;
  }
  // XOR with white inverts the cell, so the character under the block stays readable. The normal
  // mode is restored afterwards for later drawing.
  painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  painter.fillRect(x, y, charWidth_, lineHeight_, Qt::white);
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void CScriptView::FocusChanged() { area_->viewport()->update(); }

// ---- keys and mouse ----

void CScriptView::KeyPress(QKeyEvent* event) {
  // The order of the tests matters: clipboard and undo combinations are taken out first, because
  // KeyOf would map Alt+Backspace and Shift+Delete to plain editing keys.
  ScriptEditor& editor = model_.Editor();
  const Qt::KeyboardModifiers modifiers = event->modifiers();
  const bool control = (modifiers & Qt::ControlModifier) != 0;
  const bool shift = (modifiers & Qt::ShiftModifier) != 0;
  const int key = event->key();
  if (key == Qt::Key_Shift) {
    // Auto-repeat of a held Shift is dropped, so the editor sees one press.
    if (!event->isAutoRepeat()) editor.KeyDown(ScriptKey::kShift);
    return;
  }
  if ((control && key == Qt::Key_C) || (control && key == Qt::Key_Insert)) {
    // Remembers that this Insert was part of a shortcut. If the modifier is released first,
    // KeyRelease sees a bare Insert and would switch the mode without this flag.
    insertWithModifier_ = key == Qt::Key_Insert;
    OnEditCopy();
    return;
  }
  if ((control && key == Qt::Key_Z) ||
      ((modifiers & Qt::AltModifier) != 0 && key == Qt::Key_Backspace)) {
    OnEditUndo();
    return;
  }
  if ((control && key == Qt::Key_X) || (shift && key == Qt::Key_Delete)) {
    OnEditCut();
    return;
  }
  if ((control && key == Qt::Key_V) || (shift && key == Qt::Key_Insert)) {
    insertWithModifier_ = key == Qt::Key_Insert;
    OnEditPaste();
    return;
  }
  const ScriptKey scriptKey = KeyOf(key);
  if (scriptKey != ScriptKey::kOther) {
    // A Shift released while another window had the keyboard must not go on selecting.
    if (!shift && editor.shiftHeld) editor.KeyUp(ScriptKey::kShift);
    // Backtab implies Shift, so the editor is told of it if it has not yet seen the key go down.
    if (key == Qt::Key_Backtab && !editor.shiftHeld) editor.KeyDown(ScriptKey::kShift);
    editor.KeyDown(scriptKey);
  } else if (!control && (modifiers & Qt::AltModifier) == 0) {
    for (const QChar c : event->text()) {
      const char16_t code = c.unicode();
      // Takes character codes 32 to 255 except 127, each of which fits one Latin-1 byte: 228 (a
      // with umlaut) is passed on, while 8364 (the euro sign) is dropped, as are control
      // characters below 32.
      if (code >= 32 && code < 256 && code != 127) editor.Char(static_cast<char>(code));
    }
  }
  UpdateScrollSizes();
  ShowStatus();
  area_->viewport()->update();
}

void CScriptView::KeyRelease(QKeyEvent* event) {
  // Repeats send release events too; ignoring them keeps a held key from acting as if it were let
  // go.
  if (event->isAutoRepeat()) return;
  if (event->key() == Qt::Key_Shift) model_.Editor().KeyUp(ScriptKey::kShift);
  if (event->key() == Qt::Key_Insert) {
    // Ctrl+Insert and Shift+Insert are Copy and Paste, not a change of mode.
    if (!insertWithModifier_ &&
        (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) == 0) {
      model_.Editor().KeyUp(ScriptKey::kInsert);
    }
    // Reset at each release of Insert, so the next plain Insert switches the mode again.
    insertWithModifier_ = false;
  }
  area_->viewport()->update();
}

void CScriptView::MousePress(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  model_.Editor().Press(PositionAt(event->position().toPoint()),
                        (event->modifiers() & Qt::ShiftModifier) != 0);
  area_->viewport()->update();
}

void CScriptView::MouseRelease(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  model_.Editor().Release(PositionAt(event->position().toPoint()));
  area_->viewport()->update();
}

void CScriptView::MouseMove(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  // Adding the scroll offset gives the position in the text, so the gutter is recognised only
  // where it is scrolled into sight.
  const int x = point.x() + area_->horizontalScrollBar()->value();
  const bool overGutter = x >= 0 && x <= gutterWidth_;
  model_.Editor().PointerMoved(overGutter);
  area_->viewport()->setCursor(overGutter ? Qt::UpArrowCursor : Qt::ArrowCursor);
  // Everything below is dragging; a move without the left button ends here.
  if ((event->buttons() & Qt::LeftButton) == 0) return;
  // Holds less than one line from the bottom edge on either side: with height 400 and 16-pixel
  // lines, y from 385 to 415. The editor gets both edge flags along with the position.
  const bool nearBottom = std::abs(area_->viewport()->height() - point.y()) < lineHeight_;
  const bool nearTop = point.y() < lineHeight_;
  model_.Editor().Drag(PositionAt(point), nearTop, nearBottom);
  area_->viewport()->update();
}

void CScriptView::MouseDoubleClick(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // No position is passed: Qt sends an ordinary press ahead of the double click, and that has
  // already given the editor the place.
  model_.Editor().DoubleClick();
  area_->viewport()->update();
}

TextPos CScriptView::SelectObjectBlock(const std::string& text, int n) {
  const TextPos found = model_.Editor().SelectObjectBlock(text, n);
  area_->viewport()->update();
  return found;
}

// ---- clipboard ----

namespace {

// The clipboard's boxes when it cannot take the text; false then.
bool PutOnClipboard(const std::string& selected) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) {
    ShowMessageBox("Cannot open the Clipboard");
    return false;
  }
  const QString text = FromText(selected);
  clipboard->setText(text);
  // setText reports no result, so reading the text back is how a failure is noticed.
  if (clipboard->text() == text) return true;
  ShowMessageBox("Unable to set Clipboard data");
  return false;
}

}  // namespace

void CScriptView::OnEditCopy() {
  if (model_.Text().HasSelection()) PutOnClipboard(model_.Editor().Copy());
}

void CScriptView::OnEditCut() {
  // The editor calls PutOnClipboard itself and learns from its result whether the clipboard took
  // the text.
  model_.Editor().Cut(PutOnClipboard);
  UpdateScrollSizes();
  area_->viewport()->update();
}

void CScriptView::OnEditUndo() {
  // With nothing undone there is nothing to refresh.
  if (!model_.Undo()) return;
  UpdateScrollSizes();
  ShowStatus();
  area_->viewport()->update();
}

void CScriptView::OnEditPaste() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) {
    LogMessage(kLogError, " ScriptView: Cannot open the Clipboard");
    return;
  }
  // The text is reduced to Latin-1 before the editor sees it, in line with the one byte per column
  // used throughout.
  model_.Editor().Paste(ToText(clipboard->text()));
  UpdateScrollSizes();
  area_->viewport()->update();
}

// ---- printing ----

QFont CScriptView::PrinterFont(QPrinter& printer) const {
  // Tying the font to the printer makes its point size resolve at the printer's resolution instead
  // of the screen's.
  QFont font(font_, &printer);
  font.setPointSize(10);
  return font;
}

// Needs printText_ to be set, since the page count follows from its number of lines. The three
// output pointers may be null; linesPerPage_ and pageCount_ are updated in any case, and PrintPage
// and PrintTo rely on them.
PageLayout CScriptView::MeasurePrinter(QPrinter& printer, PrintRect* area, int* lineHeight,
                                       int* charWidth) {
  const PrintRect printArea =
      PrintArea(printer.width(), printer.height(), printer.widthMM(), printer.heightMM());
  const QFontMetrics metrics(PrinterFont(printer), &printer);
  const int height = std::max(metrics.height() + metrics.leading(), 1);
  if (area != nullptr) *area = printArea;
  if (lineHeight != nullptr) *lineHeight = height;
  if (charWidth != nullptr) *charWidth = std::max(metrics.horizontalAdvance(QLatin1Char('x')), 1);
  const PageLayout layout = MeasurePages(printArea.Height(), height, printText_.GetSize());
  linesPerPage_ = layout.linesPerPage;
  pageCount_ = layout.pageCount;
  return layout;
}

int CScriptView::MeasurePrinterPages() {
  // Built afresh here, because the page count shown in the print dialog must fit the units chosen
  // now.
  printText_ = model_.PrintText(model_.printUnits);
  const QPrinterInfo standard = QPrinterInfo::defaultPrinter();
  if (standard.isNull()) {
    LogMessage(kLogWarning, "No default printer.");
    // A PDF printer takes the place of the missing default one, so a page count is still
    // available.
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    ApplyPrintSetup(pdf);
    return MeasurePrinter(pdf).pageCount;
  }
  QPrinter printer(standard, QPrinter::HighResolution);
  ApplyPrintSetup(printer);
  return MeasurePrinter(printer).pageCount;
}

void CScriptView::BeginPrinting(QPrinter& printer) {
  // The text is made once per print run and before measuring, so all its pages are cut from the
  // same lines.
  printText_ = model_.PrintText(model_.printUnits);
  MeasurePrinter(printer);
}

void CScriptView::EndPrinting() {
  UpdateScrollSizes();
  area_->viewport()->update();
}

// Pages count from 1. The layout is measured again for each page, which also supplies the area and
// the character sizes in the printer's own units.
void CScriptView::PrintPage(QPainter& painter, QPrinter& printer, int page) {
  PrintRect area;
  int lineHeight = 1;
  int charWidth = 1;
  MeasurePrinter(printer, &area, &lineHeight, &charWidth);
  const LineRange lines = GetPageLines(page, linesPerPage_, printText_.GetSize() - 1);
  const QFont font = PrinterFont(printer);
  const CLumavertGUIDoc* document = Document();
  painter.setFont(font);
  painter.setPen(kHeaderGrey);
  painter.drawText(
      QRect(area.left, area.top, area.Width(), lineHeight),
      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
      document != nullptr ? QString::fromStdString(document->GetPathOrTitle()) : QString());
  // The body starts one line and one unit below the top: with top 100 and line height 50, at 151.
  DrawLines(painter, printText_, area.left, area.top + lineHeight + 1, lines.first, lines.last,
            lineHeight, charWidth, font);
  // DrawLines leaves the font and pen of its last run in the painter, so the footer sets its own.
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(QRect(area.left, area.bottom - lineHeight, area.Width(), lineHeight),
                   Qt::AlignCenter | Qt::TextSingleLine,
                   QString::fromStdString(FormatC("- %d -", page)));
}

// Returns the number of pages printed; it is 0 without a key registry, for an empty page range, or
// when the painter cannot start on the printer.
int CScriptView::PrintTo(QPrinter& printer) {
  if (model_.Keys() == nullptr) return 0;
  BeginPrinting(printer);
  // Qt reports 0 for a page limit that is not set, which here means the first or last page. With 5
  // pages, a request for 2 to 9 prints 2 to 5, while one starting at 7 prints nothing.
  const int first = printer.fromPage() > 0 ? printer.fromPage() : 1;
  const int last = printer.toPage() > 0 ? std::min(printer.toPage(), pageCount_) : pageCount_;
  int printed = 0;
  QPainter painter;
  if (first <= last && painter.begin(&printer)) {
    for (int page = first; page <= last; ++page) {
      // Beginning the painter already opens the first page, so a new one is asked for only between
      // pages; otherwise the printout would start with a blank sheet.
      if (page > first) printer.newPage();
      PrintPage(painter, printer, page);
      ++printed;
    }
    painter.end();
  }
  // Reached after a failed start as well, so the screen is refreshed in each of these cases.
  EndPrinting();
  return printed;
}

void CScriptView::OnFilePrint() {
  // Cleared before the print text is made, since DrawLines paints selected runs on the selection
  // colour.
  model_.Text().ClearSelection();
  const int pages = MeasurePrinterPages();
  QPrinter printer(QPrinter::HighResolution);
  ApplyPrintSetup(printer);
  QPrintDialog dialog(&printer, this);
  // The upper limit is at least 1, which keeps the dialog's range valid even for a count of 0.
  dialog.setMinMax(1, std::max(pages, 1));
  if (dialog.exec() != QDialog::Accepted) return;
  PrintTo(printer);
}

void CScriptView::OnFilePrintPreview() {
  model_.Text().ClearSelection();
  MeasurePrinterPages();
  QPrintPreviewDialog dialog(this);
  // The dialog asks for its pages through this signal, possibly several times; each request goes
  // through PrintTo, which rebuilds the text and measures for the printer it is given.
  connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
          [this](QPrinter* printer) { PrintTo(*printer); });
  dialog.exec();
  if (CMainFrame* frame = MainFrame()) {
    // Both panels are hidden once the preview has closed, whatever their state was before.
    frame->ShowCommandPanel(false);
    frame->ShowSurfacePanel(false);
  }
  EndPrinting();
}

}  // namespace lumavert::fe
