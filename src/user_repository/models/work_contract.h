#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

struct WorkContractEntity;

// The ten fields that the model and its wire entity share, in the record's order.
struct WorkContractFields {
    QString workContractId; // empty until the backend stored the contract
    QString userEmail;
    QDateTime startDate;
    std::optional<QDateTime> endDate;
    int hoursPerWeek = 0;
    double paymentPerHour = 0; // euros
    bool allowOvertime = true;
    int vacationDaysPerYear = 0;
    std::optional<QString> notes;
    std::optional<int> maxPausePerDayMinutes;

    bool operator==(const WorkContractFields &) const = default;
};

// One work contract of a worker.
struct WorkContract : WorkContractFields {
    static WorkContract fromEntity(const WorkContractEntity &entity);
    WorkContractEntity toEntity() const;

    bool operator==(const WorkContract &) const = default;
};
