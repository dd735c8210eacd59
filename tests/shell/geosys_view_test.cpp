// The system view in the application, offscreen: the GeoSys command opens it on a document whose
// current object is a plano-convex singlet's GEOP object; it draws the surfaces and the rays,
// writes changes back when another window becomes active, binds again by name after the document
// changed (also twice within one second), and runs its settings through the frame's dialog; the
// hits of a surface, the ZY section with its readout and measuring line, printing, and copy and
// paste of a surface.
#include "frontend/workbench/ui/geosys_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frontend/base/core/c_locale.h"
#include "frontend/document/ui/wavelength_dlg.h"
#include "frontend/framework/core/command_ids.h"
#include "frontend/framework/core/window_menu.h"
#include "frontend/shell/ui/engine_launcher.h"
#include "frontend/viewers/ui/graph/qt_graph_canvas.h"
#include "frontend/workbench/core/geo_system_sync.h"
#include "frontend/workbench/core/ray_hits_graph.h"
#include "frontend/workbench/ui/initial_rays_dlg.h"
#include "frontend/workbench/ui/measuring_line_overlay.h"
#include "frontend/workbench/ui/ray_hits_dlg.h"
#include "tests/shell/geosys_view_fixture.h"
#include "tests/support/log_capture.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::LogCapture;

// The push button of `parent` that carries `text`; null when none does.
QPushButton* ButtonNamed(QWidget& parent, const QString& text) {
  for (QPushButton* each : parent.findChildren<QPushButton*>()) {
    if (each->text() == text) return each;
  }
  return nullptr;
}

int CountLines(const LogCapture& log, const std::string& text) {
  int count = 0;
  for (const std::string& line : log.Messages()) count += line.find(text) != std::string::npos;
  return count;
}

TEST_F(GeoSysViewTest, TheCommandOpensTheViewOnTheCurrentSystem) {
  CGeoSysView* view = OpenGeoSys();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->Sync().geopObject, system);
  EXPECT_EQ(view->Sync().objects.GetCount(), 4);
  EXPECT_EQ(FrameOf(view)->windowTitle(),
            QString::fromStdString("Geometric-optical system: " + system->objectName + " of " +
                                   document->GetPathOrTitle()));
  EXPECT_FALSE(FrameOf(view)->windowIcon().isNull());
  EXPECT_FALSE(Frame().GetCommandPanel()->isVisible());
  EXPECT_DOUBLE_EQ(view->Display().distanceScale, app.GetSettings().distanceScale);
  EXPECT_TRUE(boxes->texts.empty());
}

// Two documents, each with a system named GeoSys_1 shown in its system view: the Window menu
// names each view's document, so its entries tell them apart.
TEST_F(GeoSysViewTest, TheWindowMenuTellsTheSystemViewsOfTwoDocumentsApart) {
  CGeoSysView* first = OpenGeoSys();
  ASSERT_NE(first, nullptr);
  auto* other = dynamic_cast<CLumavertGUIDoc*>(app.OnFileNew());
  ASSERT_NE(other, nullptr);
  CMesh* otherSystem = other->BuildObjectFromModel("GeoSys", 0);
  ASSERT_NE(otherSystem, nullptr);
  ASSERT_EQ(otherSystem->objectName, system->objectName);
  FillSystem(*otherSystem, kSinglet);
  other->currentObject = otherSystem;
  CGeoSysView* second = OpenGeoSys();
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second, first);
  ASSERT_EQ(second->GetGeoSysObject(), otherSystem);
  std::vector<std::string> titles;
  for (QMdiSubWindow* window : Frame().GetMdiArea()->subWindowList(QMdiArea::CreationOrder)) {
    titles.push_back(window->windowTitle().toStdString());
  }
  std::vector<std::string> entries;
  for (const WindowMenuEntry& entry : WindowMenuEntries(titles, 0)) {
    if (entry.text.find("Geometric-optical system") != std::string::npos) {
      entries.push_back(entry.text);
    }
  }
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_NE(entries[0], entries[1]);
  EXPECT_NE(entries[0].find(system->objectName + " of " + document->GetPathOrTitle()),
            std::string::npos)
      << entries[0];
  EXPECT_NE(entries[1].find(system->objectName + " of " + other->GetPathOrTitle()),
            std::string::npos)
      << entries[1];
}

TEST_F(GeoSysViewTest, ItDrawsTheSurfacesAndTheRaysMeetingThem) {
  CGeoSysView* view = OpenGeoSys();
  ASSERT_NE(view, nullptr);
  // Three rays parallel to the axis, above, on and below it.
  CRayList& rays = view->Display().initialRays;
  rays.GetAt(0)->z = -20;
  rays.Append(std::make_unique<CRay>(0, 8, -20, 0, 0));
  rays.Append(std::make_unique<CRay>(0, -8, -20, 0, 0));
  FrameOf(view)->showMaximized();
  QCoreApplication::processEvents();
  view->Display().realDimensions = true;
  view->Reposition();
  view->OnFitToScreen();
  view->Canvas()->repaint();
  const QImage image = Picture(*view);
  EXPECT_GT(CountPixels(image, qRgb(255, 0, 0)), 200) << "the rays";
  EXPECT_GT(image.width() * image.height() - CountPixels(image, qRgb(255, 255, 255)), 2000);
  // The ray on the axis meets the first surface at its vertex, drawn where the mesh's reference
  // point is.
  const CRay* hit = rays.GetAt(0)->GetFirstChild();
  ASSERT_NE(hit, nullptr);
  const ScreenPoint p = ProjectPoint(hit->x, hit->y, hit->z, view->Display().frame.RayFrame(),
                                     view->Display().distanceScale);
  const CVertex vertex = view->Sync().objects.GetAt(1)->GetReferencePoint();
  EXPECT_NEAR(p.x, vertex.x, 1.0);
  EXPECT_NEAR(p.y, vertex.y, 1.0);
  testing::SaveScreenshot(*view, QStringLiteral("geosys_view_singlet"));
}

// The rectangle that the picture's pixels other than white cover.
QRect DrawnArea(const QImage& image) {
  QRect area;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) != qRgb(255, 255, 255)) area |= QRect(x, y, 1, 1);
    }
  }
  return area;
}

