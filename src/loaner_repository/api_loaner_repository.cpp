#include "loaner_repository/api_loaner_repository.h"

#include "api_repository/express_api_repository.h"
#include "api_repository/record_parsing.h"
#include "api_repository/web_socket_topic_subscription.h"
#include "loaner_repository/entities/loaner_entity.h"

namespace {

const QString dataText = QStringLiteral("Failed to parse loaner data: ");

Loaner readLoaner(const nlohmann::ordered_json &json)
{
    return Loaner::fromEntity(LoanerEntity::fromJson(json));
}

QString loanerPath(const QString &loanerId)
{
    return QStringLiteral("/loaners/") + encodeQueryValue(loanerId);
}

} // namespace

ApiLoanerRepository::ApiLoanerRepository(std::shared_ptr<ExpressApiRepository> api)
    : m_api(std::move(api))
    , m_subscription(WebSocketTopicSubscription::forRecords<Loaner>(m_api, QStringLiteral("loaners"),
                                                                    QStringLiteral("loaner"), readLoaner))
{
}

ApiLoanerRepository::~ApiLoanerRepository() = default;

TopicStream *ApiLoanerRepository::loaner()
{
    return m_subscription->stream();
}

QCoro::Task<void> ApiLoanerRepository::cancelSubscription()
{
    co_await m_subscription->cancel();
}

QCoro::Task<std::pair<qint64, QList<Loaner>>> ApiLoanerRepository::queryLoaners(QString search, int offset,
                                                                                bool showOnlyFree)
{
    const QString route = showOnlyFree ? QStringLiteral("/free-loaners") : QStringLiteral("/loaners");
    const ListResponse response =
        co_await m_api->authenticatedApiRequestList(route + QStringLiteral("?take=25&skip=") + QString::number(offset) +
                                                    QStringLiteral("&all=") + encodeQueryValue(search));
    co_return parseRecordList<Loaner>(response, dataText, readLoaner);
}

QCoro::Task<Loaner> ApiLoanerRepository::createLoaner(Loaner loaner)
{
    const nlohmann::ordered_json json = co_await m_api->authenticatedApiRequestSingle(
        RequestType::post, QStringLiteral("/loaners"), withBody(loaner.toEntity().toJson()));
    co_return parseRecord(dataText, [&] { return readLoaner(json); });
}

QCoro::Task<Loaner> ApiLoanerRepository::updateLoaner(Loaner loaded, Loaner edited)
{
    const nlohmann::ordered_json json = co_await m_api->authenticatedApiRequestSingle(
        RequestType::put, loanerPath(loaded.loanerId), withBody(edited.toEntity().toJson()));
    co_return parseRecord(dataText, [&] { return readLoaner(json); });
}

QCoro::Task<void> ApiLoanerRepository::deleteLoaner(Loaner loaner)
{
    co_await m_api->authenticatedApiRequestSingle(RequestType::delete_, loanerPath(loaner.loanerId));
}
