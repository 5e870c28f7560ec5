// The real program against the test backend with the demo shop, in a 1280×720 window: the mouse wheel,
// turned as the window system delivers it to the widget under the pointer, scrolls a list, the
// dashboard, the till's catalogue and a dialog too high for the screen, over their content and over
// their scroll bars. (A form scrolled over a value control: everyday_use_end_to_end_test.)

#include <QAbstractItemView>
#include <QScrollArea>
#include <QScrollBar>

#include "app_test_support.h"
#include "core/storage/in_memory_key_store.h"
#include "features/calendar/dialogs/edit_event_dialog.h"
#include "features/calendar/screens/calendar_event_widget.h"
#include "features/calendar/screens/calendar_view.h"
#include "features/pos/screens/pos_program.h"
#include "navigation/home/home_bloc.h"
#include "support/demo_data.h"
#include "support/routes/demo_shop_routes.h"
#include "support/test_main.h"
#include "support/wheel_turn.h"
#include "support/whole_program.h"

using namespace home;
using namespace pos;
using namespace Qt::StringLiterals;

class WheelEndToEndTest : public QObject, DemoProgramTest {
    Q_OBJECT

    enum Place { jobsList, dashboard, tillCatalogue, appointmentDialog };

    QWidget *openPage(HomeScreen *home, HomeStatus page, const QString &name)
    {
        QTest::mouseClick(sideBarButton(home, page), Qt::LeftButton);
        QWidget *shown = nullptr;
        if (!QTest::qWaitFor([&] { return (shown = home->currentPage()) && shown->objectName() == name; }, 10000))
            return nullptr;
        return shown;
    }

    // Where the rows or the content of `area` stand on the screen.
    static int contentTop(QAbstractScrollArea *area)
    {
        if (auto *view = qobject_cast<QAbstractItemView *>(area))
            return view->viewport()->mapToGlobal(view->visualRect(view->model()->index(0, 0)).topLeft()).y();
        return static_cast<QScrollArea *>(area)->widget()->mapToGlobal(QPoint(0, 0)).y();
    }

    // The till's catalogue once the day's opening count is in.
    QScrollArea *openCatalogue(HomeScreen *home)
    {
        QWidget *till = openPage(home, HomeStatus::pos, u"posScreen"_s);
        if (!till)
            return nullptr;
        CustomTextField *cash = nullptr;
        if (!QTest::qWaitFor([&] { return (cash = till->findChild<CustomTextField *>(u"openingCashField"_s)); }, 10000))
            return nullptr;
        cash->setText(u"100,00"_s);
        QTest::mouseClick(
            till->findChild<QWidget *>(u"cashDrawerOpeningDialog"_s)->findChild<QAbstractButton *>(u"saveButton"_s),
            Qt::LeftButton);
        auto *list = till->findChild<QScrollArea *>(u"catalogueList"_s);
        if (!QTest::qWaitFor([&] { return !till->findChild<QWidget *>(u"cashDrawerOpeningDialog"_s); }, 10000))
            return nullptr;
        return list;
    }

private Q_SLOTS:
    void init()
    {
        setUpDemo();
        m_harness->registerTill();
    }
    void cleanup()
    {
        tearDownDemo();
        programTillEnvironment() = PosBlocEnvironment{};
    }

    void theWheelScrollsThePage_data()
    {
        QTest::addColumn<int>("place");
        QTest::newRow("the jobs list") << int(jobsList);
        QTest::newRow("the dashboard") << int(dashboard);
        QTest::newRow("the till's catalogue") << int(tillCatalogue);
        QTest::newRow("the appointment dialog") << int(appointmentDialog);
    }
    void theWheelScrollsThePage()
    {
        QFETCH(int, place);
        m_harness->start(QSize(1280, 720));
        QCOMPARE(m_harness->view().screen()->availableGeometry().size(), QSize(1280, 720));
        HomeScreen *home = signInStarted();
        QVERIFY(home);

        // The scroll area and the widget the pointer rests on.
        QAbstractScrollArea *area = nullptr;
        QWidget *under = nullptr;
        switch (Place(place)) {
        case jobsList: {
            QWidget *page = openPage(home, HomeStatus::jobs, u"jobsScreen"_s);
            QVERIFY(page);
            auto *table = page->findChild<QAbstractItemView *>(u"recordsTable"_s);
            QTRY_VERIFY(table->model()->rowCount() > 0);
            area = table;
            under = table->viewport();
            break;
        }
        case dashboard: {
            QWidget *page = openPage(home, HomeStatus::dashboard, u"dashboard"_s);
            QVERIFY(page);
            area = page->findChild<QScrollArea *>(u"dashboardScroll"_s);
            QVERIFY(area);
            under = area->viewport();
            break;
        }
        case tillCatalogue: {
            area = openCatalogue(home);
            QVERIFY(area);
            under = area->viewport();
            break;
        }
        case appointmentDialog: {
            m_harness->morvantis()->homeSession()->home()->add(HomeChangeMenu{.status = HomeStatus::calendar});
            calendar::CalendarView *view = nullptr;
            QTRY_VERIFY((view = qobject_cast<calendar::CalendarView *>(home->currentPage())) && view->weekView());
            calendar::CalendarEventWidget *week = view->weekView();
            week->tapAt(week->geometry().slotRect(3, 14).center(), false);
            calendar::EditEventDialog *dialog = nullptr;
            QTRY_VERIFY((dialog = wholeprogram::openDialogBody<calendar::EditEventDialog>()));
            QTRY_VERIFY((area = dialog->findChild<QScrollArea *>(u"dialogBodyScrollArea"_s)));
            under = area->viewport();
            break;
        }
        }
        QVERIFY(area && under);
        QScrollBar *bar = area->verticalScrollBar();
        QTRY_VERIFY2(bar->maximum() > 0, "the page is high enough to scroll");
        QTRY_VERIFY(bar->isVisible());
        QWidget *window = under->window();
        const QList<std::pair<const char *, QWidget *>> pointers{{"over the page", under}, {"over the bar", bar}};
        for (const auto &[where, pointed] : pointers) {
            // A turn that reached the end of the catalogue's rows loads its next page, which moves the
            // bar's end further down.
            QTRY_VERIFY2(bar->value() < bar->maximum(), where);
            const int value = bar->value();
            const int top = contentTop(area);
            QVERIFY2(turnWheelAt(window, pointed->mapToGlobal(pointed->rect().center()), -1), where);
            QTRY_VERIFY2(bar->value() > value, where);
            // What the page shows moved up by as much.
            QTRY_VERIFY2(contentTop(area) < top, where);
        }
    }
};

MORVANTIS_TEST(WheelEndToEndTest)
#include "wheel_end_to_end_test.moc"
