/*
 * Shows a page over its whole window, using an event filter on the window to copy each new size to
 * the page. The filter is a child of the page, so it ends with the page and never resizes a
 * deleted one.
 */
#include "components/full_page.h"

#include <QEvent>
#include <QWidget>

namespace {

// Keeps the page as large as the window it lies in.
class FollowWindowSize : public QObject {
public:
    FollowWindowSize(QWidget *window, QWidget *page)
        : QObject(page)
        , m_page(page)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            m_page->setGeometry(static_cast<QWidget *>(watched)->rect());
        // Returning false lets the window handle its own resize as well.
        return false;
    }

private:
    QWidget *m_page;
};

} // namespace

void showAsFullPage(QWidget *page, QWidget *parent, QSize ownSize)
{
    QWidget *window = parent ? parent->window() : nullptr;
    if (window) {
        // Reparenting hides a widget in Qt, so the page has to be shown again afterwards.
        if (page->parentWidget() != window)
            page->setParent(window);
        new FollowWindowSize(window, page);
        page->setGeometry(window->rect());
    } else {
        page->resize(ownSize);
    }
    page->show();
    page->raise();
}
