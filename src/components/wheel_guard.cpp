#include "components/wheel_guard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>

namespace {

QWidget *valueControl(QObject *object)
{
    if (qobject_cast<QComboBox *>(object) || qobject_cast<QAbstractSpinBox *>(object) ||
        qobject_cast<QAbstractSlider *>(object))
        return static_cast<QWidget *>(object);
    return nullptr;
}

class WheelGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Wheel && event->type() != QEvent::Polish)
            return false;
        QWidget *control = valueControl(watched);
        if (!control)
            return false;
        if (event->type() == QEvent::Polish) {
            // The wheel would otherwise hand the control the focus first and then change its value.
            if (control->focusPolicy() == Qt::WheelFocus)
                control->setFocusPolicy(Qt::StrongFocus);
            return false;
        }
        if (control->hasFocus() || control->isAncestorOf(QApplication::focusWidget()))
            return false;
        // Ignored and filtered: the control never sees it, and the application hands it to the
        // control's parents, so the scroll area around the form scrolls.
        event->ignore();
        return true;
    }
};

} // namespace

void installWheelGuard(QObject *owner)
{
    if (qApp)
        qApp->installEventFilter(new WheelGuard(owner));
}
