/*
 * Turns the body of a list answer into a ListResponse: the bytes become text, then JSON, and then
 * the shape is checked and the records copied.
 */
#include "api_repository/list_response.h"

#include "api_repository/api_error.h"
#include "api_repository/response_decoding.h"
#include "core/json/wire.h"

ListResponse ListResponse::fromJson(const nlohmann::ordered_json &body)
{
    // Without this check, find() on an array or scalar would just return end(), and the wrong
    // shape would surface as NoResponseError.
    if (!body.is_object())
        throw FormatError(std::string("Expected a JSON object as list answer, got ") + body.type_name());
    const auto entities = body.find("entities");
    if (entities == body.end() || !entities->is_array())
        throw NoResponseError(QStringLiteral("Expected a list of entities, but got an empty or invalid response"));

    ListResponse response;
    response.entities.reserve(entities->size());
    // Items that are not objects are dropped without an error, in order.
    for (const auto &item : *entities)
        if (item.is_object())
            response.entities.push_back(item);

    const auto count = body.find("count");
    if (count == body.end() || count->is_null()) {
        // Counts the received array, skipped items included: [{}, null, {}] gives two entities but
        // a count of 3.
        response.count = qint64(entities->size());
    } else if (count->is_number()) {
        try {
            response.count = wire::asInt(*count, "\"count\"");
        } catch (const wire::ReadError &error) {
            // Rethrown so that a bad count reaches callers as FormatError, like other shape
            // errors.
            throw FormatError(std::string("Expected an integer ") + error.what());
        }
    } else {
        throw FormatError(std::string("Expected an integer \"count\", got ") + count->type_name());
    }
    return response;
}

ListResponse ListResponse::fromBody(const QByteArray &body, const QByteArray &contentType)
{
    return fromJson(parseJsonText(decodeBodyText(body, contentType)));
}
