/*
 * Wraps a QVariantAnimation so that callers receive plain numbers.
 */
#include "components/progress_animation.h"

#include <QVariantAnimation>

QVariantAnimation *progressAnimation(QObject *owner, int duration, QEasingCurve::Type curve,
                                     std::function<void(qreal)> onProgress)
{
    auto *animation = new QVariantAnimation(owner);
    // Both ends are doubles so that the steps between them are fractions; integers would be
    // interpolated as integers.
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(duration);
    animation->setEasingCurve(curve);
    // With `owner` as context the callback is disconnected when it is destroyed.
    QObject::connect(animation, &QVariantAnimation::valueChanged, owner,
                     [onProgress = std::move(onProgress)](const QVariant &value) { onProgress(value.toReal()); });
    return animation;
}