// Whether the picture lies inside the viewport, shown from the start of both scroll bars, and
// fills most of its width or of its height.
void ExpectFitted(CGeoSysView& view, const QImage& image) {
  const QRect drawn = DrawnArea(image);
  ASSERT_FALSE(drawn.isEmpty());
  EXPECT_EQ(view.ScrollArea()->horizontalScrollBar()->value(), 0);
  EXPECT_EQ(view.ScrollArea()->verticalScrollBar()->value(), 0);
  EXPECT_LT(drawn.right(), image.width());
  EXPECT_LT(drawn.bottom(), image.height());
  EXPECT_TRUE(drawn.width() >= image.width() * 0.85 || drawn.height() >= image.height() * 0.85)
      << drawn.width() << " x " << drawn.height() << " in " << image.width() << " x "
      << image.height();
}

void AddParallelRays(CGeoSysView& view) {
  CRayList& rays = view.Display().initialRays;
  rays.GetAt(0)->z = -20;
  rays.Append(std::make_unique<CRay>(0, 8, -20, 0, 0));
  rays.Append(std::make_unique<CRay>(0, -8, -20, 0, 0));
}

// A new view draws the system fitted to its window the first time it is drawn, whatever the
// distance scale of the settings.
TEST_F(GeoSysViewTest, ItOpensFittedToItsWindow) {
  app.GetSettings().distanceScale = 0.5;
  CGeoSysView* view = OpenGeoSys();
  ASSERT_NE(view, nullptr);
  AddParallelRays(*view);
  EXPECT_TRUE(view->FitPending());
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame()));
  view->Canvas()->repaint();
  EXPECT_FALSE(view->FitPending());
  const QImage image = Picture(*view);
  ExpectFitted(*view, image);
  EXPECT_GT(CountPixels(image, qRgb(255, 0, 0)), 200) << "the rays";
  testing::SaveScreenshot(*FrameOf(view), QStringLiteral("geosys_view_opened"));
}

// The view's Initial Rays dialog, shown, with its Add and Trace buttons and the change-by values
// dx 0 and dy `dy`; null when it or a button is missing.
CInitialRaysDlg* OpenInitialRays(CGeoSysView& view, const char* dy) {
  view.OnRayTracer();
  auto* dialog = view.findChild<CInitialRaysDlg*>();
  if (dialog == nullptr || ButtonNamed(*dialog, QStringLiteral("Add")) == nullptr ||
      ButtonNamed(*dialog, QStringLiteral("Trace")) == nullptr) {
    return nullptr;
  }
  dialog->changeByField(0)->setText(QStringLiteral("0"));
  dialog->changeByField(1)->setText(QString::fromLatin1(dy));
  return dialog;
}

// Rays added in Initial Rays are selected, so that Trace sends them through the system at once:
// they reach the destination, whose hits show them all.
TEST_F(GeoSysViewTest, RaysAddedInInitialRaysAreTracedByTrace) {
  CGeoSysView* view = OpenGeoSys();
  ASSERT_NE(view, nullptr);
  FrameOf(view)->showMaximized();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame()));
  view->Canvas()->repaint();
  // Two rays 6 and 12 above the axis, parallel to it.
  CInitialRaysDlg* dialog = OpenInitialRays(*view, "6");
  ASSERT_NE(dialog, nullptr);
  const auto button = [dialog](const QString& text) { return ButtonNamed(*dialog, text); };
  button("Add")->click();
  EXPECT_EQ(dialog->listCtrl()->SelectedRows(), (std::vector<int>{1}));
  button("Trace")->click();
  // The selected new ray is copied once more, 6 higher again, and traced.
  button("Add")->click();
  EXPECT_EQ(dialog->listCtrl()->SelectedRows(), (std::vector<int>{2}));
  button("Trace")->click();
  const CRayList& rays = view->Display().initialRays;
  ASSERT_EQ(rays.GetCount(), 3);
  std::vector<const CRay*> hits;
  CollectHits(rays, view->Sync().objects.GetAt(3)->objectName, hits);
  EXPECT_EQ(hits.size(), 3u) << "every ray reaches the destination";
  view->Canvas()->repaint();
  testing::SaveScreenshot(*dialog, QStringLiteral("initial_rays_after_add_trace"));
  testing::SaveScreenshot(*FrameOf(view), QStringLiteral("geosys_view_after_add_trace"));
}

// Trace traces the selected rays; after Add pressed nine times only the last ray made is
// selected, so the dialog says under the list how many rays Trace will trace, and
// after Ctrl+A (all selected) Trace sends all ten through the system.
TEST_F(GeoSysViewTest, InitialRaysSaysThatTraceTracesTheSelection) {
  CGeoSysView* view = OpenGeoSys();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame()));
  view->Canvas()->repaint();
  CInitialRaysDlg* dialog = OpenInitialRays(*view, "1");
  ASSERT_NE(dialog, nullptr);
  const auto button = [dialog](const QString& text) { return ButtonNamed(*dialog, text); };
  const auto scopeText = [dialog]() -> std::string {
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
      if (label->text().startsWith(QStringLiteral("Trace"))) return label->text().toStdString();
    }
    return "(no line says what Trace traces)";
  };
  for (int k = 0; k < 9; ++k) button("Add")->click();
  const CRayList& rays = view->Display().initialRays;
  ASSERT_EQ(rays.GetCount(), 10);
  ASSERT_EQ(dialog->listCtrl()->SelectedRows(), (std::vector<int>{9}));
  EXPECT_EQ(scopeText(), "Trace traces the selected rays: 1 of 10 (Ctrl+A selects all).");
  button("Trace")->click();
  const std::string destination = view->Sync().objects.GetAt(3)->objectName;
  std::vector<const CRay*> hits;
  CollectHits(rays, destination, hits);
  EXPECT_EQ(hits.size(), 2u) << "the ray on the axis, traced on opening, and the selected one";
  dialog->listCtrl()->setFocus();
  QTest::keyClick(dialog->listCtrl(), Qt::Key_A, Qt::ControlModifier);
  // Ctrl let go, so that later selections in this process are not taken as extended ones.
  QTest::keyRelease(dialog->listCtrl(), Qt::Key_Control);
  EXPECT_EQ(dialog->listCtrl()->SelectedRows().size(), 10u);
  EXPECT_EQ(scopeText(), "Trace traces the selected rays: all 10.");
  button("Trace")->click();
  hits.clear();
  CollectHits(rays, destination, hits);
  EXPECT_EQ(hits.size(), 10u) << "every ray reaches the destination";
  dialog->listCtrl()->clearSelection();
  EXPECT_EQ(scopeText(),
            "Trace traces the selected rays: none of the 10 is selected (Ctrl+A selects all).");
  testing::SaveScreenshot(*dialog, QStringLiteral("initial_rays_trace_scope"));
}

