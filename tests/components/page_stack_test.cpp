#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include "components/page_stack.h"
#include "support/await.h"
#include "support/test_main.h"

using namespace Qt::StringLiterals;

class PageStackTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PageStack> m_stack;

    static QWidget *page(const QString &name)
    {
        auto *widget = new QWidget();
        widget->setObjectName(name);
        return widget;
    }
    QStringList names() const
    {
        QStringList shown;
        for (QWidget *pushed : m_stack->pushedPages())
            shown << pushed->objectName();
        return shown;
    }

private Q_SLOTS:
    void init()
    {
        m_stack = std::make_unique<PageStack>();
        m_stack->setRoot(page(u"root"_s));
        m_stack->show();
    }
    void cleanup() { m_stack.reset(); }

    void theNewestPageShowsAndPagesFindTheirStack()
    {
        QWidget *first = page(u"first"_s);
        m_stack->push(first);
        QCOMPARE(m_stack->currentWidget(), first);
        QCOMPARE(PageStack::of(first), m_stack.get());
        auto *inner = new QWidget(first);
        QCOMPARE(PageStack::of(inner), m_stack.get());
        QCOMPARE(PageStack::of(m_stack.get()), nullptr);
    }

    void poppingAPageTakesThePagesAboveItToo()
    {
        QWidget *first = page(u"first"_s);
        m_stack->push(first);
        m_stack->push(page(u"second"_s));
        m_stack->push(page(u"third"_s));
        QPointer<QWidget> watched = first;
        m_stack->pop(first);
        QVERIFY(m_stack->pushedPages().isEmpty());
        QCOMPARE(m_stack->currentWidget(), m_stack->root());
        QTRY_VERIFY(watched.isNull());
        // A page the stack does not hold changes nothing.
        QWidget stranger;
        m_stack->pop(&stranger);
        QCOMPARE(m_stack->currentWidget(), m_stack->root());
    }

    void waitingForAPageGivesItsResult_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("result");
        QTest::newRow("popped with a result") << u"pop"_s << 7;
        QTest::newRow("removed with the others") << u"popAll"_s << 0;
        QTest::newRow("deleted by itself") << u"delete"_s << 0;
        QTest::newRow("a new root") << u"root"_s << 0;
    }
    void waitingForAPageGivesItsResult()
    {
        QFETCH(QString, how);
        QFETCH(int, result);
        QWidget *editor = page(u"editor"_s);
        QTimer::singleShot(0, m_stack.get(), [&] {
            if (how == u"pop")
                m_stack->pop(editor, 7);
            else if (how == u"popAll")
                m_stack->popAll();
            else if (how == u"delete")
                delete editor;
            else
                m_stack->setRoot(page(u"new root"_s));
        });
        QCOMPARE(await(m_stack->pushAndWait(editor)), result);
        QVERIFY(m_stack->pushedPages().isEmpty());
    }

    // The window closing at exit takes the stack with a page still up, and no event loop turns after:
    // the wait ends at once, so no caller stays suspended (and its coroutine allocated) for good.
    void aStackGoneWithThePageUpEndsTheWait()
    {
        std::optional<int> result;
        QCoro::connect(m_stack->pushAndWait(page(u"editor"_s)), this, [&result](int value) { result = value; });
        QVERIFY(!result);
        m_stack.reset();
        QCOMPARE(result, std::optional<int>(0));
    }
};

MORVANTIS_TEST(PageStackTest)
#include "page_stack_test.moc"
