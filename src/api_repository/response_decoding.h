#pragma once

// How the client reads answer bodies; shared by the request forms and the list envelope.

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>

// The body as text in the charset that `contentType` names. Without a charset the text is read as
// UTF-8 (the backend's JSON is UTF-8 whatever its header says), as is a charset Qt does not know.
QString decodeBodyText(const QByteArray &body, const QByteArray &contentType);

// Parses JSON text; throws FormatError naming the parser's complaint, NestingTooDeepError (a
// FormatError) for text nested deeper than wire::maxJsonNesting.
nlohmann::ordered_json parseJsonText(const QString &text);

// A JSON value as the backend's error text: texts as they are, lists and objects in the "[a, b]"
// and "{key: value}" form, other values as JSON.
QString errorsText(const nlohmann::ordered_json &value);
