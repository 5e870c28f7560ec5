/*
 * Builds customers, statuses, estimates and jobs from a few arguments, so that a test names the
 * values it checks and leaves the other members at their defaults.
 */
#pragma once

#include "job_repository/models/job.h"

// Small records for the job list's tests.
namespace jobListFixtures {

inline Customer customer(const QString &number, const QList<Customer> &parents = {},
                         const QString &firstName = QStringLiteral("Jana"),
                         const QString &lastName = QStringLiteral("Berg"))
{
    CustomerData data;
    data.customerNumber = number;
    data.firstName = firstName;
    data.lastName = lastName;
    data.parentCustomers = parents;
    return Customer(data);
}

// An absent colour and the colour value 0 stay two different cases, which is why the parameter is
// optional; samplePage uses both.
inline Status status(int index, const QString &name, StatusType type = StatusType::defaultStatus,
                     std::optional<quint32> color = std::nullopt, int repeatTime = 0)
{
    Status status;
    status.name = name;
    status.statusIndex = index;
    status.type = type;
    status.color = color;
    status.repeatTime = repeatTime;
    return status;
}

inline Kva kva(qint64 version, double price)
{
    KvaData data;
    data.version = version;
    data.kvaPrice = price;
    return Kva(data);
}

inline Job job(const QString &number, std::optional<Customer> owner = std::nullopt)
{
    JobData data;
    data.jobNumber = number;
    data.customer = std::move(owner);
    // Derived from the job number, so job 120001 carries SN-120001 and both texts point to the
    // same row.
    data.serialNumber = QStringLiteral("SN-") + number;
    return Job(data);
}

} // namespace jobListFixtures
