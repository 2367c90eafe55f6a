#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow w;
  w.setWindowTitle("Quorvantil 32 bit - Zelkrona - v2.0.0");
  w.show();
  return app.exec();
}
