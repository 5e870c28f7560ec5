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

// Stores the records of an import as the backend does: "replace" empties the kind's collection first,
// "upsert" changes records with a known key and adds the others.
void storeImportedRecords(TestBackend &backend, const Json &data, bool replace)
{
    const std::pair<const char *, const char *> kinds[] = {
        {"Customer", "customers"}, {"Device", "devices"},       {"Error", "errors"},     {"Status", "status"},
        {"Process", "processes"},  {"Condition", "conditions"}, {"Storage", "storages"}, {"Invoice", "invoices"}};
    for (const auto &[kind, collection] : kinds) {
        if (!data.contains(kind) || !data[kind].is_array())
            continue;
        const QString name = QString::fromLatin1(collection);
        if (replace)
            backend.clearCollection(name);
        backend.upsertRecords(name, data[kind]);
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
        if (upload.contains("data") && upload["data"].is_object())
            storeImportedRecords(backend, upload["data"], mode == QStringLiteral("replace"));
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
