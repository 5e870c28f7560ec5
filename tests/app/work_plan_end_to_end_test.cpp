// The real program against the test backend with the demo week: as admin a shift is planned from a
// slot, an absence entered, a worked time corrected and the week paged.
//
// A large shop's week (54 workers on the same days) reads at every window size: each shift with its
// worker's name and hours, the header whole, nothing scrolling sideways.
//
// With MORVANTIS_SCREENSHOT_DIR set, the week, the panel and the editors are saved there.

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include "app/morvantis.h"
#include "app_test_support.h"
#include "components/theme.h"
#include "features/scheduled_work/blocs/scheduled_work_bloc.h"
#include "features/scheduled_work/dialogs/edit_scheduled_work_dialog.h"
#include "features/scheduled_work/dialogs/edit_tracked_time_dialog.h"
#include "features/scheduled_work/dialogs/edit_vacation_dialog.h"
#include "features/scheduled_work/dialogs/scheduled_work_dialog_parts.h"
#include "features/scheduled_work/screens/scheduled_work_time_grid.h"
#include "features/scheduled_work/screens/scheduled_work_view.h"
#include "navigation/home/home_bloc.h"
#include "shell/home_screen.h"
#include "shell/version_overlay.h"
#include "support/demo_data.h"
#include "support/large_shop.h"
#include "support/routes/demo_shop_routes.h"
#include "support/run_until_idle.h"
#include "support/shown_whole.h"
#include "support/test_main.h"

using namespace home;
using namespace scheduled_work;

using namespace Qt::StringLiterals;

namespace {

template <typename Widget> Widget *workPlanTopLevel()
{
    return wholeprogram::openDialogBody<Widget>();
}

User workPlanWorker(const char *email, const char *first, const char *last)
{
    User user;
    user.email = QString::fromLatin1(email);
    user.firstName = QString::fromUtf8(first);
    user.lastName = QString::fromUtf8(last);
    return user;
}

} // namespace

class WorkPlanEndToEndTest : public QObject, DemoProgramTest {
    Q_OBJECT

    static void grab(QWidget *widget, const QString &name) { wholeprogram::screenshot(widget, name); }

private Q_SLOTS:
    void init() { setUpDemo(); }
    void cleanup() { tearDownDemo(); }

    // The page is left for the dashboard while the week's lookups are still on their way (a slow backend):
    // their answers, coming after the page went, find nothing of it to write into (the sanitizer build
    // reports any such write) and the dashboard stays.
    void leavingThePlanWhileItsWeekLoadsLeavesTheDashboardAlone()
    {
        harness().backend().delayRoute("GET", u"/time-tracking-settings"_s, std::chrono::milliseconds(1500));
        harness().backend().delayRoute("GET", u"/branches"_s, std::chrono::milliseconds(1500));
        HomeScreen *home = signInToDemo(false, {1400, 900});
        QVERIFY(home);
        const int settingsAsked = harness().backend().requestCount("GET", u"/time-tracking-settings"_s);
        const int branchesAsked = harness().backend().requestCount("GET", u"/branches"_s);
        QTest::mouseClick(sideBarButton(home, HomeStatus::scheduledWork), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<ScheduledWorkView *>(home->currentPage()));
        QTRY_VERIFY(harness().backend().requestCount("GET", u"/time-tracking-settings"_s) > settingsAsked &&
                    harness().backend().requestCount("GET", u"/branches"_s) > branchesAsked);
        QTest::mouseClick(sideBarButton(home, HomeStatus::dashboard), Qt::LeftButton);
        QTRY_VERIFY(home->currentPage() && !qobject_cast<ScheduledWorkView *>(home->currentPage()));
        QTRY_VERIFY_WITH_TIMEOUT(harness().networkIdle(), 10000);
        runUntilIdle();
        QCOMPARE(harness().morvantis()->homeSession()->home()->state().status, HomeStatus::dashboard);
        QWidget *shown = home->currentPage();
        QVERIFY(shown->objectName() == u"dashboard"_s || shown->findChild<QWidget *>(u"dashboard"_s));
    }

