#include <QTest>
#include <QTimeZone>

#include "core/utils/german_date.h"
#include "support/test_main.h"

class GermanDateTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The local cases below are chosen around midnight in Berlin.
        QCOMPARE(QTimeZone::systemTimeZoneId(), QByteArray("Europe/Berlin"));
    }

    void dateTimes_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("ownDay");
        QTest::addColumn<QString>("localDay");
        QTest::addColumn<QString>("ownClock");
        QTest::addColumn<QString>("localClock");
        QTest::newRow("local time keeps its day")
            << QDateTime(QDate(2025, 3, 7), QTime(9, 5)) << QStringLiteral("07.03.2025") << QStringLiteral("07.03.2025")
            << QStringLiteral("09:05") << QStringLiteral("09:05");
        // 23:30 UTC is already the next day in Berlin; a picked UTC time keeps its own day.
        QTest::newRow("UTC late evening")
            << QDateTime(QDate(2025, 12, 31), QTime(23, 30), Qt::UTC) << QStringLiteral("31.12.2025")
            << QStringLiteral("01.01.2026") << QStringLiteral("23:30") << QStringLiteral("00:30");
        QTest::newRow("invalid time gives no text") << QDateTime() << QString() << QString() << QString() << QString();
    }
    void dateTimes()
    {
        QFETCH(QDateTime, time);
        QFETCH(QString, ownDay);
        QFETCH(QString, localDay);
        QCOMPARE(germanDate(time), ownDay);
        QCOMPARE(germanLocalDate(time), localDay);
        QFETCH(QString, ownClock);
        QFETCH(QString, localClock);
        QCOMPARE(germanClock(time.time()), ownClock);
        QCOMPARE(germanLocalClock(time), localClock);
    }

    void daysAndClocks()
    {
        QCOMPARE(germanDate(QDate(2026, 1, 2)), QStringLiteral("02.01.2026"));
        QCOMPARE(germanDate(QDate()), QString());
        QCOMPARE(germanClock(QTime(7, 3)), QStringLiteral("07:03"));
        QCOMPARE(germanClock(QTime()), QString());
    }

    void weekdaysAndMonths()
    {
        // 2 March 2026 is a Monday, 8 March a Sunday.
        QCOMPARE(germanWeekday(QDate(2026, 3, 2).dayOfWeek()), QStringLiteral("Montag"));
        QCOMPARE(germanWeekday(QDate(2026, 3, 8).dayOfWeek()), QStringLiteral("Sonntag"));
        QCOMPARE(germanWeekdayShort(QDate(2026, 3, 4).dayOfWeek()), QStringLiteral("Mi"));
        QCOMPARE(germanWeekdayShort(QDate(2026, 3, 8).dayOfWeek()), QStringLiteral("So"));
        QCOMPARE(germanWeekday(QDate().dayOfWeek()), QString());
        QCOMPARE(germanWeekdayShort(8), QString());
        QCOMPARE(germanMonth(3), QStringLiteral("März"));
        QCOMPARE(germanMonth(12), QStringLiteral("Dezember"));
        QCOMPARE(germanMonth(0), QString());
    }
};

MORVANTIS_GUILESS_TEST(GermanDateTest)
#include "german_date_test.moc"
