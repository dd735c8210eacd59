#include "frontend/workbench/ui/scroll_area_sizes.h"

#include <QScrollBar>
#include <algorithm>

namespace lumavert::fe {

void ApplyScrollSizes(QAbstractScrollArea& area, const ScrollSizes& sizes) {
  const QSize page = area.viewport()->size();
  QScrollBar* h = area.horizontalScrollBar();
  QScrollBar* v = area.verticalScrollBar();
  h->setRange(0, std::max(0, sizes.totalWidth - page.width()));
  v->setRange(0, std::max(0, sizes.totalHeight - page.height()));
  h->setPageStep(std::max(1, sizes.pageWidth));
  v->setPageStep(std::max(1, sizes.pageHeight));
  h->setSingleStep(std::max(1, sizes.lineWidth));
  v->setSingleStep(std::max(1, sizes.lineHeight));
}

}  // namespace lumavert::fe
