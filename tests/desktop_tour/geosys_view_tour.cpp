// A test-only program that shows the geometric-optical system view of a plano-convex singlet with
// three traced rays in the whole application and grabs the screen, to look at how the view is
// drawn on a real display. Meant for a virtual X server:
//
//   xvfb-run -s "-screen 0 1280x1024x24" build/test/bin/geosys_view_tour OUT.png [real|zy]
//
// With "real" the surfaces are drawn in their own sizes ("Use LUMAVERT dimensions", as the view
// opens) and the drawing is fitted to the view; with "zy" the system is shown as its ZY section at
// a distance scale of 6, the mouse measuring 100 units with Ctrl held below the axis; otherwise
// schematically at the default scale.
#include <QApplication>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <clocale>
#include <iostream>
#include <memory>
#include <string>

#include "frontend/document/core/lumavert_gui_doc.h"
#include "frontend/shell/ui/main_frame.h"
#include "frontend/workbench/ui/geosys_view.h"
#include "tests/support/app_test_start.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace lumavert::fe;
using lumavert::testing::QuietHooks;
using lumavert::testing::ScriptedPrompts;
using lumavert::testing::TestStartOptions;

const std::string kSource = LUMAVERT_SOURCE_DIR;

// The singlet: RC 50, 10 thick, index 1.5, aperture 20, the destination 100 behind.
void FillSinglet(CMesh& system) {
  GeoSystemSync sync;
  sync.LoadLibrary(kSource + "/frontend/resources/geomodels");
  sync.geopObject = &system;
  const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>
      surfaces = {{"Glass",
                   {{"SSHAPE", "S"},
                    {"RC", "50"},
                    {"RAPERT", "20"},
                    {"MEDIUM", "HOMO"},
                    {"NREFRACT", "1.5"}}},
                  {"Glass", {{"VCZ", "10"}, {"RAPERT", "20"}, {"MEDIUM", "FREE"}}},
                  {"Destination", {{"VCZ", "110"}}}};
  for (const auto& [model, values] : surfaces) {
    CMesh* object = sync.objects.InsertNewObject(sync.library.FindModel(model), nullptr, false, 50);
    for (const auto& [name, text] : values) object->GetModel().SetParameter(name, text);
    object->GetModel().CheckParameters("");
  }
  sync.UpdateGeosys({});
}

// Measures 100 units along the axis, 25 units below it (clear of the lens and the rays): the mouse
// moves there, then with Ctrl held 100 units to the right.
void MeasureBelowTheAxis(CGeoSysView& view) {
  const GeoSystemDisplay& display = view.Display();
  const int below = static_cast<int>(25 * display.distanceScale);
  const QPoint start(display.tracer.originX, display.tracer.originY + below);
  const QPoint end = start + QPoint(static_cast<int>(100 * display.distanceScale), 0);
  for (const auto& [at, modifiers] : {std::pair{start, Qt::KeyboardModifiers(Qt::NoModifier)},
                                      std::pair{end, Qt::KeyboardModifiers(Qt::ControlModifier)}}) {
    QMouseEvent event(QEvent::MouseMove, QPointF(at), view.Canvas()->mapToGlobal(QPointF(at)),
                      Qt::NoButton, Qt::NoButton, modifiers);
    QApplication::sendEvent(view.Canvas(), &event);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: geosys_view_tour OUT.png [real|zy]\n";
    return 2;
  }
  QApplication application(argc, argv);
  std::setlocale(LC_ALL, "C");
  const std::string mode = argc > 2 ? argv[2] : "";
  lumavert::testing::TempDir dir;
  CLumavertGUIApp app;
  if (!app.InitInstance(TestStartOptions(dir, kSource + "/frontend/resources/models"))) return 1;
  app.GetSettings().surfaceModelDirectory = kSource + "/frontend/resources/geomodels";
  QuietHooks hooks;
  ScriptedPrompts prompts;
  app.SetDocumentHooks(&hooks);
  app.SetPrompts(&prompts);
  auto* document = dynamic_cast<CLumavertGUIDoc*>(app.OnFileNew());
  if (document == nullptr) return 1;
  CMesh* system = document->BuildObjectFromModel("GeoSys", 0);
  FillSinglet(*system);
  auto& frame = *dynamic_cast<CMainFrame*>(app.GetMainFrame());
  frame.resize(1260, 1000);
  frame.show();
  frame.ExecuteCommand(kIdGeoSys);
  auto* view = dynamic_cast<CGeoSysView*>(frame.GetActiveView());
  if (view == nullptr) return 1;
  if (QMdiSubWindow* window = frame.GetMdiArea()->activeSubWindow()) window->showMaximized();
  CRayList& rays = view->Display().initialRays;
  rays.GetAt(0)->z = -20;
  rays.Append(std::make_unique<CRay>(0, 8, -20, 0, 0));
  rays.Append(std::make_unique<CRay>(0, -8, -20, 0, 0));
  QTest::qWait(300);
  if (mode == "real") {
    view->OnFitToScreen();
  } else if (mode == "zy") {
    view->Display().distanceScale = 6;
    view->Reposition();
    view->OnViewZYSection();
    QTest::qWait(300);
    MeasureBelowTheAxis(*view);
  } else {
    view->OnUseLumavertDimensions();
  }
  QTest::qWait(500);
  const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
  const bool saved = shot.save(QString::fromLocal8Bit(argv[1]));
  app.ExitInstance(0);
  return saved ? 0 : 1;
}
