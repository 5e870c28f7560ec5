#include <QTest>

#include "api_repository/record_parsing.h"
#include "storage_place_repository/api_storage_place_repository.h"
#include "support/api_test_environment.h"
#include "support/repository_test_helpers.h"
#include "support/test_main.h"

class ApiStoragePlaceRepositoryTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ApiTestEnvironment> m_env;
    std::unique_ptr<ApiStoragePlaceRepository> m_repository;

    TestBackend &backend() { return m_env->backend(); }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        m_env->signIn();
        backend().seedMany(
            QStringLiteral("storages"),
            {{{"storage_index", 1},
              {"name", "Fach 1"},
              {"allowed_categories", {"Smart phone"}},
              {"jobIds", {{"job_number", "1234"}}}},
             {{"storage_index", 2}, {"name", "Fach 2"}, {"allowed_categories", {"Smart phone"}}, {"jobIds", nullptr}},
             {{"storage_index", 3}, {"name", "Fach 3"}, {"allowed_categories", {"Tablet"}}, {"branch_number", 2}}});
        m_repository = std::make_unique<ApiStoragePlaceRepository>(m_env->api());
    }

    void cleanup()
    {
        m_repository.reset();
        m_env.reset();
    }

    void queries_data()
    {
        QTest::addColumn<StoragePlaceQuery>("query");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QList<int>>("places");
        QTest::newRow("all places") << StoragePlaceQuery{} << QStringLiteral("/storages")
                                    << QStringLiteral("take=25&skip=0&all=") << QList<int>{1, 2, 3};
        QTest::newRow("free places") << StoragePlaceQuery{.showOnlyFree = true} << QStringLiteral("/free-storages")
                                     << QStringLiteral("take=25&skip=0&all=") << QList<int>{2, 3};
        QTest::newRow("free places of a group")
            << StoragePlaceQuery{.showOnlyFree = true, .specificGroup = QStringLiteral("Smart phone")}
            << QStringLiteral("/free-storages") << QStringLiteral("take=25&skip=0&all=&group=Smart%20phone")
            << QList<int>{2};
        QTest::newRow("empty group adds nothing")
            << StoragePlaceQuery{.offset = 25, .specificGroup = QString()} << QStringLiteral("/storages")
            << QStringLiteral("take=25&skip=25&all=") << QList<int>{};
    }
    void queries()
    {
        QFETCH(StoragePlaceQuery, query);
        QFETCH(QString, path);
        QFETCH(QString, sent);
        QFETCH(QList<int>, places);
        const auto [count, page] = await(m_repository->queryStoragePlaces(QString(), query));
        QList<int> indexes;
        for (const StoragePlace &place : page)
            indexes.append(place.storageIndex);
        QCOMPARE(indexes, places);
        QCOMPARE(sentQuery(onlyRequest(backend(), "GET", path)), sent);
    }

    void theOccupyingJobIsReadFromTheBackendAndNeverSentBack()
    {
        const QList<StoragePlace> places = await(m_repository->queryStoragePlaces(QString())).second;
        QCOMPARE(places[0].jobNumber, QStringLiteral("1234"));
        QCOMPARE(places[1].jobNumber, std::nullopt);

        StoragePlace edited = places[0];
        edited.storageIndex = 11;
        edited.name = QStringLiteral("Fach 11");
        const StoragePlace stored = await(m_repository->updateStoragePlace(places[0], edited));
        const Json body = onlyRequest(backend(), "PUT", QStringLiteral("/storages/1")).json();
        QVERIFY(!body.contains("jobIds"));
        QCOMPARE(body["storage_index"].get<int>(), 11);
        QVERIFY(body["branch_number"].is_null());
        QCOMPARE(stored.jobNumber, QStringLiteral("1234")); // the backend keeps the job on the place
    }

    void anUnreadablePlaceFailsWithTheStorageText()
    {
        backend().seed(QStringLiteral("storages"), {{"storage_index", 4}, {"name", "Fach 4"}});
        QVERIFY(failureText<RecordParseError>(m_repository->queryStoragePlaces(QString()))
                    .startsWith(QStringLiteral("Failed to parse storage data: ")));
    }

    void createDeleteAndExport()
    {
        const StoragePlace created =
            await(m_repository->createStoragePlace({9, QStringLiteral("Regal"), {}, {QStringLiteral("Tablet")}, 1}));
        QCOMPARE(created.branchNumber, 1);
        await(m_repository->deleteStoragePlace(created));
        QCOMPARE(backend().requestCount("DELETE", QStringLiteral("/storages/9")), 1);
        await(m_repository->downloadCsv());
        QCOMPARE(backend().requestCount("GET", QStringLiteral("/exports/csv/storage")), 1);
    }

    void livePlacesArriveAndUnreadableOnesAreLogged()
    {
        const TopicMessage message =
            expectLiveRecord(*m_env, m_repository->storagePlace(), QStringLiteral("storages"),
                             {{"storage_index", 8}, {"name", "Fach 8"}, {"allowed_categories", Json::array()}},
                             QStringLiteral("Failed to parse storage place update"));
        QCOMPARE(message.record<StoragePlace>().storageIndex, 8);
    }
};

MORVANTIS_GUILESS_TEST(ApiStoragePlaceRepositoryTest)
#include "api_storage_place_repository_test.moc"
