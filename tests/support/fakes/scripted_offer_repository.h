#pragma once

// An in-memory offer repository that pages its offers as the backend does ("take" 25), records every
// call and picture, can fail or stall any call (see CallScript), and publishes topic messages when a
// test tells it to.

#include <algorithm>

#include "core/topics/topic_stream.h"
#include "offer_repository/offer_repository.h"
#include "support/call_script.h"

class ScriptedOfferRepository : public OfferRepository {
public:
    CallScript script;
    TopicStream stream;
    QList<Offer> offers;
    QList<int> listedOffsets;
    // What each create or update carried: the offer and the picture bytes.
    struct Save {
        Offer offer;
        std::optional<QByteArray> picture;
        QString id; // the id the update was sent to; empty for a create
    };
    QList<Save> saves;
    QList<Offer> deleted;
    int nextId = 1;

    void publish(const Offer &offer, const QString &event = QStringLiteral("update"))
    {
        stream.publish(TopicMessage{event, QVariant::fromValue(offer)});
    }

    QCoro::Task<std::pair<qint64, QList<Offer>>> listOffers(int offset, bool showOnlyEnabled) override
    {
        listedOffsets << offset;
        co_await script.step(QStringLiteral("listOffers %1 %2").arg(offset).arg(showOnlyEnabled));
        QList<Offer> matching;
        for (const Offer &offer : std::as_const(offers))
            if (!showOnlyEnabled || offer.enabled)
                matching << offer;
        co_return std::pair<qint64, QList<Offer>>{matching.size(), matching.mid(offset, 25)};
    }
    QCoro::Task<Offer> createOffer(Offer offer, std::optional<QByteArray> backgroundImage) override
    {
        co_await script.step(QStringLiteral("createOffer"));
        saves << Save{offer, backgroundImage, {}};
        offer.offerId = QStringLiteral("offer-%1").arg(nextId++);
        co_return stored(std::move(offer), backgroundImage);
    }
    QCoro::Task<Offer> updateOffer(Offer loaded, Offer changed, std::optional<QByteArray> backgroundImage) override
    {
        co_await script.step(QStringLiteral("updateOffer ") + loaded.offerId);
        saves << Save{changed, backgroundImage, loaded.offerId};
        changed.offerId = loaded.offerId;
        co_return stored(std::move(changed), backgroundImage);
    }
    QCoro::Task<void> deleteOffer(Offer offer) override
    {
        co_await script.step(QStringLiteral("deleteOffer ") + offer.offerId);
        deleted << offer;
        offers.removeIf([&](const Offer &kept) { return kept.offerId == offer.offerId; });
    }
    TopicStream *offer() override
    {
        script.calls << QStringLiteral("offer");
        return &stream;
    }
    QCoro::Task<void> cancelSubscription() override { co_await script.step(QStringLiteral("cancelSubscription")); }

private:
    // As the backend answers: a new picture gets a file name and an address, an offer naming a stored
    // picture keeps its address.
    Offer stored(Offer offer, const std::optional<QByteArray> &picture)
    {
        if (picture)
            offer.backgroundImage = QStringLiteral("offers-%1.png").arg(nextId++);
        offer.backgroundImageUrl =
            offer.backgroundImage && !offer.backgroundImage->isEmpty()
                ? std::optional(QStringLiteral("https://files.example/") + *offer.backgroundImage)
                : std::nullopt;
        return offer;
    }
};
