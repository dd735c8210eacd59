/*
 * Shows a session log as a list of coloured lines that grows with its file, and prints it.
 * CSessionListView asks its reader for what is new and passes the lines to SessionLineModel, which
 * keeps them and tells the list what changed. Reading happens when a file is opened, on a left
 * click in the list, and on a timer that the first click starts. The list and the printout draw
 * their lines with the same DrawLineItem, so their colours agree.
 */
#include "frontend/viewers/ui/session_list_view.h"

#include <QEvent>
#include <QFileDialog>
#include <QFontMetrics>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "frontend/base/core/message_box.h"
#include "frontend/base/core/wait_cursor.h"
#include "frontend/framework/core/command_ids.h"
#include "frontend/framework/ui/fixed_pitch_font.h"
#include "frontend/framework/ui/print_command.h"

namespace lumavert::fe {

namespace {

// Used for the list and for the printer alike.
constexpr int kFontPoints = 10;
constexpr int kItemPadding = 8;

const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);

// Latin-1 turns each byte into exactly one character, so any byte can be shown and the columns
// keep their positions.
QString Latin1(const std::string& bytes) {
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Draws the items as DrawLineItem does; selection and focus are not shown.
class SessionLineDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    // The delegate reads the lines straight from the model, so with a model of another type, such
    // as a proxy, it paints nothing.
    const auto* model = dynamic_cast<const SessionLineModel*>(index.model());
    if (model == nullptr) return;
    const auto row = static_cast<std::size_t>(index.row());
    if (row >= model->Lines().Size()) return;
    painter->save();
    painter->setFont(option.font);
    DrawLineItem(*painter, option.rect, model->Lines().Items()[row],
                 option.palette.color(QPalette::Text));
    painter->restore();
  }
};

}  // namespace

int SessionLineModel::rowCount(const QModelIndex& parent) const {
  // The list is flat: only the invisible root has rows.
  return parent.isValid() ? 0 : static_cast<int>(lines_.Size());
}

QVariant SessionLineModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const SessionLine& line = lines_.Items()[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
      return Latin1(line.text);
    case Qt::ForegroundRole:
      if (line.code == kSessionRed) return kRed;
      if (line.code == kSessionGreen) return kGreen;
      return {};
    case Qt::SizeHintRole:
      return ItemSize();
    case Qt::FontRole:
      return font_;
    default:
      return {};
  }
}

QSize SessionLineModel::ItemSize() const {
  const QFontMetrics metrics(font_);
  // The conditional makes a temporary string, which the const reference keeps alive to the end of
  // the function.
  const std::string& longest =
      lines_.Size() > 0 ? lines_.Items()[lines_.Longest()].text : std::string();
  return {metrics.horizontalAdvance(Latin1(longest)) + kItemPadding, metrics.height()};
}

void SessionLineModel::SetFont(const QFont& font) {
  // The reset makes the view drop the item size it measured with the former font.
  beginResetModel();
  font_ = font;
  endResetModel();
}

void SessionLineModel::Clear() {
  beginResetModel();
  lines_.Clear();
  endResetModel();
}

void SessionLineModel::Append(const std::vector<std::string>& lines) {
  // An empty batch must stop here: the last row would come before the first, which beginInsertRows
  // does not allow.
  if (lines.empty()) return;
  const int first = rowCount();
  const std::size_t longest = lines_.Size() > 0 ? lines_.Items()[lines_.Longest()].text.size() : 0;
  // The last row is inclusive: 3 lines added to 10 take rows 10 to 12.
  beginInsertRows({}, first, first + static_cast<int>(lines.size()) - 1);
  bool recoloured = false;
  for (const std::string& line : lines) {
    // Only the first new line can turn an item listed before red.
    if (lines_.Add(line) && static_cast<int>(lines_.Size()) == first + 1) recoloured = true;
  }
  endInsertRows();
  // Sent after endInsertRows, because a change may not be reported in the middle of an insertion.
  if (recoloured) emit dataChanged(index(first - 1), index(first - 1), {Qt::ForegroundRole});
  // One size serves every item: a longer line widens them all.
  if (lines_.Items()[lines_.Longest()].text.size() > longest) {
    // The view keeps the one size it has measured, so the layout signals are needed to make it
    // measure again.
    emit layoutAboutToBeChanged();
    emit layoutChanged();
  }
}

