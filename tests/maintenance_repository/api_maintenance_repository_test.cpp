#include <QTest>

#include "api_repository/record_parsing.h"
#include "customer_repository/entities/customer_entity.h"
#include "maintenance_repository/api_maintenance_repository.h"
#include "support/api_test_environment.h"
#include "support/repository_test_helpers.h"
#include "support/test_main.h"

namespace {

Json maintenanceJson(const char *id, const char *serial)
{
    return {{"maintenance_id", id},
            {"customer", {{"customer_number", "K-7"}, {"last_name", "Weber"}}},
            {"device", nullptr},
            {"serial_number", serial},
            {"first_maintenance", "2025-01-01T00:00:00.000Z"},
            {"repeat_interval", 365.9},
            {"last_maintenance", "2026-01-01T00:00:00.000Z"},
            {"automatic_notification", true}};
}

} // namespace

class ApiMaintenanceRepositoryTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ApiTestEnvironment> m_env;
    std::unique_ptr<ApiMaintenanceRepository> m_repository;

    TestBackend &backend() { return m_env->backend(); }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        m_env->signIn();
        backend().seedMany(QStringLiteral("maintenances"),
                           {maintenanceJson("w1", "SN-1"), maintenanceJson("w2", "SN-2")});
        m_repository = std::make_unique<ApiMaintenanceRepository>(m_env->api());
    }

    void cleanup()
    {
        m_repository.reset();
        m_env.reset();
    }

    void queryAndSingleRead()
    {
        const auto [count, page] = await(m_repository->queryMaintenances(QStringLiteral("SN-2"), 0));
        QCOMPARE(count, qint64(1));
        QCOMPARE(page.first().repeatTime, 365);
        QCOMPARE(sentQuery(onlyRequest(backend(), "GET", QStringLiteral("/maintenances"))),
                 QStringLiteral("take=25&skip=0&all=SN-2"));
        const Maintenance single = await(m_repository->getMaintenanceById(QStringLiteral("w1")));
        QCOMPARE(single.nextMaintenance(), QDateTime(QDate(2027, 1, 1), QTime(0, 0), Qt::UTC));
    }

    void aContractWithoutLastMaintenanceFailsThePage()
    {
        Json broken = maintenanceJson("w3", "SN-3");
        broken.erase("last_maintenance");
        backend().seed(QStringLiteral("maintenances"), broken);
        QVERIFY(failureText<RecordParseError>(m_repository->queryMaintenances(QString(), 0))
                    .startsWith(QStringLiteral("Failed to parse maintenance data: ")));
    }

    void writesKeepTheCustomerAndGoToTheLoadedId()
    {
        const Maintenance loaded = await(m_repository->getMaintenanceById(QStringLiteral("w1")));
        Maintenance edited = loaded;
        edited.maintenanceId = QStringLiteral("w9");
        edited.serialNumber = QStringLiteral("  SN-1b ");
        const Maintenance stored = await(m_repository->updateMaintenance(loaded, edited));
        QCOMPARE(stored.serialNumber, QStringLiteral("SN-1b"));
        const Json body = onlyRequest(backend(), "PUT", QStringLiteral("/maintenances/w1")).json();
        // The customer goes out in the customer record's own wire form.
        QCOMPARE(jsonText(body["customer"]), jsonText(loaded.customer->toEntity().toJson()));
        QCOMPARE(jsonText(body["customer"]["last_name"]), QStringLiteral(R"("Weber")"));
        QCOMPARE(jsonText(body["repeat_interval"]), QStringLiteral("365"));

        edited.maintenanceId.clear();
        const Maintenance created = await(m_repository->createMaintenance(edited));
        QVERIFY(!onlyRequest(backend(), "POST", QStringLiteral("/maintenances")).json().contains("maintenance_id"));
        await(m_repository->deleteMaintenance(created));
        QCOMPARE(backend().requestCount("DELETE", QStringLiteral("/maintenances/") + created.maintenanceId), 1);
    }

    void liveContractsArriveAndUnreadableOnesAreLogged()
    {
        const TopicMessage message =
            expectLiveRecord(*m_env, m_repository->maintenance(), QStringLiteral("maintenances"),
                             maintenanceJson("w8", "SN-8"), QStringLiteral("Failed to parse maintenance update"));
        QCOMPARE(message.record<Maintenance>().serialNumber, QStringLiteral("SN-8"));
    }
};

MORVANTIS_GUILESS_TEST(ApiMaintenanceRepositoryTest)
#include "api_maintenance_repository_test.moc"
