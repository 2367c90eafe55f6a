// Texts cut to the room a label has: the end replaced by "…", the whole text in the tooltip.
#pragma once

#include <QString>

class QLabel;

namespace qv {

// Shows `text` in at most `width` pixels of the label's font.
void SetElidedText(QLabel* label, const QString& text, int width);

// The whole text last given to SetElidedText (or the label's text when never given).
QString FullText(const QLabel* label);

// Cuts the label's whole text again to a new width.
void ElideTo(QLabel* label, int width);

}  // namespace qv
