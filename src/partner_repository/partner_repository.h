#pragma once

#include <optional>

#include <QCoro/QCoroTask>
#include <QList>
#include <QUrl>

#include "partner_repository/models/partner_configuration.h"
#include "partner_repository/models/partner_connection.h"

class TopicStream;

// The shop's connections to outside partner services. The backend makes and holds them; the program
// starts the partner's sign-in in the browser, lists and removes connections and follows their topic.
// Failures are thrown: the client's ApiError classes unchanged, a RecordParseError "Failed to parse
// partner connection data: ..." for an answer that cannot be read.
class PartnerRepository {
public:
    virtual ~PartnerRepository() = default;

    // In the backend's order. One connection that cannot be read fails the whole list.
    virtual QCoro::Task<QList<PartnerConnection>> listAllConnections() = 0;
    // Asks the backend for the partner's sign-in address and opens it in the browser. The backend
    // announces the new connection on the topic once the user has signed in there. Gives the address
    // back when the browser could not open it, so that the user can open it by hand; none once it is
    // open.
    virtual QCoro::Task<std::optional<QUrl>> startLoginFlow(PartnerConfiguration partner) = 0;
    virtual QCoro::Task<void> removePartner(PartnerConfiguration partner) = 0;

    // Live "partnerConnections" topic; the first call connects. Messages carry a PartnerConnection.
    virtual QCoro::Task<TopicStream *> connectedPartners() = 0;
    virtual QCoro::Task<void> cancelSubscription() = 0;
};
