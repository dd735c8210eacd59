// The windows of the desktop backend: a frame holding the dialogue window, the read-only
// "Guiding Information" window and the "Graphics Window" as child windows. They are placed in
// text cells of the fixed-pitch font the dialogue is written in, so that the engine's layout
// in rows and columns keeps its proportions. All of it lives in the GUI thread.
//
// The dialogue window shows the records as written; a prompt leaves its line open, and what the
// user types after it is sent as one line on Enter. Lines typed ahead of a prompt wait in order.
// Keys typed while another child window is active go to the dialogue, the only window that
// takes input.
#pragma once

#include <QImage>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QWidget>
#include <functional>
#include <string>

#include "engine/platform/console.h"

class QLabel;
class QMdiArea;
class QMdiSubWindow;

namespace lumavert {

// The font of the text windows: fixed pitch, its character cell the unit of window placement.
QFont TextWindowFont();

class DialogueView : public QPlainTextEdit {
 public:
  explicit DialogueView(QWidget* parent = nullptr);

  // Writes text before whatever has been typed ahead.
  void Write(const QString& text);
  // Wipes the window, keeping a line being typed.
  void ClearText();
  void ShowPicture(const QImage& picture, QPoint at);
  bool ShowsPicture() const { return picture_ != nullptr; }
  // A key typed into another window.
  void TypeKey(QKeyEvent* event) { keyPressEvent(event); }

  // Called with each line entered, without its line end.
  std::function<void(const std::string&)> onLine;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  void EnterLine();
  void MoveIntoInput();

  int inputStart_ = 0;  // where the text typed after the last output begins
  QLabel* picture_ = nullptr;
};

class GuidanceView : public QPlainTextEdit {
 public:
  GuidanceView(DialogueView& dialogue, QWidget* parent = nullptr);
  void Write(const QString& text);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  DialogueView& dialogue_;
};

// Shows the graphics raster, shrunk to the window when it is larger (maximize the window to see
// it pixel for pixel).
class GraphicsView : public QWidget {
 public:
  GraphicsView(DialogueView& dialogue, QWidget* parent = nullptr);
  void SetImage(const QImage& image);
  const QImage& Image() const { return image_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  DialogueView& dialogue_;
  QImage image_;
};

class DesktopFrame : public QMainWindow {
 public:
  DesktopFrame();
  ~DesktopFrame() override;

  DialogueView& Dialogue() { return *dialogue_; }
  GuidanceView& Guidance() { return *guidance_; }
  GraphicsView& Graphics() { return *graphics_; }
  QMdiSubWindow* SubWindow(Window window) const;

  // Places a child window in text cells of the frame's client area.
  void Place(Window window, int column, int row, int rows, int columns);
  void SetTitle(Window window, const QString& title);
  void FocusWindow(Window window);
  void SetAboutText(const QString& text) { about_ = text; }
  const QString& AboutText() const { return about_; }
  void ShowAbout();

  QSize CellSize() const;
  // The client area the child windows share.
  QSize AreaSize() const;

  // Called when the user closes the frame; the frame then closes without asking.
  std::function<void()> onClose;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QMdiArea* area_ = nullptr;
  DialogueView* dialogue_ = nullptr;
  GuidanceView* guidance_ = nullptr;
  GraphicsView* graphics_ = nullptr;
  QMdiSubWindow* dialogueWindow_ = nullptr;
  QMdiSubWindow* guidanceWindow_ = nullptr;
  QMdiSubWindow* graphicsWindow_ = nullptr;
  QString about_;
};

}  // namespace lumavert
