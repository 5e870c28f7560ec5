// The booking page's state holder: ISO weeks across New Year, grouping of the free slots, the newest
// week's answer winning, failure texts, and bookings that run once and stay booked.

#include <numeric>

#include <QTest>

#include "api_repository/api_error.h"
#include "features/public_calendar/blocs/public_calendar_bloc.h"
#include "features/public_calendar/fake_public_calendar_repository.h"
#include "support/state_recorder.h"
#include "support/test_main.h"

using namespace public_calendar;

namespace {

QDateTime bookingNow(int year, int month, int day, int hour = 10)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0));
}

using WeekList = QList<int>;

} // namespace

Q_DECLARE_METATYPE(IsoWeek)

class PublicCalendarBlocTest : public QObject {
    Q_OBJECT

    std::shared_ptr<FakePublicCalendarRepository> m_repository;

    std::unique_ptr<PublicCalendarBloc> makeBloc(QDateTime now, std::optional<QString> job = {},
                                                 std::optional<QString> plz = {})
    {
        return std::make_unique<PublicCalendarBloc>(3, std::move(job), m_repository, std::move(plz), 7,
                                                    [now] { return now; });
    }

    CalendarEvent appointment()
    {
        CalendarEventData data;
        data.title = QStringLiteral("Display");
        data.startTime = bookingNow(2026, 12, 16, 14);
        data.endTime = data.startTime.addSecs(1800);
        data.branchNumber = 3;
        return CalendarEvent(data);
    }

private Q_SLOTS:
    void init()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        qputenv("TZ", "Europe/Berlin");
        m_repository = std::make_shared<FakePublicCalendarRepository>();
    }

    void stepsThroughIsoWeeksWithTheirYear_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<WeekList>("steps");
        QTest::addColumn<IsoWeek>("expected");
        QTest::addColumn<WeekList>("weeksSent");
        QTest::newRow("week 53 of 2026 is followed by week 1 of 2027, never 54")
            << bookingNow(2026, 12, 28) << WeekList{+1} << IsoWeek{2027, 1} << WeekList{1};
        QTest::newRow("week 52 steps twice into 2027")
            << bookingNow(2026, 12, 21) << WeekList{+1, +1} << IsoWeek{2027, 1} << WeekList{53, 1};
        QTest::newRow("and back from week 1 of 2027 to week 53 of 2026")
            << bookingNow(2026, 12, 28) << WeekList{+1, -1} << IsoWeek{2026, 53} << WeekList{1, 53};
        QTest::newRow("a year of 52 weeks goes from 52 to 1")
            << bookingNow(2025, 12, 22) << WeekList{+1} << IsoWeek{2026, 1} << WeekList{1};
        QTest::newRow("New Year's Day 2027 still lies in week 53 of 2026")
            << bookingNow(2027, 1, 1) << WeekList{} << IsoWeek{2026, 53} << WeekList{};
        QTest::newRow("30 December 2025 already lies in week 1 of 2026")
            << bookingNow(2025, 12, 30) << WeekList{} << IsoWeek{2026, 1} << WeekList{};
    }
    void stepsThroughIsoWeeksWithTheirYear()
    {
        QFETCH(QDateTime, now);
        QFETCH(WeekList, steps);
        QFETCH(IsoWeek, expected);
        QFETCH(WeekList, weeksSent);
        auto bloc = makeBloc(now);
        for (const int step : steps) {
            bloc->add(ChangeSelectedWeek{step});
            QTRY_COMPARE(bloc->state().status, PublicCalendarStatus::loaded);
        }
        QCOMPARE(bloc->state().selectedWeek, expected);
        QCOMPARE(m_repository->weeksAsked, weeksSent);
        QCOMPARE(expected.weeksAfter(bloc->currentWeek()), int(std::accumulate(steps.begin(), steps.end(), 0)));
    }

    void groupsTheSlotsByWeekdayAndSelectsTheEarliestDay()
    {
        const QDate tuesday(2026, 12, 15);
        m_repository->slotsByWeek[51] = {publicSlotFixture(tuesday.addDays(2), 9), publicSlotFixture(tuesday, 14),
                                         publicSlotFixture(tuesday, 10)};
        auto bloc = makeBloc(bookingNow(2026, 12, 14));
        StateRecorder recorder(*bloc);
        bloc->add(ChangeSelectedWeekday{4});
        bloc->add(LoadAvailableTimesWeek{});
        QTRY_COMPARE(bloc->state().status, PublicCalendarStatus::loaded);

        const QList<PublicCalendarDay> expected{{1, {publicSlotFixture(tuesday, 10), publicSlotFixture(tuesday, 14)}},
                                                {3, {publicSlotFixture(tuesday.addDays(2), 9)}}};
        QCOMPARE(bloc->state().timeslots, expected);
        QCOMPARE(bloc->state().selectedWeekday, 1);
        // The day picked before the load is replaced by the earliest day of the loaded week.
        QCOMPARE(recorder.states.size(), 2);
        QCOMPARE(recorder.states[0].status, PublicCalendarStatus::loading);
        QCOMPARE(recorder.states[0].selectedWeekday, 4);
        QCOMPARE(m_repository->branchesAsked, QList<int>{3});

        // A week without slots: nothing to show and Monday selected.
        bloc->add(ChangeSelectedWeek{+1});
        QTRY_COMPARE(bloc->state().status, PublicCalendarStatus::loaded);
        QVERIFY(bloc->state().timeslots.isEmpty());
        QCOMPARE(bloc->state().selectedWeekday, 0);
        QVERIFY(bloc->state().slotsOf(1).isEmpty());
    }

    void theNewestWeekWinsOverAnOlderAnswerArrivingLate()
    {
        const QDate monday(2026, 12, 21);
        m_repository->slotsByWeek[52] = {publicSlotFixture(monday, 9)};
        m_repository->slotsByWeek[53] = {publicSlotFixture(monday.addDays(7), 11)};
        auto bloc = makeBloc(bookingNow(2026, 12, 15));

        m_repository->script.stall(QStringLiteral("getAvailableTimeslots"));
        bloc->add(ChangeSelectedWeek{+1});
        QTRY_COMPARE(m_repository->script.waitingCount(), 1);
        m_repository->script.resume(QStringLiteral("getAvailableTimeslots"));
        bloc->add(ChangeSelectedWeek{+1});
        QTRY_COMPARE(bloc->state().status, PublicCalendarStatus::loaded);
        QCOMPARE(bloc->state().slotsOf(0), m_repository->slotsByWeek[53]);

        m_repository->script.release(QStringLiteral("getAvailableTimeslots"));
        QTRY_COMPARE(m_repository->script.waitingCount(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(bloc->state().selectedWeek, (IsoWeek{2026, 53}));
        QCOMPARE(bloc->state().slotsOf(0), m_repository->slotsByWeek[53]);
    }

    void loadFailuresKeepTheShownSlots_data()
    {
        QTest::addColumn<std::shared_ptr<std::exception>>("failure");
        QTest::addColumn<QString>("message");
        QTest::newRow("too many requests")
            << std::shared_ptr<std::exception>(std::make_shared<TooManyRequestsError>(QStringLiteral("slow down")))
            << PublicCalendarBloc::tooManyRequestsText;
        QTest::newRow("any other failure shows its text")
            << std::shared_ptr<std::exception>(std::make_shared<NotFoundError>(QStringLiteral("Shop not found")))
            << QStringLiteral("Der Server hat den Eintrag nicht gefunden: Shop not found");
    }
    void loadFailuresKeepTheShownSlots()
    {
        QFETCH(std::shared_ptr<std::exception>, failure);
        QFETCH(QString, message);
        m_repository->slotsByWeek[51] = {publicSlotFixture(QDate(2026, 12, 16), 9)};
        auto bloc = makeBloc(bookingNow(2026, 12, 15));
        bloc->add(LoadAvailableTimesWeek{});
        QTRY_COMPARE(bloc->state().status, PublicCalendarStatus::loaded);

        if (auto *tooMany = dynamic_cast<TooManyRequestsError *>(failure.get()))
            m_repository->script.failWith(QStringLiteral("getAvailableTimeslots"), *tooMany);
        else
            m_repository->script.failWith(QStringLiteral("getAvailableTimeslots"),
                                          *dynamic_cast<NotFoundError *>(failure.get()));
        bloc->add(ChangeSelectedWeek{+1});
        QTRY_COMPARE(bloc->state().status, PublicCalendarStatus::error);
        QCOMPARE(bloc->state().message, std::optional<QString>(message));
        QCOMPARE(bloc->state().selectedWeek, (IsoWeek{2026, 52}));
        QCOMPARE(bloc->state().slotsOf(2), m_repository->slotsByWeek[51]);
    }

    void bookingFailuresSayWhy_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("taken slot") << 409 << PublicCalendarBloc::conflictText;
        QTest::newRow("refused") << 403 << PublicCalendarBloc::forbiddenText;
        QTest::newRow("other") << 500 << QStringLiteral("Der Server meldet einen Fehler (Status 500): kaputt");
    }
    void bookingFailuresSayWhy()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        const QString method = QStringLiteral("createPublicCalendarEvent");
        if (status == 409)
            m_repository->script.failWith(method, ConflictError(QStringLiteral("Slot taken")));
        else if (status == 403)
            m_repository->script.failWith(method, ForbiddenError());
        else
            m_repository->script.failWith(method, UnknownError(500, QStringLiteral("kaputt")));
        auto bloc = makeBloc(bookingNow(2026, 12, 15));
        StateRecorder recorder(*bloc);
        bloc->add(BookTimeslot{appointment()});
        QTRY_COMPARE(bloc->state().status, PublicCalendarStatus::error);
        QCOMPARE(recorder.states.size(), 2);
        QCOMPARE(recorder.states[0].status, PublicCalendarStatus::loading);
        QVERIFY(recorder.states[0].booking);
        QVERIFY(!recorder.states[1].booking);
        QCOMPARE(recorder.states[1].message, std::optional<QString>(message));
    }

    void aBookingGoesOutOnceWithJobAndPostcodeAndStaysBooked()
    {
        m_repository->slotsByWeek[51] = {publicSlotFixture(QDate(2026, 12, 16), 9)};
        auto bloc = makeBloc(bookingNow(2026, 12, 15), QStringLiteral("A/1"), QStringLiteral("10115"));
        m_repository->script.stall(QStringLiteral("getAvailableTimeslots"));
        bloc->add(LoadAvailableTimesWeek{});
        m_repository->script.stall(QStringLiteral("createPublicCalendarEvent"));
        bloc->add(BookTimeslot{appointment()});
        bloc->add(BookTimeslot{appointment()});
        QTRY_COMPARE(m_repository->script.waitingCount(), 2);
        m_repository->script.release(QStringLiteral("createPublicCalendarEvent"));
        QTRY_COMPARE(bloc->state().status, PublicCalendarStatus::saved);
        QCOMPARE(m_repository->bookings.size(), 1);
        const FakePublicCalendarRepository::Booking &booking = m_repository->bookings.first();
        QCOMPARE(booking.shopNumber, 7);
        QCOMPARE(booking.jobNumber, std::optional<QString>(QStringLiteral("A/1")));
        QCOMPARE(booking.plz, std::optional<QString>(QStringLiteral("10115")));
        QCOMPARE(booking.event, appointment());

        // The week's answer arriving after the booking must not bring the calendar back.
        m_repository->script.release(QStringLiteral("getAvailableTimeslots"));
        QTRY_COMPARE(m_repository->script.waitingCount(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(bloc->state().status, PublicCalendarStatus::saved);
        bloc->add(ChangeSelectedWeek{+1});
        QCoreApplication::processEvents();
        QCOMPARE(bloc->state().status, PublicCalendarStatus::saved);
    }
};

MORVANTIS_GUILESS_TEST(PublicCalendarBlocTest)
#include "public_calendar_bloc_test.moc"
