#pragma once

#include <nlohmann/json.hpp>
#include <vector>

#include <QByteArray>
#include <QtGlobal>

// The envelope of every list query: one page of records and the total that matches the query.
struct ListResponse {
    std::vector<nlohmann::ordered_json> entities;
    qint64 count = 0;

    // Builds the envelope from a decoded body. Items of "entities" that are not objects are dropped;
    // "count" defaults to the length of "entities", dropped items included. Throws NoResponseError
    // when "entities" is not a list, FormatError when the body is no object or "count" no integer.
    static ListResponse fromJson(const nlohmann::ordered_json &body);

    // The list forms' whole decoding step: body bytes read in the charset of `contentType` (UTF-8 when
    // none is named), parsed and turned into the envelope.
    static ListResponse fromBody(const QByteArray &body, const QByteArray &contentType);
};
