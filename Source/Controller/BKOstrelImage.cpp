#include "BKOstrelImage.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

// The drawing's own units; the image has kScale pixels for each.
constexpr qreal kWidth = 200;
constexpr qreal kHeight = 240;
constexpr qreal kScale = 1.6;

// A heater shield: a peaked top, straight sides, a point at the bottom.
QPainterPath shieldOutline()
{
    QPainterPath path;
    path.moveTo(100, 10);
    path.cubicTo(126, 26, 156, 32, 188, 30);
    path.lineTo(188, 112);
    path.cubicTo(188, 168, 152, 206, 100, 232);
    path.cubicTo(48, 206, 12, 168, 12, 112);
    path.lineTo(12, 30);
    path.cubicTo(44, 32, 74, 26, 100, 10);
    path.closeSubpath();
    return path;
}

// The shield scaled about its middle.
QPainterPath shrunk(const QPainterPath& path, qreal factor)
{
    const QPointF middle = path.boundingRect().center();
    QTransform transform;
    transform.translate(middle.x(), middle.y());
    transform.scale(factor, factor);
    transform.translate(-middle.x(), -middle.y());
    return transform.map(path);
}

// An upright key: a ring with a round hole, a shaft and two teeth.
QPainterPath keyOutline()
{
    QPainterPath ring;
    ring.addEllipse(QPointF(100, 84), 31, 31);
    QPainterPath hole;
    hole.addEllipse(QPointF(100, 78), 11, 11);
    QPainterPath shaft;
    shaft.addRoundedRect(QRectF(91, 108, 18, 94), 4, 4);
    QPainterPath teeth;
    teeth.addRoundedRect(QRectF(104, 160, 24, 11), 2.5, 2.5);
    teeth.addRoundedRect(QRectF(104, 180, 18, 11), 2.5, 2.5);
    QPainterPath collar;
    collar.addRoundedRect(QRectF(86, 112, 28, 8), 3, 3);
    return ring.united(shaft).united(teeth).united(collar).subtracted(hole);
}

// A shadow of `shape` cast below and to the right (by `offset`), light falling from the upper left.
void paintShadow(QPainter& p, const QPainterPath& shape, const QPointF& offset, int alpha)
{
    p.save();
    p.translate(offset);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, alpha));
    p.drawPath(shape);
    p.restore();
}

void paintShield(QPainter& p)
{
    const QPainterPath outline = shieldOutline();

    paintShadow(p, outline, QPointF(3, 5), 55);

    // The steel rim.
    QLinearGradient steel(0, 10, 0, 232);
    steel.setColorAt(0, QColor(236, 240, 245));
    steel.setColorAt(0.5, QColor(170, 182, 197));
    steel.setColorAt(1, QColor(118, 131, 149));
    p.setPen(QPen(QColor(72, 84, 102), 2));
    p.setBrush(steel);
    p.drawPath(outline);

    // The field: deep blue, lighter at the top.
    const QPainterPath field = shrunk(outline, 0.86);
    QLinearGradient blue(0, 24, 0, 218);
    blue.setColorAt(0, QColor(66, 118, 178));
    blue.setColorAt(1, QColor(22, 50, 92));
    p.setPen(QPen(QColor(32, 52, 82), 1.5));
    p.setBrush(blue);
    p.drawPath(field);

    // A thin inner line and a sheen over the upper left.
    p.setPen(QPen(QColor(255, 255, 255, 70), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shrunk(outline, 0.79));
    p.save();
    p.setClipPath(field);
    QRadialGradient sheen(QPointF(62, 40), 120);
    sheen.setColorAt(0, QColor(255, 255, 255, 80));
    sheen.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sheen);
    p.drawEllipse(QPointF(62, 40), 120, 90);
    p.restore();
}

void paintKey(QPainter& p)
{
    const QPainterPath key = keyOutline();

    paintShadow(p, key, QPointF(2.5, 3.5), 90);

    QLinearGradient gold(70, 50, 135, 200);
    gold.setColorAt(0, QColor(255, 232, 150));
    gold.setColorAt(0.45, QColor(232, 178, 52));
    gold.setColorAt(1, QColor(170, 112, 18));
    p.setPen(QPen(QColor(112, 72, 8), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(gold);
    p.drawPath(key);

    // A bevel inside the ring.
    p.setPen(QPen(QColor(255, 246, 210, 150), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(100, 84), 24, 24);
}

} // namespace

QImage BKOstrelImage()
{
    static const QImage image = [] {
        QImage drawn(qRound(kWidth * kScale), qRound(kHeight * kScale), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(kScale, kScale);
        paintShield(painter);
        paintKey(painter);
        return drawn;
    }();
    return image;
}
