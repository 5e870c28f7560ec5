#include "components/page_stack.h"

#include <QCoro/QCoroSignal>
#include <QPointer>

PageStack::PageStack(QWidget *parent)
    : QStackedWidget(parent)
{
    setObjectName(QStringLiteral("pageStack"));
}

PageStack::~PageStack()
{
    // Pages go before the stack, so a page's destructor never finds a half-destroyed stack.
    popAll();
    delete m_root;
}

void PageStack::setRoot(QWidget *root)
{
    popAll();
    if (m_root) {
        removeWidget(m_root);
        m_root->deleteLater();
    }
    m_root = root;
    if (m_root) {
        insertWidget(0, m_root);
        setCurrentWidget(m_root);
    }
}

void PageStack::push(QWidget *page)
{
    if (!page)
        return;
    m_pushed.append(page);
    addWidget(page);
    setCurrentWidget(page);
    // A page that deletes itself leaves the stack as if popped.
    connect(page, &QObject::destroyed, this, [this, page] {
        if (!m_pushed.removeOne(page))
            return;
        if (QWidget *shown = top())
            setCurrentWidget(shown);
        Q_EMIT popped(page, 0);
    });
}

QCoro::Task<int> PageStack::pushAndWait(QWidget *page)
{
    if (!page)
        co_return 0;
    QPointer<PageStack> self(this);
    push(page);
    while (self) {
        const auto [which, result] = co_await qCoro(self.data(), &PageStack::popped);
        if (which == page)
            co_return result;
    }
    co_return 0;
}

void PageStack::pop(QWidget *page, int result)
{
    const qsizetype index = m_pushed.indexOf(page);
    if (index < 0)
        return;
    while (m_pushed.size() > index)
        removePage(m_pushed.last(), m_pushed.last() == page ? result : 0);
}

void PageStack::popAll()
{
    while (!m_pushed.isEmpty())
        removePage(m_pushed.last(), 0);
}

QWidget *PageStack::top() const
{
    return m_pushed.isEmpty() ? m_root : m_pushed.last();
}

void PageStack::removePage(QWidget *page, int result)
{
    m_pushed.removeOne(page);
    disconnect(page, &QObject::destroyed, this, nullptr);
    removeWidget(page);
    if (QWidget *shown = top())
        setCurrentWidget(shown);
    page->hide();
    page->deleteLater();
    Q_EMIT popped(page, result);
}

PageStack *PageStack::of(const QWidget *widget)
{
    for (QWidget *current = widget ? widget->parentWidget() : nullptr; current; current = current->parentWidget()) {
        if (auto *stack = qobject_cast<PageStack *>(current))
            return stack;
    }
    return nullptr;
}
