#include <algorithm>

#include <QTest>

#include "bought_device_repository/api_bought_device_repository.h"
#include "cash_register_repository/api_cash_register_repository.h"
#include "cash_register_repository/device_keys.h"
#include "core/local_cache.h"
#include "core/storage/in_memory_key_store.h"
#include "features/pos/blocs/pos_bloc.h"
#include "features/pos/blocs/receipt_positions_collector.h"
#include "features/pos/fake_till_repositories.h"
#include "part_repository/api_part_repository.h"
#include "support/api_test_environment.h"
#include "support/await.h"
#include "support/demo_data.h"
#include "support/routes/till_routes.h"
#include "support/run_until_idle.h"
#include "support/state_recorder.h"
#include "support/test_main.h"

using namespace pos;

// The till end to end against the test backend: the signed POS login, the drawer session, scans
// resolved by the backend and the fiscal transaction they open and cancel.
class PosBlocBackendTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ApiTestEnvironment> m_env;
    std::unique_ptr<PosBloc> m_bloc;

    TestBackend &backend() { return m_env->backend(); }
    const PosState &state() const { return m_bloc->state(); }
    QString receiptState(const QString &number)
    {
        const auto receipt = backend().record(QStringLiteral("receipts"), number);
        return receipt ? QString::fromStdString((*receipt)["transaction_state"].get<std::string>()) : QString();
    }

private Q_SLOTS:
    void init()
    {
        cache().clear();
        m_env = std::make_unique<ApiTestEnvironment>();
        seedDemoData(backend(), QStringLiteral("Werkstatt!2024"));
        m_env->signIn();
        const QString publicKey = await(DeviceKeys::createPublicKey());
        QCoro::waitFor(m_env->keyStore().write(ApiCashRegisterRepository::deviceIdentifierKey, QStringLiteral("pc-1")));
        seedTill(backend(), QStringLiteral("pc-1"), publicKey);
        ApiCashRegisterRepository::resetInterruptedTransactionCheckForTests();

        PosBlocEnvironment environment;
        environment.printerProbe = std::make_shared<FakePrinterProbe>();
        m_bloc = std::make_unique<PosBloc>(std::make_shared<ApiBoughtDeviceRepository>(m_env->api()),
                                           std::make_shared<ApiCashRegisterRepository>(m_env->api()),
                                           std::make_shared<ApiPartRepository>(m_env->api()), Shop{}, environment);
    }
    void cleanup()
    {
        m_bloc.reset();
        runUntilIdle();
        m_env.reset();
    }

    void sellsOpensAndCancelsAgainstTheBackend()
    {
        StateRecorder recorder(*m_bloc);
        m_bloc->add(PosLogin{});
        QTRY_VERIFY(std::any_of(recorder.states.cbegin(), recorder.states.cend(), [](const PosState &emitted) {
            return emitted.request<ShowCashDrawerOpeningDialog>() != nullptr;
        }));
        QTRY_COMPARE(state().status, PosStatus::loaded);
        QCOMPARE(state().cashRegisterClient->cashRegisterId, QStringLiteral("kasse-1"));
        QTRY_VERIFY(state().parts.has_value() && !state().parts->isEmpty());

        m_bloc->add(OpenSession{120});
        QTRY_VERIFY(state().cashDrawerSession.has_value());
        QCOMPARE(state().cashDrawerSession->openingCash, 120.0);

        m_bloc->add(ScannerInput{QStringLiteral("CBL-USBC-1M")});
        m_bloc->add(ScannerInput{QStringLiteral("DSP00001")});
        QTRY_COMPARE(state().receiptPositions.size(), 2);
        QCOMPARE(state().receiptPositions.at(1).reference, QStringLiteral("DSP00001"));
        const QString number = state().activeTransaction->receiptNumber;
        QCOMPARE(receiptState(number), QStringLiteral("ACTIVE"));
        QCOMPARE(backend().requestCount("POST", QStringLiteral("/receipts/transactions")), 1);

        m_bloc->add(RemoveReceiptPosition{1, true});
        m_bloc->add(RemoveReceiptPosition{0, true});
        QTRY_VERIFY(!state().activeTransaction);
        QCOMPARE(receiptState(number), QStringLiteral("CANCELLED"));
        QVERIFY(!m_env->keyStore().values().contains(ApiCashRegisterRepository::activeTransactionKey));
    }

    void closingTheTillCancelsItsTransaction()
    {
        ReceiptPosition repair;
        repair.quantity = 1;
        repair.name = QStringLiteral("Displaytausch");
        repair.unitPrice = repair.totalPrice = 149;
        repair.taxRate = 19;
        ReceiptPositionCollector::addReceiptPosition(repair);
        m_bloc->add(PosLogin{});
        QTRY_VERIFY(state().activeTransaction.has_value());
        QTRY_COMPARE(state().receiptPositions.size(), 1);
        const QString number = state().activeTransaction->receiptNumber;
        m_bloc->close();
        QTRY_COMPARE(receiptState(number), QStringLiteral("CANCELLED"));
    }
};

MORVANTIS_GUILESS_TEST(PosBlocBackendTest)
#include "pos_bloc_backend_test.moc"
