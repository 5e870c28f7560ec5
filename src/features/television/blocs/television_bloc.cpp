#include "features/television/blocs/television_bloc.h"

#include <algorithm>

#include <QTimer>

#include "core/topics/topic_stream.h"
#include "core/utils/shown_error.h"
#include "job_repository/job_repository.h"
#include "offer_repository/offer_repository.h"

namespace television {

TelevisionBloc::TelevisionBloc(std::shared_ptr<JobRepository> jobs, std::shared_ptr<OfferRepository> offers,
                               std::optional<Shop> shop, TelevisionRetryDelays retry, QObject *parent)
    : Bloc<TelevisionState>(QStringLiteral("TelevisionBloc"), TelevisionState{}, parent)
    , m_jobs(std::move(jobs))
    , m_offers(std::move(offers))
    , m_shop(std::move(shop))
    , m_delays(retry)
{
    for (Retry *load : {&m_offersRetry, &m_countRetry}) {
        load->timer = new QTimer(this);
        load->timer->setSingleShot(true);
        load->next = m_delays.first;
    }
    connect(m_offersRetry.timer, &QTimer::timeout, this, [this] { add(TelevisionLoadOffers{}); });
    connect(m_countRetry.timer, &QTimer::timeout, this, [this] { add(TelevisionLoadCount{}); });
}

TelevisionBloc::~TelevisionBloc() = default;

void TelevisionBloc::onClose()
{
    m_offersRetry.timer->stop();
    m_countRetry.timer->stop();
    const bool subscribed = bool(m_jobMessages);
    QObject::disconnect(m_jobMessages);
    QObject::disconnect(m_reconnects);
    if (!subscribed)
        return;
    // A failure ends in the log (run catches it) and the close goes on.
    run(
        [](std::shared_ptr<JobRepository> jobs) -> QCoro::Task<void> {
            co_await jobs->cancelSubscription();
        }(m_jobs),
        QStringLiteral("cancelSubscription"));
}

void TelevisionBloc::add(const TelevisionLoadOffers &)
{
    if (isClosed())
        return;
    run(onLoadOffers(), QStringLiteral("TelevisionLoadOffers"));
}

void TelevisionBloc::add(const TelevisionLoadCount &)
{
    if (isClosed())
        return;
    run(onLoadCount(), QStringLiteral("TelevisionLoadCount"));
}

void TelevisionBloc::scheduleRetry(Retry &retry)
{
    if (isClosed())
        return;
    retry.timer->start(retry.next);
    retry.next = std::min(retry.next * 2, m_delays.longest);
}

void TelevisionBloc::succeeded(Retry &retry)
{
    retry.timer->stop();
    retry.next = m_delays.first;
}

QCoro::Task<void> TelevisionBloc::onLoadOffers()
{
    const quint64 ticket = m_offersRetry.requests.start();
    emitState(state().copyWith(TelevisionStatus::loading));
    const std::function fetch = [this] {
        return m_offers->listOffers(0, true);
    };
    const std::function loaded = [this](const std::pair<qint64, QList<Offer>> &answer) {
        return state().copyWith(TelevisionStatus::loaded, std::nullopt, std::nullopt, answer.second);
    };
    co_await settle(m_offersRetry, ticket, fetch, loaded);
}

QCoro::Task<void> TelevisionBloc::onLoadCount()
{
    const quint64 ticket = m_countRetry.requests.start();
    emitState(state().copyWith(TelevisionStatus::loading));
    if (!m_shop || !m_shop->shopDetails) {
        // Asking again cannot help: the shop the display was opened with stays the same.
        emitState(
            state().copyWith(TelevisionStatus::error, std::nullopt, QStringLiteral("Die Daten des Shops fehlen.")));
        co_return;
    }
    const std::function fetch = [this] {
        JobQueryOptions closedJobs;
        closedJobs.count = 1;
        closedJobs.offset = 0;
        closedJobs.showArchived = true;
        const QString noSearch;
        return m_jobs->queryJobs(noSearch, closedJobs);
    };
    const std::function loaded = [this](const std::pair<qint64, QList<Job>> &answer) {
        return state().copyWith(TelevisionStatus::loaded, m_shop->shopDetails->jobOffset + int(answer.first));
    };
    co_await settle(m_countRetry, ticket, fetch, loaded);
}

// Failures are not logged: the display retries on its own and shows nothing of them.
template <typename Answer>
QCoro::Task<void> TelevisionBloc::settle(Retry &retry, quint64 ticket, std::function<QCoro::Task<Answer>()> fetch,
                                         std::function<TelevisionState(const Answer &)> loaded)
{
    try {
        const Answer answer = co_await guard(fetch());
        if (!retry.requests.isLatest(ticket))
            co_return;
        succeeded(retry);
        emitState(loaded(answer));
    } catch (const std::exception &error) {
        if (!retry.requests.isLatest(ticket))
            co_return;
        emitState(state().copyWith(TelevisionStatus::error, std::nullopt, shownErrorText(error)));
        scheduleRetry(retry);
    }
}

void TelevisionBloc::add(const TelevisionSubscribeJobs &)
{
    if (isClosed() || m_jobMessages)
        return;
    TopicStream *stream = m_jobs->job();
    // Only a new job is one more job done; a change or deletion of an existing one is not.
    m_jobMessages = connect(stream, &TopicStream::message, this, [this](const TopicMessage &message) {
        if (message.event == QLatin1String("create") && message.data.isValid())
            add(TelevisionAnimation{});
    });
    // Jobs created while the connection was down never arrive as messages: count them afresh.
    m_reconnects = connect(stream, &TopicStream::reconnected, this, [this] {
        add(TelevisionLoadOffers{});
        add(TelevisionLoadCount{});
    });
}

void TelevisionBloc::add(const TelevisionAnimation &)
{
    emitState(state().copyWith(TelevisionStatus::animation, state().count + 1));
}

void TelevisionBloc::add(const TelevisionAnimationEnd &)
{
    emitState(state().copyWith(TelevisionStatus::loaded));
}

} // namespace television
