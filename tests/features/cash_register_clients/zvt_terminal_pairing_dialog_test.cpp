/*
 * Drives the dialogs that pair a card terminal, by scan or by a typed address, through clicks and
 * key presses on shown widgets. The services() lambdas replace discovery, pairing test and
 * password storage, and record choices and saved passwords in lists. Scans and pairing tests pass
 * through a CallScript, which logs them and can hold them half-way so that a test sees the dialog
 * in its busy state. The members that steer the lambdas are read while a call runs, so they are
 * set before the click or dialog that starts it. One test leaves the pairing test to the dialog
 * and runs it against a local TCP server.
 */
#include <QApplication>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QToolButton>

#include "components/busy_indicator.h"
#include "components/container_icon_button.h"
#include "components/custom_dialog.h"
#include "components/custom_text_field.h"
#include "core/utils/shown_error.h"
#include "features/cash_register_clients/dialogs/zvt_terminal_pairing_dialog.h"
#include "support/await.h"
#include "support/call_script.h"
#include "support/test_main.h"

using namespace cash_register_clients;

using namespace std::chrono_literals;

namespace {

// The two colours the dialogs give to an outcome, written as 0xAARRGGBB. The status colour comes
// from the test's result, see the data rows of testShowsProgressAndBlocksOtherTests.
const QColor zvtDialogGreen(0xFF4CAF50);
const QColor zvtDialogRed(0xFFF44336);

// Clears the field and types into the QLineEdit inside the CustomTextField, as a worker would. The
// field must exist under that object name; an empty `text` just clears it, which the rows for the
// default port rely on.
void zvtType(QWidget *dialog, const char *field, const QString &text)
{
    auto *edit = dialog->findChild<CustomTextField *>(QString::fromLatin1(field))->findChild<QLineEdit *>();
    edit->selectAll();
    edit->del();
    if (!text.isEmpty())
        QTest::keyClicks(edit, text);
}

QColor zvtTextColor(const QLabel *label)
{
    return label->palette().color(QPalette::WindowText);
}

} // namespace

class ZvtTerminalPairingDialogTest : public QObject {
    Q_OBJECT

    CallScript m_script;
    // Addresses the next finished scan reports, in the order in which the dialog lists them.
    QStringList m_hosts;
    QStringList m_chosen;
    // Passwords handed to savePassword, in order.
    QStringList m_saved;
    // The pairing test's result and its last progress text. They are set separately, so a test can
    // check that the colour follows the result and not the wording.
    bool m_testPasses = true;
    QString m_testEnd;

    // The lambdas read the members at the time of the call, so a dialog that is already open sees
    // later changes to them.
    ZvtPairingServices services()
    {
        ZvtPairingServices services;
        services.discoverTerminals = [this](int port) -> QCoro::Task<QStringList> {
            co_await m_script.step(QStringLiteral("discover %1").arg(port));
            co_return QStringList(m_hosts);
        };
        services.chooseTerminal = [this](const QString &address, int port) {
            m_chosen.append(address + u':' + QString::number(port));
        };
        // Reports progress once before the scripted step and once after it. A stalled test
        // therefore stays at the "Verbinde mit..." text, and m_testEnd shows only after release().
        // Host, password and callback are taken by value so that they outlive the suspension.
        services.testTerminal = [this](QString host, int port, QString password,
                                       std::function<void(const QString &)> progress) -> QCoro::Task<bool> {
            progress(QStringLiteral("Verbinde mit Terminal %1:%2...").arg(host).arg(port));
            // The password is part of the log entry, which lets tests check that the one from the
            // field was used.
            co_await m_script.step(QStringLiteral("test %1:%2 %3").arg(host).arg(port).arg(password));
            progress(QString(m_testEnd));
            co_return m_testPasses;
        };
        // Returns without waiting on anything, so tests need not script the reading of the
        // password.
        services.readPassword = []() -> QCoro::Task<QString> {
            co_return QStringLiteral("000000");
        };
        services.savePassword = [this](QString password) -> QCoro::Task<void> {
            m_saved.append(password);
            co_return;
        };
        return services;
    }

