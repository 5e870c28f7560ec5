// The master-data list holders against the test backend: the requests of a page, the offset rule,
// failures, live reloads and exports, and the storage place list's branches and filter.

#include <QTest>

#include "api_repository/express_api_repository.h"
#include "branch_repository/api_branch_repository.h"
#include "device_repository/api_device_repository.h"
#include "error_repository/api_error_repository.h"
#include "features/master_data/blocs/master_data_list_blocs.h"
#include "features/master_data/blocs/storage_place_bloc.h"
#include "status_repository/api_status_repository.h"
#include "storage_place_repository/api_storage_place_repository.h"
#include "support/api_test_environment.h"
#include "support/run_until_idle.h"
#include "support/state_recorder.h"
#include "support/test_main.h"

using namespace master_data;

namespace {

void seedListErrors(TestBackend &backend, int count)
{
    std::vector<Json> errors;
    for (int i = 1; i <= count; ++i)
        errors.push_back({{"error_index", i}, {"name", "Fehler " + std::to_string(i)}, {"description", ""}});
    backend.seedMany(QStringLiteral("errors"), errors);
}

Json listBranchJson(int number, const char *name)
{
    return {{"branch_number", number}, {"name", name},      {"street", "Torstraße 1"},   {"plz", "10119"},
            {"city", "Berlin"},        {"email", "a@b.de"}, {"telephone_number", "030"}, {"users", Json::array()}};
}

QString listQueryOf(const BackendRequest &request)
{
    return request.query.toString(QUrl::FullyEncoded);
}

} // namespace

class MasterDataListBlocsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ApiTestEnvironment> m_env;

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        m_env->signIn();
        for (const char *collection : {"errors", "devices", "status", "storages", "branches"})
            m_env->backend().clearCollection(QString::fromLatin1(collection));
    }
    void cleanup() { m_env.reset(); }

    void theFirstDeviceLoadAsksForTheFirstPageWithoutSearch()
    {
        DeviceBloc bloc(std::make_shared<ApiDeviceRepository>(m_env->api()),
                        std::make_shared<ApiErrorRepository>(m_env->api()));
        StateRecorder recorder(bloc);
        bloc.add(LoadCatalogPage{});
        QTRY_COMPARE(bloc.state().status, CatalogListStatus::loaded);
        const QList<BackendRequest> requests = m_env->backend().requests("GET", QStringLiteral("/devices"));
        QCOMPARE(requests.size(), 1);
        QCOMPARE(listQueryOf(requests.first()), QStringLiteral("take=25&skip=0&all=&relations=false"));
        QCOMPARE(recorder.states.size(), 1); // the initial state is already the loading one
        QCOMPARE(bloc.state().query, QString());
    }

    void theOffsetStepsBackOnlyBeyondThePreviousTotal_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("sent");
        QTest::newRow("50 of 40 loads 25") << 40 << 50 << 25;
        QTest::newRow("25 of 25 stays") << 25 << 25 << 25;
        QTest::newRow("10 of 3 stays") << 3 << 10 << 10;
        QTest::newRow("negative is 0") << 30 << -25 << 0;
    }
    void theOffsetStepsBackOnlyBeyondThePreviousTotal()
    {
        QFETCH(int, records);
        QFETCH(int, requested);
        QFETCH(int, sent);
        seedListErrors(m_env->backend(), records);
        ErrorBloc bloc(std::make_shared<ApiErrorRepository>(m_env->api()));
        bloc.add(LoadCatalogPage{});
        QTRY_COMPARE(bloc.state().status, CatalogListStatus::loaded);
        QCOMPARE(bloc.state().totalDocumentCount, records);
        m_env->backend().clearRequests();
        bloc.add(LoadCatalogPage{.offset = requested, .query = QString()});
        QTRY_COMPARE(m_env->backend().requestCount("GET", QStringLiteral("/errors")), 1);
        QTRY_COMPARE(bloc.state().status, CatalogListStatus::loaded);
        QCOMPARE(m_env->backend().requests("GET", QStringLiteral("/errors")).first().queryValue(QStringLiteral("skip")),
                 QString::number(sent));
        QCOMPARE(bloc.state().offset, sent);
    }

    void aFailedLoadShowsNoRecordsOnTheFirstPage()
    {
        seedListErrors(m_env->backend(), 30);
        ErrorBloc bloc(std::make_shared<ApiErrorRepository>(m_env->api()));
        bloc.add(LoadCatalogPage{.offset = 25, .query = QStringLiteral("Fehler")});
        QTRY_COMPARE(bloc.state().status, CatalogListStatus::loaded);
        m_env->backend().respond("GET", QStringLiteral("/errors"),
                                 BackendResponse::error(500, QStringLiteral("kaputt")), 1);
        bloc.add(LoadCatalogPage{.offset = 25});
        QTRY_COMPARE(bloc.state().status, CatalogListStatus::error);
        QVERIFY(bloc.state().message->contains(QStringLiteral("kaputt")));
        QVERIFY(!bloc.state().data && !bloc.state().offset && !bloc.state().totalDocumentCount && !bloc.state().query);
        QVERIFY(m_env->logText().contains(QStringLiteral("Fehler beim Laden der Fehler ")));
        // "Neu laden" then asks for the first page without search text.
        bloc.add(LoadCatalogPage{.offset = bloc.state().offset.value_or(0),
                                 .query = bloc.state().query.value_or(QString())});
        QTRY_COMPARE(bloc.state().status, CatalogListStatus::loaded);
        QCOMPARE(listQueryOf(m_env->backend().requests("GET", QStringLiteral("/errors")).last()),
                 QStringLiteral("take=25&skip=0&all="));
    }

    void aTopicMessageReloadsThePageOnScreenUnderItsSearch()
    {
        seedListErrors(m_env->backend(), 80);
        ErrorBloc bloc(std::make_shared<ApiErrorRepository>(m_env->api()));
        bloc.add(LoadCatalogPage{});
        QTRY_COMPARE(bloc.state().status, CatalogListStatus::loaded);
        bloc.add(LoadCatalogPage{.offset = 50, .query = QStringLiteral("Fehler")});
        QTRY_COMPARE(bloc.state().offset, 50);
        QTRY_COMPARE(bloc.state().status, CatalogListStatus::loaded);
        bloc.add(CatalogSubscribe{});
        QTRY_VERIFY(m_env->backend().subscribedTopics().contains(QStringLiteral("errors")));
        m_env->backend().clearRequests();
        m_env->backend().publish(QStringLiteral("errors"), QStringLiteral("update"),
                                 {{"error_index", 3}, {"name", "Fehler 3"}, {"description", ""}});
        QTRY_COMPARE(m_env->backend().requestCount("GET", QStringLiteral("/errors")), 1);
        QCOMPARE(listQueryOf(m_env->backend().requests("GET", QStringLiteral("/errors")).first()),
                 QStringLiteral("take=25&skip=50&all=Fehler"));
        bloc.close();
    }

    void theNewestSearchWinsOverAnOlderAnswer()
    {
        seedListErrors(m_env->backend(), 30);
        ErrorBloc bloc(std::make_shared<ApiErrorRepository>(m_env->api()));
        m_env->backend().delayRoute("GET", QStringLiteral("/errors"), std::chrono::milliseconds(300), 1);
        bloc.add(LoadCatalogPage{.query = QStringLiteral("F")});
        bloc.add(LoadCatalogPage{.query = QStringLiteral("Fehler 2")});
        QTRY_COMPARE(m_env->backend().requestCount("GET", QStringLiteral("/errors")), 2);
        QTRY_COMPARE(bloc.state().status, CatalogListStatus::loaded);
        // The delayed older answer arrives and is dropped.
        QTRY_COMPARE(m_env->logText().count(QStringLiteral("API request to /errors")), 2);
        runUntilIdle();
        QCOMPARE(bloc.state().query, QStringLiteral("Fehler 2"));
    }

    void theDeviceExportStopsAfterAFailedFirstFile()
    {
        DeviceBloc bloc(std::make_shared<ApiDeviceRepository>(m_env->api()),
                        std::make_shared<ApiErrorRepository>(m_env->api()));
        m_env->backend().respond("GET", QStringLiteral("/exports/csv/device"),
                                 BackendResponse::error(500, QStringLiteral("kein Export")));
        bloc.add(ExportCatalogCsv{});
        QTRY_COMPARE(bloc.state().status, CatalogListStatus::error);
        QCOMPARE(m_env->backend().requestCount("GET", QStringLiteral("/exports/csv/device")), 1);
        QCOMPARE(m_env->backend()
                     .requests("GET", QStringLiteral("/exports/csv/device"))
                     .first()
                     .queryValue(QStringLiteral("b2c")),
                 QStringLiteral("true"));
        QVERIFY(bloc.state().message->startsWith(QStringLiteral("CSV Datei konnte nicht erstellt werden (")));
        QVERIFY(m_env->logText().contains(QStringLiteral("Fehler beim Exportieren der Geräte ")));
    }

    void storagePlacesLoadEveryBranchAndKeepThePageWhenALoadFails()
    {
        m_env->backend().seedMany(QStringLiteral("branches"), {listBranchJson(1, "Mitte"), listBranchJson(2, "Nord")});
        m_env->backend().seedMany(
            QStringLiteral("storages"),
            {Json{{"storage_index", 1}, {"name", "A1"}, {"allowed_categories", Json::array()}, {"branch_number", 2}}});
        StoragePlaceBloc bloc(std::make_shared<ApiBranchRepository>(m_env->api()),
                              std::make_shared<ApiDeviceRepository>(m_env->api()),
                              std::make_shared<ApiStoragePlaceRepository>(m_env->api()));
        bloc.add(LoadBranches{});
        bloc.add(LoadStoragePlace{});
        QTRY_VERIFY(bloc.state().branches && bloc.state().data);
        QTRY_COMPARE(bloc.state().status, StoragePlaceStatus::loaded);
        QCOMPARE(bloc.state().branches->size(), 2);
        QVERIFY(!m_env->backend()
                     .requests("GET", QStringLiteral("/branches"))
                     .first()
                     .query.hasQueryItem(QStringLiteral("take")));

        m_env->backend().respond("GET", QStringLiteral("/storages"), BackendResponse::error(500, QStringLiteral("weg")),
                                 1);
        bloc.add(LoadStoragePlace{.showAllBranches = true});
        QTRY_COMPARE(bloc.state().status, StoragePlaceStatus::error);
        QCOMPARE(bloc.state().data->size(), 1);
        QVERIFY(bloc.state().showAllBranches);
        QCOMPARE(bloc.state().branches->size(), 2);
        // The flag changes no request: the same page is asked for either way.
        bloc.add(LoadStoragePlace{.showAllBranches = false});
        QTRY_COMPARE(bloc.state().status, StoragePlaceStatus::loaded);
        QCOMPARE(listQueryOf(m_env->backend().requests("GET", QStringLiteral("/storages")).last()),
                 QStringLiteral("take=25&skip=0&all="));

        m_env->backend().respond("GET", QStringLiteral("/branches"), BackendResponse::error(500, QStringLiteral("x")),
                                 1);
        bloc.add(LoadBranches{});
        QTRY_COMPARE(bloc.state().status, StoragePlaceStatus::error);
        QCOMPARE(bloc.state().message, QStringLiteral("Filialen konnten nicht geladen werden"));
    }
};

MORVANTIS_GUILESS_TEST(MasterDataListBlocsTest)
#include "master_data_list_blocs_test.moc"
