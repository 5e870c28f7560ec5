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
// A point before groups of three digits separates thousands ("1.500" is 1500), unless the first group
// starts with 0: then it is a decimal point ("0.500" is 0.5, "080.000" is 80).
// Returns none for input that cannot be read ("1e3" included); never a silent 0.
std::optional<double> parseGermanNumber(const QString &text);

// Reads an amount of money typed in German or plain form as parseGermanNumber does, but only whole cents:
// "100,006" and "0,001" are none, as is text that is no number; "12,5" and "12,500" read as 12.5. The
// value is the cents' own double, so it converts to cents without rounding.
std::optional<double> parseGermanAmount(const QString &text);

// Reads a number that a record holds as text (prices of purchases, money extra fields). The
// backend's own form, digits with at most one decimal point ("150.500" is 150.5), is taken first;
// anything else is read as German input by parseGermanNumber ("12,500" is 12.5, "1.234,56" is
// 1234.56). None for text that is no number, which the caller keeps or refuses, never turns into 0.
std::optional<double> parseStoredNumber(const QString &text);
