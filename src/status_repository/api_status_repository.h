/*
 * Declares the status repository that works against the backend. The template base receives the
 * StatusRepository interface as a parameter, so the overrides here fulfil that interface through
 * it.
 */
#pragma once

#include <memory>

#include "api_repository/api_record_repository.h"
#include "status_repository/status_repository.h"

class ApiStatusRepository : public ApiRecordRepository<StatusRepository, Status> {
public:
    explicit ApiStatusRepository(std::shared_ptr<ExpressApiRepository> api);

    /* Default arguments follow the static type of the call: through a StatusRepository pointer the
       interface's defaults apply, not these, so keep both in step. */
    QCoro::Task<std::pair<qint64, QList<Status>>> queryStatus(QString searchText, std::optional<int> count = 25,
                                                              int offset = 0) override;
    QCoro::Task<Status> getFirstStatus() override;
    QCoro::Task<Status> getLastStatus() override;
    QCoro::Task<Status> getKVAStauts() override;
    QCoro::Task<Status> createStatus(Status status) override;
    QCoro::Task<Status> updateStatus(Status loaded, Status changed) override;
    QCoro::Task<void> deleteStatus(Status status) override;
    QCoro::Task<void> downloadCsv() override;

    TopicStream *status() override;
};
