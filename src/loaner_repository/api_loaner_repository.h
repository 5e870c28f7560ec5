/*
 * Declares the backend-served form of LoanerRepository, with ApiRecordRepository placed between
 * the interface and this class.
 */
#pragma once

#include <memory>

#include "api_repository/api_record_repository.h"
#include "loaner_repository/loaner_repository.h"

class ApiLoanerRepository : public ApiRecordRepository<LoanerRepository, Loaner> {
public:
    explicit ApiLoanerRepository(std::shared_ptr<ExpressApiRepository> api);

    TopicStream *loaner() override;

    /* Default arguments follow the static type of the call, so these must stay equal to the ones
       in LoanerRepository. */
    QCoro::Task<std::pair<qint64, QList<Loaner>>> queryLoaners(QString search, int offset = 0,
                                                               bool showOnlyFree = false) override;
    QCoro::Task<Loaner> createLoaner(Loaner loaner) override;
    QCoro::Task<Loaner> updateLoaner(Loaner loaded, Loaner edited) override;
    QCoro::Task<void> deleteLoaner(Loaner loaner) override;
};
