#include "core/json/backend_instant.h"

namespace wire {

namespace {

char16_t unit(char c)
{
    return char16_t(static_cast<unsigned char>(c));
}

char16_t unit(QChar c)
{
    return c.unicode();
}

// The digits at [from, from + count) as a number, or -1 when one of them is not a digit.
template <typename Text> int isoDigits(const Text &text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = unit(text[i]);
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

template <typename Text> std::optional<QDateTime> readInstant(const Text &text)
{
    const auto size = qsizetype(text.size());
    const auto at = [&text](qsizetype i) {
        return unit(text[i]);
    };
    if ((size != 20 && size != 24) || at(4) != u'-' || at(7) != u'-' || at(10) != u'T' || at(13) != u':' ||
        at(16) != u':' || at(size - 1) != u'Z' || (size == 24 && at(19) != u'.'))
        return std::nullopt;
    const int year = isoDigits(text, 0, 4);
    const int month = isoDigits(text, 5, 2);
    const int day = isoDigits(text, 8, 2);
    const int hour = isoDigits(text, 11, 2);
    const int minute = isoDigits(text, 14, 2);
    const int second = isoDigits(text, 17, 2);
    const int millisecond = size == 24 ? isoDigits(text, 20, 3) : 0;
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0 || millisecond < 0)
        return std::nullopt;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, millisecond);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

} // namespace

std::optional<QDateTime> readBackendInstant(std::string_view text)
{
    return readInstant(text);
}

std::optional<QDateTime> readBackendInstant(QStringView text)
{
    return readInstant(text);
}

QDateTime readIsoDateTime(const QString &text)
{
    const QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    return time.isValid() ? time : QDateTime::fromString(text, Qt::ISODate);
}

} // namespace wire
