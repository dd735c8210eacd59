// The system view's two ray dialogs on the offscreen platform: the initial rays dialog (Add,
// Delete, in-place edits, Trace, Store and Load through its file hooks) and the ray hits dialog
// (readout, nearest hit, title and range, zooming by a drag and undoing it by a click), on rays
// traced through a focusing singlet of the test surface models.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frontend/scene/core/ray.h"
#include "frontend/scene/core/ray_tracer.h"
#include "frontend/workbench/core/ray_hits_graph.h"
#include "frontend/workbench/ui/initial_rays_dlg.h"
#include "frontend/workbench/ui/ray_hits_dlg.h"
#include "tests/support/model_test_support.h"
#include "tests/support/qt_application.h"
#include "tests/support/ray_list_values.h"
#include "tests/support/system_test_support.h"
#include "tests/support/temp_dir.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using lumavert::testing::TempDir;
using testing::EnsureApplication;
using testing::MessageBoxCapture;
using testing::SaveScreenshot;
using testing::TestSystem;

using Values = testing::RayValues;
using testing::ValuesOf;

// Made before the widgets of a fixture: they need the application.
struct ApplicationFirst {
  // Members are built in the order of their declaration, so a fixture that declares this one first
  // has its QApplication before the constructor of a widget member runs. Qt aborts when a widget
  // is made without one.
  ApplicationFirst() { EnsureApplication(); }
};

// A widget standing for the system view: it counts its paints.
class PaintCounter : public QWidget {
 public:
  // Tests set this to 0 just before an action, since showing the window has already painted it.
  int paints = 0;

 protected:
  // Nothing is drawn, only counted. A test that reads the count straight after a click, without
  // processing events, sees just the paints made during the click itself.
  void paintEvent(QPaintEvent*) override { ++paints; }
};

// The focusing singlet: a plano-convex lens (radius 50, thickness 5, index 1.5) with the
// destination in its back focal plane, 5 + 100 - 100/3 · 5/50 behind the first vertex.
void BuildSinglet(TestSystem& system) {
  // The order of the three Add calls matters: later tests read the front face at index 1 of the
  // list and the destination at index 3, behind an object that already stands at index 0.
  system.Add(system.models.glass, {{"SSHAPE", "Spherical"},
                                   {"RC", "50"},
                                   {"RAPERT", "20"},
                                   {"MEDIUM", "Homo"},
                                   {"NREFRACT", "1.5"}});
  // The flat rear face stands at z = 5, which gives the lens its thickness.
  system.Add(system.models.glass,
             {{"SSHAPE", "Flat"}, {"VCZ", "5"}, {"RAPERT", "20"}, {"MEDIUM", "Free"}});
  // The focal length is 50 / (1.5 - 1) = 100, and the focus lies 100 - 5 / 1.5 = 96.6667 behind
  // the rear face, so the plane stands at 101.6667. std::to_string writes six decimals,
  // "101.666667", which is within 1e-6 of the exact value.
  system.Add(system.models.destination,
             {{"VCZ", std::to_string(5.0 + 100.0 - 10.0 / 3.0)}, {"RAPERT", "20"}});
}

// Dialog and test share one ray list through a pointer. A test that changes the list itself must
// call FillRows before it selects or edits rows, because the table does not follow the list on its
// own.
class InitialRaysDialog : public ::testing::Test {
 protected:
  // The list and the folder hook are set before Create, because the dialog asks for the folder
  // when it shows and then decides whether Load and Store are on.
  InitialRaysDialog() {
    dialog.SetRays(&rays);
    // The lambda reads the member at the time of the call, so a test can change the folder later.
    // The dialog notices at its next show, not at once.
    dialog.activeDocumentFolder = [this] { return folder; };
    owner.resize(100, 100);
    owner.show();
    // A window that is not yet exposed gets no paint events, and the paint counts of the Trace
    // test would then mean nothing.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&owner, 30000));
    dialog.Create(&owner);
  }

