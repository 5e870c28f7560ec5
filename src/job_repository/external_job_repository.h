#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include "job_repository/models/job.h"
#include "status_repository/models/status.h"

class ExpressApiRepository;

// What an outside workshop sees of a job it repairs for the shop: the job's number, device, serial
// number, faults and fault notes, current status, the delivery note with the task given to the
// workshop, and of the history only the workshop's own entries. `statuses` are the shop's statuses
// the workshop may set.
struct ExternalJob {
    Job job;
    QList<Status> statuses;

    bool operator==(const ExternalJob &) const = default;
};

// The outside workshop's two public calls. No staff token is sent: the backend checks the PIN
// against the job's external access PIN and answers 401 for a wrong one and 403 when the job is not
// open to a workshop (any more). The PIN travels in the body only, never in an address.
class ExternalJobRepository {
public:
    virtual ~ExternalJobRepository() = default;

    virtual QCoro::Task<ExternalJob> loadJob(QString store, QString jobNumber, QString pin) = 0;
    // Sets the job's status (none keeps it) and replaces the workshop's history entries with `history`.
    virtual QCoro::Task<ExternalJob> saveJob(QString store, QString jobNumber, QString pin,
                                             std::optional<Status> status, QList<JobHistory> history) = 0;
};

class ApiExternalJobRepository : public ExternalJobRepository {
public:
    explicit ApiExternalJobRepository(std::shared_ptr<ExpressApiRepository> api);

    QCoro::Task<ExternalJob> loadJob(QString store, QString jobNumber, QString pin) override;
    QCoro::Task<ExternalJob> saveJob(QString store, QString jobNumber, QString pin, std::optional<Status> status,
                                     QList<JobHistory> history) override;

    // "/jobs/public/external/<store>/<job number>", both percent-encoded.
    static QString path(const QString &store, const QString &jobNumber);

private:
    std::shared_ptr<ExpressApiRepository> m_api;
};
