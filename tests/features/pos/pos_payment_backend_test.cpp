/*
 * Drives the real till bloc and the API repositories against the test backend, with doubles for
 * the card terminal, the printer probe and the printer. A test calls openTill to get an open
 * session and a cart of 15 €, may plant a fault in the backend, adds a payment event and then
 * compares the requests received, the backend's records and the bloc's state. Answers arrive
 * through the event loop, hence the many waiting checks. The environment is made anew for each
 * test and has to outlive the bloc, whose repositories use its API.
 */
#include <QTest>

#include "bought_device_repository/api_bought_device_repository.h"
#include "cash_register_repository/api_cash_register_repository.h"
#include "cash_register_repository/device_keys.h"
#include "core/bloc/bloc_base.h"
#include "core/local_cache.h"
#include "core/storage/in_memory_key_store.h"
#include "features/pos/blocs/pos_bloc.h"
#include "features/pos/fake_till_repositories.h"
#include "features/pos/printing/network_receipt_printer.h"
#include "features/pos/till_backend_rig.h"
#include "part_repository/api_part_repository.h"
#include "support/api_test_environment.h"
#include "support/await.h"
#include "support/demo_data.h"
#include "support/escpos_decoder.h"
#include "support/escpos_test_printer.h"
#include "support/routes/till_routes.h"
#include "support/run_until_idle.h"
#include "support/test_main.h"

using namespace pos;

// Paying against the test backend: what the finished transaction carries, a finish the backend
// refuses once, with the card terminal double, and what the printer double receives.
class PosPaymentBackendTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ApiTestEnvironment> m_env;
    std::unique_ptr<PosBloc> m_bloc;
    std::unique_ptr<CallScript> m_script;
    // Scripts of finished tests are kept until the test object goes, since the terminal double is
    // built on a reference to its script and must not be left with a dangling one.
    std::vector<std::unique_ptr<CallScript>> m_retired;
    // Null until the bloc calls the factory set in openTill; the tests play the terminal's answers
    // through its callbacks.
    std::shared_ptr<FakeZvtService> m_terminal;
    // Null unless a test creates it before openTill, which then points the till at it.
    std::unique_ptr<EscPosTestPrinter> m_printer;

    TestBackend &backend() { return m_env->backend(); }
    const PosState &state() const { return m_bloc->state(); }

    // Signs in, opens a session and fills the cart. The backend's till record is changed first,
    // because the login reads the terminal and printer addresses from it. A failed QTRY check
    // leaves this helper alone, not the calling test.
    void openTill(bool withTerminal)
    {
        if (withTerminal)
            backend().updateRecord(QStringLiteral("cash-register-clients"), QStringLiteral("kasse-1"),
                                   Json{{"zvt_address", "10.0.0.9"}, {"zvt_port", 5577}});
        PosBlocEnvironment environment;
        environment.printerProbe = std::make_shared<FakePrinterProbe>();
        if (m_printer) {
            // The double's port is known once it listens, so it is written into the record here
            // and not in the seed data.
            backend().updateRecord(QStringLiteral("cash-register-clients"), QStringLiteral("kasse-1"),
                                   Json{{"printer_address", "127.0.0.1"}, {"printer_port", m_printer->serverPort()}});
            PrinterTransportOptions transport;
            // Short pauses keep the test quick; the transport still goes through both of them.
            transport.settlePause = std::chrono::milliseconds(10);
            transport.closePause = std::chrono::milliseconds(20);
            environment.receiptPrinter = std::make_shared<NetworkReceiptPrinter>(transport);
        }
        // Address and port are ignored, as no connection is made. The bloc's callbacks go into the
        // double, and m_terminal keeps it within reach of the test.
        environment.zvtServiceFactory = [this](const QString &, int, ZvtCallbacks callbacks) {
            m_terminal = std::make_shared<FakeZvtService>(*m_script, std::move(callbacks));
            return m_terminal;
        };
        m_bloc = std::make_unique<PosBloc>(std::make_shared<ApiBoughtDeviceRepository>(m_env->api()),
                                           std::make_shared<ApiCashRegisterRepository>(m_env->api()),
                                           std::make_shared<ApiPartRepository>(m_env->api()), Shop{}, environment);
        m_bloc->add(PosLogin{});
        QTRY_COMPARE(state().status, PosStatus::loaded);
        m_bloc->add(OpenSession{100});
        QTRY_VERIFY(state().cashDrawerSession.has_value());
        // A card payment started before the terminal is registered would not take the path these
        // tests check.
        if (withTerminal)
            QTRY_COMPARE(state().zvtStatus, std::optional<ZvtStatus>(ZvtStatus::registered));
        // 10 € at 19 % and 5 € at 7 % make 15 € gross. The net shares are 10 / 1.19 = 8.4034 and 5
        // / 1.07 = 4.6729, neither of them a whole cent, so rounding in the wrong place shows.
        for (const auto &[name, price, rate] :
             {std::tuple{"Ladekabel", 10.0, 19.0}, std::tuple{"Handbuch", 5.0, 7.0}}) {
            ReceiptPosition line;
            line.quantity = 1;
            line.name = QString::fromUtf8(name);
            line.unitPrice = line.totalPrice = price;
            line.taxRate = rate;
            m_bloc->add(AddReceiptPosition{line, std::nullopt});
        }
        QTRY_COMPARE(state().receiptPositions.size(), 2);
        // The transaction is opened at the backend after the lines are added; a payment needs it,
        // as its receipt number is what gets finished.
        QTRY_VERIFY(state().activeTransaction.has_value());
    }
    QList<BackendRequest> finishes() const { return finishedTransactions(m_env->backend()); }

