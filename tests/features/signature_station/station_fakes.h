/*
 * Gives tests an offer source that answers from memory, builders for offers and signature
 * requests, and a wait function that returns at once. A test fills the public fields, hands the
 * objects to the code under test and afterwards reads the recorded calls, flags and durations.
 */
#pragma once

// Fakes and records for the signature station's tests: an offer repository, requests and a delay
// that only records how long it would have waited.

#include <chrono>

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>

#include "offer_repository/offer_repository.h"
#include "signature_repository/models/job_to_sign.h"
#include "support/call_script.h"

class StationFakeOffers : public OfferRepository {
public:
    CallScript script;
    QList<Offer> enabled;
    QList<bool> onlyEnabledAsked;

    QCoro::Task<std::pair<qint64, QList<Offer>>> listOffers(int offset, bool showOnlyEnabled) override
    {
        // Kept beside the script because the call text carries the offset alone.
        onlyEnabledAsked << showOnlyEnabled;
        const QString call = QStringLiteral("listOffers %1").arg(offset);
        co_await script.step(call);
        // Offset and flag do not filter: with three offers, offset 20 still yields 3 and all
        // three.
        co_return std::pair<qint64, QList<Offer>>{enabled.size(), enabled};
    }
    QCoro::Task<Offer> createOffer(Offer offer, std::optional<QByteArray>) override { co_return offer; }
    QCoro::Task<Offer> updateOffer(Offer, Offer changed, std::optional<QByteArray>) override { co_return changed; }
    QCoro::Task<void> deleteOffer(Offer) override { co_return; }
    TopicStream *offer() override { return nullptr; }
    QCoro::Task<void> cancelSubscription() override { co_return; }
};

inline Offer stationOffer(const QString &id, const QString &line)
{
    OfferData data;
    data.offerId = id;
    data.line1 = line;
    data.enabled = true;
    data.color1 = 0xff2196f3;
    data.color2 = 0xff4caf50;
    data.textColor = 0xffffffff;
    return Offer(data);
}

inline JobToSign stationRequest(const QString &id, SignatureType type = SignatureType::jobCreated, int pad = 1)
{
    JobToSignData data;
    data.jobToSignId = id;
    data.requestType = type;
    data.signaturePad = pad;
    data.serialNumber = QStringLiteral("SN-") + id;
    return JobToSign(data);
}

// Waits nothing, but remembers each delay asked for.
struct StationDelays {
    QList<std::chrono::milliseconds> asked;

    std::function<QCoro::Task<void>(std::chrono::milliseconds)> function()
    {
        // Captures this, so the StationDelays object must outlive the returned function and must
        // not be moved meanwhile.
        return [this](std::chrono::milliseconds duration) -> QCoro::Task<void> {
            asked << duration;
            // Even a zero sleep passes through the event loop, so the caller suspends as it would
            // on a real delay.
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        };
    }
};
