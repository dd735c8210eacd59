/*
 * Shows a centred notice with the view class it stands in for, and puts that name before the
 * document's title in the frame.
 */
#include "frontend/shell/ui/placeholder_view.h"

#include <QVBoxLayout>

namespace lumavert::fe {

CPlaceholderView::CPlaceholderView(QString viewClass) : viewClass_(std::move(viewClass)) {
  auto* layout = new QVBoxLayout(this);
  // Reads the member, because the parameter has already been moved from.
  auto* label = new QLabel(viewClass_ + QStringLiteral(" is not available yet."), this);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  layout->addWidget(label);
}

QString CPlaceholderView::GetFrameTitle() const {
  const CDocument* document = GetDocument();
  return viewClass_ + QStringLiteral(" - ") +
         (document != nullptr ? QString::fromStdString(document->GetTitle()) : QString());
}

}  // namespace lumavert::fe
