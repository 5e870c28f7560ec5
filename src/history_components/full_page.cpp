#include "history_components/full_page.h"

#include <QEvent>
#include <QWidget>

namespace {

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
        return false;
    }

private:
    QWidget *m_page;
};

} // namespace

void showAsFullPage(QWidget *page, QWidget *parent)
{
    QWidget *window = parent ? parent->window() : nullptr;
    if (window) {
        page->setParent(window);
        new FollowWindowSize(window, page);
        page->setGeometry(window->rect());
    } else {
        page->resize(1024, 768);
    }
    page->show();
    page->raise();
}