  // The text must match exactly. A button that is not found is recorded as a failure with its
  // name, and the result is null.
  QPushButton* Button(const QString& text) {
    for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
      if (b->text() == text) return b;
    }
    ADD_FAILURE() << "no button " << text.toStdString();
    return nullptr;
  }

  // The old selection is cleared once, before the loop. Each step then adds a row with Select and
  // without Clear, so {0, 2} ends with both rows selected. The Rows flag widens the index in
  // column 0 to its whole row.
  void SelectRows(std::initializer_list<int> rows) {
    dialog.listCtrl()->clearSelection();
    for (int row : rows) {
      dialog.listCtrl()->selectionModel()->select(
          dialog.listCtrl()->model()->index(row, 0),
          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
  }

  std::string Cell(int row, int column) {
    const QTableWidgetItem* item = dialog.listCtrl()->item(row, column);
    return item != nullptr ? item->text().toStdString() : "<none>";
  }

  // Edits a cell as the user does: the editor opens on it, takes the text and closes with Enter.
  void EditCell(int row, int column, const QString& text) {
    CRayListCtrl* list = dialog.listCtrl();
    // The steps follow those of a user: focus, open the editor, type, press Enter. The item must
    // exist, so the rows have to be filled before.
    list->setFocus();
    list->editItem(list->item(row, column));
    // Qt's item views make a cell's editor as a child of the viewport, not of the table itself.
    auto* editor = list->viewport()->findChild<QLineEdit*>();
    // A fatal assertion leaves only this helper; the calling test goes on with its next line.
    ASSERT_NE(editor, nullptr);
    editor->setText(text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The editor commits its text after the key, and the rows are filled again after that.
    QApplication::processEvents();
    // The second pass handles events that were posted while the first one ran.
    QApplication::processEvents();
    // processEvents leaves deferred deletions in the queue when no event loop runs, so they are
    // sent by hand. Otherwise the next EditCell could find the old editor under the viewport and
    // type into that.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // the closed editor goes
  }

  // The order of these members is a rule. The application comes before the widgets, and the dialog
  // comes after the list and the owner it is given, so it is destroyed while both still exist.
  ApplicationFirst application;
  CRayList rays;
  PaintCounter owner;
  CInitialRaysDlg dialog;
  // An empty optional stands for no active document window, which turns Load and Store off. The
  // value "/" keeps them on by default.
  std::optional<std::string> folder = std::string("/");
};

// The order of the headings fixes the column numbers used in the other tests: 1 is THETA, 3 is x
// and 5 is z.
TEST_F(InitialRaysDialog, ShowsTitleColumnsAndInitialChangeByValues) {
  EXPECT_EQ(dialog.windowTitle(), "Ray Tracer: Initial Rays");
  EXPECT_TRUE(dialog.IsCreated());
  const QStringList headings = {"Nr", "THETA", "PHI", "x", "y", "z"};
  for (int c = 0; c < 6; ++c) {
    EXPECT_EQ(dialog.listCtrl()->horizontalHeaderItem(c)->text(), headings[c]);
  }
  // The fields run x, y, z, THETA, PHI, unlike the columns, which put the angles first. The
  // default shift is therefore 1 along x.
  const QStringList values = {"1", "0", "0", "0", "0"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(dialog.changeByField(i)->text(), values[i]);
}

// With no ray to start from, the first Add makes a ray from the shift alone, x = 1. The second
// starts from that ray and adds the shift again, x = 2.
TEST_F(InitialRaysDialog, AddOnAnEmptyListMakesTheShiftThenItsCopy) {
  Button("Add")->click();
  Button("Add")->click();
  EXPECT_EQ(ValuesOf(rays), (std::vector<Values>{{1, 0, 0, 0, 0}, {2, 0, 0, 0, 0}}));
  ASSERT_EQ(dialog.listCtrl()->rowCount(), 2);
  // The numbers in the first column count from 0, so the second row shows 1.
  EXPECT_EQ(Cell(1, 0), "1");
  EXPECT_EQ(Cell(1, 3), "2");
}

// Each selected ray gets a shifted copy directly behind it: 0 + 1 = 1 behind the first ray and 20
// + 1 = 21 behind the third. The ray at 10 is not selected and gets none.
TEST_F(InitialRaysDialog, AddWithRowsZeroAndTwoSelectedAddsBehindEach) {
  for (double x : {0.0, 10.0, 20.0}) rays.Append(std::make_unique<CRay>(x, 0, 0, 0, 0));
  dialog.listCtrl()->FillRows();
  // Blanks around the number are accepted. Field 1 is y, and field 4 below is PHI.
  dialog.changeByField(1)->setText(QStringLiteral(" 0.5 "));
  dialog.changeByField(4)->setText(QStringLiteral("90"));
  SelectRows({0, 2});
  Button("Add")->click();
  EXPECT_EQ(ValuesOf(rays), (std::vector<Values>{{0, 0, 0, 0, 0},
                                                 {1, 0.5, 0, 0, 90},
                                                 {10, 0, 0, 0, 0},
                                                 {20, 0, 0, 0, 0},
                                                 {21, 0.5, 0, 0, 90}}));
  EXPECT_EQ(dialog.listCtrl()->rowCount(), 5);
  // The first copy takes row 1 and pushes the ray at 20 from row 2 to row 3, so its own copy lands
  // in row 4. The selection moves from the source rays to the new ones.
  EXPECT_EQ(dialog.listCtrl()->SelectedRows(), (std::vector<int>{1, 4})) << "the rays made";
  SaveScreenshot(dialog, QStringLiteral("initial_rays"));
}

// A change-by field must hold a number and nothing else, so "2x" is refused as a whole and one
// message is shown. A table cell is read more loosely, as the edit test shows with "30deg".
TEST_F(InitialRaysDialog, AChangeByFieldWithoutANumberAddsNothing) {
  MessageBoxCapture boxes;
  dialog.changeByField(2)->setText(QStringLiteral("2x"));
  Button("Add")->click();
  EXPECT_EQ(rays.GetCount(), 0);
  EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Please enter a number."}));
  // Field 2 is z. The refused text leaves its shift at 0 and does not turn into 2.
  EXPECT_EQ(dialog.GetChangeBy().dz, 0.0);
}

// Two rows that are not neighbours test the order of removal. If row 1 went first and the old
// index 3 were then used, the list would hold only 0, 2 and 3, and the ray at 3 would be missed.
TEST_F(InitialRaysDialog, DeleteButtonAndKeyRemoveTheSelectedRays) {
  for (double x : {0.0, 1.0, 2.0, 3.0}) rays.Append(std::make_unique<CRay>(x, 0, 0, 0, 0));
  dialog.listCtrl()->FillRows();
  SelectRows({1, 3});
  Button("Delete")->click();
  EXPECT_EQ(ValuesOf(rays), (std::vector<Values>{{0, 0, 0, 0, 0}, {2, 0, 0, 0, 0}}));
  SelectRows({0});
  QTest::keyClick(dialog.listCtrl(), Qt::Key_Delete);
  EXPECT_EQ(ValuesOf(rays), (std::vector<Values>{{2, 0, 0, 0, 0}}));
  // The remaining ray was last in row 1 and is numbered 0 again, so the rows are refilled after
  // the key as well.
  EXPECT_EQ(Cell(0, 0), "0");
}

// The ray is made as x, y, z, THETA, PHI = 1, 2, 3, 4, 5. Column 1 sets THETA to 30 from the
// number at the start of "30deg", column 5 sets z to -7.5, and the empty text in column 3 leaves x
// at 1.
TEST_F(InitialRaysDialog, EditedCellsChangeTheirRayAndAnEmptyEditNothing) {
  rays.Append(std::make_unique<CRay>(1, 2, 3, 4, 5));
  dialog.listCtrl()->FillRows();
  EditCell(0, 1, QStringLiteral("30deg"));
  EditCell(0, 5, QStringLiteral("-7.5"));
  EditCell(0, 3, QString());
  EXPECT_EQ(ValuesOf(rays), (std::vector<Values>{{1, 2, -7.5, 30, 5}}));
  EXPECT_EQ(Cell(0, 1), "30");
  EXPECT_EQ(Cell(0, 3), "1") << "the empty cell shows its value again";
  // The number comes from the position in the list, so its cell does not open for editing.
  EXPECT_FALSE(dialog.listCtrl()->item(0, 0)->flags() & Qt::ItemIsEditable);
}

TEST_F(InitialRaysDialog, TraceWithoutSelectionOnlyRedrawsTheView) {
  TestSystem system;
  BuildSinglet(system);
  // The tracer holds a pointer to the surfaces, so the system must live as long as the clicks on
  // Trace below.
  dialog.GetTracer().objects = &system.list;
  // Both rays start at z = -10, in front of the lens, and run parallel to the axis at a height of
  // 5, well within the aperture radius of 20.
  rays.Append(std::make_unique<CRay>(0, 5, -10, 0, 0));
  rays.Append(std::make_unique<CRay>(0, -5, -10, 0, 0));
  dialog.listCtrl()->FillRows();
  owner.paints = 0;
  Button("Trace")->click();
  EXPECT_EQ(owner.paints, 1);
  // A traced ray has child rays. With no row selected the view is still painted once, but the ray
  // has no child.
  EXPECT_EQ(rays.GetAt(0)->GetFirstChild(), nullptr);
  // With row 1 selected, only that ray is traced, and the first one stays without children.
  SelectRows({1});
  Button("Trace")->click();
  EXPECT_EQ(owner.paints, 2);
  EXPECT_EQ(rays.GetAt(0)->GetFirstChild(), nullptr);
  EXPECT_NE(rays.GetAt(1)->GetFirstChild(), nullptr);
}

// Closing only hides the dialog. The same widgets come back at the next Create, so the 3 typed
// into the x field is still there. The Escape key hides it in the same way.
TEST_F(InitialRaysDialog, CloseHidesAndCreateShowsTheSameDialogAgain) {
  rays.Append(std::make_unique<CRay>(1, 0, 0, 0, 0));
  dialog.changeByField(0)->setText(QStringLiteral("3"));
  Button("Close")->click();
  EXPECT_FALSE(dialog.isVisible());
  dialog.Create(&owner);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.changeByField(0)->text(), "3");
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_FALSE(dialog.isVisible());
}

TEST_F(InitialRaysDialog, StoreThenLoadRestoresTheListAndSkipsAPlusSignLine) {
  TempDir dir;
  folder = dir.path().string();
  // These values are exact in binary and short in decimal, so the rays read back can be compared
  // for equality without a tolerance.
  for (const Values& v : std::vector<Values>{{0.5, -1, 2, 10, 90}, {3, 4, -10, 0.25, 180}}) {
    rays.Append(std::make_unique<CRay>(v.x, v.y, v.z, v.theta, v.phi));
  }
  const std::vector<Values> stored = ValuesOf(rays);
  std::vector<FileChoice> asked;
  const std::string path = (dir / "rays.ray").string();
  // The hook takes the place of the file dialog. It notes each question and gives the same path
  // both times, so Load reads the file that Store wrote.
  dialog.chooseFile = [&](QWidget*, const FileChoice& choice) {
    asked.push_back(choice);
    return QString::fromStdString(path);
  };
  dialog.Create(&owner);  // the folder is asked again when the dialog shows
  dialog.storeButton()->click();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].title, "Store Rays to File");
  EXPECT_TRUE(asked[0].save);
  EXPECT_EQ(asked[0].defaultSuffix, "ray");
  EXPECT_EQ(asked[0].folder.toStdString(), *folder);

  // The list is emptied first; otherwise a Load that did nothing would pass the comparison with
  // the stored rays.
  dialog.listCtrl()->selectAll();
  dialog.OnDelete();
  ASSERT_EQ(rays.GetCount(), 0);
  dialog.loadButton()->click();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].title, "Load Rays from File");
  EXPECT_FALSE(asked[1].save);
  EXPECT_EQ(ValuesOf(rays), stored);
  EXPECT_EQ(dialog.listCtrl()->rowCount(), 2);

  // The line that begins with "+1" gives no ray, while ".5" is read as 0.5, and the blank and
  // carriage return at the end of a line do no harm. One ray is left, not three, so Load replaces
  // the two rays in the list and does not append to them.
  dir.Write("rays.ray", "+1 0 -10 0 0 \r\n.5 0 -10 10 90 \r\n");
  dialog.loadButton()->click();
  EXPECT_EQ(ValuesOf(rays), (std::vector<Values>{{0.5, 0, -10, 10, 90}}));
  EXPECT_EQ(Cell(0, 3), "0.5");
}