    // The large shop's week at the sizes of a desktop, a till touch screen and a small screen: every shift
    // names its worker readably (at least the first letters before the ellipsis) above its hours, in a
    // tile no other covers; no scroll area of the page moves sideways; every header button is whole.
    void aLargeShopsWeekReads_data()
    {
        QTest::addColumn<QSize>("screen");
        for (const QSize screen : {QSize(1280, 720), QSize(1024, 768), QSize(800, 600)})
            QTest::addRow("%dx%d", screen.width(), screen.height()) << screen;
    }
    void aLargeShopsWeekReads()
    {
        QFETCH(QSize, screen);
        seedLargeShop(harness().backend());
        HomeScreen *home = signInToDemo(false, screen);
        QVERIFY(home);
        QTest::mouseClick(sideBarButton(home, HomeStatus::scheduledWork), Qt::LeftButton);
        ScheduledWorkView *view = nullptr;
        QTRY_VERIFY((view = qobject_cast<ScheduledWorkView *>(home->currentPage())));
        ScheduledWorkTimeGrid *grid = view->grid();
        const auto shifts = [grid] {
            QList<int> found;
            for (int i = 0; i < grid->entries().size(); ++i) {
                if (std::holds_alternative<ScheduledWork>(grid->entries()[i].payload))
                    found.append(i);
            }
            return found;
        };
        QTRY_VERIFY_WITH_TIMEOUT(shifts().size() >= largeShopExtraWorkers * 5, 20000);
        QTRY_VERIFY(grid->isVisible() && grid->width() > 0);
        runUntilIdle();
        QCOMPARE(harness().view().size(), screen);

        QFont bold = grid->font();
        bold.setBold(true);
        const QFontMetricsF boldMetrics(bold);
        const qreal lineHeight = QFontMetricsF(grid->font()).height();
        QList<QRectF> tiles;
        for (const int index : shifts()) {
            const auto &shift = std::get<ScheduledWork>(grid->entries()[index].payload);
            const QRectF rect = grid->entryRect(index);
            const QString name = shift.user ? shift.user->firstName + u' ' + shift.user->lastName : shift.userEmail;
            const QString shown = boldMetrics.elidedText(name, Qt::ElideRight, rect.width() - 9);
            QVERIFY2(rect.height() >= 2 * lineHeight && (shown == name || shown.size() >= 4),
                     qPrintable(u"%1 in %2×%3: %4"_s.arg(name).arg(rect.width()).arg(rect.height()).arg(shown)));
            // The hours whole, on two lines where one is too narrow for them.
            const QString hours = shift.startTime.toLocalTime().toString(u"HH:mm"_s) + u" - "_s +
                                  shift.endTime.toLocalTime().toString(u"HH:mm"_s);
            const bool wraps = QFontMetricsF(grid->font()).horizontalAdvance(hours) > rect.width() - 9;
            QVERIFY2(rect.height() >= (wraps ? 3 : 2) * lineHeight, qPrintable(name + u' ' + hours));
            for (const QRectF &other : std::as_const(tiles))
                QVERIFY2(!other.intersects(rect), qPrintable(name));
            tiles.append(rect);
        }
        QVERIFY(grid->listed());
        for (const QScrollArea *scroll : view->findChildren<QScrollArea *>())
            QTRY_VERIFY2(scroll->horizontalScrollBar()->maximum() == 0, qPrintable(scroll->objectName()));
        const QList<QAbstractButton *> buttons =
            view->findChild<QWidget *>(u"headerButtons"_s)->findChildren<QAbstractButton *>();
        QCOMPARE(buttons.size(), 8);
        for (const QAbstractButton *button : buttons)
            QVERIFY2(shownWhole(button) && button->width() >= button->sizeHint().width(),
                     qPrintable(button->objectName()));
        auto *title = view->findChild<QLabel *>(u"titleLabel"_s);
        QVERIFY(shownWhole(title) && title->width() >= title->sizeHint().width());
        wholeprogram::screenshotInBothShades(&harness().view(),
                                             u"work_plan_large_shop_%1x%2"_s.arg(screen.width()).arg(screen.height()));
    }

    void anAdminPlansAndCorrectsTheWeek()
    {
        HomeScreen *home = signInToDemo(false, {1400, 900});
        QVERIFY(home);

        harness().morvantis()->homeSession()->home()->add(HomeChangeMenu{.status = HomeStatus::scheduledWork});
        ScheduledWorkView *view = nullptr;
        QTRY_VERIFY((view = qobject_cast<ScheduledWorkView *>(home->currentPage())));
        ScheduledWorkTimeGrid *grid = view->grid();
        QTRY_VERIFY_WITH_TIMEOUT(grid->entries().size() >= 11, 10000);
        grab(&harness().view(), u"work_plan_week"_s);
        wholeprogram::screenshotInBothShades(&harness().view(), u"work_plan_week_theme"_s);

        // A shift from a slot: Thursday 10:00 of the shown week.
        const QDate monday = grid->firstDay();
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->slotPoint(monday.addDays(3), 10).toPoint());
        EditScheduledWorkDialog *shift = nullptr;
        QTRY_VERIFY((shift = workPlanTopLevel<EditScheduledWorkDialog>()));
        QCOMPARE(shift->startTime(), QDateTime(monday.addDays(3), QTime(10, 0)));
        shift->workerPicker()->choose(workPlanWorker("tim.schulz@handyklinik-mitte.de", "Tim", "Schulz"));
        grab(shift->window(), u"work_plan_shift_editor"_s);
        shift->save();
        QTRY_COMPARE(harness().backend().requests("POST", u"/scheduled-work"_s).size(), 1);
        QTRY_VERIFY(!workPlanTopLevel<EditScheduledWorkDialog>());
        QTRY_VERIFY(grid->entries().size() >= 12);

