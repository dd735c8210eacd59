// The bitmap view as a widget on the offscreen platform: its status texts, menu commands and
// saves, with the dialogs replaced by the answers a user would give.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QMouseEvent>
#include <QPrinter>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "frontend/viewers/core/bitmap_file.h"
#include "frontend/viewers/core/bitmap_view_rules.h"
#include "frontend/viewers/ui/bitmap_view.h"
#include "frontend/viewers/ui/combine_dlg.h"
#include "frontend/viewers/ui/result_view_support.h"
#include "tests/support/box_capture.h"
#include "tests/support/qt_application.h"
#include "tests/support/temp_dir.h"
#include "tests/viewers/bmp_header.h"
#include "tests/viewers/gaussian_plot_run.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::BoxCapture;
using testing::TempDir;

// Runs the real widget with a temporary folder and hooks in place of dialogs and status bar.
// Commands and mouse events go straight to the view, and the tests read back its plots, its status
// texts and the files it wrote. A plot must have been drawn before it can be hit with the mouse,
// because its rectangle is set by drawing.
class BitmapViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Qt needs its application object before the first widget is made.
    testing::EnsureApplication();
    view = std::make_unique<CBitmapView>();
    view->resize(900, 600);
    // A view without plots asks for files when it is drawn; the empty answer keeps a real dialog
    // from stopping the test.
    view->askOpenFiles = [](const QString&) { return QStringList(); };
    // The pane is used as an index into status, so it must be 0, 1 or 2.
    view->setStatusText = [this](const std::string& text, int pane) { status[pane] = text; };
    // IX07.dat: row r (from the top) holds 10 r + c; IY07.dat: all 1.
    dir.Write("IX07.dat", "20 21 22\n10 11 12\n0 1 2\n");
    dir.Write("IY07.dat", "1 1 1\n1 1 1\n1 1 1\n");
  }

  void Load(const std::vector<std::string>& names) {
    QStringList paths;
    for (const std::string& name : names) paths << QString::fromStdString((dir / name).string());
    view->LoadFiles(paths);
    view->grab();  // draws, which places the plots
  }

  void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::NoButton) {
    // A move carries no pressed button, even in the middle of a drag, so the view has to remember
    // from the press that it is measuring.
    QMouseEvent event(type, at, view->mapToGlobal(at), button,
                      type == QEvent::MouseMove ? Qt::NoButton : button, Qt::NoModifier);
    // sendEvent delivers before it returns, so the status can be read on the next line.
    QCoreApplication::sendEvent(view.get(), &event);
  }

  // The view point at the centre of cell (row, column) of `plot`.
  static QPoint CellCentre(const CBitmapPlot& plot, int row, int column) {
    // Takes row before column like the table, while CellToPoint wants the column first. The result
    // is valid only after a draw has placed the plot.
    const ScreenPoint a = plot.CellToPoint(column, row);
    const ScreenPoint b = plot.CellToPoint(column + 1, row + 1);
    // The middle of two opposite corners keeps the point clear of cell borders, where rounding
    // could pick a neighbour.
    return QPoint((a.x + b.x) / 2, (a.y + b.y) / 2);
  }

  // Right-clicks the plot so that the menu commands act on it.
  void ChooseForMenu(const CBitmapPlot& plot) {
    Mouse(QEvent::MouseButtonPress, CellCentre(plot, 0, 0), Qt::RightButton);
  }

  // Declared before the view and therefore destroyed after it, so the files outlast the plots made
  // from them.
  TempDir dir;
  std::unique_ptr<CBitmapView> view;
  // Pane 0 holds the reading of the cell under the cursor, pane 1 the measured distance.
  std::string status[3];
};

