/*
 * Serves the repair-error catalogue from the backend. Single records go through the helpers of the
 * base class, addressed by the error's number, while the search and the public read fetch lists
 * through m_api. The search also applies a device's prices on the client side, after the page has
 * arrived.
 */
#include "error_repository/api_error_repository.h"

#include <algorithm>

#include "api_repository/entity_reader.h"
#include "core/json/wire.h"
#include "error_repository/entities/error_entity.h"

namespace {

const QString dataText = QStringLiteral("Failed to parse error data: ");

constexpr auto readError = &readThroughEntity<Error, ErrorEntity>;

} // namespace

ApiErrorRepository::ApiErrorRepository(std::shared_ptr<ExpressApiRepository> api)
    : ApiRecordRepository(std::move(api), {QStringLiteral("/errors"), QStringLiteral("errors"), QStringLiteral("error"),
                                           dataText, readError})
{
}

TopicStream *ApiErrorRepository::error()
{
    return recordStream();
}

QCoro::Task<std::pair<qint64, QList<Error>>> ApiErrorRepository::queryErrors(QString search, ErrorQuery query)
{
    // Offset and count apply before the filter below, so a page can hold fewer errors than were
    // asked for.
    const ListResponse response = co_await m_api->authenticatedApiRequestList(
        recordSearchPath(QStringLiteral("/errors"), query.offset, search, query.count));
    // Without prices the list is empty, no error finds a match and the page stays whole.
    const QList<ErrorPrice> prices = query.errorPrices.value_or(QList<ErrorPrice>());

    // The loop runs inside parseRecord(), so one unreadable entry fails the whole page under the
    // common error text.
    co_return parseRecord(dataText, [&] {
        QList<Error> errors;
        qint64 removed = 0;
        for (const nlohmann::ordered_json &entity : response.entities) {
            const qint64 index = wire::requireInt(entity, "error_index");
            const auto price = std::find_if(prices.cbegin(), prices.cend(), [index](const ErrorPrice &candidate) {
                return candidate.error.errorIndex == index;
            });
            // Only a price that is present and disabled removes an error; an error without a price
            // entry stays.
            if (price != prices.cend() && !price->enabled) {
                ++removed;
                continue;
            }
            errors.append(readError(entity));
        }
        // With a total of 40 and a page of 25 of which two are disabled, the result is 38 and 23
        // errors.
        return std::pair<qint64, QList<Error>>{response.count - removed, std::move(errors)};
    });
}

QCoro::Task<Error> ApiErrorRepository::getErrorById(QString key)
{
    return fetchRecord(recordPath(key));
}

QCoro::Task<Error> ApiErrorRepository::createError(Error error)
{
    return createRecord(std::move(error));
}

QCoro::Task<Error> ApiErrorRepository::updateError(Error loaded, Error edited)
{
    // The path uses the old number and the body carries the new one.
    return updateRecord(recordPath(loaded.errorIndex), std::move(edited));
}

QCoro::Task<void> ApiErrorRepository::deleteError(Error error)
{
    return deleteRecord(recordPath(error.errorIndex));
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
