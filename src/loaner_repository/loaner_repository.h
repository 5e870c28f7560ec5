#pragma once

#include <utility>

#include <QCoro/QCoroTask>
#include <QList>

#include "core/topics/topic_stream.h"
#include "loaner_repository/models/loaner.h"

// The shop's loaners. Failures are thrown: the client's ApiError classes pass unchanged, an
// unreadable answer raises RecordParseError "Failed to parse loaner data: ...".
class LoanerRepository {
public:
    virtual ~LoanerRepository() = default;

    // Live "loaners" topic; connects on first read. Messages carry a Loaner.
    virtual TopicStream *loaner() = 0;
    virtual QCoro::Task<void> cancelSubscription() = 0;

    // `showOnlyFree` lists only the loaners no job holds.
    virtual QCoro::Task<std::pair<qint64, QList<Loaner>>> queryLoaners(QString search, int offset = 0,
                                                                       bool showOnlyFree = false) = 0;
    virtual QCoro::Task<Loaner> createLoaner(Loaner loaner) = 0;
    // Sent to the loaded loaner's id, whatever id the edited copy carries.
    virtual QCoro::Task<Loaner> updateLoaner(Loaner loaded, Loaner edited) = 0;
    virtual QCoro::Task<void> deleteLoaner(Loaner loaner) = 0;
};
