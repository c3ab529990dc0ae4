#pragma once

#include <QImage>
#include <QLabel>

// A label that shows its image as large as its area allows, centred and in its own proportions.
// Each resize scales the original again, so shrinking and growing lose nothing. The label asks
// for `preferredSize` and can shrink to any size.
class BKScaledImageLabel : public QLabel {
    Q_OBJECT
public:
    explicit BKScaledImageLabel(const QSize& preferredSize, QWidget* parent = nullptr);

    QImage image() const { return mImage_; }
    void setImage(const QImage& image);

    QSize sizeHint() const override { return mPreferredSize_; }
    QSize minimumSizeHint() const override { return {1, 1}; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showScaledImage();

    QImage mImage_;
    QSize mPreferredSize_;
};
