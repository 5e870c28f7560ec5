#pragma once

#include <functional>

#include <QCoro/QCoroTask>
#include <QStackedWidget>

// The pages of a window: one root page and the full pages pushed above it (editors, details, the
// start-up error page). The page on top is the one shown. Screens reach the stack of their window
// through `PageStack::of(this)`; the stack owns every page it holds and deletes a page it removes.
class PageStack : public QStackedWidget {
    Q_OBJECT

public:
    explicit PageStack(QWidget *parent = nullptr);
    ~PageStack() override;

    // Replaces the root page; the pushed pages and the old root are removed and deleted first.
    void setRoot(QWidget *root);
    QWidget *root() const { return m_root; }

    // Shows `page` above every other page and takes ownership of it.
    void push(QWidget *page);
    // Pushes `page` and completes with its result when it is popped (0 when it goes with the others).
    QCoro::Task<int> pushAndWait(QWidget *page);
    // Removes `page` and every page above it. A page that the stack does not hold is left alone.
    void pop(QWidget *page, int result = 0);
    // Removes every pushed page; the root stays.
    void popAll();

    QList<QWidget *> pushedPages() const { return m_pushed; }
    QWidget *top() const;

    // The stack that holds `widget`, or none.
    static PageStack *of(const QWidget *widget);
    // Pushes the page `build` makes onto the stack that holds `from` and completes with its result when
    // it is popped. Without a stack nothing is built and the result is 0.
    static QCoro::Task<int> pushFrom(const QWidget *from, std::function<QWidget *()> build);

Q_SIGNALS:
    // After `page` left the stack; it is deleted later.
    void popped(QWidget *page, int result);

private:
    void removePage(QWidget *page, int result);

    QWidget *m_root = nullptr;
    QList<QWidget *> m_pushed;
};
