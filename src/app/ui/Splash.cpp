/*
 * Builds the about window, which also serves as the start-up splash. The constructor paints the
 * picture and places labels at fixed pixel positions, and SetTexts then fills them in.
 * UseAsSplash, called before exec, switches the mode. On showing, the window centres on the
 * primary screen; in splash mode it hides the web link and starts a three-second timer, and
 * closeEvent and keyPressEvent refuse closing until that timer sets FClosing. In about mode the
 * link label opens the maker site through the Shell the caller assigned.
 */
#include "app/ui/Splash.h"

#include <QCloseEvent>
#include <QFont>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTimer>

#include "app/core/Platform.h"
#include "app/core/views/UpdateCheck.h"

namespace qv {

namespace {

const QColor kNavy(0, 0, 128);
// The window has no caption. Qt puts the program's name on a window whose title is empty, so
// the title is one blank.
const QString kEmptyTitle = QStringLiteral(" ");

// The window's picture: the program's mark over a band of product cards.
QPixmap SplashPicture(int width, int height) {
  // The pixmap starts unfilled; the gradient covers its whole rectangle.
  QPixmap pm(width, height);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, width, height);
  sky.setColorAt(0, QColor(0x1f, 0x4e, 0x79));
  sky.setColorAt(1, QColor(0x2e, 0x8b, 0x9a));
  p.fillRect(pm.rect(), sky);
  // A row of cards, as the photo pages show products.
  for (int i = 0; i < 6; ++i) {
    // With the 330 px band, cards run from y 210 to 306.
    const QRectF card(40 + i * 105, height - 120, 90, 96);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 40 + i * 12));
    p.drawRoundedRect(card, 8, 8);
    p.setBrush(QColor(255, 255, 255, 90));
    p.drawEllipse(card.center() - QPointF(0, 12), 22, 22);
    p.drawRect(QRectF(card.left() + 14, card.bottom() - 22, card.width() - 28, 6));
  }
  // The mark.
  const QRectF mark(40, 40, 110, 110);
  p.setBrush(Qt::white);
  p.drawRoundedRect(mark, 22, 22);
  QFont f = p.font();
  f.setBold(true);
  f.setPixelSize(76);
  p.setFont(f);
  p.setPen(QColor(0x1f, 0x4e, 0x79));
  // The letter is drawn 4 px higher than the box centre.
  p.drawText(mark.adjusted(0, -4, 0, 0), Qt::AlignCenter, QStringLiteral("Q"));
  f.setPixelSize(46);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRectF(175, 50, width - 200, 60), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quorvantil"));
  f.setBold(false);
  f.setPixelSize(18);
  p.setFont(f);
  p.drawText(QRectF(178, 108, width - 200, 30), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("Il catalogo prodotti a portata di mano"));
  return pm;
}

// A pixelSize of 0 keeps the default size, and an invalid colour keeps the palette; plain text
// shows strings literally.
QLabel* TextLabel(QWidget* parent, int pixelSize, bool bold, const QColor& colour = QColor()) {
  auto* l = new QLabel(parent);
  l->setTextFormat(Qt::PlainText);
  QFont f = l->font();
  if (pixelSize > 0) f.setPixelSize(pixelSize);
  f.setBold(bold);
  l->setFont(f);
  if (colour.isValid()) {
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, colour);
    l->setPalette(pal);
  }
  return l;
}

}  // namespace

