#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>

#include "offer_repository/models/offer.h"
#include "signature_repository/models/job_to_sign.h"

namespace signature_station {

enum class SignatureStatus { loading, loaded, confirmed, error };

struct SignatureChanges {
    std::optional<QList<JobToSign>> jobsToSign{};
    std::optional<QString> message{};
    std::optional<QList<Offer>> offers{};
};

// What the signature station shows: the open requests of its pad, oldest first (the first is on
// screen), and the enabled offers it shows while none is open.
struct SignatureState {
    SignatureStatus status = SignatureStatus::loaded;
    QList<Offer> offers{};
    QList<JobToSign> jobsToSign{};
    int keypadNumber = 1;             // fixed for the life of the holder
    std::optional<QString> message{}; // the last error's text, kept until the next error

    bool operator==(const SignatureState &) const = default;

    // The status is always given; the rest keep their values unless given.
    SignatureState copyWith(SignatureStatus next, SignatureChanges changes = {}) const;

    const JobToSign *firstRequest() const { return jobsToSign.isEmpty() ? nullptr : &jobsToSign.first(); }
};

// The events of the station's holder; their names are shared with other holders, hence the namespace.

struct LoadOffers {};
struct LoadJobsToSign {};
struct SubscribeJobsToSign {};
struct QueueJobToSign {
    JobToSign job;
};
struct RemoveJobToSign {
    QString id;
};
struct CancelSignatureRequest {
    JobToSign job;
};
// `drawing` exports what the customer drew as a PNG picture; empty bytes when nothing was drawn. It
// is called at once, while the pad still exists.
struct ProcessSignatureRequest {
    JobToSign job;
    std::function<QByteArray()> drawing;
};
struct ProcessCodeRequest {
    JobToSign job;
    QString code;
};
struct SkipAnimation {};

} // namespace signature_station
