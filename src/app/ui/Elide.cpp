/*
 * Labels and line edits that show their text cut to the room they have while keeping the whole
 * text. The uncut text is stored in a dynamic property, so every later cut, such as on a resize,
 * starts again from it rather than from text already shortened. FullText falls back to the label's
 * own text when no property was set. Whenever the shown text differs from the full text, the full
 * text becomes the tooltip. TElidedLineEdit paints its shortened text itself only while unfocused.
 */
#include "app/ui/Elide.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextLayout>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace qv {

namespace {
// Name of the property holding the uncut text: SetElidedText and SetWrappedText write it, FullText
// reads it.
const char kFullText[] = "qvFullText";
// The room QLineEdit leaves between its contents' edges and the text.
constexpr int kLineEditTextMargin = 2;

// The lines `text` takes in `width` pixels, as (start, length) in the text.
std::vector<std::pair<int, int>> WrappedLines(const QString& text, const QFont& font, int width) {
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  std::vector<std::pair<int, int>> lines;
  layout.beginLayout();
  // Each line is laid out at the same width and recorded by where it starts in the text and how
  // many characters it takes.
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(std::max(width, 1));
    lines.emplace_back(line.textStart(), line.textLength());
  }
  layout.endLayout();
  return lines;
}
}  // namespace

void SetElidedText(QLabel* label, const QString& text, int width) {
  label->setProperty(kFullText, text);
  ElideTo(label, width);
}

QString FullText(const QLabel* label) {
  const QVariant full = label->property(kFullText);
  return full.isValid() ? full.toString() : label->text();
}

void ElideTo(QLabel* label, int width) {
  const QString full = FullText(label);
  const QString shown = label->fontMetrics().elidedText(full, Qt::ElideRight, std::max(width, 0));
  label->setText(shown);
  label->setToolTip(shown == full ? QString() : full);
}

int WrappedLineCount(const QString& text, const QFont& font, int width) {
  // Never less than 1, so a caller sizing a label by this count always leaves room for one line.
  return std::max(int(WrappedLines(text, font, width).size()), 1);
}

void SetWrappedText(QLabel* label, const QString& text, int width, int maxLines) {
  label->setProperty(kFullText, text);
  const auto lines = WrappedLines(text, label->font(), width);
  const std::size_t kept = std::min(lines.size(), std::size_t(std::max(maxLines, 1)));
  QStringList shown;
  for (std::size_t i = 0; i < kept; ++i) {
    // The last line kept holds the rest of the text, cut to the width.
    const bool last = i + 1 == kept;
    QString line = last ? text.mid(lines[i].first) : text.mid(lines[i].first, lines[i].second);
    while (!line.isEmpty() && line.back().isSpace()) line.chop(1);
    shown << (last ? label->fontMetrics().elidedText(line, Qt::ElideRight, std::max(width, 0)) : line);
  }
  label->setText(shown.join(u'\n'));
  // The tooltip appears only when lines were folded into the last one.
  label->setToolTip(kept < lines.size() ? text : QString());
}

TElidedLabel::TElidedLabel(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

int TElidedLabel::TextWidth() const { return contentsRect().width() - 2 * margin(); }

QSize TElidedLabel::sizeHint() const {
  // Borders and both margins, everything around the text area.
  const int frame = width() - TextWidth();
  // Rounded up: the text is cut when its exact width is more than the label's.
  const int text = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(FullText(this))));
  return {text + frame, QLabel::sizeHint().height()};
}

// Width 0 lets layouts shrink the label freely; the eliding covers the missing room.
QSize TElidedLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

void TElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  ElideTo(this, TextWidth());
}

TElidedLineEdit::TElidedLineEdit(QWidget* parent) : QLineEdit(parent) {
  connect(this, &QLineEdit::textChanged, this, [this] { UpdateToolTip(); });
}

QRect TElidedLineEdit::TextRect() const {
  QStyleOptionFrame option;
  initStyleOption(&option);
  const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
  // The area where QLineEdit itself puts its text, so the cut text is drawn where the whole text
  // would be.
  return contents.marginsRemoved(textMargins()).adjusted(kLineEditTextMargin, 0, -kLineEditTextMargin, 0);
}

QString TElidedLineEdit::ShownText() const {
  return fontMetrics().elidedText(text(), Qt::ElideRight, std::max(TextRect().width(), 0));
}

void TElidedLineEdit::paintEvent(QPaintEvent* event) {
  const QString shown = ShownText();
  // Focused or fitting text is painted normally, so editing and the cursor work as usual;
  // otherwise the frame and the cut text are drawn here.
  if (hasFocus() || shown == text()) {
    QLineEdit::paintEvent(event);
    return;
  }
  QPainter p(this);
  QStyleOptionFrame option;
  initStyleOption(&option);
  style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &p, this);
  p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
  p.drawText(TextRect(), int(Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
}

void TElidedLineEdit::resizeEvent(QResizeEvent* event) {
  QLineEdit::resizeEvent(event);
  UpdateToolTip();
}

void TElidedLineEdit::UpdateToolTip() { setToolTip(ShownText() == text() ? QString() : text()); }

}  // namespace qv
