#pragma once

#include <memory>

#include "error_repository/error_repository.h"

class ExpressApiRepository;
class WebSocketTopicSubscription;

class ApiErrorRepository : public ErrorRepository {
public:
    explicit ApiErrorRepository(std::shared_ptr<ExpressApiRepository> api);
    ~ApiErrorRepository() override;

    TopicStream *error() override;
    QCoro::Task<void> cancelSubscription() override;

    QCoro::Task<std::pair<qint64, QList<Error>>> queryErrors(QString search, ErrorQuery query = {}) override;
    QCoro::Task<Error> getErrorById(QString key) override;
    QCoro::Task<Error> createError(Error error) override;
    QCoro::Task<Error> updateError(Error loaded, Error edited) override;
    QCoro::Task<void> deleteError(Error error) override;
    QCoro::Task<void> downloadCsv() override;
    QCoro::Task<QList<Error>> getPublicErrors(int shopNumber) override;

private:
    std::shared_ptr<ExpressApiRepository> m_api;
    std::unique_ptr<WebSocketTopicSubscription> m_subscription;
};
