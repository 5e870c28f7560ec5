#include "file_handling_repository/api_file_handling_repository.h"

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>

#include <QCoro/QCoroTimer>
#include <QHash>

#include "api_repository/express_api_repository.h"
#include "core/json/wire.h"
#include "core/utils/file_helpers.h"
#include "core/utils/run_on_worker.h"
#include "csv_import/csv_records.h"
#include "device_repository/api_device_repository.h"
#include "error_repository/api_error_repository.h"
#include "file_handling_repository/backup_format.h"

using Json = nlohmann::ordered_json;

namespace {

// Spaces the device look-ups of an import so that a long file does not flood the backend.
constexpr std::chrono::milliseconds deviceLookupPause{60};

// A cell's value as trimmed text: texts as they are, null as empty, anything else as its JSON text.
QString trimmedText(const Json &record, const char *key)
{
    const auto found = record.find(key);
    if (found == record.end() || found->is_null())
        return {};
    if (found->is_string())
        return wire::toQString(found->get<std::string>()).trimmed();
    return wire::toQString(found->dump()).trimmed();
}

QString textOf(const Json &value)
{
    if (value.is_null())
        return {};
    return value.is_string() ? wire::toQString(value.get<std::string>()) : wire::toQString(value.dump());
}

QString key(const QString &name)
{
    return name.trimmed().toLower();
}

struct Catalogue {
    QHash<QString, Manufacturer> manufacturers; // by trimmed, lower-case name; a later duplicate wins
    QHash<QString, Error> errors;
};

Json normalizeErrorPrices(const Json &entries, const Catalogue &catalogue, const std::optional<Device> &existing)
{
    Json prices = Json::array();
    if (!entries.is_array())
        return prices;
    for (const Json &entry : entries) {
        if (!entry.is_object())
            continue;
        const QString name = trimmedText(entry, "error").toLower();
        if (name.isEmpty())
            continue;
        const auto found = catalogue.errors.constFind(name);
        if (found == catalogue.errors.cend()) {
            std::printf("Der Fehler \"%s\" konnte nicht gefunden werden.\n", name.toUtf8().constData());
            throw CsvImportError(QStringLiteral("Der Fehler \"%1\" konnte nicht gefunden werden.")
                                     .arg(textOf(entry.value("error", Json())))
                                     .toStdString());
        }
        const Error &error = *found;
        Json price = Json::object();
        price["error"] = {{"error_index", error.errorIndex},
                          {"name", wire::toStd(error.name)},
                          {"description", wire::toStd(error.description.value_or(QString()))}};
        price["price_b2c"] = entry.value("price_b2c", Json());
        price["price_b2b"] = entry.value("price_b2b", Json());
        price["enabled"] = entry.value("enabled", Json(true));
        if (existing) {
            for (const ErrorPrice &known : existing->errorPrices) {
                if (known.error.errorIndex != error.errorIndex)
                    continue;
                // One import fills one price list; the other list keeps what the device had.
                const bool hasB2c = !price["price_b2c"].is_null();
                const bool hasB2b = !price["price_b2b"].is_null();
                if (hasB2c && !hasB2b)
                    price["price_b2b"] = known.priceB2b ? Json(*known.priceB2b) : Json();
                else if (hasB2b && !hasB2c)
                    price["price_b2c"] = known.priceB2c ? Json(*known.priceB2c) : Json();
                break;
            }
        }
        prices.push_back(std::move(price));
    }
    return prices;
}

Json normalizeDeviceRecord(const Json &record, const Catalogue &catalogue, const std::optional<Device> &existing)
{
    Json device = Json::object();
    const auto putText = [&](const char *target, const char *source) {
        const QString text = trimmedText(record, source);
        if (!text.isEmpty())
            device[target] = wire::toStd(text);
    };
    putText("group_name", "group");
    putText("model", "model");
    putText("image_url", "image_url");
    if (const auto tags = record.find("tags"); tags != record.end() && tags->is_array()) {
        QStringList items;
        for (const Json &tag : *tags) {
            const QString text = textOf(tag).trimmed();
            if (!text.isEmpty())
                items << text;
        }
        if (!items.isEmpty())
            device["tags"] = wire::toStd(items.join(QStringLiteral(", ")));
    }
    putText("device_id", "device_id");
    if (const QString name = trimmedText(record, "manufacturer"); !name.isEmpty()) {
        const auto found = catalogue.manufacturers.constFind(key(name));
        Manufacturer manufacturer;
        manufacturer.name = name;
        device["manufacturer"] = found != catalogue.manufacturers.cend() ? found->toJson() : manufacturer.toJson();
    }
    if (const auto entries = record.find("errorPrices"); entries != record.end()) {
        Json prices = normalizeErrorPrices(*entries, catalogue, existing);
        if (!prices.empty())
            device["error_prices"] = std::move(prices);
    }
    return device;
}

} // namespace

struct ApiFileHandlingRepository::Private {
    std::shared_ptr<ExpressApiRepository> api;
    std::shared_ptr<DeviceRepository> devices;
    std::shared_ptr<ErrorRepository> errors;
    Clock clock;

    QDateTime now() const { return clock ? clock() : QDateTime::currentDateTime(); }

    QCoro::Task<Catalogue> loadCatalogue()
    {
        Catalogue catalogue;
        const auto [manufacturerCount, manufacturers] = co_await devices->queryManufacturers(QString(), std::nullopt);
        Q_UNUSED(manufacturerCount)
        for (const Manufacturer &manufacturer : manufacturers)
            catalogue.manufacturers.insert(key(manufacturer.name), manufacturer);
        const ErrorQuery everything{.count = std::nullopt};
        const auto [errorCount, errorList] = co_await errors->queryErrors(QString(), everything);
        Q_UNUSED(errorCount)
        for (const Error &error : errorList)
            catalogue.errors.insert(key(error.name), error);
        co_return catalogue;
    }

