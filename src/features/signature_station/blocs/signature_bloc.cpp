#include "features/signature_station/blocs/signature_bloc.h"

#include <QCoro/QCoroTimer>

#include "core/logging/logger.h"
#include "core/topics/topic_stream.h"
#include "core/utils/shown_error.h"
#include "offer_repository/offer_repository.h"
#include "signature_repository/signature_repository.h"

namespace signature_station {

using namespace signature_station;

namespace {

// Shown to the customer at the pad, who confirmed without drawing.
const QString signatureEmptyDrawingText = QStringLiteral("Es wurde keine Unterschrift gezeichnet");

// Ends the repository's topic connection after the holder has gone; it owns what it needs.
QCoro::Task<void> endStationSubscription(std::shared_ptr<SignatureRepository> signatures)
{
    try {
        co_await signatures->cancelSubscription();
    } catch (const std::exception &error) {
        const QString text = QString::fromUtf8(error.what());
        logger().error(QStringLiteral("Fehler beim Beenden der Unterschriftsanfragen: ") + text, text,
                       currentStackTrace());
    }
}

bool stationQueueHolds(const QList<JobToSign> &queue, const QString &id)
{
    return std::any_of(queue.begin(), queue.end(), [&id](const JobToSign &job) { return job.jobToSignId == id; });
}

} // namespace

SignatureBloc::SignatureBloc(std::shared_ptr<OfferRepository> offers, std::shared_ptr<SignatureRepository> signatures,
                             int keypadNumber, Delay delay, QObject *parent)
    : Bloc<SignatureState>(QStringLiteral("SignatureBloc"), SignatureState{.keypadNumber = keypadNumber}, parent)
    , m_offers(std::move(offers))
    , m_signatures(std::move(signatures))
    , m_delay(std::move(delay))
{
}

SignatureBloc::~SignatureBloc()
{
    close();
}

QCoro::Task<void> SignatureBloc::wait(std::chrono::milliseconds duration)
{
    if (m_delay)
        co_await m_delay(duration);
    else
        co_await QCoro::sleepFor(duration);
}

void SignatureBloc::onClose()
{
    if (m_stream)
        QObject::disconnect(m_stream, nullptr, this, nullptr);
    m_stream = nullptr;
    endStationSubscription(m_signatures);
}

void SignatureBloc::noteEdit(const QString &id, bool removed)
{
    m_lastEdit.insert(id, {++m_edits, removed});
}

QList<JobToSign> SignatureBloc::withoutId(QList<JobToSign> queue, const QString &id)
{
    queue.removeIf([&id](const JobToSign &job) { return job.jobToSignId == id; });
    return queue;
}

void SignatureBloc::add(const LoadOffers &)
{
    run(onLoadOffers(), QStringLiteral("LoadOffers"));
}

void SignatureBloc::add(const LoadJobsToSign &)
{
    run(onLoadJobsToSign(), QStringLiteral("LoadJobsToSign"));
}

void SignatureBloc::add(const SubscribeJobsToSign &)
{
    if (m_subscribed || isClosed())
        return;
    m_subscribed = true;
    try {
        m_stream = m_signatures->signature(state().keypadNumber);
    } catch (const std::exception &error) {
        emitState(state().copyWith(SignatureStatus::error, {.message = shownErrorText(error)}));
        return;
    }
    connect(m_stream, &TopicStream::message, this, &SignatureBloc::onTopicMessage);
    connect(m_stream, &TopicStream::reconnected, this, [this] {
        add(LoadJobsToSign{});
        add(LoadOffers{});
    });
}

void SignatureBloc::onTopicMessage(const TopicMessage &message)
{
    if (message.data.metaType() != QMetaType::fromType<JobToSign>())
        return;
    const JobToSign job = message.record<JobToSign>();
    if (message.event == QStringLiteral("delete"))
        add(RemoveJobToSign{job.jobToSignId});
    else if (message.event == QStringLiteral("create") && job.signaturePad == state().keypadNumber)
        add(QueueJobToSign{job});
}

void SignatureBloc::add(const QueueJobToSign &event)
{
    // A request announced while the load that lists it was under way would otherwise show twice.
    if (stationQueueHolds(state().jobsToSign, event.job.jobToSignId))
        return;
    noteEdit(event.job.jobToSignId, false);
    QList<JobToSign> queue = state().jobsToSign;
    queue.append(event.job);
    emitState(state().copyWith(SignatureStatus::loaded, {.jobsToSign = queue}));
}

void SignatureBloc::add(const RemoveJobToSign &event)
{
    noteEdit(event.id, true);
    if (!stationQueueHolds(state().jobsToSign, event.id))
        return;
    emitState(state().copyWith(SignatureStatus::loaded, {.jobsToSign = withoutId(state().jobsToSign, event.id)}));
}

void SignatureBloc::add(const CancelSignatureRequest &event)
{
    run(onCancel(event.job), QStringLiteral("CancelSignatureRequest"));
}

void SignatureBloc::add(const ProcessSignatureRequest &event)
{
    // Exported before anything is emitted: a redraw may take the pad away.
    QByteArray picture = event.drawing ? event.drawing() : QByteArray();
    run(onSignature(event.job, std::move(picture)), QStringLiteral("ProcessSignatureRequest"));
}

void SignatureBloc::add(const ProcessCodeRequest &event)
{
    run(onCode(event.job, event.code), QStringLiteral("ProcessCodeRequest"));
}

void SignatureBloc::add(const SkipAnimation &)
{
    emitState(state().copyWith(SignatureStatus::loaded));
}

QCoro::Task<void> SignatureBloc::onLoadOffers()
{
    const quint64 load = ++m_offerLoad;
    emitState(state().copyWith(SignatureStatus::loading));
    try {
        const int offset = 0;
        const bool onlyEnabled = true;
        const auto [count, page] = co_await guard(m_offers->listOffers(offset, onlyEnabled));
        Q_UNUSED(count)
        if (load != m_offerLoad)
            co_return;
        m_offerRetry = firstRetryDelay;
        emitState(state().copyWith(SignatureStatus::loaded, {.offers = page}));
    } catch (const std::exception &error) {
        loadFailed(false, load, error);
    }
}

QCoro::Task<void> SignatureBloc::onLoadJobsToSign()
{
    const quint64 load = ++m_queueLoad;
    const quint64 editsBefore = m_edits;
    emitState(state().copyWith(SignatureStatus::loading));
    try {
        const int pad = state().keypadNumber;
        const QList<JobToSign> listed = co_await guard(m_signatures->listJobsToSign(pad));
        if (load != m_queueLoad)
            co_return;
        m_queueRetry = firstRetryDelay;
        const auto changedSince = [this, editsBefore](const QString &id, bool removed) {
            const auto edit = m_lastEdit.constFind(id);
            return edit != m_lastEdit.constEnd() && edit->first > editsBefore && edit->second == removed;
        };
        QList<JobToSign> queue;
        for (const JobToSign &job : listed) {
            if (!stationQueueHolds(queue, job.jobToSignId) && !changedSince(job.jobToSignId, true))
                queue.append(job);
        }
        for (const JobToSign &job : state().jobsToSign) {
            if (!stationQueueHolds(queue, job.jobToSignId) && changedSince(job.jobToSignId, false))
                queue.append(job);
        }
        emitState(state().copyWith(SignatureStatus::loaded, {.jobsToSign = queue}));
    } catch (const std::exception &error) {
        loadFailed(true, load, error);
    }
}

void SignatureBloc::loadFailed(bool queue, quint64 load, const std::exception &error)
{
    if (load != (queue ? m_queueLoad : m_offerLoad))
        return;
    emitState(state().copyWith(SignatureStatus::error, {.message = shownErrorText(error)}));
    run(retryLater(queue, load), queue ? QStringLiteral("LoadJobsToSign") : QStringLiteral("LoadOffers"));
}

QCoro::Task<void> SignatureBloc::retryLater(bool queue, quint64 failedLoad)
{
    std::chrono::milliseconds &delay = queue ? m_queueRetry : m_offerRetry;
    const std::chrono::milliseconds now = delay;
    delay = std::min(delay * 2, longestRetryDelay);
    co_await guard(wait(now));
    // A load started meanwhile (a reconnect) has made this one needless.
    if (queue && failedLoad == m_queueLoad)
        add(LoadJobsToSign{});
    else if (!queue && failedLoad == m_offerLoad)
        add(LoadOffers{});
}

void SignatureBloc::failLogged(const QString &sentence, const std::exception &error)
{
    emitState(state().copyWith(SignatureStatus::error, {.message = logError(sentence, error)}));
}

void SignatureBloc::dropAnswered(const QString &id, SignatureStatus status)
{
    noteEdit(id, true);
    emitState(state().copyWith(status, {.jobsToSign = withoutId(state().jobsToSign, id)}));
}

QCoro::Task<void> SignatureBloc::onCancel(JobToSign job)
{
    emitState(state().copyWith(SignatureStatus::loading));
    try {
        const bool endSubscription = false;
        const bool deleteRequest = true;
        co_await guard(m_signatures->cancelRequest(job, endSubscription, deleteRequest));
        dropAnswered(job.jobToSignId, SignatureStatus::loaded);
    } catch (const std::exception &error) {
        emitState(state().copyWith(SignatureStatus::error, {.message = shownErrorText(error)}));
    }
}

QCoro::Task<void> SignatureBloc::onSignature(JobToSign job, QByteArray picture)
{
    emitState(state().copyWith(SignatureStatus::loading));
    if (picture.isEmpty()) {
        emitState(state().copyWith(SignatureStatus::error, {.message = signatureEmptyDrawingText}));
        co_return;
    }
    try {
        co_await guard(m_signatures->uploadSignature(picture, job));
        co_await guard(wait(std::chrono::milliseconds(500)));
        dropAnswered(job.jobToSignId, SignatureStatus::confirmed);
    } catch (const std::exception &error) {
        failLogged(QStringLiteral("Fehler beim Speichern der Unterschrift: "), error);
    }
}

QCoro::Task<void> SignatureBloc::onCode(JobToSign job, QString code)
{
    emitState(state().copyWith(SignatureStatus::loading));
    try {
        co_await guard(m_signatures->setCode(code, job));
        dropAnswered(job.jobToSignId, SignatureStatus::loaded);
    } catch (const std::exception &error) {
        // The error's text names the request, never the code.
        failLogged(QStringLiteral("Fehler beim Speichern des Sperrcodes: "), error);
    }
}

} // namespace signature_station
