#pragma once

#include <memory>

#include "status_repository/status_repository.h"

class ExpressApiRepository;
class WebSocketTopicSubscription;

class ApiStatusRepository : public StatusRepository {
public:
    explicit ApiStatusRepository(std::shared_ptr<ExpressApiRepository> api);
    ~ApiStatusRepository() override;

    QCoro::Task<std::pair<qint64, QList<Status>>> queryStatus(QString searchText, std::optional<int> count = 25,
                                                              int offset = 0) override;
    QCoro::Task<Status> getFirstStatus() override;
    QCoro::Task<Status> getLastStatus() override;
    QCoro::Task<Status> getKVAStauts() override;
    QCoro::Task<Status> createStatus(Status status) override;
    QCoro::Task<Status> updateStatus(Status loaded, Status changed) override;
    QCoro::Task<void> deleteStatus(Status status) override;
    QCoro::Task<void> downloadCsv() override;

    TopicStream *status() override;
    QCoro::Task<void> cancelSubscription() override;

private:
    QCoro::Task<Status> firstOfList(QString path);

    std::shared_ptr<ExpressApiRepository> m_api;
    std::unique_ptr<WebSocketTopicSubscription> m_subscription;
};
