// Pictures on labels: read with the image plugins (kind chosen by content and
// extension), kept whole, shown scaled to fit with their proportions, centred.
#pragma once

#include <QImage>
#include <QString>

class QLabel;

namespace qv {

// A null image when the file cannot be read or decoded. Pictures larger than
// maxSide on either side are read scaled down.
QImage ReadPicture(const QString& file, int maxSide = 2048);

// Stands in when not even "NoImg.jpg" can be shown.
QImage PlaceholderPicture();

// Keeps the picture on the label and shows it fitted; FitPicture again after a resize.
void SetPicture(QLabel* label, const QImage& image);
void FitPicture(QLabel* label);
void ClearPicture(QLabel* label);

}  // namespace qv