// The old rays must still be there after a failed open, so the list may not be emptied before the
// file is open. The message names the full path.
TEST_F(InitialRaysDialog, AFileThatCannotBeOpenedLeavesTheRaysAndSaysSo) {
  TempDir dir;
  rays.Append(std::make_unique<CRay>(1, 2, 3, 4, 5));
  const std::string missing = (dir / "missing.ray").string();
  dialog.chooseFile = [&](QWidget*, const FileChoice&) { return QString::fromStdString(missing); };
  MessageBoxCapture boxes;
  dialog.loadButton()->click();
  EXPECT_EQ(ValuesOf(rays), (std::vector<Values>{{1, 2, 3, 4, 5}}));
  EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Can't open file " + missing}));
}

TEST_F(InitialRaysDialog, WithoutAnActiveDocumentWindowLoadAndStoreAreOffAndDoNothing) {
  folder.reset();
  // The buttons are set when the dialog shows, so it is hidden and created again after each change
  // of the folder.
  dialog.hide();
  dialog.Create(&owner);
  EXPECT_FALSE(dialog.loadButton()->isEnabled());
  EXPECT_FALSE(dialog.storeButton()->isEnabled());
  int asked = 0;
  dialog.chooseFile = [&](QWidget*, const FileChoice&) {
    ++asked;
    return QString();
  };
  // A disabled button ignores clicks, so the handlers are called directly. They have to check for
  // the folder themselves and return before they ask for a file.
  dialog.OnStore();
  dialog.OnLoad();
  EXPECT_EQ(asked, 0);
  folder = std::string("/");
  dialog.hide();
  dialog.Create(&owner);
  EXPECT_TRUE(dialog.loadButton()->isEnabled());
}

