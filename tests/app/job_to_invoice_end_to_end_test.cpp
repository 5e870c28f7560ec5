// The real program against the test backend with the demo shop, a card-terminal double and a
// receipt-printer double, from intake to invoice: a worker takes in a signed job for a phone, turns it
// into a tablet job (another device group, so the job moves to a tablet's storage place), hands the
// repair over to the till, where the customer pays part in cash and the rest by card, and writes the
// job's invoice. The sanitizer build runs it too: the whole way must be free of memory and
// undefined-behaviour faults, not only each screen on its own.

#include <optional>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>

#include "app_test_support.h"
#include "cash_register_repository/api_cash_register_repository.h"
#include "cash_register_repository/device_keys.h"
#include "components/custom_text_field.h"
#include "components/page_stack.h"
#include "components/signature_pad.h"
#include "core/storage/in_memory_key_store.h"
#include "features/invoices/blocs/add_invoice_bloc.h"
#include "features/invoices/screens/add_invoice_screen.h"
#include "features/jobs/blocs/add_job_bloc.h"
#include "features/jobs/screens/add_job_screen.h"
#include "features/pos/blocs/pos_bloc.h"
#include "features/pos/printing/network_receipt_printer.h"
#include "features/pos/screens/pos_program.h"
#include "features/pos/screens/pos_screen.h"
#include "features/store/blocs/store_bloc.h"
#include "navigation/entry_points.h"
#include "shell/home_screen.h"
#include "shell/home_side_bar.h"
#include "support/await.h"
#include "support/demo_data.h"
#include "support/escpos_decoder.h"
#include "support/escpos_test_printer.h"
#include "support/routes/demo_shop_routes.h"
#include "support/routes/till_routes.h"
#include "support/state_recorder.h"
#include "support/test_main.h"
#include "support/zvt_test_terminal.h"

using namespace home;
using namespace invoices;
using namespace jobs;
using namespace pos;
using namespace store;

using namespace Qt::StringLiterals;

// Drives one repair through the real widgets with simulated clicks and keys, and checks each stage
// in up to three places: the state of the screen's bloc, the requests the test backend recorded,
// and the receipts decoded from the printer double. The stages build on each other within a single
// test slot. The job number read after signing is used to find the save request, to match the till
// line, to reopen the job and to check the invoice. The fixture base sets up and tears down the
// shop and the devices around the slot.
class JobToInvoiceEndToEndTest : public QObject, DemoTillProgramTest {
    Q_OBJECT

    static void grab(QWidget *widget, const QString &name) { wholeprogram::screenshot(widget, name); }

    // Looked up anew on each call, since the test leaves the editor for the till and opens the job
    // again later. It gives null while the view holds no editor, so callers wait for one first.
    AddJobScreen *editor() { return harness().view().findChild<AddJobScreen *>(); }

    // Every status the editor passes through: a save ends in "saved" only until the reload after it.
    std::optional<StatusRecorder<AddJobBloc>> m_statuses;

    // Types into a picker of the job editor and takes the first match with Enter once it is there.
    bool pick(const QString &field, const QString &text, const std::function<bool()> &chosen)
    {
        // The condition must still be false before the pick, or it proves nothing. With the iPhone
        // already chosen, the later iPad pick therefore asks for the group "Tablet" and not just
        // for a device.
        return pickFirstMatch(editor()->findChild<CustomTextField *>(field), text, chosen);
    }

    // The receipts the printer double got, decoded; its other connections (reachability probes) are empty.
    QList<EscPosDocument> receipts() const
    {
        QList<EscPosDocument> printed;
        for (const QByteArray &job : m_printer->jobs()) {
            EscPosDocument document = decodeEscPos(job);
            // Only a document with a sum line counts as a receipt, so the counts of 0 and 1 in the
            // test are about sales and not about connections to the printer.
            if (document.line(u"Summe:"_s))
                printed << document;
        }
        return printed;
    }

    void openJobs(HomeScreen *home)
    {
        // The button is found by its visible German label. If none carries it, nothing is clicked
        // and the caller's wait for the page's add button fails instead.
        for (SideBarButton *button : home->sideBar()->buttons()) {
            if (button->text() == u"Aufträge"_s)
                QTest::mouseClick(button, Qt::LeftButton);
        }
    }

private Q_SLOTS:
    // Qt Test runs init before and cleanup after each test slot, finding both by name; when a
    // check in init fails, the test slot is not run.
    void init()
    {
        QVERIFY(setUpDemoTill());
        m_terminal->paymentDelayMs = 300;
    }
    void cleanup() { tearDownDemoTill(); }

