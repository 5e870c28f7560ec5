#include "api_repository/record_parsing.h"

#include <QUrl>

RecordParseError::RecordParseError(const std::string &text)
    : ShownError(text, QStringLiteral("Die Antwort des Servers konnte nicht gelesen werden"))
{
}

QString encodeQueryValue(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!~*'()")));
}
