// CObjectListView: the document's first view until the 3D workbench exists - one line per object
// of the document, in command-file order, with its model and option key, and the wavelength in
// the header. It is what File New and File Open show.
#pragma once

#include <QLabel>
#include <QListWidget>

#include "frontend/framework/ui/view.h"

namespace lumavert::fe {

class CLumavertGUIDoc;

class CObjectListView : public CView {
 public:
  CObjectListView();

  void OnUpdate(DocumentView* sender, long hint, void* hintObject) override;
  QString GetFrameTitle() const override;

  QListWidget* List() const { return list_; }
  QLabel* Header() const { return header_; }

 private:
  CLumavertGUIDoc* Document() const;

  QLabel* header_;
  QListWidget* list_;
};

}  // namespace lumavert::fe
