#pragma once

#include <optional>
#include <utility>

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include "status_repository/models/status.h"

class TopicStream;

// The shop's job statuses. Failures are thrown: the client's ApiError classes unchanged, a
// RecordParseError ("Failed to parse status data: ...") for an answer that cannot be read.
class StatusRepository {
public:
    virtual ~StatusRepository() = default;

    // One page (total count first); `count` none asks for every status.
    virtual QCoro::Task<std::pair<qint64, QList<Status>>> queryStatus(QString searchText, std::optional<int> count = 25,
                                                                      int offset = 0) = 0;
    // The status with the lowest index: the default status of a new job. NotFoundError "No status found"
    // when the shop has none; the same for the other two look-ups.
    virtual QCoro::Task<Status> getFirstStatus() = 0;
    // The status with the highest index: the closing status.
    virtual QCoro::Task<Status> getLastStatus() = 0;
    // Among the statuses of type kvaAsked, the one with the lowest index.
    virtual QCoro::Task<Status> getKVAStauts() = 0;
    virtual QCoro::Task<Status> createStatus(Status status) = 0;
    // Sent to the index the status had when it was loaded, so an edit may change the index.
    virtual QCoro::Task<Status> updateStatus(Status loaded, Status changed) = 0;
    virtual QCoro::Task<void> deleteStatus(Status status) = 0;
    virtual QCoro::Task<void> downloadCsv() = 0;

    // Live "status" topic; the first call connects. Messages carry a Status.
    virtual TopicStream *status() = 0;
    virtual QCoro::Task<void> cancelSubscription() = 0;
};
