// The real program against the test backend with the demo shop, this workstation registered as a
// till with a receipt-printer and a card-terminal double: a worker opens a saved demo job, takes a
// 50 € down payment in cash through the till dialog, and then hands the job to the till, whose page
// shows the repair lines and the down payment taken off.
//
// With MORVANTIS_SCREENSHOT_DIR set, the editor's tools and the till dialog are saved there.

#include <array>

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QToolButton>

#include "app_test_support.h"
#include "cash_register_repository/api_cash_register_repository.h"
#include "cash_register_repository/device_keys.h"
#include "components/custom_text_field.h"
#include "components/desktop_close_filter.h"
#include "core/storage/in_memory_key_store.h"
#include "features/jobs/blocs/add_job_bloc.h"
#include "features/jobs/dialogs/down_payment_dialogs.h"
#include "features/jobs/screens/add_job_screen.h"
#include "features/pos/blocs/pos_bloc.h"
#include "features/pos/printing/network_receipt_printer.h"
#include "features/pos/screens/pos_program.h"
#include "features/pos/screens/pos_screen.h"
#include "features/store/blocs/store_bloc.h"
#include "navigation/entry_points.h"
#include "shell/home_screen.h"
#include "shell/home_side_bar.h"
#include "shell/version_overlay.h"
#include "support/await.h"
#include "support/demo_data.h"
#include "support/escpos_test_printer.h"
#include "support/routes/demo_shop_routes.h"
#include "support/routes/till_routes.h"
#include "support/test_main.h"
#include "support/zvt_test_terminal.h"

using namespace home;
using namespace jobs;
using namespace pos;
using namespace store;

using namespace Qt::StringLiterals;

class JobToolsEndToEndTest : public QObject, DemoTillProgramTest {
    Q_OBJECT

    static void grab(QWidget *widget, const QString &name) { wholeprogram::screenshot(widget, name); }

    AddJobScreen *editor() { return m_harness->view().findChild<AddJobScreen *>(); }

    static QDialog *openDialogWith(const QString &body) { return wholeprogram::openDialogWith(body); }

    // The program started in a window wide enough for the till beside the job, with a receipt printer
    // that answers at once, and signed in: the home screen, or null when a step did not come in time.
    home::HomeScreen *startWithQuickPrinter()
    {
        m_harness->start(QSize(1500, 900));
        AppHarness::useQuickReceiptPrinter();
        return signInStarted();
    }

    // Opens the job `number` from the jobs page of the side bar, as a worker does through its route: the
    // editor's holder once the job is loaded, or null when a step did not come in time.
    AddJobBloc *openJob(home::HomeScreen *home, const QString &number)
    {
        QTest::mouseClick(sideBarButton(home, HomeStatus::jobs), Qt::LeftButton);
        if (!QTest::qWaitFor([home] { return home->findChild<QWidget *>(u"addButton"_s) != nullptr; }))
            return nullptr;
        QCoro::connect(
            entryPoints().routeToJob(home->findChild<QWidget *>(u"addButton"_s), JobRouteRequest{.jobNumber = number}),
            home, [] {});
        if (!QTest::qWaitFor([this] { return editor() && editor()->isVisible(); }, 10000))
            return nullptr;
        AddJobBloc *bloc = editor()->bloc();
        const bool loaded = QTest::qWaitFor(
            [bloc] { return bloc->state().job && bloc->state().status == AddJobStatus::loaded; }, 10000);
        return loaded ? bloc : nullptr;
    }

private Q_SLOTS:
    void init() { QVERIFY(setUpDemoTill()); }
    void cleanup() { tearDownDemoTill(); }

