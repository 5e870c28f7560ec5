#pragma once

#include "core/topics/topic_stream.h"
#include "partner_repository/partner_repository.h"
#include "support/call_script.h"

// An in-memory partner repository for state-holder tests; `script` records the calls and scripts
// failures and stalls.
class FakePartnerRepository : public PartnerRepository {
public:
    CallScript script;
    QList<PartnerConnection> connections;
    // The sign-in page the browser could not open; none: the browser opened it.
    std::optional<QUrl> unopenedSignInPage;

    void publishConnection(const std::optional<PartnerConnection> &connection,
                           const QString &event = QStringLiteral("create"))
    {
        m_connections.publish({event, connection ? QVariant::fromValue(*connection) : QVariant()});
    }

    QCoro::Task<QList<PartnerConnection>> listAllConnections() override
    {
        co_await script.step(QStringLiteral("listAllConnections"));
        co_return QList<PartnerConnection>(connections);
    }
    QCoro::Task<std::optional<QUrl>> startLoginFlow(PartnerConfiguration partner) override
    {
        const QString call = QStringLiteral("startLoginFlow ") + partner.useCase;
        co_await script.step(call);
        co_return unopenedSignInPage;
    }
    QCoro::Task<void> removePartner(PartnerConfiguration partner) override
    {
        const QString call = QStringLiteral("removePartner ") + partner.useCase;
        co_await script.step(call);
    }
    QCoro::Task<TopicStream *> connectedPartners() override
    {
        co_await script.step(QStringLiteral("connectedPartners"));
        co_return &m_connections;
    }
    QCoro::Task<void> cancelSubscription() override { co_await script.step(QStringLiteral("cancelSubscription")); }

private:
    TopicStream m_connections;
};
