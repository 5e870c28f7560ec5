/*
 * Checks the rules for working time without any widgets: how hours and days are written, how
 * breaks are credited, how ranges cross midnight and clock changes, which forms are refused, and
 * how planned hours add up. Most tests build a `TrackedTimeForm` through `rulesForm` and ask it
 * for a preview, a message or a suggestion as seen from one fixed time. The time is passed in as
 * an argument, so the outcome does not depend on the day the tests run. Larger sets of cases are
 * tables whose rows Qt Test feeds to the slot of the same name.
 */
#include <QTest>

#include "features/scheduled_work/blocs/tracked_time_rules.h"
#include "features/scheduled_work/blocs/week_hours.h"
#include "features/scheduled_work/blocs/work_time_texts.h"
#include "support/test_main.h"

using namespace scheduled_work;

// Qt Test keeps the columns of a table as variants, so these types have to be known to the meta
// type system before `addColumn` and `QFETCH` can use them.
Q_DECLARE_METATYPE(TrackedTimeForm)
Q_DECLARE_METATYPE(PauseRow)

namespace {

// One day after the date `rulesForm` sets. A shift of the 17th that runs overnight into the
// morning of the 18th is therefore still over by now, and only the tests that move the date to the
// 18th meet the future.
const QDateTime rulesNow(QDate(2026, 3, 18), QTime(18, 0));

// Makes a complete form with a worker already chosen, so that a test changes just the field it is
// about. Breaks required by law are deducted unless the caller turns that off.
TrackedTimeForm rulesForm(QTime start, QTime end, QList<PauseRow> pauses = {}, bool deduct = true)
{
    TrackedTimeForm form;
    form.date = QDate(2026, 3, 17);
    form.startTime = start;
    form.endTime = end;
    form.pauses = pauses;
    form.workerSelected = true;
    form.deductLegalBreaks = deduct;
    return form;
}

} // namespace

