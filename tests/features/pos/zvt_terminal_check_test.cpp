#include <QTcpServer>
#include <QTest>

#include "features/pos/blocs/zvt_terminal_check.h"
#include "support/await.h"
#include "support/test_main.h"
#include "support/zvt_test_terminal.h"

using namespace pos;

using namespace std::chrono_literals;

class ZvtTerminalCheckTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ZvtTestTerminal> m_terminal;
    QStringList m_progress;
    QList<std::chrono::milliseconds> m_waits;

    bool check(quint16 port)
    {
        ZvtTerminalCheckOptions options;
        options.client.answerLimit = 300ms;
        options.client.completionLimit = 500ms;
        options.client.password = []() -> QCoro::Task<QString> {
            co_return QStringLiteral("000000");
        };
        options.wait = [this](std::chrono::milliseconds wait) -> QCoro::Task<void> {
            m_waits.append(wait);
            co_return;
        };
        return await(
            testZvtTerminal(
                QStringLiteral("127.0.0.1"), port, [this](const QString &text) { m_progress.append(text); }, options),
            5s);
    }

private Q_SLOTS:
    void init()
    {
        m_progress.clear();
        m_waits.clear();
        m_terminal = std::make_unique<ZvtTestTerminal>();
        m_terminal->paymentDelayMs = 5000;
        QVERIFY(m_terminal->listenOnLoopback());
    }

    void cleanup()
    {
        QVERIFY2(m_terminal->faults.isEmpty(), qPrintable(m_terminal->faults.join(u'|')));
        m_terminal.reset();
    }

    void passesAgainstAWorkingTerminal()
    {
        const quint16 port = m_terminal->serverPort();
        QVERIFY(check(port));
        QCOMPARE(m_progress, (QStringList{QStringLiteral("Verbinde mit Terminal 127.0.0.1:%1...").arg(port),
                                          QStringLiteral("Verbunden. Registriere Terminal..."),
                                          QStringLiteral("Registriert. Starte Testzahlung (0,01 €)..."),
                                          QStringLiteral("Testzahlung aktiv – wird in 2 Sekunden abgebrochen..."),
                                          QStringLiteral("Test erfolgreich! Terminal reagiert korrekt.")}));
        QCOMPARE(m_waits, QList<std::chrono::milliseconds>{2000ms});
        QTRY_COMPARE(m_terminal->disconnections, 1);
        QVERIFY(m_terminal->received.contains(ZvtTestTerminal::hex("06 01 07 04 00 00 00 00 00 01")));
        QCOMPARE(m_terminal->count(ZvtTestTerminal::hex("06 B0 00")), 1);
        QCOMPARE(m_terminal->received.last(), ZvtTestTerminal::hex("06 02 00"));
    }

    void endsWithTheFailure_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QList<QByteArray>>("answer");
        QTest::addColumn<QString>("last");
        QTest::newRow("silent terminal") << ZvtTestTerminal::hex("06 00") << QList<QByteArray>()
                                         << QStringLiteral("Fehler: Das Terminal hat nicht rechtzeitig geantwortet.");
        QTest::newRow("registration refused")
            << ZvtTestTerminal::hex("06 00") << QList<QByteArray>{ZvtTestTerminal::hex("84 83 00")}
            << QStringLiteral("Registrierung fehlgeschlagen.");
        QTest::newRow("payment refused") << ZvtTestTerminal::hex("06 01")
                                         << QList<QByteArray>{ZvtTestTerminal::hex("84 83 00")}
                                         << QStringLiteral("Testzahlung konnte nicht gestartet werden.");
        QTest::newRow("declined at once")
            << ZvtTestTerminal::hex("06 01") << QList<QByteArray>{ZvtTestTerminal::hex("06 1E 01 05")}
            << QStringLiteral("Testzahlung konnte nicht gestartet werden.");
    }

    void endsWithTheFailure()
    {
        QFETCH(QByteArray, command);
        QFETCH(QList<QByteArray>, answer);
        QFETCH(QString, last);
        m_terminal->script(command, {.frames = answer});
        QVERIFY(!check(m_terminal->serverPort()));
        QCOMPARE(m_progress.last(), last);
        // The connection is closed with a log-off in every case.
        QTRY_COMPARE(m_terminal->disconnections, 1);
        QCOMPARE(m_terminal->count(ZvtTestTerminal::hex("06 02 00")), 1);
    }

    // The terminal read the card before the abort arrived and refuses it; the 0,01 € are charged and
    // must be reversed with the receipt number of the approval.
    void approvedTestPaymentIsReversed()
    {
        m_terminal->paymentDelayMs = 0;
        m_terminal->refuseAbort = true;
        QVERIFY(check(m_terminal->serverPort()));
        QCOMPARE(m_progress.mid(4), (QStringList{QStringLiteral("Testzahlung wurde belastet – wird storniert..."),
                                                 QStringLiteral("Testzahlung storniert."),
                                                 QStringLiteral("Test erfolgreich! Terminal reagiert korrekt.")}));
        QCOMPARE(m_terminal->approvedCents, QList<qint64>{1});
        QCOMPARE(m_terminal->reversedCents, QList<qint64>{1});
        QVERIFY(m_terminal->received.contains(ZvtTestTerminal::hex("06 30 06 00 00 00 87 00 17")));
        QTRY_COMPARE(m_terminal->disconnections, 1);
        QCOMPARE(m_terminal->received.last(), ZvtTestTerminal::hex("06 02 00"));
    }

    void chargedTestPaymentThatCannotBeReversedFails_data()
    {
        QTest::addColumn<QList<QByteArray>>("reversalAnswer");
        QTest::newRow("reversal refused") << QList<QByteArray>{ZvtTestTerminal::hex("84 83 00")};
        QTest::newRow("reversal aborted")
            << QList<QByteArray>{ZvtTestTerminal::hex("80 00 00"), ZvtTestTerminal::hex("06 1E 01 64")};
    }

    void chargedTestPaymentThatCannotBeReversedFails()
    {
        QFETCH(QList<QByteArray>, reversalAnswer);
        m_terminal->paymentDelayMs = 0;
        m_terminal->refuseAbort = true;
        m_terminal->script(ZvtTestTerminal::hex("06 30"), {.frames = reversalAnswer});
        QVERIFY(!check(m_terminal->serverPort()));
        QCOMPARE(
            m_progress.last(),
            QStringLiteral("Fehler: Die Testzahlung über 0,01 € wurde belastet und konnte nicht storniert werden."));
        QVERIFY(!m_progress.contains(QStringLiteral("Test erfolgreich! Terminal reagiert korrekt.")));
        QCOMPARE(m_terminal->approvedCents, QList<qint64>{1});
        QTRY_COMPARE(m_terminal->disconnections, 1);
    }

    void noTerminalAtTheAddress()
    {
        const quint16 port = m_terminal->serverPort();
        m_terminal->close();
        QVERIFY(!check(port));
        QCOMPARE(m_progress.size(), 2);
        QVERIFY2(m_progress.last().startsWith(QStringLiteral("Fehler: ")) && m_progress.last().size() > 8,
                 qPrintable(m_progress.last()));
    }
};

MORVANTIS_GUILESS_TEST(ZvtTerminalCheckTest)
#include "zvt_terminal_check_test.moc"
