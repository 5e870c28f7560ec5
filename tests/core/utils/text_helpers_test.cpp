#include <QTest>

#include "core/utils/text_helpers.h"
#include "support/test_main.h"

using namespace Qt::StringLiterals;

class TextHelpersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void padsToTwoDigits_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0 << u"00"_s;
        QTest::newRow("nine") << 9 << u"09"_s;
        QTest::newRow("ten") << 10 << u"10"_s;
        QTest::newRow("year") << 2025 << u"2025"_s;
    }
    void padsToTwoDigits()
    {
        QFETCH(int, value);
        QFETCH(QString, text);
        QCOMPARE(pZ(value), text);
    }

    void formatsClockTimeInLocalTime()
    {
        QCOMPARE(formatTime(QDateTime(QDate(2025, 3, 4), QTime(7, 5))), u"07:05"_s);
        // 22:30 UTC in summer is half past midnight in Berlin.
        QCOMPARE(formatTime(QDateTime(QDate(2025, 7, 1), QTime(22, 30), Qt::UTC)), u"00:30"_s);
    }

    void greetsByTimeOfDay_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<bool>("plain");
        QTest::addColumn<QString>("greeting");
        QTest::newRow("04:59 evening") << QTime(4, 59) << false << u"Guten Abend Anna 🌙"_s;
        QTest::newRow("05:00 morning") << QTime(5, 0) << false << u"Guten Morgen Anna 🥐"_s;
        QTest::newRow("11:59 morning") << QTime(11, 59) << false << u"Guten Morgen Anna 🥐"_s;
        QTest::newRow("12:00 day") << QTime(12, 0) << false << u"Guten Tag Anna 👋"_s;
        QTest::newRow("17:59 day") << QTime(17, 59) << false << u"Guten Tag Anna 👋"_s;
        QTest::newRow("18:00 evening") << QTime(18, 0) << false << u"Guten Abend Anna 🌙"_s;
        QTest::newRow("plain leaves out the sign") << QTime(9, 0) << true << u"Guten Morgen Anna"_s;
    }
    void greetsByTimeOfDay()
    {
        QFETCH(QTime, time);
        QFETCH(bool, plain);
        QFETCH(QString, greeting);
        QCOMPARE(getGreeting(QDateTime(QDate(2025, 6, 2), time), u"Anna"_s, plain), greeting);
    }

    void capitalizes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("lower") << u"deaktivieren"_s << u"Deaktivieren"_s;
        QTest::newRow("upper") << u"LÖSCHEN"_s << u"Löschen"_s;
        QTest::newRow("one letter") << u"x"_s << u"X"_s;
        QTest::newRow("empty") << QString() << QString();
    }
    void capitalizes()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(StringExtension::capitalize(text), expected);
    }

    void buildsSaveFailureSentence_data()
    {
        QTest::addColumn<QString>("thing");
        QTest::addColumn<std::optional<QString>>("message");
        QTest::addColumn<bool>("override");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("default article with message")
            << u"Auftrags"_s << std::optional<QString>(u"Timeout"_s) << false << QString()
            << u"beim Speichern des Auftrags ist ein Fehler aufgetreten (Timeout)"_s;
        QTest::newRow("without message keeps the trailing blank")
            << u"Kunden"_s << std::optional<QString>() << false << QString()
            << u"beim Speichern des Kunden ist ein Fehler aufgetreten "_s;
        QTest::newRow("feminine article") << u"Rechnung"_s << std::optional<QString>(u"409"_s) << false << u"der"_s
                                          << u"beim Speichern der Rechnung ist ein Fehler aufgetreten (409)"_s;
        QTest::newRow("override shows the message alone")
            << u"Auftrags"_s << std::optional<QString>(u"Die Nummer ist vergeben."_s) << true << QString()
            << u"Die Nummer ist vergeben."_s;
        QTest::newRow("override without message is empty")
            << u"Auftrags"_s << std::optional<QString>() << true << QString() << QString();
    }
    void buildsSaveFailureSentence()
    {
        QFETCH(QString, thing);
        QFETCH(std::optional<QString>, message);
        QFETCH(bool, override);
        QFETCH(QString, prefix);
        QFETCH(QString, sentence);
        const QString result = prefix.isEmpty() ? generateErrorMessage(thing, message, override)
                                                : generateErrorMessage(thing, message, override, prefix);
        QCOMPARE(result, sentence);
    }

    void gridColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("400") << 400 << 1;
        QTest::newRow("1000") << 1000 << 1;
        QTest::newRow("1060") << 1060 << 2;
        QTest::newRow("2200") << 2200 << 4;
    }
    void gridColumns()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QCOMPARE(getGridWidth(width), columns);
    }
};

MORVANTIS_GUILESS_TEST(TextHelpersTest)
#include "text_helpers_test.moc"
