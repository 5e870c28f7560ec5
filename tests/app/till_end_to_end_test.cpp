// The real program against the test backend with the demo shop: an admin opens "Kassen", registers
// this workstation as a till with the demo TSE, pairs the printer double and the card terminal double
// by hand (test print and test payment passing) and finds the till in the list.
//
// With MORVANTIS_SCREENSHOT_DIR set, the list, the editor and the pairing dialogs are saved there in
// light and dark mode.

#include <QAbstractButton>
#include <QApplication>
#include <QCoroAbstractSocket>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpSocket>
#include <QToolButton>

#include "app_test_support.h"
#include "components/container_icon_button.h"
#include "components/custom_app_bar.h"
#include "components/custom_text_field.h"
#include "components/page_stack.h"
#include "features/cash_register_clients/blocs/cash_register_client_bloc.h"
#include "features/cash_register_clients/dialogs/printer_pairing_dialog.h"
#include "features/cash_register_clients/dialogs/zvt_terminal_pairing_dialog.h"
#include "features/pos/printing/printer_discovery.h"
#include "features/store/blocs/store_bloc.h"
#include "shell/home_screen.h"
#include "shell/home_side_bar.h"
#include "shell/version_overlay.h"
#include "support/demo_data.h"
#include "support/escpos_decoder.h"
#include "support/escpos_test_printer.h"
#include "support/routes/demo_shop_routes.h"
#include "support/test_main.h"
#include "support/zvt_test_terminal.h"

using namespace cash_register_clients;
using namespace home;
using namespace pos;
using namespace store;

using namespace Qt::StringLiterals;

class TillEndToEndTest : public QObject, DemoProgramTest {
    Q_OBJECT

    std::unique_ptr<EscPosTestPrinter> m_printer;
    // Made anew in init, like the printer, so every row starts with doubles that have seen no
    // connection; the job count below depends on that.
    std::unique_ptr<ZvtTestTerminal> m_terminal;

    static void grab(QWidget *widget, const QString &name) { wholeprogram::screenshot(widget, name); }

    // Gives null while no dialog with such a body is open, so the test uses it to wait for opening
    // as well as for closing.
    template <typename Body> static Body *openDialogBody() { return wholeprogram::openDialogBody<Body>(); }

    // Types into the line edit inside the named field, so the input passes through the same key
    // handling as a user's. The field has to exist under `root`.
    static void typeInto(QWidget *root, const QString &field, const QString &text)
    {
        auto *input = root->findChild<CustomTextField *>(field)->findChild<QLineEdit *>();
        input->setFocus();
        // Whatever the field already holds is removed first; otherwise the typed text would be
        // added to it.
        input->selectAll();
        input->del();
        QTest::keyClicks(input, text);
    }

private Q_SLOTS:
    void init()
    {
        setUpDemo();
        m_printer = std::make_unique<EscPosTestPrinter>();
        // A failure in init keeps the test function from running, so it never starts without its
        // doubles.
        QVERIFY(m_printer->listenOnLoopback());
        m_terminal = std::make_unique<ZvtTestTerminal>();
        QVERIFY(m_terminal->listenOnLoopback());
        // The scans see one private network whose host .57 is the printer double and .20 the terminal
        // double; no probe leaves this workstation.
        const quint16 printerPort = m_printer->serverPort();
        // The ports are copied into locals so that the probe holds plain values and does not reach
        // into the test object.
        const quint16 terminalPort = m_terminal->serverPort();
        printerDiscoveryDefaults().interfaces = [] {
            return QList<InterfaceAddress>{{u"10.77.0.5"_s, 24}};
        };
        printerDiscoveryDefaults().probe =
            [printerPort, terminalPort](QString host, int port, std::chrono::milliseconds limit) -> QCoro::Task<bool> {
            quint16 target = 0;
            if (host == u"10.77.0.57"_s && port == 9100)
                target = printerPort;
            else if (host == u"10.77.0.20"_s && port == 5577)
                target = terminalPort;
            // Zero marks an address without a double; a listening server never has port 0.
            if (target == 0)
                co_return false;
            QTcpSocket socket;
            const bool connected = co_await qCoro(socket).connectToHost(u"127.0.0.1"_s, target, QIODevice::ReadWrite,
                                                                        QAbstractSocket::AnyIPProtocol, limit);
            // Drops the connection without sending anything. The printer double still counts it,
            // as an empty job.
            socket.abort();
            co_return connected;
        };
    }

    void cleanup()
    {
        // The program goes first, while the doubles it may be connected to are still there.
        tearDownDemo();
        // Default-made options replace both the interfaces and the probe, whose captured ports are
        // of no use once the doubles are gone.
        printerDiscoveryDefaults() = PrinterDiscoveryOptions{};
        m_terminal.reset();
        m_printer.reset();
    }

    // Qt Test calls this for the rows of the function of the same name; they fill the `dark`
    // column fetched there.
    void anAdminRegistersThisWorkstationAsATill_data() { wholeprogram::lightAndDarkRows(); }

