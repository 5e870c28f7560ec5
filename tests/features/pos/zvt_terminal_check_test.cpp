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

    void cleanup() { m_terminal.reset(); }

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
        QTest::newRow("abort refused") << ZvtTestTerminal::hex("06 B0")
                                       << QList<QByteArray>{ZvtTestTerminal::hex("84 83 00")}
                                       << QStringLiteral("Fehler: Die Testzahlung konnte nicht abgebrochen werden.");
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
