#include "error_repository/api_error_repository.h"

#include <algorithm>

#include "api_repository/express_api_repository.h"
#include "api_repository/record_parsing.h"
#include "api_repository/web_socket_topic_subscription.h"
#include "core/json/wire.h"
#include "error_repository/entities/error_entity.h"

namespace {

const QString dataText = QStringLiteral("Failed to parse error data: ");

Error readError(const nlohmann::ordered_json &json)
{
    return Error::fromEntity(ErrorEntity::fromJson(json));
}

QString errorPath(int errorIndex)
{
    return QStringLiteral("/errors/") + QString::number(errorIndex);
}

} // namespace

ApiErrorRepository::ApiErrorRepository(std::shared_ptr<ExpressApiRepository> api)
    : m_api(std::move(api))
    , m_subscription(WebSocketTopicSubscription::forRecords<Error>(m_api, QStringLiteral("errors"),
                                                                   QStringLiteral("error"), readError))
{
}

ApiErrorRepository::~ApiErrorRepository() = default;

TopicStream *ApiErrorRepository::error()
{
    return m_subscription->stream();
}

QCoro::Task<void> ApiErrorRepository::cancelSubscription()
{
    co_await m_subscription->cancel();
}

QCoro::Task<std::pair<qint64, QList<Error>>> ApiErrorRepository::queryErrors(QString search, ErrorQuery query)
{
    QString path = QStringLiteral("/errors?");
    if (query.count)
        path += QStringLiteral("take=") + QString::number(*query.count);
    path +=
        QStringLiteral("&skip=") + QString::number(query.offset) + QStringLiteral("&all=") + encodeQueryValue(search);
    const ListResponse response = co_await m_api->authenticatedApiRequestList(path);
    const QList<ErrorPrice> prices = query.errorPrices.value_or(QList<ErrorPrice>());

    co_return parseRecord(dataText, [&] {
        QList<Error> errors;
        qint64 removed = 0;
        for (const nlohmann::ordered_json &entity : response.entities) {
            const qint64 index = wire::requireInt(entity, "error_index");
            const auto price = std::find_if(prices.cbegin(), prices.cend(), [index](const ErrorPrice &candidate) {
                return candidate.error.errorIndex == index;
            });
            if (price != prices.cend() && !price->enabled) {
                ++removed;
                continue;
            }
            errors.append(readError(entity));
        }
        return std::pair<qint64, QList<Error>>{response.count - removed, std::move(errors)};
    });
}

QCoro::Task<Error> ApiErrorRepository::getErrorById(QString key)
{
    const nlohmann::ordered_json json = co_await m_api->authenticatedApiRequestSingle(
        RequestType::get, QStringLiteral("/errors/") + encodeQueryValue(key));
    co_return parseRecord(dataText, [&] { return readError(json); });
}

QCoro::Task<Error> ApiErrorRepository::createError(Error error)
{
    const nlohmann::ordered_json json = co_await m_api->authenticatedApiRequestSingle(
        RequestType::post, QStringLiteral("/errors"), withBody(error.toEntity().toJson()));
    co_return parseRecord(dataText, [&] { return readError(json); });
}

QCoro::Task<Error> ApiErrorRepository::updateError(Error loaded, Error edited)
{
    const nlohmann::ordered_json json = co_await m_api->authenticatedApiRequestSingle(
        RequestType::put, errorPath(loaded.errorIndex), withBody(edited.toEntity().toJson()));
    co_return parseRecord(dataText, [&] { return readError(json); });
}

QCoro::Task<void> ApiErrorRepository::deleteError(Error error)
{
    co_await m_api->authenticatedApiRequestSingle(RequestType::delete_, errorPath(error.errorIndex));
}

QCoro::Task<void> ApiErrorRepository::downloadCsv()
{
    co_await m_api->downloadAuthenticatedCsv(QStringLiteral("error"));
}

QCoro::Task<QList<Error>> ApiErrorRepository::getPublicErrors(int shopNumber)
{
    const ListResponse response = co_await m_api->optionallyAuthenticatedApiRequestList(
        QStringLiteral("/errors/public/") + QString::number(shopNumber));
    co_return parseRecordList<Error>(response, dataText, readError).second;
}
