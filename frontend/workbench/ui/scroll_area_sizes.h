// The scroll sizes of a view's drawing given to its scroll area: the ranges so that the total
// size can be scrolled through the viewport (none where the picture is seen whole,
// ScrollRangesFor), the page and line steps (at least 1).
#pragma once

#include <QAbstractScrollArea>

#include "frontend/workbench/core/workbench.h"

namespace lumavert::fe {

void ApplyScrollSizes(QAbstractScrollArea& area, const ScrollSizes& sizes,
                      const ScreenRect& picture);

}  // namespace lumavert::fe
