#include <QTest>
#include <QTimeZone>

#include "core/utils/date_helper.h"
#include "support/test_main.h"

class DateHelperTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The week bounds are local clock times; the cases below are chosen around Berlin's clock changes.
        QCOMPARE(QTimeZone::systemTimeZoneId(), QByteArray("Europe/Berlin"));
    }

    void isoWeekNumber_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<int>("week");
        QTest::newRow("1 Jan 2021 belongs to week 53 of 2020") << QDateTime(QDate(2021, 1, 1), QTime(12, 0)) << 53;
        QTest::newRow("4 Jan 2021 is week 1") << QDateTime(QDate(2021, 1, 4), QTime(0, 0)) << 1;
        QTest::newRow("29 Dec 2025 is week 1 of 2026") << QDateTime(QDate(2025, 12, 29), QTime(8, 0)) << 1;
        QTest::newRow("Sunday late stays in its week") << QDateTime(QDate(2021, 1, 10), QTime(23, 59)) << 1;
        QTest::newRow("summer time Thursday") << QDateTime(QDate(2025, 7, 3), QTime(0, 30)) << 27;
        QTest::newRow("Sunday of the spring clock change") << QDateTime(QDate(2026, 3, 29), QTime(3, 30)) << 13;
        QTest::newRow("last week of a long year") << QDateTime(QDate(2026, 12, 31), QTime(10, 0)) << 53;
        // 23:30 UTC on Sunday is already Monday in Berlin: the local day counts.
        QTest::newRow("UTC instant read in local time") << QDateTime(QDate(2025, 1, 5), QTime(23, 30), Qt::UTC) << 2;
    }
    void isoWeekNumber()
    {
        QFETCH(QDateTime, time);
        QFETCH(int, week);
        QCOMPARE(DateHelper::getIsoWeekNumber(time), week);
    }

    void currentWeekBounds_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        const QTime lastMs(23, 59, 59, 999);
        QTest::newRow("ordinary week") << QDateTime(QDate(2025, 6, 4), QTime(15, 0))
                                       << QDateTime(QDate(2025, 6, 2), QTime(0, 0))
                                       << QDateTime(QDate(2025, 6, 8), lastMs);
        QTest::newRow("Monday midnight starts its own week")
            << QDateTime(QDate(2025, 6, 2), QTime(0, 0)) << QDateTime(QDate(2025, 6, 2), QTime(0, 0))
            << QDateTime(QDate(2025, 6, 8), lastMs);
        QTest::newRow("week with the spring clock change")
            << QDateTime(QDate(2026, 3, 25), QTime(9, 0)) << QDateTime(QDate(2026, 3, 23), QTime(0, 0))
            << QDateTime(QDate(2026, 3, 29), lastMs);
        QTest::newRow("Sunday after the spring change")
            << QDateTime(QDate(2026, 3, 29), QTime(22, 0)) << QDateTime(QDate(2026, 3, 23), QTime(0, 0))
            << QDateTime(QDate(2026, 3, 29), lastMs);
        QTest::newRow("week with the autumn clock change")
            << QDateTime(QDate(2026, 10, 22), QTime(9, 0)) << QDateTime(QDate(2026, 10, 19), QTime(0, 0))
            << QDateTime(QDate(2026, 10, 25), lastMs);
        QTest::newRow("week across the new year")
            << QDateTime(QDate(2026, 1, 1), QTime(9, 0)) << QDateTime(QDate(2025, 12, 29), QTime(0, 0))
            << QDateTime(QDate(2026, 1, 4), lastMs);
    }
    void currentWeekBounds()
    {
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QCOMPARE(DateHelper::startOfCurrentWeek(now), start);
        QCOMPARE(DateHelper::endOfCurrentWeek(now), end);
        QCOMPARE(DateHelper::endOfCurrentWeek(now).addMSecs(1), start.addDays(7));
    }
};

MORVANTIS_GUILESS_TEST(DateHelperTest)
#include "date_helper_test.moc"
