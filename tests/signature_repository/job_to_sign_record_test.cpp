#include <QTest>

#include "../account_support/json_printing.h"
#include "../bought_device_repository/bought_device_fixtures.h"
#include "core/json/wire.h"
#include "signature_repository/entities/job_to_sign_entity.h"
#include "support/test_main.h"

using Json = nlohmann::ordered_json;

namespace {

JobToSign read(const Json &json)
{
    return JobToSign::fromEntity(JobToSignEntity::fromJson(json));
}

Json write(const JobToSign &request)
{
    return request.toEntity().toJson();
}

} // namespace

class JobToSignRecordTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void absentPadAndKindReadTheirDefaults()
    {
        const JobToSign request = read(Json{{"job_to_sign_id", "j1"}});
        QCOMPARE(request.signaturePad, 1);
        QCOMPARE(request.requestType, SignatureType::jobCreated);
        QVERIFY(request.errors.isEmpty());
        QCOMPARE(request.customer, std::nullopt);
        QCOMPARE(request.repairCost, std::nullopt);
    }

    void requestIsReadWithItsNestedRecords()
    {
        Json json = Json::parse(R"({"job_to_sign_id": "j1", "signature_pad": 2, "request_type": 3,
            "errors": [{"error_index": 3, "name": "Display"}], "serial_number": "IMEI-1", "repair_cost": 50,
            "signature": null, "entered_code": null, "bought_device_id": "bd-1"})");
        json["customer"] = bought_device_fixtures::seller();
        json["device"] = bought_device_fixtures::device();
        json["bought_device"] = bought_device_fixtures::boughtDevice("bd-1");
        const JobToSign request = read(json);
        QCOMPARE(request.requestType, SignatureType::boughtDevice);
        QCOMPARE(request.repairCost, 50.0);
        QCOMPARE(request.errors.first().name, QStringLiteral("Display"));
        QCOMPARE(request.boughtDevice->imei, QStringLiteral("356938035643809"));

        const Json written = write(request);
        QCOMPARE(jsonKeys(written), keyList({"customer_number", "device_id", "errors", "serial_number", "additions",
                                             "repair_cost", "signature_pad", "request_type", "signature",
                                             "entered_code", "job_to_sign_id", "bought_device_id"}));
        COMPARE_JSON(written["customer_number"], "K-5");
        COMPARE_JSON(written["device_id"], "dev-1");
        COMPARE_JSON(written["request_type"], 3);
        COMPARE_JSON(written["signature"], nullptr);
    }

    void unknownKindIsUnreadable_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("4") << 4;
        QTest::newRow("-1") << -1;
    }
    void unknownKindIsUnreadable()
    {
        QFETCH(int, index);
        QVERIFY_THROWS_EXCEPTION(wire::ReadError,
                                 JobToSignEntity::fromJson(Json{{"job_to_sign_id", "j1"}, {"request_type", index}}));
    }

    void missingIdIsUnreadable()
    {
        QVERIFY_THROWS_EXCEPTION(wire::ReadError, JobToSignEntity::fromJson(Json{{"signature_pad", 2}}));
    }

    void boughtDeviceIdIsWrittenByItsRules_data()
    {
        QTest::addColumn<std::optional<QString>>("id");
        QTest::addColumn<std::optional<QString>>("deviceId");
        QTest::addColumn<Json>("written");
        QTest::newRow("neither") << std::optional<QString>() << std::optional<QString>() << Json(nullptr);
        QTest::newRow("new device without id")
            << std::optional<QString>() << std::optional<QString>(QString()) << Json();
        QTest::newRow("the device's id") << std::optional<QString>() << std::optional<QString>(QStringLiteral("bd-1"))
                                         << Json("bd-1");
        QTest::newRow("own id first") << std::optional<QString>(QStringLiteral("bd-2"))
                                      << std::optional<QString>(QStringLiteral("bd-1")) << Json("bd-2");
    }
    void boughtDeviceIdIsWrittenByItsRules()
    {
        QFETCH(std::optional<QString>, id);
        QFETCH(std::optional<QString>, deviceId);
        QFETCH(Json, written);
        JobToSign request;
        request.boughtDeviceId = id;
        if (deviceId) {
            BoughtDevice device;
            device.boughtDeviceId = *deviceId;
            request.boughtDevice = device;
        }
        const Json json = write(request);
        QCOMPARE(json.contains("bought_device_id"), !written.is_null() || !deviceId || !deviceId->isEmpty());
        if (json.contains("bought_device_id"))
            COMPARE_JSON(json["bought_device_id"], written);
        QVERIFY(!json.contains("job_to_sign_id"));
    }

    void answerIsASignatureOrACode_data()
    {
        QTest::addColumn<std::optional<QString>>("signature");
        QTest::addColumn<std::optional<QString>>("code");
        QTest::addColumn<bool>("answered");
        QTest::newRow("open") << std::optional<QString>() << std::optional<QString>() << false;
        QTest::newRow("empty signature") << std::optional<QString>(QString()) << std::optional<QString>() << false;
        QTest::newRow("signature") << std::optional<QString>(QStringLiteral("sig.png")) << std::optional<QString>()
                                   << true;
        QTest::newRow("code") << std::optional<QString>() << std::optional<QString>(QStringLiteral("1234")) << true;
    }
    void answerIsASignatureOrACode()
    {
        QFETCH(std::optional<QString>, signature);
        QFETCH(std::optional<QString>, code);
        QFETCH(bool, answered);
        const JobToSign request = JobToSign().copyWith(code, signature);
        QCOMPARE(request.signature, signature);
        QCOMPARE(request.enteredCode, code);
        QCOMPARE(request.isAnswered(), answered);
    }

    void kindHasItsTextForm()
    {
        QCOMPARE(signatureTypeText(SignatureType::codeRequest), QStringLiteral("SignatureType.codeRequest"));
        QCOMPARE(signatureTypeIndex(SignatureType::jobArchived), 1);
    }
};

MORVANTIS_GUILESS_TEST(JobToSignRecordTest)
#include "job_to_sign_record_test.moc"
