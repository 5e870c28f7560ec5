#include "components/theme_redraw.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include "components/theme.h"

ThemeRedraw::ThemeRedraw(QWidget *widget, std::function<void()> redraw)
    : QObject(widget)
    , m_redraw(std::move(redraw))
{
    widget->installEventFilter(this);
}

void ThemeRedraw::drawn()
{
    m_drawnDark = Theme::instance().isDark();
}

bool ThemeRedraw::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::PaletteChange && !m_restyling && m_drawnDark != Theme::instance().isDark()) {
        m_restyling = true;
        m_drawnDark = Theme::instance().isDark();
        QTimer::singleShot(0, this, [this] {
            m_restyling = false;
            m_redraw();
        });
    }
    return QObject::eventFilter(watched, event);
}
