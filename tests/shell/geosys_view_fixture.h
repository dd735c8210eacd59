// The system view in the application, offscreen: a document whose current object is the GEOP
// object of a singlet (two glass surfaces and the destination), the main frame shown, and helpers
// to open the view, find its window, activate another and take its picture.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMdiSubWindow>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frontend/base/core/error_logger.h"
#include "frontend/document/core/lumavert_gui_doc.h"
#include "frontend/framework/core/command_ids.h"
#include "frontend/shell/ui/main_frame.h"
#include "frontend/workbench/ui/geosys_view.h"
#include "tests/shell/main_frame_fixture.h"
#include "tests/support/app_test_start.h"
#include "tests/support/box_capture.h"
#include "tests/support/qt_application.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_dir.h"

namespace lumavert::fe {

inline const std::string kModels = std::string(LUMAVERT_SOURCE_DIR) + "/frontend/resources/models";
inline const std::string kSurfaceModels =
    std::string(LUMAVERT_SOURCE_DIR) + "/frontend/resources/geomodels";

using SingletValues = std::vector<std::pair<std::string, std::string>>;

// The singlet in millimetres: RC 50, 10 thick, index 1.5, aperture 20, the destination 100
// behind the flat face.
const std::vector<std::pair<std::string, SingletValues>> kSinglet = {
    {"Glass",
     {{"SSHAPE", "S"}, {"RC", "50"}, {"RAPERT", "20"}, {"MEDIUM", "HOMO"}, {"NREFRACT", "1.5"}}},
    {"Glass", {{"VCZ", "10"}, {"RAPERT", "20"}, {"MEDIUM", "FREE"}}},
    {"Destination", {{"VCZ", "110"}}}};

// Writes the surfaces into the GEOP object as the system view writes its own.
inline void FillSystem(CMesh& system,
                       const std::vector<std::pair<std::string, SingletValues>>& surfaces) {
  GeoSystemSync sync;
  ASSERT_TRUE(sync.LoadLibrary(kSurfaceModels));
  sync.geopObject = &system;
  for (const auto& [model, values] : surfaces) {
    CMesh* object = sync.objects.InsertNewObject(sync.library.FindModel(model), nullptr, false, 50);
    ASSERT_NE(object, nullptr) << model;
    for (const auto& [name, text] : values) object->GetModel().SetParameter(name, text);
    ASSERT_EQ(object->GetModel().CheckParameters(""), 0);
  }
  ASSERT_LE(sync.UpdateGeosys({}), 1);
}

inline int CountPixels(const QImage& image, QRgb colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += image.pixel(x, y) == colour ? 1 : 0;
  }
  return count;
}

class GeoSysViewTest : public MainFrameFixture {
 protected:
  void SetUp() override {
    Start(kModels);
    if (HasFatalFailure()) return;
    app.GetSettings().surfaceModelDirectory = kSurfaceModels;
    document = dynamic_cast<CLumavertGUIDoc*>(app.OnFileNew());
    EXPECT_NE(document, nullptr);
    system = document->BuildObjectFromModel("GeoSys", 0);
    EXPECT_NE(system, nullptr);
    FillSystem(*system, kSinglet);
    Frame().resize(1100, 800);
    Frame().show();
  }

  CGeoSysView* OpenGeoSys() {
    EXPECT_TRUE(Frame().ExecuteCommand(kIdGeoSys));
    return dynamic_cast<CGeoSysView*>(Frame().GetActiveView());
  }
  // The view open and active beside another window, its entrance surface's radius edited to
  // 75 mm and not yet handed to the document; null when it did not open.
  CGeoSysView* OpenWithEntranceRadius75() {
    CGeoSysView* view = OpenGeoSys();
    if (view == nullptr || OtherWindow(view) == nullptr) return nullptr;
    CModel3D& entrance = view->Sync().objects.GetAt(1)->GetModel();
    entrance.SetParameter("RC", "75");
    if (entrance.CheckParameters("") != 0) return nullptr;
    view->SetModified();
    return view;
  }
  QMdiSubWindow* FrameOf(QWidget* view) {
    for (QMdiSubWindow* window : Frame().GetMdiArea()->subWindowList()) {
      if (window->widget() == view || window->isAncestorOf(view)) return window;
    }
    return nullptr;
  }
  QMdiSubWindow* OtherWindow(QWidget* view) {
    for (QMdiSubWindow* window : Frame().GetMdiArea()->subWindowList()) {
      if (window != FrameOf(view)) return window;
    }
    return nullptr;
  }
  void Activate(QMdiSubWindow* window) {
    Frame().GetMdiArea()->setActiveSubWindow(window);
    QCoreApplication::processEvents();
  }
  QImage Picture(CGeoSysView& view) {
    QImage image(view.Canvas()->size(), QImage::Format_RGB32);
    view.Render(image);
    return image;
  }

  CLumavertGUIDoc* document = nullptr;
  CMesh* system = nullptr;
};

}  // namespace lumavert::fe