// Plots are told apart by their names: a file whose name a plot shows already is not opened,
// and a box names it with the file shown under that name.
TEST_F(BitmapViewTest, AFileWhoseNameIsShownAlreadyIsNamedInABox) {
  Load({"IX07.dat"});
  std::filesystem::create_directories(dir / "other");
  dir.Write("other/IX07.dat", "7 7\n");
  // Captures from here on only, so the count below belongs to the second load.
  BoxCapture boxes;
  Load({"other/IX07.dat", "IY07.dat"});
  // The refused file does not stop the rest of the selection: IY07.dat is added.
  ASSERT_EQ(view->Plots().GetCount(), 2);
  EXPECT_EQ(view->Plots().FindByName("IX07.dat")->path, (dir / "IX07.dat").string());
  ASSERT_EQ(boxes.texts.size(), 1u);
  EXPECT_EQ(boxes.texts[0], "Not opened: a plot of its name is shown already.\n" +
                                (dir / "other/IX07.dat").string() +
                                " (shown: " + (dir / "IX07.dat").string() +
                                ")\nClose the shown plot to open the other file.");
  boxes.texts.clear();
  Load({"IY07.dat", "IX07.dat"});
  ASSERT_EQ(boxes.texts.size(), 1u);
  // rfind with position 0 can match only at the start, which makes this a test of the prefix. Two
  // refused files change the heading to the plural.
  EXPECT_EQ(boxes.texts[0].rfind("Not opened: plots of their names are shown already.\n", 0), 0u);
  EXPECT_EQ(view->Plots().GetCount(), 2);
}

TEST_F(BitmapViewTest, FilesOfOneDialogShowInReverseOrder) {
  dir.Write("F3.dat", "5 5\n");
  Load({"IX07.dat", "IY07.dat", "F3.dat"});
  ASSERT_EQ(view->Plots().GetCount(), 3);
  EXPECT_EQ(view->Plots().GetAt(0)->name, "F3.dat");
  EXPECT_EQ(view->Plots().GetAt(1)->name, "IY07.dat");
  EXPECT_EQ(view->Plots().GetAt(2)->name, "IX07.dat");
  Load({"IX07.dat"});  // a name shown already is skipped
  EXPECT_EQ(view->Plots().GetCount(), 3);
}

TEST_F(BitmapViewTest, StatusReadsTheCellUnderTheCursor) {
  Load({"IX07.dat"});
  const CBitmapPlot& plot = *view->Plots().GetAt(0);
  // Row 1, column 2 holds 10 * 1 + 2 = 12.
  Mouse(QEvent::MouseMove, CellCentre(plot, 1, 2));
  EXPECT_EQ(status[0], "IX07.dat 12 at (#1,#2)");
  Mouse(QEvent::MouseMove, QPoint(2, 2));
  // Away from the plots the pane is set to a blank, so an old reading does not stay.
  EXPECT_EQ(status[0], " ");
}

TEST_F(BitmapViewTest, MeasuringShowsTheDistanceInMicrometres) {
  Load({"IX07.dat"});
  CBitmapPlot& plot = *view->Plots().GetAt(0);
  // Three cells have two steps between their centres: 0.04 / 2 = 0.02 mm.
  plot.SetAxisRanges(-0.02, 0.02, -0.02, 0.02);  // mm: 20 um between cells
  Mouse(QEvent::MouseButtonPress, CellCentre(plot, 0, 0), Qt::LeftButton);
  EXPECT_EQ(status[1], "0 [um]");
  Mouse(QEvent::MouseMove, CellCentre(plot, 0, 2));
  // Two columns to the right in the same row: 2 * 20 um.
  EXPECT_EQ(status[1], "40 [um]");
  EXPECT_EQ(status[0], "IX07.dat 2 at (x:0.02,y:0.02)");
  Mouse(QEvent::MouseButtonRelease, CellCentre(plot, 0, 2), Qt::LeftButton);
  ASSERT_TRUE(plot.profilePoint.has_value());
  // Releasing the button leaves the profile point at the last cell, written as column 2, row 0.
  EXPECT_EQ(*plot.profilePoint, (PlotCell{2, 0}));
}

