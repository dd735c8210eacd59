/*
 * Shows the engine's three windows as children of one frame and gathers the user's typing in the
 * dialogue window. There, `inputStart_` divides the document: text before it is finished output,
 * text after it is the line being typed. Output is inserted at that border, and Return hands the
 * text behind it to `onLine`. The guidance and graphics windows pass their keys to the dialogue,
 * so typing works whichever window has the focus. These are Qt widgets, so their methods must run
 * in the GUI thread.
 */
#include "engine/platform/desktop/desktop_frame.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QTextBlock>
#include <algorithm>

namespace lumavert {
namespace {

// The pixel size whose cell is close to the 8 by 16 pixels the engine's layout counts in.
constexpr int kTextPixelSize = 13;

void UseColors(QWidget& widget, const QColor& text, const QColor& background) {
  QPalette palette = widget.palette();
  palette.setColor(QPalette::Base, background);
  palette.setColor(QPalette::Window, background);
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::WindowText, text);
  widget.setPalette(palette);
}

void SetUpTextWindow(QPlainTextEdit& view) {
  view.setFont(TextWindowFont());
  view.setLineWrapMode(QPlainTextEdit::NoWrap);
  // Undo could take back inserted output without moving `inputStart_`, which would then point to
  // the wrong place.
  view.setUndoRedoEnabled(false);
  view.setFrameShape(QFrame::NoFrame);
}

bool IsTextKey(const QKeyEvent& event) {
  return !event.text().isEmpty() && event.text().at(0).isPrint();
}

}  // namespace

QFont TextWindowFont() {
  QFont font(QStringLiteral("DejaVu Sans Mono"));
  // Lets Qt choose another typewriter font when the named one is not installed.
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  font.setPixelSize(kTextPixelSize);
  return font;
}

// ---- DialogueView ----

DialogueView::DialogueView(QWidget* parent) : QPlainTextEdit(parent) {
  SetUpTextWindow(*this);
  UseColors(*this, Qt::white, Qt::black);
  setCursorWidth(2);
}

// Inserts before any text typed ahead, which moves along behind the output. With `inputStart_` at
// 10 and "ab" typed, writing "xyz\n" puts the output at 10 to 13 and "ab" at 14, the new
// `inputStart_`.
void DialogueView::Write(const QString& text) {
  QTextCursor cursor(document());
  cursor.setPosition(inputStart_);
  QString clean = text;
  clean.remove(QChar('\r'));
  cursor.insertText(clean);
  inputStart_ = cursor.position();
  ensureCursorVisible();
}

// Clears the output and the picture but keeps a half-typed line. The typed text is saved before
// clear() and put back as the whole document, so the input then starts at 0.
void DialogueView::ClearText() {
  QTextCursor cursor(document());
  cursor.setPosition(inputStart_);
  cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
  const QString typed = cursor.selectedText();
  clear();
  insertPlainText(typed);
  inputStart_ = 0;
  delete picture_;
  picture_ = nullptr;
}

void DialogueView::ShowPicture(const QImage& image, QPoint at) {
  delete picture_;
  // The label lies over the text as a child of the viewport and leaves the document unchanged. It
  // stays until ClearText or the next picture deletes it.
  picture_ = new QLabel(viewport());
  picture_->setPixmap(QPixmap::fromImage(image));
  picture_->move(at);
  picture_->resize(image.size());
  picture_->show();
}

// Keeps edits out of finished output: a cursor or selection that begins before `inputStart_` is
// dropped and the cursor goes to the end. A cursor already within the input stays, so the line can
// be edited in its middle.
void DialogueView::MoveIntoInput() {
  QTextCursor cursor = textCursor();
  if (cursor.selectionStart() >= inputStart_) return;
  cursor.movePosition(QTextCursor::End);
  setTextCursor(cursor);
}