    void aDownPaymentPaidAtTheTillComesOffTheRepairAtTheTill()
    {
        AppHarness &harness = *m_harness;
        auto *home = startWithQuickPrinter();
        QVERIFY(home);
        QTRY_COMPARE_WITH_TIMEOUT(harness.app().store().state().status, StoreStatus::success, 5000);

        AddJobBloc *bloc = openJob(home, u"120002"_s);
        QVERIFY(bloc);
        QVERIFY(!bloc->state().job->downPaymentDate);
        const QList<Error> errors = bloc->state().errors;
        QVERIFY(!errors.isEmpty());
        QTRY_VERIFY(editor()->findChild<QWidget *>(u"downPaymentActionButton"_s));
        grab(harness.view().window(), u"job_tools_grid"_s);

        // The down payment, paid in cash through the till dialog.
        QTest::mouseClick(editor()->findChild<QWidget *>(u"downPaymentActionButton"_s), Qt::LeftButton);
        QDialog *downPayment = nullptr;
        QTRY_VERIFY((downPayment = openDialogWith(u"downPaymentDialog"_s)));
        downPayment->findChild<CustomTextField *>(u"downPaymentAmountField"_s)->setText(u"50"_s);
        QTest::mouseClick(downPayment->findChild<QWidget *>(u"toTillButton"_s), Qt::LeftButton);

        // The opening count sits inside the till page of the till dialog.
        const auto openingCount = []() -> QWidget * {
            QDialog *dialog = openDialogWith(u"cashDrawerOpeningDialog"_s);
            QWidget *body = dialog ? dialog->findChild<QWidget *>(u"cashDrawerOpeningDialog"_s) : nullptr;
            return body && body->isVisible() ? body : nullptr;
        };
        QWidget *opening = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((opening = openingCount()), 10000);
        opening->findChild<CustomTextField *>(u"openingCashField"_s)->setText(u"100,00"_s);
        QTest::mouseClick(opening->findChild<QAbstractButton *>(u"saveButton"_s), Qt::LeftButton);
        QDialog *till = nullptr;
        QWidget *pay = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((till = openDialogWith(u"posDialog"_s)) &&
                                     (pay = till->findChild<QWidget *>(u"payCashButton"_s)) && pay->isVisible() &&
                                     pay->isEnabled(),
                                 10000);
        QPointer<PosBloc> dialogTill = till->findChild<PosBloc *>();
        if (dialogTill) {
            // On a busy machine the day's opening may still be on its way when the pay button shows.
            QTRY_VERIFY_WITH_TIMEOUT(dialogTill->state().cashDrawerSession.has_value(), 10000);
            QTRY_COMPARE_WITH_TIMEOUT(dialogTill->state().status, PosStatus::loaded, 10000);
            QTRY_VERIFY_WITH_TIMEOUT(dialogTill->state().activeTransaction.has_value(), 10000);
            QCOMPARE(dialogTill->state().receiptPositions.size(), 1);
            QCOMPARE(dialogTill->state().receiptPositions.first().name, u"Anzahlung"_s);
        }
        grab(till, u"job_tools_down_payment_till"_s);
        QTest::mouseClick(pay, Qt::LeftButton);
        QDialog *cash = nullptr;
        QTRY_VERIFY((cash = openDialogWith(u"cashPaymentDialog"_s)));
        QWidget *cashBody = cash->findChild<QWidget *>(u"cashPaymentDialog"_s);
        QTest::keyClicks(cashBody, u"5000"_s);
        QTest::keyClick(cashBody, Qt::Key_Return);

        QTRY_VERIFY2_WITH_TIMEOUT(!harness.backend().requests("PUT", u"/jobs/120002"_s).isEmpty(),
                                  dialogTill ? qPrintable(dialogTill->state().message.value_or(u"-"_s))
                                             : "the till dialog closed without a save",
                                  15000);
        const Json sent = harness.backend().requests("PUT", u"/jobs/120002"_s).last().json();
        QVERIFY(sent.contains("down_payment_sum") && sent.at("down_payment_sum").is_number());
        QCOMPARE(sent.at("down_payment_sum").get<double>(), 50.0);
        QTRY_VERIFY_WITH_TIMEOUT(bloc->state().job && bloc->state().job->downPaymentReceipt.has_value(), 10000);
        const QString receiptNumber = bloc->state().job->downPaymentReceipt->receiptNumber;
        QVERIFY(!receiptNumber.isEmpty());

        // The hand-over: the till page takes the repair lines and the down payment off.
        QTRY_VERIFY(editor()->findChild<QWidget *>(u"toTillActionButton"_s));
        QTest::mouseClick(editor()->findChild<QWidget *>(u"toTillActionButton"_s), Qt::LeftButton);
        Pos *page = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((page = qobject_cast<Pos *>(home->currentPage())), 10000);
        PosBloc *pageTill = page->findChild<PosBloc *>();
        QVERIFY(pageTill);
        QTRY_VERIFY_WITH_TIMEOUT(pageTill->state().receiptPositions.size() == errors.size() + 1, 15000);
        const QList<ReceiptPosition> lines = pageTill->state().receiptPositions;
        for (int index = 0; index < errors.size(); ++index)
            QCOMPARE(lines.at(index).name, u"Reparatur des Fehlers: "_s + errors.at(index).name);
        QCOMPARE(lines.last().name, u"Anzahlung"_s);
        QCOMPARE(lines.last().totalPrice, -50.0);
        QCOMPARE(lines.last().reference, std::optional<QString>(receiptNumber));
        grab(harness.view().window(), u"job_tools_till_page"_s);
    }

