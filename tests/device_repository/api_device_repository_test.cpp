#include <QFileInfo>
#include <QTest>

#include "api_repository/api_error.h"
#include "api_repository/record_parsing.h"
#include "device_repository/api_device_repository.h"
#include "support/api_test_environment.h"
#include "support/repository_test_helpers.h"
#include "support/test_main.h"

namespace {

Json deviceJson(const char *id, const char *group, const char *model, Json manufacturer)
{
    return {{"group_name", group}, {"manufacturer", std::move(manufacturer)},
            {"model", model},      {"error_prices", Json::array()},
            {"tags", nullptr},     {"image_url", nullptr},
            {"device_id", id}};
}

Json manufacturerJson(const char *id, const char *name)
{
    return {{"name", name}, {"image_url", nullptr}, {"manufacturer_id", id}};
}

Device newDevice(const QString &manufacturer)
{
    Device device;
    device.group = QStringLiteral("Smartphone");
    device.model = QStringLiteral("X1");
    device.manufacturer.name = manufacturer;
    return device;
}

} // namespace

class ApiDeviceRepositoryTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ApiTestEnvironment> m_env;
    std::unique_ptr<ApiDeviceRepository> m_repository;

    TestBackend &backend() { return m_env->backend(); }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        m_env->signIn();
        // The backend's search is fuzzy: "Apple" finds "Apple Refurb" first.
        backend().seedMany(QStringLiteral("manufacturers"),
                           {manufacturerJson("m1", "Apple Refurb"), manufacturerJson("m2", "Apple")});
        backend().seedMany(QStringLiteral("devices"),
                           {deviceJson("d1", "Zubehör", "Hülle", manufacturerJson("m2", "Apple")),
                            deviceJson("d2", "apple watch", "S9", manufacturerJson("m2", "Apple")),
                            deviceJson("d3", "Smartphone", "iPhone 15", manufacturerJson("m2", "Apple"))});
        m_repository = std::make_unique<ApiDeviceRepository>(m_env->api());
    }

    void cleanup()
    {
        m_repository.reset();
        m_env.reset();
    }

    void queryAsksWithoutRelations()
    {
        const auto page = await(m_repository->queryDevices(QStringLiteral("iPhone 15"), 25));
        QCOMPARE(sentQuery(onlyRequest(backend(), "GET", QStringLiteral("/devices"))),
                 QStringLiteral("take=25&skip=25&all=iPhone%2015&relations=false"));
        QCOMPARE(page.first, qint64(1));
    }

    void oneMalformedDeviceFailsTheWholeQuery()
    {
        Json broken = deviceJson("d4", "Tablet", "T1", manufacturerJson("m2", "Apple"));
        broken["manufacturer"].erase("manufacturer_id");
        backend().seed(QStringLiteral("devices"), broken);
        const QString text = failureText<RecordParseError>(m_repository->queryDevices(QString()));
        QVERIFY2(text.startsWith(QStringLiteral("Failed to parse device data: ")), qPrintable(text));
    }

    void singleReadsEncodeTheId()
    {
        backend().seed(QStringLiteral("devices"), deviceJson("a/b", "Tablet", "T1", manufacturerJson("m2", "Apple")));
        QCOMPARE(await(m_repository->getDeviceById(QStringLiteral("a/b"))).model, QStringLiteral("T1"));
    }

    // A fuzzy hit must not become the device's manufacturer.
    void createTakesTheManufacturerOfExactlyThatName()
    {
        const Device created = await(m_repository->createDevice(newDevice(QStringLiteral("Apple"))));
        QCOMPARE(created.manufacturer.manufacturerId, QStringLiteral("m2"));
        const BackendRequest search = onlyRequest(backend(), "GET", QStringLiteral("/manufacturers"));
        QCOMPARE(sentQuery(search), QStringLiteral("take=25&skip=0&all=Apple"));
        const Json body = onlyRequest(backend(), "POST", QStringLiteral("/devices")).json();
        QCOMPARE(jsonText(body["manufacturer"]), jsonText(manufacturerJson("m2", "Apple")));
        QVERIFY(!body.contains("device_id"));
    }

    void anUnknownManufacturerIsSentWithoutIdForTheBackendToCreate()
    {
        const Device created = await(m_repository->createDevice(newDevice(QStringLiteral("Appl"))));
        QVERIFY(!onlyRequest(backend(), "POST", QStringLiteral("/devices"))
                     .json()["manufacturer"]
                     .contains("manufacturer_id"));
        QVERIFY(!created.manufacturer.manufacturerId.isEmpty());
        QCOMPARE(created.manufacturer.name, QStringLiteral("Appl"));
    }

    void aFailedManufacturerSearchStoresNothing()
    {
        backend().respond("GET", QStringLiteral("/manufacturers"),
                          BackendResponse::error(500, QStringLiteral("kaputt")));
        failureText<UnknownError>(m_repository->createDevice(newDevice(QStringLiteral("Apple"))));
        QCOMPARE(backend().requestCount("POST", QStringLiteral("/devices")), 0);
    }

    void updateKeepsTheLoadedManufacturerWhileItsNameIsUnchanged()
    {
        const Device loaded = await(m_repository->getDeviceById(QStringLiteral("d3")));
        Device edited = loaded;
        edited.model = QStringLiteral("iPhone 15 Pro");
        edited.manufacturer.imageUrl = QStringLiteral("https://cdn.example/logo.png");
        const Device stored = await(m_repository->updateDevice(edited, loaded));
        QCOMPARE(stored.model, QStringLiteral("iPhone 15 Pro"));
        QCOMPARE(stored.manufacturer, loaded.manufacturer);
        QCOMPARE(backend().requestCount("GET", QStringLiteral("/manufacturers")), 0);

        edited.deviceId = QStringLiteral("d9");
        edited.manufacturer = Manufacturer{QStringLiteral("Apple Refurb"), {}, {}};
        await(m_repository->updateDevice(edited, loaded));
        const QList<BackendRequest> puts = backend().requests("PUT", QStringLiteral("/devices/d3"));
        QCOMPARE(puts.size(), 2);
        QCOMPARE(jsonText(puts[1].json()["manufacturer"]["manufacturer_id"]), QStringLiteral("\"m1\""));
    }

    void groupsAreListedAndPublicGroupsSortedByCharacterCode()
    {
        QCOMPARE(await(m_repository->listDeviceGroups()),
                 (QStringList{QStringLiteral("Zubehör"), QStringLiteral("apple watch"), QStringLiteral("Smartphone")}));
        QCOMPARE(sentQuery(backend().requests("GET", QStringLiteral("/devices/groups")).first()),
                 QStringLiteral("group_name="));
        await(m_repository->listDeviceGroups(QStringLiteral("Zube hör")));
        QCOMPARE(backend()
                     .requests("GET", QStringLiteral("/devices/groups"))
                     .last()
                     .queryValue(QStringLiteral("group_name")),
                 QStringLiteral("Zube hör"));

        QCOMPARE(await(m_repository->listPublicDeviceGroups(7)),
                 (QStringList{QStringLiteral("Smartphone"), QStringLiteral("Zubehör"), QStringLiteral("apple watch")}));
    }

    void aGroupAnswerWithoutNamesFails()
    {
        backend().respond("GET", QStringLiteral("/devices/groups"), BackendResponse::json({{"groups", {"A"}}}));
        QVERIFY(failureText<RecordParseError>(m_repository->listDeviceGroups())
                    .startsWith(QStringLiteral("Failed to parse group names: ")));
    }

    void publicDevicesOfAGroup()
    {
        const QList<Device> devices = await(m_repository->listPublicDevicesByGroup(7, QStringLiteral("apple watch")));
        QCOMPARE(devices.size(), 1);
        QCOMPARE(sentQuery(onlyRequest(backend(), "GET", QStringLiteral("/devices/public/7"))),
                 QStringLiteral("group=apple%20watch"));
    }

    void manufacturersWithoutCountAskForAll()
    {
        const auto page = await(m_repository->queryManufacturers(QString(), std::nullopt));
        QCOMPARE(page.first, qint64(2));
        QCOMPARE(sentQuery(onlyRequest(backend(), "GET", QStringLiteral("/manufacturers"))),
                 QStringLiteral("skip=0&all="));
    }

    void manufacturerUpdatesGoToTheLoadedId()
    {
        const Manufacturer loaded{QStringLiteral("Apple"), {}, QStringLiteral("m2")};
        const Manufacturer stored = await(m_repository->updateManufacturer(
            loaded, {QStringLiteral("Apple"), QStringLiteral("https://cdn.example/apple.png"), QStringLiteral("m2")}));
        QCOMPARE(stored.imageUrl, QStringLiteral("https://cdn.example/apple.png"));
        QCOMPARE(backend().requestCount("PUT", QStringLiteral("/manufacturers/m2")), 1);
    }

    void csvExportSavesPrivateThenBusinessPrices()
    {
        await(m_repository->downloadCsv());
        const QList<BackendRequest> exports = backend().requests("GET", QStringLiteral("/exports/csv/device"));
        QCOMPARE(exports.size(), 2);
        QCOMPARE(sentQuery(exports[0]), QStringLiteral("b2c=true"));
        QCOMPARE(sentQuery(exports[1]), QStringLiteral("b2c=false"));
    }

    void deleteUsesTheDeviceId()
    {
        Device device = newDevice(QStringLiteral("Apple"));
        device.deviceId = QStringLiteral("d1");
        await(m_repository->deleteDevice(device));
        QCOMPARE(backend().requestCount("DELETE", QStringLiteral("/devices/d1")), 1);
    }

    void liveDevicesArriveAndUnreadableOnesAreLogged()
    {
        const TopicMessage message = expectLiveRecord(*m_env, m_repository->device(), QStringLiteral("devices"),
                                                      deviceJson("d7", "Tablet", "T7", manufacturerJson("m2", "Apple")),
                                                      QStringLiteral("Failed to parse device update"));
        QCOMPARE(message.record<Device>().deviceId, QStringLiteral("d7"));
    }
};

MORVANTIS_GUILESS_TEST(ApiDeviceRepositoryTest)
#include "api_device_repository_test.moc"