TEST_F(BitmapViewTest, ContextMenuFollowsThePlot) {
  Load({"IX07.dat"});
  ChooseForMenu(*view->Plots().GetAt(0));
  EXPECT_EQ(view->MenuPlot(), 0);
  // Plots start in grey, so one toggle turns the colours on and the menu then offers the way back
  // as "Greyscaled".
  view->OnCmdMsg(kIdColors);
  view->OnCmdMsg(kIdProfiles);
  // Built without a parent, so the test owns the menu and must delete it.
  std::unique_ptr<QMenu> menu(view->BuildContextMenu(nullptr));
  std::vector<std::string> texts;
  for (QAction* action : menu->actions()) {
    if (!action->isSeparator()) texts.push_back(action->text().toStdString());
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"Profiles", "Invert", "Greyscaled", "Show only this",
                                             "Combine ...", "Show as 3D", "Save profile ...",
                                             "Save data ...", "Save picture ...", "Remove"}));
  EXPECT_TRUE(menu->actions()[0]->isChecked());
  // Separators count in actions() but are left out of texts, so the seventh text stands at index 7
  // here.
  EXPECT_TRUE(menu->actions()[7]->isEnabled());  // Save profile, with profiles on
  view->OnCmdMsg(kIdShowmode);
  EXPECT_EQ(view->Shown(), 0);
  // An existing menu keeps its old texts; the new mode shows only in one built afterwards.
  menu.reset(view->BuildContextMenu(nullptr));
  EXPECT_EQ(menu->actions()[3]->text(), "Show all");
  EXPECT_FALSE(menu->actions().back()->isEnabled());
  // The command checks the mode by itself, so it is refused even when it does not come through the
  // disabled menu entry.
  view->OnCmdMsg(kIdRemove);  // not while one plot is shown
  EXPECT_EQ(view->Plots().GetCount(), 1);
  view->OnCmdMsg(kIdShowmode);
  view->OnCmdMsg(kIdRemove);
  EXPECT_EQ(view->Plots().GetCount(), 0);
}

TEST_F(BitmapViewTest, CombineMakesTheCellSumsAndRefusesUnknownNames) {
  Load({"IX07.dat", "IY07.dat"});
  view->formula = "IX07.dat + IY07.dat";
  view->destination = "NewMap";
  // Works from the view's formula and destination as they stand, without opening the dialog.
  view->Combine();
  const CBitmapPlot* sum = view->Plots().FindByName("NewMap");
  ASSERT_NE(sum, nullptr);
  EXPECT_EQ(sum->table.GetAt(0, 0), 1.0);
  // Row 2, column 2 is 22 in the first file and 1 in the second.
  EXPECT_EQ(sum->table.GetAt(2, 2), 23.0);
  // A copy taken before the failing formula, which has the same destination.
  const CDoubleTable before = sum->table;
  BoxCapture boxes;
  view->formula = "IX07.dat + IQ07.dat";
  view->Combine();
  EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Unknown bitmap: IQ07.dat"}));
  EXPECT_EQ(view->Plots().FindByName("NewMap")->table, before);
}

TEST_F(BitmapViewTest, CombineDialogKeepsWhatWasEntered) {
  Load({"IX07.dat"});
  // The checks inside run when the command opens the dialog: it must arrive with the defaults.
  // Returning true counts as the user's OK.
  view->askCombine = [](CCombineDlg& dialog) {
    EXPECT_EQ(dialog.destination, "NewMap");
    EXPECT_EQ(dialog.formula, "IX01.dat + IY01.dat");
    dialog.formula = "IX07.dat * 2";
    dialog.destination = "Twice";
    return true;
  };
  view->OnCmdMsg(kIdCombine);
  EXPECT_EQ(view->formula, "IX07.dat * 2");
  ASSERT_NE(view->Plots().FindByName("Twice"), nullptr);
  // Cell (2, 1) holds 21 in the file, doubled to 42.
  EXPECT_EQ(view->Plots().FindByName("Twice")->table.GetAt(2, 1), 42.0);
}

