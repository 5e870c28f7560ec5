#include "condition_repository/api_condition_repository.h"

#include "api_repository/entity_reader.h"
#include "condition_repository/entities/condition_entity.h"

namespace {

constexpr auto readCondition = &readThroughEntity<Condition, ConditionEntity>;

} // namespace

ApiConditionRepository::ApiConditionRepository(std::shared_ptr<ExpressApiRepository> api)
    : ApiRecordRepository(std::move(api),
                          {QStringLiteral("/conditions"), QStringLiteral("conditions"), QStringLiteral("condition"),
                           QStringLiteral("Failed to parse condition data: "), readCondition})
{
}

TopicStream *ApiConditionRepository::condition()
{
    return recordStream();
}

QCoro::Task<std::pair<qint64, QList<Condition>>> ApiConditionRepository::queryConditions(QString search, int offset)
{
    return searchRecords(search, offset);
}

QCoro::Task<Condition> ApiConditionRepository::createCondition(Condition condition)
{
    return createRecord(std::move(condition));
}

QCoro::Task<Condition> ApiConditionRepository::updateCondition(Condition loaded, Condition edited)
{
    return updateRecord(recordPath(loaded.conditionIndex), std::move(edited));
}

QCoro::Task<void> ApiConditionRepository::deleteCondition(Condition condition)
{
    return deleteRecord(recordPath(condition.conditionIndex));
}

QCoro::Task<void> ApiConditionRepository::downloadCsv()
{
    co_await m_api->downloadAuthenticatedCsv(QStringLiteral("condition"));
}
