// Surface editing in the system view, offscreen on the singlet: the surface panel filled from the
// surface models, a new glass surface from its button placed midway and turned like the surface
// before it, the one destination, Cut with the system object losing the surface's lines, the keys
// (Tab, Shift+Tab, the THETA and PHI steps, arrows), picking, Ctrl+click, dragging the whole
// drawing, and editing through the parameter editor.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBitmap>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <string>
#include <vector>

#include "frontend/base/core/c_locale.h"
#include "frontend/framework/core/command_ids.h"
#include "frontend/scene/core/model3d.h"
#include "frontend/scene/ui/edit_parameters_dlg.h"
#include "frontend/workbench/ui/geosys_view.h"
#include "tests/shell/geosys_view_fixture.h"
#include "tests/support/log_capture.h"

namespace lumavert::fe {
namespace {
namespace LUMAVERT_UNITY_ID {

using testing::LogCapture;

std::vector<std::string> SystemLines(CMesh& system) {
  std::vector<std::string> lines;
  system.GetModel().WriteGroup("lambda", lines, 0, "");
  return lines;
}

double Value(const CMesh* object, const char* name) {
  return object->GetModel().GetParameterDouble(name);
}

class GeoSysSurfaceTest : public GeoSysViewTest {
 protected:
  void SetUp() override {
    GeoSysViewTest::SetUp();
    if (HasFatalFailure()) return;
    view = OpenGeoSys();
    ASSERT_NE(view, nullptr);
    FrameOf(view)->showMaximized();
    QCoreApplication::processEvents();
    view->Reposition();
    view->Canvas()->repaint();
    // No modal dialog may wait for a user here.
    view->hooks.chooseObject = [](CObjectList&, const std::string&) {
      ADD_FAILURE() << "the choose-object dialog";
      return std::optional<std::string>();
    };
  }

  CMesh* At(int index) { return view->Sync().objects.GetAt(index); }
  int ButtonOf(const std::string& model) {
    CModelLibrary& library = view->Sync().library;
    for (int i = 1; i < library.GetSize(); ++i) {
      if (library.GetModel(i)->GetName() == model) return kIdFirstSurfaceButton + i - 1;
    }
    ADD_FAILURE() << model;
    return 0;
  }
  // The middle of the object's picture, in the viewport.
  QPoint Centre(const CMesh* object) {
    const ScreenRect r = object->GetScreenRect();
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2) -
           QPoint(view->ScrollArea()->horizontalScrollBar()->value(),
                  view->ScrollArea()->verticalScrollBar()->value());
  }
  QString Message() { return Frame().statusBar()->currentMessage(); }

  CGeoSysView* view = nullptr;
};

TEST_F(GeoSysSurfaceTest, ThePanelShowsOneButtonPerSurfaceModel) {
  ASSERT_TRUE(Frame().ExecuteCommand(kIdSurfacePanel));
  EXPECT_TRUE(Frame().GetSurfacePanel()->isVisible());
  CModelLibrary& library = view->Sync().library;
  for (int id = kIdFirstSurfaceButton; id <= kIdLastSurfaceButton; ++id) {
    QToolButton* button = Frame().PanelButton(id);
    const int model = id - kIdFirstSurfaceButton + 1;
    SCOPED_TRACE(id);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->isVisible(), model < library.GetSize());
    if (model >= library.GetSize()) continue;
    EXPECT_EQ(button->toolTip().toStdString(), library.GetModel(model)->GetName());
    EXPECT_EQ(button->text().toStdString(), library.GetModel(model)->GetName());
    EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()))
        << "the name is not cut";
    EXPECT_FALSE(button->icon().isNull());
  }
  // Every surface model has a picture of its own: a glass surface and a mirror of one shape are
  // told apart.
  std::vector<QImage> icons;
  for (int k = 0; k + 1 < library.GetSize(); ++k) {
    icons.push_back(view->DrawSurfaceIcon(k).toImage());
    for (int j = 0; j < k; ++j) {
      EXPECT_NE(icons[j], icons[k]) << library.GetModel(j + 1)->GetName() << " looks like "
                                    << library.GetModel(k + 1)->GetName();
    }
  }
  // The icon's yellow ground is transparent, the surface drawn on it is not.
  const QImage icon = view->DrawSurfaceIcon(0).toImage();
  ASSERT_EQ(icon.size(), QSize(32, 32));
  int transparent = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) transparent += qAlpha(icon.pixel(x, y)) == 0 ? 1 : 0;
  }
  EXPECT_GT(transparent, 100);
  EXPECT_LT(transparent, 32 * 32);
  testing::SaveScreenshot(*Frame().GetSurfacePanel(), QStringLiteral("surface_panel"));
  testing::SaveScreenshot(*Frame().GetSurfacePanel(), QStringLiteral("fe16a_surface_panel"));
  // A mirror put in by its button, drawn beside the glass surfaces in the view.
  view->SelectObject(At(1));
  Frame().PanelButton(ButtonOf("Mirror"))->click();
  ASSERT_EQ(At(2)->GetModel().GetKey(), "Mirror");
  view->SelectObject(nullptr);
  view->OnFitToScreen();
  view->Canvas()->repaint();
  testing::SaveScreenshot(*view, QStringLiteral("fe16a_system_view_with_mirror"));
}

