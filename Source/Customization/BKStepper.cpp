#include "BKStepper.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionSpinBox>

BKStepper::BKStepper(QWidget* parent) : QSpinBox(parent)
{
    lineEdit()->hide();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize BKStepper::sizeHint() const
{
    // The arrows with the style's margin on either side, at the height of a spin box.
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    const int height = QSpinBox::sizeHint().height();
    option.rect = QRect(0, 0, 4 * height, height);
    const QRect arrows = style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, this);
    const int margin = option.rect.right() - arrows.right();
    return {arrows.width() + 2 * margin, height};
}
