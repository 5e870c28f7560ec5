#include "api_repository/response_decoding.h"

#include <QStringDecoder>

#include "api_repository/api_error.h"
#include "core/json/json_depth.h"

QString decodeBodyText(const QByteArray &body, const QByteArray &contentType)
{
    QByteArray charset;
    for (const QByteArray &parameter : contentType.split(';')) {
        const QByteArray trimmed = parameter.trimmed();
        if (trimmed.toLower().startsWith("charset="))
            charset = trimmed.mid(8).trimmed();
    }
    if (charset.startsWith('"') && charset.endsWith('"') && charset.size() >= 2)
        charset = charset.mid(1, charset.size() - 2);
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.constData());
        if (decoder.isValid())
            return decoder.decode(body);
    }
    return QString::fromUtf8(body);
}

nlohmann::ordered_json parseJsonText(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    if (wire::exceedsJsonNesting(std::string_view(utf8.constData(), size_t(utf8.size()))))
        throw NestingTooDeepError("Invalid JSON: nested deeper than " + std::to_string(wire::maxJsonNesting) +
                                  " levels");
    try {
        return nlohmann::ordered_json::parse(utf8.constBegin(), utf8.constEnd());
    } catch (const nlohmann::json::exception &error) {
        throw FormatError(std::string("Invalid JSON: ") + error.what());
    }
}

QString errorsText(const nlohmann::ordered_json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_array()) {
        QStringList items;
        for (const auto &item : value)
            items.append(errorsText(item));
        return u'[' + items.join(QStringLiteral(", ")) + u']';
    }
    if (value.is_object()) {
        QStringList items;
        for (const auto &[key, item] : value.items())
            items.append(QString::fromStdString(key) + QStringLiteral(": ") + errorsText(item));
        return u'{' + items.join(QStringLiteral(", ")) + u'}';
    }
    return QString::fromStdString(value.dump());
}