void DrawLineItem(QPainter& painter, const QRect& rect, const SessionLine& line,
                  const QColor& plain) {
  // The pen is put back because the caller goes on using the same painter.
  const QPen former = painter.pen();
  painter.setPen(line.code == kSessionRed ? kRed : line.code == kSessionGreen ? kGreen : plain);
  painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, Latin1(line.text));
  painter.setPen(former);
}

CSessionListView::CSessionListView()
    : list_(new QListView(this)), model_(new SessionLineModel(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(list_);
  // The view measures one item and uses that size for all, which fits ItemSize, the same for each
  // row.
  list_->setUniformItemSizes(true);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setTextElideMode(Qt::ElideNone);
  list_->setWordWrap(false);
  list_->setItemDelegate(new SessionLineDelegate(list_));
  list_->setModel(model_);
  // Mouse presses in a scrolling list go to its viewport, so the filter must sit there and not on
  // the list.
  list_->viewport()->installEventFilter(this);

  // The log's columns line up only in a fixed-pitch face; the box says when the machine has none.
  if (const std::optional<QFont> font = FixedPitchFont(kFontPoints)) {
    list_->setFont(*font);
  } else {
    ShowMessageBox("Failed to load font !");
  }
  // The model measures with the font the list really has, also when no fixed-pitch face was found.
  model_->SetFont(list_->font());

  // Sets the interval only; eventFilter starts the timer at the first left click.
  timer_.setInterval(kRefreshMs);
  connect(&timer_, &QTimer::timeout, this, [this] {
    if (!filePath_.isEmpty()) ReadNewLines();
  });

  // The session file belongs to no document of its own: the file commands stay with the others.
  // File New makes a new document, whatever view is active, and stays the application's.
  for (int id : {kIdFileClose, kIdFileSave, kIdFileSaveAs, kIdWavelength}) {
    OnUpdateCommand(id, [](CCmdUI& ui) { ui.Enable(false); });
  }
  OnCommand(kIdFileOpen, [this] { OnFileOpen(); });
  OnCommand(kIdFilePrint, [this] { OnFilePrint(); });
  OnCommand(kIdFilePrintPreview, [this] { OnFilePrintPreview(); });
}

QString CSessionListView::DocumentFolder() const {
  const CDocument* document = GetDocument();
  // Without a document the folder is empty.
  if (document == nullptr) return {};
  return QString::fromStdString(FolderOfPath(document->GetPathName()));
}

void CSessionListView::OnInitialUpdate() {
  CView::OnInitialUpdate();
  const CDocument* document = GetDocument();
  std::string pathOrTitle;
  if (document != nullptr) {
    // An untitled document has no path, so its title is used instead.
    pathOrTitle = document->GetPathName().empty() ? document->GetTitle() : document->GetPathName();
  }
  filePath_ = QString::fromStdString(FindSessionFile(DocumentFolder().toStdString()));
  title_ = QString::fromStdString(SessionListTitle(filePath_.toStdString(), pathOrTitle));
  RefreshFrameTitle();
  // The reader must start afresh before the first read, as the path has just been set.
  reader_.Restart();
  ReadNewLines();
}

void CSessionListView::ReadNewLines() {
  SessionLogChunk chunk = reader_.ReadNew(filePath_.toStdString());
  // Returns before the wait cursor is made, so a timer tick that finds nothing new does not make
  // the cursor flicker.
  if (!chunk.restart && chunk.lines.empty()) return;
  WaitCursor wait;
  // On a restart the lines replace the old ones, so the list is emptied first; a restart without
  // lines leaves it empty.
  if (chunk.restart) model_->Clear();
  model_->Append(chunk.lines);
}

void CSessionListView::OpenSessionFile(const QString& path) {
  filePath_ = path;
  title_ = path;
  RefreshFrameTitle();
  reader_.Restart();
  ReadNewLines();
}

void CSessionListView::OnFileOpen() {
  // Stays unset when the user cancels, whichever way the file was asked for.
  std::optional<QString> chosen;
  if (chooseFile) {
    chosen = chooseFile(DocumentFolder());
  } else {
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Load SESSION.DAT file"), DocumentFolder(),
        QStringLiteral("session file *.dat (*.dat);;All files (*)"));
    if (!path.isEmpty()) chosen = path;
  }
  if (!chosen) return;
  // Ctrl+O here opens a session record: another file (COMMAND.DAT, say) replaces the list only
  // when the user says so.
  const std::string path = chosen->toStdString();
  if (!IsSessionFileName(path)) {
    const std::string question = NotASessionFileQuestion(path);
    // An askYesNo that has been set answers in place of the message box, whose default button is
    // No, so a quick Enter keeps the present list.
    const bool yes =
        askYesNo ? askYesNo(question)
                 : QMessageBox::question(this, windowTitle(), QString::fromStdString(question),
                                         QMessageBox::Yes | QMessageBox::No,
                                         QMessageBox::No) == QMessageBox::Yes;
    if (!yes) return;
  }
  OpenSessionFile(*chosen);
}

