/*
 * Drives the dialogs for finding a printer by scan and for entering one by hand, with mouse clicks
 * and key presses on shown widgets. The tests build them from services(), whose lambdas stand in
 * for discovery, test print and choice; one test empties the print function and lets the job reach
 * a printer double. Scans and prints go through one shared CallScript, which logs the call and
 * then holds, fails or completes it as the test has scripted. Scripts therefore have to be set
 * before the action that starts the call. Results that need the event loop are polled with the
 * QTRY macros, while direct effects of a click are compared at once.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "components/busy_indicator.h"
#include "components/container_icon_button.h"
#include "components/custom_text_field.h"
#include "features/cash_register_clients/dialogs/printer_pairing_dialog.h"
#include "features/pos/printing/printer_discovery.h"
#include "support/await.h"
#include "support/call_script.h"
#include "support/escpos_decoder.h"
#include "support/escpos_test_printer.h"
#include "support/test_main.h"

using namespace cash_register_clients;

using namespace std::chrono_literals;

namespace {

// Replaces the content of a field by typing. CustomTextField wraps a QLineEdit, and the key events
// have to go to that inner edit, so it is looked up below the field named by `field`, which must
// exist in the dialog. An empty `text` leaves the field cleared.
void printerDialogType(QWidget *dialog, const char *field, const QString &text)
{
    auto *edit = dialog->findChild<CustomTextField *>(QString::fromLatin1(field))->findChild<QLineEdit *>();
    edit->selectAll();
    edit->del();
    if (!text.isEmpty())
        QTest::keyClicks(edit, text);
}

// Reads the palette role that QLabel draws plain text with, so a test can tell a success from a
// failure by colour without rendering anything.
QColor printerDialogColor(const QLabel *label)
{
    return label->palette().color(QPalette::WindowText);
}

} // namespace

class PrinterPairingDialogTest : public QObject {
    Q_OBJECT

    CallScript m_script;
    // What the discovery lambda returns. It is read when a scan ends, so a test can change it
    // between two scans.
    QStringList m_printers;
    // Choices in the order they were made, each as "address:port".
    QStringList m_chosen;

    // The lambdas capture `this` and work on the members above, so scripts and lists changed after
    // the dialog was built still take effect.
    PrinterPairingServices services()
    {
        PrinterPairingServices services;
        // The log entry carries the port, as in "discover 9100", while tests script the outcome by
        // the leading word "discover" and so need not know the port.
        services.discoverPrinters = [this](int port) -> QCoro::Task<QStringList> {
            co_await m_script.step(QStringLiteral("discover %1").arg(port));
            co_return QStringList(m_printers);
        };
        // The address is taken by value because the coroutine may be suspended in step(); a
        // reference could dangle by the time it resumes.
        services.printTestBon = [this](QString address, int port) -> QCoro::Task<void> {
            co_await m_script.step(QStringLiteral("print %1:%2").arg(address).arg(port));
        };
        // A plain function, not a coroutine, so m_chosen is filled before the click that caused it
        // returns.
        services.choosePrinter = [this](const QString &address, int port) {
            m_chosen.append(address + u':' + QString::number(port));
        };
        return services;
    }

    // Searches anew on each call, so polling its size with QTRY_COMPARE notices entries that a
    // scan has added or removed meanwhile.
    static QList<QPushButton *> entries(QWidget *dialog)
    {
        return dialog->findChildren<QPushButton *>(QStringLiteral("printerEntryButton"));
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and again before each data row. A stall or
    // failure scripted by one test would otherwise carry over into the next.
    void init()
    {
        m_script.calls.clear();
        m_script.release();
        m_script.succeed(QStringLiteral("discover"));
        m_script.succeed(QStringLiteral("print"));
        m_printers = {QStringLiteral("192.168.1.57"), QStringLiteral("192.168.1.80")};
        m_chosen.clear();
    }

    void scanListsPrintersAndChoosesOne()
    {
        // Has to come before the dialog is built, since the dialog scans without being asked; the
        // stall keeps the indicator on screen long enough to be checked.
        m_script.stall(QStringLiteral("discover"));
        PrinterPairingDialog dialog(services());
        QSignalSpy finished(&dialog, &PrinterPairingDialog::finished);
        dialog.show();
        QTRY_COMPARE(m_script.calls, QStringList{QStringLiteral("discover 9100")});
        QVERIFY(dialog.findChild<BusyIndicator *>(QStringLiteral("scanIndicator"))->isVisible());
        m_script.release();
        QTRY_COMPARE(entries(&dialog).size(), 2);
        QVERIFY(!dialog.findChild<BusyIndicator *>(QStringLiteral("scanIndicator"))->isVisible());

        // A test print reports nothing here.
        QTest::mouseClick(dialog.findChildren<QToolButton *>(QStringLiteral("testPrintButton")).last(), Qt::LeftButton);
        // The last test button belongs to the second printer, so the logged address also shows
        // that a button tests the printer of its own row.
        QTRY_VERIFY(m_script.calls.contains(QStringLiteral("print 192.168.1.80:9100")));
        QCOMPARE(finished.count(), 0);

        QTest::mouseClick(entries(&dialog).first(), Qt::LeftButton);
        QCOMPARE(m_chosen, QStringList{QStringLiteral("192.168.1.57:9100")});
        QCOMPARE(finished.count(), 1);
        // The signal's first argument is true here because a printer was taken.
        QCOMPARE(finished.first().first().toBool(), true);
    }

    void refreshScansThePortField_data()
    {
        // `port` is typed into the field, `scanned` is the port the refresh has to use for it.
        QTest::addColumn<QString>("port");
        QTest::addColumn<int>("scanned");
        QTest::newRow("typed port") << QStringLiteral("631") << 631;
        QTest::newRow("empty field") << QString() << 9100;
        // 70000 lies above 65535, the highest TCP port, so the scan falls back to 9100 just as it
        // does for an empty field.
        QTest::newRow("no port number") << QStringLiteral("70000") << 9100;
    }

    void refreshScansThePortField()
    {
        QFETCH(QString, port);
        QFETCH(int, scanned);
        PrinterPairingDialog dialog(services());
        dialog.show();
        // The first scan must have ended before typing starts, or its call and its entries could
        // be mistaken for those of the refresh.
        QTRY_COMPARE(entries(&dialog).size(), 2);
        printerDialogType(&dialog, "portField", port);
        QCOMPARE(m_script.calls.size(), 1); // typing starts no scan
        // One printer instead of two: the entry count dropping from 2 to 1 shows that the second
        // scan replaced the list and did not add to it.
        m_printers = {QStringLiteral("192.168.1.90")};
        QTest::mouseClick(dialog.findChild<QToolButton *>(QStringLiteral("refreshButton")), Qt::LeftButton);
        QTRY_COMPARE(m_script.calls.last(), QStringLiteral("discover %1").arg(scanned));
        QTRY_COMPARE(entries(&dialog).size(), 1);
        QTest::mouseClick(entries(&dialog).first(), Qt::LeftButton);
        // The entry is taken with the port just scanned, so 631 in the first row and 9100 in the
        // other two.
        QCOMPARE(m_chosen, QStringList{QStringLiteral("192.168.1.90:%1").arg(scanned)});
    }

    // A failed scan is told in German, whatever the failure's own words: a workstation outside any
    // private network, or a failure of the system's (whose English words only the log keeps).
    void failedScanShowsItsErrorInRed_data()
    {
        // Data columns hold plain values, so a number picks the exception: 0 throws
        // NoLocalNetworkAddress, 1 a std::runtime_error.
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no private address")
            << 0
            << QStringLiteral("Dieser Arbeitsplatz ist mit keinem lokalen Netzwerk verbunden, daher kann nicht nach "
                              "Geräten gesucht werden. Verbinden Sie ihn mit dem Netzwerk des Geräts oder geben Sie "
                              "die Adresse über „Manuelle Verbindung“ ein.");
        QTest::newRow("a failure of the system's") << 1 << QStringLiteral("Die Suche im Netzwerk ist fehlgeschlagen.");
    }
    void failedScanShowsItsErrorInRed()
    {
        QFETCH(int, failure);
        QFETCH(QString, shown);
        if (failure == 0)
            m_script.failWith(QStringLiteral("discover"), pos::NoLocalNetworkAddress());
        else
            m_script.failWith(QStringLiteral("discover"), std::runtime_error("Too many open files"));
        PrinterPairingDialog dialog(services());
        dialog.show();
        auto *error = dialog.findChild<QLabel *>(QStringLiteral("scanErrorLabel"));
        // The label exists from the start but is hidden, so its visibility, not its presence,
        // marks the end of the failed scan.
        QTRY_VERIFY(error->isVisible());
        QCOMPARE(error->text(), shown);
        QVERIFY(!error->text().contains(QStringLiteral("Could not")));
        QVERIFY(!error->text().contains(QStringLiteral("Exception")));
        // "files" comes from the runtime_error's text in the second row.
        QVERIFY(!error->text().contains(QStringLiteral("files")));
        // The number reads as 0xAARRGGBB, here red 244, green 67 and blue 54; QColor ignores the
        // alpha byte in this constructor.
        QCOMPARE(printerDialogColor(error), QColor(0xFFF44336));
        QVERIFY(!dialog.findChild<QWidget *>(QStringLiteral("printerListSection"))->isVisible());
    }

    // Presses both buttons while the address is still empty. Neither may reach a service or close
    // the dialog, and the empty call log also shows that this dialog starts no scan of its own.
    void manualDialogNeedsAnAddress()
    {
        ManualPrinterPairingDialog dialog(services());
        QSignalSpy finished(&dialog, &ManualPrinterPairingDialog::finished);
        dialog.show();
        QTest::mouseClick(dialog.findChild<ContainerIconButton *>(QStringLiteral("testPrintButton")), Qt::LeftButton);
        QTest::mouseClick(dialog.findChild<ContainerIconButton *>(QStringLiteral("takeOverButton")), Qt::LeftButton);
        QVERIFY(dialog.findChild<CustomTextField *>(QStringLiteral("addressField"))->validate().has_value());
        QCOMPARE(m_script.calls, QStringList{});
        QCOMPARE(m_chosen, QStringList{});
        QCOMPARE(finished.count(), 0);
    }

    void manualTestPrintMarksItsRunAndReports()
    {
        m_script.stall(QStringLiteral("print"));
        ManualPrinterPairingDialog dialog(services());
        dialog.show();
        // The blanks around the address are deliberate: the logged call below must contain it
        // trimmed.
        printerDialogType(&dialog, "addressField", QStringLiteral("  192.168.1.57 "));
        auto *test = dialog.findChild<ContainerIconButton *>(QStringLiteral("testPrintButton"));
        QTest::mouseClick(test, Qt::LeftButton);
        QTRY_COMPARE(m_script.calls, QStringList{QStringLiteral("print 192.168.1.57:9100")});
        QVERIFY(dialog.isTesting());
        QCOMPARE(test->label(), QStringLiteral("Wird getestet..."));
        QVERIFY(!test->isEnabled());
        m_script.release();
        auto *result = dialog.findChild<QLabel *>(QStringLiteral("resultLabel"));
        // Waits for the run to end first, because the text, colour and label after it are compared
        // only once.
        QTRY_VERIFY(!dialog.isTesting());
        QCOMPARE(result->text(), QStringLiteral("Testbon wurde an 192.168.1.57 gesendet. Prüfen Sie, ob der Drucker "
                                                "gedruckt hat."));
        QCOMPARE(printerDialogColor(result), QColor(0xFF4CAF50));
        QCOMPARE(test->label(), QStringLiteral("Testdruck"));

        // Unlike a failed scan, a failed test print shows the exception's own text, so this one is
        // worded in German.
        m_script.failWith(QStringLiteral("print"),
                          std::runtime_error("Der Drucker 192.168.1.57:9100 ist nicht erreichbar"));
        QTest::mouseClick(test, Qt::LeftButton);
        QTRY_COMPARE(result->text(), QStringLiteral("Der Drucker 192.168.1.57:9100 ist nicht erreichbar"));
        QCOMPARE(printerDialogColor(result), QColor(0xFFF44336));

        QSignalSpy finished(&dialog, &ManualPrinterPairingDialog::finished);
        // Only the port is typed again; the address is still the trimmed one from above. Taking
        // over works although the last test print failed, and uses the port as it stands at the
        // click.
        printerDialogType(&dialog, "portField", QStringLiteral("9101"));
        QTest::mouseClick(dialog.findChild<ContainerIconButton *>(QStringLiteral("takeOverButton")), Qt::LeftButton);
        QCOMPARE(m_chosen, QStringList{QStringLiteral("192.168.1.57:9101")});
        QCOMPARE(finished.count(), 1);
    }

    void manualTestPrintReachesThePrinterDouble()
    {
        EscPosTestPrinter printer;
        QVERIFY(printer.listenOnLoopback());
        PrinterPairingServices real = services();
        // With this function left empty the dialog prints over the network itself, which the job
        // arriving at the double proves.
        real.printTestBon = {};
        ManualPrinterPairingDialog dialog(real);
        dialog.show();
        printerDialogType(&dialog, "addressField", QStringLiteral("127.0.0.1"));
        printerDialogType(&dialog, "portField", QString::number(printer.serverPort()));
        QTest::mouseClick(dialog.findChild<ContainerIconButton *>(QStringLiteral("testPrintButton")), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(printer.jobs().size(), 1, 5000);
        // value(0) gives an empty string if the job held no text, so the comparison fails instead
        // of an index going out of range.
        QCOMPARE(decodeEscPos(printer.jobs().first()).texts().value(0), QStringLiteral("Morvantis"));
        QTRY_VERIFY(!dialog.isTesting());
        QCOMPARE(printerDialogColor(dialog.findChild<QLabel *>(QStringLiteral("resultLabel"))), QColor(0xFF4CAF50));
    }

    void takingAPrinterByHandClosesBothDialogs()
    {
        QWidget window;
        window.resize(900, 700);
        window.show();
        bool done = false;
        // The captures live in the lambda object, not in the coroutine, so `run` has to stay a
        // named variable until the task is finished.
        auto run = [&]() -> QCoro::Task<void> {
            co_await showPrinterPairingDialog(&window, services());
            done = true;
        };
        auto task = run();
        PrinterPairingDialog *scan = nullptr;
        // The inner parentheses hold an assignment that is repeated on each poll, until the dialog
        // has appeared as a child of the window.
        QTRY_VERIFY((scan = window.findChild<PrinterPairingDialog *>()));
        QTRY_COMPARE(entries(scan).size(), 2);

        // Cancelling the manual dialog returns to the scan.
        QTest::mouseClick(scan->findChild<ContainerIconButton *>(QStringLiteral("manualButton")), Qt::LeftButton);
        ManualPrinterPairingDialog *manual = nullptr;
        QTRY_VERIFY((manual = scan->findChild<ManualPrinterPairingDialog *>()));
        QTest::mouseClick(manual->findChild<ContainerIconButton *>(QStringLiteral("cancelButton")), Qt::LeftButton);
        // The cancelled dialog must be gone before the button is pressed again, or the next lookup
        // could return the old one.
        QTRY_VERIFY(!scan->findChild<ManualPrinterPairingDialog *>());
        QVERIFY(!done);

        QTest::mouseClick(scan->findChild<ContainerIconButton *>(QStringLiteral("manualButton")), Qt::LeftButton);
        QTRY_VERIFY((manual = scan->findChild<ManualPrinterPairingDialog *>()));
        printerDialogType(manual, "addressField", QStringLiteral("10.0.0.9"));
        QTest::mouseClick(manual->findChild<ContainerIconButton *>(QStringLiteral("takeOverButton")), Qt::LeftButton);
        // The task ends only when the scan dialog has closed too, so taking a printer in the
        // manual dialog has to close both.
        await(std::move(task), 5s);
        QVERIFY(done);
        QCOMPARE(m_chosen, QStringList{QStringLiteral("10.0.0.9:9100")});
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the moc output is included below, where the class
// is already declared.
MORVANTIS_TEST(PrinterPairingDialogTest)
#include "printer_pairing_dialog_test.moc"
