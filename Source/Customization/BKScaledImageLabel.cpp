/*
 * Keeps the original image and rebuilds the shown pixmap from it on every setImage and resize.
 */
#include "BKScaledImageLabel.h"

#include <QPixmap>

BKScaledImageLabel::BKScaledImageLabel(const QSize& preferredSize, QWidget* parent)
    : QLabel(parent), mPreferredSize_(preferredSize)
{
    setAlignment(Qt::AlignCenter);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void BKScaledImageLabel::setImage(const QImage& image)
{
    mImage_ = image;
    showScaledImage();
}

void BKScaledImageLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    showScaledImage();
}

void BKScaledImageLabel::showScaledImage()
{
    const QSize area = contentsRect().size();
    if (mImage_.isNull() || area.isEmpty()) {
        clear();
        return;
    }
    // Scaled in device pixels and tagged with the ratio: a 100 x 50 area at ratio 2 gets a pixmap
    // of up to 200 x 100, drawn sharp in 100 x 50.
    const qreal ratio = devicePixelRatioF();
    QPixmap pixmap = QPixmap::fromImage(
        mImage_.scaled(area * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(ratio);
    setPixmap(pixmap);
}
