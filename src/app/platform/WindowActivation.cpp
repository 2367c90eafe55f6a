#include "app/platform/WindowActivation.h"

#include <QApplication>
#include <QEvent>
#include <QVariant>
#include <QWidget>

namespace qv {

namespace {
// The window that was active when a window showed, kept on that window.
constexpr char kOpenedOver[] = "qvOpenedOver";
}  // namespace

TWindowActivation::TWindowActivation(QWidget* main) : QObject(main), FMain(main) { qApp->installEventFilter(this); }

TWindowActivation::~TWindowActivation() { qApp->removeEventFilter(this); }

bool TWindowActivation::eventFilter(QObject* watched, QEvent* event) {
  if ((event->type() != QEvent::Show && event->type() != QEvent::Hide) || event->spontaneous() ||
      !watched->isWidgetType())
    return false;
  auto* window = static_cast<QWidget*>(watched);
  if (!window->isWindow() || (window->windowType() != Qt::Window && window->windowType() != Qt::Dialog)) return false;
  if (event->type() == QEvent::Show) {
    QWidget* active = QApplication::activeWindow();
    window->setProperty(kOpenedOver, QVariant::fromValue(QPointer<QWidget>(active != window ? active : nullptr)));
    return false;
  }
  const QPointer<QWidget> openedOver = window->property(kOpenedOver).value<QPointer<QWidget>>();
  window->setProperty(kOpenedOver, QVariant());
  QWidget* parent = window->parentWidget() ? window->parentWidget()->window() : nullptr;
  QWidget* back = nullptr;
  for (QWidget* w : {openedOver.data(), parent, FMain.data()})
    if (!back && w && w != window && w->isVisible()) back = w;
  // Asked for again when it is still active: the closing window's own activation may yet be on
  // its way. Another shown window that has the activation keeps it.
  const QWidget* active = QApplication::activeWindow();
  if (back && (!active || active == window || active == back || !active->isVisible())) back->activateWindow();
  return false;
}

}  // namespace qv
