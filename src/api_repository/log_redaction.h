#pragma once

#include <nlohmann/json_fwd.hpp>

#include <QString>
#include <QUrl>

// What the client writes to the log holds no secret: no token, password, PIN, code or signature.

// An address as it may be written to the log: query values that carry secrets (tokens, passwords,
// PINs, codes, signatures) become "***". With `allQueryValues` every value is hidden, as for
// presigned upload addresses whose whole query is the signature.
QString redactUrl(const QUrl &url, bool allQueryValues = false);

// Text of the backend's as it may be written to the log: anything shaped like a JSON web token
// becomes "***", and the addresses in it are redacted as by redactUrl.
QString redactText(const QString &text);

// A JSON body as it may be written to the log, as compact JSON text: the value of every member whose
// name speaks of a secret (as for query keys) becomes "***", whatever it held, and every text in it
// is redacted as by redactText.
QString redactJson(const nlohmann::ordered_json &body);
