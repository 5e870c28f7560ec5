#pragma once

#include <optional>

#include <QString>

// Rounds to cents, half away from zero: every total that is shown, printed or sent to the till goes
// through here so that screen, receipt and fiscal unit agree.
double roundToCents(double amount);

// "1234,50": two decimals after rounding to cents, a decimal comma, no thousands separator.
QString formatDecimal(double value);
// "1234,50 €".
QString formatAmount(double amount);

// Reads German and plain number input: "1.234,56", "1234,56" and "1234.56" all read as 1234.56.
// Returns none for input that cannot be read; never a silent 0.
std::optional<double> parseGermanNumber(const QString &text);
