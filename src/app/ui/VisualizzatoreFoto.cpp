/*
 * A top-level window that shows one picture over the area above a 41-pixel bottom strip. The strip
 * holds two name and value pairs and a close button, and a red bold label sits over the picture's
 * top left. The constructor builds the widgets. Show fills them and shows the window, using the
 * placeholder when the picture is null. resizeEvent places the strip, the picture and the overlay
 * by hand on every size change and refits the picture.
 */
#include "app/ui/VisualizzatoreFoto.h"

#include <QFont>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QToolButton>

#include "app/core/catalogue/CatalogueText.h"
#include "app/ui/Main.h"
#include "app/ui/Pictures.h"

namespace qv {

namespace {
// Plain text so that product values show literally and are never taken as rich text.
QLabel* Text(QWidget* parent, bool bold) {
  auto* l = new QLabel(parent);
  l->setTextFormat(Qt::PlainText);
  if (bold) {
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
  }
  return l;
}
}  // namespace

TfrmVisualizzatoreFoto::TfrmVisualizzatoreFoto() : QWidget(nullptr, Qt::Window) {
  setObjectName(QStringLiteral("frmVisualizzatoreFoto"));
  setAttribute(Qt::WA_DeleteOnClose);
  // The program ends with its main window, not with the last viewer.
  setAttribute(Qt::WA_QuitOnClose, false);
  setWindowTitle(QString::fromUtf16(kMainCaption));
  setMinimumSize(590, 120);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  setAutoFillBackground(true);

  Image = new QLabel(this);
  Image->setAlignment(Qt::AlignCenter);
  Label5 = Text(this, true);
  QPalette red = Label5->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  Label5->setPalette(red);

  PanelBottom = new QFrame(this);
  PanelBottom->setFixedHeight(41);
  auto* row = new QHBoxLayout(PanelBottom);
  row->setContentsMargins(10, 0, 10, 0);
  Label1 = Text(PanelBottom, false);
  Label2 = Text(PanelBottom, true);
  Label3 = Text(PanelBottom, false);
  Label4 = Text(PanelBottom, true);
  sbExit = new QToolButton(PanelBottom);
  sbExit->setText(QStringLiteral("Chiudi"));
  row->addWidget(Label1);
  row->addWidget(Label2);
  row->addSpacing(24);
  row->addWidget(Label3);
  row->addWidget(Label4);
  row->addStretch(1);
  row->addWidget(sbExit);
  connect(sbExit, &QToolButton::clicked, this, &QWidget::close);

  // Starts at 820x660, then is bounded by nine tenths of the primary screen's free area, then
  // raised to the minimum size. On a 1280x720 free area the bound is 1152x648, so the window opens
  // at 820x648.
  QSize size(820, 660);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
  resize(size.expandedTo(minimumSize()));
}

void TfrmVisualizzatoreFoto::Show(const QImage& picture, const QString& name1, const QString& value1,
                                  const QString& name2, const QString& value2, const QString& third) {
  SetPicture(Image, picture.isNull() ? PlaceholderPicture() : picture);
  Label1->setText(AltoBasso(name1));
  Label2->setText(value1);
  Label3->setText(AltoBasso(name2));
  Label4->setText(value2);
  Label5->setText(third);
  // Label5 is in no layout, so its size must be set from its new text or a longer value would be
  // cut.
  Label5->adjustSize();
  show();
}

void TfrmVisualizzatoreFoto::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Neither the strip nor the picture is in a layout on the window, so each resize places them;
  // the 41 matches the strip's fixed height.
  PanelBottom->setGeometry(0, height() - 41, width(), 41);
  Image->setGeometry(0, 0, width(), height() - 41);
  Label5->move(8, 6);
  // Raised so the overlay stays drawn over the picture label it overlaps.
  Label5->raise();
  // Runs after Image has its new geometry, so the fit uses the new size.
  FitPicture(Image);
}

}  // namespace qv
