// CSessionListView: the engine's session record SESSION.DAT of a document as a list of coloured
// lines that follows the file while the engine appends to it. It reads when it is made and on every
// left click; from the first click on, a 2000 ms timer reads again until the view goes. File Open
// shows another session file; Print and Print Preview print the lines page by page under the
// file's path. The reading and colouring rules live in frontend/viewers/core/session_log.h.
#pragma once

#include <QAbstractListModel>
#include <QFont>
#include <QListView>
#include <QTimer>
#include <functional>
#include <optional>

#include "frontend/framework/ui/view.h"
#include "frontend/viewers/core/session_log.h"

class QPainter;
class QPrinter;

namespace lumavert::fe {

// The list's items for a QListView: display text, the colour as Qt::ForegroundRole and one item
// size for all rows, as wide as the longest line.
class SessionLineModel : public QAbstractListModel {
 public:
  explicit SessionLineModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  void SetFont(const QFont& font);
  // Empties the list and the colour state.
  void Clear();
  void Append(const std::vector<std::string>& lines);
  const SessionLines& Lines() const { return lines_; }

 private:
  QSize ItemSize() const;

  SessionLines lines_;
  QFont font_;
};

// Draws one line as the list and the printout show it: red for a message, green in a separator
// block, else `plain`; one line, vertically centred, left aligned.
void DrawLineItem(QPainter& painter, const QRect& rect, const SessionLine& line,
                  const QColor& plain);

class CSessionListView : public CView {
 public:
  static constexpr int kRefreshMs = 2000;

  CSessionListView();

  void OnInitialUpdate() override;
  QString GetFrameTitle() const override { return title_; }

  // Reads what the session file gained since the last reading.
  void ReadNewLines();
  // Shows `path` from its first line, titled by the path.
  void OpenSessionFile(const QString& path);
  void OnFileOpen();
  // Prints the pages `from` to `to` (from 1; 0 and 0 for all) on `printer`.
  void Print(QPrinter& printer, int from = 0, int to = 0);
  // The page layout on `printer` for the lines listed now.
  SessionPrintLayout PrintLayout(QPrinter& printer) const;

  const QString& FilePath() const { return filePath_; }
  QListView* List() const { return list_; }
  SessionLineModel* Model() const { return model_; }
  QTimer& RefreshTimer() { return timer_; }

  // Asks for another session file, starting in `folder`; none when cancelled. A file dialog
  // unless replaced (tests).
  std::function<std::optional<QString>(const QString& folder)> chooseFile;
  // Asks a Yes/No question; true for Yes. A message box unless replaced (tests).
  std::function<bool(const std::string& text)> askYesNo;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnFilePrint();
  void OnFilePrintPreview();
  QString DocumentFolder() const;
  QFont PrintFont(QPrinter& printer) const;

  QListView* list_;
  SessionLineModel* model_;
  QTimer timer_;
  SessionLogReader reader_;
  QString filePath_;
  QString title_;
};

}  // namespace lumavert::fe
