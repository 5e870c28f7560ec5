#pragma once

#include <optional>

#include <QString>
#include <QtGlobal>

// Records hold colours as 32-bit ARGB values (the layout of QColor::rgba()); on the wire and in forms
// they are texts of a hash sign and hexadecimal digits.

// "#RRGGBB" gives an opaque colour, "#AARRGGBB" keeps its own alpha; case does not matter. Any other
// text (no leading "#", another number of digits, a non-hexadecimal digit) gives none, so a damaged
// value is reported instead of turning into some arbitrary colour.
std::optional<quint32> parseColorText(const QString &text);

// "#aarrggbb": always eight lower-case digits, alpha first.
QString formatColorText(quint32 argb);