// The fixture is not used here, because its constructor gives the dialog an owner and a folder
// hook. With neither of them set, the buttons must be off.
TEST(InitialRaysDialogAlone, WithoutAMainWindowLoadAndStoreAreOff) {
  EnsureApplication();
  CRayList rays;
  CInitialRaysDlg dialog;
  dialog.SetRays(&rays);
  dialog.Create(nullptr);
  EXPECT_FALSE(dialog.loadButton()->isEnabled());
  EXPECT_FALSE(dialog.storeButton()->isEnabled());
}

// ---- ray hits ----

void SendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
  // In Qt a move event is caused by no button, while a press or release names the one that
  // changed. The buttons argument is the state after the event, so a release of the left button is
  // sent with NoButton.
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, buttons,
                    Qt::NoModifier);
  // sendEvent delivers at once, so the effect can be checked on the next line, and the event may
  // live on the stack.
  QApplication::sendEvent(widget, &event);
}

// The hits graph as the system view fills it: the hit points as red circles of size 5 without
// a line, and the aperture's circle of 30 points; axes on, frame off.
void FillHitsGraph(CGraph& graph, const std::vector<const CRay*>& hits, double aperture) {
  // A test may fill the same graph twice, so the old curves go first. With no hits the point curve
  // stays empty, and the aperture's circle alone gives the graph its extent.
  graph.RemoveAllCurves();
  CKurve* points = graph.AddCurve();
  for (const CRay* hit : hits) {
    points->GetXSet().Add(hit->hitX);
    points->GetYSet().Add(hit->hitY);
  }
  points->lineWidth = 0;
  points->pointType = 8;
  points->pointSize = 5;
  points->pointFillColour = {255, 0, 0};
  CKurve* circle = graph.AddCurve();
  for (int k = 0; k < 30; ++k) {
    // The step is 1/29 of a turn for 30 points, so the last point, k = 29, falls on the first one
    // at (0, aperture) and closes the circle.
    circle->GetXSet().Add(aperture * std::sin(k * 2 * M_PI / 29));
    circle->GetYSet().Add(aperture * std::cos(k * 2 * M_PI / 29));
  }
  circle->lineWidth = 1;
  circle->pointType = 0;
  graph.axes = true;
  graph.frame = false;
}

