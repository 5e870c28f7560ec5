#pragma once

#include <QList>

// How many entries at the start and at the end of a list stayed as they were: a view of the list
// rebuilds only what lies between, so one line added, changed or removed costs one row.
struct UnchangedEnds {
    qsizetype head = 0;
    qsizetype tail = 0;
};

template <typename T> UnchangedEnds unchangedEnds(const QList<T> &before, const QList<T> &after)
{
    UnchangedEnds ends;
    while (ends.head < before.size() && ends.head < after.size() && before.at(ends.head) == after.at(ends.head))
        ++ends.head;
    while (ends.tail < before.size() - ends.head && ends.tail < after.size() - ends.head &&
           before.at(before.size() - 1 - ends.tail) == after.at(after.size() - 1 - ends.tail))
        ++ends.tail;
    return ends;
}
