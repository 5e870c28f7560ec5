#include "components/wheel_guard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QScrollBar>

namespace {

QWidget *valueControl(QObject *object)
{
    // A scroll area hands the wheel turned over its content to its scroll bar, which must take it even
    // without the focus (a scroll bar never has it), or no page scrolls.
    if (qobject_cast<QScrollBar *>(object))
        return nullptr;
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
        // Ignored and filtered: the control never sees it. A wheel event from the window system that no
        // widget accepted goes on to the parents, so the scroll area around the form scrolls; one sent
        // straight to the control by other code stops here.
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