TEST_F(GeoSysSurfaceTest, ANewGlassGoesMidwayTurnedLikeThePreviousAndOnlyOneDestination) {
  At(2)->GetModel().SetParameter("THETA", "4");
  At(2)->GetModel().SetParameter("PHI", "90");
  const double before = Value(At(2), "VCZ");
  const double after = Value(At(3), "VCZ");
  ASSERT_TRUE(Frame().ExecuteCommand(kIdSurfacePanel));
  Frame().PanelButton(ButtonOf("Glass"))->click();
  ASSERT_EQ(view->Sync().objects.GetCount(), 5);
  CMesh* glass = At(3);
  EXPECT_EQ(glass->GetModel().GetKey(), "Glass");
  EXPECT_EQ(view->GetSelectedObject(), glass);
  EXPECT_DOUBLE_EQ(Value(glass, "VCZ"), (before + after) / 2);
  EXPECT_DOUBLE_EQ(Value(glass, "THETA"), 4);
  EXPECT_DOUBLE_EQ(Value(glass, "PHI"), 90);
  EXPECT_TRUE(Frame().PanelButton(ButtonOf("Glass"))->isChecked());
  EXPECT_FALSE(Frame().PanelButton(ButtonOf("Mirror"))->isChecked());

  LogCapture log;
  EXPECT_EQ(view->BuildNewSurface("Destination"), nullptr);
  EXPECT_EQ(view->Sync().objects.GetCount(), 5);
  EXPECT_EQ(log.Messages().size(), 1u);
  EXPECT_NE(log.Messages().back().find("Only one Destination plane is allowed !"),
            std::string::npos);

  // The Destination button of a system that has its destination says so in a box.
  boxes->texts.clear();
  Frame().PanelButton(ButtonOf("Destination"))->click();
  EXPECT_EQ(view->Sync().objects.GetCount(), 5);
  EXPECT_EQ(boxes->texts, std::vector<std::string>{"Only one Destination plane is allowed !"});
}

// The box as the user sees it, on the real message box: the application's own box.
TEST_F(GeoSysSurfaceTest, TheSecondDestinationBoxIsShownOverTheFrame) {
  boxes.reset();
  ASSERT_TRUE(Frame().ExecuteCommand(kIdSurfacePanel));
  QString shown;
  QTimer::singleShot(0, [&shown] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    shown = box->text();
    testing::SaveScreenshot(*box, QStringLiteral("fe16a_second_destination_box"));
    box->accept();
  });
  Frame().PanelButton(ButtonOf("Destination"))->click();
  EXPECT_EQ(shown, QStringLiteral("Only one Destination plane is allowed !"));
  EXPECT_EQ(view->Sync().objects.GetCount(), 4);
}

