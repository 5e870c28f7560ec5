// The real program against the test backend with a shop of a real shop's size (10,000 records in each
// big list): a search with matches in every big list, at the widths of a small, a common and a wide
// window, is shown and then leaves the program idle. The list's columns are fitted to its width; a fit
// that moved the scroll bars, which resized the rows' area, which fitted the columns again, kept the
// program busy for good, deaf to the keyboard.

#include <QAbstractEventDispatcher>
#include <QAbstractItemView>
#include <QLabel>
#include <QToolButton>

#include "app_test_support.h"
#include "components/custom_text_field.h"
#include "shell/home_side_bar.h"
#include "support/demo_data.h"
#include "support/large_shop.h"
#include "support/routes/demo_shop_routes.h"
#include "support/test_main.h"

using namespace home;

using namespace Qt::StringLiterals;

namespace {

// Counts the resizes of the rows' area of a list: each one fits the list's columns again.
class ResizeCounter : public QObject {
public:
    int resizes = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            ++resizes;
        return QObject::eventFilter(watched, event);
    }
};

// Runs the event loop until nothing is ready to run; the turns that took, or -1 when it was still busy
// after `limit` turns.
int turnsUntilIdle(int limit)
{
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    for (int turn = 0; turn < limit; ++turn) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!dispatcher->processEvents(QEventLoop::AllEvents))
            return turn;
    }
    return -1;
}

} // namespace

class ListSearchEndToEndTest : public QObject, DemoProgramTest {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        setUpDemo();
        seedLargeShop(harness().backend());
    }
    void cleanup() { tearDownDemo(); }

    void aSearchWithMatchesSettles_data()
    {
        QTest::addColumn<QSize>("window");
        for (const QSize window : {QSize(800, 600), QSize(1024, 768), QSize(1280, 800)})
            QTest::addRow("%dx%d", window.width(), window.height()) << window;
    }
    void aSearchWithMatchesSettles()
    {
        QFETCH(QSize, window);
        HomeScreen *home = signInToDemo(false, window);
        QVERIFY(home);
        struct List {
            HomeStatus page;
            QString name;
            QString search;
        };
        // The customers' surname finds 250 of them, and the jobs of some; a few digits of the numbers
        // find 110 of the other lists' copies.
        const QList<List> lists{{HomeStatus::customers, u"customersScreen"_s, u"Koch"_s},
                                {HomeStatus::jobs, u"jobsScreen"_s, u"Koch"_s},
                                {HomeStatus::inventory, u"partsScreen"_s, u"5001"_s},
                                {HomeStatus::invoices, u"invoicesScreen"_s, u"5001"_s},
                                {HomeStatus::boughtDevices, u"boughtDevicesScreen"_s, u"5001"_s}};
        for (const List &shown : lists) {
            QTest::mouseClick(sideBarButton(home, shown.page), Qt::LeftButton);
            QWidget *list = nullptr;
            QVERIFY(QTest::qWaitFor([&] { return (list = home->currentPage()) && list->objectName() == shown.name; }));
            auto *counter = list->findChild<QToolButton *>(u"pageCounterButton"_s);
            auto *table = list->findChild<QAbstractItemView *>(u"recordsTable"_s);
            auto *field = list->findChild<CustomTextField *>(u"searchField"_s);
            auto *count = list->findChild<QLabel *>(u"countLabel"_s);
            QVERIFY2(counter && table && field && count, qPrintable(shown.name));
            QTRY_VERIFY(counter->isEnabled() && table->model()->rowCount() > 0);
            QVERIFY2(turnsUntilIdle(5000) >= 0, qPrintable(shown.name + u": opened"_s));

            // Each key typed asks for the matching records, and each answer is a new page of rows.
            ResizeCounter resizes;
            table->viewport()->installEventFilter(&resizes);
            const QString before = count->text();
            field->inputWidget()->setFocus();
            QTest::keyClicks(field->inputWidget(), shown.search);
            QTRY_VERIFY(counter->isEnabled() && count->text() != before);
            QVERIFY2(table->model()->rowCount() > 0, qPrintable(count->text()));
            QVERIFY2(turnsUntilIdle(5000) >= 0,
                     qPrintable(shown.name + u": still busy, the rows' area resized %1 times"_s.arg(resizes.resizes)));
            // A new page may bring the scroll bars in or take them away once; a fit never feeds itself.
            QVERIFY2(resizes.resizes <= 2 * shown.search.size(),
                     qPrintable(shown.name + u": the rows' area resized %1 times"_s.arg(resizes.resizes)));
        }
    }
};

MORVANTIS_TEST(ListSearchEndToEndTest)
#include "list_search_end_to_end_test.moc"
