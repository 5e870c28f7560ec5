/*
 * Declares the statistics repository that asks the backend, sharing ownership of the API client.
 */
#pragma once

#include <memory>

#include "statistics_repository/statistics_repository.h"

/* The shared_ptr member needs no complete type here. */
class ExpressApiRepository;

class ApiStatisticsRepository : public StatisticsRepository {
public:
    explicit ApiStatisticsRepository(std::shared_ptr<ExpressApiRepository> api);

    QCoro::Task<StatisticDocument> loadStatisticDocument(std::optional<int> year = std::nullopt) override;

private:
    std::shared_ptr<ExpressApiRepository> m_api;
};
