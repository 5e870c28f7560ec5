#pragma once

#include <optional>

#include <QCoro/QCoroTask>

#include "statistics_repository/models/statistic_document.h"

// The shop's yearly statistics. Failures are thrown: the client's ApiError classes unchanged, a
// RecordParseError "Failed to parse status data: ..." for an answer that cannot be read.
class StatisticsRepository {
public:
    virtual ~StatisticsRepository() = default;

    // None asks for the backend's default year.
    virtual QCoro::Task<StatisticDocument> loadStatisticDocument(std::optional<int> year = std::nullopt) = 0;
};
