#pragma once

#include <functional>
#include <memory>

#include <QUrl>

#include "partner_repository/partner_repository.h"

class ExpressApiRepository;
class WebSocketTopicSubscription;

class ApiPartnerRepository : public PartnerRepository {
public:
    // `openUrl` opens an address in the browser and tells whether it could.
    ApiPartnerRepository(std::shared_ptr<ExpressApiRepository> api, std::function<bool(const QUrl &)> openUrl);
    ~ApiPartnerRepository() override;

    QCoro::Task<QList<PartnerConnection>> listAllConnections() override;
    // Only an https address is opened: anything else fails as an unreadable answer, so that no
    // address from the backend can start another program. An address the browser cannot open is
    // logged and nothing else happens.
    QCoro::Task<void> startLoginFlow(PartnerConfiguration partner) override;
    QCoro::Task<void> removePartner(PartnerConfiguration partner) override;
    QCoro::Task<TopicStream *> connectedPartners() override;
    QCoro::Task<void> cancelSubscription() override;

private:
    std::shared_ptr<ExpressApiRepository> m_api;
    std::function<bool(const QUrl &)> m_openUrl;
    std::unique_ptr<WebSocketTopicSubscription> m_subscription;
};
