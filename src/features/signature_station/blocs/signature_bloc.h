#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>

#include "core/bloc/bloc_base.h"
#include "features/signature_station/blocs/signature_state.h"

class OfferRepository;
class SignatureRepository;
class TopicStream;
struct TopicMessage;

namespace signature_station {

// The signature station's holder: the queue of open requests for this workstation's pad, filled from
// the backend at start and from the topic "jobsToSign" afterwards, and the enabled offers shown while
// the queue is empty. It answers a request with an uploaded signature or a typed code, or cancels it.
//
// The queue holds each request once, by id, whether it came from the load or the topic. A load
// replaces the queue with the backend's list, except that what this station or the topic changed
// while the load was under way is kept. A failed load is tried again after a growing delay (1 s
// doubling to 30 s), and a topic that stood again after a loss loads queue and offers anew, since
// messages sent meanwhile never arrive.
class SignatureBloc : public Bloc<SignatureState> {
    Q_OBJECT

public:
    using Delay = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;

    // `delay` waits (tests make it instant); none waits on a timer.
    SignatureBloc(std::shared_ptr<OfferRepository> offers, std::shared_ptr<SignatureRepository> signatures,
                  int keypadNumber, Delay delay = {}, QObject *parent = nullptr);
    ~SignatureBloc() override;

    void add(const signature_station::LoadOffers &event);
    void add(const signature_station::LoadJobsToSign &event);
    void add(const signature_station::SubscribeJobsToSign &event);
    void add(const signature_station::QueueJobToSign &event);
    void add(const signature_station::RemoveJobToSign &event);
    void add(const signature_station::CancelSignatureRequest &event);
    void add(const signature_station::ProcessSignatureRequest &event);
    void add(const signature_station::ProcessCodeRequest &event);
    void add(const signature_station::SkipAnimation &event);

    // The first delay after a failed load, and the longest.
    static constexpr std::chrono::milliseconds firstRetryDelay{1000};
    static constexpr std::chrono::milliseconds longestRetryDelay{30000};

protected:
    void onClose() override;

private:
    QCoro::Task<void> onLoadOffers();
    QCoro::Task<void> onLoadJobsToSign();
    QCoro::Task<void> onCancel(JobToSign job);
    QCoro::Task<void> onSignature(JobToSign job, QByteArray picture);
    QCoro::Task<void> onCode(JobToSign job, QString code);
    // A failed load of the queue (else of the offers) shows the error and is tried again later, unless
    // a newer load has started meanwhile.
    void loadFailed(bool queue, quint64 load, const std::exception &error);
    // A request answered here leaves the queue at once, before a reload could still list it.
    void dropAnswered(const QString &id, SignatureStatus status);
    // Logs "<sentence><error>" and shows the error's text.
    void failLogged(const QString &sentence, const std::exception &error);
    QCoro::Task<void> retryLater(bool queue, quint64 failedLoad);
    QCoro::Task<void> wait(std::chrono::milliseconds duration);
    void onTopicMessage(const TopicMessage &message);
    // Marks a change of the queue, so that a load under way does not undo it.
    void noteEdit(const QString &id, bool removed);
    static QList<JobToSign> withoutId(QList<JobToSign> queue, const QString &id);

    std::shared_ptr<OfferRepository> m_offers;
    std::shared_ptr<SignatureRepository> m_signatures;
    Delay m_delay;
    QPointer<TopicStream> m_stream;
    bool m_subscribed = false;

    // Loads are numbered; only the newest one's answer counts.
    quint64 m_queueLoad = 0;
    quint64 m_offerLoad = 0;
    std::chrono::milliseconds m_queueRetry = firstRetryDelay;
    std::chrono::milliseconds m_offerRetry = firstRetryDelay;
    // Queue changes made by this station or the topic: id -> (edit number, removed).
    quint64 m_edits = 0;
    QHash<QString, std::pair<quint64, bool>> m_lastEdit;
};

} // namespace signature_station
