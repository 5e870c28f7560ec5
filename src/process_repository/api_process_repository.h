#pragma once

#include <memory>

#include "process_repository/process_repository.h"

class ExpressApiRepository;
class WebSocketTopicSubscription;

class ApiProcessRepository : public ProcessRepository {
public:
    explicit ApiProcessRepository(std::shared_ptr<ExpressApiRepository> api);
    ~ApiProcessRepository() override;

    TopicStream *process() override;
    QCoro::Task<void> cancelSubscription() override;

    QCoro::Task<std::pair<qint64, QList<Process>>> queryProcesses(QString search, int offset = 0) override;
    QCoro::Task<Process> getMainProcess() override;
    QCoro::Task<Process> createProcess(Process process) override;
    QCoro::Task<Process> updateProcess(Process loaded, Process changed) override;
    QCoro::Task<void> deleteProcess(Process process) override;
    QCoro::Task<void> downloadCsv() override;

private:
    std::shared_ptr<ExpressApiRepository> m_api;
    std::unique_ptr<WebSocketTopicSubscription> m_subscription;
};
