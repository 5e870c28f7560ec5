#include "condition_repository/api_condition_repository.h"

#include "api_repository/express_api_repository.h"
#include "api_repository/record_parsing.h"
#include "api_repository/web_socket_topic_subscription.h"
#include "condition_repository/entities/condition_entity.h"

namespace {

const QString dataText = QStringLiteral("Failed to parse condition data: ");

Condition readCondition(const nlohmann::ordered_json &json)
{
    return Condition::fromEntity(ConditionEntity::fromJson(json));
}

QString conditionPath(int conditionIndex)
{
    return QStringLiteral("/conditions/") + QString::number(conditionIndex);
}

} // namespace

ApiConditionRepository::ApiConditionRepository(std::shared_ptr<ExpressApiRepository> api)
    : m_api(std::move(api))
    , m_subscription(WebSocketTopicSubscription::forRecords<Condition>(m_api, QStringLiteral("conditions"),
                                                                       QStringLiteral("condition"), readCondition))
{
}

ApiConditionRepository::~ApiConditionRepository() = default;

TopicStream *ApiConditionRepository::condition()
{
    return m_subscription->stream();
}

QCoro::Task<void> ApiConditionRepository::cancelSubscription()
{
    co_await m_subscription->cancel();
}

QCoro::Task<std::pair<qint64, QList<Condition>>> ApiConditionRepository::queryConditions(QString search, int offset)
{
    const ListResponse response = co_await m_api->authenticatedApiRequestList(
        QStringLiteral("/conditions?take=25&skip=") + QString::number(offset) + QStringLiteral("&all=") +
        encodeQueryValue(search));
    co_return parseRecordList<Condition>(response, dataText, readCondition);
}

QCoro::Task<Condition> ApiConditionRepository::createCondition(Condition condition)
{
    const nlohmann::ordered_json json = co_await m_api->authenticatedApiRequestSingle(
        RequestType::post, QStringLiteral("/conditions"), withBody(condition.toEntity().toJson()));
    co_return parseRecord(dataText, [&] { return readCondition(json); });
}

QCoro::Task<Condition> ApiConditionRepository::updateCondition(Condition loaded, Condition edited)
{
    const nlohmann::ordered_json json = co_await m_api->authenticatedApiRequestSingle(
        RequestType::put, conditionPath(loaded.conditionIndex), withBody(edited.toEntity().toJson()));
    co_return parseRecord(dataText, [&] { return readCondition(json); });
}

QCoro::Task<void> ApiConditionRepository::deleteCondition(Condition condition)
{
    co_await m_api->authenticatedApiRequestSingle(RequestType::delete_, conditionPath(condition.conditionIndex));
}

QCoro::Task<void> ApiConditionRepository::downloadCsv()
{
    co_await m_api->downloadAuthenticatedCsv(QStringLiteral("condition"));
}