    QList<QPushButton *> entries(QWidget *dialog)
    {
        return dialog->findChildren<QPushButton *>(QStringLiteral("terminalEntryButton"));
    }

    // Returns a pointer because a widget can be neither copied nor moved; the caller's unique_ptr
    // closes the dialog when the test ends, also after a failed check.
    std::unique_ptr<ZvtTerminalPairingDialog> openScan()
    {
        auto dialog = std::make_unique<ZvtTerminalPairingDialog>(services());
        dialog->show();
        return dialog;
    }

private Q_SLOTS:
    // Runs before each test function and each data row. Only "discover" is given a failure in this
    // class, so only its outcome is put back to success; a stalled "test" is let go by release().
    void init()
    {
        m_script.calls.clear();
        m_script.release();
        m_script.succeed(QStringLiteral("discover"));
        m_hosts = {QStringLiteral("192.168.1.20"), QStringLiteral("192.168.1.31")};
        m_chosen.clear();
        m_saved.clear();
        m_testPasses = true;
        m_testEnd = QStringLiteral("Test erfolgreich! Terminal reagiert korrekt.");
    }

    void scanShowsIndicatorUntilItEnds()
    {
        m_script.stall(QStringLiteral("discover"));
        auto dialog = openScan();
        // No port was typed, so the scan that starts with the dialog uses 5577.
        QTRY_COMPARE(m_script.calls, QStringList{QStringLiteral("discover 5577")});
        QVERIFY(dialog->findChild<BusyIndicator *>(QStringLiteral("scanIndicator"))->isVisible());
        QVERIFY(!dialog->findChild<QWidget *>(QStringLiteral("terminalListSection"))->isVisible());
        m_script.release();
        QTRY_COMPARE(entries(dialog.get()).size(), 2);
        QVERIFY(!dialog->findChild<BusyIndicator *>(QStringLiteral("scanIndicator"))->isVisible());
        QCOMPARE(entries(dialog.get()).first()->text(), QStringLiteral("192.168.1.20"));
    }

    // Finding nothing is not an error: the list section appears with its refresh button and no
    // entries.
    void emptyNetworkShowsHeaderAndRefresh()
    {
        m_hosts.clear();
        auto dialog = openScan();
        // Waits for the section rather than for the entry count, because the count is already 0
        // before the scan has ended.
        QTRY_VERIFY(dialog->findChild<QWidget *>(QStringLiteral("terminalListSection"))->isVisible());
        QVERIFY(dialog->findChild<QToolButton *>(QStringLiteral("refreshButton"))->isVisible());
        QCOMPARE(entries(dialog.get()).size(), 0);
    }

    // The failure's text for the worker, not its logged words.
    void failedScanShowsItsErrorInRed()
    {
        // ShownError carries two texts, first the words for the log and then those for the worker;
        // only the second may appear in the label.
        m_script.failWith(QStringLiteral("discover"),
                          ShownError("No network found", QStringLiteral("Kein Netzwerk gefunden.")));
        auto dialog = openScan();
        auto *error = dialog->findChild<QLabel *>(QStringLiteral("scanErrorLabel"));
        QTRY_VERIFY(error->isVisible());
        QCOMPARE(error->text(), QStringLiteral("Kein Netzwerk gefunden."));
        QCOMPARE(zvtTextColor(error), zvtDialogRed);
    }

    void refreshScansTheTypedPort()
    {
        auto dialog = openScan();
        QTRY_COMPARE(entries(dialog.get()).size(), 2);
        zvtType(dialog.get(), "portField", QStringLiteral("20007"));
        QTest::mouseClick(dialog->findChild<QToolButton *>(QStringLiteral("refreshButton")), Qt::LeftButton);
        // Both scans return the same two hosts, so the entry count cannot tell them apart; the
        // port in the last call does.
        QTRY_COMPARE(m_script.calls.last(), QStringLiteral("discover 20007"));
        QTRY_COMPARE(entries(dialog.get()).size(), 2);
    }

