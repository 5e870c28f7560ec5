#include "core/utils/color_text.h"

std::optional<quint32> parseColorText(const QString &text)
{
    if (!text.startsWith(u'#'))
        return std::nullopt;
    const QStringView digits = QStringView(text).mid(1);
    if (digits.size() != 6 && digits.size() != 8)
        return std::nullopt;
    for (const QChar c : digits) {
        const char16_t u = c.unicode();
        const bool hex = (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
        if (!hex)
            return std::nullopt;
    }
    bool ok = false;
    const quint32 value = digits.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return digits.size() == 6 ? (0xff000000u | value) : value;
}

QString formatColorText(quint32 argb)
{
    return u'#' + QStringLiteral("%1").arg(argb, 8, 16, QLatin1Char('0'));
}
