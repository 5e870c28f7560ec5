// The real program against the test backend with the demo shop, a card-terminal double and a
// receipt-printer double: the workstation is registered as a till, a worker opens "Kasse" from
// the home screen, opens the day, sells a part for cash and one by card, and the printer double
// prints both receipts.
//
// With MORVANTIS_SCREENSHOT_DIR set, the till page and its dialogs are saved there in light and dark.

#include <QAbstractButton>
#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMap>
#include <QTcpServer>
#include <QTimer>
#include <QToolButton>

#include "app_test_support.h"
#include "cash_register_repository/api_cash_register_repository.h"
#include "cash_register_repository/device_keys.h"
#include "components/container_icon_button.h"
#include "components/custom_dialog.h"
#include "components/custom_text_field.h"
#include "components/flush_bar.h"
#include "components/page_stack.h"
#include "core/storage/in_memory_key_store.h"
#include "core/utils/pending_work.h"
#include "features/cash_register_clients/dialogs/zvt_terminal_pairing_dialog.h"
#include "features/cash_register_clients/screens/cash_register_clients_screen.h"
#include "features/pos/blocs/pos_bloc.h"
#include "features/pos/blocs/tcp_zvt_service.h"
#include "features/pos/late_receipt_printer.h"
#include "features/pos/printing/network_receipt_printer.h"
#include "features/pos/printing/printer_discovery.h"
#include "features/pos/screens/pos_program.h"
#include "features/pos/screens/pos_screen.h"
#include "features/store/blocs/store_bloc.h"
#include "shell/home_screen.h"
#include "shell/home_side_bar.h"
#include "shell/home_top_bar.h"
#include "shell/version_overlay.h"
#include "support/await.h"
#include "support/demo_data.h"
#include "support/escpos_decoder.h"
#include "support/escpos_test_printer.h"
#include "support/routes/demo_shop_routes.h"
#include "support/routes/till_routes.h"
#include "support/run_until_idle.h"
#include "support/shown_whole.h"
#include "support/test_main.h"
#include "support/zvt_test_terminal.h"

using namespace home;
using namespace pos;
using namespace store;

using namespace Qt::StringLiterals;

namespace {

// The receipts the printer double got, decoded; its other connections (reachability probes) are empty.
QList<EscPosDocument> tillEndToEndReceipts(const EscPosTestPrinter &printer)
{
    QList<EscPosDocument> receipts;
    for (const QByteArray &job : printer.jobs()) {
        EscPosDocument document = decodeEscPos(job);
        if (document.line(u"Summe:"_s))
            receipts << document;
    }
    return receipts;
}

bool tillEndToEndPrinted(const EscPosDocument &receipt, const QStringList &expected)
{
    const QStringList texts = receipt.texts();
    for (const QString &line : expected) {
        if (!texts.contains(line)) {
            qWarning().noquote() << line << "missing in" << texts.join(u'\n');
            return false;
        }
    }
    return true;
}

// Whether the till asked the backend to cancel `transaction`, or any transaction when none is named.
bool tillEndToEndCancelled(const TestBackend &backend, const std::string &transaction = {})
{
    for (const BackendRequest &request : backend.requests("PUT", QStringLiteral("/receipts/transactions")))
        if (request.queryValue(QStringLiteral("state")) == QStringLiteral("CANCELLED") &&
            (transaction.empty() || request.json()["transaction_id"] == Json(transaction)))
            return true;
    return false;
}

// A card terminal switched off behind a switch that still answers: the connect waits for its limit
// and fails as the till's own client does; nothing else can be sent to it.
class SwitchedOffTerminal : public ZvtService {
public:
    explicit SwitchedOffTerminal(std::chrono::milliseconds limit)
        : m_limit(limit)
    {
    }

    bool connecting = false;
    bool connectEnded = false;

    QCoro::Task<void> connect() override
    {
        connecting = true;
        co_await QCoro::sleepFor(m_limit);
        connectEnded = true;
        throw std::runtime_error(TcpZvtService::timeoutMessage.toStdString());
    }
    QCoro::Task<bool> registerWithoutPassword() override { co_return notConnected<bool>(); }
    QCoro::Task<bool> payment(qint64) override { co_return notConnected<bool>(); }
    QCoro::Task<bool> cancel() override { co_return notConnected<bool>(); }
    QCoro::Task<bool> receiptCopy() override { co_return notConnected<bool>(); }
    QCoro::Task<bool> reversal(qint64) override { co_return notConnected<bool>(); }
    QCoro::Task<ZvtDayClosing> closeDay() override { co_return notConnected<ZvtDayClosing>(); }
    QCoro::Task<void> close() override { co_return; }

private:
    template <typename T> static T notConnected()
    {
        throw std::runtime_error(TcpZvtService::notConnectedMessage.toStdString());
    }
    std::chrono::milliseconds m_limit;
};

} // namespace

class TillSaleEndToEndTest : public QObject, DemoTillProgramTest {
    Q_OBJECT

    static void grab(QWidget *widget, const QString &name) { wholeprogram::screenshot(widget, name); }

    // The open till dialog whose content has the object name `body`.
    static QDialog *tillDialog(const QString &body) { return wholeprogram::openDialogWith(body); }

    // The program started and signed in, "Kasse" in the side bar, where the till asks for the day's
    // opening cash inside its page; 100 € typed and saved, terminal and printer connected. The till page,
    // or null when a step did not come in time. The till prints through `printer` when one is given.
    Pos *startTillDay(bool dark, std::shared_ptr<ReceiptPrinter> printer = {}, QSize window = {1500, 900})
    {
        m_harness->start(window);
        AppHarness::useQuickReceiptPrinter();
        if (printer)
            programTillEnvironment().receiptPrinter = printer;
        home::HomeScreen *home = signInStarted(dark);
        if (!home)
            return nullptr;
        clickTillInSideBar(home);
        Pos *page = nullptr;
        QWidget *opening = nullptr;
        if (!QTest::qWaitFor([&] { return (page = qobject_cast<Pos *>(home->currentPage())); }) ||
            !QTest::qWaitFor(
                [&] {
                    opening = page->findChild<QWidget *>(u"cashDrawerOpeningDialog"_s);
                    return opening && opening->isVisible();
                },
                10000))
            return nullptr;
        grab(opening, u"till_opening"_s);
        opening->findChild<CustomTextField *>(u"openingCashField"_s)->setText(u"100,00"_s);
        QTest::mouseClick(opening->findChild<QAbstractButton *>(u"saveButton"_s), Qt::LeftButton);
        PosBloc *till = page->findChild<PosBloc *>();
        const bool ready = QTest::qWaitFor(
            [&] {
                return till->state().cashDrawerSession.has_value() &&
                       till->state().zvtStatus == std::optional(ZvtStatus::registered) &&
                       till->state().printerAvailable == std::optional(true) && page->shownTileCount() >= 3;
            },
            10000);
        return ready ? page : nullptr;
    }

