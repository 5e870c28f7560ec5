#pragma once

#include <utility>

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include "kva_repository/models/kva.h"

// Reads a job's cost estimates and downloads their documents. Estimates are written inside the job.
// Failures are thrown: the ApiError classes, RecordParseError for unreadable answers.
class KvaRepository {
public:
    virtual ~KvaRepository() = default;

    // (total count, the first 25 estimates of the job)
    virtual QCoro::Task<std::pair<qint64, QList<Kva>>> queryKvas(QString jobNumber) = 0;
    // `letterhead` prints the shop's letterhead behind the estimate; returns the saved file's path.
    virtual QCoro::Task<QString> getKvaPdf(QString kvaId, bool letterhead) = 0;
};
