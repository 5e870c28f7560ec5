#pragma once

#include <utility>

#include <QCoro/QCoroTask>
#include <QList>

#include "condition_repository/models/condition.h"
#include "core/topics/topic_stream.h"

// The device conditions. Failures are thrown: the client's ApiError classes pass unchanged, an
// unreadable answer raises RecordParseError "Failed to parse condition data: ...".
class ConditionRepository {
public:
    virtual ~ConditionRepository() = default;

    // Live "conditions" topic; connects on first read. Messages carry a Condition.
    virtual TopicStream *condition() = 0;
    virtual QCoro::Task<void> cancelSubscription() = 0;

    virtual QCoro::Task<std::pair<qint64, QList<Condition>>> queryConditions(QString search, int offset = 0) = 0;
    virtual QCoro::Task<Condition> createCondition(Condition condition) = 0;
    // Sent to the loaded condition's number, so a changed number renames the condition.
    virtual QCoro::Task<Condition> updateCondition(Condition loaded, Condition edited) = 0;
    virtual QCoro::Task<void> deleteCondition(Condition condition) = 0;
    virtual QCoro::Task<void> downloadCsv() = 0;
};