// Takes the text from `inputStart_` to the end of the document, wherever the cursor stands in the
// line.
void DialogueView::EnterLine() {
  QTextCursor cursor(document());
  cursor.setPosition(inputStart_);
  cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
  const QString line = cursor.selectedText();
  // With the selection still set, insertText would replace the typed line by the line end instead
  // of adding to it.
  cursor.clearSelection();
  cursor.insertText(QStringLiteral("\n"));
  inputStart_ = cursor.position();
  setTextCursor(cursor);
  ensureCursorVisible();
  // Called last, when `inputStart_` is already past the line end, so output written in reply lands
  // below the entered line.
  if (onLine) onLine(line.toStdString());
}

void DialogueView::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::SelectAll)) {
    QPlainTextEdit::keyPressEvent(event);
    return;
  }
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      EnterLine();
      return;
    case Qt::Key_Backspace:
      MoveIntoInput();
      // At the start of the input with nothing selected, the key is swallowed; it would otherwise
      // erase the last character of the output.
      if (!textCursor().hasSelection() && textCursor().position() <= inputStart_) return;
      break;
    // Movement keys may enter the output, so that it can be scrolled and selected; the next edit
    // brings the cursor back.
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
      QPlainTextEdit::keyPressEvent(event);
      return;
    default:
      // Only keys that change text move the cursor. A lone Shift or Ctrl must not, or it would
      // drop a selection the user is about to copy.
      if (IsTextKey(*event) || event->key() == Qt::Key_Delete ||
          event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut)) {
        MoveIntoInput();
      }
      break;
  }
  QPlainTextEdit::keyPressEvent(event);
}

void DialogueView::insertFromMimeData(const QMimeData* source) {
  if (!source->hasText()) return;
  // A drop arrives here without passing keyPressEvent, so the cursor has to be checked again.
  MoveIntoInput();
  const QStringList lines = source->text().split(QChar('\n'));
  for (qsizetype i = 0; i < lines.size(); ++i) {
    QString line = lines[i];
    line.remove(QChar('\r'));
    insertPlainText(line);
    // Each line end in the pasted text enters a line, and the last piece stays open for editing.
    // Pasting "1\n2" between x and y of "xy" enters "x1y" and leaves "2".
    if (i + 1 < lines.size()) EnterLine();
  }
}

// ---- GuidanceView ----

GuidanceView::GuidanceView(DialogueView& dialogue, QWidget* parent)
    : QPlainTextEdit(parent), dialogue_(dialogue) {
  SetUpTextWindow(*this);
  setReadOnly(true);
  UseColors(*this, QColor(0, 0, 96), QColor(255, 255, 240));
}

void GuidanceView::Write(const QString& text) {
  QTextCursor cursor(document());
  cursor.movePosition(QTextCursor::End);
  QString clean = text;
  clean.remove(QChar('\r'));
  cursor.insertText(clean);
  // Moves the view's own cursor to the end, since ensureCursorVisible scrolls to that one and not
  // to the local cursor.
  setTextCursor(cursor);
  ensureCursorVisible();
}

void GuidanceView::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::SelectAll)) {
    QPlainTextEdit::keyPressEvent(event);
    return;
  }
  dialogue_.TypeKey(event);
}

// ---- GraphicsView ----

GraphicsView::GraphicsView(DialogueView& dialogue, QWidget* parent)
    : QWidget(parent), dialogue_(dialogue) {
  // A plain QWidget takes no keyboard focus by default, and without it no key would reach
  // keyPressEvent.
  setFocusPolicy(Qt::StrongFocus);
  // Qt no longer clears the background before painting, so paintEvent has to fill the whole
  // rectangle itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void GraphicsView::SetImage(const QImage& image) {
  image_ = image;
  update();
}