// The hand-built singlet in a maximized view, blown up to five times the window: every Fit To
// Screen leaves the scene's bounds, and the whole picture, inside the client area.
TEST_F(GeoSysViewTest, FitToScreenPutsASystemFiveTimesTheWindowInsideIt) {
  CGeoSysView* view = OpenGeoSys();
  ASSERT_NE(view, nullptr);
  AddParallelRays(*view);
  FrameOf(view)->showMaximized();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame()));
  view->Canvas()->repaint();
  testing::SaveScreenshot(*FrameOf(view), QStringLiteral("geosys_singlet_opened"));
  const QSize client = view->Canvas()->size();
  view->Display().distanceScale *= 7;
  view->Reposition();
  ASSERT_GT(view->Sync().objects.GetScreenBounds().right, 5 * client.width());
  for (int fit = 0; fit < 3; ++fit) {
    SCOPED_TRACE(fit);
    ASSERT_TRUE(Frame().ExecuteCommand(kIdFitToScreen));
    view->Canvas()->repaint();
    const ScreenRect bounds = view->Sync().objects.GetScreenBounds();
    EXPECT_GE(bounds.left, 0);
    EXPECT_GE(bounds.top, 0);
    EXPECT_LT(bounds.right, client.width());
    EXPECT_LT(bounds.bottom, client.height());
    ExpectFitted(*view, Picture(*view));
  }
  testing::SaveScreenshot(*FrameOf(view), QStringLiteral("geosys_singlet_fit_to_screen"));
}

// A scale chosen before the window is first drawn is kept.
TEST_F(GeoSysViewTest, AScaleChosenBeforeTheFirstDrawingIsKept) {
  CGeoSysView* view = OpenGeoSys();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(Frame().ExecuteCommand(kIdScaleUp));
  const double chosen = view->Display().distanceScale;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame()));
  view->Canvas()->repaint();
  EXPECT_DOUBLE_EQ(view->Display().distanceScale, chosen);
}

// With the surfaces five times the window, the section opens fitted: the rays and the glass are
// seen, and Fit To Screen leaves the section as it opened.
TEST_F(GeoSysViewTest, TheSectionOpensFittedWithItsRays) {
  CGeoSysView* view = OpenGeoSys();
  ASSERT_NE(view, nullptr);
  AddParallelRays(*view);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame()));
  view->Canvas()->repaint();
  view->Display().distanceScale = 150;
  view->Reposition();
  ASSERT_TRUE(Frame().ExecuteCommand(kIdViewZYSection));
  view->Canvas()->repaint();
  const QImage image = Picture(*view);
  ExpectFitted(*view, image);
  EXPECT_GT(CountPixels(image, qRgb(255, 0, 0)), 200) << "the rays";
  EXPECT_GT(CountPixels(image, qRgb(200, 200, 200)), 500) << "the glass between the faces";
  const double opened = view->Display().distanceScale;
  ASSERT_TRUE(Frame().ExecuteCommand(kIdFitToScreen));
  EXPECT_NEAR(view->Display().distanceScale, opened, opened * 0.02);
  testing::SaveScreenshot(*FrameOf(view), QStringLiteral("geosys_zy_section_opened"));
}

TEST_F(GeoSysViewTest, DeactivationWritesTheChangesIntoTheDocument) {
  CGeoSysView* view = OpenWithEntranceRadius75();
  ASSERT_NE(view, nullptr);
  document->ClearModifiedFlag();
  Activate(OtherWindow(view));
  std::vector<std::string> lines;
  system->GetModel().WriteGroup("lambda", lines, 0, "");
  bool found = false;
  for (const std::string& line : lines) found = found || line.find("Radius of curvature") == 0;
  EXPECT_TRUE(found);
  view->Sync().RebuildFromGeoSysModel();
  EXPECT_DOUBLE_EQ(view->Sync().objects.GetAt(1)->GetModel().GetParameterDouble("RC"), 75);
  EXPECT_TRUE(document->IsModified());
}

// The question before Exit or a launch, asked while the view is active, knows of the edits made
// in it, and Yes saves the system with them; they count once, so the saved document stays saved
// when the view is then left.
TEST_F(GeoSysViewTest, SavingWhileTheViewIsActiveWritesItsEdits) {
  CGeoSysView* view = OpenWithEntranceRadius75();
  ASSERT_NE(view, nullptr);
  std::filesystem::create_directories(dir / "RUN1");
  prompts.savePath = (dir / "RUN1" / "COMMAND.DAT").string();
  prompts.answer = PromptAnswer::kYes;
  document->ClearModifiedFlag();
  ASSERT_EQ(Frame().GetActiveView(), view);
  ASSERT_TRUE(document->SaveModified());
  EXPECT_EQ(prompts.questions.size(), 1u);
  const std::string saved = dir.Read("RUN1/COMMAND.DAT");
  const std::size_t at = saved.find("Radius of curvature");
  ASSERT_NE(at, std::string::npos);
  const std::string line = saved.substr(at, saved.find('\n', at) - at);
  // The system had a radius of 50.
  EXPECT_NE(line.find(" 75.000000 "), std::string::npos) << line;
  EXPECT_FALSE(document->IsModified());
  Activate(OtherWindow(view));
  EXPECT_FALSE(document->IsModified());
}

TEST_F(GeoSysViewTest, AnUnchangedViewLeavesTheDocumentUnmodified) {
  CGeoSysView* view = OpenGeoSys();
  ASSERT_NE(view, nullptr);
  document->ClearModifiedFlag();
  Activate(OtherWindow(view));
  EXPECT_FALSE(document->IsModified());
}

