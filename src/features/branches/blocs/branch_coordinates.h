#pragma once

#include <optional>

#include <QString>

namespace branches {

// The coordinate texts of the branch pages: written with a decimal comma and no trailing zeros, read
// with a comma or a point.
namespace BranchCoordinates {

// Six decimals, trailing zeros and a trailing point removed, "." as ",": 48.693 gives "48,693",
// 9.0 gives "9", -0.5 gives "-0,5".
QString formatCoordinate(double value);

// Trimmed, "," read as "."; empty or unreadable gives none ("1,2,3" is none).
std::optional<double> parseCoordinate(const QString &text);

// The check of one coordinate input against the other: none when valid, else the message.
std::optional<QString> checkCoordinate(const QString &text, const QString &other, const QString &label, int bound);

} // namespace BranchCoordinates

} // namespace branches
