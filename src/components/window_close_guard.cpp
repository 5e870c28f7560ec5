#include "components/window_close_guard.h"

#include <QEvent>
#include <QWidget>

WindowCloseGuard::WindowCloseGuard(QWidget *station, Handler onClose)
    : QObject(station)
    , m_station(station)
    , m_onClose(std::move(onClose))
{
    station->installEventFilter(this);
    if (station->isVisible())
        follow();
}

WindowCloseGuard::~WindowCloseGuard()
{
    release();
}

void WindowCloseGuard::release()
{
    m_released = true;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = nullptr;
}

void WindowCloseGuard::follow()
{
    if (m_released)
        return;
    QWidget *top = m_station->window();
    if (!top || top == m_station || top == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = top;
    top->installEventFilter(this);
    Q_EMIT attached(top);
}

bool WindowCloseGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_station && event->type() == QEvent::Show) {
        follow();
    } else if (watched == m_window && event->type() == QEvent::Close && m_onClose && m_onClose()) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