        // An absence, all day over Wednesday and Thursday.
        QTest::mouseClick(view->findChild<QAbstractButton *>(u"planVacationButton"_s), Qt::LeftButton);
        EditVacationDialog *absence = nullptr;
        QTRY_VERIFY((absence = workPlanTopLevel<EditVacationDialog>()));
        absence->workerPicker()->choose(workPlanWorker("jonas.becker@handyklinik-mitte.de", "Jonas", "Becker"));
        absence->pickStartDay(monday.addDays(2));
        absence->pickEndDay(monday.addDays(3));
        grab(absence->window(), u"work_plan_absence_editor"_s);
        absence->save();
        QTRY_COMPARE(harness().backend().requests("POST", u"/vacations"_s).size(), 1);
        const Json stored = harness().backend().requests("POST", u"/vacations"_s).first().json();
        QTRY_COMPARE(
            QDateTime::fromString(QString::fromStdString(stored["end_time"].get<std::string>()), Qt::ISODateWithMs)
                .toLocalTime(),
            QDateTime(monday.addDays(4), QTime(0, 0)));
        QTRY_VERIFY(!workPlanTopLevel<EditVacationDialog>());

        // A worked time corrected: shown with the worked times, tapped, its end moved.
        QTest::mouseClick(view->findChild<QAbstractButton *>(u"workersButton"_s), Qt::LeftButton);
        QTest::mouseClick(view->findChild<QAbstractButton *>(u"displayButton"_s), Qt::LeftButton);
        const auto trackedIndex = [&] {
            for (int i = 0; i < grid->entries().size(); ++i) {
                const auto *time = std::get_if<TrackedTime>(&grid->entries()[i].payload);
                if (time && time->endTime && !grid->entryRect(i).isEmpty())
                    return i;
            }
            return -1;
        };
        if (trackedIndex() < 0) // on a Monday the worked times lie in the week before
            QTest::mouseClick(grid, Qt::LeftButton, {}, grid->previousRect().center().toPoint());
        QTRY_VERIFY_WITH_TIMEOUT(trackedIndex() >= 0, 10000);
        grab(&harness().view(), u"work_plan_worked_times"_s);
        const int index = trackedIndex();
        const QString id = std::get<TrackedTime>(grid->entries()[index].payload).trackedTimeId;
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->entryRect(index).center().toPoint());
        EditTrackedTimeDialog *editor = nullptr;
        QTRY_VERIFY((editor = workPlanTopLevel<EditTrackedTimeDialog>()));
        editor->pickEndTime(QTime(19, 0));
        grab(editor->window(), u"work_plan_tracked_time_editor"_s);
        QVERIFY(editor->canSave());
        const qsizetype plansLoaded = harness().backend().requests("GET", u"/scheduled-work"_s).size();
        // The week's reload after the correction is answered late, after the next week's load below: its
        // answer must not replace the next week on the screen.
        harness().backend().delayRoute("GET", u"/scheduled-work"_s, std::chrono::milliseconds(1500), 1);
        editor->save();
        QTRY_COMPARE(harness().backend().requests("PUT", u"/tracked-times/"_s + id).size(), 1);
        QVERIFY(!harness().backend().requests("PUT", u"/tracked-times/"_s + id).first().json().contains("status"));
        QTRY_VERIFY(!workPlanTopLevel<EditTrackedTimeDialog>());
        // The plan reloads the week after the change (the editor's own reload of the times comes first).
        QTRY_VERIFY(harness().backend().requests("GET", u"/scheduled-work"_s).size() > plansLoaded);
        QTRY_VERIFY(harness().backend().requests("GET", u"/tracked-times"_s).size() >= 2);

        // The next week. The old week's reload may also arrive after the new week's request: the next week is
        // asked for whatever came last, and once every answer is in, the next week stays shown without the
        // time corrected in the week left.
        const QDate shown = grid->firstDay();
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->nextRect().center().toPoint());
        QTRY_COMPARE(grid->firstDay(), shown.addDays(7));
        const QDateTime nextMonday(shown.addDays(7), QTime(0, 0));
        QTRY_VERIFY(
            receivedWithQuery(harness().backend(), "GET", u"/scheduled-work"_s, u"after"_s, [&](const QString &after) {
                return QDateTime::fromString(after, Qt::ISODateWithMs).toLocalTime() == nextMonday;
            }));
        const ScheduledWorkBloc *plan = view->findChild<ScheduledWorkBloc *>();
        QVERIFY(plan);
        QTRY_VERIFY(plan->state().status == ScheduledWorkStatus::loaded && harness().networkIdle());
        QCOMPARE(grid->firstDay(), shown.addDays(7));
        QVERIFY(std::none_of(grid->entries().cbegin(), grid->entries().cend(), [&](const auto &entry) {
            const auto *time = std::get_if<TrackedTime>(&entry.payload);
            return time && time->trackedTimeId == id;
        }));
    }
};

MORVANTIS_TEST(WorkPlanEndToEndTest)
#include "work_plan_end_to_end_test.moc"