TEST_F(BitmapViewTest, SaveDataKeepsTheFilesRowOrder) {
  Load({"IX07.dat"});
  ChooseForMenu(*view->Plots().GetAt(0));
  view->askSaveFile = [this](const QString& title, const QString&, const QString& suffix,
                             const QString&) {
    EXPECT_EQ(title, "Save plot as DAT.");
    EXPECT_EQ(suffix, "dat");
    return QString::fromStdString((dir / "out.dat").string());
  };
  view->OnCmdMsg(kIdSaveData);
  // The table has the file's last line in row 0, so this order shows that the rows were turned
  // back on saving.
  EXPECT_EQ(dir.Read("out.dat"), "20 21 22 \r\n10 11 12 \r\n0 1 2 \r\n");
}

TEST_F(BitmapViewTest, SavePictureWritesThePlotInTheScreensDepth) {
  Load({"IX07.dat"});
  ChooseForMenu(*view->Plots().GetAt(0));
  // Turns the colours on, so that the largest value is red and a mix-up of the colour bytes would
  // show.
  view->OnCmdMsg(kIdColors);
  const std::string path = (dir / "plot.bmp").string();
  view->askSaveFile = [&](const QString&, const QString&, const QString&, const QString&) {
    return QString::fromStdString(path);
  };
  view->OnCmdMsg(kIdSavePicture);
  QImageReader reader(QString::fromStdString(path));
  const QImage image = reader.read();
  ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
  // The 3 x 3 table is padded to an even size, and the padding is saved with it.
  EXPECT_EQ(image.size(), QSize(4, 4));
  // The bit count in the file's header: the screen's depth, as the picture on screen has it.
  const int bitCount = testing::BmpBitCount(path);
  EXPECT_EQ(bitCount, ScreenBitCount());
  EXPECT_TRUE(bitCount == 24 || bitCount == 32) << bitCount;
  EXPECT_EQ(image.pixel(2, 2), qRgb(255, 0, 0));  // 22, the largest value: the palette's top
  const Rgb bottom = view->Plots().GetAt(0)->Palette().front();
  EXPECT_EQ(image.pixel(0, 0), qRgb(bottom.red, bottom.green, bottom.blue));  // the smallest value
}

TEST(SavedPictureDepth, FollowsTheScreen) {
  EXPECT_EQ(ScreenPictureBitCount(32), 32);
  EXPECT_EQ(ScreenPictureBitCount(24), 24);
  // A depth that is neither 24 nor 32 falls back to 24, since the encoder refuses 16 bits.
  EXPECT_EQ(ScreenPictureBitCount(16), 24);
  BitmapPicture indexed;
  indexed.width = 2;
  indexed.height = 1;
  // Palette indices: the first pixel takes entry 1, the second entry 0.
  indexed.bits = {1, 0};
  indexed.palette = {Rgb{1, 2, 3}, Rgb{10, 20, 30}};
  const BitmapPicture deep = ConvertPicture(indexed, 32);
  EXPECT_EQ(deep.bitCount, 32);
  // Bytes go out as blue, green, red and a zero, so {10, 20, 30} becomes 30, 20, 10, 0.
  EXPECT_EQ(deep.bits, (std::vector<std::uint8_t>{30, 20, 10, 0, 3, 2, 1, 0}));
  const BitmapPicture rgb = ConvertPicture(indexed, 24);
  EXPECT_EQ(rgb.bits, (std::vector<std::uint8_t>{30, 20, 10, 3, 2, 1}));
  EXPECT_EQ(EncodeBitmapFile(rgb).size(), 14u + 40u + 8u);  // one row of 6 bytes padded to 8
}

TEST_F(BitmapViewTest, ShowAs3DPassesTheFileOrTheFormulasTable) {
  Load({"IX07.dat"});
  std::string file;
  int tableRows = 0;
  view->openReliefFile = [&](const std::string& path) { file = path; };
  view->openReliefTable = [&](const CDoubleTable& table) { tableRows = table.GetRows(); };
  ChooseForMenu(*view->Plots().GetAt(0));
  view->OnCmdMsg(kIdShowAs3D);
  // A plot loaded from a file hands over its path, and the relief view can read the file itself.
  EXPECT_EQ(file, (dir / "IX07.dat").string());
  view->formula = "IX07.dat * 2";
  view->Combine();
  // The new plot has no rectangle until it is drawn, and the right click below needs one.
  view->grab();
  ChooseForMenu(*view->Plots().FindByName("NewMap"));
  view->OnCmdMsg(kIdShowAs3D);
  // A computed plot has no path, so its table is passed instead, with all three rows.
  EXPECT_EQ(tableRows, 3);
}

