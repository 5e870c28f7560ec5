// The shop state's routes: newest program version, statistics, partner connections, shop file uploads
// and the logo addresses the shop record points to.

#include "support/shop_records.h"
#include "support/test_backend.h"

namespace {

// The statistics document of the asked year: the seeded "statistics" record whose "year" matches,
// without a year the last one seeded; {} when there is none, as for a shop without records.
BackendResponse statistics(TestBackend &backend, const BackendRequest &request)
{
    const std::vector<Json> documents = backend.records(QStringLiteral("statistics"));
    const QString year = request.queryValue(QStringLiteral("year"));
    if (year.isEmpty())
        return BackendResponse::json(documents.empty() ? Json::object() : documents.back());
    for (const Json &document : documents)
        if (document.contains("year") && document["year"].dump() == year.toStdString())
            return BackendResponse::json(document);
    return BackendResponse::json(Json::object());
}

// A presigned address of our own for one shop file.
BackendResponse uploadAddress(TestBackend &backend, const QString &kind)
{
    const QString fileName =
        kind + u'-' + QString::number(backend.records(QStringLiteral("shop-file-uploads")).size() + 1);
    const QString address =
        backend.baseUrl() + QStringLiteral("/shop-file-uploads/") + fileName + QStringLiteral("?X-Signature=abc");
    return BackendResponse::json({{"fileName", fileName.toStdString()}, {"uploadUrl", address.toStdString()}});
}

} // namespace

MORVANTIS_TEST_BACKEND_EXTENSION(shop_state, [](TestBackend &backend) {
    backend.route("GET", QStringLiteral("/config/current-version"), [](const BackendRequest &) {
        return BackendResponse::json({{"version", "3.12.0"},
                                      {"created_at", "2026-10-01T08:00:00.000Z"},
                                      {"available_ios", false},
                                      {"available_android", false},
                                      {"available_macos", false},
                                      {"available_windows", true},
                                      {"available_web", false}});
    });

    backend.route("GET", QStringLiteral("/statistics"),
                  [&backend](const BackendRequest &request) { return statistics(backend, request); });

    // Connections are keyed by their use case; a change is announced on "partnerConnections".
    backend.configureCollection(QStringLiteral("partner-connections"),
                                {.idKey = QStringLiteral("use_case"), .topic = QStringLiteral("partnerConnections")});
    backend.route("POST", QStringLiteral("/partner-connections/:useCase/login"), [](const BackendRequest &request) {
        const QString address = QStringLiteral("https://anmeldung.example/authorize?partner=") +
                                request.params.value(QStringLiteral("useCase")) + QStringLiteral("&state=s3cr3t");
        return BackendResponse::json({{"authorization_url", address.toStdString()}});
    });

    for (const QString kind : {QStringLiteral("logo-upload-url"), QStringLiteral("pdf-upload-url"),
                               QStringLiteral("additional-pdf-upload-url")})
        backend.route("GET", QStringLiteral("/shops/") + kind,
                      [&backend, kind](const BackendRequest &) { return uploadAddress(backend, kind); });
    backend.route("PUT", QStringLiteral("/shop-file-uploads/:name"),
                  [&backend](const BackendRequest &request) {
                      backend.seed(QStringLiteral("shop-file-uploads"),
                                   {{"id", request.params.value(QStringLiteral("name")).toStdString()},
                                    {"content_type", request.header("content-type").toStdString()},
                                    {"size", request.body.size()},
                                    {"data_base64", request.body.toBase64().toStdString()}});
                      return BackendResponse::empty(200);
                  },
                  {.requiresAuth = false});
    // The uploaded files, where the shop record's addresses point once a save names them.
    backend.route("GET", QStringLiteral("/shop-file-uploads/:name"),
                  [&backend](const BackendRequest &request) {
                      const std::optional<Json> file = backend.record(QStringLiteral("shop-file-uploads"),
                                                                      request.params.value(QStringLiteral("name")));
                      if (!file || !file->contains("data_base64"))
                          return BackendResponse::error(404, QStringLiteral("File not found"));
                      const QByteArray bytes =
                          QByteArray::fromBase64(QByteArray::fromStdString((*file)["data_base64"].get<std::string>()));
                      return BackendResponse::raw(
                          200, bytes, QByteArray::fromStdString((*file)["content_type"].get<std::string>()));
                  },
                  {.requiresAuth = false});

    // Logos as the shop record's "logo_url" points to them: a few bytes that name the file.
    backend.route("GET", QStringLiteral("/shop-logos/:name"),
                  [](const BackendRequest &request) {
                      return BackendResponse::raw(200, logoBytes(request.params.value(QStringLiteral("name"))),
                                                  "image/png");
                  },
                  {.requiresAuth = false});
})