// The slots share no state: each builds its own forms and ranges, so they can be run alone or in
// any order.
class WorkTimeRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // One decimal with a comma, dropped when it is zero, and halves rounded away from zero: 7.25
    // gives 7,3 and -1.25 gives 1,3 with a minus. The sign follows the rounded value, so -0.04
    // becomes a plain 0 h. The minus is the character U+2212, not the hyphen, and a signed zero
    // gets no plus.
    void hours_data()
    {
        QTest::addColumn<double>("hours");
        QTest::addColumn<bool>("signedText");
        QTest::addColumn<QString>("text");
        QTest::newRow("7.25") << 7.25 << false << "7,3 h";
        QTest::newRow("8.04") << 8.04 << false << "8 h";
        QTest::newRow("-1.25") << -1.25 << false << QString(QChar(0x2212)) + QStringLiteral("1,3 h");
        QTest::newRow("-0.04") << -0.04 << false << "0 h";
        QTest::newRow("-0.05") << -0.05 << false << QString(QChar(0x2212)) + QStringLiteral("0,1 h");
        QTest::newRow("0.05") << 0.05 << false << "0,1 h";
        QTest::newRow("signed 12") << 12.0 << true << "+12 h";
        QTest::newRow("signed 0") << 0.0 << true << "0 h";
        QTest::newRow("12.96") << 12.96 << false << "13 h";
    }
    void hours()
    {
        QFETCH(double, hours);
        QFETCH(bool, signedText);
        QTEST(formatHours(hours, signedText), "text");
    }

    void durationsAndDays()
    {
        using std::chrono::minutes;
        using std::chrono::seconds;
        QCOMPARE(formatWorkDuration(std::chrono::hours(7) + minutes(5)), QStringLiteral("7:05 h"));
        QCOMPARE(formatWorkDuration(-minutes(90)), QString(QChar(0x2212)) + QStringLiteral("1:30 h"));
        // Seconds are cut off, not rounded: 59 of them are still 0:00.
        QCOMPARE(formatWorkDuration(seconds(59)), QStringLiteral("0:00 h"));
        // The sign has to be kept apart from the hours. Five minutes below zero have zero whole
        // hours, and a minus carried by the hour number alone would vanish.
        QCOMPARE(formatWorkDuration(-minutes(5)), QString(QChar(0x2212)) + QStringLiteral("0:05 h"));
        QCOMPARE(formatWorkDay(QDate(2026, 3, 1)), QStringLiteral("So, 01.03."));
        QCOMPARE(formatWorkDay(QDate(2025, 3, 3)), QStringLiteral("Mo, 03.03."));
    }

    // The legal break is topped up, not added on top of the breaks taken. From 8:00 to 16:30 with
    // a quarter of an hour off, 8:15 h are worked; 30 minutes are due, so 15 more come off and
    // 8:00 h remain. Where nothing is topped up the line leaves that part out.
    void preview_data()
    {
        QTest::addColumn<QTime>("start");
        QTest::addColumn<QTime>("end");
        QTest::addColumn<QList<PauseRow>>("pauses");
        QTest::addColumn<QString>("line");
        QTest::newRow("quarter pause") << QTime(8, 0) << QTime(16, 30) << QList<PauseRow>{{QTime(12, 0), QTime(12, 15)}}
                                       << "Arbeitszeit: 8:00 h (Pausen 15 Min. + 15 Min. gesetzl. Pause)";
        // Ten hours without a break lose 45 minutes, which leaves 9:15 h.
        QTest::newRow("ten hours") << QTime(7, 0) << QTime(17, 0) << QList<PauseRow>{}
                                   << "Arbeitszeit: 9:15 h (Pausen 0 Min. + 45 Min. gesetzl. Pause)";
        // More work never credits less time: 9:05 h worked keep the half hour of the first threshold.
        QTest::newRow("just past nine") << QTime(8, 0) << QTime(17, 5) << QList<PauseRow>{}
                                        << "Arbeitszeit: 8:35 h (Pausen 0 Min. + 30 Min. gesetzl. Pause)";
        QTest::newRow("exactly nine") << QTime(8, 0) << QTime(17, 0) << QList<PauseRow>{}
                                      << "Arbeitszeit: 8:30 h (Pausen 0 Min. + 30 Min. gesetzl. Pause)";
        QTest::newRow("nine and a minute") << QTime(8, 0) << QTime(17, 1) << QList<PauseRow>{}
                                           << "Arbeitszeit: 8:31 h (Pausen 0 Min. + 30 Min. gesetzl. Pause)";
        // Six hours are the last length without a deduction; the rule starts above them, not at
        // them.
        QTest::newRow("exactly six") << QTime(8, 0) << QTime(14, 0) << QList<PauseRow>{}
                                     << "Arbeitszeit: 6:00 h (Pausen 0 Min.)";
        QTest::newRow("enough pause") << QTime(8, 0) << QTime(16, 30) << QList<PauseRow>{{QTime(12, 0), QTime(12, 30)}}
                                      << "Arbeitszeit: 8:00 h (Pausen 30 Min.)";
    }
    void preview()
    {
        QFETCH(QTime, start);
        QFETCH(QTime, end);
        QFETCH(QList<PauseRow>, pauses);
        QTEST(rulesForm(start, end, pauses).preview(rulesNow), "line");
    }

    // A form has one date and bare times, so the day of each time has to be worked out. An end
    // that is not later than the start falls on the next day, which makes 8:00 to 8:00 a full 24
    // hours.
    void endsAndPausesOverMidnight()
    {
        TrackedTimeForm same = rulesForm(QTime(8, 0), QTime(8, 0));
        QVERIFY(same.endsNextDay());
        QCOMPARE(same.start().secsTo(*same.end()), 24 * 3600);
        TrackedTimeForm night = rulesForm(QTime(22, 0), QTime(6, 0), {{QTime(1, 0), QTime(1, 30)}});
        QVERIFY(night.endsNextDay());
        // 1:00 is earlier than the start at 22:00, so the break belongs to the morning of the
        // 18th.
        QCOMPARE(night.resolvedPauses().first().startTime, QDateTime(QDate(2026, 3, 18), QTime(1, 0)));
        QCOMPARE(night.validate(rulesNow), std::nullopt);
        TrackedTimeForm early = rulesForm(QTime(8, 0), QTime(16, 0), {{QTime(7, 0), QTime(7, 30)}});
        QCOMPARE(early.validate(rulesNow),
                 QStringLiteral("Die Pause 07:00 – 07:30 liegt nicht innerhalb der Arbeitszeit."));
        // A break that ends when it starts is not passed over as empty, but refused with the same
        // message as one outside the working hours.
        TrackedTimeForm day = rulesForm(QTime(8, 0), QTime(16, 0), {{QTime(12, 0), QTime(12, 0)}});
        QVERIFY(day.validate(rulesNow)->endsWith(QStringLiteral("liegt nicht innerhalb der Arbeitszeit.")));
    }

    // Needs a local time zone that changes its clocks on 29 March and 25 October 2026, as Central
    // European Time does; in another zone the expected numbers do not hold.
    void clockChangeNights()
    {
        // A night shift over the spring change counts 7 hours, over the autumn change 9.
        TrackedTimeForm spring = rulesForm(QTime(22, 0), QTime(6, 0), {}, false);
        spring.date = QDate(2026, 3, 28);
        // Counts real elapsed time: 22:00 is 21:00 UTC and 6:00 in summer time is 4:00 UTC, so
        // seven hours pass. In autumn it is 20:00 to 5:00 UTC, nine hours.
        QCOMPARE(spring.start().secsTo(*spring.end()), 7 * 3600);
        TrackedTimeForm autumn = rulesForm(QTime(22, 0), QTime(6, 0), {}, false);
        autumn.date = QDate(2026, 10, 24);
        QCOMPARE(autumn.start().secsTo(*autumn.end()), 9 * 3600);
        // A skipped time moves forward by the gap; a doubled one is the first of the two.
        QCOMPARE(localWallTime(QDate(2026, 3, 29), QTime(2, 30)), QDateTime(QDate(2026, 3, 29), QTime(3, 30)));
        const QDateTime doubled = localWallTime(QDate(2026, 10, 25), QTime(2, 30));
        // Compared in UTC because both passes read 2:30 locally. The first, still in summer time,
        // is 0:30 UTC; the second would be 1:30.
        QCOMPARE(doubled.toUTC(), QDateTime(QDate(2026, 10, 25), QTime(0, 30), Qt::UTC));
    }

    // `fromStart` and `fromEnd` are the range before the pick, `start` and `end` the one expected
    // after it. Rows that pick a day leave `picked` null, since only the day changes there.
    void pickedRangeMoves_data()
    {
        QTest::addColumn<QString>("what"); // "day", "start" or "end"
        QTest::addColumn<QTime>("picked");
        QTest::addColumn<QTime>("fromStart");
        QTest::addColumn<QTime>("fromEnd");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        const QDate day(2026, 3, 17);
        const QDate moved(2026, 3, 19);
        QTest::newRow("day keeps the hours") << QStringLiteral("day") << QTime() << QTime(8, 0) << QTime(16, 0)
                                             << QDateTime(moved, QTime(8, 0)) << QDateTime(moved, QTime(16, 0));
        QTest::newRow("day keeps a night")
            << QStringLiteral("day") << QTime() << QTime(22, 0) << QTime(6, 0) << QDateTime(moved, QTime(22, 0))
            << QDateTime(moved.addDays(1), QTime(6, 0));
        QTest::newRow("start before the end") << QStringLiteral("start") << QTime(9, 0) << QTime(8, 0) << QTime(16, 0)
                                              << QDateTime(day, QTime(9, 0)) << QDateTime(day, QTime(16, 0));
        // 17:00 lies past the end of 16:00, so the end is set one hour after the new start. In the
        // row before, 9:00 still fits, so the end stays and the range gets shorter.
        QTest::newRow("start past the end") << QStringLiteral("start") << QTime(17, 0) << QTime(8, 0) << QTime(16, 0)
                                            << QDateTime(day, QTime(17, 0)) << QDateTime(day, QTime(18, 0));
        QTest::newRow("end after the start") << QStringLiteral("end") << QTime(15, 0) << QTime(8, 0) << QTime(16, 0)
                                             << QDateTime(day, QTime(8, 0)) << QDateTime(day, QTime(15, 0));
        // An end equal to the start is read as the next day, a range of 24 hours and not an empty
        // one.
        QTest::newRow("end at the start") << QStringLiteral("end") << QTime(8, 0) << QTime(8, 0) << QTime(16, 0)
                                          << QDateTime(day, QTime(8, 0)) << QDateTime(day.addDays(1), QTime(8, 0));
        QTest::newRow("end before the start") << QStringLiteral("end") << QTime(6, 0) << QTime(22, 0) << QTime(23, 0)
                                              << QDateTime(day, QTime(22, 0)) << QDateTime(day.addDays(1), QTime(6, 0));
    }
    void pickedRangeMoves()
    {
        QFETCH(QString, what);
        QFETCH(QTime, picked);
        QFETCH(QTime, fromStart);
        QFETCH(QTime, fromEnd);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        // The editors' range on 17 March (a night ends on the 18th); a picked day is 19 March.
        const QDate day(2026, 3, 17);
        QDateTime rangeStart(day, fromStart);
        // Builds the range by the same rule the editors follow, so 22:00 to 6:00 starts out as a
        // valid night. The move functions then change both ends in place.
        QDateTime rangeEnd(fromEnd > fromStart ? day : day.addDays(1), fromEnd);
        if (what == QStringLiteral("day"))
            moveRangeToDay(rangeStart, rangeEnd, QDate(2026, 3, 19));
        else if (what == QStringLiteral("start"))
            moveRangeStart(rangeStart, rangeEnd, day, picked);
        else
            moveRangeEnd(rangeStart, rangeEnd, day, picked);
        QCOMPARE(rangeStart, start);
        QCOMPARE(rangeEnd, end);
    }

    // Each row breaks one rule, apart from the touching breaks, which break none. The rows for the
    // future move the date to the 18th, because `rulesNow` is 18:00 on that day.
    void validation_data()
    {
        QTest::addColumn<TrackedTimeForm>("form");
        QTest::addColumn<QString>("message");
        TrackedTimeForm noWorker = rulesForm(QTime(8, 0), QTime(16, 0));
        noWorker.workerSelected = false;
        QTest::newRow("no worker") << noWorker << "Bitte wählen Sie einen Mitarbeiter aus.";
        // Both ends lie in the future here, yet the message names the start, so the start is
        // checked first.
        TrackedTimeForm future = rulesForm(QTime(19, 0), QTime(20, 0));
        future.date = QDate(2026, 3, 18);
        QTest::newRow("future start") << future << "Der Beginn darf nicht in der Zukunft liegen.";
        TrackedTimeForm futureEnd = rulesForm(QTime(17, 0), QTime(19, 0));
        futureEnd.date = QDate(2026, 3, 18);
        QTest::newRow("future end") << futureEnd << "Das Ende darf nicht in der Zukunft liegen.";
        QTest::newRow("overlap") << rulesForm(QTime(8, 0), QTime(16, 0),
                                              {{QTime(12, 0), QTime(12, 30)}, {QTime(12, 15), QTime(12, 45)}})
                                 << "Die Pausen 12:00 – 12:30 und 12:15 – 12:45 überschneiden sich.";
        // The second break begins at the very minute the first one ends, which is not an overlap.
        QTest::newRow("touching") << rulesForm(QTime(8, 0), QTime(16, 0),
                                               {{QTime(12, 0), QTime(12, 30)}, {QTime(12, 30), QTime(12, 45)}})
                                  << "";
        // A stored time without an end is still running, so the 8:00 given as its end must not be
        // read as the next morning. The break has begun at 17:00 but ends half an hour after
        // `rulesNow`.
        TrackedTimeForm running = rulesForm(QTime(8, 0), QTime(8, 0), {{QTime(17, 0), QTime(18, 30)}});
        running.date = QDate(2026, 3, 18);
        running.isNew = false;
        running.editedHasEnd = false;
        QTest::newRow("running, pause ends later")
            << running << "Die Pause 17:00 – 18:30 darf nicht in der Zukunft liegen.";
    }
    void validation()
    {
        QFETCH(TrackedTimeForm, form);
        QFETCH(QString, message);
        // `validate` returns no value for a form in order. Turning that into a string lets the
        // valid row share the message column with the others.
        QCOMPARE(form.validate(rulesNow).value_or(QString()), message);
    }

    // The first suggestion starts halfway through the shift: 8:30 h from 8:00 puts it at 12:15,
    // for half an hour. With that break taken, the next one starts an hour after it ends, at
    // 13:45.
    void suggestionsAndDefaults()
    {
        TrackedTimeForm form = rulesForm(QTime(8, 0), QTime(16, 30));
        QCOMPARE(form.suggestPause(rulesNow), (PauseRow{QTime(12, 15), QTime(12, 45)}));
        form.pauses.append(form.suggestPause(rulesNow));
        QCOMPARE(form.suggestPause(rulesNow), (PauseRow{QTime(13, 45), QTime(14, 15)}));

        // Without a given date the form takes the day before until 16:29 and the current day from
        // 16:30 on.
        QCOMPARE(TrackedTimeForm::forNew(std::nullopt, QDateTime(QDate(2026, 3, 18), QTime(16, 29))).date,
                 QDate(2026, 3, 17));
        QCOMPARE(TrackedTimeForm::forNew(std::nullopt, QDateTime(QDate(2026, 3, 18), QTime(16, 30))).date,
                 QDate(2026, 3, 18));
        // At 9:00 the day before would be proposed, but that is 28 February. The proposal stays in
        // the current month and takes the 1st.
        QCOMPARE(TrackedTimeForm::forNew(std::nullopt, QDateTime(QDate(2026, 3, 1), QTime(9, 0))).date,
                 QDate(2026, 3, 1));
        // A date in a past month gives the last day of that month, not the date passed in.
        QCOMPARE(TrackedTimeForm::forNew(QDate(2026, 2, 1), rulesNow).date, QDate(2026, 2, 28));

        TrackedTimeForm runningTime = rulesForm(QTime(8, 0), QTime(8, 0));
        runningTime.isNew = false;
        runningTime.editedHasEnd = false;
        runningTime.date = QDate(2026, 3, 18);
        // A running time is counted up to `rulesNow`, 8:00 to 18:00. No legal break is taken off,
        // although the form asks for it and a finished shift of ten hours would lose 45 minutes.
        QVERIFY(runningTime.preview(rulesNow).startsWith(QStringLiteral("Arbeitszeit bisher: 10:00 h")));
        QVERIFY(!runningTime.preview(rulesNow).contains(QStringLiteral("gesetzl.")));
    }

    // Only the first of the three shifts may count: the second starts on the Monday after
    // `weekEnd`, and the third belongs to another worker.
    void plannedHours()
    {
        ScheduledWorkData data;
        data.userEmail = QStringLiteral("a@x.de");
        data.startTime = QDateTime(QDate(2026, 3, 19), QTime(8, 0));
        data.endTime = QDateTime(QDate(2026, 3, 19), QTime(16, 0));
        const ScheduledWork shift(data);
        ScheduledWorkData late = data;
        late.startTime = QDateTime(QDate(2026, 3, 23), QTime(8, 0));
        late.endTime = QDateTime(QDate(2026, 3, 23), QTime(9, 0));
        ScheduledWorkData other = data;
        other.userEmail = QStringLiteral("b@x.de");
        const QList<ScheduledWork> shifts{shift, ScheduledWork(late), ScheduledWork(other)};
        const QDateTime weekEnd(QDate(2026, 3, 22), QTime(23, 59, 59, 999));
        const QString email = QStringLiteral("a@x.de");
        QCOMPARE(plannedHoursAhead(shifts, email, QDateTime(QDate(2026, 3, 19), QTime(7, 0)), weekEnd), 8.0);
        // A shift already under way counts with what is left of it, 10:30 to 16:00, so hours
        // already worked are not planned a second time.
        QCOMPARE(plannedHoursAhead(shifts, email, QDateTime(QDate(2026, 3, 19), QTime(10, 30)), weekEnd), 5.5);
        QCOMPARE(plannedHoursAhead(shifts, email, QDateTime(QDate(2026, 3, 19), QTime(16, 0)), weekEnd), 0.0);

        ScheduledWorkData thirds = data;
        // 8:00 to 15:20 is 7.33 hours, shown with one decimal and without a unit.
        thirds.endTime = QDateTime(QDate(2026, 3, 19), QTime(15, 20));
        QCOMPARE(plannedHoursText({ScheduledWork(thirds)}, email), QStringLiteral("7,3"));
        QCOMPARE(plannedHoursText({shift}, email), QStringLiteral("8"));
        QCOMPARE(plannedHoursText({}, email), QStringLiteral("0"));

        TrackedTimeSummary summary;
        summary.trackedHours = 12.5;
        summary.periodTargetHours = 40;
        summary.balanceBeforeHours = 2;
        // 40 due, less 2 from the earlier balance, 12.5 worked and the 8 planned passed in, leaves
        // 17.5. With 30 worked the same sum comes out at exactly zero.
        QCOMPARE(WorkerWeekHours::from(summary, 8).remaining(), 17.5);
        summary.trackedHours = 30;
        QCOMPARE(WorkerWeekHours::from(summary, 8).remaining(), 0.0);
    }
};

// The generated moc source follows because the test class is declared in this source file.
MORVANTIS_GUILESS_TEST(WorkTimeRulesTest)
#include "work_time_rules_test.moc"