private Q_SLOTS:
    void init()
    {
        m_script = std::make_unique<CallScript>();
        m_env = std::make_unique<ApiTestEnvironment>();
        seedWorkstationTill(*m_env);
    }
    // The order matters. Held calls are released first, then the bloc goes, and the event loop
    // runs until the work still under way has ended. After that the environment which that work
    // uses can be destroyed.
    void cleanup()
    {
        m_script->release();
        m_bloc.reset();
        runUntilIdle();
        m_env.reset();
        m_terminal.reset();
        m_printer.reset();
        m_retired.push_back(std::move(m_script));
    }

    void aSalePrintsItsSignedReceiptAndOpensTheDrawer()
    {
        // Has to listen before openTill, which stores the port in the till's record.
        m_printer = std::make_unique<EscPosTestPrinter>();
        QVERIFY(m_printer->listenOnLoopback());
        openTill(false);
        m_bloc->add(PayReceipt{{ReceiptPayment(ReceiptPaymentData{{}, {}, ReceiptPayment::cash, 15, {}})}, 20});
        QTRY_COMPARE(finishes().size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(m_printer->jobs().size(), 1, 5000);
        const QByteArray job = m_printer->jobs().first();
        // The job ends with the paper cut followed by the drawer kick. The 0 after p is the
        // digit's character and not a zero byte, so QByteArray, which reads the literal up to the
        // first zero byte, takes all of it.
        QVERIFY(job.endsWith(QByteArray("\x1dV0\x1bp03\xfa")));
        const EscPosDocument doc = decodeEscPos(job);
        QVERIFY2(doc.problems.isEmpty(), qPrintable(doc.problems.join(u'\n')));
        const QStringList texts = doc.texts();
        // The receipt rounds to cents: 10 / 1.19 gives 8.40 net and 1.60 tax, 5 / 1.07 gives 4.67
        // and 0.33. The tax lines print tax, net and gross in that order, and the change is 20 −
        // 15 = 5.
        for (const QString &expected : {QStringLiteral("Summe: 15.00€"), QStringLiteral("19.00% 1.60€ 8.40€ 10.00€"),
                                        QStringLiteral("7.00% 0.33€ 4.67€ 5.00€"), QStringLiteral("Bar: 15.00€"),
                                        QStringLiteral("Gegeben:  20.00€"), QStringLiteral("Rückgeld: 5.00€")})
            QVERIFY2(texts.contains(expected),
                     qPrintable(expected + QStringLiteral(" missing in\n") + texts.join(u'\n')));
        // Looked up by its label alone, since the number comes from the transaction and is not
        // fixed by the test.
        QVERIFY(doc.line(QStringLiteral("Belegnummer: ")));
        QCOMPARE(doc.images.size(), 1);

        // Opening the drawer for cleaning sends the kick alone.
        const DrawerEventType *cleaning = nullptr;
        // Found by name, so the test does not depend on the reason's place in the list.
        for (const DrawerEventType &type : drawerEventTypes())
            if (type.name == QStringLiteral("Reinigung"))
                cleaning = &type;
        QVERIFY(cleaning);
        m_bloc->add(OpenDrawer{*cleaning, std::nullopt, 0, QStringLiteral("Erika Muster")});
        QTRY_COMPARE_WITH_TIMEOUT(m_printer->jobs().size(), 2, 5000);
        QCOMPARE(m_printer->jobs().last(), QByteArray("\x1b@\x1bp03\xfa"));
    }

    // The backend checks the tax lines against the lines and books them unrounded; paid is paid in cents.
    void aCashSaleSendsUnroundedRateLinesAndTotals()
    {
        openTill(false);
        m_bloc->add(PayReceipt{{ReceiptPayment(ReceiptPaymentData{{}, {}, ReceiptPayment::cash, 15, {}})}, 20});
        QTRY_COMPARE(finishes().size(), 1);
        QTRY_VERIFY(state().receiptPositions.isEmpty());
        QCOMPARE(state().status, PosStatus::loaded);
        const Json sent = finishes().first().json();
        // The tolerance lets floating-point noise pass but not rounding: 8.40 instead of 8.403361
        // is off by more than 0.003.
        const auto near = [](const Json &value, double expected) {
            return std::abs(value.get<double>() - expected) < 1e-9;
        };
        QCOMPARE(sent["gross_total"].get<double>(), 15.0);
        // 8.403361 + 4.672897 = 13.076258. Adding the shares rounded to cents would give 13.07 and
        // fail here.
        QVERIFY(near(sent["net_total"], 10 / 1.19 + 5 / 1.07));
        QVERIFY(near(sent["tax_total"], 15 - (10 / 1.19 + 5 / 1.07)));
        QCOMPARE(sent["taxes"].size(), std::size_t(2));
        const Json &first = sent["taxes"][0];
        const Json &second = sent["taxes"][1];
        QCOMPARE(first["tax_rate"].get<double>(), 19.0);
        QCOMPARE(first["gross_amount"].get<double>(), 10.0);
        QVERIFY(near(first["net_amount"], 10 / 1.19));
        QVERIFY(near(first["tax_amount"], 10 - 10 / 1.19));
        QCOMPARE(second["tax_rate"].get<double>(), 7.0);
        QVERIFY(near(second["net_amount"], 5 / 1.07));
        QVERIFY(near(second["tax_amount"], 5 - 5 / 1.07));
        QCOMPARE(sent["payments"].size(), std::size_t(1));
        QCOMPARE(sent["payments"][0]["payment_type"].get<std::string>(), std::string("CASH"));
        QCOMPARE(sent["payments"][0]["amount"].get<double>(), 15.0);
        QCOMPARE(sent["given"].get<double>(), 20.0);
    }

    // The body as sent: its gross total reads exactly as the payment of that sum, 15.3 and not
    // 15.299999999999999, which a backend that compares the two refuses.
    void theGrossSentIsTheSumPaid()
    {
        openTill(false);
        // Brings the cart to 10 + 5 + 0.1 + 0.2 = 15.3, of which 10.3 is at 19 %. Added up as
        // doubles, such sums can end just below the decimal value.
        for (const double price : {0.1, 0.2}) {
            ReceiptPosition line;
            line.quantity = 1;
            line.name = QStringLiteral("Schraube");
            line.unitPrice = line.totalPrice = price;
            line.taxRate = 19;
            m_bloc->add(AddReceiptPosition{line, std::nullopt});
        }
        QTRY_COMPARE(state().receiptPositions.size(), 4);
        m_bloc->add(PayReceipt{{ReceiptPayment(ReceiptPaymentData{{}, {}, ReceiptPayment::cash, 15.3, {}})}, 20});
        QTRY_COMPARE(finishes().size(), 1);
        const QByteArray body = finishes().first().body;
        // Looks at the raw bytes, since the digits as written are what counts. The comma after
        // 15.3 keeps a longer number such as 15.35 from matching.
        QVERIFY2(body.contains("\"gross_total\":15.3,"), body.constData());
        const Json sent = finishes().first().json();
        // dump writes the shortest digits that give back the same double, so 10.299999999999999
        // would appear as such and not as 10.3.
        QCOMPARE(sent["payments"][0]["amount"].dump(), std::string("15.3"));
        QCOMPARE(sent["taxes"][0]["gross_amount"].dump(), std::string("10.3"));
    }

    // The program ended without waiting for the booking on its way ("Trotzdem beenden"): closing the till
    // does not cancel the transaction the backend may have booked. Its note stays, and the next run asks
    // the backend before it cancels what an earlier run left: the booked sale stays booked and is handed
    // back as booked.
    void endingWhileTheSaleIsBookedCancelsNothing()
    {
        openTill(false);
        // Taken before paying, while the state still holds the transaction.
        const QString number = state().activeTransaction->receiptNumber;
        // Reads the backend's own record, so the check does not rest on what the till believes.
        const auto receiptState = [this](const QString &receipt) {
            return QString::fromStdString(
                backend().record(QStringLiteral("receipts"), receipt).value()["transaction_state"].get<std::string>());
        };
        // The backend books the receipt first and then leaves the request without an answer, once.
        // To the till the sale is still on its way.
        backend().faultAfterHandling("PUT", QStringLiteral("/receipts/transactions"), BackendResponse::hang(), 1);
        m_bloc->add(PayReceipt{{ReceiptPayment(ReceiptPaymentData{{}, {}, ReceiptPayment::cash, 15, {}})}, 20});
        // A hanging request has already been handled, so from here on the sale is booked although
        // the till does not know it.
        QTRY_COMPARE(backend().hangingCount(), 1);
        m_bloc->close();
        QTRY_COMPARE(closingWorkRunning(), 0);
        // The connection breaks after the till has closed. The late failure must not make it
        // cancel the receipt or drop the note.
        backend().releaseHanging(BackendResponse::dropConnection());
        runUntilIdle();
        QCOMPARE(receiptState(number), QStringLiteral("FINISHED"));
        QVERIFY(m_env->keyStore().values().contains(ApiCashRegisterRepository::activeTransactionKey));

        // The check for a transaction left behind is done once per run, so it is reset to let a
        // second repository play the next program start.
        ApiCashRegisterRepository::resetInterruptedTransactionCheckForTests();
        ApiCashRegisterRepository nextRun(m_env->api());
        // Handed back as booked, for the till to tell that its receipt never printed.
        const std::optional<Receipt> left = await(nextRun.cancelInterruptedTransaction());
        QVERIFY(left.has_value());
        QCOMPARE(left->receiptNumber, number);
        QCOMPARE(left->transactionState, QStringLiteral("FINISHED"));
        // Looks at the requests of both runs: a cancellation would show up as a PUT with another
        // state.
        for (const BackendRequest &request : backend().requests("PUT", QStringLiteral("/receipts/transactions")))
            QCOMPARE(request.queryValue(QStringLiteral("state")), QStringLiteral("FINISHED"));
        QCOMPARE(receiptState(number), QStringLiteral("FINISHED"));
        // The note goes once the backend has settled the question; otherwise a later start would
        // report the same sale again.
        QVERIFY(!m_env->keyStore().values().contains(ApiCashRegisterRepository::activeTransactionKey));
    }

    // The booking's answer is lost: the till asks the backend. Booked, the sale goes on as booked (its
    // cart empties, nothing is sent again or cancelled); not booked, the cart stays with the failure told
    // and the next payment books it.
    void aBookingWhoseAnswerWasLostAsksTheBackend_data()
    {
        QTest::addColumn<bool>("booked");
        QTest::newRow("booked, its answer lost") << true;
        QTest::newRow("lost before it was booked") << false;
    }
    void aBookingWhoseAnswerWasLostAsksTheBackend()
    {
        QFETCH(bool, booked);
        openTill(false);
        const QString number = state().activeTransaction->receiptNumber;
        const auto receiptState = [this, &number] {
            return QString::fromStdString(
                backend().record(QStringLiteral("receipts"), number).value()["transaction_state"].get<std::string>());
        };
        // Both faults look the same to the till, a broken connection. The first lets the backend
        // handle the request before dropping it, the second drops it in place of handling.
        if (booked)
            backend().faultAfterHandling("PUT", QStringLiteral("/receipts/transactions"),
                                         BackendResponse::dropConnection(), 1);
        else
            backend().respond("PUT", QStringLiteral("/receipts/transactions"), BackendResponse::dropConnection(), 1);
        const PayReceipt cash{{ReceiptPayment(ReceiptPaymentData{{}, {}, ReceiptPayment::cash, 15, {}})}, 20};
        m_bloc->add(cash);
        // Waits for the end of the booking and not for an empty cart, because in the second row
        // the cart stays full.
        QTRY_VERIFY(!m_bloc->bookingReceipt());
        // One question about this receipt is enough to decide between the two outcomes.
        QCOMPARE(backend().requestCount("GET", QStringLiteral("/receipts/") + number), 1);
        if (booked) {
            QVERIFY(state().receiptPositions.isEmpty());
            QVERIFY(!state().activeTransaction);
            QCOMPARE(receiptState(), QStringLiteral("FINISHED"));
            QCOMPARE(finishes().size(), 1);
            for (const BackendRequest &request : backend().requests("PUT", QStringLiteral("/receipts/transactions")))
                QCOMPARE(request.queryValue(QStringLiteral("state")), QStringLiteral("FINISHED"));
            return;
        }
        QCOMPARE(state().message.value_or(QString()),
                 QStringLiteral("Fehler beim Abschließen des Belegs: Die Verbindung zum Server brach ab, bevor er "
                                "antwortete. Der Beleg wurde nicht gebucht."));
        QCOMPARE(state().receiptPositions.size(), 2);
        // The same transaction is still open at the backend, so the retry finishes it under its
        // old number instead of starting another.
        QCOMPARE(state().activeTransaction->receiptNumber, number);
        QCOMPARE(receiptState(), QStringLiteral("ACTIVE"));
        m_bloc->add(cash);
        QTRY_COMPARE(receiptState(), QStringLiteral("FINISHED"));
        QTRY_VERIFY(state().receiptPositions.isEmpty());
    }

    void aRefusedFinishKeepsTheSaleAndTheRetryDoesNotChargeAgain()
    {
        openTill(true);
        // Refuses one finish and lets the following one through, so the retry needs no further
        // set-up.
        const int refusal = backend().respond("PUT", QStringLiteral("/receipts/transactions"),
                                              BackendResponse::error(500, QStringLiteral("TSE nicht erreichbar")), 1);
        Q_UNUSED(refusal);
        m_bloc->add(StartCardPayment{});
        QTRY_COMPARE(state().zvtStatus, std::optional<ZvtStatus>(ZvtStatus::waiting));
        // The card is charged from here on, while the booking that follows is refused. The cart
        // and the transaction have to survive that.
        m_terminal->callbacks.onPaymentSuccess();
        QTRY_COMPARE(state().status, PosStatus::error);
        QCOMPARE(state().receiptPositions.size(), 2);
        QVERIFY(state().activeTransaction.has_value());
        QVERIFY(finishes().size() == 1);

        // The till still holds the approved payment, so the same event now goes straight to the
        // booking and the terminal is not asked again.
        m_bloc->add(StartCardPayment{});
        QTRY_COMPARE(finishes().size(), 2);
        QTRY_VERIFY(state().receiptPositions.isEmpty());
        QCOMPARE(m_script->calls.filter(QStringLiteral("zvtPayment")).size(), 1);
        // The second request has to carry the card payment from the first attempt, although no new
        // authorisation took place.
        const Json sent = finishes().last().json();
        QCOMPARE(sent["payments"].size(), std::size_t(1));
        QCOMPARE(sent["payments"][0]["payment_type"].get<std::string>(), std::string("NON_CASH"));
        QCOMPARE(sent["payments"][0]["amount"].get<double>(), 15.0);
    }
};

MORVANTIS_GUILESS_TEST(PosPaymentBackendTest)
#include "pos_payment_backend_test.moc"
