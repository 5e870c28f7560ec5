// The week view's gestures and week changes, the listener that opens the dialogs, and the two
// dialogs' time rules and saves, on a holder over an in-memory calendar.

#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include "components/custom_text_field.h"
#include "components/flush_bar.h"
#include "features/calendar/blocs/calendar_bloc.h"
#include "features/calendar/dialogs/edit_blocker_dialog.h"
#include "features/calendar/dialogs/edit_event_dialog.h"
#include "features/calendar/fake_calendar_repository.h"
#include "features/calendar/screens/calendar_event_widget.h"
#include "features/calendar/screens/calendar_view.h"
#include "support/run_until_idle.h"
#include "support/scripted_date_time_pickers.h"
#include "support/scripted_dialog_service.h"
#include "support/test_main.h"
#include "support/thread_cpu_clock.h"

using namespace calendar;

namespace {

QDateTime screenAt(int year, int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

// The centre of the slot of `day` (0 = Monday) at `hour` in `view`.
QPointF slotPoint(const CalendarEventWidget &view, int day, int hour)
{
    return view.geometry().slotRect(day, hour).center();
}

} // namespace

class CalendarScreensTest : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeCalendarRepository> m_repository;
    std::shared_ptr<ScriptedDialogService> m_dialogs;
    std::shared_ptr<ScriptedDateTimePickers> m_pickers;
    std::unique_ptr<CalendarBloc> m_bloc;
    // Wednesday of the week of 20 October 2025.
    const QDateTime m_now = screenAt(2025, 10, 22, 9, 30);

    CalendarServices services()
    {
        return {m_dialogs, m_pickers, [this] { return m_now; }, {}};
    }

    std::unique_ptr<CalendarEventWidget> loadedWeek()
    {
        m_bloc->add(LoadCalendarEvents{});
        [&] {
            QTRY_COMPARE(m_bloc->state().status, CalendarStatus::loaded);
        }();
        auto view = std::make_unique<CalendarEventWidget>(*m_bloc, *m_pickers, nullptr);
        view->resize(64 + 7 * 120, 92 + 16 * 40);
        view->setState(m_bloc->state());
        return view;
    }

