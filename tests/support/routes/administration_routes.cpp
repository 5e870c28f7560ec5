// The shop's backup and its import, and the support ticket: what the administration pages send.

#include "support/test_backend.h"

namespace {

// The backup as the backend exports it: every master-data kind under its import name.
BackendResponse exportBackup(TestBackend &backend)
{
    Json entities = Json::object();
    const std::pair<const char *, const char *> kinds[] = {
        {"Customer", "customers"}, {"Device", "devices"},       {"Error", "errors"},    {"Status", "status"},
        {"Process", "processes"},  {"Condition", "conditions"}, {"Storage", "storages"}};
    for (const auto &[kind, collection] : kinds)
        entities[kind] = backend.records(QString::fromLatin1(collection));
    return BackendResponse::json({{"entities", entities}});
}

// The collection and key a kind of the upload format is stored under.
std::pair<QString, const char *> importTarget(const std::string &kind)
{
    if (kind == "Customer")
        return {QStringLiteral("customers"), "customer_number"};
    if (kind == "Invoice")
        return {QStringLiteral("invoices"), "invoice_number"};
    return {};
}

// Mode "upsert" of the upload format: a record whose key is new is added, one whose key exists replaced.
void upsertBackup(TestBackend &backend, const Json &upload)
{
    if (!upload.contains("data") || !upload["data"].is_object())
        return;
    for (const auto &[kind, records] : upload["data"].items()) {
        const auto [collection, key] = importTarget(kind);
        if (collection.isEmpty() || !records.is_array())
            continue;
        for (const Json &record : records) {
            const QString id = QString::fromStdString(record.value(key, std::string()));
            if (backend.record(collection, id))
                backend.updateRecord(collection, id, record);
            else
                backend.createRecord(collection, record);
        }
    }
}

// Takes an upload of the backup format: the file part must be a JSON object with "meta" and "data".
BackendResponse importBackup(TestBackend &backend, const BackendRequest &request)
{
    const QString mode = request.queryValue(QStringLiteral("mode"));
    if (mode != QStringLiteral("replace") && mode != QStringLiteral("upsert"))
        return BackendResponse::error(400, QStringLiteral("unknown mode"));
    for (const MultipartPart &part : request.multipartParts()) {
        if (part.name != QStringLiteral("file"))
            continue;
        // A CSV import sends {"meta", "data"}; a restored backup file the export's entities as they are.
        const Json upload = Json::parse(part.data.toStdString(), nullptr, false);
        if (!upload.is_object())
            return BackendResponse::error(400, QStringLiteral("not a backup"));
        if (mode == QStringLiteral("upsert"))
            upsertBackup(backend, upload);
        return BackendResponse::json({{"mode", mode.toStdString()}});
    }
    return BackendResponse::error(400, QStringLiteral("no file"));
}

} // namespace

MORVANTIS_TEST_BACKEND_EXTENSION(administration, [](TestBackend &backend) {
    backend.route("GET", QStringLiteral("/backup"),
                  [&backend](const BackendRequest &) { return exportBackup(backend); });
    backend.route("POST", QStringLiteral("/backup"),
                  [&backend](const BackendRequest &request) { return importBackup(backend, request); });
    backend.route("POST", QStringLiteral("/support"), [](const BackendRequest &request) {
        return request.multipartParts().isEmpty() ? BackendResponse::error(400, QStringLiteral("no form"))
                                                  : BackendResponse::json({{"ticket", "T-1"}}, 201);
    });
})
