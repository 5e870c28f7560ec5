#include <QTest>

#include "core/utils/program_version.h"
#include "support/test_main.h"
#include "version_history/version_notes_browser.h"

using namespace Qt::StringLiterals;

namespace {

const Version &entry(const QString &version)
{
    for (const Version &candidate : versionInfos()) {
        if (candidate.version == version)
            return candidate;
    }
    qFatal("no release-notes entry %s", qPrintable(version));
}

} // namespace

class VersionHistoryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tableHoldsEveryReleaseInOrderWithItsNoteCount()
    {
        const QList<std::pair<QString, int>> expected{
            {u"1.0.0"_s, 10}, {u"1.1.0"_s, 10}, {u"1.1.1"_s, 2},  {u"1.1.2"_s, 6},  {u"1.2.0"_s, 11}, {u"1.2.1"_s, 5},
            {u"1.2.2"_s, 9},  {u"1.2.3"_s, 3},  {u"1.3.0"_s, 9},  {u"1.4.0"_s, 12}, {u"1.4.1"_s, 8},  {u"1.5.0"_s, 2},
            {u"1.6.0"_s, 7},  {u"1.6.1"_s, 5},  {u"1.6.2"_s, 4},  {u"1.6.3"_s, 7},  {u"1.7.0"_s, 12}, {u"1.7.1"_s, 7},
            {u"1.7.2"_s, 2},  {u"1.7.3"_s, 5},  {u"1.7.4"_s, 1},  {u"1.7.5"_s, 4},  {u"1.8.0"_s, 4},  {u"1.8.1"_s, 5},
            {u"1.8.2"_s, 3},  {u"1.8.3"_s, 1},  {u"1.8.4"_s, 1},  {u"1.8.5"_s, 1},  {u"2.0.0"_s, 12}, {u"2.0.1"_s, 2},
            {u"2.0.2"_s, 1},  {u"2.0.3"_s, 1},  {u"2.0.4"_s, 1},  {u"2.0.5"_s, 1},  {u"2.0.6"_s, 2},  {u"2.0.7"_s, 1},
            {u"2.0.8"_s, 2},  {u"2.0.9"_s, 1},  {u"2.0.10"_s, 4}, {u"2.0.11"_s, 2}, {u"2.0.12"_s, 5}, {u"2.1.0"_s, 4},
            {u"2.2.0"_s, 4},  {u"2.3.0"_s, 7},  {u"2.4.0"_s, 4},  {u"2.4.1"_s, 4},  {u"2.5.0"_s, 5},  {u"2.5.1"_s, 2},
            {u"2.5.2"_s, 2},  {u"2.5.3"_s, 9},  {u"2.6.0"_s, 2},  {u"2.7.0"_s, 3},  {u"3.0.0"_s, 7},  {u"3.0.1"_s, 9},
            {u"3.0.2"_s, 8},  {u"3.0.3"_s, 4},  {u"3.0.4"_s, 5},  {u"3.0.5"_s, 3},  {u"3.0.6"_s, 3},  {u"3.0.7"_s, 5},
            {u"3.1.0"_s, 7},  {u"3.2.0"_s, 6},  {u"3.3.0"_s, 1},  {u"3.4.0"_s, 1},  {u"3.5.0"_s, 5},  {u"3.5.1"_s, 5},
            {u"3.5.2"_s, 3},  {u"3.6.0"_s, 4},  {u"3.6.1"_s, 5},  {u"3.6.2"_s, 2},  {u"3.6.3"_s, 3},  {u"3.6.4"_s, 4},
            {u"3.6.5"_s, 2},  {u"3.7.0"_s, 5},  {u"3.8.0"_s, 3},  {u"3.9.0"_s, 3},  {u"3.10.0"_s, 3}, {u"3.11.0"_s, 4},
            {u"3.12.0"_s, 1},
        };
        const QList<Version> &table = versionInfos();
        QCOMPARE(table.size(), expected.size());
        int notes = 0;
        for (qsizetype i = 0; i < table.size(); ++i) {
            QCOMPARE(table[i].version, expected[i].first);
            QCOMPARE(table[i].infos.size(), expected[i].second);
            notes += int(table[i].infos.size());
            for (const VersionInfo &info : table[i].infos) {
                QVERIFY2(!info.title.isEmpty() && !info.text.isEmpty(), qPrintable(table[i].version));
                if (info.icon.glyph == u"bug_report"_s)
                    QCOMPARE(info.icon.color, 0xff00bcd4u);
            }
        }
        QCOMPARE(notes, 348);
        QCOMPARE(table.last().version, programVersion());
    }

    void quotedNotesStandAsReleased()
    {
        const Version &first = entry(u"1.0.0"_s);
        QCOMPARE(first.infos[0].title, u"Sicherheitsverbesserungen:"_s);
        QCOMPARE(first.infos[0].text, u"Alle Daten werden auf deutschen Servern gesichert. Der Zugriff auf diese "
                                      u"Daten ist nur für Sie und Ihre Mitarbeiter möglich."_s);
        QCOMPARE(first.infos[0].icon.glyph, u"lock"_s);
        QCOMPARE(first.infos[1].title, u"Dieser Dialog:"_s);
        QCOMPARE(first.infos[1].text, u"Werden Sie immer informiert, wenn Sie eine neue Version haben und  erfahren "
                                      u"Sie, was genau neu ist. (Auch über die Versionsnummer in den Einstellungen "
                                      u"aufrufbar)"_s);

        const Version &fixes = entry(u"1.1.1"_s);
        for (const VersionInfo &info : fixes.infos) {
            QCOMPARE(info.title, u"Bugfix:"_s);
            QCOMPARE(info.icon.glyph, u"bug_report"_s);
        }
        QCOMPARE(fixes.infos[1].text,
                 u"Ein Bug, bei dem die Hinweise nicht richtig hinzugefügt werden, wurde behoben."_s);

        QCOMPARE(entry(u"2.0.0"_s).infos[2].title, u"Modus für reduzierte Farben:"_s);
        QCOMPARE(entry(u"2.0.0"_s).infos[2].icon.glyph, u"palette"_s);
        QCOMPARE(entry(u"3.12.0"_s).infos[0].title, u"KI-Assistenten"_s);
    }

    void onlyTheTwoNotesOf122ArePremium()
    {
        for (const Version &version : versionInfos()) {
            for (qsizetype i = 0; i < version.infos.size(); ++i) {
                const bool expected = version.version == u"1.2.2"_s && (i == 0 || i == 3);
                QVERIFY2(version.infos[i].premium == expected, qPrintable(version.version));
            }
        }
        QCOMPARE(entry(u"1.2.2"_s).infos[0].title, u"Eigene Checkliste:"_s);
        QCOMPARE(entry(u"1.2.2"_s).infos[3].title, u"Eigene Mailtexte:"_s);
    }

    void onlyTheMigrationReleasesCarryTheWarning()
    {
        const QStringList migration{u"2.0.0"_s, u"2.0.1"_s, u"2.0.2"_s, u"2.0.3"_s, u"2.0.4"_s, u"2.0.5"_s};
        for (const Version &version : versionInfos())
            QCOMPARE(version.specialMessage.has_value(), migration.contains(version.version));

        const QStringList firstLines = entry(u"2.0.0"_s).specialMessage->split(u'\n');
        QCOMPARE(firstLines.size(), 5);
        QCOMPARE(firstLines[1],
                 u"Diese Änderungen erforderten jedoch eine grundlegende Überarbeitung vieler Funktionen."_s);
        QCOMPARE(firstLines[4], u"Updaten Sie also am besten all Ihre Geräte auf die Version 2.x.x"_s);
        for (const QString &later : migration.mid(1)) {
            const QStringList lines = entry(later).specialMessage->split(u'\n');
            QCOMPARE(lines.mid(0, 4), firstLines.mid(0, 4));
            QCOMPARE(lines[4], u"Updaten Sie also am besten all Ihre Geräte auf eine Version 2.x.x"_s);
        }
    }

    void showsOnceForAnyOtherRememberedVersion_data()
    {
        QTest::addColumn<QString>("remembered");
        QTest::addColumn<bool>("show");
        QTest::newRow("running version") << u"3.12.0"_s << false;
        QTest::newRow("new workstation") << QString() << true;
        QTest::newRow("older") << u"3.11.0"_s << true;
        QTest::newRow("newer") << u"3.13.0"_s << true;
        QTest::newRow("same number, other spelling") << u"3.12"_s << true;
    }
    void showsOnceForAnyOtherRememberedVersion()
    {
        QFETCH(QString, remembered);
        QFETCH(bool, show);
        QCOMPARE(shouldShowWhatsNew(remembered), show);
    }

    void opensAtTheRunningVersionAndPagesBack()
    {
        VersionNotesBrowser browser(QDateTime::currentDateTime());
        QCOMPARE(browser.currentShownVersion(), u"3.12.0"_s);
        QCOMPARE(browser.heading(), u"Version: 3.12.0"_s);
        QCOMPARE(browser.question(), u"Was ist neu?"_s);
        QVERIFY(browser.isLastEntry());
        browser.forward();
        QCOMPARE(browser.currentShownVersion(), u"3.12.0"_s);

        browser.back();
        QCOMPARE(browser.currentShownVersion(), u"3.11.0"_s);
        QCOMPARE(browser.question(), u"Was war neu?"_s);
        QCOMPARE(browser.shownEntry().infos.size(), 4);
        QVERIFY(!browser.isLastEntry());
        QVERIFY(!browser.isFirstEntry());
    }

    void pagesThroughEveryEntryOnce()
    {
        VersionNotesBrowser browser(QDateTime::currentDateTime());
        for (qsizetype i = 0; i < versionInfos().size() + 3; ++i)
            browser.back();
        QCOMPARE(browser.currentShownVersion(), u"1.0.0"_s);
        QVERIFY(browser.isFirstEntry());

        QStringList visited{browser.currentShownVersion()};
        while (!browser.isLastEntry()) {
            browser.forward();
            visited << browser.currentShownVersion();
        }
        QStringList all;
        for (const Version &version : versionInfos())
            all << version.version;
        QCOMPARE(visited, all);
    }

    void quickHeadingTapsOpenTheGame_data()
    {
        QTest::addColumn<QList<int>>("tapOffsetsMs"); // since the overlay opened
        QTest::addColumn<QList<bool>>("opens");
        QTest::newRow("four quick taps open nothing")
            << QList<int>{100, 300, 500, 700} << QList<bool>{false, false, false, false};
        QTest::newRow("the fifth opens, every further quick one too")
            << QList<int>{100, 300, 500, 700, 900, 1100} << QList<bool>{false, false, false, false, true, true};
        QTest::newRow("a whole second between taps starts again at one")
            << QList<int>{100, 200, 300, 400, 1400, 1500, 1600, 1700, 1800}
            << QList<bool>{false, false, false, false, false, false, false, false, true};
        QTest::newRow("just under a second still counts")
            << QList<int>{999, 1998, 2997, 3996, 4995} << QList<bool>{false, false, false, false, true};
        QTest::newRow("first tap a second after opening counts as one")
            << QList<int>{1000, 1100, 1200, 1300, 1400} << QList<bool>{false, false, false, false, true};
    }
    void quickHeadingTapsOpenTheGame()
    {
        QFETCH(QList<int>, tapOffsetsMs);
        QFETCH(QList<bool>, opens);
        const QDateTime opened(QDate(2025, 5, 5), QTime(10, 0));
        VersionNotesBrowser browser(opened);
        QList<bool> results;
        for (int offset : tapOffsetsMs)
            results << browser.tapHeading(opened.addMSecs(offset));
        QCOMPARE(results, opens);
    }
};

MORVANTIS_GUILESS_TEST(VersionHistoryTest)
#include "version_history_test.moc"