// The remarks box of a surface shows the user's lines at every opening, never the heading that
// storing them adds; a .sys file saved after a second opening is the file saved before editing.
TEST_F(GeoSysSurfaceTest, ARemarksBoxShowsTheSameLinesAtEveryOpening) {
  const std::string before = (dir / "before.sys").string();
  const std::string after = (dir / "after.sys").string();
  ASSERT_EQ(view->OnDateiSavegeop(before), 1);
  std::vector<QString> shown;
  const auto openOnce = [&](const QString& typed, bool screenshot) {
    QTimer::singleShot(0, [&shown, typed, screenshot] {
      auto* dialog = dynamic_cast<CEditParametersDlg*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      shown.push_back(dialog->Remarks()->toPlainText());
      if (screenshot) {
        testing::SaveScreenshot(*dialog, QStringLiteral("fe16a_surface_remarks_reopened"));
      }
      if (!typed.isNull()) dialog->Remarks()->setPlainText(typed);
      for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("OK")) QTest::mouseClick(button, Qt::LeftButton);
      }
    });
    view->SelectObject(At(2));
    view->OnEditParameters();
  };
  openOnce(QStringLiteral("flat face\nRA 20"), false);
  openOnce(QString(), true);
  openOnce(QString(), false);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0], QString());
  EXPECT_EQ(shown[1], QStringLiteral("flat face\nRA 20"));
  EXPECT_EQ(shown[2], QStringLiteral("flat face\nRA 20"));
  EXPECT_EQ(At(2)->GetModel().Remarks().Entries(),
            (std::vector<std::string>{"", "Remarks:", "flat face", "RA 20"}));
  ASSERT_EQ(view->OnDateiSavegeop(after), 1);
  EXPECT_EQ(dir.Read("after.sys"), dir.Read("before.sys"));
  EXPECT_EQ(dir.Read("after.sys").find("Remarks"), std::string::npos);
}

TEST_F(GeoSysSurfaceTest, CutRemovesTheSurfaceAndTheSystemLosesItsLines) {
  const std::vector<std::string> before = SystemLines(*system);
  std::vector<std::string> surface;
  At(2)->GetModel().WriteGroup("lambda", surface, 0, "");
  // The axes cannot be cut.
  QTest::keyClick(view->Canvas(), Qt::Key_Tab);
  QTest::keyClick(view->Canvas(), Qt::Key_Tab, Qt::ShiftModifier);
  ASSERT_EQ(view->GetSelectedObject(), At(0));
  EXPECT_FALSE(Frame().QueryCommand(kIdEditCut).enabled);
  QTest::keyClick(view->Canvas(), Qt::Key_Delete);
  ASSERT_EQ(view->Sync().objects.GetCount(), 4);

  QTest::mouseClick(view->Canvas(), Qt::LeftButton, {}, Centre(At(2)));
  const std::string name = At(2)->objectName;
  ASSERT_EQ(view->GetSelectedObject(), At(2));
  EXPECT_TRUE(Frame().QueryCommand(kIdEditCut).enabled);
  QTest::keyClick(view->Canvas(), Qt::Key_Delete);
  EXPECT_EQ(view->Sync().objects.FindMesh(name), nullptr);
  EXPECT_EQ(view->Sync().objects.GetCount(), 3);
  EXPECT_EQ(SystemLines(*system).size(), before.size() - surface.size() - 1)
      << "its type line and its own lines";
  EXPECT_TRUE(document->IsModified());
}