void GraphicsView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::black);
  if (image_.isNull()) return;
  QSize shown = image_.size();
  // The picture is only ever shrunk, never enlarged, and keeps its proportions: 1024 by 768 in a
  // 512 by 512 view is drawn as 512 by 384 in the upper-left corner.
  if (shown.width() > width() || shown.height() > height()) {
    shown = shown.scaled(size(), Qt::KeepAspectRatio);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
  }
  painter.drawImage(QRect(QPoint(0, 0), shown), image_);
}

void GraphicsView::keyPressEvent(QKeyEvent* event) { dialogue_.TypeKey(event); }

// ---- DesktopFrame ----

namespace {

QMdiSubWindow* AddChild(QMdiArea& area, QWidget* widget) {
  // The engine's windows stay for the whole run: no close button.
  QMdiSubWindow* child =
      area.addSubWindow(widget, Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint);
  child->setOption(QMdiSubWindow::RubberBandResize, false);
  return child;
}

}  // namespace

DesktopFrame::DesktopFrame() {
  setWindowTitle(QStringLiteral("LUMAVERT"));
  area_ = new QMdiArea(this);
  area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  area_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setCentralWidget(area_);
  // Made first, because the other two views are given a reference to it. The views get their
  // parent, and with it their owner, in AddChild.
  dialogue_ = new DialogueView;
  guidance_ = new GuidanceView(*dialogue_);
  graphics_ = new GraphicsView(*dialogue_);
  // Added in the order that leaves the dialogue in front.
  graphicsWindow_ = AddChild(*area_, graphics_);
  guidanceWindow_ = AddChild(*area_, guidance_);
  dialogueWindow_ = AddChild(*area_, dialogue_);
  QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
  help->addAction(QStringLiteral("&About LUMAVERT"), this, [this] { ShowAbout(); });
}

DesktopFrame::~DesktopFrame() = default;

QMdiSubWindow* DesktopFrame::SubWindow(Window window) const {
  switch (window) {
    case Window::kDialogue:
      return dialogueWindow_;
    case Window::kGuidance:
      return guidanceWindow_;
    case Window::kGraphics:
      return graphicsWindow_;
  }
  // Reached only by a value outside the three enumerators, which the enum's int type permits.
  return dialogueWindow_;
}

QSize DesktopFrame::CellSize() const {
  const QFontMetrics metrics(TextWindowFont());
  return {std::max(1, metrics.horizontalAdvance(QChar('0'))), std::max(1, metrics.lineSpacing())};
}

QSize DesktopFrame::AreaSize() const { return area_->viewport()->size(); }

// Converts text cells to pixels; note that rows come before columns. With cells of 8 by 16, column
// 10, row 2, 20 rows and 40 columns give x 80, y 32, width 320 and height 320. Negative positions
// become 0 and sizes are at least one cell. The size includes the child's title bar.
void DesktopFrame::Place(Window window, int column, int row, int rows, int columns) {
  QMdiSubWindow* child = SubWindow(window);
  if (child->isMaximized()) return;  // the user's choice stands
  const QSize cell = CellSize();
  child->setGeometry(std::max(0, column) * cell.width(), std::max(0, row) * cell.height(),
                     std::max(1, columns) * cell.width(), std::max(1, rows) * cell.height());
}

void DesktopFrame::SetTitle(Window window, const QString& title) {
  SubWindow(window)->setWindowTitle(title);
}

void DesktopFrame::FocusWindow(Window window) {
  QMdiSubWindow* child = SubWindow(window);
  area_->setActiveSubWindow(child);
  child->raise();
  // Activating and raising the child is not enough to direct the keys; the view inside it gets the
  // focus explicitly.
  child->widget()->setFocus();
}

void DesktopFrame::ShowAbout() {
  QMessageBox::about(this, QStringLiteral("About LUMAVERT"), about_);
}

void DesktopFrame::closeEvent(QCloseEvent* event) {
  event->accept();
  // May be empty: the DesktopConsole destructor clears it so that a late close does not call back
  // into the console.
  if (onClose) onClose();
}

}  // namespace lumavert