TEST_F(GeoSysViewTest, AChangeOfTheDocumentRebindsOnTheNextActivationByItsCounter) {
  CGeoSysView* view = OpenGeoSys();
  ASSERT_NE(view, nullptr);
  QMdiSubWindow* own = FrameOf(view);
  Activate(OtherWindow(view));
  {
    LogCapture log;
    Activate(own);
    EXPECT_EQ(CountLines(log, "UpdateGeopk from GeoSysView activation !"), 0) << "nothing changed";
  }
  Activate(OtherWindow(view));
  // Two changes within the same second still count.
  document->SetModifiedFlag(true);
  {
    LogCapture log;
    Activate(own);
    EXPECT_EQ(CountLines(log, "UpdateGeopk from GeoSysView activation !"), 1);
  }
  Activate(OtherWindow(view));
  const std::string name = system->objectName;
  system->objectName = "OTHER_1";
  document->SetModifiedFlag(true);
  Activate(own);
  EXPECT_EQ(view->Sync().systemName, "");
  // The title still names the system the view showed.
  EXPECT_EQ(own->windowTitle().toStdString(),
            "Geometric-optical system: " + name + " (renamed) of " + document->GetPathOrTitle());
}

// A system object deleted while the view was inactive is let go at the next activation, so that
// no later write-back reaches the deleted object.
TEST_F(GeoSysViewTest, ADeletedSystemIsLetGoAtTheNextActivation) {
  CGeoSysView* view = OpenGeoSys();
  ASSERT_NE(view, nullptr);
  QMdiSubWindow* own = FrameOf(view);
  Activate(OtherWindow(view));
  document->currentObject = nullptr;
  const std::string name = system->objectName;
  document->GetObjects().DeleteObject(name);
  system = nullptr;
  document->SetModifiedFlag(true);
  Activate(own);
  EXPECT_EQ(view->Sync().geopObject, nullptr);
  // The title still names the system the view showed.
  EXPECT_EQ(own->windowTitle().toStdString(),
            "Geometric-optical system: " + name + " (deleted) of " + document->GetPathOrTitle());
  view->SetModified();
  Activate(OtherWindow(view));
  view->UpdateGeosys();
  EXPECT_EQ(view->Sync().objects.GetCount(), 4) << "the surfaces stay in the view";
}

TEST_F(GeoSysViewTest, SettingsGoThroughTheFramesDialog) {
  CGeoSysView* view = OpenGeoSys();
  ASSERT_NE(view, nullptr);
  double shown = 0;
  view->hooks.editSettings = [&shown](GeoSysSettingsFields& fields) {
    shown = fields.distanceScale;
    fields.distanceScale = 7.5;
    fields.rayColour = 0x00FF00;
    return true;
  };
  ASSERT_TRUE(Frame().ExecuteCommand(kIdGeoSysSettings));
  EXPECT_DOUBLE_EQ(shown, app.GetSettings().distanceScale);
  EXPECT_DOUBLE_EQ(view->Display().distanceScale, 7.5);
  EXPECT_EQ(view->Display().rayColour, (Rgb{0, 255, 0}));
}

TEST_F(GeoSysViewTest, TheMissingDestinationBoxGoesThroughTheApplication) {
  CGeoSysView* view = OpenGeoSys();
  ASSERT_NE(view, nullptr);
  // The destination removed, as a cut does: a change of the view's own.
  view->Sync().objects.RemoveAt(3);
  view->SetModified();
  view->UpdateGeosys();
  ASSERT_EQ(boxes->texts.size(), 1u);
  EXPECT_NE(boxes->texts[0].find("last surface is not 'Destination'"), std::string::npos);
}

TEST_F(GeoSysViewTest, ScaleCommandsAndScrollSizes) {
  CGeoSysView* view = OpenGeoSys();
  ASSERT_NE(view, nullptr);
  const double before = view->Display().distanceScale;
  ASSERT_TRUE(Frame().ExecuteCommand(kIdScaleUp));
  EXPECT_DOUBLE_EQ(view->Display().distanceScale, before * 1.2);
  // The surfaces are shown in their own sizes from the start; the command toggles that.
  EXPECT_TRUE(view->Display().realDimensions);
  EXPECT_TRUE(Frame().QueryCommand(kIdUseLumavertDimensions).checked);
  ASSERT_TRUE(Frame().ExecuteCommand(kIdUseLumavertDimensions));
  EXPECT_FALSE(view->Display().realDimensions);
  EXPECT_FALSE(Frame().QueryCommand(kIdUseLumavertDimensions).checked);
  ASSERT_TRUE(Frame().ExecuteCommand(kIdUseLumavertDimensions));
  EXPECT_TRUE(view->Display().realDimensions);
  EXPECT_TRUE(Frame().QueryCommand(kIdUseLumavertDimensions).checked);
  view->Display().distanceScale = 40;
  view->Reposition();
  view->Canvas()->repaint();
  Picture(*view);
  EXPECT_GT(view->ScrollArea()->horizontalScrollBar()->maximum(), 0);
}

// ---- Rays, ZY section, printing, clipboard ----

// A ray above the aperture of the lens ends at its first surface, so no surface has a hit.
TEST_F(GeoSysViewTest, ViewHitsOnASurfaceNoRayReachesShowsAnEmptyCurveAndTheAperture) {
  CGeoSysView* view = OpenGeoSys();
  ASSERT_NE(view, nullptr);
  view->Display().initialRays.GetAt(0)->y = 30;
  view->Reposition();
  CMesh* exit = view->Sync().objects.GetAt(2);
  view->SelectObject(exit);
  ASSERT_TRUE(Frame().ExecuteCommand(kIdViewHits));
  CRayHitsDlg* dialog = view->RayHitsDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->windowTitle().toStdString(), "Surface: " + exit->objectName + " Hits: 0 ");
  CGraph& graph = dialog->GetGraph();
  ASSERT_EQ(graph.GetCurveCount(), 2);
  EXPECT_EQ(graph.GetCurve(0)->GetPointCount(), 0);
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  graph.GetCurve(1)->GetRanges(xmin, xmax, ymin, ymax);
  EXPECT_NEAR(ymax, 20, 1e-9) << "the aperture RA 20";
  EXPECT_NEAR(xmin, -20, 0.2);
  // Selecting another surface shows its hits; the axes leave the dialog as it is.
  view->SelectObject(view->Sync().objects.GetAt(1));
  EXPECT_EQ(dialog->surfaceName, view->Sync().objects.GetAt(1)->objectName);
  view->SelectObject(view->Sync().objects.GetAt(0));
  EXPECT_EQ(dialog->surfaceName, view->Sync().objects.GetAt(1)->objectName);
}

