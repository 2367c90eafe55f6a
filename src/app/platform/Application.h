// The application object: nothing thrown by an event handler escapes the event
// loop; it is shown in an error box captioned with the application's title and
// the loop goes on.
#pragma once

#include <QApplication>

namespace qv {

class IMessageBoxes;

class TQvApplication : public QApplication {
 public:
  TQvApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace qv