    template <typename Request> const Request *pending() const
    {
        return m_bloc->state().uiEvent ? std::get_if<Request>(m_bloc->state().uiEvent.get()) : nullptr;
    }

private Q_SLOTS:
    void init()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        m_repository = std::make_shared<FakeCalendarRepository>();
        m_dialogs = std::make_shared<ScriptedDialogService>();
        m_pickers = std::make_shared<ScriptedDateTimePickers>();
        m_bloc = std::make_unique<CalendarBloc>(1, m_repository, std::nullopt, std::nullopt, [this] { return m_now; });
    }
    void cleanup() { m_bloc.reset(); }

    void shiftRangesOpenTheDialogFromTheFirstToTheEndOfTheSecondSlot_data()
    {
        QTest::addColumn<int>("firstDay");
        QTest::addColumn<int>("firstHour");
        QTest::addColumn<int>("secondDay");
        QTest::addColumn<int>("secondHour");
        QTest::addColumn<bool>("longPress");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::newRow("10:00 then 14:00")
            << 1 << 10 << 1 << 14 << false << screenAt(2025, 10, 21, 10) << screenAt(2025, 10, 21, 15);
        QTest::newRow("10:00 then a long press on 12:00 gives a blocker")
            << 1 << 10 << 1 << 12 << true << screenAt(2025, 10, 21, 10) << screenAt(2025, 10, 21, 13);
        QTest::newRow("backwards is reordered")
            << 2 << 9 << 1 << 9 << false << screenAt(2025, 10, 21, 9) << screenAt(2025, 10, 22, 10);
    }
    void shiftRangesOpenTheDialogFromTheFirstToTheEndOfTheSecondSlot()
    {
        QFETCH(int, firstDay);
        QFETCH(int, firstHour);
        QFETCH(int, secondDay);
        QFETCH(int, secondHour);
        QFETCH(bool, longPress);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        auto view = loadedWeek();
        view->tapAt(slotPoint(*view, firstDay, firstHour), true);
        QVERIFY(!m_bloc->state().uiEvent); // the first click alone opens nothing
        QVERIFY(m_bloc->state().shiftSelectStartDate);
        if (longPress)
            view->longPressAt(slotPoint(*view, secondDay, secondHour), true);
        else
            view->tapAt(slotPoint(*view, secondDay, secondHour), true);
        QVERIFY(!m_bloc->state().shiftSelectStartDate);
        if (longPress) {
            const auto *request = pending<ShowEditBlockerDialog>();
            QVERIFY(request);
            QCOMPARE(request->start, start);
            QCOMPARE(request->end, end);
        } else {
            const auto *request = pending<ShowEditCalendarEventDialog>();
            QVERIFY(request);
            QCOMPARE(request->start, start);
            QCOMPARE(request->end, end);
        }
    }

    void tapsAndLongPressesAskForTheirDialogs()
    {
        auto view = loadedWeek();
        view->longPressAt(slotPoint(*view, 0, 8), false);
        const auto *blocker = pending<ShowEditBlockerDialog>();
        QVERIFY(blocker);
        QCOMPARE(blocker->start, screenAt(2025, 10, 20, 8));
        QVERIFY(!blocker->end);
        view->tapAt(view->geometry().dayHeaderRect(3).center(), false);
        const auto *day = pending<ShowEditCalendarEventDialog>();
        QVERIFY(day);
        QCOMPARE(day->start, screenAt(2025, 10, 23, 0));
        view->tapAt(slotPoint(*view, 3, 14), false);
        QCOMPARE(pending<ShowEditCalendarEventDialog>()->start, screenAt(2025, 10, 23, 14));
    }

    void turningTheWeekLoadsItsCalendarDays()
    {
        auto view = loadedWeek();
        // From the week before the clock goes back: the next one has 169 hours but ends on Sunday night.
        view->goToWeek(QDate(2025, 10, 15));
        view->tapAt(view->geometry().nextArrowRect().center(), false);
        QCOMPARE(view->shownMonday(), QDate(2025, 10, 20));
        QTRY_COMPARE(m_repository->ranges.size(), 3);
        QCOMPARE(m_repository->ranges.last().first, screenAt(2025, 10, 20, 0));
        QCOMPARE(m_repository->ranges.last().second, QDateTime(QDate(2025, 10, 26), QTime(23, 59, 59, 999)));
        QCOMPARE(m_repository->ranges[1].first, screenAt(2025, 10, 13, 0));
        m_pickers->dates.enqueue(QDate(2026, 3, 31));
        view->tapAt(view->geometry().datesRect().center(), false);
        QTRY_COMPARE(view->shownMonday(), QDate(2026, 3, 30));
        QTRY_COMPARE(m_repository->ranges.last().second, QDateTime(QDate(2026, 4, 5), QTime(23, 59, 59, 999)));
    }

    void aHighlightedEntryFlashesFourTimes()
    {
        m_repository->events = {
            calendarFixture(QStringLiteral("e1"), screenAt(2025, 10, 21, 10), screenAt(2025, 10, 21, 11))};
        auto view = loadedWeek();
        const CalendarEvent piece = m_bloc->state().calendarEvents->first();
        const QColor normal = view->tileColor(piece);
        QCOMPARE(normal.alphaF(), 0.9f);
        QSignalSpy flashes(view.get(), &CalendarEventWidget::flashChanged);
        view->highlight(QStringLiteral("e1"));
        QVERIFY(view->flashOn());
        QVERIFY(view->tileColor(piece).alpha() < normal.alpha());
        QTRY_VERIFY_WITH_TIMEOUT(!view->highlightedEventId(), 5000);
        QList<bool> phases;
        for (const QList<QVariant> &flash : flashes)
            phases << flash.first().toBool();
        QCOMPARE(phases, (QList<bool>{true, false, true, false, true, false, true, false, false}));
        QCOMPARE(view->tileColor(piece), normal);
    }

    void theListenerOpensTheRequestedDialogOnceAndShowsErrors()
    {
        QWidget context;
        context.resize(800, 600);
        context.show();
        calendarListener(&context, *m_bloc, services());
        m_bloc->add(EditCalendarEvent{std::nullopt, screenAt(2025, 10, 23, 14), std::nullopt, false});
        QTRY_COMPARE(m_dialogs->shownDialogs, QList<QString>{QStringLiteral("appointmentDialog")});
        QVERIFY(!m_bloc->state().uiEvent);
        m_bloc->add(EditCalendarEvent{std::nullopt, std::nullopt, std::nullopt, true});
        QTRY_COMPARE(m_dialogs->shownDialogs.size(), 2);
        QCOMPARE(m_dialogs->shownDialogs.last(), QStringLiteral("blockerDialog"));

        m_repository->script.failWith(QStringLiteral("queryCalendarEvents"), std::runtime_error(""));
        m_bloc->add(LoadCalendarEvents{});
        QTRY_VERIFY(context.findChild<FlushBar *>());
        QCOMPARE(context.findChild<FlushBar *>()->message(),
                 QStringLiteral("Es ist ein unbekannter Fehler aufgetreten"));
    }

    void theJobCalendarClosesAfterAnAppointmentForTheJob()
    {
        JobData job;
        job.jobNumber = QStringLiteral("120001");
        CalendarBloc bloc(1, m_repository, Job(job), std::nullopt, [this] { return m_now; });
        QWidget context;
        int closed = 0;
        calendarListener(&context, bloc, services(), [&closed] { ++closed; });
        bloc.add(EditCalendarEvent{std::nullopt, std::nullopt, std::nullopt, true});
        QTRY_COMPARE(m_dialogs->shownDialogs.size(), 1);
        runUntilIdle();
        QCOMPARE(closed, 0); // a blocker dialog leaves the calendar open
        bloc.add(EditCalendarEvent{std::nullopt, std::nullopt, std::nullopt, false});
        QTRY_COMPARE(closed, 1);
    }

    void aNewAppointmentStartsAtTheTappedSlot()
    {
        EditEventDialog dialog(*m_bloc, services(),
                               ShowEditCalendarEventDialog{std::nullopt, screenAt(2025, 10, 23, 14), std::nullopt,
                                                           std::nullopt, std::nullopt});
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("headingLabel"))->text(),
                 QStringLiteral("Termin hinzufügen"));
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("dateLabel"))->text(), QStringLiteral("23.10.2025"));
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("startTimeLabel"))->text(), QStringLiteral("14:00"));
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("endTimeLabel"))->text(), QStringLiteral("15:00"));
        QVERIFY(!dialog.findChild<QWidget *>(QStringLiteral("acceptButton")));
        QVERIFY(!dialog.findChild<QWidget *>(QStringLiteral("deleteButton")));
        QCOMPARE(dialog.findChild<CustomTextField *>(QStringLiteral("titleField"))->text(), QString());
    }

    void pickedTimesKeepTheOrder()
    {
        EditEventDialog dialog(*m_bloc, services(),
                               ShowEditCalendarEventDialog{std::nullopt, screenAt(2025, 10, 23, 14), std::nullopt,
                                                           std::nullopt, std::nullopt});
        dialog.pickStartTime(QTime(16, 0));
        QCOMPARE(dialog.endTime(), screenAt(2025, 10, 23, 17));
        dialog.pickStartTime(QTime(9, 0));
        dialog.pickEndTime(QTime(8, 0));
        QCOMPARE(dialog.startTime(), screenAt(2025, 10, 23, 7));
        m_pickers->dates.enqueue(QDate(2025, 11, 3));
        QTest::mouseClick(dialog.findChild<QWidget *>(QStringLiteral("dateButton")), Qt::LeftButton);
        QTRY_COMPARE(dialog.startTime(), screenAt(2025, 11, 3, 7));
        QCOMPARE(dialog.endTime(), screenAt(2025, 11, 3, 8));
        QCOMPARE(m_pickers->dateRequests, QList<QDate>{QDate(2025, 10, 22)});
    }

    void savingNeedsATitleAndAnEmail()
    {
        JobData jobData;
        jobData.jobNumber = QStringLiteral("120001");
        EditEventDialog dialog(*m_bloc, services(),
                               ShowEditCalendarEventDialog{std::nullopt, screenAt(2025, 10, 23, 14), std::nullopt,
                                                           Job(jobData), std::nullopt});
        QSignalSpy closed(&dialog, &EditEventDialog::closeRequested);
        auto *email = dialog.findChild<CustomTextField *>(QStringLiteral("emailField"));
        QCOMPARE(dialog.findChild<CustomTextField *>(QStringLiteral("titleField"))->text(),
                 QStringLiteral("Termin für 120001"));
        dialog.save();
        QCOMPARE(email->errorText(), QStringLiteral("E-Mail kann nicht leer sein"));
        QCOMPARE(closed.size(), 0);
        email->setText(QStringLiteral("kunde@example.de"));
        dialog.save();
        QCOMPARE(closed.size(), 1);
        QTRY_COMPARE(m_repository->saved.size(), 1);
        const CalendarEvent saved = m_repository->saved.first();
        QCOMPARE(saved.category, CalendarEventCategory::job);
        QCOMPARE(saved.jobNumber, QStringLiteral("120001"));
        QVERIFY(saved.confirmed);
        QCOMPARE(saved.branchNumber, 1);
        QCOMPARE(saved.startTime, screenAt(2025, 10, 23, 14));
    }

    void anExistingAppointmentOpenedFromAnotherJobKeepsItsData()
    {
        CalendarEvent stored = calendarFixture(QStringLiteral("e9"), screenAt(2025, 10, 24, 9),
                                               screenAt(2025, 10, 24, 10), CalendarEventCategory::public_);
        stored.confirmed = false;
        stored.email = QStringLiteral("alt@example.de");
        stored.firstName = QStringLiteral("Anna");
        stored.jobNumber = QStringLiteral("110000");
        stored.customerNumber = QStringLiteral("10009");
        CustomerData customer;
        customer.firstName = QStringLiteral("Jürgen");
        customer.email = QStringLiteral("j.mueller@example.de");
        customer.city = QStringLiteral("Berlin");
        JobData jobData;
        jobData.jobNumber = QStringLiteral("120001");
        jobData.customer = Customer(customer);
        EditEventDialog dialog(
            *m_bloc, services(),
            ShowEditCalendarEventDialog{stored, std::nullopt, std::nullopt, Job(jobData), std::nullopt});
        QCOMPARE(dialog.findChild<CustomTextField *>(QStringLiteral("titleField"))->text(), stored.title);
        QCOMPARE(dialog.findChild<CustomTextField *>(QStringLiteral("emailField"))->text(),
                 QStringLiteral("alt@example.de"));
        QCOMPARE(dialog.findChild<CustomTextField *>(QStringLiteral("firstNameField"))->text(), QStringLiteral("Anna"));
        // What the stored appointment lacks comes from the job's customer.
        QCOMPARE(dialog.findChild<CustomTextField *>(QStringLiteral("cityField"))->text(), QStringLiteral("Berlin"));
        QVERIFY(dialog.findChild<QWidget *>(QStringLiteral("acceptButton")));
        dialog.save();
        QTRY_COMPARE(m_repository->saved.size(), 1);
        const CalendarEvent saved = m_repository->saved.first();
        QCOMPARE(saved.calendarEventId, QStringLiteral("e9"));
        QCOMPARE(saved.jobNumber, QStringLiteral("110000"));
        QCOMPARE(saved.category, CalendarEventCategory::public_);
        QCOMPARE(saved.confirmed, false);
        QCOMPARE(saved.customerNumber, QStringLiteral("10009"));
    }

    void acceptingStoresTheLoadedAppointmentConfirmed()
    {
        CalendarEvent stored =
            calendarFixture(QStringLiteral("e3"), screenAt(2025, 10, 24, 9), screenAt(2025, 10, 24, 10));
        stored.confirmed = false;
        EditEventDialog dialog(
            *m_bloc, services(),
            ShowEditCalendarEventDialog{stored, std::nullopt, std::nullopt, std::nullopt, std::nullopt});
        dialog.findChild<CustomTextField *>(QStringLiteral("titleField"))->setText(QStringLiteral("geändert"));
        dialog.accept();
        QTRY_COMPARE(m_repository->saved.size(), 1);
        QCOMPARE(m_repository->saved.first(), stored.copyWith(true));
    }

    void aBlockerIsSavedConfirmedWithoutCustomerData()
    {
        CalendarEvent stored = calendarFixture(QStringLiteral("b1"), screenAt(2025, 10, 20, 8),
                                               screenAt(2025, 10, 22, 17), CalendarEventCategory::blocker);
        stored.confirmed = false;
        stored.email = QStringLiteral("x@example.de");
        stored.jobNumber = QStringLiteral("1");
        EditBlockerDialog dialog(*m_bloc, services(), ShowEditBlockerDialog{stored, std::nullopt, std::nullopt});
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("endDateLabel"))->text(), QStringLiteral("22.10.2025"));
        dialog.save();
        QTRY_COMPARE(m_repository->saved.size(), 1);
        const CalendarEvent saved = m_repository->saved.first();
        QCOMPARE(saved.calendarEventId, QStringLiteral("b1"));
        QCOMPARE(saved.category, CalendarEventCategory::blocker);
        QVERIFY(saved.confirmed);
        QCOMPARE(saved.email, QString());
        QVERIFY(!saved.jobNumber);
    }

    void blockerTimesKeepTheOrderOverDays()
    {
        EditBlockerDialog dialog(*m_bloc, services(),
                                 ShowEditBlockerDialog{std::nullopt, screenAt(2025, 10, 20, 8), std::nullopt});
        QCOMPARE(dialog.findChild<CustomTextField *>(QStringLiteral("titleField"))->text(), QStringLiteral("Blocker"));
        QCOMPARE(dialog.endTime(), screenAt(2025, 10, 20, 9));
        dialog.pickEndDate(QDate(2025, 10, 22));
        dialog.pickEndTime(QTime(17, 0));
        QCOMPARE(dialog.endTime(), screenAt(2025, 10, 22, 17));
        dialog.pickStartTime(QTime(18, 0));
        QCOMPARE(dialog.endTime(), screenAt(2025, 10, 22, 17)); // another day: still after the start
        dialog.pickEndDate(QDate(2025, 10, 19));
        QCOMPARE(dialog.startTime(), screenAt(2025, 10, 19, 16));
    }

    void aWeekOfThreeHundredEntriesPaintsQuickly()
    {
        QList<CalendarEvent> events;
        for (int i = 0; i < 300; ++i) {
            const QDateTime start = screenAt(2025, 10, 20 + i % 7, 6 + (i * 7) % 15, (i * 13) % 60);
            events << calendarFixture(QString::number(i), start, start.addSecs(3600 + (i % 4) * 1800));
            events.last().description =
                QStringLiteral("Eine längere Beschreibung des Termins, die umbrechen muss %1").arg(i);
        }
        m_repository->events = events;
        auto view = loadedWeek();
        view->resize(1400, 900);
        QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
        view->render(&image); // warm the caches
        // The thread's CPU time: the wall clock of a machine busy with other work also counts the waits
        // for a core.
        qint64 best = std::numeric_limits<qint64>::max();
        for (int run = 0; run < 5; ++run) {
            const qint64 started = threadCpuMicroseconds();
            view->render(&image);
            best = std::min(best, threadCpuMicroseconds() - started);
        }
        qInfo("300 entries painted in %.2f ms", best / 1e3);
        QVERIFY2(best < 16'000, qPrintable(QString::number(best / 1e3)));
    }
};

MORVANTIS_TEST(CalendarScreensTest)
#include "calendar_screens_test.moc"