// The graph canvas of the hits dialog, noting the box of every text it writes.
class LabelNotingCanvas : public QtGraphCanvas {
 public:
  using QtGraphCanvas::QtGraphCanvas;
  void Text(const std::string& text, GraphPoint anchor, TextHAlign h, TextVAlign v) override {
    Note(text, anchor, h, v);
    QtGraphCanvas::Text(text, anchor, h, v);
  }
  void TextOnFill(const std::string& text, GraphPoint anchor, TextHAlign h, TextVAlign v,
                  Rgb fill) override {
    Note(text, anchor, h, v);
    QtGraphCanvas::TextOnFill(text, anchor, h, v, fill);
  }
  void Note(const std::string& text, GraphPoint anchor, TextHAlign h, TextVAlign v) {
    labels.push_back({text, TextBox(text, anchor, h, v)});
    anchors.push_back(anchor);
  }
  // The labels anchored at the y axis's ticks, away from the x axis.
  std::vector<std::string> YLabels(const CGraph& graph) const {
    const GraphPoint origin = graph.WorldToPixel(0, 0);
    const double reach = graph.tickLength + 0.5;
    std::vector<std::string> written;
    for (std::size_t i = 0; i < labels.size(); ++i) {
      if (std::fabs(anchors[i].x - origin.x) <= reach &&
          std::fabs(anchors[i].y - origin.y) > reach) {
        written.push_back(labels[i].first);
      }
    }
    return written;
  }
  std::vector<std::pair<std::string, GraphRect>> labels;
  std::vector<GraphPoint> anchors;
};

// The labels the hits dialog's graph writes into its frame as it is now, in the frame's font:
// none meets another or reaches beyond the frame, and with an outlined aperture each y label has
// its twin on the other side of the x axis; returns how many there are.
int ExpectLabelsApart(CRayHitsDlg& dialog) {
  RayHitsGraphFrame& frame = *dialog.graphFrame();
  QImage image(frame.size(), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setFont(frame.font());
  LabelNotingCanvas canvas(painter);
  const QRect inside = frame.contentsRect().adjusted(1, 1, -2, -2);
  dialog.GetGraph().Draw(canvas, inside.left(), inside.top(), inside.right(), inside.bottom());
  const auto& labels = canvas.labels;
  if (dialog.GetGraph().GetCurveCount() > 1) {
    const std::vector<std::string> yLabels = canvas.YLabels(dialog.GetGraph());
    for (const std::string& label : yLabels) {
      const std::string twin = (label[0] == '+' ? "-" : "+") + label.substr(1);
      EXPECT_NE(std::find(yLabels.begin(), yLabels.end(), twin), yLabels.end())
          << label << " has no " << twin;
    }
  }
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const GraphRect& a = labels[i].second;
    EXPECT_TRUE(a.left >= 0 && a.top >= 0 && a.right <= frame.width() && a.bottom <= frame.height())
        << labels[i].first << " leaves the frame";
    for (std::size_t j = 0; j < i; ++j) {
      const GraphRect& b = labels[j].second;
      if (labels[i] == labels[j]) continue;  // the same label written again
      EXPECT_TRUE(a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top)
          << '"' << labels[i].first << "\" meets \"" << labels[j].first << '"';
    }
  }
  return static_cast<int>(labels.size());
}