TfrmSplash::TfrmSplash(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmSplash"));
  setWindowTitle(kEmptyTitle);
  // The size is fixed because every child is placed at absolute coordinates: picture band 0–330,
  // texts below.
  setFixedSize(694, 551);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  setAutoFillBackground(true);

  ImageSplash = new QLabel(this);
  ImageSplash->setGeometry(0, 0, width(), 330);
  ImageSplash->setPixmap(SplashPicture(width(), 330));

  cPrg1 = TextLabel(this, 27, true, kNavy);
  lblPlatform = TextLabel(this, 0, true, kNavy);
  cPrg2 = TextLabel(this, 13, false);
  // Captions sit at x+2 and values at 150, rows 22 px apart from y 426 (352+74): Version 426,
  // Build 448, date 470.
  const int x = 40, valueX = 150;
  int y = 352;
  cPrg1->move(x, y);
  cPrg2->move(x + 2, y + 40);
  y += 74;
  const QStringList captions = {QStringLiteral("Version:"), QStringLiteral("Build:"), QStringLiteral("Program date:")};
  // Pointers to the member fields let the loop create all three value labels.
  QLabel** values[] = {&Version, &Build, &Date};
  for (int i = 0; i < 3; ++i) {
    QLabel* caption = TextLabel(this, 0, false);
    caption->setText(captions[i]);
    caption->move(x + 2, y + i * 22);
    *values[i] = TextLabel(this, 0, true);
    (*values[i])->move(valueX, y + i * 22);
  }
  Label3 = TextLabel(this, 0, true);
  Label3->setText(QStringLiteral("Halbrenor S.r.l."));
  Label3->move(x + 2, 500);
  Label3->adjustSize();
  LabelWeb = TextLabel(this, 0, false, QColor(0, 0, 0xcc));
  QFont link = LabelWeb->font();
  link.setUnderline(true);
  LabelWeb->setFont(link);
  LabelWeb->setCursor(Qt::PointingHandCursor);
  LabelWeb->setText(QString::fromUtf16(kMakerWebText));
  LabelWeb->adjustSize();
  // Right-aligned 40 px from the edge, on the same row (y 500) as the maker's name.
  LabelWeb->move(width() - LabelWeb->width() - 40, 500);
  // QLabel has no click signal; eventFilter turns a release on it into LabelWebClick.
  LabelWeb->installEventFilter(this);

  TimerCloseSplash = new QTimer(this);
  TimerCloseSplash->setSingleShot(true);
  // Splash mode stays 3000 ms.
  TimerCloseSplash->setInterval(3000);
  connect(TimerCloseSplash, &QTimer::timeout, this, [this] { TimerCloseSplashTimer(); });
}

// Expected after construction and before exec; adjusting sizes after setting text keeps the labels
// from clipping.
void TfrmSplash::SetTexts() {
  setWindowTitle(kEmptyTitle);
  cPrg1->setText(QStringLiteral("Quorvantil"));
  cPrg1->adjustSize();
  lblPlatform->setText(QStringLiteral("32 bit"));
  lblPlatform->adjustSize();
  // On the name's baseline, 5 pixels after its end.
  lblPlatform->move(cPrg1->x() + cPrg1->width() + 5,
                    cPrg1->y() + cPrg1->fontMetrics().ascent() - lblPlatform->fontMetrics().ascent());
  cPrg2->setText(QStringLiteral("Zelkrona"));
  Version->setText(QStringLiteral("v2.0.0"));
  Build->setText(QStringLiteral("013"));
  Date->setText(QStringLiteral("15 Luglio 2022"));
  for (QLabel* l : {cPrg2, Version, Build, Date}) l->adjustSize();
}

void TfrmSplash::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only the show caused by exec runs FormShow; shows sent by the window system, such as a
  // restore, do not re-centre or restart the timer.
  if (!event->spontaneous()) FormShow();
}

void TfrmSplash::FormShow() {
  // With no primary screen the position is left as it is.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
  // About mode: the link is visible, there is no timer, and the window closes normally.
  if (!ShowSplash) {
    LabelWeb->show();
    return;
  }
  LabelWeb->hide();
  TimerCloseSplash->start();
}

void TfrmSplash::UseAsSplash() {
  // Must precede exec, since FormShow reads ShowSplash when the window shows.
  ShowSplash = true;
  // No border icons: the splash goes by itself.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

void TfrmSplash::TimerCloseSplashTimer() {
  // FClosing is set before close so that closeEvent lets this close through.
  TimerCloseSplash->stop();
  FClosing = true;
  close();
}

void TfrmSplash::LabelWebClick() {
  // With no Shell assigned, a click does nothing.
  if (Shell) Shell->OpenDocument(QString::fromUtf16(kMakerSite));
}

void TfrmSplash::closeEvent(QCloseEvent* event) {
  // Any close before the timer fires is refused, including the title bar and system shortcuts.
  if (ShowSplash && !FClosing) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void TfrmSplash::keyPressEvent(QKeyEvent* event) {
  // Escape would close the splash before its time.
  if (ShowSplash && event->key() == Qt::Key_Escape) {
    // QDialog answers Escape with reject, which hides the dialog without passing through
    // closeEvent, so it is swallowed here.
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool TfrmSplash::eventFilter(QObject* watched, QEvent* event) {
  // A mouse release on the link counts as its click and is consumed.
  if (watched == LabelWeb && event->type() == QEvent::MouseButtonRelease) {
    LabelWebClick();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace qv
