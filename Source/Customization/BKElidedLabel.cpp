/*
 * Shows the text cut in the middle to fit the text area and caps both size hints at a count of
 * average character widths, so the text's full width never decides the layout's width.
 */
#include "BKElidedLabel.h"

#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace {

// The room asked for: enough for a short name whole, and some of a long one.
constexpr int kHintCharacters = 30;
constexpr int kMinimumCharacters = 8;

} // namespace

void BKElidedLabel::setText(const QString& text)
{
    QLabel::setText(text);
    setToolTip(text);
}

QRect BKElidedLabel::textArea() const
{
    return contentsRect().adjusted(margin(), margin(), -margin(), -margin());
}

QString BKElidedLabel::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, textArea().width());
}

QSize BKElidedLabel::sizeHint() const
{
    QSize hint = QLabel::sizeHint();
    // With an average character of 7 pixels the hint is at most 210 pixels wide; a shorter text
    // keeps its own width.
    hint.setWidth(std::min(hint.width(), fontMetrics().averageCharWidth() * kHintCharacters));
    return hint;
}

QSize BKElidedLabel::minimumSizeHint() const
{
    QSize hint = QLabel::minimumSizeHint();
    hint.setWidth(std::min(hint.width(), fontMetrics().averageCharWidth() * kMinimumCharacters));
    return hint;
}

void BKElidedLabel::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    drawFrame(&painter);
    // Draws shownText() instead of letting QLabel paint the whole text clipped.
    style()->drawItemText(&painter, textArea(), int(QStyle::visualAlignment(layoutDirection(), alignment())),
                          palette(), isEnabled(), shownText(), foregroundRole());
}
