#include "app/ui/Elide.h"

#include <QFontMetrics>
#include <QLabel>
#include <QVariant>

namespace qv {

namespace {
const char kFullText[] = "qvFullText";
}

void SetElidedText(QLabel* label, const QString& text, int width) {
  label->setProperty(kFullText, text);
  ElideTo(label, width);
}

QString FullText(const QLabel* label) {
  const QVariant full = label->property(kFullText);
  return full.isValid() ? full.toString() : label->text();
}

void ElideTo(QLabel* label, int width) {
  const QString full = FullText(label);
  const QString shown = label->fontMetrics().elidedText(full, Qt::ElideRight, std::max(width, 0));
  label->setText(shown);
  label->setToolTip(shown == full ? QString() : full);
}

}  // namespace qv
