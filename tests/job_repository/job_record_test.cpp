#include <QTest>
#include <QTimeZone>

#include "../account_support/json_printing.h"
#include "core/json/wire.h"
#include "job_fixtures.h"
#include "job_repository/entities/job_entity.h"
#include "support/test_main.h"

using wire::Json;

namespace {

Job read(const Json &json)
{
    return Job::fromEntity(JobEntity::fromJson(json));
}

Json write(const Job &job, bool includeBillingStatus = false)
{
    return job.toEntity().toJson(includeBillingStatus);
}

} // namespace

class JobRecordTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aMinimalJobReadsItsDefaults()
    {
        const Job job = read(Json::object());
        QCOMPARE(job.jobNumber, QString());
        QCOMPARE(job.serialNumber, QString());
        QCOMPARE(job.signatureCreated, QString());
        QCOMPARE(job.billingStatus, 0);
        QCOMPARE(job.jobChecklist, std::nullopt);
        QCOMPARE(job.individualParts, std::nullopt);
        QVERIFY(job.jobExtraFields.isEmpty());
        QVERIFY(job.history.isEmpty());
        QVERIFY(!job.customer);
    }

    void aJobWithoutNumberIsWrittenWithoutTheKey_data()
    {
        QTest::addColumn<Json>("json");
        QTest::newRow("absent") << Json::object();
        QTest::newRow("null") << Json{{"job_number", nullptr}};
    }
    void aJobWithoutNumberIsWrittenWithoutTheKey()
    {
        QFETCH(Json, json);
        const Json written = write(read(json));
        QVERIFY(!written.contains("job_number"));
        QCOMPARE(written.begin().key(), std::string("customer_number"));
    }

    void absentListsAreWrittenEmpty()
    {
        const Json written = write(read(Json::object()));
        COMPARE_JSON(written["job_checklist"], Json::array());
        COMPARE_JSON(written["individual_parts"], Json::array());
        COMPARE_JSON(written["job_extra_fields"], Json::array());
    }

    void billingStatus_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("2.9") << Json(2.9) << 2;
        QTest::newRow("absent") << Json() << 0;
        QTest::newRow("0") << Json(0) << 0;
        QTest::newRow("1") << Json(1) << 1;
    }
    void billingStatus()
    {
        QFETCH(Json, value);
        QFETCH(int, expected);
        Json json = Json::object();
        if (!value.is_null())
            json["billing_status"] = value;
        const Job job = read(json);
        QCOMPARE(job.billingStatus, expected);
        QVERIFY(!write(job).contains("billing_status"));
        COMPARE_JSON(write(job, true)["billing_status"], expected);
    }

    void billingStatusMustBeANumber()
    {
        QVERIFY_THROWS_EXCEPTION(wire::ReadError, read(Json{{"billing_status", "2"}}));
    }

    void signatureFileNames_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<Json>("written");
        QTest::newRow("blanks") << "   " << Json(nullptr);
        QTest::newRow("empty") << "" << Json(nullptr);
        QTest::newRow("name") << "sig.png" << Json("sig.png");
    }
    void signatureFileNames()
    {
        QFETCH(QString, fileName);
        QFETCH(Json, written);
        Job job;
        job.signatureCreated = fileName;
        job.signatureFinished = fileName;
        const Json json = write(job);
        COMPARE_JSON(json["signature_created"], written);
        COMPARE_JSON(json["signature_closed"], written);
        QCOMPARE(read(json).signatureFinished, written.is_null() ? QString() : fileName);
    }

    void aJobWithoutCustomerWritesNulls()
    {
        const Json json = write(Job());
        QVERIFY(json.contains("customer_number") && json["customer_number"].is_null());
        QVERIFY(json.contains("customer") && json["customer"].is_null());
    }

    void aNewCustomerHasNoNumberYet()
    {
        Job job;
        job.customer = Customer();
        job.customer->firstName = QStringLiteral("Neu");
        const Json json = write(job);
        QVERIFY(json["customer_number"].is_null());
        COMPARE_JSON(json["customer"]["first_name"], "Neu");
    }

    void historyIsHeldNewestFirstAndWrittenAsHeld()
    {
        const Job job = read(fixtures::fullJob());
        QCOMPARE(job.history.size(), 2);
        QCOMPARE(job.history.at(0).jobHistoryId, QStringLiteral("h2"));
        QCOMPARE(job.history.at(1).jobHistoryId, QStringLiteral("h1"));
        const Json json = write(job);
        COMPARE_JSON(json["history"][0]["job_history_id"], "h2");
        COMPARE_JSON(json["history"][1]["job_history_id"], "h1");
    }

    void aRoundTripNeverSendsTheBackendsKeys()
    {
        const Job job = read(fixtures::fullJob());
        QCOMPARE(job.calendarEvents.size(), 1);
        QVERIFY(job.createdAt && job.updatedAt && job.statusUpdatedAt);
        QVERIFY(!job.closedAt);
        const Json json = write(job, true);
        for (const char *key :
             {"created_at", "updated_at", "status_updated_at", "closed_at", "calendar_events", "down_payment_receipt"})
            QVERIFY2(!json.contains(key), key);
        COMPARE_JSON(json["down_payment_receipt_number"], "R-77");
        COMPARE_JSON(json["customer_number"], "K-5");
    }

    void writtenKeysFollowTheRecordsOrder()
    {
        const Json json = write(read(fixtures::fullJob()), true);
        std::vector<std::string> keys;
        for (const auto &item : json.items())
            keys.push_back(item.key());
        const std::vector<std::string> expected = {"job_number",
                                                   "customer_number",
                                                   "customer",
                                                   "status",
                                                   "storage",
                                                   "notes",
                                                   "process",
                                                   "user",
                                                   "device",
                                                   "color",
                                                   "serial_number",
                                                   "additions",
                                                   "condition",
                                                   "condition_notes",
                                                   "code",
                                                   "errors",
                                                   "error_notes",
                                                   "loaner",
                                                   "history",
                                                   "kva_from",
                                                   "job_checklist",
                                                   "signature_created",
                                                   "signature_closed",
                                                   "branch_number",
                                                   "individual_parts",
                                                   "return_card",
                                                   "external_access_pin",
                                                   "external_kvas",
                                                   "delivery_notes",
                                                   "reference",
                                                   "maintenance",
                                                   "tracking_number",
                                                   "delivery_service",
                                                   "job_sum",
                                                   "job_extra_fields",
                                                   "order_items",
                                                   "kvas",
                                                   "down_payment_date",
                                                   "down_payment_sum",
                                                   "down_payment_receipt_number",
                                                   "billing_status"};
        QCOMPARE(keys, expected);
    }

    void anUnreadableCatalogueRecordFailsTheJob()
    {
        Json json = fixtures::fullJob();
        json["loaner"] = {{"name", "Leihgerät"}};
        QVERIFY_THROWS_EXCEPTION(wire::ReadError, read(json));
    }

    void jobDatesKeepTheirZone()
    {
        Json json = Json::object();
        json["down_payment_date"] = "2026-03-01T09:30:00.000Z";
        json["created_at"] = "2026-03-01T10:30:00";
        const Job utc = read(json);
        QCOMPARE(utc.downPaymentDate->timeSpec(), Qt::UTC);
        QCOMPARE(utc.createdAt->timeSpec(), Qt::LocalTime);
        COMPARE_JSON(write(utc)["down_payment_date"], "2026-03-01T09:30:00.000Z");

        json["down_payment_date"] = "2026-03-01T10:30:00.000";
        COMPARE_JSON(write(read(json))["down_payment_date"], "2026-03-01T10:30:00.000");
    }

    void numbersBecomeDoubles()
    {
        const Job job = read(fixtures::fullJob());
        QCOMPARE(job.kvaFrom, 50.0);
        COMPARE_JSON(write(job)["kva_from"], 50.0);
        QCOMPARE(job.downPaymentSum, 50.0);
    }

    void aWronglyTypedValueAnywhereFailsTheJob_data()
    {
        QTest::addColumn<QString>("pointer");
        QTest::addColumn<Json>("value");
        QTest::newRow("number as text") << "/notes" << Json(5);
        QTest::newRow("text as object") << "/customer" << Json("K-5");
        QTest::newRow("list element not an object") << "/errors" << Json::array({1});
        QTest::newRow("unreadable date") << "/created_at" << Json("morgen");
        QTest::newRow("nested customer") << "/customer/first_name" << Json(3);
        QTest::newRow("nested status") << "/status/name" << Json(nullptr);
        QTest::newRow("nested receipt") << "/down_payment_receipt/revision" << Json("2");
        QTest::newRow("nested calendar entry") << "/calendar_events/0/start_time" << Json(nullptr);
        QTest::newRow("history entry") << "/history/0/public" << Json("ja");
        QTest::newRow("pin as text") << "/external_access_pin" << Json("1234");
        QTest::newRow("loaner not an object") << "/loaner" << Json::array();
    }
    void aWronglyTypedValueAnywhereFailsTheJob()
    {
        QFETCH(QString, pointer);
        QFETCH(Json, value);
        Json json = fixtures::fullJob();
        json[Json::json_pointer(pointer.toStdString())] = value;
        QVERIFY_THROWS_EXCEPTION(wire::ReadError, read(json));
    }

    void copyWithChangesOnlyTheGivenFieldsAndDropsTheBackendsTimes()
    {
        const Job job = read(fixtures::fullJob());
        Job::Changes changes;
        changes.status = job.status;
        changes.status->name = QStringLiteral("Fertig");
        const Job copy = job.copyWith(changes);
        QCOMPARE(copy.status->name, QStringLiteral("Fertig"));
        QVERIFY(!copy.createdAt && !copy.updatedAt && !copy.statusUpdatedAt && !copy.closedAt);
        Job expected = job;
        expected.status = copy.status;
        QVERIFY(copy != expected);
        expected.createdAt.reset();
        expected.updatedAt.reset();
        expected.statusUpdatedAt.reset();
        QCOMPARE(copy, expected);
        QCOMPARE(job.copyWith({}).returnCard, job.returnCard);
    }
};

MORVANTIS_GUILESS_TEST(JobRecordTest)
#include "job_record_test.moc"
