#include <nlohmann/json.hpp>

#include <QTest>

#include "storage_place_repository/entities/storage_place_entity.h"
#include "storage_place_repository/models/storage_place.h"
#include "support/test_main.h"

using Json = nlohmann::ordered_json;

namespace {

StoragePlace read(const char *json)
{
    return StoragePlace::fromEntity(StoragePlaceEntity::fromJson(Json::parse(json)));
}

} // namespace

class StoragePlaceEntityTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theOccupyingJobIsReadButNeverWritten()
    {
        const StoragePlace place = read(
            R"({"storage_index": 7, "name": "Fach 7", "jobIds": {"job_number": "1234"},
                "allowed_categories": ["Smartphone"], "branch_number": 2})");
        QCOMPARE(place.jobNumber, QStringLiteral("1234"));
        QCOMPARE(place.branchNumber, 2);
        QCOMPARE(place.toEntity().toJson().dump(),
                 std::string(R"({"storage_index":7,"name":"Fach 7","allowed_categories":["Smartphone"],)"
                             R"("branch_number":2})"));
    }

    void freePlacesAndPlacesWithoutBranch_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("keys absent") << QByteArray(R"({"storage_index": 1, "name": "A", "allowed_categories": []})");
        QTest::newRow("keys null") << QByteArray(
            R"({"storage_index": 1, "name": "A", "allowed_categories": [], "jobIds": null, "branch_number": null})");
        QTest::newRow("job number null") << QByteArray(
            R"({"storage_index": 1, "name": "A", "allowed_categories": [], "jobIds": {"job_number": null}})");
    }
    void freePlacesAndPlacesWithoutBranch()
    {
        QFETCH(QByteArray, json);
        const StoragePlace place = read(json.constData());
        QCOMPARE(place.jobNumber, std::nullopt);
        QCOMPARE(place.branchNumber, std::nullopt);
        QVERIFY(place.toEntity().toJson()["branch_number"].is_null());
    }

    void unreadablePlaces_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("no allowed groups") << QByteArray(R"({"storage_index": 1, "name": "A"})");
        QTest::newRow("index a text") << QByteArray(R"({"storage_index": "1", "name": "A", "allowed_categories": []})");
        QTest::newRow("branch a text") << QByteArray(
            R"({"storage_index": 1, "name": "A", "allowed_categories": [], "branch_number": "2"})");
    }
    void unreadablePlaces()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(std::exception, StoragePlaceEntity::fromJson(Json::parse(json.toStdString())));
    }
};

MORVANTIS_GUILESS_TEST(StoragePlaceEntityTest)
#include "storage_place_entity_test.moc"