    // Taps the visible catalogue tile of the part `name`; false when it did not show in time.
    static bool tapPart(Pos *page, const QString &name)
    {
        QWidget *tile = nullptr;
        if (!QTest::qWaitFor([&] {
                for (QLabel *label : page->findChildren<QLabel *>(u"partNameLabel"_s)) {
                    if (label->text() == name && label->isVisible())
                        tile = label->parentWidget();
                }
                return tile != nullptr;
            }))
            return false;
        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(5, 5));
        return true;
    }

    // Taps the part `name` into an empty cart; false unless the cart then holds it alone in an open
    // transaction.
    static bool tapIntoOpenSale(Pos *page, const QString &name)
    {
        PosBloc *till = page->findChild<PosBloc *>();
        return tapPart(page, name) && QTest::qWaitFor([till] {
                   return till->state().activeTransaction.has_value() && till->state().receiptPositions.size() == 1;
               });
    }

    // What the till's tile of the part `name` says of its stock ("Verfügbar: 11"), empty while it shows none.
    static QString shownAvailability(Pos *page, const QString &name)
    {
        for (QLabel *label : page->findChildren<QLabel *>(u"partNameLabel"_s)) {
            if (label->text() == name && label->isVisible()) {
                if (auto *availability = label->parentWidget()->findChild<QLabel *>(u"availabilityLabel"_s))
                    return availability->text();
            }
        }
        return {};
    }

    // What the backend counts of the part `numbered`: its stock, and its pieces sold by a receipt.
    using Stock = std::pair<qint64, int>;
    Stock storedStock(const QString &numbered) const
    {
        const auto part = m_harness->backend().record(u"parts"_s, numbered);
        int sold = 0;
        for (const Json &piece : m_harness->backend().records(u"individual-parts"_s))
            sold += piece.value("part_number", "") == numbered.toStdString() && piece.value("used", false) &&
                            piece.contains("receipt_number")
                        ? 1
                        : 0;
        return {part ? part->value("available_count", qint64{-1}) : -1, sold};
    }

    // The day started as startTillDay does and the part `name` tapped into the empty cart: the till page
    // once the part is in an open sale, or null.
    Pos *startSale(const QString &name)
    {
        Pos *page = startTillDay(false);
        return page && tapIntoOpenSale(page, name) ? page : nullptr;
    }

    // Taps "Panzerglas iPhone 13" (14,90 €) into the cart, lets the terminal charge 1,00 € of it and keeps
    // the charge, as a cashier does when the card covers part of the cart; false unless the till then holds
    // the charge.
    bool holdAPartCharge(Pos *page)
    {
        if (!tapIntoOpenSale(page, u"Panzerglas iPhone 13"_s))
            return false;
        m_terminal->approveCents = 100;
        QTest::mouseClick(page->findChild<QWidget *>(u"payCardButton"_s), Qt::LeftButton);
        QDialog *card = nullptr;
        QWidget *keep = nullptr;
        if (!QTest::qWaitFor([&] { return (card = tillDialog(u"cardPaymentDialog"_s)) != nullptr; }) ||
            !QTest::qWaitFor(
                [&] { return (keep = card->findChild<QWidget *>(u"keepChargeButton"_s)) && keep->isVisible(); }, 10000))
            return false;
        m_terminal->approveCents.reset();
        QTest::mouseClick(keep, Qt::LeftButton);
        PosBloc *till = page->findChild<PosBloc *>();
        auto *banner = page->findChild<QLabel *>(u"heldCardLabel"_s);
        return QTest::qWaitFor([&] { return !tillDialog(u"cardPaymentDialog"_s) && banner->isVisible(); }, 5000) &&
               !till->state().heldCardPayments.isEmpty();
    }

    // The window's notice that it did not quit, and why, once it came; empty when none came in time.
    QString quitRefusal()
    {
        QString told;
        (void)QTest::qWaitFor(
            [&] { return !(told = notices().filter(u"Morvantis wurde nicht beendet: "_s).join(u'|')).isEmpty(); },
            10000);
        return told;
    }

    // "Kasse" in the side bar.
    static void clickTillInSideBar(HomeScreen *home)
    {
        for (SideBarButton *button : home->sideBar()->buttons()) {
            if (button->entry().page == HomeStatus::pos)
                QTest::mouseClick(button, Qt::LeftButton);
        }
    }

    // "Bar", `given` typed and confirmed with Enter, as a cashier pays the cart in cash; a picture of the
    // dialog is taken as `picture` when one is named. False when the cash dialog did not open.
    static bool payCash(Pos *page, const QString &given, const QString &picture = {})
    {
        QTest::mouseClick(page->findChild<QWidget *>(u"payCashButton"_s), Qt::LeftButton);
        QDialog *cash = nullptr;
        if (!QTest::qWaitFor([&] { return (cash = tillDialog(u"cashPaymentDialog"_s)) != nullptr; }))
            return false;
        QWidget *cashBody = cash->findChild<QWidget *>(u"cashPaymentDialog"_s);
        QTest::keyClicks(cashBody, given);
        if (!picture.isEmpty())
            grab(cash, picture);
        QTest::keyClick(cashBody, Qt::Key_Return);
        return true;
    }

    // The side bar's entry that is marked, or null.
    static SideBarButton *markedSideBarEntry(HomeScreen *home)
    {
        for (SideBarButton *button : home->sideBar()->buttons()) {
            if (button->isSelected())
                return button;
        }
        return nullptr;
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(setUpDemoTill());
        m_terminal->paymentDelayMs = 300;
    }
    void cleanup()
    {
        tearDownDemo();
        // What closing the till started (its cancel, refused by the backend that went) ends here rather
        // than on the next test's window.
        QTRY_COMPARE_WITH_TIMEOUT(closingWorkRunning(), 0, 10000);
        programTillEnvironment() = PosBlocEnvironment{};
        printerDiscoveryDefaults() = PrinterDiscoveryOptions{};
        m_terminal.reset();
        m_printer.reset();
    }

    void aWorkerSellsForCashAndByCard_data() { wholeprogram::lightAndDarkRows(); }

    void aWorkerSellsForCashAndByCard()
    {
        QFETCH(bool, dark);
        AppHarness &harness = *m_harness;
        Pos *page = startTillDay(dark);
        QVERIFY(page);
        PosBloc *till = page->findChild<PosBloc *>();
        QCOMPARE(page->findChild<QLabel *>(u"tillLineLabel"_s)->text().left(11), u"Kasse Theke"_s);

        // A part for cash.
        QVERIFY(tapIntoOpenSale(page, u"USB-C Kabel 1 m"_s));
        grab(&harness.view(), u"till_page"_s);
        QVERIFY(payCash(page, u"2000"_s, u"till_cash_dialog"_s));
        QTRY_VERIFY2_WITH_TIMEOUT(tillEndToEndReceipts(*m_printer).size() == 1,
                                  qPrintable(till->state().message.value_or(u"-"_s)), 10000);
        QVERIFY(
            tillEndToEndPrinted(tillEndToEndReceipts(*m_printer).at(0),
                                {u"Summe: 9.99€"_s, u"Bar: 9.99€"_s, u"Gegeben:  20.00€"_s, u"Rückgeld: 10.01€"_s}));
        QVERIFY(tillEndToEndReceipts(*m_printer).at(0).line(u"Belegnummer: "_s));
        // The sold piece is gone from the stock, in the backend and on the tile, once the sale is booked.
        QTRY_COMPARE(storedStock(u"CBL-USBC-1M"_s), (Stock(11, 1)));
        QTRY_COMPARE(shownAvailability(page, u"USB-C Kabel 1 m"_s), u"Verfügbar: 11"_s);

        // A part by card at the terminal.
        QTRY_VERIFY(page->shownTileCount() >= 3);
        QVERIFY(tapIntoOpenSale(page, u"Panzerglas iPhone 13"_s));
        QTest::mouseClick(page->findChild<QWidget *>(u"payCardButton"_s), Qt::LeftButton);
        QDialog *card = nullptr;
        QTRY_VERIFY((card = tillDialog(u"cardPaymentDialog"_s)));
        grab(card, u"till_card_dialog"_s);
        QTRY_COMPARE_WITH_TIMEOUT(tillEndToEndReceipts(*m_printer).size(), 2, 10000);
        QVERIFY(tillEndToEndPrinted(tillEndToEndReceipts(*m_printer).at(1), {u"Summe: 14.90€"_s, u"Karte: 14.90€"_s}));
        QTRY_VERIFY_WITH_TIMEOUT(!tillDialog(u"cardPaymentDialog"_s), 5000); // closes itself after the answer
        QCOMPARE(tillEndToEndReceipts(*m_printer).size(), 2);                // booked once
        QTRY_COMPARE(storedStock(u"GLS-IP13-PG"_s), (Stock(7, 1)));
        QTRY_COMPARE(shownAvailability(page, u"Panzerglas iPhone 13"_s), u"Verfügbar: 7"_s);

        int finished = 0;
        for (const BackendRequest &request : harness.backend().requests("PUT", u"/receipts/transactions"_s))
            finished += request.queryValue(u"state"_s) == u"FINISHED"_s ? 1 : 0;
        QCOMPARE(finished, 2);
    }

    // The till's card terminal changed in "Einstellungen › Kassen" while the till's token still lasts:
    // the editor's pairing dialog opens with the terminal in use, its new port is typed over it, and
    // the next card payment at the till goes to the new terminal.
    void aTerminalChangedInTheSettingsTakesTheNextCardPayment()
    {
        ZvtTestTerminal moved;
        QVERIFY(moved.listenOnLoopback());
        moved.paymentDelayMs = 300;
        // The pairing dialog's scan finds nothing and probes no host beyond this workstation.
        printerDiscoveryDefaults().interfaces = [] {
            return QList<InterfaceAddress>{{u"10.77.0.5"_s, 24}};
        };
        printerDiscoveryDefaults().probe = [](QString, int, std::chrono::milliseconds) -> QCoro::Task<bool> {
            co_return false;
        };
        AppHarness &harness = *m_harness;
        harness.start(QSize(1500, 900));
        AppHarness::useQuickReceiptPrinter();
        auto *home = signInStarted();
        QVERIFY(home);
        const auto openTill = [&]() -> Pos * {
            SideBarButton *button = sideBarButton(home, HomeStatus::pos);
            if (!button || !QTest::qWaitFor([button] { return button->isVisible(); }))
                return nullptr;
            QTest::mouseClick(button, Qt::LeftButton);
            Pos *page = nullptr;
            if (!QTest::qWaitFor([&] { return (page = qobject_cast<Pos *>(home->currentPage())) != nullptr; }))
                return nullptr;
            return page;
        };

        // The day opened at the till, paired with the first terminal.
        Pos *page = openTill();
        QVERIFY(page);
        QVERIFY(openTillDay(page));
        QTRY_COMPARE_WITH_TIMEOUT(page->findChild<PosBloc *>()->state().zvtStatus, std::optional(ZvtStatus::registered),
                                  10000);
        QCOMPARE(m_terminal->connections, 1);

        // "Einstellungen › Kassen": this workstation's till, its terminal now on another port.
        QVERIFY(tapSettingsTile(home, u"Kassen"_s));
        QWidget *list = nullptr;
        QTRY_VERIFY((list = home->currentPage()) && list->objectName() == u"cashRegisterClientsScreen"_s);
        // The demo shop has another till: this one is searched by its name.
        auto *tills = qobject_cast<cash_register_clients::CashRegisterClientsScreen *>(list);
        QVERIFY(tills);
        auto *search = tills->findChild<CustomTextField *>(u"searchField"_s);
        QTest::keyClicks(search->inputWidget(), u"Theke"_s);
        QTRY_VERIFY_WITH_TIMEOUT(tills->recordCount() == 1 && tills->cells(0).at(1).text == u"Kasse Theke"_s, 10000);
        QWidget *edit = nullptr;
        QTRY_VERIFY((edit = tills->findChild<QWidget *>(u"editTillButton"_s)) && edit->isVisible());
        QTest::mouseClick(edit, Qt::LeftButton);
        PageStack *stack = PageStack::of(list);
        QTRY_VERIFY(stack->top() != stack->root() && stack->top()->objectName() == u"addCashRegisterClientScreen"_s);
        QWidget *editor = stack->top();
        const QString oldPort = QString::number(m_terminal->serverPort());
        QTRY_COMPARE(editor->findChild<QLabel *>(u"terminalLabel"_s)->text(), u"127.0.0.1:"_s + oldPort);
        QTest::mouseClick(editor->findChild<ContainerIconButton *>(u"pairTerminalButton"_s), Qt::LeftButton);
        cash_register_clients::ZvtTerminalPairingDialog *terminals = nullptr;
        QTRY_VERIFY((terminals = wholeprogram::openDialogBody<cash_register_clients::ZvtTerminalPairingDialog>()));
        QCOMPARE(terminals->findChild<CustomTextField *>(u"portField"_s)->text(), oldPort);
        QTest::mouseClick(terminals->findChild<ContainerIconButton *>(u"manualButton"_s), Qt::LeftButton);
        cash_register_clients::ManualZvtTerminalPairingDialog *manual = nullptr;
        QTRY_VERIFY((manual = wholeprogram::openDialogBody<cash_register_clients::ManualZvtTerminalPairingDialog>()));
        QCOMPARE(manual->findChild<CustomTextField *>(u"addressField"_s)->text(), u"127.0.0.1"_s);
        QCOMPARE(manual->findChild<CustomTextField *>(u"portField"_s)->text(), oldPort);
        QLineEdit *port = manual->findChild<CustomTextField *>(u"portField"_s)->findChild<QLineEdit *>();
        port->setFocus();
        port->selectAll();
        QTest::keyClicks(port, QString::number(moved.serverPort()));
        QTRY_COMPARE(manual->findChild<CustomTextField *>(u"passwordField"_s)->text(), u"000000"_s);
        grab(manual->window(), u"till_terminal_moved"_s);
        QTest::mouseClick(manual->findChild<ContainerIconButton *>(u"takeOverButton"_s), Qt::LeftButton);
        QTRY_VERIFY(!wholeprogram::openDialogBody<cash_register_clients::ZvtTerminalPairingDialog>());
        QTest::mouseClick(editor->findChild<ContainerIconButton *>(u"saveButton"_s), Qt::LeftButton);
        // "Gespeichert" once the backend took it.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (FlushBar *bar : harness.view().window()->findChildren<FlushBar *>())
                    if (bar->title() == u"Gespeichert"_s)
                        return true;
                return false;
            }(),
            10000);
        QVERIFY(harness.backend().record(u"cash-register-clients"_s, u"kasse-1"_s).value()["zvt_port"] ==
                Json(moved.serverPort()));
        const qsizetype signIns = harness.backend().requests("POST", u"/cash-register-clients/pos-login"_s).size();
        QTest::mouseClick(editor->findChild<QToolButton *>(u"backButton"_s), Qt::LeftButton);
        QTRY_COMPARE(stack->top(), stack->root());

        // Back at the till, within the token's life: a card payment goes to the new terminal.
        page = openTill();
        QVERIFY(page);
        PosBloc *till = page->findChild<PosBloc *>();
        QTRY_COMPARE_WITH_TIMEOUT(till->state().zvtStatus, std::optional(ZvtStatus::registered), 10000);
        QCOMPARE(harness.backend().requests("POST", u"/cash-register-clients/pos-login"_s).size(), signIns);
        QTRY_VERIFY(page->shownTileCount() >= 3);
        QWidget *tile = nullptr;
        QTRY_VERIFY([&] {
            for (QLabel *label : page->findChildren<QLabel *>(u"partNameLabel"_s))
                if (label->text() == u"Panzerglas iPhone 13"_s && label->isVisible())
                    tile = label->parentWidget();
            return tile != nullptr;
        }());
        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY(till->state().activeTransaction.has_value() && till->state().receiptPositions.size() == 1);
        QTest::mouseClick(page->findChild<QWidget *>(u"payCardButton"_s), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(moved.approvedCents, QList<qint64>{1490}, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(tillEndToEndReceipts(*m_printer).size(), 1, 10000);
        QVERIFY(tillEndToEndPrinted(tillEndToEndReceipts(*m_printer).at(0), {u"Karte: 14.90€"_s}));
        QVERIFY(m_terminal->approvedCents.isEmpty());
        for (const QByteArray &frame : std::as_const(m_terminal->received))
            QVERIFY2(!frame.startsWith(ZvtTestTerminal::hex("06 01")), "the old terminal got a payment");
        QTRY_VERIFY_WITH_TIMEOUT(!tillDialog(u"cardPaymentDialog"_s), 5000);
    }

    // Closing the window while the till shows a sale in progress ends the program as leaving the page
    // does, before the window goes: the backend learns that the open transaction is cancelled, and the
    // card terminal is logged off and its connection closed.
    void quittingWithTheTillShownClosesTheTillFirst()
    {
        AppHarness &harness = *m_harness;
        Pos *page = startSale(u"USB-C Kabel 1 m"_s);
        QVERIFY(page);
        PosBloc *till = page->findChild<PosBloc *>();
        const std::string transaction = till->state().activeTransaction->transactionId.toStdString();

        QVERIFY(!harness.view().close()); // not yet: the till closes first
        auto *ending = harness.view().findChild<QWidget *>(u"endingOverlay"_s);
        QVERIFY(ending && ending->isVisible());
        QVERIFY(!harness.view().close()); // a second close waits as well
        grab(&harness.view(), u"till_quitting"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!harness.view().isVisible(), 10000);
        // Nothing of the till is left running when the event loop ends: the program's exit frees it all.
        QCOMPARE(closingWorkRunning(), 0);

        QVERIFY(tillEndToEndCancelled(harness.backend(), transaction));
        for (const Json &receipt : harness.backend().records(u"receipts"_s))
            if (receipt["transaction_id"] == Json(transaction))
                QVERIFY(receipt["transaction_state"] == "CANCELLED");
        QCOMPARE(m_terminal->count(ZvtTestTerminal::hex("06 02 00")), 1); // logged off
        QTRY_COMPARE(m_terminal->disconnections, m_terminal->connections);
        QVERIFY2(m_terminal->faults.isEmpty(), qPrintable(m_terminal->faults.join(u'|')));
        harness.end();
    }

    // Closing the window while the till holds a sale whose cancel the backend refuses: the program does not
    // end silently over a sale the backend still holds open. The window stays, says so, and shows working
    // pages again (the till was closed and logged off); the next close ends the program.
    void quittingWhenTheSalesCancelIsRefusedKeepsTheWindow()
    {
        AppHarness &harness = *m_harness;
        Pos *page = startSale(u"USB-C Kabel 1 m"_s);
        QVERIFY(page);
        PosBloc *till = page->findChild<PosBloc *>();
        const std::string transaction = till->state().activeTransaction->transactionId.toStdString();
        harness.backend().respond("PUT", u"/receipts/transactions"_s, BackendResponse::error(500, u"Interner Fehler"_s),
                                  1);

        QVERIFY(!harness.closeFromDesktop());
        QTRY_VERIFY2_WITH_TIMEOUT(
            notices().contains(u"Morvantis wurde nicht beendet: Der offene Kassenvorgang wurde nicht storniert: Der "
                               u"Server meldet einen Fehler (Status 500): Interner Fehler"_s),
            qPrintable(notices().join(u'|')), 10000);
        QVERIFY(harness.view().isVisible());
        QVERIFY(harness.endingMessage().isEmpty());
        for (const Json &receipt : harness.backend().records(u"receipts"_s))
            if (receipt["transaction_id"] == Json(transaction))
                QVERIFY(receipt["transaction_state"] != "CANCELLED");
        QCOMPARE(m_terminal->count(ZvtTestTerminal::hex("06 02 00")), 1); // logged off all the same
        QTRY_COMPARE_WITH_TIMEOUT(harness.screen(), RootScreen::home, 10000);
        QTRY_VERIFY(homeScreen() && homeScreen()->isVisible());

        harness.view().close();
        QTRY_VERIFY_WITH_TIMEOUT(!harness.view().isVisible(), 10000);
        harness.end();
    }

    // "Kunden" in the side bar while the till holds a sale: the till asks first, as an editor does. Backing
    // out keeps the till as it was; leaving cancels the sale's transaction on the backend.
    void leavingTheTillWithASaleAsksFirst()
    {
        AppHarness &harness = *m_harness;
        Pos *page = startSale(u"USB-C Kabel 1 m"_s);
        QVERIFY(page);
        PosBloc *till = page->findChild<PosBloc *>();
        const std::string transaction = till->state().activeTransaction->transactionId.toStdString();
        auto *home = harness.view().findChild<HomeScreen *>();
        QVERIFY(home);

        for (const QString &answer : {u"keepEditingButton"_s, u"discardChangesButton"_s}) {
            SideBarButton *customers = sideBarButton(home, HomeStatus::customers);
            QVERIFY(customers);
            QTest::mouseClick(customers, Qt::LeftButton);
            QDialog *question = nullptr;
            QTRY_VERIFY((question = qobject_cast<QDialog *>(wholeprogram::openFrame(u"discardChangesDialog"_s))));
            QCOMPARE(question->findChild<ConfirmationBody *>()->explanation(),
                     u"Im Warenkorb liegt noch eine Position über 9,99 €. Wenn Sie die Kasse verlassen, wird der "
                     u"Verkauf abgebrochen."_s);
            QTest::mouseClick(question->findChild<QAbstractButton *>(answer), Qt::LeftButton);
            QTRY_VERIFY(!wholeprogram::openFrame(u"discardChangesDialog"_s));
            if (answer == u"keepEditingButton"_s) {
                QCOMPARE(home->currentPage(), page);
                QCOMPARE(till->state().receiptPositions.size(), 1);
                QVERIFY(!tillEndToEndCancelled(harness.backend(), transaction));
            }
        }
        QTRY_VERIFY(home->currentPage() != nullptr && !qobject_cast<Pos *>(home->currentPage()));
        QTRY_VERIFY_WITH_TIMEOUT(tillEndToEndCancelled(harness.backend(), transaction), 10000);
    }

    // The window's own notice ("Morvantis wurde nicht beendet", 15 s) takes a strip of its own below the
    // till: on a till's small screen and on a window 800 wide, the payment buttons and the keypad's last
    // row stay uncovered, within the window, and a click at their place reaches them; the window keeps its
    // size.
    void theWindowsNoticeLeavesTheTillsButtonsWithinReach_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("1280×720") << QSize(1280, 720);
        QTest::newRow("800×720") << QSize(800, 720);
    }
    void theWindowsNoticeLeavesTheTillsButtonsWithinReach()
    {
        QFETCH(QSize, window);
        AppHarness &harness = *m_harness;
        Pos *page = startTillDay(false, {}, window);
        QVERIFY(page);
        QVERIFY(holdAPartCharge(page));
        runUntilIdle();
        const QStringList buttons{u"payCashButton"_s, u"payCardButton"_s,  u"paySplitButton"_s,
                                  u"numpad0Button"_s, u"numpad00Button"_s, u"numpadSaveButton"_s};
        // How much the window shows of each; the notice takes nothing of it.
        QMap<QString, QRect> seen;
        for (const QString &name : buttons) {
            auto *button = page->findChild<QWidget *>(name);
            QVERIFY2(button && button->isVisible() && reachedAtItsPlace(button), qPrintable(name));
            seen.insert(name, shownPart(button));
        }

        QVERIFY(!harness.closeFromDesktop());
        FlushBar *notice = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (FlushBar *bar : harness.view().findChildren<FlushBar *>())
                    if (bar->isVisible() && bar->title() == u"Morvantis wurde nicht beendet"_s)
                        notice = bar;
                return notice != nullptr;
            }(),
            10000);
        runUntilIdle();
        grab(&harness.view(), u"till_window_notice"_s);
        QCOMPARE(harness.view().size(), window);
        const QRect shown(notice->mapTo(notice->window(), QPoint(0, 0)), notice->size());
        // Shown whole: the strip gave it the height its text needs.
        QVERIFY2(notice->height() >= notice->layout()->totalHeightForWidth(notice->width()),
                 qPrintable(
                     u"%1 of %2"_s.arg(notice->height()).arg(notice->layout()->totalHeightForWidth(notice->width()))));
        QVERIFY(shownWhole(notice));
        for (const QString &name : buttons) {
            auto *button = page->findChild<QWidget *>(name);
            const QRect place(button->mapTo(button->window(), QPoint(0, 0)), button->size());
            QVERIFY2(!place.intersects(shown), qPrintable(name));
            QCOMPARE(shownPart(button).size(), seen.value(name).size());
            QVERIFY2(reachedAtItsPlace(button), qPrintable(name));
        }

        QWidget *cashButton = page->findChild<QWidget *>(u"payCashButton"_s);
        QWidget *hit = reachedAtItsPlace(cashButton);
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(cashButton, cashButton->rect().center()));
        QDialog *cash = nullptr;
        QTRY_VERIFY((cash = tillDialog(u"cashPaymentDialog"_s)));
        QVERIFY(notice->isVisible());
        cash->reject();
        QTRY_VERIFY(!tillDialog(u"cashPaymentDialog"_s));
    }

    // A notice raised while a page without a strip of its own is on show sits in the window's strip for its
    // 15 s. When the till comes on show meanwhile, the notice moves into the till's strip: the payment
    // buttons and the keypad's last row keep the place and size they have without a notice, a click at
    // their place reaches them, and the notice stays whole for the rest of its time.
    void aNoticeFromAnotherPageLeavesTheTillsButtonsWithinReach_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("1280×720") << QSize(1280, 720);
        QTest::newRow("800×720") << QSize(800, 720);
    }
    void aNoticeFromAnotherPageLeavesTheTillsButtonsWithinReach()
    {
        QFETCH(QSize, window);
        AppHarness &harness = *m_harness;
        Pos *page = startTillDay(false, {}, window);
        QVERIFY(page);
        runUntilIdle();
        const QStringList buttons{u"payCashButton"_s, u"payCardButton"_s,  u"paySplitButton"_s,
                                  u"numpad0Button"_s, u"numpad00Button"_s, u"numpadSaveButton"_s};
        QMap<QString, QRect> seen;
        for (const QString &name : buttons) {
            auto *button = page->findChild<QWidget *>(name);
            QVERIFY2(button && button->isVisible() && reachedAtItsPlace(button), qPrintable(name));
            seen.insert(name, QRect(button->mapTo(button->window(), QPoint(0, 0)), shownPart(button).size()));
        }

        auto *home = harness.view().findChild<HomeScreen *>();
        QVERIFY(home);
        QTest::mouseClick(sideBarButton(home, HomeStatus::customers), Qt::LeftButton);
        QWidget *customers = nullptr;
        QTRY_VERIFY((customers = home->currentPage()) && !qobject_cast<Pos *>(customers));
        const QString told = u"Die Kundenliste konnte nicht geladen werden."_s;
        generateCustomFlushBar(customers, told, u"Fehler"_s, true)->show();
        const auto notice = [&]() -> FlushBar * {
            for (FlushBar *bar : harness.view().findChildren<FlushBar *>())
                if (bar->isVisible() && bar->message() == told)
                    return bar;
            return nullptr;
        };
        QTRY_VERIFY(notice());

        QTest::mouseClick(sideBarButton(home, HomeStatus::pos), Qt::LeftButton);
        QTRY_VERIFY((page = qobject_cast<Pos *>(home->currentPage())));
        QTRY_VERIFY(page->findChild<QWidget *>(u"numpadSaveButton"_s)->isVisible());
        runUntilIdle();
        grab(&harness.view(), u"till_notice_of_another_page"_s);
        QCOMPARE(harness.view().size(), window);
        FlushBar *bar = notice();
        QVERIFY2(bar, "the notice left before its time");
        QVERIFY(shownWhole(bar));
        const QRect shown(bar->mapTo(bar->window(), QPoint(0, 0)), bar->size());
        for (const QString &name : buttons) {
            auto *button = page->findChild<QWidget *>(name);
            const QRect place(button->mapTo(button->window(), QPoint(0, 0)), shownPart(button).size());
            QVERIFY2(!place.intersects(shown), qPrintable(name));
            QCOMPARE(place, seen.value(name));
            QVERIFY2(reachedAtItsPlace(button), qPrintable(name));
        }

        QVERIFY(tapIntoOpenSale(page, u"USB-C Kabel 1 m"_s));
        QWidget *cashButton = page->findChild<QWidget *>(u"payCashButton"_s);
        QWidget *hit = reachedAtItsPlace(cashButton);
        QVERIFY(hit);
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(cashButton, cashButton->rect().center()));
        QDialog *cash = nullptr;
        QTRY_VERIFY((cash = tillDialog(u"cashPaymentDialog"_s)));
        QVERIFY(bar->isVisible());
        cash->reject();
        QTRY_VERIFY(!tillDialog(u"cashPaymentDialog"_s));
    }

    // "Kunden" in the side bar while the till refuses to be left (a charge on the card whose receipt is not
    // booked, a receipt being booked): the till stays and says why, and the side bar still marks "Kasse".
    void aRefusedLeaveKeepsTheTillMarked_data()
    {
        QTest::addColumn<bool>("booking"); // false: a charge held
        QTest::addColumn<QString>("told");
        QTest::newRow("charge held") << false
                                     << u"Fehler: Die Karte wurde mit 1,00 € belastet; der Beleg ist noch nicht "
                                        u"gebucht. Bitte buchen Sie den Beleg, bevor Sie die Kasse verlassen."_s;
        QTest::newRow("receipt being booked")
            << true
            << u"Fehler: Der Beleg wird gerade gebucht. Bitte warten Sie, bis er gebucht ist, bevor Sie die Kasse "
               u"verlassen."_s;
    }
    void aRefusedLeaveKeepsTheTillMarked()
    {
        QFETCH(bool, booking);
        QFETCH(QString, told);
        AppHarness &harness = *m_harness;
        Pos *page = startTillDay(false);
        QVERIFY(page);
        auto *home = harness.view().findChild<HomeScreen *>();
        QVERIFY(home);
        QCOMPARE(markedSideBarEntry(home), sideBarButton(home, HomeStatus::pos));
        if (booking) {
            QVERIFY(tapIntoOpenSale(page, u"USB-C Kabel 1 m"_s));
            harness.backend().delayRoute("PUT", u"/receipts/transactions"_s, std::chrono::milliseconds(2000), 1);
            const qsizetype booked = harness.backend().requests("PUT", u"/receipts/transactions"_s).size();
            QVERIFY(wholeprogram::payInCashDialog(page, u"5000"_s));
            QTRY_VERIFY_WITH_TIMEOUT(harness.backend().requests("PUT", u"/receipts/transactions"_s).size() > booked,
                                     10000);
        } else {
            QVERIFY(holdAPartCharge(page));
        }

        QTest::mouseClick(sideBarButton(home, HomeStatus::customers), Qt::LeftButton);
        QTRY_VERIFY2(notices().contains(told), qPrintable(notices().join(u'|')));
        runUntilIdle();
        QCOMPARE(home->currentPage(), page);
        QVERIFY(!wholeprogram::openFrame(u"discardChangesDialog"_s));
        QCOMPARE(markedSideBarEntry(home), sideBarButton(home, HomeStatus::pos));
    }

    // The till left by the side bar while the backend refuses to cancel its open sale: the side bar goes
    // on to "Kunden", and the window tells that the sale was not cancelled, as its close does.
    void leavingTheTillWhoseCancelIsRefusedTellsIt()
    {
        AppHarness &harness = *m_harness;
        Pos *page = startTillDay(false);
        QVERIFY(page);
        QVERIFY(tapIntoOpenSale(page, u"USB-C Kabel 1 m"_s));
        auto *home = harness.view().findChild<HomeScreen *>();
        QVERIFY(home);
        harness.backend().respond("PUT", u"/receipts/transactions"_s, BackendResponse::error(500, u"Interner Fehler"_s),
                                  1);

        QTest::mouseClick(sideBarButton(home, HomeStatus::customers), Qt::LeftButton);
        QDialog *question = nullptr;
        QTRY_VERIFY((question = qobject_cast<QDialog *>(wholeprogram::openFrame(u"discardChangesDialog"_s))));
        QTest::mouseClick(question->findChild<QAbstractButton *>(u"discardChangesButton"_s), Qt::LeftButton);
        QTRY_VERIFY2_WITH_TIMEOUT(
            notices().contains(u"Fehler: Der offene Kassenvorgang wurde nicht storniert: Der Server meldet einen "
                               u"Fehler (Status 500): Interner Fehler"_s),
            qPrintable(notices().join(u'|')), 10000);
        QVERIFY(home->currentPage() && !qobject_cast<Pos *>(home->currentPage()));
        QCOMPARE(markedSideBarEntry(home), sideBarButton(home, HomeStatus::customers));
    }

    // Closing the window right after a tap on a product, while the backend is slow to start the
    // transaction for it: the window waits for the start and cancels the transaction once it exists, so
    // that no receipt stays open at the backend.
    void quittingWhileATransactionStartsCancelsItOnceItExists()
    {
        AppHarness &harness = *m_harness;
        Pos *page = startTillDay(false);
        QVERIFY(page);
        harness.backend().delayRoute("POST", u"/receipts/transactions"_s, std::chrono::milliseconds(1500), 1);
        QVERIFY(tapPart(page, u"USB-C Kabel 1 m"_s));
        QTRY_COMPARE(harness.backend().requests("POST", u"/receipts/transactions"_s).size(), 1);

        QVERIFY(!harness.closeFromDesktop());
        QCOMPARE(harness.endingMessage(), u"Morvantis wird beendet …\nWartet auf: Kassenvorgang wird begonnen"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!harness.view().isVisible(), 10000);
        QCOMPARE(PendingWork::instance().count(), 0);

        const std::vector<Json> receipts = harness.backend().records(u"receipts"_s);
        QCOMPARE(receipts.size(), size_t(1));
        QVERIFY(receipts.front()["transaction_state"] == Json("CANCELLED"));
        QCOMPARE(harness.backend().requests("PUT", u"/receipts/transactions"_s).size(), 1);
        QCOMPARE(m_terminal->count(ZvtTestTerminal::hex("06 02 00")), 1); // logged off
        QVERIFY2(m_terminal->faults.isEmpty(), qPrintable(m_terminal->faults.join(u'|')));
        harness.end();
    }

    // Closing the window while the terminal runs its end of day, whose frames come seconds apart: the
    // window says that the terminal is busy and waits past the close's own limit for the terminal's
    // end, logs off and tells the worker how the day ended before it goes.
    void quittingDuringTheTerminalsEndOfDayWaitsForItAndTellsHowItEnded()
    {
        AppHarness &harness = *m_harness;
        Pos *page = startTillDay(false);
        QVERIFY(page);
        m_terminal->script(
            ZvtTestTerminal::hex("06 50"),
            {.frames = {ZvtTestTerminal::hex("80 00 00"), ZvtTestTerminal::hex("04 0F 09 27 00 04 00 00 00 01 24 89"),
                        ZvtTestTerminal::hex("06 0F 00")},
             .delayMs = 4000,
             .gapMs = 6000});
        QTest::mouseClick(page->findChild<QWidget *>(u"terminalClosingButton"_s), Qt::LeftButton);
        QTRY_COMPARE(m_terminal->count(ZvtTestTerminal::hex("06 50 03 00 00 00")), 1);
        QElapsedTimer closed;
        closed.start();
        QVERIFY(!harness.closeFromDesktop());
        QTRY_VERIFY2(harness.endingMessage().contains(u"Tagesabschluss am EC-Terminal läuft …"_s),
                     qPrintable(harness.endingMessage()));
        grab(&harness.view(), u"till_quitting_during_end_of_day"_s);

        QDialog *told = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (told = qobject_cast<QDialog *>(wholeprogram::openFrame(u"terminalOutcomeDialog"_s))) ||
                !harness.view().isVisible(),
            30000);
        QVERIFY2(told, qPrintable(u"the window went after %1 ms"_s.arg(closed.elapsed())));
        QVERIFY(closed.elapsed() > 10000); // past the close's own limit
        QVERIFY(harness.view().isVisible());
        auto *body = told->findChild<ConfirmationBody *>();
        QVERIFY(body);
        QCOMPARE(body->explanation(),
                 u"Der Tagesabschluss am EC-Terminal wurde durchgeführt. Umsatz laut Terminal: 124,89 €."_s);
        QCOMPARE(m_terminal->count(ZvtTestTerminal::hex("06 02 00")), 1); // logged off after the day's end
        grab(told, u"till_quitting_end_of_day_told"_s);
        QTest::mouseClick(told->findChild<QWidget *>(u"okButton"_s), Qt::LeftButton);
        QTRY_VERIFY(!harness.view().isVisible());
        QCOMPARE(PendingWork::instance().count(), 0);
        QTRY_COMPARE(m_terminal->disconnections, m_terminal->connections);
        QVERIFY2(m_terminal->faults.isEmpty(), qPrintable(m_terminal->faults.join(u'|')));
        harness.end();
    }

    // Closing the window while the till connects to a terminal that is switched off: the window waits
    // until the connect gave up at its limit, so that nothing of the till is left waiting when the
    // program ends.
    void quittingWhileTheTerminalConnectsWaitsForTheConnect()
    {
        AppHarness &harness = *m_harness;
        harness.start(QSize(1500, 900));
        auto terminal = std::make_shared<SwitchedOffTerminal>(std::chrono::milliseconds(3000));
        programTillEnvironment().zvtServiceFactory = [terminal](const QString &, int, ZvtCallbacks) {
            return terminal;
        };
        home::HomeScreen *home = signInStarted();
        QVERIFY(home);
        QTest::mouseClick(sideBarButton(home, HomeStatus::pos), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(terminal->connecting, 10000);

        QVERIFY(!harness.closeFromDesktop());
        QTRY_VERIFY2(harness.endingMessage().contains(u"Verbindung zum EC-Terminal wird aufgebaut"_s),
                     qPrintable(harness.endingMessage()));
        QTRY_VERIFY_WITH_TIMEOUT(!harness.view().isVisible(), 10000);
        QVERIFY(terminal->connectEnded);
        QCOMPARE(PendingWork::instance().count(), 0);
        harness.end();
    }

    // Closing the window while the card is charged for a receipt that is not booked: the window stays
    // and says why in the till's words, the transaction stays open and the terminal logged on (the next
    // sign-in of the till would cancel the transaction, and the charge with it). Once the worker booked
    // the receipt, the next close ends the program.
    void quittingWithAChargedCardWhoseReceiptIsNotBookedKeepsTheWindow_data()
    {
        QTest::addColumn<bool>("partial");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QStringList>("paid");
        QTest::newRow("part of the cart charged")
            << true
            << u"Die Karte wurde mit 1,00 € belastet; der Beleg ist noch nicht gebucht. Zu zahlen bleiben 13,90 €."_s
            << QStringList{u"NON_CASH 1.00"_s, u"CASH 13.90"_s};
        QTest::newRow("receipt refused again at the close")
            << false << u"Die Karte wurde mit 14,90 € belastet; der Beleg ist noch nicht gebucht."_s
            << QStringList{u"NON_CASH 14.90"_s};
    }
    void quittingWithAChargedCardWhoseReceiptIsNotBookedKeepsTheWindow()
    {
        QFETCH(bool, partial);
        QFETCH(QString, reason);
        QFETCH(QStringList, paid);
        AppHarness &harness = *m_harness;
        Pos *page = startSale(u"Panzerglas iPhone 13"_s);
        QVERIFY(page);
        PosBloc *till = page->findChild<PosBloc *>();
        const Json transaction(till->state().activeTransaction->transactionId.toStdString());
        if (partial)
            m_terminal->approveCents = 100;
        else // the payment's receipt and the one the close books
            harness.backend().respond("PUT", u"/receipts/transactions"_s,
                                      BackendResponse::error(500, u"Internal error"_s), 2);
        QTest::mouseClick(page->findChild<QWidget *>(u"payCardButton"_s), Qt::LeftButton);
        QDialog *card = nullptr;
        QTRY_VERIFY((card = tillDialog(u"cardPaymentDialog"_s)));
        if (partial) {
            QWidget *keep = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((keep = card->findChild<QWidget *>(u"keepChargeButton"_s)) && keep->isVisible(),
                                     10000);
            QTest::mouseClick(keep, Qt::LeftButton);
        }
        auto *banner = page->findChild<QLabel *>(u"heldCardLabel"_s);
        // The banner adds the terminal's number of a charge it gave one for.
        QTRY_VERIFY_WITH_TIMEOUT(banner->isVisible() && banner->text().startsWith(reason), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!tillDialog(u"cardPaymentDialog"_s), 5000);

        QVERIFY(!harness.closeFromDesktop());
        const QString told = quitRefusal();
        QVERIFY2(told.endsWith(reason), qPrintable(told));
        grab(&harness.view(), u"till_quitting_with_held_card"_s);
        QVERIFY(harness.view().isVisible());
        QCOMPARE(PendingWork::instance().count(), 0);
        QVERIFY(!till->isClosed());
        QCOMPARE(till->state().receiptPositions.size(), 1);
        QVERIFY(!tillEndToEndCancelled(harness.backend()));
        QCOMPARE(m_terminal->count(ZvtTestTerminal::hex("06 02 00")), 0); // still logged on
        QCOMPARE(m_terminal->approvedCents.size(), 1);

        if (partial) {
            QVERIFY(payCash(page, u"2000"_s));
        } else {
            QTest::mouseClick(page->findChild<QWidget *>(u"bookHeldCardButton"_s), Qt::LeftButton);
        }
        QTRY_VERIFY_WITH_TIMEOUT(till->state().heldCardPayments.isEmpty() && !till->state().activeTransaction, 10000);

        QVERIFY(!harness.closeFromDesktop());
        QTRY_VERIFY_WITH_TIMEOUT(!harness.view().isVisible(), 10000);
        QCOMPARE(PendingWork::instance().count(), 0);
        bool booked = false;
        for (const Json &receipt : harness.backend().records(u"receipts"_s)) {
            if (receipt["transaction_id"] != transaction)
                continue;
            QVERIFY(receipt["transaction_state"] == Json("FINISHED"));
            QCOMPARE(tillReceiptPayments(receipt), paid);
            booked = true;
        }
        QVERIFY(booked);
        QCOMPARE(m_terminal->count(ZvtTestTerminal::hex("06 02 00")), 1); // logged off
        QVERIFY2(m_terminal->faults.isEmpty(), qPrintable(m_terminal->faults.join(u'|')));
        harness.end();
    }

    // "Bar", 50 €, ✓ and the window closed at once, while the pieces of the sale are looked up or while
    // its booked receipt prints on a printer that answers late: the window waits for the sale's booking
    // and its print, never cancels the booked receipt, and ends once it printed; a print that failed keeps
    // the window open and says so, and a second close then ends the program.
    void quittingWhileASaleIsBookedOrPrintsKeepsIt_data()
    {
        QTest::addColumn<bool>("duringLookUp"); // false: during the print
        QTest::addColumn<bool>("printerOff");
        QTest::newRow("during the pieces' look-up") << true << false;
        QTest::newRow("during the print") << false << false;
        QTest::newRow("during the print, printer off") << false << true;
    }
    void quittingWhileASaleIsBookedOrPrintsKeepsIt()
    {
        QFETCH(bool, duringLookUp);
        QFETCH(bool, printerOff);
        AppHarness &harness = *m_harness;
        PrinterTransportOptions transport;
        transport.settlePause = std::chrono::milliseconds(10);
        transport.closePause = std::chrono::milliseconds(20);
        auto late = std::make_shared<LateReceiptPrinter>(std::make_shared<NetworkReceiptPrinter>(transport));
        late->delay = std::chrono::milliseconds(duringLookUp ? 0 : 1500);
        late->unreachable = printerOff;
        Pos *page = startTillDay(false, late);
        QVERIFY(page);
        PosBloc *till = page->findChild<PosBloc *>();
        QVERIFY(tapIntoOpenSale(page, u"USB-C Kabel 1 m"_s));
        const Json transaction(till->state().activeTransaction->transactionId.toStdString());
        const qsizetype lookUps = harness.backend().requests("GET", u"/individual-parts"_s).size();
        if (duringLookUp)
            harness.backend().delayRoute("GET", u"/individual-parts"_s, std::chrono::milliseconds(1500), 1);
        QVERIFY(wholeprogram::payInCashDialog(page, u"5000"_s));
        const auto state = [&] {
            for (const Json &receipt : harness.backend().records(u"receipts"_s))
                if (receipt["transaction_id"] == transaction)
                    return receipt["transaction_state"].get<std::string>();
            return std::string();
        };
        // The window is closed once the look-up is on its way, or once the booked receipt went to the printer.
        if (duringLookUp)
            QTRY_VERIFY_WITH_TIMEOUT(harness.backend().requests("GET", u"/individual-parts"_s).size() > lookUps, 10000);
        else
            QTRY_COMPARE_WITH_TIMEOUT(late->started, 1, 10000);

        QVERIFY(!harness.closeFromDesktop());
        QVERIFY2(harness.endingMessage().contains(duringLookUp ? u"Beleg wird gebucht"_s : u"Beleg wird gedruckt"_s),
                 qPrintable(harness.endingMessage()));
        if (printerOff) {
            const QString told = quitRefusal();
            QVERIFY2(told.contains(u"Beleg wird gedruckt: Der Beleg "_s) &&
                         told.contains(u" wurde gebucht, aber nicht gedruckt (Drucker nicht erreichbar)"_s),
                     qPrintable(told));
            QVERIFY(harness.view().isVisible());
            QVERIFY(!harness.closeFromDesktop());
        }
        QTRY_VERIFY_WITH_TIMEOUT(!harness.view().isVisible(), 10000);
        QCOMPARE(PendingWork::instance().count(), 0);
        QCOMPARE(state(), std::string("FINISHED"));
        QVERIFY(!tillEndToEndCancelled(harness.backend()));
        int printed = 0;
        for (const QByteArray &job : m_printer->jobs())
            printed += job.isEmpty() ? 0 : 1;
        QCOMPARE(printed, printerOff ? 0 : 1);
        harness.end();
    }

    // With part of the cart charged (1,00 € of 14,90 €), "Logout" from the user menu asks the till as
    // leaving its page does: refused with the till's reason, the worker stays signed in. A session the
    // backend ends takes the till page without asking: the charge stays with its open transaction and
    // is back on the till page after the next sign-in, where the rest is paid and booked with it.
    void signingOutWithAChargedCardKeepsTheCharge()
    {
        AppHarness &harness = *m_harness;
        Pos *page = startTillDay(false);
        QVERIFY(page);
        PosBloc *till = page->findChild<PosBloc *>();
        QVERIFY(holdAPartCharge(page));
        const Json transaction(till->state().activeTransaction->transactionId.toStdString());

        auto *home = qobject_cast<home::HomeScreen *>(harness.morvantis()->currentScreen());
        QVERIFY(home);
        home->topBar()->findChild<QAction *>(u"logoutAction"_s)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(
            notices().contains(u"Fehler: Die Karte wurde mit 1,00 € belastet; der Beleg ist noch nicht gebucht. Bitte "
                               u"buchen Sie den Beleg, bevor Sie die Kasse verlassen."_s),
            5000);
        runUntilIdle();
        QCOMPARE(harness.screen(), RootScreen::home);
        QCOMPARE(home->currentPage(), page);
        QCOMPARE(harness.backend().requestCount("POST", u"/auth/logout"_s), 0);

        // The backend no longer renews the expired session.
        harness.backend().revokeRefreshTokens();
        harness.env().storeTokens(
            harness.backend().makeAccessToken(m_demo.email, QDateTime::currentDateTimeUtc().addSecs(-60)), u"alt"_s);
        for (int i = 0; i < 4; ++i)
            harness.app().store().add(LoadStoreStatistics{});
        QTRY_COMPARE_WITH_TIMEOUT(harness.screen(), RootScreen::welcome, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(closingWorkRunning(), 0, 10000);
        QVERIFY(!tillEndToEndCancelled(harness.backend(), transaction.get<std::string>()));

        harness.signInThroughForm(m_demo.email, m_demo.password);
        QTRY_COMPARE_WITH_TIMEOUT(harness.screen(), RootScreen::home, 10000);
        home = qobject_cast<home::HomeScreen *>(harness.morvantis()->currentScreen());
        QVERIFY(home);
        clickTillInSideBar(home);
        QTRY_VERIFY_WITH_TIMEOUT((page = qobject_cast<Pos *>(home->currentPage())), 10000);
        auto *banner = page->findChild<QLabel *>(u"heldCardLabel"_s);
        QTRY_VERIFY_WITH_TIMEOUT(
            banner->isVisible() && banner->text().startsWith(u"Die Karte wurde mit 1,00 € belastet; der Beleg ist noch "
                                                             u"nicht gebucht. Zu zahlen bleiben 13,90 €."_s),
            10000);
        till = page->findChild<PosBloc *>();
        QCOMPARE(QString::fromStdString(transaction.get<std::string>()),
                 till->state().activeTransaction->transactionId);
        QVERIFY(payCash(page, u"2000"_s));
        QTRY_VERIFY_WITH_TIMEOUT(till->state().heldCardPayments.isEmpty() && !till->state().activeTransaction, 10000);
        QStringList payments;
        for (const Json &receipt : harness.backend().records(u"receipts"_s)) {
            if (receipt["transaction_id"] != transaction)
                continue;
            QVERIFY(receipt["transaction_state"] == Json("FINISHED"));
            payments << tillReceiptPayments(receipt);
        }
        QCOMPARE(payments, (QStringList{u"NON_CASH 1.00"_s, u"CASH 13.90"_s}));
        QVERIFY(!tillEndToEndCancelled(harness.backend(), transaction.get<std::string>()));
        harness.end();
    }

    // A whole-cart charge whose receipt the backend refused at the payment is booked by the close,
    // which then ends the program.
    void quittingWithAChargedCardBooksTheReceiptItPaysWhole()
    {
        AppHarness &harness = *m_harness;
        Pos *page = startSale(u"Panzerglas iPhone 13"_s);
        QVERIFY(page);
        PosBloc *till = page->findChild<PosBloc *>();
        const Json transaction(till->state().activeTransaction->transactionId.toStdString());
        harness.backend().respond("PUT", u"/receipts/transactions"_s, BackendResponse::error(500, u"Internal error"_s),
                                  1);
        QTest::mouseClick(page->findChild<QWidget *>(u"payCardButton"_s), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!till->state().heldCardPayments.isEmpty(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!tillDialog(u"cardPaymentDialog"_s), 5000);

        QVERIFY(!harness.closeFromDesktop());
        QVERIFY2(harness.endingMessage().contains(u"Beleg wird gebucht"_s), qPrintable(harness.endingMessage()));
        QTRY_VERIFY_WITH_TIMEOUT(!harness.view().isVisible(), 10000);
        QCOMPARE(PendingWork::instance().count(), 0);
        int finished = 0;
        for (const Json &receipt : harness.backend().records(u"receipts"_s))
            finished += receipt["transaction_id"] == transaction && receipt["transaction_state"] == Json("FINISHED");
        QCOMPARE(finished, 1);
        QVERIFY(!tillEndToEndCancelled(harness.backend()));
        QCOMPARE(m_terminal->count(ZvtTestTerminal::hex("06 02 00")), 1); // logged off
        harness.end();
    }

    // Closing the window while the card is at the terminal: the window says that it waits for the card
    // payment and keeps the till open, sending the terminal no abort, until the terminal tells how the
    // payment ended. An approval is booked with its receipt once and printed before the window goes; a
    // declined card leaves the sale to be cancelled as at every close; a payment whose outcome the lost
    // connection left unknown keeps the window open, since the card may be charged, until the cashier
    // settled it from the terminal's receipt.
    void quittingDuringACardPaymentWaitsForItsOutcome_data()
    {
        QTest::addColumn<QByteArray>("declineWith");
        QTest::addColumn<bool>("dropped");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("transactionState");
        QTest::addColumn<QStringList>("paid");
        QTest::newRow("approved after the close")
            << QByteArray() << false << QString() << u"FINISHED"_s << QStringList{u"NON_CASH 14.90"_s};
        QTest::newRow("declined after the close")
            << ZvtTestTerminal::hex("06 1E 01 05") << false << QString() << u"CANCELLED"_s << QStringList();
        QTest::newRow("connection lost after the close")
            << QByteArray() << true
            << u"Das Ergebnis der Kartenzahlung über 14,90 € ist unbekannt. Bitte prüfen Sie den Beleg des "
               u"Terminals, ob die Karte belastet wurde."_s
            << u"CANCELLED"_s << QStringList();
    }
    void quittingDuringACardPaymentWaitsForItsOutcome()
    {
        QFETCH(QByteArray, declineWith);
        QFETCH(bool, dropped);
        QFETCH(QString, refusal);
        QFETCH(QString, transactionState);
        QFETCH(QStringList, paid);
        AppHarness &harness = *m_harness;
        Pos *page = startSale(u"Panzerglas iPhone 13"_s);
        QVERIFY(page);
        PosBloc *till = page->findChild<PosBloc *>();
        const Json transaction(till->state().activeTransaction->transactionId.toStdString());
        m_terminal->paymentDelayMs = 3000; // the card is read a few seconds after the close
        m_terminal->declineWith = declineWith;
        QTest::mouseClick(page->findChild<QWidget *>(u"payCardButton"_s), Qt::LeftButton);
        QDialog *card = nullptr;
        QTRY_VERIFY((card = tillDialog(u"cardPaymentDialog"_s)));
        QTRY_COMPARE(till->state().zvtStatus, std::optional(ZvtStatus::waiting));

        QVERIFY(!harness.closeFromDesktop());
        QCOMPARE(harness.endingMessage(),
                 u"Morvantis wird beendet …\nWartet auf: Kartenzahlung am EC-Terminal läuft"_s);
        QVERIFY(!harness.closeFromDesktop()); // a second close waits as well
        grab(&harness.view(), u"till_quitting_during_card_payment"_s);
        QVERIFY(!till->isClosed());
        if (dropped)
            m_terminal->dropConnections();

        if (!refusal.isEmpty()) {
            const QString told = quitRefusal();
            QVERIFY2(told.endsWith(refusal), qPrintable(told));
            QVERIFY(harness.view().isVisible());
            QVERIFY(harness.endingMessage().isEmpty());
            QCOMPARE(PendingWork::instance().count(), 0);
            QVERIFY(!tillEndToEndCancelled(harness.backend()));
            // The terminal's receipt says that the card was not charged.
            QWidget *notCharged = nullptr;
            QTRY_VERIFY((card = tillDialog(u"cardPaymentDialog"_s)) &&
                        (notCharged = card->findChild<QWidget *>(u"notChargedButton"_s)) && notCharged->isVisible());
            QTest::mouseClick(notCharged, Qt::LeftButton);
            QVERIFY(!harness.closeFromDesktop());
        }
        QTRY_VERIFY_WITH_TIMEOUT(!harness.view().isVisible(), 15000);
        QCOMPARE(PendingWork::instance().count(), 0);

        int receipts = 0;
        for (const Json &receipt : harness.backend().records(u"receipts"_s)) {
            if (receipt["transaction_id"] != transaction)
                continue;
            ++receipts;
            QCOMPARE(QString::fromStdString(receipt.value("transaction_state", "")), transactionState);
            QCOMPARE(tillReceiptPayments(receipt), paid);
        }
        QCOMPARE(receipts, 1);
        QCOMPARE(tillEndToEndReceipts(*m_printer).size(), paid.size());
        if (!paid.isEmpty())
            QVERIFY(tillEndToEndPrinted(tillEndToEndReceipts(*m_printer).at(0), {u"Karte: 14.90€"_s}));
        QCOMPARE(m_terminal->approvedCents.size(), paid.size());
        for (const QByteArray &frame : std::as_const(m_terminal->received))
            QVERIFY2(!frame.startsWith(ZvtTestTerminal::hex("06 B0")), "the close sent the terminal an abort");
        if (!dropped) {
            QCOMPARE(m_terminal->count(ZvtTestTerminal::hex("06 02 00")), 1); // logged off
            QTRY_COMPARE(m_terminal->disconnections, m_terminal->connections);
            QVERIFY2(m_terminal->faults.isEmpty(), qPrintable(m_terminal->faults.join(u'|')));
        }
        harness.end();
    }

    // A key pair the key store holds damaged fails the till's sign-in: the log keeps the failure's
    // words, the page tells the cashier in German what happened and what to do.
    void aDamagedKeyPairIsToldInGerman()
    {
        AppHarness &harness = *m_harness;
        QCoro::waitFor(harness.env().keyStore().write(DeviceKeys::privateKeyEntry, u"kein base64!"_s));
        harness.start(QSize(1280, 720));
        auto *home = harness.signInToHome(m_demo.email, m_demo.password);
        QVERIFY(home);
        clickTillInSideBar(home);
        QLabel *error = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((error = home->findChild<QLabel *>(u"loginErrorLabel"_s)) && error->isVisible(),
                                 10000);
        QCOMPARE(error->text(), u"Der gespeicherte Schlüssel der Kasse ist beschädigt. Registrieren Sie diesen "
                                u"Arbeitsplatz erneut als Kasse."_s);
        QVERIFY(harness.env().logText().contains(u"Device key is not valid Base64"_s));
        grab(&harness.view(), u"till_damaged_key"_s);
    }
};

MORVANTIS_TEST(TillSaleEndToEndTest)
#include "till_sale_end_to_end_test.moc"
