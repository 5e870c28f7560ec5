#include "components/page_stack.h"

#include <coroutine>
#include <optional>
#include <utility>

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

namespace {

// One page's wait, kept in the waiting coroutine rather than in the stack, so that it outlives the stack.
struct PageWait {
    std::coroutine_handle<> waiting;
    std::optional<int> result; // once the page has left

    void resume()
    {
        if (std::coroutine_handle<> handle = std::exchange(waiting, {}))
            handle.resume();
    }
};

// Suspends until the wait is resumed. It refers to the wait rather than being it: with GCC 12 and
// QCoro's await_transform, awaiting a named awaiter suspends a copy of it.
struct PageWaitAwaiter {
    PageWait *wait;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const noexcept { wait->waiting = handle; }
    int await_resume() const noexcept { return wait->result.value_or(0); }
};

} // namespace

QCoro::Task<int> PageStack::pushFrom(const QWidget *from, std::function<QWidget *()> build)
{
    PageStack *stack = of(from);
    if (!stack)
        co_return 0;
    const int result = co_await stack->pushAndWait(build());
    co_return result;
}

QCoro::Task<int> PageStack::pushAndWait(QWidget *page)
{
    if (!page)
        co_return 0;
    PageWait wait;
    QObject connections; // ends the connections below together with this coroutine
    connect(this, &PageStack::popped, &connections, [&wait, &connections, page](QWidget *which, int result) {
        if (which != page || wait.result)
            return;
        wait.result = result;
        // The caller goes on once the stack has finished removing pages, not in the middle of it.
        QMetaObject::invokeMethod(
            &connections, [&wait] { wait.resume(); }, Qt::QueuedConnection);
    });
    // A stack destroyed while the page is up ends the wait at once, as no event loop may turn again
    // (the window closing at exit): a caller is never left suspended for good.
    connect(this, &QObject::destroyed, &connections, [&wait] {
        if (!wait.result)
            wait.result = 0;
        wait.resume();
    });
    push(page);
    const PageWaitAwaiter awaiter{&wait};
    const int result = co_await awaiter;
    co_return result;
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