    // A failed QVERIFY or QCOMPARE returns from the slot at once, so later lines can use a pointer
    // or optional that was checked before without asking again.
    void aJobGoesFromIntakeThroughTheTillToItsInvoice()
    {
        harness().start(QSize(1500, 900));
        AppHarness::useQuickReceiptPrinter();
        HomeScreen *home = signInStarted();
        QVERIFY(home);
        QTRY_COMPARE_WITH_TIMEOUT(harness().app().store().state().status, StoreStatus::success, 5000);

        // The intake: a phone with a broken display, signed by the customer on this workstation.
        openJobs(home);
        QTRY_VERIFY(home->findChild<QWidget *>(u"addButton"_s));
        QTest::mouseClick(home->findChild<QWidget *>(u"addButton"_s), Qt::LeftButton);
        QTRY_VERIFY(editor() && editor()->isVisible());
        AddJobBloc *bloc = editor()->bloc();
        // Attached before the wait for loading, so the list also holds the statuses of the first
        // load. It follows this editor's bloc only, not the one fetched after the job is reopened.
        m_statuses.emplace(*bloc);
        QTRY_COMPARE_WITH_TIMEOUT(bloc->state().status, AddJobStatus::loaded, 10000);
        QVERIFY(pick(u"customerField"_s, u"Koch"_s, [&] { return bloc->state().customer.has_value(); }));
        QVERIFY(pick(u"deviceField"_s, u"iPhone"_s, [&] { return bloc->state().device.has_value(); }));
        // Picking a device can set off further work in the editor, so the group and storage place
        // are read only once the status is back at loaded.
        QTRY_COMPARE(bloc->state().status, AddJobStatus::loaded);
        QCOMPARE(bloc->state().device->group, u"Smartphone"_s);
        QVERIFY(bloc->state().storagePlace);
        QVERIFY(bloc->state().storagePlace->allowedCategories.contains(u"Smartphone"_s));
        auto *serial = editor()->findChild<CustomTextField *>(u"serialField"_s);
        // The keys go to the input inside the composite field, which needs the focus first.
        serial->focusInput();
        QTest::keyClicks(serial->inputWidget(), u"356712110999999"_s);
        QVERIFY(pick(u"errorsField"_s, u"Display"_s, [&] { return !bloc->state().errors.isEmpty(); }));
        QTest::mouseClick(editor()->findChild<QWidget *>(u"saveJobButton"_s), Qt::LeftButton);
        // The first save stops here: the job counts as created only after the signature is
        // confirmed.
        QTRY_COMPARE_WITH_TIMEOUT(bloc->state().status, AddJobStatus::awaitingSignature, 10000);
        QTRY_VERIFY(editor()->findChild<QWidget *>(u"signHereButton"_s)->isVisible());
        QTest::mouseClick(editor()->findChild<QWidget *>(u"signHereButton"_s), Qt::LeftButton);
        SignaturePad *pad = nullptr;
        // The assignment sits inside the condition so that each retry searches again, first in an
        // open dialog and then in the main window.
        QTRY_VERIFY((pad = wholeprogram::openDialogBody<SignaturePad>()) ||
                    (pad = harness().view().window()->findChild<SignaturePad *>(u"signaturePad"_s)));
        QTRY_VERIFY(pad->isVisible());
        QTest::mousePress(pad, Qt::LeftButton, {}, QPoint(40, 120));
        // Draws a zigzag of eleven moves: x = 50 gives y = 90, x = 75 gives y = 150, and so on up
        // to x = 300.
        for (int x = 50; x <= 300; x += 25)
            QTest::mouseMove(pad, QPoint(x, 120 + (x % 50 == 0 ? -30 : 30)));
        QTest::mouseRelease(pad, Qt::LeftButton, {}, QPoint(300, 120));
        QTest::mouseClick(pad->window()->findChild<QWidget *>(u"signatureConfirmButton"_s), Qt::LeftButton);
        (void)QTest::qWaitFor(
            [&] {
                // Stops on an error as well as on success, so a failed save does not use up the
                // ten seconds and the check below can print its message.
                return bloc->state().status == AddJobStatus::created || bloc->state().status == AddJobStatus::error;
            },
            10000);
        QVERIFY2(bloc->state().status == AddJobStatus::created, qPrintable(bloc->state().message.value_or(QString())));
        // A copy, because the number is still needed after this editor has been left.
        const QString number = bloc->state().job->jobNumber;
        QVERIFY(!number.isEmpty());

        // The device turns out to be a tablet: another group, so the job leaves the phones' place.
        QVERIFY(pick(u"deviceField"_s, u"iPad"_s,
                     [&] { return bloc->state().device && bloc->state().device->group == u"Tablet"_s; }));
        QTRY_COMPARE(bloc->state().status, AddJobStatus::loaded);
        QVERIFY(bloc->state().storagePlace);
        // No storage place was picked by hand; the change of device alone must have moved the job.
        QCOMPARE(bloc->state().storagePlace->name, u"B1"_s);
        grab(harness().view().window(), u"job_to_invoice_tablet"_s);
        // Marks where this save begins in the recorded list. Without it, older entries could
        // satisfy the checks: the loaded status from before the save would pass for the reload
        // that has to follow saved.
        const qsizetype beforeSave = m_statuses->statuses.size();
        QTest::mouseClick(editor()->findChild<QWidget *>(u"topSaveButton"_s), Qt::LeftButton);
        QVERIFY2(m_statuses->passesThrough(AddJobStatus::saved, beforeSave),
                 qPrintable(addJobStatusText(bloc->state().status)));
        const QList<BackendRequest> puts = harness().backend().requests("PUT", u"/jobs/"_s + number);
        QCOMPARE(puts.size(), 1);
        const Json savedJob = puts.first().json();
        QCOMPARE(QString::fromStdString(savedJob["device"]["group_name"].get<std::string>()), u"Tablet"_s);
        QCOMPARE(QString::fromStdString(savedJob["storage"]["name"].get<std::string>()), u"B1"_s);

        // At the till: the repair line, 100 € in cash and the rest by card at the terminal.
        QTRY_VERIFY(m_statuses->passesThrough(AddJobStatus::loaded,
                                              m_statuses->statuses.indexOf(AddJobStatus::saved, beforeSave)));
        QTRY_VERIFY(editor()->findChild<QWidget *>(u"toTillActionButton"_s));
        QTest::mouseClick(editor()->findChild<QWidget *>(u"toTillActionButton"_s), Qt::LeftButton);
        Pos *page = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((page = qobject_cast<Pos *>(home->currentPage())), 10000);
        PosBloc *till = page->findChild<PosBloc *>();
        QVERIFY(till);
        QVERIFY(openTillDay(page));
        QTRY_VERIFY_WITH_TIMEOUT(till->state().cashDrawerSession.has_value(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(till->state().zvtStatus, std::optional(ZvtStatus::registered), 10000);
        // Compared with an optional true, so the wait goes on both while the printer's state is
        // unknown and while it is reported as not available.
        QTRY_COMPARE_WITH_TIMEOUT(till->state().printerAvailable, std::optional(true), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(till->state().activeTransaction && till->state().receiptPositions.size() == 1, 15000);
        // A copy of the line, so the three checks see the same values even if the till's state
        // changes meanwhile.
        const ReceiptPosition line = till->state().receiptPositions.first();
        QCOMPARE(line.name, u"Reparatur des Fehlers: Displaybruch"_s);
        QCOMPARE(line.totalPrice, 299.0);
        QCOMPARE(line.reference, std::optional<QString>(number));

        QWidget *pay = page->findChild<QWidget *>(u"paySplitButton"_s);
        QTRY_VERIFY(pay->isVisible() && pay->isEnabled());
        QTest::mouseClick(pay, Qt::LeftButton);
        QDialog *split = nullptr;
        QTRY_VERIFY((split = wholeprogram::openDialogWith(u"splitPaymentDialog"_s)));
        QWidget *shares = split->findChild<QWidget *>(u"splitPaymentDialog"_s);
        // Digits are entered as cents: 10000 becomes 100,00 €. Filling the card row then takes
        // what is left of the total, 299 - 100 = 199,00 €.
        QTest::keyClicks(shares, u"10000"_s);
        QTest::mouseClick(shares->findChild<QWidget *>(u"cardRow"_s), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseClick(shares->findChild<QWidget *>(u"fillCardButton"_s), Qt::LeftButton);
        QCOMPARE(shares->findChild<QLabel *>(u"cashEntryLabel"_s)->text(), u"100,00 €"_s);
        QCOMPARE(shares->findChild<QLabel *>(u"cardEntryLabel"_s)->text(), u"199,00 €"_s);
        grab(split, u"job_to_invoice_split"_s);
        QTest::keyClick(shares, Qt::Key_Return);
        // The card share first, at the terminal; then the cash share is counted in, exactly.
        QDialog *cash = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((cash = wholeprogram::openDialogWith(u"cashPaymentDialog"_s)), 15000);
        QCOMPARE(receipts().size(), 0); // nothing booked while the cash is still to come
        QWidget *cashBody = cash->findChild<QWidget *>(u"cashPaymentDialog"_s);
        QTest::keyClicks(cashBody, u"10000"_s);
        QTest::keyClick(cashBody, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(receipts().size(), 1, 15000);
        const QStringList printed = receipts().first().texts();
        // Each expected text must equal a whole printed line. The receipt writes amounts with a
        // point, the dialog above with a comma.
        for (const QString &expected : {u"Summe: 299.00€"_s, u"Bar: 100.00€"_s, u"Karte: 199.00€"_s})
            QVERIFY2(printed.contains(expected), qPrintable(expected + u" missing in "_s + printed.join(u'\n')));
        QTRY_VERIFY_WITH_TIMEOUT(!wholeprogram::openDialogWith(u"cardPaymentDialog"_s), 5000);
        // The wait above ends with the first receipt, so the count is taken again after the card
        // dialog has gone, to catch a second print.
        QCOMPARE(receipts().size(), 1); // booked once
        int finished = 0;
        // A transaction may be updated several times on its way; only the update that finishes it
        // must come exactly once.
        for (const BackendRequest &request : harness().backend().requests("PUT", u"/receipts/transactions"_s))
            finished += request.queryValue(u"state"_s) == u"FINISHED"_s ? 1 : 0;
        QCOMPARE(finished, 1);

        // Back at the job: its invoice, with the repair as its line.
        openJobs(home);
        QTRY_VERIFY(home->findChild<QWidget *>(u"addButton"_s));
        // The route runs as a coroutine with home as its context. Its callback is empty because
        // the waits below watch the editor itself.
        QCoro::connect(
            entryPoints().routeToJob(home->findChild<QWidget *>(u"addButton"_s), JobRouteRequest{.jobNumber = number}),
            home, [] {});
        QTRY_VERIFY_WITH_TIMEOUT(editor() && editor()->isVisible(), 10000);
        // Fetched again, since the pointer from the intake belongs to the editor that was left for
        // the till.
        bloc = editor()->bloc();
        QTRY_VERIFY_WITH_TIMEOUT(bloc->state().job && bloc->state().status == AddJobStatus::loaded, 10000);
        QCOMPARE(bloc->state().device->group, u"Tablet"_s);
        QTRY_VERIFY(editor()->findChild<QWidget *>(u"invoiceActionButton"_s));
        QTest::mouseClick(editor()->findChild<QWidget *>(u"invoiceActionButton"_s), Qt::LeftButton);
        PageStack *stack = PageStack::of(editor());
        QVERIFY(stack);
        AddInvoiceScreen *invoice = nullptr;
        // The cast stays null until the invoice screen is on top of the stack that holds the
        // editor.
        QTRY_VERIFY_WITH_TIMEOUT((invoice = qobject_cast<AddInvoiceScreen *>(stack->top())), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(invoice->bloc().state().status, AddInvoiceStatus::loaded, 10000);
        QTRY_COMPARE(invoice->bloc().state().positions.size(), 1);
        grab(harness().view().window(), u"job_to_invoice_invoice"_s);
        // click() does nothing on a disabled button; the wait for the invoice would then run out.
        invoice->findChild<QAbstractButton *>(u"saveInvoiceButton"_s)->click();
        QTRY_VERIFY_WITH_TIMEOUT(invoice->bloc().state().invoice.has_value(), 10000);
        QVERIFY(!invoice->bloc().state().invoice->invoiceNumber.isEmpty());
        QCOMPARE(harness().backend().requestCount("POST", u"/invoices"_s), 1);
        const Json sent = harness().backend().requests("POST", u"/invoices"_s).first().json();
        QCOMPARE(QString::fromStdString(sent["customer_number"].get<std::string>()), u"10002"_s);
        QCOMPARE(sent["positions"].size(), size_t(1));
        QVERIFY(QString::fromStdString(sent["positions"][0]["name"].get<std::string>()).contains(u"Displaybruch"_s));
        // The invoice carries the full repair price of 299, however the payment was split.
        QCOMPARE(sent["positions"][0]["price_b2c_gross"].get<double>(), 299.0);
        QCOMPARE(QString::fromStdString(sent["jobs"][0]["job_number"].get<std::string>()), number);
    }
};

// The class is declared in a .cpp file, so its moc output has to be included here, after the class
// definition.
MORVANTIS_TEST(JobToInvoiceEndToEndTest)
#include "job_to_invoice_end_to_end_test.moc"
