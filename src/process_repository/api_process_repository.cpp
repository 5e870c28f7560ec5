#include "process_repository/api_process_repository.h"

#include "api_repository/api_error.h"
#include "api_repository/express_api_repository.h"
#include "api_repository/record_parsing.h"
#include "api_repository/web_socket_topic_subscription.h"
#include "process_repository/entities/process_entity.h"

namespace {

const QString dataText = QStringLiteral("Failed to parse process data: ");

Process readProcess(const nlohmann::ordered_json &json)
{
    return Process::fromEntity(ProcessEntity::fromJson(json));
}

QString processPath(int processIndex)
{
    return QStringLiteral("/processes/") + QString::number(processIndex);
}

} // namespace

ApiProcessRepository::ApiProcessRepository(std::shared_ptr<ExpressApiRepository> api)
    : m_api(std::move(api))
    , m_subscription(WebSocketTopicSubscription::forRecords<Process>(m_api, QStringLiteral("processes"),
                                                                     QStringLiteral("process"), readProcess))
{
}

ApiProcessRepository::~ApiProcessRepository() = default;

TopicStream *ApiProcessRepository::process()
{
    return m_subscription->stream();
}

QCoro::Task<void> ApiProcessRepository::cancelSubscription()
{
    co_await m_subscription->cancel();
}

QCoro::Task<std::pair<qint64, QList<Process>>> ApiProcessRepository::queryProcesses(QString search, int offset)
{
    const ListResponse response = co_await m_api->authenticatedApiRequestList(
        QStringLiteral("/processes?take=25&skip=") + QString::number(offset) + QStringLiteral("&all=") +
        encodeQueryValue(search));
    co_return parseRecordList<Process>(response, dataText, readProcess);
}

QCoro::Task<Process> ApiProcessRepository::getMainProcess()
{
    const ListResponse response =
        co_await m_api->authenticatedApiRequestList(QStringLiteral("/processes?take=1&main=true"));
    if (response.entities.empty())
        throw NotFoundError(QStringLiteral("No main process found"));
    co_return parseRecord(dataText, [&] { return readProcess(response.entities.front()); });
}

QCoro::Task<Process> ApiProcessRepository::createProcess(Process process)
{
    const nlohmann::ordered_json json = co_await m_api->authenticatedApiRequestSingle(
        RequestType::post, QStringLiteral("/processes"), withBody(process.toEntity().toJson()));
    co_return parseRecord(dataText, [&] { return readProcess(json); });
}

QCoro::Task<Process> ApiProcessRepository::updateProcess(Process loaded, Process changed)
{
    const nlohmann::ordered_json json = co_await m_api->authenticatedApiRequestSingle(
        RequestType::put, processPath(loaded.processIndex), withBody(changed.toEntity().toJson()));
    co_return parseRecord(dataText, [&] { return readProcess(json); });
}

QCoro::Task<void> ApiProcessRepository::deleteProcess(Process process)
{
    co_await m_api->authenticatedApiRequestSingle(RequestType::delete_, processPath(process.processIndex));
}

QCoro::Task<void> ApiProcessRepository::downloadCsv()
{
    co_await m_api->downloadAuthenticatedCsv(QStringLiteral("process"));
}