// The order of calls is the same in most tests here: set the surface name and the hits, fill the
// graph, then show and draw. Title and range are made from what is there at that moment. After a
// later change a test calls Refresh.
class RayHitsDialog : public ::testing::Test {
 protected:
  // A fixed size keeps the scale between graph units and pixels the same from run to run, which
  // the tolerances of the tests depend on.
  RayHitsDialog() { dialog.resize(560, 400); }

  // Shows the dialog and paints it once, so the graph knows its pixels.
  void ShowAndDraw() {
    dialog.Create();
    // grab paints the frame at once into a pixmap. PixelOf is of use only after this, since the
    // graph learns its pixel area while painting.
    dialog.graphFrame()->grab();
  }

  // Rounding to whole pixels moves the point by up to half a pixel in each direction, so a
  // position read back from the mouse is compared with a tolerance.
  QPoint PixelOf(double x, double y) {
    const GraphPoint p = dialog.GetGraph().WorldToPixel(x, y);
    return QPoint(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
  }

  std::string Field(RayHitsField which) { return dialog.field(which)->text().toStdString(); }

  ApplicationFirst application;
  CRayHitsDlg dialog;
};

TEST_F(RayHitsDialog, WithoutHitsEveryRayFieldShowsZeroAndTheCursorItsPosition) {
  dialog.surfaceName = "Glass_1";
  FillHitsGraph(dialog.GetGraph(), {}, 10);
  ShowAndDraw();
  EXPECT_EQ(dialog.windowTitle(), "Surface: Glass_1 Hits: 0 ");
  SendMouse(dialog.graphFrame(), QEvent::MouseMove, PixelOf(1.5, -1.5), Qt::NoButton);
  // The loop relies on the ray and surface fields being consecutive in the enum, with the two
  // cursor fields outside this range.
  for (int f = kHitRayX; f <= kHitSurfaceY; ++f) {
    EXPECT_EQ(Field(static_cast<RayHitsField>(f)), "0") << f;
  }
  EXPECT_NEAR(dialog.GetCursorX(), 1.5, 0.1);
  EXPECT_EQ(Field(kHitCursorX), FormatHitValue(dialog.GetCursorX()));
  // The eight characters are a sign or blank, two digits, the point and four decimals, as in "
  // 01.5000".
  EXPECT_EQ(Field(kHitCursorX).size(), 8u);
  EXPECT_EQ(Field(kHitCursorY).substr(0, 3), "-01");
}

// The rays' own values differ from their hit points, so a mix-up of the two groups of fields would
// show. For a the ray fields give 1.5 and -1.5, while the surface fields give 2 and 2.
TEST_F(RayHitsDialog, TheNearestHitIsShownInTheFormatOfTheFields) {
  CRay a(1.5, -1.5, 123.456, 0, 0);
  a.hitX = 2, a.hitY = 2;
  CRay b(7, 7, 7, 7, 7);  // as near to the cursor as a, but later in the list
  b.hitX = -2, b.hitY = 2;
  CRay c(9, 9, 9, 9, 9);
  c.hitX = 0, c.hitY = -8;
  const std::vector<const CRay*> hits = {&a, &b, &c};
  dialog.surfaceName = "Glass_2";
  dialog.SetHits(hits);
  FillHitsGraph(dialog.GetGraph(), hits, 10);
  ShowAndDraw();
  EXPECT_EQ(dialog.windowTitle(), "Surface: Glass_2 Hits: 3 ");
  // From (0, 2) both a and b are 2 away and c is 10 away. The result points into the dialog's own
  // hits, so it is compared by address.
  EXPECT_EQ(dialog.FindNearestHit(0, 2), &dialog.GetHits()[0]) << "a tie keeps the first";
  SendMouse(dialog.graphFrame(), QEvent::MouseMove, PixelOf(1.5, 2), Qt::NoButton);
  EXPECT_EQ(Field(kHitRayX), " 01.5000");
  EXPECT_EQ(Field(kHitRayY), "-01.5000");
  // Two digits before the point are a minimum: 123.456 takes three and makes the text one
  // character longer.
  EXPECT_EQ(Field(kHitRayZ), " 123.4560");
  EXPECT_EQ(Field(kHitSurfaceX), " 02.0000");
  // The cursor at (0.5, -7) is about 1.1 from c and more than 9 from the other two, so the fields
  // change to c's values.
  SendMouse(dialog.graphFrame(), QEvent::MouseMove, PixelOf(0.5, -7), Qt::NoButton);
  EXPECT_EQ(Field(kHitRayTheta), " 09.0000");
  EXPECT_EQ(Field(kHitSurfaceY), "-08.0000");
}

TEST_F(RayHitsDialog, ItKeepsTheHitsWhenTheirRaysAreTracedAgain) {
  auto ray = std::make_unique<CRay>(1, 2, 3, 4, 5);
  ray->hitX = 1;
  std::vector<const CRay*> hits = {ray.get()};
  dialog.SetHits(hits);
  FillHitsGraph(dialog.GetGraph(), hits, 10);
  ShowAndDraw();
  // The pointer in hits dangles from here on. The z of 3 can still be shown only because SetHits
  // copied the values.
  ray.reset();  // a new trace destroys the old trees
  SendMouse(dialog.graphFrame(), QEvent::MouseMove, PixelOf(1, 0), Qt::NoButton);
  EXPECT_EQ(Field(kHitRayZ), " 03.0000");
}

// A destination has no aperture to outline: its graph is symmetric only when "Dest" stands after
// the name's first character. An outlined aperture, centred on the axes, always is.
TEST_F(RayHitsDialog, ADestinationAfterTheFirstCharacterGetsASymmetricRange) {
  CRay a(0, 0, 0, 0, 0);
  a.hitX = 1, a.hitY = 3;
  dialog.SetHits({&a});
  FillRayHitsGraph(dialog.GetGraph(), {&a}, HitsAperture{});
  dialog.surfaceName = "Destination_1";
  dialog.Refresh();
  // The window is copied, because each Refresh below changes the graph's own.
  const WorldWindow fitted = dialog.GetGraph().window;
  // The name starts with "Dest", which does not count. The range is fitted around the single hit
  // at x = 1 and is not centred on 0.
  EXPECT_NE(fitted.xmin, -fitted.xmax) << "fitted with a margin";
  FillHitsGraph(dialog.GetGraph(), {&a}, 0.5);
  dialog.Refresh();
  const WorldWindow outlined = dialog.GetGraph().window;
  EXPECT_EQ(outlined.xmin, -outlined.xmax) << "an outlined aperture";
  dialog.surfaceName = "My_Destination";
  dialog.Refresh();
  const WorldWindow symmetric = dialog.GetGraph().window;
  EXPECT_EQ(symmetric.xmin, -symmetric.xmax);
  EXPECT_EQ(symmetric.ymin, -symmetric.ymax);
  // The hit at y = 3 lies far outside the circle of radius 0.5, and the symmetric range still has
  // to reach it.
  EXPECT_GE(symmetric.ymax, 3.0);
}

TEST_F(RayHitsDialog, ADragZoomsAndTheNextClickUndoesIt) {
  CRay a(0, 0, 0, 0, 0);
  dialog.SetHits({&a});
  FillHitsGraph(dialog.GetGraph(), {&a}, 10);
  ShowAndDraw();
  // This copy is compared with the range after the zoom is undone.
  const WorldWindow before = dialog.GetGraph().window;
  QWidget* frame = dialog.graphFrame();
  // The drag runs from the upper left corner to the lower right one, so its corners give x from -5
  // to 2 and y from -1 to 5.
  const QPoint from = PixelOf(-5, 5);
  const QPoint to = PixelOf(2, -1);
  SendMouse(frame, QEvent::MouseMove, from, Qt::NoButton);
  SendMouse(frame, QEvent::MouseButtonPress, from, Qt::LeftButton);
  EXPECT_TRUE(dialog.IsDragging());
  EXPECT_TRUE(dialog.rubberBand()->isVisible());
  SendMouse(frame, QEvent::MouseMove, to, Qt::LeftButton);
  // The rubber band spans the pixels of the press and of the latest move. normalized orders the
  // corners, whatever the direction of the drag.
  EXPECT_EQ(dialog.rubberBand()->geometry(), QRect(from, to).normalized());
  SendMouse(frame, QEvent::MouseButtonRelease, to, Qt::NoButton);
  EXPECT_FALSE(dialog.rubberBand()->isVisible());
  ASSERT_TRUE(dialog.GetGraph().IsZoomed());
  const WorldWindow zoomed = dialog.GetGraph().window;
  // The corners were rounded to pixels on the way in, so the new range meets them only to within
  // 0.2.
  EXPECT_NEAR(zoomed.xmin, -5, 0.2);
  EXPECT_NEAR(zoomed.xmax, 2, 0.2);
  EXPECT_NEAR(zoomed.ymin, -1, 0.2);
  EXPECT_NEAR(zoomed.ymax, 5, 0.2);

  // The next click: the press starts nothing while zoomed, the release undoes the zoom.
  SendMouse(frame, QEvent::MouseButtonPress, to, Qt::LeftButton);
  EXPECT_FALSE(dialog.IsDragging());
  SendMouse(frame, QEvent::MouseButtonRelease, to, Qt::NoButton);
  EXPECT_FALSE(dialog.GetGraph().IsZoomed());
  // The comparison is exact: undoing the zoom brings back the earlier range itself, without
  // rounding through pixels.
  EXPECT_EQ(dialog.GetGraph().window, before);

  // A click without a drag zooms nothing; a second drag zooms again.
  SendMouse(frame, QEvent::MouseButtonPress, to, Qt::LeftButton);
  SendMouse(frame, QEvent::MouseButtonRelease, to, Qt::NoButton);
  EXPECT_FALSE(dialog.GetGraph().IsZoomed());
  SendMouse(frame, QEvent::MouseMove, from, Qt::NoButton);
  SendMouse(frame, QEvent::MouseButtonPress, from, Qt::LeftButton);
  SendMouse(frame, QEvent::MouseMove, to, Qt::LeftButton);
  SendMouse(frame, QEvent::MouseButtonRelease, to, Qt::NoButton);
  // The drag works again after a zoom, its undoing and a plain click, so none of them leaves state
  // behind that blocks the next press.
  EXPECT_TRUE(dialog.GetGraph().IsZoomed());
}

// IsCreated follows what is on screen, not the life of the object: it is false after Escape and
// true again after Create.
TEST_F(RayHitsDialog, CloseHidesTheDialogUntilItIsShownAgain) {
  ShowAndDraw();
  EXPECT_TRUE(dialog.IsCreated());
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_FALSE(dialog.IsCreated());
  dialog.Create();
  EXPECT_TRUE(dialog.IsCreated());
}

// The hits on the destination of the focusing singlet: a grid of parallel rays within the
// aperture meets the focal plane in a small spot at its centre.
TEST_F(RayHitsDialog, DestinationOfAFocusingSingletShowsTheSpotAtTheCentre) {
  TestSystem system;
  BuildSinglet(system);
  CRayTracer tracer;
  tracer.objects = &system.list;
  CRayList rays;
  // The grid has 5 by 5 rays, 3 apart, from -6 to 6. The corner rays are hypot(6, 6) = 8.49 from
  // the axis, well within the aperture of 20.
  for (int i = -2; i <= 2; ++i) {
    for (int j = -2; j <= 2; ++j) {
      // The list owns the ray, and Append returns a plain pointer to it for tracing.
      CRay* ray = rays.Append(std::make_unique<CRay>(3.0 * i, 3.0 * j, -10, 0, 0));
      tracer.TraceRay(ray);
    }
  }
  const std::string destination = system.list.GetAt(3)->objectName;
  std::vector<const CRay*> hits;
  // The search goes through the whole tree of each ray and adds the parts that lie on the named
  // surface. Each of the 25 rays gives one.
  for (int i = 0; i < rays.GetCount(); ++i) rays.GetAt(i)->CollectByName(destination, hits);
  ASSERT_EQ(hits.size(), 25u);
  double spot = 0.0;
  for (const CRay* hit : hits) spot = std::max(spot, std::hypot(hit->hitX, hit->hitY));
  EXPECT_LT(spot, 0.5) << "spherical aberration of a 1:8 singlet at 8.5 from the axis";

  dialog.surfaceName = destination;
  dialog.SetHits(hits);
  FillHitsGraph(dialog.GetGraph(), hits, 20);
  ShowAndDraw();
  EXPECT_EQ(dialog.windowTitle(), QString::fromStdString("Surface: " + destination + " Hits: 25 "));
  // The ray with i = j = 0 runs along the axis and is not bent, so its hit is the one nearest to
  // the centre.
  const RayHit* axial = dialog.FindNearestHit(0, 0);
  ASSERT_NE(axial, nullptr);
  EXPECT_EQ(axial->y, 0.0) << "the axial ray";
  // The collected ray is the part at the destination, so its z is that of the plane, 101.6667, and
  // not the -10 where the first ray began.
  EXPECT_NEAR(axial->z, 105.0 - 10.0 / 3.0, 1e-6);
  SendMouse(dialog.graphFrame(), QEvent::MouseMove, PixelOf(0, 0), Qt::NoButton);
  EXPECT_EQ(Field(kHitRayZ), " 101.6667");
  const QImage shot = dialog.graphFrame()->grab().toImage();
  const QPoint centre = PixelOf(0, 0);
  // The hits are filled red markers, so the pixel at the middle of the spot must be pure red, even
  // though both axes cross there.
  EXPECT_EQ(shot.pixel(centre), qRgb(255, 0, 0)) << "the red spot at the centre";
  SaveScreenshot(dialog, QStringLiteral("ray_hits_destination"));
}

// The hits on the front face of the singlet from a grid of rays over its aperture and a ring at
// its rim, in the graph as the system view fills it: the tick labels stand clear of the red
// markers and of the frame.
TEST_F(RayHitsDialog, HitsOverTheWholeApertureLeaveTheTickLabelsReadable) {
  TestSystem system;
  BuildSinglet(system);
  CRayTracer tracer;
  tracer.objects = &system.list;
  CRayList rays;
  const auto trace = [&](double x, double y) {
    // Each ray is traced as soon as it is in the list, so the list is ready for collecting when
    // the loops end.
    tracer.TraceRay(rays.Append(std::make_unique<CRay>(x, y, -10, 0, 0)));
  };
  std::size_t inside = 0;
  for (int i = -6; i <= 6; ++i) {
    for (int j = -6; j <= 6; ++j) {
      // The test is on the radius, since the grid is square and the aperture round: (18, 6) at
      // 18.97 is kept and (18, 9) at 20.1 is skipped. The rays kept are counted for the check of
      // the hits below.
      if (std::hypot(3.0 * i, 3.0 * j) > 19.0) continue;
      trace(3.0 * i, 3.0 * j);
      ++inside;
    }
  }
  for (int k = 0; k < 48; ++k) {
    // Dividing by 48 places the rays 7.5 degrees apart with no point repeated. Their radius of
    // 19.5 is just inside the aperture's 20, so they all hit.
    const double angle = k * 2 * M_PI / 48;
    trace(19.5 * std::cos(angle), 19.5 * std::sin(angle));
  }
  const CMesh& front = *system.list.GetAt(1);
  std::vector<const CRay*> hits;
  CollectHits(rays, front.objectName, hits);
  ASSERT_EQ(hits.size(), inside + 48u) << "every ray meets the front face";
  dialog.surfaceName = front.objectName;
  dialog.SetHits(hits);
  // The outline is read from the surface's own model, so it follows the aperture that the singlet
  // was built with.
  FillRayHitsGraph(dialog.GetGraph(), hits, ReadHitsAperture(front.GetModel()));
  EXPECT_EQ(dialog.GetGraph().labelInset, 2 * dialog.GetGraph().tickLength);
  EXPECT_TRUE(dialog.GetGraph().labelsAvoidMarkers);
  ShowAndDraw();
  SaveScreenshot(dialog, QStringLiteral("ray_hits_front_face"));
}

// A meridional fan of 10 rays over an aperture of radius 10 (the hits of a front surface): the
// rim's ticks are labelled on both axes, "+10" at the top of the y axis, and no label crosses the
// aperture's circle or the frame.
TEST_F(RayHitsDialog, AFanOverAnApertureOfTenLabelsTheRimOnBothAxes) {
  // The hits point at rays held by unique_ptr. When this vector grows it moves the pointers but
  // not the rays, so the addresses in hits stay valid.
  std::vector<std::unique_ptr<CRay>> rays;
  std::vector<const CRay*> hits;
  for (int i = 0; i < 10; ++i) {
    rays.push_back(std::make_unique<CRay>(0, 0, 0, 0, 0));
    // The hits run from -9 to 9 in steps of 2, so none lies on the rim. The labels at 10 must come
    // from the aperture.
    rays.back()->hitY = -9.0 + 2.0 * i;
    hits.push_back(rays.back().get());
  }
  dialog.surfaceName = "Glass_1";
  dialog.SetHits(hits);
  HitsAperture aperture;
  aperture.outer = 10;
  aperture.shape = "Spherical";
  FillRayHitsGraph(dialog.GetGraph(), hits, aperture);
  ShowAndDraw();
  SaveScreenshot(dialog, QStringLiteral("ray_hits_fan_aperture_10"));
  const CGraph& graph = dialog.GetGraph();
  std::vector<std::string> labels;
  // The labels are noted while the graph is painted, so they are read after ShowAndDraw.
  for (const auto& [text, box] : graph.WrittenLabels()) labels.push_back(text);
  for (const char* rim : {"+10", "-10", "10"}) {
    // Whole texts are compared, so "+10" does not count as "10", and each spelling must be found
    // for itself.
    EXPECT_GE(std::count(labels.begin(), labels.end(), std::string(rim)), 1)
        << rim << " in " << ::testing::PrintToString(labels);
  }
  // The circle passes at the rim's pixels; no label box holds one of them.
  for (const auto& [text, box] : graph.WrittenLabels()) {
    for (int k = 0; k < 360; ++k) {
      const double angle = k * M_PI / 180;
      const GraphPoint p = graph.WorldToPixel(10 * std::cos(angle), 10 * std::sin(angle));
      // The comparisons are strict, so a circle that only touches the edge of a label's box
      // passes. The circle is tested at one point per degree.
      EXPECT_FALSE(p.x > box.left && p.x < box.right && p.y > box.top && p.y < box.bottom)
          << text << " is crossed by the aperture at " << k << " degrees";
      // One crossing is enough to report. Without this return, a label on the circle could fail at
      // many neighbouring degrees.
      if (HasFailure()) return;
    }
  }
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
