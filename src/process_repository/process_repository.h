#pragma once

#include <utility>

#include <QCoro/QCoroTask>
#include <QList>

#include "core/topics/topic_stream.h"
#include "process_repository/models/process.h"

// The shop's processes. Failures are thrown: the client's ApiError classes pass unchanged, an
// unreadable answer raises RecordParseError "Failed to parse process data: ...".
class ProcessRepository {
public:
    virtual ~ProcessRepository() = default;

    // Live "processes" topic; connects on first read. Messages carry a Process.
    virtual TopicStream *process() = 0;
    virtual QCoro::Task<void> cancelSubscription() = 0;

    virtual QCoro::Task<std::pair<qint64, QList<Process>>> queryProcesses(QString search, int offset = 0) = 0;
    // The first main process the backend lists; NotFoundError "No main process found" when none is.
    virtual QCoro::Task<Process> getMainProcess() = 0;
    virtual QCoro::Task<Process> createProcess(Process process) = 0;
    // Sent to the loaded process's index, so a changed index renames the process.
    virtual QCoro::Task<Process> updateProcess(Process loaded, Process changed) = 0;
    virtual QCoro::Task<void> deleteProcess(Process process) = 0;
    virtual QCoro::Task<void> downloadCsv() = 0;
};
