/*
 * Declares the process repository that works through the shared API client; the record template it
 * derives from implements the interface and does the common work.
 */
#pragma once

#include <memory>

#include "api_repository/api_record_repository.h"
#include "process_repository/process_repository.h"

class ApiProcessRepository : public ApiRecordRepository<ProcessRepository, Process> {
public:
    explicit ApiProcessRepository(std::shared_ptr<ExpressApiRepository> api);

    TopicStream *process() override;

    /* Default arguments follow the static type of the caller's pointer, so this 0 has to match the
       interface's. */
    QCoro::Task<std::pair<qint64, QList<Process>>> queryProcesses(QString search, int offset = 0) override;
    QCoro::Task<Process> getMainProcess() override;
    QCoro::Task<Process> createProcess(Process process) override;
    QCoro::Task<Process> updateProcess(Process loaded, Process changed) override;
    QCoro::Task<void> deleteProcess(Process process) override;
    QCoro::Task<void> downloadCsv() override;
};