// A meridional fan of nine parallel rays, built in Initial Rays (y from -8 to 8 in steps of 2)
// and traced, meets the destination on its y axis: x is rounding noise. The hits graph shows x on
// the span of y about 0, and its tick labels stand apart at every size of the dialog, also on a
// glass surface, whose aperture the axes carry.
TEST_F(GeoSysViewTest, TheHitsOfAMeridionalFanHaveReadableLabels) {
  CGeoSysView* view = OpenGeoSys();
  ASSERT_NE(view, nullptr);
  FrameOf(view)->showMaximized();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame()));
  view->OnRayTracer();
  auto* rays = view->findChild<CInitialRaysDlg*>();
  ASSERT_NE(rays, nullptr);
  const auto button = [rays](const QString& text) { return ButtonNamed(*rays, text); };
  ASSERT_NE(button("Add"), nullptr);
  rays->changeByField(0)->setText(QStringLiteral("0"));
  for (const char* step : {"2", "-2"}) {
    rays->listCtrl()->selectRow(0);
    rays->changeByField(1)->setText(QString::fromLatin1(step));
    for (int k = 0; k < 4; ++k) {
      button("Add")->click();
      button("Trace")->click();
    }
  }
  ASSERT_EQ(view->Display().initialRays.GetCount(), 9);
  CMesh* destination = view->Sync().objects.GetAt(3);
  view->SelectObject(destination);
  ASSERT_TRUE(Frame().ExecuteCommand(kIdViewHits));
  CRayHitsDlg* dialog = view->RayHitsDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle().toStdString(),
            "Surface: " + destination->objectName + " Hits: 9 ");
  const WorldWindow& w = dialog->GetGraph().window;
  EXPECT_GT(w.xmax - w.xmin, 1.0) << "x is shown on a readable span";
  EXPECT_DOUBLE_EQ(w.xmin, -w.xmax);
  for (const QSize size : {QSize(560, 420), QSize(900, 700), QSize(1600, 1000)}) {
    SCOPED_TRACE(size.width());
    dialog->resize(size);
    QCoreApplication::processEvents();
    EXPECT_GE(ExpectLabelsApart(*dialog), 6) << "both axes are labelled";
  }
  dialog->resize(dialog->minimumSizeHint());
  QCoreApplication::processEvents();
  ExpectLabelsApart(*dialog);
  testing::SaveScreenshot(*dialog, QStringLiteral("fe16a_ray_hits_meridional_fan_small"));

  // Zoomed by a drag of six pixels, from -0.424 on, in the smallest dialog: about nine x labels
  // of up to seven characters ("-0.4175") would share the width.
  CGraph& graph = dialog->GetGraph();
  RayHitsGraphFrame& frame = *dialog->graphFrame();
  frame.repaint();
  int from = 0;
  while (from < frame.width() && graph.PixelToWorldX(from) < -0.424) ++from;
  const QPoint start(from, frame.height() / 2);
  const auto send = [&frame](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), frame.mapToGlobal(QPointF(at)), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(&frame, &event);
  };
  send(QEvent::MouseMove, start, Qt::NoButton);
  send(QEvent::MouseButtonPress, start, Qt::LeftButton);
  send(QEvent::MouseMove, start + QPoint(6, 6), Qt::LeftButton);
  send(QEvent::MouseButtonRelease, start + QPoint(6, 6), Qt::NoButton);
  ASSERT_TRUE(graph.IsZoomed());
  ASSERT_GT(graph.window.xmax - graph.window.xmin, 0.017);
  ASSERT_LT(graph.window.xmax - graph.window.xmin, 0.025);
  frame.repaint();
  EXPECT_GE(ExpectLabelsApart(*dialog), 4) << "both axes are labelled";
  testing::SaveScreenshot(*dialog, QStringLiteral("fe16a_ray_hits_zoomed_small"));
  send(QEvent::MouseButtonPress, start, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, start, Qt::NoButton);
  EXPECT_FALSE(graph.IsZoomed()) << "the next click undoes the zoom";
  dialog->resize(700, 520);
  QCoreApplication::processEvents();
  testing::SaveScreenshot(*dialog, QStringLiteral("fe16a_ray_hits_meridional_fan"));

  // The exit face: its aperture of radius 20 drawn about the axes, which carry the labels.
  view->SelectObject(view->Sync().objects.GetAt(2));
  ASSERT_EQ(dialog->surfaceName, view->Sync().objects.GetAt(2)->objectName);
  EXPECT_TRUE(dialog->GetGraph().axes);
  EXPECT_TRUE(dialog->GetGraph().labelsOverCurves) << "the outline crosses no label";
  for (const QSize size : {QSize(560, 420), QSize(640, 480), QSize(700, 520), QSize(760, 600),
                           QSize(900, 700), QSize(1200, 900)}) {
    SCOPED_TRACE(size.width());
    dialog->resize(size);
    QCoreApplication::processEvents();
    EXPECT_GE(ExpectLabelsApart(*dialog), 4) << "both axes are labelled";
  }
  dialog->resize(700, 520);
  QCoreApplication::processEvents();
  testing::SaveScreenshot(*dialog, QStringLiteral("fe16a_ray_hits_meridional_fan_exit"));
}

TEST_F(GeoSysViewTest, TheZYSectionTogglesWithItsCheckMarkAndFillsTheGlass) {
  CGeoSysView* view = OpenGeoSys();
  ASSERT_NE(view, nullptr);
  FrameOf(view)->showMaximized();
  QCoreApplication::processEvents();
  EXPECT_FALSE(Frame().QueryCommand(kIdViewZYSection).checked);
  ASSERT_TRUE(Frame().ExecuteCommand(kIdViewZYSection));
  EXPECT_TRUE(view->Display().zySection);
  EXPECT_TRUE(Frame().QueryCommand(kIdViewZYSection).checked);
  // The section is drawn from the distance scale, which every scale command changes there.
  for (int id : {kIdScaleUp, kIdScaleDown, kIdInflate, kIdDeflate}) {
    EXPECT_TRUE(Frame().QueryCommand(id).enabled) << id;
  }
  const double fitted = view->Display().distanceScale;
  ASSERT_TRUE(Frame().ExecuteCommand(kIdInflate));
  EXPECT_DOUBLE_EQ(view->Display().distanceScale, fitted * GeoSystemDisplay::kInflateFactor);
  ASSERT_TRUE(Frame().ExecuteCommand(kIdFitToScreen));
  const QImage section = Picture(*view);
  EXPECT_GT(CountPixels(section, qRgb(200, 200, 200)), 100) << "the glass between the faces";
  ASSERT_TRUE(Frame().ExecuteCommand(kIdViewZYSection));
  EXPECT_FALSE(view->Display().zySection);
  EXPECT_FALSE(Frame().QueryCommand(kIdViewZYSection).checked);
  EXPECT_TRUE(view->Display().realDimensions) << "real dimensions stay on";
}

TEST_F(GeoSysViewTest, TheSectionReadoutMeasuresWithCtrlAlongALine) {
  CGeoSysView* view = OpenGeoSys();
  ASSERT_NE(view, nullptr);
  std::vector<std::string> status;
  view->hooks.statusText = [&status](const std::string& text, int pane) {
    if (pane == 1) status.push_back(text);
  };
  view->OnViewZYSection();
  Picture(*view);
  const auto move = [view](QPoint at, Qt::KeyboardModifiers modifiers) {
    QMouseEvent event(QEvent::MouseMove, QPointF(at), view->Canvas()->mapToGlobal(QPointF(at)),
                      Qt::NoButton, Qt::NoButton, modifiers);
    QApplication::sendEvent(view->Canvas(), &event);
  };
  move({40, 60}, Qt::NoModifier);
  ASSERT_FALSE(status.empty());
  EXPECT_EQ(status.back().front(), ' ');
  EXPECT_FALSE(view->MeasuringLine()->IsShown());
  move({90, 60}, Qt::ControlModifier);
  EXPECT_EQ(status.back(), FormatC("-> %g <-", 50 / view->Display().distanceScale));
  EXPECT_TRUE(view->MeasuringLine()->IsShown());
  EXPECT_EQ(view->MeasuringLine()->Line(), QLine(40, 60, 90, 60));
  move({95, 60}, Qt::NoModifier);
  EXPECT_FALSE(view->MeasuringLine()->IsShown());
}

