#include "api_repository/presigned_upload.h"

#include <stdexcept>

#include <QUrl>

#include "api_repository/express_api_repository.h"
#include "api_repository/whole_save.h"
#include "core/json/wire.h"
#include "core/utils/shown_error.h"

namespace {

QCoro::Task<QString> uploadSteps(std::shared_ptr<ExpressApiRepository> api, QString urlPath, QByteArray bytes,
                                 QString contentType)
{
    const nlohmann::ordered_json answer = co_await api->authenticatedApiRequestSingle(RequestType::get, urlPath);
    const QString fileName = wire::requireString(answer, "fileName");
    const QString uploadUrl = wire::requireString(answer, "uploadUrl");
    if (contentType.isEmpty())
        throw ShownError("Could not determine Fileformat for the image.",
                         QStringLiteral("Das Dateiformat des Bildes wurde nicht erkannt"));
    co_await api->uploadFile(QUrl(uploadUrl), bytes, contentType);
    co_return fileName;
}

} // namespace

QCoro::Task<QString> uploadThroughPresignedUrl(std::shared_ptr<ExpressApiRepository> api, QString urlPath,
                                               QByteArray bytes, QString contentType)
{
    // Pending from the request for the address on, not only while the file travels.
    return savedAsOne<QString>(
        QStringLiteral("Datei wird hochgeladen"),
        [api = std::move(api), urlPath = std::move(urlPath), bytes = std::move(bytes),
         contentType = std::move(contentType)] { return uploadSteps(api, urlPath, bytes, contentType); });
}