    // Closing the window while the till dialog of a down payment is open closes that till as closing the
    // window with the till page does: its open transaction is cancelled, the terminal logged off, and
    // the window goes.
    void quittingWithTheTillDialogOpenClosesThatTill_data()
    {
        QTest::addColumn<bool>("fromDesktop");
        QTest::newRow("the program's close of the window") << false;
        QTest::newRow("the desktop's close request") << true;
    }
    void quittingWithTheTillDialogOpenClosesThatTill()
    {
        QFETCH(bool, fromDesktop);
        AppHarness &harness = *m_harness;
        auto *home = startWithQuickPrinter();
        QVERIFY(home);
        AddJobBloc *bloc = openJob(home, u"120002"_s);
        QVERIFY(bloc);
        QTRY_VERIFY(editor()->findChild<QWidget *>(u"downPaymentActionButton"_s));
        QTest::mouseClick(editor()->findChild<QWidget *>(u"downPaymentActionButton"_s), Qt::LeftButton);
        QDialog *downPayment = nullptr;
        QTRY_VERIFY((downPayment = openDialogWith(u"downPaymentDialog"_s)));
        downPayment->findChild<CustomTextField *>(u"downPaymentAmountField"_s)->setText(u"50"_s);
        QTest::mouseClick(downPayment->findChild<QWidget *>(u"toTillButton"_s), Qt::LeftButton);
        QWidget *opening = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((opening = openDialogWith(u"posDialog"_s)) &&
                                     (opening = opening->findChild<QWidget *>(u"cashDrawerOpeningDialog"_s)) &&
                                     opening->isVisible(),
                                 10000);
        opening->findChild<CustomTextField *>(u"openingCashField"_s)->setText(u"100,00"_s);
        QTest::mouseClick(opening->findChild<QAbstractButton *>(u"saveButton"_s), Qt::LeftButton);
        QDialog *till = openDialogWith(u"posDialog"_s);
        QVERIFY(till);
        PosBloc *dialogTill = till->findChild<PosBloc *>();
        QTRY_VERIFY_WITH_TIMEOUT(dialogTill->state().activeTransaction.has_value() &&
                                     dialogTill->state().zvtStatus == std::optional(ZvtStatus::registered),
                                 10000);
        const std::string transaction = dialogTill->state().activeTransaction->transactionId.toStdString();

        if (fromDesktop) {
            // The desktop's close request for the window, as the X server hands it to the program; Qt drops
            // it for a window that a modal dialog blocks before any close event exists. Off X11 the test
            // names the request's atoms itself.
            const DesktopCloseFilter::Atoms atoms{.protocols = 301, .deleteWindow = 302};
            DesktopCloseFilter filter(&harness.view(), atoms);
            QAbstractEventDispatcher::instance()->installNativeEventFilter(&filter);
            const auto request = [&atoms](WId window) {
                // response type, format, sequence, window, type, data
                std::array<quint32, 8> event{};
                event[0] = 33u | (32u << 8);
                event[1] = quint32(window);
                event[2] = atoms.protocols;
                event[3] = atoms.deleteWindow;
                qintptr result = 0;
                return QAbstractEventDispatcher::instance()->filterNativeEvent("xcb_generic_event_t", event.data(),
                                                                               &result);
            };
            // The dialog's own close request is the dialog's.
            QVERIFY(!request(till->winId()));
            QVERIFY(request(harness.view().winId()));
            QTRY_VERIFY2(harness.endingMessage().contains(u"Kasse wird geschlossen"_s),
                         qPrintable(harness.endingMessage()));
        } else {
            QVERIFY(!harness.view().close());
            // A write of the till still on its way is waited for first; the till's closing follows it.
            QTRY_VERIFY2(harness.endingMessage().contains(u"Kasse wird geschlossen"_s),
                         qPrintable(harness.endingMessage()));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!harness.view().isVisible(), 10000);
        QVERIFY(!openDialogWith(u"posDialog"_s));
        bool cancelled = false;
        for (const Json &receipt : harness.backend().records(u"receipts"_s)) {
            if (receipt["transaction_id"] == Json(transaction))
                cancelled = receipt["transaction_state"] == Json("CANCELLED");
        }
        QVERIFY(cancelled);
        QCOMPARE(m_terminal->count(ZvtTestTerminal::hex("06 02 00")), 1); // logged off
        QTRY_COMPARE(m_terminal->disconnections, m_terminal->connections);
        QVERIFY2(m_terminal->faults.isEmpty(), qPrintable(m_terminal->faults.join(u'|')));
        harness.end();
    }
};

MORVANTIS_TEST(JobToolsEndToEndTest)
#include "job_tools_end_to_end_test.moc"
