// CBitmapView: the numeric matrices of a document's engine results as false-colour images, all
// plots side by side in a grid or one enlarged with its colour bar and value scale. The mouse
// reads values and world coordinates into the status bar, measures distances and sets the point
// of the value profiles; the context menu switches palettes and modes, removes and combines plots,
// saves a profile, the data or the picture, and shows a plot as a relief. The rules live in the
// viewers' core (bitmap_plot.h, bitmap_view_rules.h); this widget draws and wires events.
#pragma once

#include <QImage>
#include <QMenu>
#include <QPoint>
#include <QStringList>
#include <functional>
#include <string>

#include "frontend/framework/core/command_ids.h"
#include "frontend/framework/ui/view.h"
#include "frontend/viewers/core/bitmap_plot.h"

class QPrinter;

namespace lumavert::fe {

class CCombineDlg;

class CBitmapView : public CView {
 public:
  CBitmapView();

  void OnInitialUpdate() override;
  void OnActivateView() override;
  QString GetFrameTitle() const override;

  // The plots of a PLOT or DISK object of the document, unless that object's were the last
  // loaded.
  void LoadObjectPlots(const std::string& objectName);
  // Adds the files as the open dialog returned them (see OpenedFileOrder).
  void LoadFiles(const QStringList& paths);
  // The formula combination with the view's formula and destination; shows its message.
  void Combine();
  void SaveProfile(const QString& path);
  void SaveData(const QString& path);
  void SavePicture(const QString& path);
  // Draws what the view shows into `area` of `painter`: printing regenerates the pixels from the
  // tables (a range within 1e-100 taken as flat).
  void Draw(QPainter& painter, const QRect& area, bool printing);
  void Print(QPrinter& printer);

  CBitmapPlotList& Plots() { return plots_; }
  int Shown() const { return shown_; }
  int MenuPlot() const { return menuPlot_; }
  // The plot under a view point: the shown plot, else the first whose image holds the point.
  CBitmapPlot* PlotAt(QPoint point) const;
  // Menu 147 for the menu plot, its items checked, enabled and named for it.
  QMenu* BuildContextMenu(QWidget* parent);

  std::string formula = "IX01.dat + IY01.dat";
  std::string destination = "NewMap";

  // Set by the main frame.
  std::function<void()> hidePanels;
  std::function<void(const std::string& text, int pane)> setStatusText;
  std::function<void(const std::string& path)> openReliefFile;
  std::function<void(const CDoubleTable& table)> openReliefTable;

  // The dialogs; tests replace them.
  std::function<QStringList(const QString& folder)> askOpenFiles;
  std::function<QString(const QString& title, const QString& filter, const QString& suffix,
                        const QString& folder)>
      askSaveFile;
  std::function<bool(CCombineDlg& dialog)> askCombine;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void OnFileOpen();
  void OnProfiles();
  void OnInvert();
  void OnColors();
  void OnShowmode();
  void OnRemove();
  void OnCombine();
  void OnShowAs3D();
  void OnSaveProfile();
  void OnSaveData();
  void OnSavePicture();

  void DrawAllPlots(QPainter& painter, const QRect& area, bool printing);
  void DrawSinglePlot(QPainter& painter, const QRect& area, bool printing);
  // The image, name and edge labels of `plot` fitted into `box`; the label box reaches down to
  // `labelBottom`. Returns the height of the name's line.
  int DrawPlot(QPainter& painter, CBitmapPlot& plot, const PlotRect& box, int labelBottom,
               bool printing, bool single);
  void DrawColourBarAndScale(QPainter& painter, const CBitmapPlot& plot, const QRect& area,
                             int lineHeight);
  QImage PlotImage(const CBitmapPlot& plot, bool printing) const;
  CBitmapPlot* MenuPlotOrNull() const { return plots_.GetAt(menuPlot_); }
  CBitmapPlot* TargetPlot() const { return shown_ >= 0 ? plots_.GetAt(shown_) : MenuPlotOrNull(); }
  // The document's folder; the home folder for an untitled document.
  QString DialogFolder() const;
  std::string DocumentFolder() const;
  QString AskSave(const QString& title, const QString& filter, const QString& suffix);
  void Status(const std::string& text, int pane) const;

  CBitmapPlotList plots_;
  int shown_ = -1;
  int menuPlot_ = -1;
  std::string lastObject_;
  QPoint measureStart_;
  QPoint measureLast_;
  double distance_ = 0.0;
  double startX_ = 0.0;
  double startY_ = 0.0;
  bool measuring_ = false;
  bool firstDraw_ = true;
};

}  // namespace lumavert::fe
