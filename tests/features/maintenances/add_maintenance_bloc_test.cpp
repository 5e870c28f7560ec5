// The maintenance editor's holder against the test backend: loading, the dates and the cycle, saves,
// the reminder and the label.

#include <QTest>

#include "customer_repository/api_customer_repository.h"
#include "customer_repository/entities/customer_entity.h"
#include "device_repository/api_device_repository.h"
#include "device_repository/entities/device_entity.h"
#include "features/maintenances/blocs/add_maintenance_bloc.h"
#include "features/maintenances/blocs/maintenance_reminder.h"
#include "features/maintenances/maintenance_test_records.h"
#include "job_repository/api_job_repository.h"
#include "maintenance_repository/api_maintenance_repository.h"
#include "support/api_test_environment.h"
#include "support/await.h"
#include "support/run_until_idle.h"
#include "support/started_requests.h"
#include "support/test_main.h"

using namespace maintenances;

namespace {

QDateTime editorAt(int year, int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

} // namespace

class AddMaintenanceBlocTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ApiTestEnvironment> m_env;
    const QDateTime m_now = editorAt(2025, 5, 1, 10);
    QList<std::pair<Maintenance, Customer>> m_reminders;
    std::optional<QString> m_reminderFailure;

    std::unique_ptr<AddMaintenanceBloc> makeBloc(std::optional<Maintenance> maintenance = {},
                                                 std::optional<QString> id = {})
    {
        auto api = m_env->api();
        AddMaintenanceBloc::Repositories repositories{
            std::make_shared<ApiCustomerRepository>(api), std::make_shared<ApiDeviceRepository>(api),
            std::make_shared<ApiJobRepository>(api), std::make_shared<ApiMaintenanceRepository>(api)};
        return std::make_unique<AddMaintenanceBloc>(
            std::move(maintenance), std::move(id), repositories, [this] { return m_now; },
            [this](Maintenance maintenance, Customer customer, Shop) -> QCoro::Task<void> {
                if (m_reminderFailure)
                    throw std::runtime_error(m_reminderFailure->toStdString());
                m_reminders.append({maintenance, customer});
                co_return;
            });
    }