TEST_F(GeoSysViewTest, PrintingToPdfLeavesEverySurfaceWhereItWas) {
  CGeoSysView* view = OpenGeoSys();
  ASSERT_NE(view, nullptr);
  view->Reposition();
  CObjectList& objects = view->Sync().objects;
  std::vector<CVertex> before;
  for (int i = 0; i < objects.GetCount(); ++i)
    before.push_back(objects.GetAt(i)->GetReferencePoint());
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString((dir / "system.pdf").string()));
  view->Print(printer);
  for (int i = 0; i < objects.GetCount(); ++i) {
    const CVertex after = objects.GetAt(i)->GetReferencePoint();
    EXPECT_EQ(after.x, before[i].x) << i;
    EXPECT_EQ(after.y, before[i].y) << i;
    EXPECT_EQ(after.z, before[i].z) << i;
  }
  EXPECT_DOUBLE_EQ(view->Display().drawingScale, 1.0);
  EXPECT_GT(std::filesystem::file_size(dir / "system.pdf"), 0u);
}

// A run of ray pixels down a column of the picture.
struct ColumnRun {
  int top;
  int length;
};

bool IsRayRed(QRgb pixel) {
  return qRed(pixel) >= 200 && qGreen(pixel) <= 80 && qBlue(pixel) <= 80;
}

std::vector<ColumnRun> RedRunsDown(const QImage& image, int x) {
  std::vector<ColumnRun> runs;
  for (int y = 0; y < image.height(); ++y) {
    if (!IsRayRed(image.pixel(x, y))) continue;
    if (!runs.empty() && runs.back().top + runs.back().length == y) {
      ++runs.back().length;
    } else {
      runs.push_back({y, 1});
    }
  }
  return runs;
}

// The rays of the print preview show on paper as on the screen: the page, rendered by the preview
// at the width of the window, has the three parallel rays in red, each as wide as a screen pixel
// is on the printer, scaled by the preview.
TEST_F(GeoSysViewTest, ThePrintPreviewShowsTheRaysInTheirColourAndWidth) {
  CGeoSysView* view = OpenGeoSys();
  ASSERT_NE(view, nullptr);
  AddParallelRays(*view);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame()));
  view->Canvas()->repaint();
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageOrientation(QPageLayout::Landscape);
  QPrintPreviewWidget preview(&printer);
  QObject::connect(&preview, &QPrintPreviewWidget::paintRequested,
                   [view](QPrinter* target) { view->Print(*target); });
  preview.resize(1600, 1200);
  preview.setZoomMode(QPrintPreviewWidget::FitToWidth);
  preview.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
  preview.updatePreview();
  QCoreApplication::processEvents();
  const QImage image = preview.grab().toImage();
  testing::SaveScreenshot(preview, QStringLiteral("fe16b_geosys_print_preview"));
  // The page is the white area; its width gives the preview's scale.
  int pageLeft = image.width();
  int pageRight = -1;
  const int middle = image.height() / 2;
  for (int x = 0; x < image.width(); ++x) {
    if (image.pixel(x, middle) != qRgb(255, 255, 255)) continue;
    pageLeft = std::min(pageLeft, x);
    pageRight = std::max(pageRight, x);
  }
  ASSERT_GT(pageRight, pageLeft);
  const double previewScale = (pageRight - pageLeft + 1.0) /
                              printer.pageLayout().fullRectPixels(printer.resolution()).width();
  const double screenPixel =
      static_cast<double>(printer.resolution()) / view->Canvas()->logicalDpiX();
  const double expected = std::max(1.0, screenPixel * previewScale);
  // Just right of where the rays start, the three run parallel, apart.
  int firstRed = image.width();
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (IsRayRed(image.pixel(x, y))) firstRed = std::min(firstRed, x);
    }
  }
  ASSERT_LT(firstRed, image.width()) << "no ray pixel of the ray colour in the preview";
  const std::vector<ColumnRun> runs = RedRunsDown(image, firstRed + 4);
  ASSERT_EQ(runs.size(), 3u);
  for (const ColumnRun& run : runs) EXPECT_NEAR(run.length, expected, 1.0) << "ray at " << run.top;
}

// The view's own copy starts with the surface's remark lines and pastes.
TEST_F(GeoSysViewTest, CopyThenPasteInsertsOneSurfaceAfterTheSelectionAndTheSystemGainsIt) {
  CGeoSysView* view = OpenGeoSys();
  ASSERT_NE(view, nullptr);
  std::vector<std::string> status;
  view->hooks.statusText = [&status](const std::string& text, int pane) {
    if (pane == 0) status.push_back(text);
  };
  CObjectList& objects = view->Sync().objects;
  CMesh* entrance = objects.GetAt(1);
  view->SelectObject(entrance);
  ASSERT_TRUE(Frame().ExecuteCommand(kIdEditCopy));
  ASSERT_FALSE(status.empty());
  EXPECT_EQ(status.back(), entrance->objectName + " posted to clipboard.");
  EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith('!'));
  EXPECT_TRUE(Frame().QueryCommand(kIdEditPaste).enabled);
  ASSERT_TRUE(Frame().ExecuteCommand(kIdEditPaste));
  ASSERT_EQ(objects.GetCount(), 5);
  CMesh* pasted = objects.GetAt(2);
  EXPECT_EQ(view->GetSelectedObject(), pasted);
  EXPECT_EQ(pasted->GetModel().GetKey(), "Glass");
  EXPECT_EQ(pasted->GetModel().GetParameterString("VCZ"), "5") << "halfway to the exit face";
  EXPECT_TRUE(view->Sync().modified);
  view->UpdateGeosys();
  GeoSystemSync reread;
  ASSERT_TRUE(reread.LoadLibrary(kSurfaceModels));
  reread.SetGeoSysObject(system);
  ASSERT_EQ(reread.objects.GetCount(), 5);
  EXPECT_EQ(reread.objects.GetAt(2)->GetModel().GetParameterString("MEDIUM"), "Homo");
  EXPECT_DOUBLE_EQ(reread.objects.GetAt(2)->GetModel().GetParameterDouble("VCZ"), 5);
}