TEST_F(GeoSysSurfaceTest, KeysSelectAndStepTheSelectedSurface) {
  QTest::keyClick(view->Canvas(), Qt::Key_Tab);
  EXPECT_EQ(view->GetSelectedObject(), At(1));
  QTest::keyClick(view->Canvas(), 'T');
  QTest::keyClick(view->Canvas(), 'T');
  EXPECT_DOUBLE_EQ(Value(At(1), "THETA"), 20);
  QTest::keyClick(view->Canvas(), 't');
  EXPECT_DOUBLE_EQ(Value(At(1), "THETA"), 10);
  QTest::keyClick(view->Canvas(), 'f');
  EXPECT_EQ(At(1)->GetModel().GetParameterString("PHI"), "350");
  EXPECT_EQ(Message(), QStringLiteral("PHI:350"));
  // An arrow moves the picture of the surface until the next Reposition.
  const CVertex home = At(1)->GetReferencePoint();
  QTest::keyClick(view->Canvas(), Qt::Key_Right);
  EXPECT_NEAR(At(1)->GetReferencePoint().x, home.x + view->translationStep, 1e-9);
  QTest::keyClick(view->Canvas(), Qt::Key_R, Qt::ControlModifier);
  EXPECT_NEAR(At(1)->GetReferencePoint().x, home.x, 1e-6);

  view->SelectObject(nullptr);
  QTest::keyClick(view->Canvas(), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(view->GetSelectedObject(), At(3));
  // 'u' writes the system back.
  document->ClearModifiedFlag();
  QTest::keyClick(view->Canvas(), 'u');
  EXPECT_TRUE(document->IsModified());
}

TEST_F(GeoSysSurfaceTest, ClicksPickDeselectDragAndEdit) {
  QTest::mouseClick(view->Canvas(), Qt::LeftButton, {}, Centre(At(1)));
  EXPECT_EQ(view->GetSelectedObject(), At(1));
  QTest::mouseClick(view->Canvas(), Qt::LeftButton, Qt::ControlModifier, Centre(At(1)));
  EXPECT_EQ(view->GetSelectedObject(), nullptr);

  // A drag from empty space moves the whole drawing, the axes too.
  const ScreenRect bounds = view->Sync().objects.GetScreenBounds();
  const QPoint empty(bounds.right + 30, bounds.bottom + 30);
  const CVertex axes = At(0)->GetReferencePoint();
  QTest::mousePress(view->Canvas(), Qt::LeftButton, {}, empty);
  QTest::mouseMove(view->Canvas(), empty + QPoint(-10, -5));
  QTest::mouseRelease(view->Canvas(), Qt::LeftButton, {}, empty + QPoint(-20, -10));
  EXPECT_NEAR(At(0)->GetReferencePoint().x, axes.x - 20, 1e-9);
  EXPECT_NEAR(At(0)->GetReferencePoint().y, axes.y - 10, 1e-9);
  view->Reposition();
  view->Canvas()->repaint();

  // A double click edits the surface in the parameter editor; OK writes the system back.
  std::string edited;
  view->hooks.editParameters = [&edited](CModel3D& model, const std::string& name,
                                         const std::string& label, double) {
    edited = name + " " + label;
    model.SetParameter("RAPERT", "15");
    return EditParametersResult{true, true};
  };
  const std::string name = At(2)->objectName;
  // The first click of a double click picks the surface, as a real double click's first release.
  QTest::mouseClick(view->Canvas(), Qt::LeftButton, {}, Centre(At(2)));
  QTest::mouseDClick(view->Canvas(), Qt::LeftButton, {}, Centre(At(2)));
  EXPECT_EQ(edited, name + " Wavelength: " +
                        FormatC("%G %s", document->wavelength, document->unit.c_str()));
  view->Sync().RebuildFromGeoSysModel();
  EXPECT_DOUBLE_EQ(Value(view->Sync().FindObject(name), "RAPERT"), 15);

  // The axes are not edited; without a selection the user chooses, and Cancel edits nothing.
  edited.clear();
  LogCapture log;
  view->EditSurface(*At(0));
  EXPECT_EQ(edited, "");
  ASSERT_EQ(log.Messages().size(), 1u);
  EXPECT_NE(log.Messages()[0].find("GEOP-View: Axes are not editable."), std::string::npos);
  std::string title;
  view->hooks.chooseObject = [&title](CObjectList&, const std::string& t) {
    title = t;
    return std::optional<std::string>();
  };
  view->SelectObject(nullptr);
  view->OnEditParameters();
  EXPECT_EQ(title, "ChooseObject to edit");
  EXPECT_EQ(edited, "");
}

TEST_F(GeoSysSurfaceTest, CreateBuildsTheChosenModel) {
  view->hooks.chooseModel = [](std::vector<CModel3D>&) { return std::string("Aperture"); };
  ASSERT_TRUE(Frame().ExecuteCommand(kIdCreate));
  ASSERT_EQ(view->Sync().objects.GetCount(), 5);
  EXPECT_EQ(At(3)->GetModel().GetKey(), "Aperture");
  EXPECT_EQ(view->GetSelectedObject(), At(3));
  // Fitted with nothing selected, so that every surface is drawn again at the new scale.
  view->SelectObject(nullptr);
  view->OnFitToScreen();
  view->SelectObject(At(3));
  view->Canvas()->repaint();
  testing::SaveScreenshot(*view, QStringLiteral("geosys_view_selection"));
}

}  // namespace LUMAVERT_UNITY_ID
}  // namespace
}  // namespace lumavert::fe