bool CSessionListView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_->viewport() && event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    // A click reads at once, without waiting for the next tick. The timer is started only when
    // idle, since starting it again would restart its interval.
    ReadNewLines();
    if (!timer_.isActive()) timer_.start();
  }
  // The click is not swallowed; the base class and the list still get it.
  return CView::eventFilter(watched, event);
}

QFont CSessionListView::PrintFont(QPrinter& printer) const {
  // Ten points on the printer, whatever its resolution.
  QFont font(list_->font(), &printer);
  font.setPointSize(kFontPoints);
  return font;
}

SessionPrintLayout CSessionListView::PrintLayout(QPrinter& printer) const {
  // Measured for the printer, not the screen, because their resolutions and so their line heights
  // in pixels differ.
  const QFontMetrics metrics(PrintFont(printer), &printer);
  return ComputeSessionPrintLayout(printer.width(), printer.height(), printer.widthMM(),
                                   printer.heightMM(), metrics.lineSpacing(),
                                   model_->Lines().Size());
}

void CSessionListView::Print(QPrinter& printer, int from, int to) {
  const SessionPrintLayout layout = PrintLayout(printer);
  const int lineHeight = QFontMetrics(PrintFont(printer), &printer).lineSpacing();
  // An empty log still counts as one page, which carries the path and the page number. It also
  // keeps the clamp below valid, with first never above pages.
  const int pages = std::max(layout.pages, 1);
  const int first = from > 0 ? std::min(from, pages) : 1;
  // Zero means no limit. With 5 pages, 0 and 0 print 1 to 5, 2 and 9 print 2 to 5, and 4 and 2
  // print page 4 alone.
  const int last = to > 0 ? std::clamp(to, first, pages) : pages;
  QPainter painter;
  if (!painter.begin(&printer)) return;
  painter.setFont(PrintFont(printer));
  const std::vector<SessionLine>& items = model_->Lines().Items();
  const int width = layout.right - layout.left;
  for (int page = first; page <= last; ++page) {
    // The printer begins on a fresh page, so a new one is asked for only between pages.
    if (page > first) printer.newPage();
    painter.setPen(Qt::black);
    painter.drawText(QRect(layout.left, layout.top, width, lineHeight),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, filePath_);
    // With 60 lines to a page, page 2 takes items 60 to 119; the last page stops at the end of the
    // list.
    const std::size_t begin = static_cast<std::size_t>(page - 1) * layout.linesPerPage;
    const std::size_t end =
        std::min(begin + static_cast<std::size_t>(layout.linesPerPage), items.size());
    // The first row of the page holds the file's path, so the lines start one row lower.
    int y = layout.top + lineHeight;
    for (std::size_t i = begin; i < end; ++i, y += lineHeight) {
      DrawLineItem(painter, QRect(layout.left, y, width, lineHeight), items[i], Qt::black);
    }
    painter.setPen(Qt::black);
    painter.drawText(QRect(layout.left, layout.bottom - lineHeight, width, lineHeight),
                     Qt::AlignCenter | Qt::TextSingleLine, QString::asprintf("- %d -", page));
  }
  painter.end();
}

void CSessionListView::OnFilePrint() {
  QPrinter printer;
  // The setup must come before the layout, because the page count given to the dialog is computed
  // from the printer's page size.
  ApplyPrintSetup(printer);
  QPrintDialog dialog(&printer, this);
  dialog.setMinMax(1, std::max(PrintLayout(printer).pages, 1));
  if (dialog.exec() != QDialog::Accepted) return;
  Print(printer, printer.fromPage(), printer.toPage());
}

void CSessionListView::OnFilePrintPreview() {
  QPrinter printer;
  ApplyPrintSetup(printer);
  QPrintPreviewDialog dialog(&printer, this);
  // The preview asks for a paint again whenever its page settings change, so each request lays out
  // and prints the lines anew on the printer it hands over.
  connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
          [this](QPrinter* target) { Print(*target); });
  dialog.exec();
}

}  // namespace lumavert::fe
