#include "features/branches/blocs/branch_coordinates.h"

#include <cmath>

namespace branches {

namespace BranchCoordinates {

QString formatCoordinate(double value)
{
    QString text = QString::number(value, 'f', 6);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    if (text == QStringLiteral("-0"))
        text = QStringLiteral("0");
    return text.replace(u'.', u',');
}

std::optional<double> parseCoordinate(const QString &text)
{
    const QString cleaned = text.trimmed().replace(u',', u'.');
    if (cleaned.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = cleaned.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<QString> checkCoordinate(const QString &text, const QString &other, const QString &label, int bound)
{
    if (!text.trimmed().isEmpty()) {
        const std::optional<double> value = parseCoordinate(text);
        if (!value)
            return QStringLiteral("Bitte eine gültige Dezimalzahl eingeben");
        if (*value < -bound || *value > bound)
            return QStringLiteral("Der ") + label + QStringLiteral(" muss zwischen -") + QString::number(bound) +
                   QStringLiteral(" und ") + QString::number(bound) + QStringLiteral(" liegen");
        return std::nullopt;
    }
    if (!other.trimmed().isEmpty())
        return QStringLiteral("Bitte Breiten- und Längengrad angeben oder beide Felder leer lassen");
    return std::nullopt;
}

} // namespace BranchCoordinates

} // namespace branches