    void anAdminRegistersThisWorkstationAsATill()
    {
        QFETCH(bool, dark);
        AppHarness &harness = *m_harness;
        auto *home = signInToDemo(dark, {1400, 900});
        QVERIFY(home);

        // The button is found by the page it leads to, so the test does not depend on its label.
        for (SideBarButton *button : home->sideBar()->buttons()) {
            if (button->entry().page == HomeStatus::settings)
                QTest::mouseClick(button, Qt::LeftButton);
        }
        // The settings hub's tile "Kassen".
        QWidget *kassen = nullptr;
        QTRY_VERIFY(home->currentPage() && home->currentPage()->objectName() == u"settingsScreen"_s);
        for (QLabel *title : home->currentPage()->findChildren<QLabel *>(u"tileTitle"_s)) {
            // The label is only the tile's title; the click has to go to the widget around it.
            if (title->text() == u"Kassen"_s)
                kassen = title->parentWidget();
        }
        QVERIFY(kassen);
        QTest::mouseClick(kassen, Qt::LeftButton);
        QWidget *page = nullptr;
        // The assignment comes first and is tested for null, so the name is read only from a page
        // that exists.
        QTRY_VERIFY((page = home->currentPage()) && page->objectName() == u"cashRegisterClientsScreen"_s);
        auto *list = page->findChild<CashRegisterClientBloc *>();
        QTRY_COMPARE(list->state().status, CashRegisterClientStatus::loaded);
        QVERIFY(list->state().totalDocumentCount.has_value());
        // The count is taken once the list has loaded; after the save it must be higher by exactly
        // one.
        const qint64 before = *list->state().totalDocumentCount;

        page->findChild<QAbstractButton *>(u"addButton"_s)->click();
        PageStack *stack = PageStack::of(page);
        // The editor's own state holder shares type names with other editors linked into this test
        // executable, so the editor is read through its widgets and the backend.
        QTRY_VERIFY(stack->top() != stack->root() && stack->top()->objectName() == u"addCashRegisterClientScreen"_s);
        QWidget *editor = stack->top();
        typeInto(editor, u"tillNameField"_s, u"Kasse Theke"_s);

        // The TSE of the demo branch, taken from the suggestions.
        auto *tssField = editor->findChild<CustomTextField *>(u"tssField"_s);
        typeInto(editor, u"tssField"_s, u"Mitte"_s);
        // Enter takes the first suggestion once the suggestions are there.
        QTRY_VERIFY([&] {
            // QTRY_VERIFY runs this lambda again and again. Enter is sent only while nothing is
            // selected, so a choice already made gets no further key press.
            if (!tssField->selectedValue())
                QTest::keyClick(tssField->inputWidget(), Qt::Key_Return);
            return tssField->selectedValue().has_value();
        }());

        // The printer: the scan finds the double, the manual dialog tests it and takes it.
        editor->findChild<ContainerIconButton *>(u"pairPrinterButton"_s)->click();
        PrinterPairingDialog *printers = nullptr;
        QTRY_VERIFY((printers = openDialogBody<PrinterPairingDialog>()));
        // The list is compared as a whole: the terminal's host answers on 5577 only and must not
        // show up as a printer.
        QTRY_COMPARE(printers->foundPrinters(), QStringList{u"10.77.0.57"_s});
        grab(printers->window(), u"till_printer_scan"_s);
        printers->findChild<ContainerIconButton *>(u"manualButton"_s)->click();
        ManualPrinterPairingDialog *manualPrinter = nullptr;
        QTRY_VERIFY((manualPrinter = openDialogBody<ManualPrinterPairingDialog>()));
        typeInto(manualPrinter, u"addressField"_s, u"127.0.0.1"_s);
        typeInto(manualPrinter, u"portField"_s, QString::number(m_printer->serverPort()));
        manualPrinter->findChild<ContainerIconButton *>(u"testPrintButton"_s)->click();
        // The scan's probe was the double's first connection; the test receipt comes next.
        QTRY_COMPARE_WITH_TIMEOUT(m_printer->jobs().size(), 2, 5000);
        // The probe sent no bytes, so its job is empty and the last job is the test receipt.
        QVERIFY(m_printer->jobs().first().isEmpty());
        QTRY_VERIFY(!manualPrinter->isTesting());
        auto *printResult = manualPrinter->findChild<QLabel *>(u"resultLabel"_s);
        // Only the beginning is compared, as the label may say more; on a mismatch its whole text
        // is printed.
        QVERIFY2(printResult->text().startsWith(u"Testbon wurde an 127.0.0.1 gesendet."_s),
                 qPrintable(printResult->text()));
        // value(0) gives an empty string if the receipt has no text, so the comparison fails
        // instead of reading past the end.
        QCOMPARE(decodeEscPos(m_printer->jobs().last()).texts().value(0), u"Morvantis"_s);
        grab(manualPrinter->window(), u"till_printer_manual"_s);
        manualPrinter->findChild<ContainerIconButton *>(u"takeOverButton"_s)->click();
        // Taking the printer over in the manual dialog has to close the scan dialog beneath it
        // too.
        QTRY_VERIFY(!openDialogBody<PrinterPairingDialog>());
        QTRY_COMPARE(editor->findChild<QLabel *>(u"printerLabel"_s)->text(),
                     u"127.0.0.1:"_s + QString::number(m_printer->serverPort()));

        // The card terminal: found by the scan too, taken by hand after a passing test payment.
        editor->findChild<ContainerIconButton *>(u"pairTerminalButton"_s)->click();
        ZvtTerminalPairingDialog *terminals = nullptr;
        QTRY_VERIFY((terminals = openDialogBody<ZvtTerminalPairingDialog>()));
        QTRY_COMPARE(terminals->foundHosts(), QStringList{u"10.77.0.20"_s});
        terminals->findChild<ContainerIconButton *>(u"manualButton"_s)->click();
        ManualZvtTerminalPairingDialog *manualTerminal = nullptr;
        QTRY_VERIFY((manualTerminal = openDialogBody<ManualZvtTerminalPairingDialog>()));
        typeInto(manualTerminal, u"addressField"_s, u"127.0.0.1"_s);
        typeInto(manualTerminal, u"portField"_s, QString::number(m_terminal->serverPort()));
        // The dialog fills in the password by itself; the test waits for it and types none.
        QTRY_COMPARE(manualTerminal->findChild<CustomTextField *>(u"passwordField"_s)->text(), u"000000"_s);
        manualTerminal->findChild<ContainerIconButton *>(u"testButton"_s)->click();
        // The start is awaited before the end: right after the click the dialog might not be
        // testing yet, and the next wait would then pass before the payment had begun.
        QTRY_VERIFY(manualTerminal->isTesting());
        QTRY_VERIFY_WITH_TIMEOUT(!manualTerminal->isTesting(), 15000);
        auto *status = manualTerminal->findChild<QLabel *>(u"statusLabel"_s);
        QVERIFY2(status->text().contains(u"erfolgreich"_s), qPrintable(status->text()));
        grab(manualTerminal->window(), u"till_terminal_manual"_s);
        manualTerminal->findChild<ContainerIconButton *>(u"takeOverButton"_s)->click();
        QTRY_VERIFY(!openDialogBody<ZvtTerminalPairingDialog>());
        QTRY_COMPARE(editor->findChild<QLabel *>(u"terminalLabel"_s)->text(),
                     u"127.0.0.1:"_s + QString::number(m_terminal->serverPort()));

        editor->findChild<ContainerIconButton *>(u"saveButton"_s)->click();
        // The title changes when the new till has been saved and the editor goes on with the
        // stored one, so the backend is read only after that.
        QTRY_COMPARE_WITH_TIMEOUT(editor->findChild<CustomAppBar *>()->title(), u"Kasse bearbeiten"_s, 10000);
        std::optional<Json> stored;
        // The default value keeps a record without a name from throwing; it simply does not match.
        for (const Json &till : harness.backend().records(u"cash-register-clients"_s))
            if (till.value("name", Json("")) == "Kasse Theke")
                stored = till;
        QVERIFY(stored);
        QVERIFY((*stored)["printer_address"] == Json("127.0.0.1"));
        // The ports were typed as text but have to be stored as numbers.
        QVERIFY((*stored)["printer_port"] == Json(m_printer->serverPort()));
        QVERIFY((*stored)["zvt_address"] == Json("127.0.0.1"));
        QVERIFY((*stored)["zvt_port"] == Json(m_terminal->serverPort()));
        QVERIFY((*stored)["tss_id"] == Json("tss-mitte"));
        // No field of the test supplies this key; the program has to add it when it registers the
        // workstation.
        QVERIFY(!(*stored)["device_public_key"].get<std::string>().empty());
        const QString createdId = QString::fromStdString((*stored)["cash_register_id"].get<std::string>());
        grab(&harness.view(), u"till_editor_saved"_s);

        editor->findChild<QToolButton *>(u"backButton"_s)->click();
        QTRY_COMPARE(stack->top(), stack->root());
        // The status alone would not do, since the list was already loaded before the editor
        // opened. Only together with the higher count does it show that the new till has arrived.
        QTRY_VERIFY(list->state().status == CashRegisterClientStatus::loaded &&
                    list->state().totalDocumentCount == before + 1);
        const QList<CashRegisterClient> shown = list->state().data.value_or(QList<CashRegisterClient>{});
        // Matched by the id the backend gave as well as the name, and the till must not be marked
        // as revoked.
        QVERIFY(std::any_of(shown.cbegin(), shown.cend(), [&](const CashRegisterClient &till) {
            return till.cashRegisterId == createdId && till.name == u"Kasse Theke"_s && !till.revokedAt;
        }));
        grab(&harness.view(), u"till_list"_s);
    }
};

MORVANTIS_TEST(TillEndToEndTest)
#include "till_end_to_end_test.moc"
