#pragma once

#include <memory>

#include "api_repository/api_record_repository.h"
#include "condition_repository/condition_repository.h"

class ApiConditionRepository : public ApiRecordRepository<ConditionRepository, Condition> {
public:
    explicit ApiConditionRepository(std::shared_ptr<ExpressApiRepository> api);

    TopicStream *condition() override;

    QCoro::Task<std::pair<qint64, QList<Condition>>> queryConditions(QString search, int offset = 0) override;
    QCoro::Task<Condition> createCondition(Condition condition) override;
    QCoro::Task<Condition> updateCondition(Condition loaded, Condition edited) override;
    QCoro::Task<void> deleteCondition(Condition condition) override;
    QCoro::Task<void> downloadCsv() override;
};
