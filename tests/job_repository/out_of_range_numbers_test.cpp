// Whole numbers too large for the wire or for the field that holds them: every reader fails the record
// and names the key, instead of keeping an undefined or wrapped value (4294967297 must not become 1).

#include <nlohmann/json.hpp>

#include <QTest>

#include "api_repository/api_error.h"
#include "api_repository/list_response.h"
#include "job_repository/entities/job_entity.h"
#include "maintenance_repository/entities/maintenance_entity.h"
#include "statistics_repository/entities/statistic_document_json.h"
#include "status_repository/entities/status_entity.h"
#include "support/test_main.h"

using Json = nlohmann::ordered_json;

namespace {

enum class RangeReader { job, list, statistics, maintenance, status };

Json rangeBaseRecord(RangeReader reader)
{
    switch (reader) {
    case RangeReader::job:
        return Json::parse(R"({"job_number": "1001"})");
    case RangeReader::list:
        return Json::parse(R"({"entities": []})");
    case RangeReader::statistics:
        return Json::object();
    case RangeReader::maintenance:
        return Json::parse(R"({"maintenance_id": "w1", "serial_number": "SN-1",
            "first_maintenance": "2025-01-01T00:00:00.000Z", "last_maintenance": "2026-01-01T00:00:00.000Z",
            "repeat_interval": 365, "automatic_notification": true})");
    case RangeReader::status:
        return Json::parse(R"({"name": "Offen", "status_index": 1, "type": 0, "repeat_time": 3,
            "external": false, "internal": true, "automatic_notification": false, "clear_storage": false})");
    }
    return {};
}

// The failure text of reading `json`, empty when it was read.
QString rangeReadFailure(RangeReader reader, const Json &json)
{
    try {
        switch (reader) {
        case RangeReader::job:
            JobEntity::fromJson(json);
            break;
        case RangeReader::list:
            ListResponse::fromJson(json);
            break;
        case RangeReader::statistics:
            statisticDocumentFromJson(json);
            break;
        case RangeReader::maintenance:
            MaintenanceEntity::fromJson(json);
            break;
        case RangeReader::status:
            StatusEntity::fromJson(json);
            break;
        }
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

} // namespace

Q_DECLARE_METATYPE(RangeReader)

class OutOfRangeNumbersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void wholeNumbersOutOfRangeFailTheRecordNamingTheKey_data()
    {
        QTest::addColumn<RangeReader>("reader");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("failure"); // empty: read; else a part of the failure text

        using R = RangeReader;
        const QString outOfRange = QStringLiteral("is out of range");
        QTest::newRow("access PIN 1e19") << R::job << "external_access_pin" << QByteArray("1e19") << outOfRange;
        QTest::newRow("access PIN 2^64-1")
            << R::job << "external_access_pin" << QByteArray("18446744073709551615") << outOfRange;
        QTest::newRow("access PIN -1e19") << R::job << "external_access_pin" << QByteArray("-1e19") << outOfRange;
        QTest::newRow("access PIN 2^63-1 is read")
            << R::job << "external_access_pin" << QByteArray("9223372036854775807") << QString();
        QTest::newRow("list count 1e300") << R::list << "count" << QByteArray("1e300") << outOfRange;
        QTest::newRow("list count 120.0 is read") << R::list << "count" << QByteArray("120.0") << QString();
        QTest::newRow("open invoices 1e19")
            << R::statistics << "open_invoices_count" << QByteArray(R"([{"open_invoices_count": 1e19}])") << outOfRange;
        QTest::newRow("open invoices as a text of 20 digits")
            << R::statistics << "open_invoices_count"
            << QByteArray(R"([{"open_invoices_count": "99999999999999999999"}])") << outOfRange;
        QTest::newRow("monthly count 1e19")
            << R::statistics << "new_job_count" << QByteArray(R"([{"month": 3, "new_job_count": 1e19}])") << outOfRange;
        QTest::newRow("repeat interval 1e10")
            << R::maintenance << "repeat_interval" << QByteArray("1e10") << outOfRange;
        QTest::newRow("repeat interval 365.9 is read")
            << R::maintenance << "repeat_interval" << QByteArray("365.9") << QString();
        QTest::newRow("status index 4294967297")
            << R::status << "status_index" << QByteArray("4294967297") << outOfRange;
        QTest::newRow("status index -2147483649")
            << R::status << "status_index" << QByteArray("-2147483649") << outOfRange;
        QTest::newRow("status index 2147483647 is read")
            << R::status << "status_index" << QByteArray("2147483647") << QString();
    }
    void wholeNumbersOutOfRangeFailTheRecordNamingTheKey()
    {
        QFETCH(RangeReader, reader);
        QFETCH(QString, key);
        QFETCH(QByteArray, value);
        QFETCH(QString, failure);

        Json json = rangeBaseRecord(reader);
        // Statistics figures sit inside lists under their own key; the key checked is the inner one.
        const std::string outerKey = reader != RangeReader::statistics ? key.toStdString()
                                     : key == u"new_job_count"_qs      ? std::string("monthly_job_counts")
                                                                       : key.toStdString();
        json[outerKey] = Json::parse(value.toStdString());
        const QString text = rangeReadFailure(reader, json);
        if (failure.isEmpty()) {
            QVERIFY2(text.isEmpty(), qPrintable(text));
            return;
        }
        QVERIFY2(text.contains(u'"' + key + u'"'), qPrintable(text));
        QVERIFY2(text.contains(failure), qPrintable(text));
    }
};

MORVANTIS_GUILESS_TEST(OutOfRangeNumbersTest)
#include "out_of_range_numbers_test.moc"
