#pragma once

#include <optional>

#include <QList>
#include <QString>

#include "offer_repository/models/offer.h"

namespace television {

enum class TelevisionStatus { loading, loaded, animation, error };

struct TelevisionState {
    TelevisionStatus status = TelevisionStatus::loaded;
    // The enabled offers of the carousel.
    QList<Offer> offers;
    // The number the counter shows.
    int count = 0;
    std::optional<QString> message;

    bool operator==(const TelevisionState &) const = default;

    // Values not given keep the old ones.
    TelevisionState copyWith(TelevisionStatus nextStatus, std::optional<int> nextCount = std::nullopt,
                             std::optional<QString> nextMessage = std::nullopt,
                             std::optional<QList<Offer>> nextOffers = std::nullopt) const
    {
        TelevisionState next = *this;
        next.status = nextStatus;
        if (nextCount)
            next.count = *nextCount;
        if (nextMessage)
            next.message = std::move(nextMessage);
        if (nextOffers)
            next.offers = std::move(*nextOffers);
        return next;
    }
};

struct TelevisionLoadOffers {};
struct TelevisionLoadCount {};
struct TelevisionSubscribeJobs {};
struct TelevisionAnimation {};
struct TelevisionAnimationEnd {};

} // namespace television
