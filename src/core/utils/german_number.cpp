#include "core/utils/german_number.h"

#include <cmath>

#include <QRegularExpression>

double roundToCents(double amount)
{
    // Scale through a decimal text first: 1.005 is stored as 1.00499..., and its cents must still
    // round up, as they would on paper. The text moves the scaled amount by at most 5e-7 (and below
    // 2^31 cents a double is finer than 2.5e-7), so it only decides where the cents lie within 1e-6 of
    // a half; everywhere else the amount rounds alike without it. The text costs a microsecond, and
    // a till's every change rounds each of its lines several times.
    const double scaled = amount * 100.0;
    const double fraction = std::abs(scaled) - std::floor(std::abs(scaled));
    if (std::abs(scaled) < 2147483648.0 && std::abs(fraction - 0.5) > 1e-6)
        return std::round(scaled) / 100.0; // std::round rounds half away from zero
    return std::round(QString::number(scaled, 'f', 6).toDouble()) / 100.0;
}

QString formatDecimal(double value)
{
    double rounded = roundToCents(value);
    if (rounded == 0.0)
        rounded = 0.0; // no "-0,00"
    return QString::number(rounded, 'f', 2).replace(u'.', u',');
}

QString formatAmount(double amount)
{
    return formatDecimal(amount) + QStringLiteral(" €");
}

namespace {

// The input as a plain number with a decimal point ("1234.56"), or none when it reads as no number.
std::optional<QString> plainNumberText(const QString &input)
{
    QString text = input.trimmed();
    if (text.endsWith(u'€'))
        text.chop(1);
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;

    // Thousands groups are German writing: "1.234,56", "12.500". A first group with a leading zero is
    // no thousands group ("0.500", "080.000"): there the point is a decimal point, as in "1234.56", so
    // "0.500" is half a euro, never 500 €. "1.500" stays 1500: a point before exactly three digits is
    // the thousands separator of every German price, and three decimals are no amount of money anyway.
    static const QRegularExpression grouped(QStringLiteral(R"(^[+-]?[1-9]\d{0,2}(\.\d{3})+(,\d+)?$)"));
    static const QRegularExpression comma(QStringLiteral(R"(^[+-]?(\d+(,\d*)?|,\d+)$)"));
    static const QRegularExpression point(QStringLiteral(R"(^[+-]?(\d+(\.\d*)?|\.\d+)$)"));

    if (grouped.match(text).hasMatch()) {
        text.remove(u'.');
        text.replace(u',', u'.');
    } else if (comma.match(text).hasMatch()) {
        text.replace(u',', u'.');
    } else if (!point.match(text).hasMatch()) {
        return std::nullopt;
    }
    return text;
}

} // namespace

std::optional<double> parseGermanAmount(const QString &input)
{
    const std::optional<QString> text = plainNumberText(input);
    if (!text)
        return std::nullopt;
    const qsizetype decimalPoint = text->indexOf(u'.');
    if (decimalPoint >= 0) {
        // Digits past the cents may only be zeros.
        for (qsizetype i = decimalPoint + 3; i < text->size(); ++i) {
            if (text->at(i) != u'0')
                return std::nullopt;
        }
    }
    const std::optional<double> value = parseGermanNumber(input);
    if (!value)
        return std::nullopt;
    return roundToCents(*value);
}

std::optional<double> parseGermanNumber(const QString &input)
{
    const std::optional<QString> plain = plainNumberText(input);
    if (!plain)
        return std::nullopt;
    const QString &text = *plain;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<double> parseStoredNumber(const QString &input)
{
    const QString text = input.trimmed();
    static const QRegularExpression plain(QStringLiteral(R"(^[+-]?\d+(\.\d+)?$)"));
    if (plain.match(text).hasMatch()) {
        bool ok = false;
        const double value = text.toDouble(&ok);
        if (ok && std::isfinite(value))
            return value;
        return std::nullopt;
    }
    return parseGermanNumber(text);
}
