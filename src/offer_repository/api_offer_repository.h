/*
 * Serves offers through the shared backend client, leaving the common record handling to
 * ApiRecordRepository and adding what offers need: the filter for enabled offers and an optional
 * picture on create and update.
 */
#pragma once

#include <memory>

#include <QString>

#include "api_repository/api_record_repository.h"
#include "offer_repository/offer_repository.h"

class ApiOfferRepository : public ApiRecordRepository<OfferRepository, Offer> {
public:
    explicit ApiOfferRepository(std::shared_ptr<ExpressApiRepository> api);

    /* Opens the error text that OfferRepository promises for unreadable answers. */
    static inline const QString dataText = QStringLiteral("Failed to parse offer data: ");

    QCoro::Task<std::pair<qint64, QList<Offer>>> listOffers(int offset = 0, bool showOnlyEnabled = false) override;
    QCoro::Task<Offer> createOffer(Offer offer, std::optional<QByteArray> backgroundImage = std::nullopt) override;
    QCoro::Task<Offer> updateOffer(Offer loaded, Offer changed,
                                   std::optional<QByteArray> backgroundImage = std::nullopt) override;
    QCoro::Task<void> deleteOffer(Offer offer) override;

    TopicStream *offer() override;

private:
    /* Gives back the offer to send, so that the picture's stored file name can be in it. */
    QCoro::Task<Offer> withUploadedImage(Offer offer, std::optional<QByteArray> backgroundImage);
};