    QCoro::Task<Json> prepareDeviceRecords(Json records, bool wipe, Progress progress)
    {
        const Catalogue catalogue = co_await loadCatalogue();
        Json prepared = Json::array();
        const qsizetype total = qsizetype(records.size());
        qsizetype done = 0;
        for (const Json &record : records) {
            ++done;
            if (progress)
                progress(QStringLiteral("Gerät %1 von %2 wird abgeglichen").arg(done).arg(total));
            std::optional<Device> existing;
            const QString deviceId = wipe ? QString() : trimmedText(record, "device_id");
            if (!deviceId.isEmpty()) {
                bool found = false;
                try {
                    existing = co_await devices->getDeviceById(deviceId);
                    found = true;
                } catch (const std::exception &) {
                    // An id the catalogue does not know is imported as given, without merging prices.
                }
                if (found)
                    co_await QCoro::sleepFor(deviceLookupPause);
            }
            prepared.push_back(normalizeDeviceRecord(record, catalogue, existing));
        }
        co_return prepared;
    }
};

ApiFileHandlingRepository::ApiFileHandlingRepository(std::shared_ptr<ExpressApiRepository> api)
    : ApiFileHandlingRepository(api, std::make_shared<ApiDeviceRepository>(api),
                                std::make_shared<ApiErrorRepository>(api))
{
}

ApiFileHandlingRepository::ApiFileHandlingRepository(std::shared_ptr<ExpressApiRepository> api,
                                                     std::shared_ptr<DeviceRepository> devices,
                                                     std::shared_ptr<ErrorRepository> errors, Clock clock)
    : d(std::make_shared<Private>())
{
    d->api = std::move(api);
    d->devices = std::move(devices);
    d->errors = std::move(errors);
    d->clock = std::move(clock);
}

ApiFileHandlingRepository::~ApiFileHandlingRepository() = default;

QCoro::Task<QString> ApiFileHandlingRepository::downloadBackup()
{
    const std::shared_ptr<Private> d = this->d;
    const RawResponse response =
        co_await d->api->authenticatedApiRequestRaw(RequestType::get, QStringLiteral("/backup"));
    const QString fileName = backupFileName(d->now());
    Json answer;
    try {
        answer = wire::parse(response.body);
    } catch (const std::exception &error) {
        throw BackupFormatError(std::string("Die Antwort ist kein Backup: ") + error.what());
    }
    // Without "entities" there is nothing to restore later: a file holding "null" would look like a
    // backup and lose everything when it is uploaded with replace.
    if (!answer.is_object() || !answer.contains("entities") || answer["entities"].is_null())
        throw BackupFormatError("Die Antwort enthält keine Backup-Daten.");
    QByteArray bytes = wire::dump(answer["entities"]);
    co_return co_await saveDocument(std::move(bytes), fileName, true);
}

QCoro::Task<void> ApiFileHandlingRepository::uploadBackup(QByteArray bytes, bool wipe)
{
    const std::shared_ptr<Private> d = this->d;
    const QString path =
        QStringLiteral("/backup?mode=") + (wipe ? QStringLiteral("replace") : QStringLiteral("upsert"));
    co_await d->api->authenticatedMultipartUpload(path, std::move(bytes), QStringLiteral("backup_import.rep"));
}

QCoro::Task<void> ApiFileHandlingRepository::uploadCsvFile(QString kind, QList<CsvImportAttribute> attributes,
                                                           QStringList header, QList<QStringList> rows, bool wipe,
                                                           Progress progress)
{
    const std::shared_ptr<Private> d = this->d;
    const QString entity = csvEntityName(kind);
    // Ten thousand rows take longer than several frames to convert and to write out, so both run on a
    // worker thread. Each task is named before it is awaited: GCC 12 destroys the temporaries of an
    // awaited expression twice, here the lambda holding the rows.
    QCoro::Task<Json> converting =
        runOnWorker([attributes = std::move(attributes), header = std::move(header), rows = std::move(rows)] {
            return buildCsvRecords(attributes, header, rows);
        });
    Json records = co_await std::move(converting);
    if (entity == QStringLiteral("Device"))
        records = co_await d->prepareDeviceRecords(std::move(records), wipe, progress);

    const QDateTime timestamp = d->now();
    // The hash covers exactly the text that stands as "data" in the body, so the body is put together
    // from that very text.
    QCoro::Task<QByteArray> writing = runOnWorker([entity, timestamp,
                                                   records = std::move(records)]() mutable -> QByteArray {
        Json data = Json::object();
        data[wire::toStd(entity)] = std::move(records);
        const QByteArray dataText = wire::dump(data);
        Json meta = Json::object();
        meta["version"] = 1;
        meta["timestamp"] = wire::toStd(backupTimestamp(timestamp));
        meta["entities"] = Json::array({wire::toStd(entity)});
        meta["hash"] = wire::toStd(sha256Hex(dataText));
        return QByteArrayLiteral("{\"meta\":") + wire::dump(meta) + QByteArrayLiteral(",\"data\":") + dataText + '}';
    });
    QByteArray body = co_await std::move(writing);

    if (progress)
        progress(QStringLiteral("CSV-Datei wird hochgeladen"));
    const QString path =
        QStringLiteral("/backup?mode=") + (wipe ? QStringLiteral("replace") : QStringLiteral("upsert"));
    co_await d->api->authenticatedMultipartUpload(path, std::move(body), QStringLiteral("backup_import.rep"));
}
