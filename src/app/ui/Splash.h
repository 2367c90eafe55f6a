// The about window, also shown as a splash shortly after start-up.
#pragma once

#include <QDialog>

class QLabel;
class QTimer;

namespace qv {

class IShell;

class TfrmSplash : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmSplash(QWidget* parent = nullptr);

  // True when shown as the start-up splash: it closes itself and the user cannot close it.
  bool ShowSplash = false;
  // Opens the maker's web page from LabelWeb; none: the label does nothing.
  IShell* Shell = nullptr;

  QLabel* ImageSplash = nullptr;
  QLabel* cPrg1 = nullptr;        // program name
  QLabel* lblPlatform = nullptr;  // "32 bit", right after the name
  QLabel* cPrg2 = nullptr;        // subtitle
  QLabel* Version = nullptr;
  QLabel* Build = nullptr;
  QLabel* Date = nullptr;
  QLabel* Label3 = nullptr;       // the maker
  QLabel* LabelWeb = nullptr;     // the maker's web address
  QTimer* TimerCloseSplash = nullptr;  // 3000 ms, off

  // The texts every opening shows.
  void SetTexts();
  // Sets ShowSplash, before the window is shown.
  void UseAsSplash();
  void FormShow();
  void TimerCloseSplashTimer();
  void LabelWebClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool FClosing = false;
};

}  // namespace qv
