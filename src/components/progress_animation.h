#pragma once

#include <functional>

#include <QEasingCurve>
#include <QtGlobal>

class QObject;
class QVariantAnimation;

// An animation of `owner` running from 0 to 1 in `duration` milliseconds along `curve`; each step's
// progress goes to `onProgress`. The caller starts it.
QVariantAnimation *progressAnimation(QObject *owner, int duration, QEasingCurve::Type curve,
                                     std::function<void(qreal)> onProgress);
