#include "api_repository/presigned_upload.h"

#include <stdexcept>

#include <QUrl>

#include "api_repository/express_api_repository.h"
#include "core/json/wire.h"
#include "core/utils/shown_error.h"

QCoro::Task<QString> uploadThroughPresignedUrl(std::shared_ptr<ExpressApiRepository> api, QString urlPath,
                                               QByteArray bytes, QString contentType)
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
