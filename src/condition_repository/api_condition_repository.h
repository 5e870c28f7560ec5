#pragma once

#include <memory>

#include "condition_repository/condition_repository.h"

class ExpressApiRepository;
class WebSocketTopicSubscription;

class ApiConditionRepository : public ConditionRepository {
public:
    explicit ApiConditionRepository(std::shared_ptr<ExpressApiRepository> api);
    ~ApiConditionRepository() override;

    TopicStream *condition() override;
    QCoro::Task<void> cancelSubscription() override;

    QCoro::Task<std::pair<qint64, QList<Condition>>> queryConditions(QString search, int offset = 0) override;
    QCoro::Task<Condition> createCondition(Condition condition) override;
    QCoro::Task<Condition> updateCondition(Condition loaded, Condition edited) override;
    QCoro::Task<void> deleteCondition(Condition condition) override;
    QCoro::Task<void> downloadCsv() override;

private:
    std::shared_ptr<ExpressApiRepository> m_api;
    std::unique_ptr<WebSocketTopicSubscription> m_subscription;
};
