#include "core/utils/text_helpers.h"

#include <algorithm>

QString pZ(int value)
{
    return value < 10 ? QStringLiteral("0") + QString::number(value) : QString::number(value);
}

QString formatTime(const QDateTime &time)
{
    const QTime local = time.toLocalTime().time();
    return pZ(local.hour()) + u':' + pZ(local.minute());
}

QString getGreeting(const QDateTime &time, const QString &name, bool plain)
{
    const int hour = time.toLocalTime().time().hour();
    if (hour >= 5 && hour <= 11)
        return QStringLiteral("Guten Morgen ") + name + (plain ? QString() : QStringLiteral(" 🥐"));
    if (hour >= 12 && hour <= 17)
        return QStringLiteral("Guten Tag ") + name + (plain ? QString() : QStringLiteral(" 👋"));
    return QStringLiteral("Guten Abend ") + name + (plain ? QString() : QStringLiteral(" 🌙"));
}

namespace StringExtension {
QString capitalize(const QString &text)
{
    if (text.isEmpty())
        return text;
    return text.left(1).toUpper() + text.mid(1).toLower();
}
} // namespace StringExtension

QString generateErrorMessage(const QString &thing, const std::optional<QString> &message, bool messageOverride,
                             const QString &prefix)
{
    if (messageOverride)
        return message.value_or(QString());
    QString sentence =
        QStringLiteral("beim Speichern ") + prefix + u' ' + thing + QStringLiteral(" ist ein Fehler aufgetreten ");
    if (message)
        sentence += u'(' + *message + u')';
    return sentence;
}

int getGridWidth(int logicalWidth)
{
    return std::max(1, logicalWidth / 530);
}
