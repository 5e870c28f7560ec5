#include <QTest>

#include "../account_support/json_printing.h"
#include "branch_repository/entities/branch_entity.h"
#include "branch_repository/models/geocode_result.h"
#include "support/test_main.h"

using Json = nlohmann::ordered_json;

namespace {

Json branchJson()
{
    return Json::parse(R"({"branch_number": 2, "name": "Filiale Mitte", "street": "Hauptstraße 1", "plz": "10115",
                           "city": "Berlin", "email": "mitte@example.de", "telephone_number": "030 123",
                           "users": [{"email": "berg@example.de", "first_name": "Anna", "last_name": "Berg",
                                      "password": "geheim", "permissions": {"job.delete": true},
                                      "branch_number": 2}],
                           "branch_pdf": "branch-2.pdf", "branch_pdf_url": null, "latitude": 48,
                           "longitude": 11.5})");
}

Branch read(const Json &json)
{
    return Branch::fromEntity(BranchEntity::fromJson(json));
}

} // namespace

class BranchRecordTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void branchIsReadAndWrittenWithAllTwelveKeys()
    {
        const Branch branch = read(branchJson());
        QCOMPARE(branch.latitude, 48.0);
        QCOMPARE(branch.users.size(), 1);
        QCOMPARE(branch.toString(), QStringLiteral("2   Filiale Mitte"));
        const Json json = branch.toEntity().toJson();
        QCOMPARE(jsonKeys(json), keyList({"branch_number", "name", "street", "plz", "city", "email", "telephone_number",
                                          "users", "branch_pdf", "branch_pdf_url", "latitude", "longitude"}));
        COMPARE_JSON(json["latitude"], 48.0);
        COMPARE_JSON(json["branch_pdf_url"], nullptr);
        QCOMPARE(jsonKeys(json["users"][0]),
                 keyList({"email", "first_name", "last_name", "profile_picture", "branch_number", "admin",
                          "blocked_statuses", "notification_categories_enabled"}));
    }

    void branchWithoutCoordinatesWritesNull()
    {
        Json json = branchJson();
        json.erase("latitude");
        json["longitude"] = nullptr;
        const Json written = read(json).toEntity().toJson();
        COMPARE_JSON(written["latitude"], nullptr);
        COMPARE_JSON(written["longitude"], nullptr);
    }

    void workersAreRequired()
    {
        Json json = branchJson();
        json["users"] = Json::array();
        QVERIFY(read(json).users.isEmpty());
        json.erase("users");
        QVERIFY_THROWS_EXCEPTION(std::exception, BranchEntity::fromJson(json));
        json["users"] = Json::parse(R"([{"email": "berg@example.de"}])");
        QVERIFY_THROWS_EXCEPTION(std::exception, BranchEntity::fromJson(json));
    }

    void copyWithCanRemoveTheLetterhead()
    {
        const Branch branch = read(branchJson());
        QCOMPARE(branch.copyWith(), branch);
        const Branch without = branch.copyWith(std::optional<QString>());
        QCOMPARE(without.branchPdf, std::nullopt);
        COMPARE_JSON(without.toEntity().toJson()["branch_pdf"], nullptr);
        QCOMPARE(branch.copyWith(QStringLiteral("neu.pdf")).branchPdf, QStringLiteral("neu.pdf"));
    }

    void geocodeResultIsRead()
    {
        QCOMPARE(GeocodeResult::fromJson(Json::parse(R"({"latitude": 52, "longitude": 13.4})")),
                 (GeocodeResult{52.0, 13.4, QString()}));
        QCOMPARE(GeocodeResult::fromJson(Json::parse(R"({"latitude": 52.5, "longitude": 13,
                                                          "display_name": "Berlin"})"))
                     .displayName,
                 QStringLiteral("Berlin"));
        QVERIFY_THROWS_EXCEPTION(std::exception, GeocodeResult::fromJson(Json::parse(R"({"latitude": 52})")));
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 GeocodeResult::fromJson(Json::parse(R"({"latitude": "52", "longitude": 13})")));
    }
};

MORVANTIS_GUILESS_TEST(BranchRecordTest)
#include "branch_record_test.moc"