// The which-copy question of a hand-over that Save, Launch!, Close or Exit asked for: Cancel stops
// that action, and nothing is written.
enum class CancelledAction { kSave, kLaunch, kClose, kExit };

class WhichCopyCancelled : public GeoSysViewTest,
                           public ::testing::WithParamInterface<CancelledAction> {
 protected:
  // Save, Launch!, Close or Exit, as the menu and the window give them.
  void Perform(CancelledAction action) {
    switch (action) {
      case CancelledAction::kSave:
        Frame().ExecuteCommand(kIdFileSave);
        break;
      case CancelledAction::kLaunch:
        EXPECT_EQ(Frame().GetLauncher().Launch(kLaunchZoom), 0);
        break;
      case CancelledAction::kClose:
        Frame().ExecuteCommand(kIdFileClose);
        break;
      case CancelledAction::kExit:
        EXPECT_FALSE(Frame().close());
        break;
    }
  }
};

TEST_P(WhichCopyCancelled, StopsTheActionAndWritesNothing) {
  CGeoSysView* view = OpenWithEntranceRadius75();
  ASSERT_NE(view, nullptr);
  // The same system changed elsewhere (the script, $-commands) since the view read it.
  GeoSystemSync other;
  ASSERT_TRUE(other.LoadLibrary(kSurfaceModels));
  other.SetGeoSysObject(system);
  CModel3D& entrance = other.objects.GetAt(1)->GetModel();
  entrance.SetParameter("RC", "4000");
  ASSERT_EQ(entrance.CheckParameters(""), 0);
  other.modified = true;
  other.UpdateGeosys({});
  document->SetModifiedFlag(true);
  const std::string path = (dir / "RUN" / "COMMAND.DAT").string();
  dir.Write("RUN/.keep", "");
  prompts.savePath = path;
  prompts.answer = PromptAnswer::kCancel;
  // The command goes to another window of the document (in the system view, Save and Close are
  // its system file's); leaving the view asks too, and Cancel there keeps both copies.
  Activate(OtherWindow(view));
  prompts.questions.clear();
  Perform(GetParam());
  ASSERT_FALSE(prompts.questions.empty());
  EXPECT_EQ(prompts.questions[0], WhichCopyQuestion(view->Sync().systemName));
  EXPECT_EQ(prompts.questions.size(), 1u) << "nothing is asked after the Cancel";
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(app.GetDocManager().GetDocuments().size(), 1u) << "the document stays open";
  EXPECT_TRUE(document->IsModified());
}

std::string ActionName(const ::testing::TestParamInfo<CancelledAction>& info) {
  static const char* const kNames[] = {"Save", "Launch", "Close", "Exit"};
  return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Actions, WhichCopyCancelled,
                         ::testing::Values(CancelledAction::kSave, CancelledAction::kLaunch,
                                           CancelledAction::kClose, CancelledAction::kExit),
                         ActionName);

// The same question reached by a route a user has, through the real widgets: in the system view
// a surface is stepped with the Z key (the step waits for the hand-over), LUMAVERT -> Wavelength
// gives the system a new LAMBDA (the dialog hands the view's step over first, then the system,
// normalised by the document's wavelength, takes the new one), and the surface is stepped again.
// The view's copy and the document's system have both changed: leaving the view asks which to
// keep (Cancel keeps both), and so do Save, Launch!, Close and Exit; Cancel stops each.
class WhichCopyByWavelength : public WhichCopyCancelled {};

TEST_P(WhichCopyByWavelength, IsAskedAndCancelStopsTheAction) {
  CGeoSysView* view = OpenGeoSys();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(OtherWindow(view), nullptr);
  view->SelectObject(view->Sync().objects.GetAt(2));
  QTest::keyClick(view->Canvas(), Qt::Key_Z);
  ASSERT_TRUE(view->Sync().modified) << "the step waits for the hand-over";
  const double lambda = system->model->GetParameterDouble("Lambda");
  bool answered = false;
  QTimer::singleShot(0, [&answered] {
    auto* dialog = dynamic_cast<CWavelengthDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->ValueEdit()->setText(QString::number(2 * dialog->ValueEdit()->text().toDouble()));
    dialog->accept();
    answered = true;
  });
  // The menu offers it with the system view active: a user's route.
  ASSERT_TRUE(Frame().QueryCommand(kIdWavelength).enabled);
  ASSERT_TRUE(Frame().ExecuteCommand(kIdWavelength));
  ASSERT_TRUE(answered);
  EXPECT_NE(system->model->GetParameterDouble("Lambda"), lambda) << "the system's new LAMBDA";
  QTest::keyClick(view->Canvas(), Qt::Key_Z);
  ASSERT_TRUE(view->Sync().modified);

  const std::string path = (dir / "RUN" / "COMMAND.DAT").string();
  dir.Write("RUN/.keep", "");
  prompts.savePath = path;
  prompts.answer = PromptAnswer::kCancel;
  prompts.questions.clear();
  const std::string question = WhichCopyQuestion(view->Sync().systemName);
  if (GetParam() == CancelledAction::kSave || GetParam() == CancelledAction::kClose) {
    // In the system view, Save and Close are its system file's: the user goes to the script.
    Activate(OtherWindow(view));
    ASSERT_EQ(prompts.questions, std::vector<std::string>{question}) << "leaving the view asks";
    prompts.questions.clear();
  }
  if (GetParam() == CancelledAction::kSave || GetParam() == CancelledAction::kClose) {
    const int command = GetParam() == CancelledAction::kSave ? kIdFileSave : kIdFileClose;
    EXPECT_TRUE(Frame().QueryCommand(command).enabled) << "offered in the script's window";
  }
  Perform(GetParam());
  EXPECT_EQ(prompts.questions, std::vector<std::string>{question});
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(app.GetDocManager().GetDocuments().size(), 1u) << "the document stays open";
  EXPECT_TRUE(view->Sync().modified) << "the view keeps its copy";
}

INSTANTIATE_TEST_SUITE_P(Actions, WhichCopyByWavelength,
                         ::testing::Values(CancelledAction::kSave, CancelledAction::kLaunch,
                                           CancelledAction::kClose, CancelledAction::kExit),
                         ActionName);

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
