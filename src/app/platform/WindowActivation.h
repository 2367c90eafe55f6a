// What a window manager does when a window closes: the window it was opened over is made active
// again. Without one (kiosk and tablet sessions, a bare X server) nothing else does, and an
// inactive window takes no keys and no shortcuts and shows no tooltips.
#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace qv {

// Watches every window of the application (dialogs, message boxes, file dialogs, windows of
// their own); menus, tooltips and other popups are Qt's to look after.
class TWindowActivation : public QObject {
 public:
  // `main` is activated when neither the window a closing one was opened over nor its parent's
  // window is still shown. Installs itself on the application; owned by `main`.
  explicit TWindowActivation(QWidget* main);
  ~TWindowActivation() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> FMain;
};

}  // namespace qv
