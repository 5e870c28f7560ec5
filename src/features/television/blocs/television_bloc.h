#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QMetaObject>

#include "core/bloc/bloc_base.h"
#include "core/bloc/paged_list.h"
#include "features/television/blocs/television_state.h"
#include "shop_repository/models/shop.h"

class JobRepository;
class OfferRepository;
class QTimer;

namespace television {

// How long the display waits before it asks again after a failed load: `first`, doubling up to
// `longest`. A success starts again at `first`.
struct TelevisionRetryDelays {
    std::chrono::milliseconds first{1000};
    std::chrono::milliseconds longest{30000};
};

// The television display's holder: the enabled offers, the count of the shop's jobs, and one step of
// the counter for every job the backend reports as new. The display runs unattended, so a failed load
// and a lost topic connection load again by themselves.
class TelevisionBloc : public Bloc<TelevisionState> {
    Q_OBJECT

public:
    TelevisionBloc(std::shared_ptr<JobRepository> jobs, std::shared_ptr<OfferRepository> offers,
                   std::optional<Shop> shop, TelevisionRetryDelays retry = {}, QObject *parent = nullptr);
    ~TelevisionBloc() override;

    void add(const TelevisionLoadOffers &event);
    void add(const TelevisionLoadCount &event);
    void add(const TelevisionSubscribeJobs &event);
    void add(const TelevisionAnimation &event);
    void add(const TelevisionAnimationEnd &event);

private:
    // One load with its own retry schedule.
    struct Retry {
        QTimer *timer = nullptr;
        std::chrono::milliseconds next{0};
        LatestRequest requests;
    };

    QCoro::Task<void> onLoadOffers();
    QCoro::Task<void> onLoadCount();
    // Waits for the answer of a load of `retry`'s kind begun with `ticket` and emits the state
    // `loaded` makes of it. An answer overtaken by a newer load of its kind is dropped; a failure shows
    // its text and asks again later.
    template <typename Answer>
    QCoro::Task<void> settle(Retry &retry, quint64 ticket, std::function<QCoro::Task<Answer>()> fetch,
                             std::function<TelevisionState(const Answer &)> loaded);
    void scheduleRetry(Retry &retry);
    void succeeded(Retry &retry);
    void onClose() override;

    std::shared_ptr<JobRepository> m_jobs;
    std::shared_ptr<OfferRepository> m_offers;
    std::optional<Shop> m_shop;
    TelevisionRetryDelays m_delays;
    Retry m_offersRetry;
    Retry m_countRetry;
    QMetaObject::Connection m_jobMessages;
    QMetaObject::Connection m_reconnects;
};

} // namespace television
