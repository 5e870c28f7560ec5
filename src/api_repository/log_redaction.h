#pragma once

#include <QString>
#include <QUrl>

// An address as it may be written to the log: query values that carry secrets (tokens, passwords,
// PINs, codes, signatures) become "***". With `allQueryValues` every value is hidden, as for
// presigned upload addresses whose whole query is the signature.
QString redactUrl(const QUrl &url, bool allQueryValues = false);
