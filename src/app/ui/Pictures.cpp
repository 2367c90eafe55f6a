/*
 * Reads pictures with QImageReader, scaling them down while reading when they are too big. The
 * whole image is stored on the label as a dynamic property, and FitPicture rebuilds the shown
 * pixmap from it at the label's current size. SetPicture stores the image and then fits it;
 * ClearPicture drops it, so a later fit leaves the label blank.
 */
#include "app/ui/Pictures.h"

#include <QFont>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

namespace qv {

namespace {
// The property key shared by SetPicture, FitPicture and ClearPicture.
const char kPictureProperty[] = "qvPicture";
}

// The size comes from the header before decoding, e.g. 4000x3000 with maxSide 2048 reads as
// 2048x1536; an unknown size is read full.
QImage ReadPicture(const QString& file, int maxSide) {
  QImageReader reader(file);
  reader.setAutoTransform(true);
  const QSize size = reader.size();
  if (size.isValid() && (size.width() > maxSide || size.height() > maxSide))
    reader.setScaledSize(size.scaled(maxSide, maxSide, Qt::KeepAspectRatio));
  return reader.read();  // null on failure
}

QImage PlaceholderPicture() {
  QImage img(400, 300, QImage::Format_RGB32);
  img.fill(QColor(0xee, 0xee, 0xee));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0xb0, 0xb0, 0xb0), 6));
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(140, 90, 120, 86), 12, 12);
  p.drawEllipse(QPointF(200, 133), 26, 26);
  QFont f = p.font();
  f.setPixelSize(20);
  p.setFont(f);
  p.setPen(QColor(0x90, 0x90, 0x90));
  p.drawText(QRectF(0, 200, 400, 40), Qt::AlignCenter, QStringLiteral("Nessuna immagine"));
  return img;
}

void SetPicture(QLabel* label, const QImage& image) {
  label->setProperty(kPictureProperty, QVariant::fromValue(image));
  FitPicture(label);
}

// A null image or a zero-sized label clears the label. E.g. 400x300 stored on a 200x200 label
// shows 200x150.
void FitPicture(QLabel* label) {
  const QImage image = label->property(kPictureProperty).value<QImage>();
  if (image.isNull() || label->width() <= 0 || label->height() <= 0) {
    label->clear();
    return;
  }
  const QSize target = image.size().scaled(label->size(), Qt::KeepAspectRatio);
  label->setPixmap(QPixmap::fromImage(image.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

// Dropping the property stops a later FitPicture from bringing the picture back.
void ClearPicture(QLabel* label) {
  label->setProperty(kPictureProperty, QVariant());
  label->clear();
}

}  // namespace qv
