#pragma once

#include <QLabel>

// A one-line label for a text of any length (a file name): what does not fit is cut in the
// middle, so that its start and its extension stay, and the whole text is its tooltip. It asks
// for no room of the text's width: a long text never widens its window.
class BKElidedLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    // The whole text, given back whole by text(); the tooltip follows it.
    void setText(const QString& text);
    // What the label shows in its present width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect textArea() const;
};