    // The entry clicked is the second host in both rows. No refresh comes between typing and
    // choosing, so the port is the field's content at the click, or 5577 when that is empty.
    void choosingAnEntryTakesItsAddress_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("typed port") << QStringLiteral("6000") << QStringLiteral("192.168.1.31:6000");
        QTest::newRow("empty port") << QString() << QStringLiteral("192.168.1.31:5577");
    }

    void choosingAnEntryTakesItsAddress()
    {
        QFETCH(QString, port);
        QFETCH(QString, chosen);
        auto dialog = openScan();
        QSignalSpy finished(dialog.get(), &ZvtTerminalPairingDialog::finished);
        QTRY_COMPARE(entries(dialog.get()).size(), 2);
        zvtType(dialog.get(), "portField", port);
        QTest::mouseClick(entries(dialog.get()).at(1), Qt::LeftButton);
        // The choice is recorded directly by the click, whereas saving the password is a coroutine
        // and is polled for below.
        QCOMPARE(m_chosen, QStringList{chosen});
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toBool(), true);
        // The password is saved along with the choice even though the worker did not touch its
        // field.
        QTRY_COMPARE(m_saved, QStringList{QStringLiteral("000000")});
    }

    void testShowsProgressAndBlocksOtherTests_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("passes");
        QTest::addColumn<QColor>("color");
        QTest::newRow("passed") << QStringLiteral("Test erfolgreich! Terminal reagiert korrekt.") << true
                                << zvtDialogGreen;
        QTest::newRow("failed") << QStringLiteral("Fehler: Verbindung abgelehnt") << false << zvtDialogRed;
        // This text has no "Fehler:" in front and must still turn red, so the colour cannot be
        // derived from the prefix.
        QTest::newRow("registration refused")
            << QStringLiteral("Registrierung fehlgeschlagen.") << false << zvtDialogRed;
    }

    void testShowsProgressAndBlocksOtherTests()
    {
        QFETCH(QString, end);
        QFETCH(bool, passes);
        QFETCH(QColor, color);
        // Set before the click, since the lambda hands m_testEnd to the dialog as soon as the
        // stalled step is released.
        m_testEnd = end;
        m_testPasses = passes;
        m_script.stall(QStringLiteral("test"));
        auto dialog = openScan();
        QTRY_COMPARE(entries(dialog.get()).size(), 2);
        QTest::mouseClick(dialog->findChildren<QToolButton *>(QStringLiteral("testTerminalButton")).first(),
                          Qt::LeftButton);
        auto *status = dialog->findChild<QLabel *>(QStringLiteral("statusLabel"));
        // This is the first progress text; reaching it means that the test is now held in the
        // stalled step.
        QTRY_COMPARE(status->text(), QStringLiteral("Verbinde mit Terminal 192.168.1.20:5577..."));
        QVERIFY(dialog->findChild<BusyIndicator *>(QStringLiteral("testIndicator"))->isVisible());
        // Both rows' buttons must be disabled, not just the one clicked, so that no second test
        // can start during the first.
        for (QToolButton *button : dialog->findChildren<QToolButton *>(QStringLiteral("testTerminalButton")))
            QVERIFY(!button->isEnabled());
        m_script.release();
        // isTesting() turning false marks the end of the run; text, colour and buttons are then
        // expected to be final.
        QTRY_VERIFY(!dialog->isTesting());
        QCOMPARE(status->text(), end);
        QCOMPARE(zvtTextColor(status), color);
        QVERIFY(m_script.calls.contains(QStringLiteral("test 192.168.1.20:5577 000000")));
        for (QToolButton *button : dialog->findChildren<QToolButton *>(QStringLiteral("testTerminalButton")))
            QVERIFY(button->isEnabled());
    }

    // The password must have six digits. With only four typed, neither the test nor choosing an
    // entry may go through.
    void passwordIsMaskedAndChecked()
    {
        auto dialog = openScan();
        QTRY_COMPARE(entries(dialog.get()).size(), 2);
        auto *field = dialog->findChild<CustomTextField *>(QStringLiteral("passwordField"));
        // The field starts with what readPassword returned.
        QCOMPARE(field->text(), QStringLiteral("000000"));
        QCOMPARE(field->findChild<QLineEdit *>()->echoMode(), QLineEdit::Password);
        zvtType(dialog.get(), "passwordField", QStringLiteral("1234"));
        QTest::mouseClick(dialog->findChildren<QToolButton *>(QStringLiteral("testTerminalButton")).first(),
                          Qt::LeftButton);
        // Compared without polling: the check answers within the click, before any service is
        // called.
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("statusLabel"))->text(),
                 QStringLiteral("Fehler: Das Terminal-Passwort muss aus sechs Ziffern bestehen."));
        QTest::mouseClick(entries(dialog.get()).first(), Qt::LeftButton);
        QCOMPARE(m_chosen, QStringList());
        // Joined into one string because contains() on the list would match whole entries only,
        // and a test's entry also holds host, port and password.
        QVERIFY(!m_script.calls.join(u' ').contains(QStringLiteral("test")));
    }

    // First tries to take over with no address, then with one that has blanks around it. The port
    // field stays untouched, so the result carries 5577.
    void manualTakesTheTrimmedAddress()
    {
        ManualZvtTerminalPairingDialog dialog(services());
        dialog.show();
        QSignalSpy finished(&dialog, &ManualZvtTerminalPairingDialog::finished);
        auto *takeOver = dialog.findChild<ContainerIconButton *>(QStringLiteral("takeOverButton"));
        QTest::mouseClick(takeOver, Qt::LeftButton); // the address is required
        QCOMPARE(m_chosen, QStringList());
        QCOMPARE(finished.size(), 0);
        zvtType(&dialog, "addressField", QStringLiteral(" 10.0.0.5 "));
        QTest::mouseClick(takeOver, Qt::LeftButton);
        QCOMPARE(m_chosen, QStringList{QStringLiteral("10.0.0.5:5577")});
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toBool(), true);
    }

    // The real pairing test against an address where no terminal answers says why in German: a port
    // nobody listens on, a device that takes the connection and drops it, one that never answers.
    void manualTestOfAnAddressWithoutTerminalFails_data()
    {
        QTest::addColumn<QString>("peer"); // refusing, dropping, silent
        QTest::addColumn<QString>("told");
        QTest::newRow("refused") << QStringLiteral("refusing") << QStringLiteral("Fehler: Verbindung abgelehnt");
        QTest::newRow("connection dropped")
            << QStringLiteral("dropping") << QStringLiteral("Fehler: Keine Verbindung zum Kartenterminal.");
        QTest::newRow("no answer") << QStringLiteral("silent")
                                   << QStringLiteral("Fehler: Das Terminal hat nicht rechtzeitig geantwortet.");
    }
    void manualTestOfAnAddressWithoutTerminalFails()
    {
        QFETCH(QString, peer);
        QFETCH(QString, told);
        QTcpServer device;
        // No port is given, so the system picks a free one and runs cannot collide over a fixed
        // number.
        QVERIFY(device.listen(QHostAddress::LocalHost));
        // Read before close(), as serverPort() returns 0 once the server has stopped listening.
        const quint16 port = device.serverPort();
        // Closing the server leaves a port that was free a moment ago with nobody listening, so
        // the connection is refused.
        if (peer == QStringLiteral("refusing"))
            device.close();
        // Connections of the silent peer, accepted but not answered. The sockets are children of
        // the server and go with it.
        QList<QTcpSocket *> held;
        connect(&device, &QTcpServer::newConnection, &device, [&] {
            // Takes out whatever is pending, since more than one connection may be waiting when
            // the signal arrives.
            while (QTcpSocket *socket = device.nextPendingConnection()) {
                if (peer == QStringLiteral("dropping"))
                    socket->disconnectFromHost();
                else
                    held << socket;
            }
        });
        ZvtPairingServices real = services();
        real.testTerminal = {}; // the real pairing test
        ManualZvtTerminalPairingDialog dialog(real);
        dialog.show();
        zvtType(&dialog, "addressField", QStringLiteral("127.0.0.1"));
        zvtType(&dialog, "portField", QString::number(port));
        auto *test = dialog.findChild<ContainerIconButton *>(QStringLiteral("testButton"));
        QTest::mouseClick(test, Qt::LeftButton);
        auto *status = dialog.findChild<QLabel *>(QStringLiteral("statusLabel"));
        // A silent peer is given up only when the pairing test's own time limit runs out, so this
        // waits up to 15 seconds in place of the macro's usual 5.
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isTesting(), 15000);
        QCOMPARE(status->text(), told);
        QCOMPARE(zvtTextColor(status), zvtDialogRed);
        // A failed run must leave the button with its idle label and enabled, so that the worker
        // can try again.
        QCOMPARE(test->label(), QStringLiteral("Terminal testen"));
        QVERIFY(test->isEnabled());
    }

    // The passing counterpart to the test above, with the scripted lambda: the stall makes the
    // busy label and the disabled button visible, and init() has set the result to passed.
    void manualTestMarksItsRun()
    {
        m_script.stall(QStringLiteral("test"));
        ManualZvtTerminalPairingDialog dialog(services());
        dialog.show();
        zvtType(&dialog, "addressField", QStringLiteral(" 10.0.0.5 "));
        auto *test = dialog.findChild<ContainerIconButton *>(QStringLiteral("testButton"));
        QTest::mouseClick(test, Qt::LeftButton);
        QTRY_COMPARE(test->label(), QStringLiteral("Wird getestet..."));
        QVERIFY(!test->isEnabled());
        // The blanks typed around the address are gone, and the password is the stored one
        // although it was not entered here.
        QVERIFY(m_script.calls.contains(QStringLiteral("test 10.0.0.5:5577 000000")));
        m_script.release();
        QTRY_COMPARE(test->label(), QStringLiteral("Terminal testen"));
        QCOMPARE(zvtTextColor(dialog.findChild<QLabel *>(QStringLiteral("statusLabel"))), zvtDialogGreen);
    }

    void takingOverByHandClosesBothDialogs()
    {
        QWidget window;
        window.resize(1000, 800);
        window.show();
        bool done = false;
        // Keeps the lambda in a named variable because the coroutine uses its captures after each
        // suspension; they would be gone with a temporary.
        auto run = [&]() -> QCoro::Task<void> {
            co_await showZvtTerminalPairingDialog(&window, services());
            done = true;
        };
        auto task = run();
        ZvtTerminalPairingDialog *scan = nullptr;
        // Assigns on each poll, as the dialog may show up only after some turns of the event loop.
        QTRY_VERIFY((scan = window.findChild<ZvtTerminalPairingDialog *>()));
        QTRY_COMPARE(entries(scan).size(), 2);
        QTest::mouseClick(scan->findChild<ContainerIconButton *>(QStringLiteral("manualButton")), Qt::LeftButton);
        ManualZvtTerminalPairingDialog *manual = nullptr;
        QTRY_VERIFY((manual = scan->findChild<ManualZvtTerminalPairingDialog *>()));
        zvtType(manual, "addressField", QStringLiteral("10.0.0.9"));
        QTest::mouseClick(manual->findChild<ContainerIconButton *>(QStringLiteral("takeOverButton")), Qt::LeftButton);
        // showZvtTerminalPairingDialog finishes only with the scan dialog closed as well; if it
        // stayed open after the takeover, the 5 seconds would run out here.
        await(std::move(task), 5s);
        QVERIFY(done);
        QCOMPARE(m_chosen, QStringList{QStringLiteral("10.0.0.9:5577")});
    }
};

// The moc output included below needs the full class declaration, so it has to stay at the end.
MORVANTIS_TEST(ZvtTerminalPairingDialogTest)
#include "zvt_terminal_pairing_dialog_test.moc"
