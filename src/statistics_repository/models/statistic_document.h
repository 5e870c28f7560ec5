#pragma once

#include <QList>
#include <QMetaType>

#include "statistics_repository/models/monthly_stat.h"
#include "statistics_repository/models/most_common_error.h"
#include "statistics_repository/models/most_common_manufacturer.h"
#include "statistics_repository/models/most_common_zip.h"
#include "statistics_repository/models/user_stat.h"

// The shop's statistics of one year as the backend computes them. The lists keep the backend's order,
// except `userStats`, which holds the workers with the most repairs first.
struct StatisticDocument {
    QList<UserStat> userStats;
    QList<MonthlyCustomerCount> monthlyCustomerCounts;
    QList<MonthlyJobCount> monthlyJobCounts;
    QList<MonthlyRealizedJobCount> monthlyRealizedCounts;
    QList<MonthlyIncome> monthlyIncome;
    int openInvoicesCount = 0;
    double openInvoicesSum = 0; // euros
    int warningPartsCount = 0;
    QList<MostCommonError> mostCommonErrors;
    QList<MostCommonZip> mostCommonZips;
    QList<MostCommonManufacturer> mostCommonManufacturers;

    bool operator==(const StatisticDocument &) const = default;
};

Q_DECLARE_METATYPE(StatisticDocument)
