#include "core/utils/side_by_side.h"

#include <algorithm>

QList<SideBySidePlace> placeSideBySide(const QList<SideBySideSpan> &spans)
{
    QList<SideBySidePlace> places;
    places.reserve(spans.size());
    qsizetype clusterBegin = 0;
    while (clusterBegin < spans.size()) {
        qsizetype clusterEnd = clusterBegin + 1;
        qreal clusterReach = spans[clusterBegin].to;
        while (clusterEnd < spans.size() && spans[clusterEnd].group == spans[clusterBegin].group &&
               spans[clusterEnd].from < clusterReach) {
            clusterReach = std::max(clusterReach, spans[clusterEnd].to);
            ++clusterEnd;
        }
        // The end of the last span in each column so far.
        QList<qreal> columnEnds;
        const qsizetype firstPlace = places.size();
        for (qsizetype i = clusterBegin; i < clusterEnd; ++i) {
            int column = 0;
            while (column < columnEnds.size() && columnEnds[column] > spans[i].from)
                ++column;
            if (column == columnEnds.size())
                columnEnds.append(spans[i].to);
            else
                columnEnds[column] = spans[i].to;
            places.append({column, 1});
        }
        for (qsizetype i = firstPlace; i < places.size(); ++i)
            places[i].columns = int(columnEnds.size());
        clusterBegin = clusterEnd;
    }
    return places;
}
