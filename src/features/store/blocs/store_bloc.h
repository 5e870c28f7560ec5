#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QMetaObject>

#include "core/bloc/bloc_base.h"
#include "features/store/blocs/store_event.h"
#include "features/store/blocs/store_state.h"

class ShopRepository;
class StatisticsRepository;
class UserRepository;
struct TopicMessage;

namespace store {

// The process-wide holder of the current shop. The theme and every page read it.
//
// Handlers run concurrently; GetStore sends StoreSubscribe and LoadWorkers while it runs, so their
// states interleave with its own. The version is asked for once per process.
//
// A session's data stays with its session: LogOut drops the shop, its workers and statistics, stops
// following the topics (their sockets carry the old session's token) and forgets the cached logo, and
// an answer of a request started before the LogOut is dropped. The next GetStore loads the workers
// and follows the topics again.
class StoreBloc : public Bloc<StoreState> {
public:
    StoreBloc(std::shared_ptr<StatisticsRepository> statisticsRepository,
              std::shared_ptr<ShopRepository> shopRepository, std::shared_ptr<UserRepository> userRepository,
              QObject *parent = nullptr);
    ~StoreBloc() override;

    void add(const StoreSubscribe &event);
    void add(const LoadWorkers &event);
    void add(const GetStore &event);
    void add(const LoadStoreStatistics &event);
    void add(const WorkersChanged &event);
    void add(const GetStoreExternalUser &event);
    void add(const UpdatedStore &event);
    void add(const LogOut &event);
    void add(const ChangeLightness &event);
    void add(const SetMobileMode &event);

    // The shop repository the shop was loaded with; settings pages save through it.
    std::shared_ptr<ShopRepository> shopRepository() const { return m_shopRepository; }

protected:
    void onClose() override;

private:
    void onSubscribe();
    QCoro::Task<void> onLoadWorkers();
    QCoro::Task<void> onGetStore();
    QCoro::Task<void> loadStatistics(std::optional<int> year, bool showLoading);
    QCoro::Task<void> onGetStoreExternalUser(int shopNumber);
    QCoro::Task<void> onLogOut();
    void onShopMessage(const TopicMessage &message);
    void onUserMessage(const TopicMessage &message);
    void stopListening();

    std::shared_ptr<StatisticsRepository> m_statisticsRepository;
    std::shared_ptr<ShopRepository> m_shopRepository;
    std::shared_ptr<UserRepository> m_userRepository;
    QMetaObject::Connection m_shopListener;
    QMetaObject::Connection m_userListener;
    // Bumped by LogOut: answers to requests of an earlier session are dropped.
    quint64 m_session = 0;
    // The newest statistics request; an older answer arriving later is dropped.
    quint64 m_statisticsRequest = 0;
};

// Whether the shop is shown in its narrow (mobile) layout; without a store holder it is not.
bool inMobileMode(const StoreBloc *store);

} // namespace store
