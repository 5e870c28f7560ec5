#pragma once

#include <optional>

#include <QList>

namespace settings {

// A settings page's rows without the one at `index`; none when there is no such row, so that a stale
// index (a row already gone) changes nothing.
template <typename Row> std::optional<QList<Row>> withoutRow(QList<Row> rows, int index)
{
    if (index < 0 || index >= rows.size())
        return std::nullopt;
    rows.removeAt(index);
    return rows;
}

} // namespace settings
