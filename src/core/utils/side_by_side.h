#pragma once

#include <QList>
#include <QtGlobal>

// A time span of a day view: `group` keeps spans of different days apart.
struct SideBySideSpan {
    int group = 0;
    qreal from = 0;
    qreal to = 0;
};

// Where a span stands among the spans it overlaps: column `column` of `columns`.
struct SideBySidePlace {
    int column = 0;
    int columns = 1;

    bool operator==(const SideBySidePlace &) const = default;
};

// The calendar's and the work plan's rule for overlapping entries. `spans` come sorted by group and
// start. Spans of one group chained by overlaps form a cluster, as wide as the most columns it needs;
// each span takes the first column that is free at its start. One place per span, in their order.
QList<SideBySidePlace> placeSideBySide(const QList<SideBySideSpan> &spans);
