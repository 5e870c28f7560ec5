#pragma once

#include <optional>
#include <utility>

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>

#include "offer_repository/models/offer.h"

class TopicStream;

// The shop's promotional offers. Failures are thrown: the client's ApiError classes pass unchanged;
// answers that cannot be read raise RecordParseError "Failed to parse offer data: ...".
class OfferRepository {
public:
    virtual ~OfferRepository() = default;

    // (total count, one page of 25); the stations ask only for enabled offers.
    virtual QCoro::Task<std::pair<qint64, QList<Offer>>> listOffers(int offset = 0, bool showOnlyEnabled = false) = 0;
    // With picture bytes the picture is uploaded first and the offer carries its file name; a picture
    // of no known image format fails before the offer is sent.
    virtual QCoro::Task<Offer> createOffer(Offer offer, std::optional<QByteArray> backgroundImage = std::nullopt) = 0;
    // Sent to the loaded offer's id; the body is the changed offer.
    virtual QCoro::Task<Offer> updateOffer(Offer loaded, Offer changed,
                                           std::optional<QByteArray> backgroundImage = std::nullopt) = 0;
    virtual QCoro::Task<void> deleteOffer(Offer offer) = 0;

    // Messages of the topic "offers"; `data` holds an Offer. Connects on first call.
    virtual TopicStream *offer() = 0;
    virtual QCoro::Task<void> cancelSubscription() = 0;
};
