#pragma once

#include <QSpinBox>

// A stepper: a spin box that shows only its arrows, for a number that is read elsewhere (the
// field or the title beside it). It is as wide as its arrows.
class BKStepper : public QSpinBox {
    Q_OBJECT
public:
    explicit BKStepper(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
};
