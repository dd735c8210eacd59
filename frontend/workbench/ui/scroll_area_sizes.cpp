/*
 * Turns computed scroll sizes into bar settings, with the viewport's present size deciding the
 * ranges.
 */
#include "frontend/workbench/ui/scroll_area_sizes.h"

#include <QScrollBar>
#include <algorithm>

namespace lumavert::fe {

void ApplyScrollSizes(QAbstractScrollArea& area, const ScrollSizes& sizes,
                      const ScreenRect& picture) {
  const QSize page = area.viewport()->size();
  QScrollBar* h = area.horizontalScrollBar();
  QScrollBar* v = area.verticalScrollBar();
  const ScrollRanges ranges = ScrollRangesFor(sizes, picture, page.width(), page.height());
  h->setRange(0, ranges.horizontal);
  v->setRange(0, ranges.vertical);
  // A step of 0 would leave the bar unable to move by pages, so 0 becomes 1 while 640 stays 640.
  h->setPageStep(std::max(1, sizes.pageWidth));
  v->setPageStep(std::max(1, sizes.pageHeight));
  h->setSingleStep(std::max(1, sizes.lineWidth));
  v->setSingleStep(std::max(1, sizes.lineHeight));
}

}  // namespace lumavert::fe
