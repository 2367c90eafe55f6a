// Texts cut to the room a label has: the end replaced by "…", the whole text in the tooltip.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QString>

namespace qv {

// Shows `text` in at most `width` pixels of the label's font.
void SetElidedText(QLabel* label, const QString& text, int width);

// The whole text last given to SetElidedText (or the label's text when never given).
QString FullText(const QLabel* label);

// Cuts the label's whole text again to a new width.
void ElideTo(QLabel* label, int width);

// The lines `text` takes in `width` pixels of `font`, broken at blanks (a word longer than a line
// anywhere).
int WrappedLineCount(const QString& text, const QFont& font, int width);

// Shows `text` in lines of at most `width` pixels of the label's font, no more than `maxLines`
// of them: when more is left, the last line ends in "…" and the tooltip holds the whole text.
void SetWrappedText(QLabel* label, const QString& text, int width, int maxLines);

// A one-line label that gives up width before the controls beside it in a layout: its size hint
// is its whole text, it has no minimum width, and it cuts its whole text (as SetElidedText gave
// it) to whatever width it is given. A new text wants updateGeometry(): the hint changed.
class TElidedLabel : public QLabel {
  Q_OBJECT
 public:
  explicit TElidedLabel(QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  int TextWidth() const;
};

// The text box of a value list. While it is not being edited, a text longer than the box shows
// its start and ends with "…", the whole text in the tooltip; while edited it scrolls as any box.
class TElidedLineEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit TElidedLineEdit(QWidget* parent = nullptr);
  // What the box shows while it is not being edited.
  QString ShownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QRect TextRect() const;
  void UpdateToolTip();
};

}  // namespace qv
