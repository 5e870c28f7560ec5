#include "components/click_release.h"

#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <QWidget>

namespace {

// Lives as a child of the widget it watches.
class ClickReporter : public QObject {
public:
    ClickReporter(QWidget *widget, std::function<void()> onClick)
        : QObject(widget)
        , m_onClick(std::move(onClick))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != parent() || event->type() != QEvent::MouseButtonRelease)
            return QObject::eventFilter(watched, event);
        if (isClickRelease(static_cast<QWidget *>(watched), static_cast<QMouseEvent *>(event)) && m_onClick) {
            // A copy: the click may delete the widget, and this watcher with it.
            const std::function<void()> onClick = m_onClick;
            onClick();
        }
        return true;
    }

private:
    std::function<void()> m_onClick;
};

} // namespace

bool isClickRelease(const QWidget *widget, const QMouseEvent *event)
{
    return event->button() == Qt::LeftButton && widget->rect().contains(event->position().toPoint());
}

void reportClicks(QWidget *widget, std::function<void()> onClick)
{
    new ClickReporter(widget, std::move(onClick));
}
