// Backups and the CSV import of master data against the test backend: the exact upload bytes, the
// saved backup file, the upload modes, and how a device import is completed from the catalogue.

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimeZone>

#include "api_repository/api_error.h"
#include "csv_import/csv_records.h"
#include "device_repository/api_device_repository.h"
#include "device_repository/models/device.h"
#include "error_repository/api_error_repository.h"
#include "file_handling_repository/api_file_handling_repository.h"
#include "file_handling_repository/backup_format.h"
#include "file_handling_repository/upload_list_item.h"
#include "storage_place_repository/models/storage_place.h"
#include "support/api_test_environment.h"
#include "support/repository_test_helpers.h"
#include "support/test_main.h"

Q_DECLARE_METATYPE(UploadListItem)

namespace {

const QDateTime fixedNow(QDate(2026, 12, 13), QTime(17, 50, 37, 123), QTimeZone("Europe/Berlin"));

Json errorJson(int index, const char *name)
{
    return {{"error_index", index}, {"name", name}, {"description", ""}};
}

Json manufacturerJson(const char *id, const char *name)
{
    return {{"name", name}, {"image_url", nullptr}, {"manufacturer_id", id}};
}

// The upload's file part as sent.
QByteArray uploadedFile(const BackendRequest &request)
{
    for (const MultipartPart &part : request.multipartParts())
        if (part.name == QStringLiteral("file"))
            return part.data;
    return {};
}

QString fileNameOf(const BackendRequest &request)
{
    for (const MultipartPart &part : request.multipartParts())
        if (part.name == QStringLiteral("file"))
            return part.fileName;
    return {};
}

// One device row: group, manufacturer, model, subgroups, picture, id, then the prices.
QList<QStringList> deviceRows(const QStringList &prices)
{
    QStringList row{QStringLiteral("Smartphone"),
                    QStringLiteral(" apple "),
                    QStringLiteral("X1"),
                    QStringLiteral("Pro, Max;"),
                    QString(),
                    QStringLiteral("d1")};
    row += prices;
    return {row};
}

} // namespace

class FileHandlingRepositoryTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ApiTestEnvironment> m_env;
    std::unique_ptr<ApiFileHandlingRepository> m_repository;

    TestBackend &backend() { return m_env->backend(); }

    // The one upload the backend received, as text.
    QString uploadedText()
    {
        return QString::fromUtf8(uploadedFile(onlyRequest(backend(), "POST", QStringLiteral("/backup"))));
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        m_env->signIn();
        auto api = m_env->api();
        m_repository = std::make_unique<ApiFileHandlingRepository>(api, std::make_shared<ApiDeviceRepository>(api),
                                                                   std::make_shared<ApiErrorRepository>(api),
                                                                   [] { return fixedNow; });
        backend().seedMany(QStringLiteral("errors"), {errorJson(1, "Display"), errorJson(2, "Akku")});
        backend().seedMany(QStringLiteral("manufacturers"), {manufacturerJson("m1", "Apple")});
        backend().seed(
            QStringLiteral("devices"),
            {{"group_name", "Smartphone"},
             {"manufacturer", manufacturerJson("m1", "Apple")},
             {"model", "X1"},
             {"error_prices",
              Json::array(
                  {{{"error", errorJson(1, "Display")}, {"price_b2c", 199.0}, {"price_b2b", 150.0}, {"enabled", true}},
                   {{"error", errorJson(2, "Akku")}, {"price_b2c", 79.0}, {"price_b2b", nullptr}, {"enabled", true}}})},
             {"tags", nullptr},
             {"image_url", nullptr},
             {"device_id", "d1"}});
        backend().clearRequests();
    }

    void cleanup()
    {
        m_repository.reset();
        m_env.reset();
    }

    void backupBytesAreTheCompactFormat_data()
    {
        QTest::addColumn<QList<UploadListItem>>("items");
        QTest::addColumn<QString>("text");
        const QString meta = QStringLiteral(
            R"({"meta":{"version":1,"shop_number":1004,"timestamp":"2026-12-13T16:50:37.123Z","entities":)");
        QTest::newRow("two customers")
            << QList<UploadListItem>{{QStringLiteral("Customer"),
                                      {{{"customer_number", "K1"}, {"first_name", "Jürgen \"Jo\""}},
                                       {{"customer_number", "K2"}, {"amount", 12.0}}}}}
            // moc cannot read escaped quotes inside raw strings, hence the plain literal.
            << meta + QStringLiteral(
                          "[\"Customer\"]},\"data\":{\"Customer\":[{\"customer_number\":\"K1\","
                          "\"first_name\":\"Jürgen \\\"Jo\\\"\"},{\"customer_number\":\"K2\",\"amount\":12.0}]}}");
        QTest::newRow("nothing") << QList<UploadListItem>{} << meta + QStringLiteral(R"([]},"data":{}})");
        QTest::newRow("a repeated kind replaces the earlier one in its place")
            << QList<UploadListItem>{{QStringLiteral("Invoice"), {{{"n", 1}}}},
                                     {QStringLiteral("Customer"), {}},
                                     {QStringLiteral("Invoice"), {{{"n", 2}}}}}
            << meta +
                   QStringLiteral(R"(["Invoice","Customer","Invoice"]},"data":{"Invoice":[{"n":2}],"Customer":[]}})");
    }
    void backupBytesAreTheCompactFormat()
    {
        QFETCH(QList<UploadListItem>, items);
        QFETCH(QString, text);
        QCOMPARE(QString::fromUtf8(generateBackupBytes(items, 1004, fixedNow)), text);
    }

    void backupFilesAreNamedByTheLocalSecond()
    {
        QCOMPARE(backupFileName(QDateTime(QDate(2026, 3, 7), QTime(9, 5, 7, 999))),
                 QStringLiteral("backup_2026-03-07_09-05-07.rep"));
    }

    void aDownloadedBackupHoldsTheEntitiesOfTheAnswer()
    {
        const QString path = await(m_repository->downloadBackup());
        QCOMPARE(path, QDir(m_env->downloadsFolder()).filePath(QStringLiteral("backup_2026-12-13_17-50-37.rep")));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const Json saved = Json::parse(file.readAll().toStdString());
        QCOMPARE(jsonText(saved["Error"]), jsonText(Json::array({errorJson(1, "Display"), errorJson(2, "Akku")})));
        QVERIFY(saved.contains("Customer"));
    }

    void anAnswerWithoutABackupSavesNothing_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("no entities") << QByteArray(R"({"message":"ok"})");
        QTest::newRow("entities null") << QByteArray(R"({"entities":null})");
        QTest::newRow("an array") << QByteArray(R"([1,2])");
        QTest::newRow("no JSON") << QByteArray("<html>");
    }
    void anAnswerWithoutABackupSavesNothing()
    {
        QFETCH(QByteArray, body);
        backend().respond("GET", QStringLiteral("/backup"), BackendResponse::raw(200, body, "application/json"));
        QVERIFY(!failureText<BackupFormatError>(m_repository->downloadBackup()).isEmpty());
        QVERIFY(QDir(m_env->downloadsFolder()).entryList(QDir::Files).isEmpty());
    }

    void aRefusedDownloadIsTheClientsError()
    {
        backend().respond("GET", QStringLiteral("/backup"), BackendResponse::error(403, QStringLiteral("nur Admins")));
        QCOMPARE(failureText<ForbiddenError>(m_repository->downloadBackup()),
                 QStringLiteral("ForbiddenError(code: 403): nur Admins"));
    }

    void uploadsNameTheirMode_data()
    {
        QTest::addColumn<bool>("wipe");
        QTest::addColumn<QString>("mode");
        QTest::newRow("add and update") << false << QStringLiteral("upsert");
        QTest::newRow("replace") << true << QStringLiteral("replace");
    }
    void uploadsNameTheirMode()
    {
        QFETCH(bool, wipe);
        QFETCH(QString, mode);
        const QByteArray bytes = R"({"meta":{"version":1},"data":{}})";
        await(m_repository->uploadBackup(bytes, wipe));
        const BackendRequest request = onlyRequest(backend(), "POST", QStringLiteral("/backup"));
        QCOMPARE(sentQuery(request), QStringLiteral("mode=") + mode);
        QCOMPARE(fileNameOf(request), QStringLiteral("backup_import.rep"));
        QCOMPARE(uploadedFile(request), bytes);
    }

    void aCsvImportIsHashedOverItsExactDataText()
    {
        const QList<QStringList> rows{
            {QStringLiteral("1"), QStringLiteral("Fach \"A\""), QString(), QStringLiteral("Handy; Tablet")}};
        await(m_repository->uploadCsvFile(QStringLiteral("storage"), StoragePlace::csvFields(), {}, rows, false));
        const QString body = uploadedText();
        const QString dataText =
            QStringLiteral("{\"Storage\":[{\"storage_index\":1,\"name\":\"Fach \\\"A\\\"\",\"connectedJob\":null,"
                           "\"allowed_categories\":[\"Handy\",\"Tablet\"],\"branch_number\":null}]}");
        QCOMPARE(body,
                 QStringLiteral(
                     R"({"meta":{"version":1,"timestamp":"2026-12-13T16:50:37.123Z","entities":["Storage"],"hash":")") +
                     sha256Hex(dataText.toUtf8()) + QStringLiteral(R"("},"data":)") + dataText + u'}');
        QCOMPARE(sentQuery(onlyRequest(backend(), "POST", QStringLiteral("/backup"))), QStringLiteral("mode=upsert"));
    }

    void aFailingImportSendsNothing()
    {
        QList<CsvImportAttribute> attributes = StoragePlace::csvFields();
        attributes[3] = attributes[3].copyWith({.dataColumn = std::optional<int>{}});
        QCOMPARE(failureText<CsvImportError>(m_repository->uploadCsvFile(QStringLiteral("storage"), attributes, {},
                                                                         {{QStringLiteral("1")}}, true)),
                 QStringLiteral("Dem Pflichtfeld \"Erlaubte Gruppen\" wurde keine Spalte zugeordnet."));
        QCOMPARE(backend().requestCount("POST", QStringLiteral("/backup")), 0);
    }

    void devicesAreCompletedFromTheCatalogue()
    {
        const QStringList header{QStringLiteral("Gruppe"),  QStringLiteral("Hersteller"), QStringLiteral("Modell"),
                                 QStringLiteral("Tags"),    QStringLiteral("Bild"),       QStringLiteral("ID"),
                                 QStringLiteral("display"), QStringLiteral("Akku")};
        await(m_repository->uploadCsvFile(QStringLiteral("device"), Device::csvFieldsB2B(), header,
                                          deviceRows({QString(), QStringLiteral("59,90")}), false));
        const Json upload = Json::parse(uploadedText().toStdString());
        // The B2B price of the file joins the device's B2C price; the empty display price stays empty.
        QCOMPARE(jsonText(upload["data"]["Device"]),
                 jsonText(Json::array({{{"group_name", "Smartphone"},
                                        {"model", "X1"},
                                        {"tags", "Pro, Max"},
                                        {"device_id", "d1"},
                                        {"manufacturer", manufacturerJson("m1", "Apple")},
                                        {"error_prices", Json::array({{{"error", errorJson(1, "Display")},
                                                                       {"price_b2c", nullptr},
                                                                       {"price_b2b", nullptr},
                                                                       {"enabled", false}},
                                                                      {{"error", errorJson(2, "Akku")},
                                                                       {"price_b2c", 79.0},
                                                                       {"price_b2b", 59.9},
                                                                       {"enabled", true}}})}}})));
        QCOMPARE(backend().requestCount("GET", QStringLiteral("/devices/d1")), 1);
    }

    void replacingDevicesLooksNoneUp()
    {
        const QStringList header{QStringLiteral("G"), QStringLiteral("H"), QStringLiteral("M"),   QStringLiteral("T"),
                                 QStringLiteral("B"), QStringLiteral("I"), QStringLiteral("Akku")};
        QList<QStringList> rows = deviceRows({QStringLiteral("49")});
        rows[0][1] = QStringLiteral("Fairphone");
        await(m_repository->uploadCsvFile(QStringLiteral("device"), Device::csvFields(), header, rows, true));
        QCOMPARE(backend().requestCount("GET", QStringLiteral("/devices/d1")), 0);
        const Json device = Json::parse(uploadedText().toStdString())["data"]["Device"][0];
        QCOMPARE(jsonText(device["manufacturer"]), QStringLiteral(R"({"name":"Fairphone","image_url":null})"));
        QCOMPARE(jsonText(device["error_prices"][0]["price_b2b"]), QStringLiteral("null"));
        QCOMPARE(sentQuery(onlyRequest(backend(), "POST", QStringLiteral("/backup"))), QStringLiteral("mode=replace"));
    }

    void anUnknownDeviceIdIsImportedWithoutMerging()
    {
        const QStringList header{QStringLiteral("G"), QStringLiteral("H"), QStringLiteral("M"),   QStringLiteral("T"),
                                 QStringLiteral("B"), QStringLiteral("I"), QStringLiteral("Akku")};
        QList<QStringList> rows = deviceRows({QStringLiteral("49")});
        rows[0][5] = QStringLiteral("gibt-es-nicht");
        await(m_repository->uploadCsvFile(QStringLiteral("device"), Device::csvFields(), header, rows, false));
        const Json device = Json::parse(uploadedText().toStdString())["data"]["Device"][0];
        QCOMPARE(jsonText(device["error_prices"][0]["price_b2c"]), QStringLiteral("49.0"));
        QCOMPARE(jsonText(device["error_prices"][0]["price_b2b"]), QStringLiteral("null"));
    }

    void anErrorTheCatalogueLacksFailsTheImport()
    {
        const QStringList header{QStringLiteral("G"),
                                 QStringLiteral("H"),
                                 QStringLiteral("M"),
                                 QStringLiteral("T"),
                                 QStringLiteral("B"),
                                 QStringLiteral("I"),
                                 QStringLiteral(" Lautsprecher ")};
        QCOMPARE(failureText<CsvImportError>(m_repository->uploadCsvFile(
                     QStringLiteral("device"), Device::csvFields(), header, deviceRows({QStringLiteral("10")}), true)),
                 QStringLiteral("Der Fehler \"Lautsprecher\" konnte nicht gefunden werden."));
        QCOMPARE(backend().requestCount("POST", QStringLiteral("/backup")), 0);
    }

    void aDeviceImportReportsItsProgress()
    {
        const QStringList header{QStringLiteral("G"), QStringLiteral("H"), QStringLiteral("M")};
        QList<QStringList> rows = deviceRows({});
        rows << rows.first();
        QStringList steps;
        await(m_repository->uploadCsvFile(QStringLiteral("device"), Device::csvFields(), header, rows, true,
                                          [&](const QString &step) { steps << step; }));
        QCOMPARE(steps, (QStringList{QStringLiteral("Gerät 1 von 2 wird abgeglichen"),
                                     QStringLiteral("Gerät 2 von 2 wird abgeglichen"),
                                     QStringLiteral("CSV-Datei wird hochgeladen")}));
    }
};

MORVANTIS_GUILESS_TEST(FileHandlingRepositoryTest)
#include "file_handling_repository_test.moc"
