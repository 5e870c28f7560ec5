#pragma once

#include <functional>
#include <memory>

#include <QUrl>

#include "api_repository/api_record_repository.h"
#include "partner_repository/partner_repository.h"

class ApiPartnerRepository : public ApiRecordRepository<PartnerRepository, PartnerConnection> {
public:
    // `openUrl` opens an address in the browser and tells whether it could.
    ApiPartnerRepository(std::shared_ptr<ExpressApiRepository> api, std::function<bool(const QUrl &)> openUrl);

    QCoro::Task<QList<PartnerConnection>> listAllConnections() override;
    // Only an https address is opened: anything else fails as an unreadable answer, so that no
    // address from the backend can start another program. An address the browser cannot open is
    // logged and given back.
    QCoro::Task<std::optional<QUrl>> startLoginFlow(PartnerConfiguration partner) override;
    QCoro::Task<void> removePartner(PartnerConfiguration partner) override;
    QCoro::Task<TopicStream *> connectedPartners() override;

private:
    std::function<bool(const QUrl &)> m_openUrl;
};