TEST_F(BitmapViewTest, AnEmptyViewAsksForFilesOnceByItself) {
  int asked = 0;
  view->askOpenFiles = [&](const QString& folder) {
    ++asked;
    EXPECT_EQ(folder, QDir::homePath());  // an untitled document has no folder
    return QStringList();
  };
  view->grab();
  // Runs whatever the draw has queued; without it a delayed question would not be counted.
  QCoreApplication::processEvents();
  // The view is still empty after the first answer, so this second draw would ask again if nothing
  // remembered the first.
  view->grab();
  QCoreApplication::processEvents();
  EXPECT_EQ(asked, 1);
}

// Printing draws the plots on the page and leaves the screen's placement for the mouse.
TEST_F(BitmapViewTest, PrintsToAPageAndKeepsTheScreenPlacement) {
  Load({"IX07.dat", "IY07.dat"});
  // A copy of the rectangle, because printing places the same plots on a page of another size.
  const PlotRect onScreen = view->Plots().GetAt(0)->drawn;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString((dir / "plots.pdf").string()));
  view->Print(printer);
  EXPECT_EQ(view->Plots().GetAt(0)->drawn, onScreen);
  // A rough check that the page holds more than an empty frame would need.
  EXPECT_GT(std::filesystem::file_size(dir / "plots.pdf"), 1000u);
}

// A real run's intensity plot, in the grid beside its inverted colour copy, and enlarged with its
// colour bar and scale.
TEST_F(BitmapViewTest, ShowsARealRun) {
  ASSERT_EQ(RunGaussianPlot(dir), 0);
  Load({"W1/IX07.DAT"});
  CBitmapPlot& plot = *view->Plots().GetAt(0);
  plot.SetAxisRanges(-0.02, 0.02, -0.02, 0.02);
  view->formula = "IX07.DAT";
  view->destination = "Copy";
  view->Combine();
  CBitmapPlot& copy = *view->Plots().FindByName("Copy");
  copy.SetAxisRanges(-0.02, 0.02, -0.02, 0.02);
  copy.grey = false;
  copy.invert = true;
  // The inverted pixels have to be built again before the grab.
  copy.BuildBitmap();
  const QImage grid = view->grab().toImage();
  testing::SaveScreenshot(*view, "bitmap_view_grid");
  EXPECT_EQ(plot.drawn.Width(), plot.drawn.Height());
  // The largest cell is white on the grey scale.
  int peakRow = 0, peakColumn = 0;
  // Exact equality is sound here, as the maximum is the value of one of these cells. If several
  // cells share it, the last one is kept.
  for (int i = 0; i < plot.table.GetRows(); ++i)
    for (int j = 0; j < plot.table.GetCols(); ++j)
      if (plot.table.GetAt(i, j) == plot.Maximum()) peakRow = i, peakColumn = j;
  const QPoint middle = CellCentre(plot, peakRow, peakColumn);
  // The maximum gets pixel 255, and in grey that entry is white.
  EXPECT_EQ(grid.pixel(middle), qRgb(255, 255, 255));

  ChooseForMenu(plot);
  view->OnCmdMsg(kIdProfiles);
  // The release alone sets the profile point, so the enlarged view has its profiles through the
  // peak.
  Mouse(QEvent::MouseButtonRelease, middle, Qt::LeftButton);
  view->OnCmdMsg(kIdShowmode);
  view->grab();
  testing::SaveScreenshot(*view, "bitmap_view_single");
  // In a view 600 pixels high, a plot shown alone must fill well over half the height.
  EXPECT_GT(plot.drawn.Height(), 400);
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
