/*
 * Fills a header label and a list from the attached document, rebuilding both on each update
 * instead of tracking single changes. Rows follow the order of the object list, and the row of the
 * current object is selected.
 */
#include "frontend/shell/ui/object_list_view.h"

#include <QVBoxLayout>

#include "frontend/geometry/core/mesh.h"
#include "frontend/models/core/model3d.h"
#include "frontend/shell/core/c_locale.h"
#include "frontend/shell/core/document/lumavert_gui_doc.h"

namespace lumavert::fe {

// Both widgets get this view as parent, which deletes them with it; the stretch of 1 gives the
// list the spare height.
CObjectListView::CObjectListView() : header_(new QLabel(this)), list_(new QListWidget(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(header_);
  layout->addWidget(list_, 1);
}

CLumavertGUIDoc* CObjectListView::Document() const {
  // Null without a document or with one of another class, so callers test the result.
  return dynamic_cast<CLumavertGUIDoc*>(GetDocument());
}

QString CObjectListView::GetFrameTitle() const {
  const CLumavertGUIDoc* document = Document();
  return document != nullptr ? QString::fromStdString(document->GetTitle()) : QString();
}

void CObjectListView::OnUpdate(DocumentView*, long, void*) {
  // Emptied before the document test, so no rows of an earlier state remain.
  list_->clear();
  CLumavertGUIDoc* document = Document();
  if (document == nullptr) return;
  header_->setText(QString::fromStdString(FormatC("Wavelength: %G %s    Objects: %d    Models: %d",
                                                  document->wavelength, document->unit.c_str(),
                                                  document->GetObjects().GetCount(),
                                                  document->GetLibrary().GetSize())));
  CObjectList& objects = document->GetObjects();
  for (int i = 0; i < objects.GetCount(); ++i) {
    const CMesh* object = objects.GetAt(i);
    std::string line = object->objectName;
    if (object->model != nullptr) {
      line += "    " + object->model->GetName() + "    " + object->model->GetKeyString();
    }
    list_->addItem(QString::fromStdString(line));
    // One row is added per object, so the object's index is also its row.
    if (object == document->currentObject) list_->setCurrentRow(i);
  }
  RefreshFrameTitle();
}

}  // namespace lumavert::fe
