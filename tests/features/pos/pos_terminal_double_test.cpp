#include <QTest>

#include "bought_device_repository/api_bought_device_repository.h"
#include "cash_register_repository/api_cash_register_repository.h"
#include "cash_register_repository/device_keys.h"
#include "core/local_cache.h"
#include "core/storage/in_memory_key_store.h"
#include "features/pos/blocs/pos_bloc.h"
#include "features/pos/blocs/tcp_zvt_service.h"
#include "features/pos/fake_till_repositories.h"
#include "part_repository/api_part_repository.h"
#include "support/api_test_environment.h"
#include "support/await.h"
#include "support/demo_data.h"
#include "support/routes/till_routes.h"
#include "support/run_until_idle.h"
#include "support/test_main.h"
#include "support/zvt_test_terminal.h"

// The till with the real terminal client against the card terminal double on loopback: what the
// terminal answers decides what the backend books, and nothing else does.
class PosTerminalDoubleTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ApiTestEnvironment> m_env;
    std::unique_ptr<ZvtTestTerminal> m_terminal;
    std::unique_ptr<PosBloc> m_bloc;

    TestBackend &backend() { return m_env->backend(); }
    const PosState &state() const { return m_bloc->state(); }

    QList<BackendRequest> finishes() const
    {
        QList<BackendRequest> found;
        for (const BackendRequest &request : m_env->backend().requests("PUT", QStringLiteral("/receipts/transactions")))
            if (request.queryValue(QStringLiteral("state")) == QStringLiteral("FINISHED"))
                found << request;
        return found;
    }
    int commandsSent(const char *hexPrefix) const
    {
        const QByteArray prefix = ZvtTestTerminal::hex(hexPrefix);
        int count = 0;
        for (const QByteArray &frame : std::as_const(m_terminal->received))
            count += frame.startsWith(prefix) ? 1 : 0;
        return count;
    }

    // A till paired with the double, its day opened, two lines (15.00 €) in the cart.
    void openTillWithCart()
    {
        backend().updateRecord(QStringLiteral("cash-register-clients"), QStringLiteral("kasse-1"),
                               Json{{"zvt_address", "127.0.0.1"}, {"zvt_port", m_terminal->serverPort()}});
        PosBlocEnvironment environment;
        environment.printerProbe = std::make_shared<FakePrinterProbe>();
        ZvtClientOptions options;
        options.password = []() -> QCoro::Task<QString> { co_return QStringLiteral("000000"); };
        environment.zvtServiceFactory = tcpZvtServiceFactory(options);
        m_bloc = std::make_unique<PosBloc>(std::make_shared<ApiBoughtDeviceRepository>(m_env->api()),
                                           std::make_shared<ApiCashRegisterRepository>(m_env->api()),
                                           std::make_shared<ApiPartRepository>(m_env->api()), Shop{}, environment);
        m_bloc->add(PosLogin{});
        QTRY_COMPARE(state().status, PosStatus::loaded);
        m_bloc->add(OpenSession{100});
        QTRY_VERIFY(state().cashDrawerSession.has_value());
        QTRY_COMPARE_WITH_TIMEOUT(state().zvtStatus, std::optional<ZvtStatus>(ZvtStatus::registered), 10000);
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
        QTRY_VERIFY(state().activeTransaction.has_value());
    }

private Q_SLOTS:
    void init()
    {
        cache().clear();
        m_terminal = std::make_unique<ZvtTestTerminal>();
        m_terminal->paymentDelayMs = 200;
        QVERIFY(m_terminal->listenOnLoopback());
        m_env = std::make_unique<ApiTestEnvironment>();
        seedDemoData(backend(), QStringLiteral("Werkstatt!2024"));
        m_env->signIn();
        const QString publicKey = await(DeviceKeys::createPublicKey());
        QCoro::waitFor(m_env->keyStore().write(ApiCashRegisterRepository::deviceIdentifierKey, QStringLiteral("pc-1")));
        seedTill(backend(), QStringLiteral("pc-1"), publicKey);
        ApiCashRegisterRepository::resetInterruptedTransactionCheckForTests();
    }
    void cleanup()
    {
        m_bloc.reset();
        runUntilIdle();
        m_env.reset();
        m_terminal.reset();
    }

    void anApprovedCardIsBookedOnceAsCard()
    {
        openTillWithCart();
        // Two presses before the terminal answers: one authorisation, one booking.
        m_bloc->add(StartCardPayment{});
        m_bloc->add(StartCardPayment{});
        QTRY_COMPARE_WITH_TIMEOUT(finishes().size(), 1, 10000);
        QTRY_VERIFY(state().receiptPositions.isEmpty());
        // Absence check against the terminal: a second booking would follow the terminal's later frames;
        // they have had the time to arrive.
        QTest::qWait(300);
        QCOMPARE(finishes().size(), 1);
        QCOMPARE(commandsSent("06 01"), 1);
        const Json sent = finishes().first().json();
        QCOMPARE(sent["payments"].size(), std::size_t(1));
        QCOMPARE(sent["payments"][0]["payment_type"].get<std::string>(), std::string("NON_CASH"));
        QCOMPARE(sent["payments"][0]["amount"].get<double>(), 15.0);
    }

    void aDeclinedCardShowsItsReasonAndBooksNothing()
    {
        openTillWithCart();
        m_terminal->script(ZvtTestTerminal::hex("06 01"),
                           {.frames = {ZvtTestTerminal::hex("80 00 00"), ZvtTestTerminal::hex("06 1E 01 05")}});
        m_bloc->add(StartCardPayment{});
        QTRY_COMPARE_WITH_TIMEOUT(state().zvtStatus, std::optional<ZvtStatus>(ZvtStatus::paymentFailed), 10000);
        QCOMPARE(state().message, std::optional<QString>(QStringLiteral("Die Karte wurde abgelehnt.")));
        // Absence check against the terminal: a booking would follow the decline; it has had the time to come.
        QTest::qWait(200);
        QVERIFY(finishes().isEmpty());
        QCOMPARE(state().receiptPositions.size(), 2);
    }

    void aTerminalReceiptCopyWithAFullCartBooksNothing()
    {
        openTillWithCart();
        // "Belegkopie (EC-Terminal)": Repeat Receipt, whose completion is no payment.
        m_bloc->add(ReceiptCopy{ReceiptCopyKind::card});
        QTRY_COMPARE_WITH_TIMEOUT(commandsSent("06 20"), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(m_terminal->count(ZvtTestTerminal::hex("80 00 00")) >= 1, 5000);
        // Absence check against the terminal: the copy's completion books nothing; a booking has had the
        // time to come.
        QTest::qWait(400);
        QVERIFY(finishes().isEmpty());
        QCOMPARE(state().receiptPositions.size(), 2);
        QVERIFY(state().zvtStatus != std::optional<ZvtStatus>(ZvtStatus::paymentSuccessful));
    }
};

MORVANTIS_GUILESS_TEST(PosTerminalDoubleTest)
#include "pos_terminal_double_test.moc"