    static Customer customer() { return Customer::fromEntity(CustomerEntity::fromJson(maintenanceTestCustomer())); }
    static Device device() { return Device::fromEntity(DeviceEntity::fromJson(maintenanceTestDevice())); }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        m_env->signIn();
        m_env->backend().seed(QStringLiteral("customers"), maintenanceTestCustomer());
        m_env->backend().seed(QStringLiteral("devices"), maintenanceTestDevice());
        m_reminders.clear();
        m_reminderFailure.reset();
    }
    void cleanup() { m_env.reset(); }

    void aNewContractFromAJobTakesItsCustomerDeviceAndSerial()
    {
        auto bloc = makeBloc();
        bloc->add(LoadMaintenanceInfo{customer(), device(), QStringLiteral("IMEI-1")});
        QTRY_COMPARE(bloc->state().status, AddMaintenanceStatus::loaded);
        const AddMaintenanceState &state = bloc->state();
        QCOMPARE(state.customer, customer());
        QCOMPARE(state.inputs.customer->text(), customer().toString());
        QCOMPARE(state.inputs.device->text(), device().toString());
        QCOMPARE(state.inputs.serialNumber->text(), QStringLiteral("IMEI-1"));
        QCOMPARE(state.inputs.cycle->text(), QStringLiteral("365"));
        QCOMPARE(state.lastMaintenance, m_now);
        QCOMPARE(state.nextMaintenance, editorAt(2026, 5, 1, 10));
    }

    void aStoredContractLoadsByIdWithFreshCustomerAndDevice()
    {
        m_env->backend().seed(QStringLiteral("maintenances"), maintenanceTestRecord("m1", "2025-05-01T10:00:00", 180));
        auto bloc = makeBloc(std::nullopt, QStringLiteral("m1"));
        bloc->add(LoadMaintenanceInfo{});
        QTRY_COMPARE(bloc->state().status, AddMaintenanceStatus::loaded);
        QCOMPARE(bloc->state().maintenance->maintenanceId, QStringLiteral("m1"));
        QCOMPARE(bloc->state().inputs.cycle->text(), QStringLiteral("180"));
        // 180 calendar days after 1 May 2025, over the change to winter time.
        QCOMPARE(bloc->state().nextMaintenance.date(), QDate(2025, 10, 28));
        QVERIFY(bloc->state().notifyCustomer);
        QCOMPARE(bloc->state().customer, customer());
        QCOMPARE(m_env->backend().requests("GET", QStringLiteral("/customers/10001")).size(), 1);
        QCOMPARE(m_env->backend().requests("GET", QStringLiteral("/devices/1")).size(), 1);
    }

    void aMissingContractIsAnErrorNotAnEmptyForm()
    {
        auto bloc = makeBloc(std::nullopt, QStringLiteral("gibt-es-nicht"));
        bloc->add(LoadMaintenanceInfo{});
        QTRY_COMPARE(bloc->state().status, AddMaintenanceStatus::error);
        QVERIFY(bloc->state().messageOverride);
        QVERIFY(bloc->state().message->startsWith(QStringLiteral("Fehler beim Laden der Wartung ")));
        QVERIFY(!bloc->state().maintenance);
    }

    void aContractThatFailedToLoadIsNotCreatedBySaving()
    {
        auto bloc = makeBloc(std::nullopt, QStringLiteral("gibt-es-nicht"));
        bloc->add(LoadMaintenanceInfo{});
        QTRY_COMPARE(bloc->state().status, AddMaintenanceStatus::error);
        // The page still shows the form; filled in and saved, it would store a new contract.
        bloc->add(maintenance_editor::ChangeData{.customer = customer(), .device = device()});
        bloc->add(AddMaintenance{});
        QTRY_COMPARE(bloc->state().status, AddMaintenanceStatus::error);
        QCOMPARE(bloc->state().message, QStringLiteral("Es ist keine gespeicherte Wartung geladen"));
        QCOMPARE(startedRequests(*m_env, QStringLiteral("post"), QStringLiteral("/maintenances")), 0);
    }

    void theCycleFollowsThePickedDates_data()
    {
        QTest::addColumn<QDateTime>("last");
        QTest::addColumn<QDateTime>("next");
        QTest::addColumn<QString>("cycle");
        QTest::newRow("a year picked in the afternoon")
            << editorAt(2025, 3, 1, 14, 30) << editorAt(2026, 3, 1, 0) << QStringLiteral("365");
        QTest::newRow("a year picked at midnight")
            << editorAt(2025, 3, 1, 0) << editorAt(2026, 3, 1, 0) << QStringLiteral("365");
        QTest::newRow("ten days before") << editorAt(2025, 3, 11, 0) << editorAt(2025, 3, 1, 0)
                                         << QStringLiteral("-10");
    }
    void theCycleFollowsThePickedDates()
    {
        QFETCH(QDateTime, last);
        QFETCH(QDateTime, next);
        QFETCH(QString, cycle);
        auto bloc = makeBloc();
        bloc->add(maintenance_editor::ChangeData{.lastMaintenance = last});
        bloc->add(maintenance_editor::ChangeData{.nextMaintenance = next});
        QCOMPARE(bloc->state().inputs.cycle->text(), cycle);
        QCOMPARE(bloc->state().nextMaintenance, next);
    }

    void aPickedLastDateMovesTheNextByTheCycle()
    {
        auto bloc = makeBloc();
        bloc->state().inputs.cycle->setText(QStringLiteral("180"));
        bloc->add(maintenance_editor::ChangeData{.lastMaintenance = editorAt(2025, 5, 1, 10)});
        QCOMPARE(bloc->state().nextMaintenance, editorAt(2025, 10, 28, 10));
        bloc->state().inputs.cycle->setText(QStringLiteral("abc"));
        bloc->add(maintenance_editor::ChangeData{.lastMaintenance = editorAt(2025, 6, 1, 10)});
        QCOMPARE(bloc->state().nextMaintenance, editorAt(2025, 6, 1, 10));
        bloc->add(maintenance_editor::ChangeData{.cycle = 30});
        QCOMPARE(bloc->state().nextMaintenance, editorAt(2025, 7, 1, 10));
        bloc->add(maintenance_editor::ChangeData{.customer = OptionalChange<Customer>(customer())});
        QCOMPARE(bloc->state().customer, customer());
        bloc->add(maintenance_editor::ChangeData{.device = OptionalChange<Device>(device())});
        QCOMPARE(bloc->state().customer, customer()); // kept
        bloc->add(maintenance_editor::ChangeData{.customer = OptionalChange<Customer>(cleared)});
        QVERIFY(!bloc->state().customer);
        QCOMPARE(bloc->state().device, device());
    }

    void savingCreatesOnceThenUpdatesTheStoredContract()
    {
        auto bloc = makeBloc();
        bloc->add(LoadMaintenanceInfo{customer(), device(), QStringLiteral(" IMEI-1 ")});
        QTRY_COMPARE(bloc->state().status, AddMaintenanceStatus::loaded);
        bloc->add(AddMaintenance{});
        QTRY_COMPARE(bloc->state().status, AddMaintenanceStatus::saved);
        const QList<BackendRequest> posts = m_env->backend().requests("POST", QStringLiteral("/maintenances"));
        QCOMPARE(posts.size(), 1);
        const Json body = posts.first().json();
        QVERIFY(!body.contains("maintenance_id"));
        QVERIFY(body["first_maintenance"] == body["last_maintenance"]);
        QCOMPARE(body["repeat_interval"].get<int>(), 365);
        QCOMPARE(body["serial_number"].get<std::string>(), std::string("IMEI-1"));
        const QString id = bloc->state().maintenance->maintenanceId;
        QVERIFY(!id.isEmpty());

        bloc->state().inputs.cycle->setText(QStringLiteral("90"));
        bloc->add(AddMaintenance{}); // the page sends this while it still thinks the contract is new
        QTRY_COMPARE(m_env->backend().requests("PUT", QStringLiteral("/maintenances/") + id).size(), 1);
        QTRY_COMPARE(bloc->state().status, AddMaintenanceStatus::saved);
        QCOMPARE(m_env->backend().requests("POST", QStringLiteral("/maintenances")).size(), 1);
    }

    void aCycleBelowOneOrAMissingCustomerIsRefused_data()
    {
        QTest::addColumn<QString>("cycle");
        QTest::addColumn<bool>("withCustomer");
        QTest::addColumn<QString>("message");
        QTest::newRow("zero days") << QStringLiteral("0") << true
                                   << QStringLiteral("Der Wartungszyklus muss mindestens 1 Tag betragen");
        QTest::newRow("negative") << QStringLiteral("-9") << true
                                  << QStringLiteral("Der Wartungszyklus muss mindestens 1 Tag betragen");
        QTest::newRow("no customer") << QStringLiteral("365") << false
                                     << QStringLiteral("Es muss ein Kunde ausgewählt werden");
    }
    void aCycleBelowOneOrAMissingCustomerIsRefused()
    {
        QFETCH(QString, cycle);
        QFETCH(bool, withCustomer);
        QFETCH(QString, message);
        auto bloc = makeBloc();
        bloc->add(LoadMaintenanceInfo{withCustomer ? std::optional(customer()) : std::nullopt, device(), {}});
        QTRY_COMPARE(bloc->state().status, AddMaintenanceStatus::loaded);
        bloc->add(maintenance_editor::ChangeData{.device = OptionalChange<Device>(device())});
        bloc->state().inputs.cycle->setText(cycle);
        bloc->add(AddMaintenance{});
        QTRY_COMPARE(bloc->state().status, AddMaintenanceStatus::error);
        QCOMPARE(bloc->state().message, message);
        QVERIFY(!bloc->state().messageOverride);
        QCOMPARE(m_env->backend().requests("POST", QStringLiteral("/maintenances")).size(), 0);
    }

    void theReminderGoesOutWithTheShownDeviceOrFails()
    {
        m_env->backend().seed(QStringLiteral("maintenances"), maintenanceTestRecord("m1", "2025-05-01T10:00:00", 180));
        auto bloc = makeBloc(std::nullopt, QStringLiteral("m1"));
        bloc->add(LoadMaintenanceInfo{});
        QTRY_COMPARE(bloc->state().status, AddMaintenanceStatus::loaded);
        bloc->add(SendMaintenanceEmail{Shop{}});
        QTRY_COMPARE(bloc->state().status, AddMaintenanceStatus::sendEmail);
        QCOMPARE(m_reminders.size(), 1);
        QCOMPARE(m_reminders.first().second.email, QStringLiteral("j.mueller@example.de"));

        m_reminderFailure = QStringLiteral("Verbindung abgelehnt");
        bloc->add(SendMaintenanceEmail{Shop{}});
        QTRY_COMPARE(bloc->state().status, AddMaintenanceStatus::error);
        QCOMPARE(bloc->state().message, QStringLiteral("Fehler beim Versenden der E-Mail (Verbindung abgelehnt)"));
        QVERIFY(bloc->state().messageOverride);
    }

    void theShopsReminderNeedsAMailServerAndAnAddress()
    {
        Maintenance maintenance;
        maintenance.lastMaintenance = editorAt(2025, 5, 1, 10);
        maintenance.repeatTime = 180;
        Shop shop;
        shop.name = QStringLiteral("Handyklinik Mitte");
        const auto noServer = awaitFailure(sendMaintenanceReminder(maintenance, customer(), shop));
        QVERIFY(noServer);
        ShopSmtp smtp;
        smtp.host = QStringLiteral("127.0.0.1");
        smtp.port = 1;
        shop.shopSmtp = smtp;
        Customer withoutMail = customer();
        withoutMail.email.clear();
        QVERIFY(awaitFailure(sendMaintenanceReminder(maintenance, withoutMail, shop)));
        QVERIFY(maintenanceReminderBody(maintenance, customer(), shop).contains(QStringLiteral("28.10.2025")));
    }

    void theLabelEndsTheBusyState()
    {
        auto bloc = makeBloc();
        bloc->add(GenerateMaintenanceLable{});
        QTRY_COMPARE(bloc->state().status, AddMaintenanceStatus::error);
        QVERIFY(bloc->state().message->startsWith(QStringLiteral("Fehler beim Erstellen des Etiketts (")));
        QVERIFY(bloc->state().messageOverride);
    }

    void theHistoryLoadsOncePerShowing()
    {
        m_env->backend().seed(QStringLiteral("maintenances"), maintenanceTestRecord("m1", "2025-05-01T10:00:00", 180));
        auto bloc = makeBloc(std::nullopt, QStringLiteral("m1"));
        bloc->add(LoadMaintenanceInfo{});
        QTRY_COMPARE(bloc->state().status, AddMaintenanceStatus::loaded);
        bloc->add(ToggleMaintenanceJobHistory{});
        QTRY_VERIFY(bloc->state().maintenanceJobHistory.has_value());
        const QList<BackendRequest> sent = m_env->backend().requests("GET", QStringLiteral("/jobs"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().queryValue(QStringLiteral("maintenance_id")), QStringLiteral("m1"));
        bloc->add(ToggleMaintenanceJobHistory{});
        bloc->add(ToggleMaintenanceJobHistory{});
        runUntilIdle();
        QCOMPARE(startedRequests(*m_env, QStringLiteral("get"), QStringLiteral("/jobs")), 1);
        QCOMPARE(m_env->backend().requests("GET", QStringLiteral("/jobs")).size(), 1);
    }
};

MORVANTIS_TEST(AddMaintenanceBlocTest)
#include "add_maintenance_bloc_test.moc"
