// "Ray Tracer: Initial Rays": the system view's initial rays in a list, edited in place, added as
// shifted copies, deleted, traced through the system and stored to or loaded from ray files. A
// modeless dialog owned by the system view: made once, then only shown and hidden, so it keeps
// its change-by values. The rules it applies are in the geometry core (initial_rays.h,
// ray_file.h); the widgets only carry them out.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "frontend/framework/ui/file_choice.h"
#include "frontend/scene/core/initial_rays.h"
#include "frontend/scene/core/ray_tracer.h"

namespace lumavert::fe {

class CMDIFrameWnd;
class CRayList;

// The ray list: one row per ray with its number and five values, columns sharing the visible
// width. A double click edits a value in place (not the number); when the editor closes, its text
// goes into the ray and the rows are filled again. The Delete key deletes the selected rays.
class CRayListCtrl : public QTableWidget {
 public:
  explicit CRayListCtrl(QWidget* parent = nullptr);

  // Deletes all rows and makes one row per ray, in list order.
  void FillRows();
  // Add with the change-by values; the rows made become the selection. Returns the last ray made.
  CRay* AddRay(const RayShift& shift);
  // Deletes every ray (all) or the selected ones.
  void DeleteSelected(bool all);
  // The selected rows, ascending.
  std::vector<int> SelectedRows() const;

  CRayList* rays = nullptr;  // the dialog's rays, not owned

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void OnCellEdited(QTableWidgetItem* item);
  void SetColumnWidths();

  bool filling_ = false;
};

class CInitialRaysDlg : public QDialog {
 public:
  explicit CInitialRaysDlg(QWidget* parent = nullptr);
  // Lets go of the list's signals, which its rows send while the children are destroyed.
  ~CInitialRaysDlg() override;

  // Shows and activates the dialog with the rows of the rays, with `view` as the view redrawn
  // after tracing.
  void Create(QWidget* view);
  // Whether the dialog was made by Create.
  bool IsCreated() const { return created_; }

  // The system view's rays (not owned); set before Create and before tracing.
  void SetRays(CRayList* rays);
  // The tracer; its object list is the system view's.
  CRayTracer& GetTracer() { return tracer_; }

  void OnTrace();
  // Reads the change-by values from their fields; a field that holds no number is refused with a
  // box and nothing is added.
  void OnAdd();
  void OnDelete();
  void OnLoad();
  void OnStore();

  CRayListCtrl* listCtrl() const { return list_; }
  // The change-by fields in the order dx, dy, dz, dTheta, dPhi.
  QLineEdit* changeByField(int index) const { return changeBy_[static_cast<size_t>(index)]; }
  QPushButton* loadButton() const { return load_; }
  QPushButton* storeButton() const { return store_; }
  // The line under the list that says which rays Trace traces.
  QLabel* traceScopeLabel() const { return traceScope_; }
  const RayShift& GetChangeBy() const { return shift_; }

  FileChooser chooseFile = ShowFileDialog;
  // The folder Store and Load start in: none while the main window has no active document window
  // (Store and Load are then disabled and do nothing), else the active document's folder (empty
  // when it has none). By default it asks the main window that `mainFrame` gives.
  std::function<std::optional<std::string>()> activeDocumentFolder;
  // The main window this dialog belongs to, at the time of each call; none (or no hook) while
  // there is none. The system view hands on the one the application connected it to.
  std::function<CMDIFrameWnd*()> mainFrame;

 protected:
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // Writes the change-by values into their fields; reads them back, false when one is refused.
  void ShowChangeBy();
  bool TakeChangeBy();
  void UpdateFileButtons();
  std::optional<std::string> ActiveDocumentFolder() const;
  // The ray file chosen in a dialog starting in the active document's folder; empty when there is
  // no active document window, no rays, or the choice was cancelled.
  QString ChooseRayFile(const QString& title, bool save);
  void RedrawOwner();
  void ShowTraceScope();

  CRayTracer tracer_;
  CRayList* rays_ = nullptr;
  QWidget* ownerView_ = nullptr;
  RayShift shift_;
  bool created_ = false;
  CRayListCtrl* list_;
  std::array<QLineEdit*, 5> changeBy_{};
  QPushButton* load_;
  QPushButton* store_;
  QLabel* traceScope_;
};

}  // namespace lumavert::fe
