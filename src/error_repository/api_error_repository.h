/*
 * Declares the backend-based error repository, which gets the ErrorRepository interface through
 * its base template; cancelSubscription() is likewise left to that base.
 */
#pragma once

#include <memory>

#include "api_repository/api_record_repository.h"
#include "error_repository/error_repository.h"

class ApiErrorRepository : public ApiRecordRepository<ErrorRepository, Error> {
public:
    explicit ApiErrorRepository(std::shared_ptr<ExpressApiRepository> api);

    TopicStream *error() override;

    QCoro::Task<std::pair<qint64, QList<Error>>> queryErrors(QString search, ErrorQuery query = {}) override;
    QCoro::Task<Error> getErrorById(QString key) override;
    QCoro::Task<Error> createError(Error error) override;
    /* Takes loaded first, whereas ApiDeviceRepository::updateDevice() takes edited first; mind the
       order when carrying calls over. */
    QCoro::Task<Error> updateError(Error loaded, Error edited) override;
    QCoro::Task<void> deleteError(Error error) override;
    QCoro::Task<void> downloadCsv() override;
    QCoro::Task<QList<Error>> getPublicErrors(int shopNumber) override;
};
