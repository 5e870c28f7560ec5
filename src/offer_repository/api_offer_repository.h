#pragma once

#include <memory>

#include <QString>

#include "offer_repository/offer_repository.h"

class ExpressApiRepository;
class WebSocketTopicSubscription;

class ApiOfferRepository : public OfferRepository {
public:
    explicit ApiOfferRepository(std::shared_ptr<ExpressApiRepository> api);
    ~ApiOfferRepository() override;

    static inline const QString dataText = QStringLiteral("Failed to parse offer data: ");

    QCoro::Task<std::pair<qint64, QList<Offer>>> listOffers(int offset = 0, bool showOnlyEnabled = false) override;
    QCoro::Task<Offer> createOffer(Offer offer, std::optional<QByteArray> backgroundImage = std::nullopt) override;
    QCoro::Task<Offer> updateOffer(Offer loaded, Offer changed,
                                   std::optional<QByteArray> backgroundImage = std::nullopt) override;
    QCoro::Task<void> deleteOffer(Offer offer) override;

    TopicStream *offer() override;
    QCoro::Task<void> cancelSubscription() override;

private:
    QCoro::Task<Offer> withUploadedImage(Offer offer, std::optional<QByteArray> backgroundImage);

    std::shared_ptr<ExpressApiRepository> m_api;
    std::unique_ptr<WebSocketTopicSubscription> m_subscription;
};
