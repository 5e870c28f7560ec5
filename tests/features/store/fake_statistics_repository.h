#pragma once

#include "statistics_repository/statistics_repository.h"
#include "support/call_script.h"

// An in-memory statistics repository. A document tells the year it was asked for by its open-invoice
// count and the number of the load by its warning-parts count, so a test sees which answer it holds.
class FakeStatisticsRepository : public StatisticsRepository {
public:
    CallScript script;
    int loads = 0;

    static StatisticDocument documentOf(std::optional<int> year, int load)
    {
        StatisticDocument document;
        document.openInvoicesCount = year.value_or(0);
        document.warningPartsCount = load;
        return document;
    }

    QCoro::Task<StatisticDocument> loadStatisticDocument(std::optional<int> year) override
    {
        const int load = ++loads;
        // Built before the await: GCC 12 destroys temporaries of a co_await operand twice.
        const QString call =
            QStringLiteral("loadStatisticDocument ") + (year ? QString::number(*year) : QStringLiteral("none"));
        co_await script.step(call);
        co_return documentOf(year, load);
    }
};
