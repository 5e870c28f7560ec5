/*
 * Maps the process calls onto the generic record operations of the base class. The constructor
 * supplies what is specific to processes: path, topic, record name, parse error prefix and the
 * function that reads a record. Most methods then only choose a path or pass their arguments on.
 */
#include "process_repository/api_process_repository.h"

#include "api_repository/entity_reader.h"
#include "process_repository/entities/process_entity.h"

namespace {

// Reads the JSON into a ProcessEntity first and makes the Process from that.
constexpr auto readProcess = &readThroughEntity<Process, ProcessEntity>;

} // namespace

ApiProcessRepository::ApiProcessRepository(std::shared_ptr<ExpressApiRepository> api)
    : ApiRecordRepository(std::move(api),
                          {QStringLiteral("/processes"), QStringLiteral("processes"), QStringLiteral("process"),
                           QStringLiteral("Failed to parse process data: "), readProcess})
{
}

TopicStream *ApiProcessRepository::process()
{
    return recordStream();
}

QCoro::Task<std::pair<qint64, QList<Process>>> ApiProcessRepository::queryProcesses(QString search, int offset)
{
    return searchRecords(search, offset);
}

QCoro::Task<Process> ApiProcessRepository::getMainProcess()
{
    return firstRecord(QStringLiteral("/processes?take=1&main=true"), QStringLiteral("No main process found"));
}

QCoro::Task<Process> ApiProcessRepository::createProcess(Process process)
{
    return createRecord(std::move(process));
}

QCoro::Task<Process> ApiProcessRepository::updateProcess(Process loaded, Process changed)
{
    // The path comes from the loaded index and the body from the changed record: changing index 3
    // to 5 addresses 3 and sends 5.
    return updateRecord(recordPath(loaded.processIndex), std::move(changed));
}

QCoro::Task<void> ApiProcessRepository::deleteProcess(Process process)
{
    return deleteRecord(recordPath(process.processIndex));
}

QCoro::Task<void> ApiProcessRepository::downloadCsv()
{
    co_await m_api->downloadAuthenticatedCsv(QStringLiteral("process"));
}
