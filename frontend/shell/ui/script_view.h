// CScriptView: the document's COMMAND.DAT text as saving would write it, lengths in wavelengths,
// with line numbers and the key registry's colours, editable. The rules (keys, Tab fields,
// templates, mouse selection, clipboard text, the synchronisation with the objects, the refresh)
// live in ScriptViewModel and ScriptEditor; this widget paints, scrolls, turns events into
// their calls, talks to the clipboard and prints.
//
// Painting: a fixed-pitch font, each line "%4d" numbered and drawn in runs of one class; the
// caret is drawn by the view, a bar in insert mode and a block in overwrite mode. One character
// cell is one column, so pixels and (line, column) convert by the font's character width and
// line height.
//
// The first script view of a run shows a note that its lengths are normalised by the free-space
// wavelength. Boxes go through the shell's message-box hook.
#pragma once

#include <QAbstractScrollArea>
#include <QFont>
#include <QPointer>
#include <string>

#include "frontend/document/core/script_layout.h"
#include "frontend/document/core/script_view_model.h"
#include "frontend/framework/ui/view.h"

class QPainter;
class QPrinter;

namespace lumavert::fe {

class CLumavertGUIDoc;
class CMainFrame;
class CScriptView;

// The scrolling area the script view paints in; it hands every event to its view.
class ScriptArea : public QAbstractScrollArea {
 public:
  explicit ScriptArea(CScriptView& view);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  // Tab moves between value fields, not between widgets.
  bool focusNextPrevChild(bool next) override;

 private:
  CScriptView& view_;
};

class CScriptView : public CView, public ScriptEditorHost {
 public:
  static constexpr const char* kNoteTitle = "NOTE";
  static constexpr const char* kNoteText =
      "The ScriptView displays all lengths normalized by the \nfree space wavelength, as they "
      "will be passed to LUMAVERT.\nIgnore the '(Units=xx)' text notes.";

  CScriptView();
  ~CScriptView() override;

  void OnInitialUpdate() override;
  void OnUpdate(DocumentView* sender, long hint, void* hintObject) override;
  void OnActivateView() override;
  // Carries the caret's line over before the frame closes.
  bool CanCloseFrame() override;
  QString GetFrameTitle() const override;

  // The view lost the activation to another view.
  // The line under the caret and the script's other edits go to the objects, as when the view
  // is left, before the document saves.
  bool CommitPendingEdits() override;
  // Lines with a key that names no model, which a save would not write as typed.
  std::vector<std::string> DescribeUnsavedLines() override;
  // Shows what the file now holds.
  void OnDocumentSaved() override;
  void OnDeactivateView() override;
  // Shows the n-th line holding `text` selected (the workbench asks for an object's block).
  TextPos SelectObjectBlock(const std::string& text, int n);

  void OnEditCopy();
  void OnEditCut();
  void OnEditPaste();
  // Takes the last edit back (Ctrl+Z, Alt+Backspace).
  void OnEditUndo();
  // Prints the script on `printer` (after the print dialog), in the print units; returns the
  // number of pages printed.
  int PrintTo(QPrinter& printer);
  void OnFilePrint();
  void OnFilePrintPreview();
  // The page count the default printer gives the script; without a default printer it is
  // measured on a PDF printer.
  int MeasurePrinterPages();

  // The note is shown once per run of the program; the application arms it at its start.
  static void ArmNote();

  ScriptViewModel& Model() { return model_; }
  ScriptArea* Area() const { return area_; }
  const QFont& Font() const { return font_; }
  int CharWidth() const { return charWidth_; }
  int LineHeight() const { return lineHeight_; }
  int GutterWidth() const { return gutterWidth_; }

  // --- Called by ScriptArea --------------------------------------------------------------------
  void Paint(QPaintEvent* event);
  void KeyPress(QKeyEvent* event);
  void KeyRelease(QKeyEvent* event);
  void MousePress(QMouseEvent* event);
  void MouseRelease(QMouseEvent* event);
  void MouseMove(QMouseEvent* event);
  void MouseDoubleClick(QMouseEvent* event);
  void FocusChanged();
  void UpdateScrollSizes();

 protected:
  // --- ScriptEditorHost -------------------------------------------------------------------------
  void TextRegenerated() override;
  void ScrollToCaret(TextPos caret) override;
  void CaretMoved(TextPos caret) override;

 private:
  CLumavertGUIDoc* Document() const;
  CMainFrame* MainFrame() const;
  void RegisterCommands();
  void InitScreenMetrics();
  // Draws lines first to last of `text` from y down, `lineHeight` apart, starting at x.
  void DrawLines(QPainter& painter, const CScriptText& text, int x, int y, int first, int last,
                 int lineHeight, int charWidth, const QFont& font);
  void DrawCaret(QPainter& painter);
  TextPos PositionAt(const QPoint& point) const;
  void ShowStatus();
  // Dialog-free printing steps.
  void BeginPrinting(QPrinter& printer);
  void PrintPage(QPainter& painter, QPrinter& printer, int page);
  void EndPrinting();
  PageLayout MeasurePrinter(QPrinter& printer, PrintRect* area = nullptr, int* lineHeight = nullptr,
                            int* charWidth = nullptr);
  QFont PrinterFont(QPrinter& printer) const;

  ScriptArea* area_;
  ScriptViewModel model_;
  // What a printout shows, made when printing begins; the view's own text is left as it is.
  CScriptText printText_;
  QFont font_;
  int charWidth_ = 8;
  int lineHeight_ = 16;
  int gutterWidth_ = 32;
  int pageCount_ = 0;
  int linesPerPage_ = 1;
  int modelButtonIndex_ = 0;
  bool initialising_ = true;
  bool active_ = false;
  bool insertWithModifier_ = false;
};

}  // namespace lumavert::fe
