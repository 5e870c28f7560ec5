/*
 * Holds the signed-in shop with its workers, statistics and theme as one state, and turns events
 * into new states. Some events change the state at once; the others start a coroutine that waits
 * for a repository and then emits. GetStore is the entry point of a session: it loads the shop,
 * then starts the topic listeners and the worker list if they are missing. Topic messages come
 * back in as events, so a pushed shop record or user change takes the same path as a direct call.
 * onGetStore, onLoadWorkers and loadStatistics remember m_session before waiting and compare it
 * afterwards, because LogOut may run in between.
 */
#include "features/store/blocs/store_bloc.h"

#include "core/local_cache.h"
#include "core/logging/logger.h"
#include "core/topics/topic_stream.h"
#include "shop_repository/shop_repository.h"
#include "statistics_repository/statistics_repository.h"
#include "user_repository/user_repository.h"

namespace store {

namespace {

// The workstation's dark-mode preference; none when neither the cache nor the store holds one. A sign-in
// through the form empties the cache before the shop is loaded, and the preferences come back into it
// only when the home screen reloads them, after the theme was chosen: so the store is asked then.
std::optional<bool> cachedDarkMode()
{
    const QVariant value = cache().value(CacheKey::darkMode);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // A cached value of another type counts as no preference; the store is asked only when the
    // cache has no entry at all.
    if (value.isValid())
        return std::nullopt;
    try {
        return readStoredDarkMode();
    } catch (const PreferenceError &error) {
        logger().warning(QStringLiteral("Darkmode-Einstellung konnte nicht gelesen werden "),
                         QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

// A free function with its own shared pointers: the parameters live in the coroutine's frame, so
// both repositories outlast a StoreBloc that is destroyed while the sockets are still closing.
QCoro::Task<void> closeSubscriptions(std::shared_ptr<ShopRepository> shops, std::shared_ptr<UserRepository> users)
{
    co_await shops->cancelSubscription();
    co_await users->cancelSubscription();
}

} // namespace

StoreBloc::StoreBloc(std::shared_ptr<StatisticsRepository> statisticsRepository,
                     std::shared_ptr<ShopRepository> shopRepository, std::shared_ptr<UserRepository> userRepository,
                     QObject *parent)
    : Bloc(QStringLiteral("StoreBloc"), {}, parent)
    , m_statisticsRepository(std::move(statisticsRepository))
    , m_shopRepository(std::move(shopRepository))
    , m_userRepository(std::move(userRepository))
{
    // A stored dark mode holds from the first screen: the sign-in screen of a cold start is dark as well.
    if (cachedDarkMode().value_or(false))
        emitState(state().copyWith({.darkMode = true}));
}

StoreBloc::~StoreBloc() = default;

void StoreBloc::add(const StoreSubscribe &)
{
    onSubscribe();
}

void StoreBloc::add(const LoadWorkers &)
{
    run(onLoadWorkers(), QStringLiteral("LoadWorkers"));
}

void StoreBloc::add(const GetStore &)
{
    run(onGetStore(), QStringLiteral("GetStore"));
}

void StoreBloc::add(const LoadStoreStatistics &event)
{
    run(loadStatistics(event.year, true), QStringLiteral("LoadStoreStatistics"));
}

// Reloads the statistics, not the worker list. It passes no year and shows no loading status, so a
// page keeps its figures until the new ones arrive.
void StoreBloc::add(const WorkersChanged &)
{
    run(loadStatistics(std::nullopt, false), QStringLiteral("WorkersChanged"));
}

void StoreBloc::add(const GetStoreExternalUser &event)
{
    run(onGetStoreExternalUser(event.shopNumber), QStringLiteral("GetStoreExternalUser"));
}

// Takes the shop as given. The check that it belongs to the loaded shop is made in onShopMessage,
// so a direct sender must make sure of that itself.
void StoreBloc::add(const UpdatedStore &event)
{
    emitState(state().copyWith({.status = StoreStatus::success, .store = event.store}));
}

void StoreBloc::add(const LogOut &)
{
    run(onLogOut(), QStringLiteral("LogOut"));
}

// Changes the state only and stores nothing. A later GetStore reads the preference again, and a
// differing stored value then replaces this one.
void StoreBloc::add(const ChangeLightness &event)
{
    emitState(state().copyWith({.status = StoreStatus::success, .darkMode = event.darkMode}));
}

void StoreBloc::add(const SetMobileMode &event)
{
    emitState(state().copyWith({.mobileMode = event.mobileMode}));
}

QCoro::Task<void> StoreBloc::onGetStore()
{
    const quint64 session = m_session;
    emitState(state().copyWith({.status = StoreStatus::loading}));
    try {
        const Shop shop = co_await guard(m_shopRepository->getCurrentStore());
        if (session != m_session)
            co_return;
        // The version is fetched before the shop is put into the state, so a failure here fails
        // the whole load and the new shop is not shown.
        if (!state().availableVersion) {
            const AvailableVersion version = co_await guard(m_shopRepository->getMostCurrentVersion());
            if (session != m_session)
                co_return;
            emitState(state().copyWith({.availableVersion = version}));
        }
        // StoreSubscribe is handled before add returns, while LoadWorkers goes on beside this
        // coroutine. An empty worker list counts as loaded; only a missing one is requested.
        if (!m_shopListener)
            add(StoreSubscribe{});
        if (!state().users)
            add(LoadWorkers{});
        // Shop and theme go in before the success status, so whoever reacts to success finds both
        // in place.
        emitState(state().copyWith({.store = shop, .darkMode = cachedDarkMode()}));
        emitState(state().copyWith({.status = StoreStatus::success}));
    } catch (const std::exception &error) {
        const QString text = logError(QStringLiteral("Fehler beim Laden des Stores "), error);
        if (session == m_session)
            emitState(state().copyWith({.status = StoreStatus::failure, .message = text}));
    }
}

QCoro::Task<void> StoreBloc::onLoadWorkers()
{
    const quint64 session = m_session;
    try {
        const QList<User> users = co_await guard(m_shopRepository->listUsers());
        if (session == m_session)
            emitState(state().copyWith({.users = users, .workersMessage = std::optional<QString>{}}));
    } catch (const std::exception &error) {
        // A failure is logged even when its session has ended, but only the current session gets
        // to see it. It leaves the status alone and sets workersMessage, so the shop page does not
        // turn into an error.
        const QString text = logError(QStringLiteral("error loading users "), error);
        if (session != m_session)
            co_return;
        const QString message = dynamic_cast<const EmptyAnswerError *>(&error)
                                    ? QStringLiteral("Es ist ein unerwarteter Fehler aufgetreten.\n"
                                                     "Versuchen Sie es in 5 Minuten erneut")
                                    : text;
        emitState(state().copyWith({.workersMessage = message, .darkMode = cachedDarkMode()}));
    }
}

QCoro::Task<void> StoreBloc::loadStatistics(std::optional<int> year, bool showLoading)
{
    const quint64 session = m_session;
    // Numbers the requests so that the last one wins. If request 1 asks for 2023 and request 2 for
    // 2024, a late answer to request 1 finds m_statisticsRequest at 2 and is dropped.
    const quint64 request = ++m_statisticsRequest;
    emitState(state().copyWith({.statisticsYear = year}));
    if (showLoading)
        emitState(state().copyWith({.status = StoreStatus::loading}));
    // Read back from the state, not from the parameter, and kept in a local: the state's year may
    // change while this request waits, and the document must be labelled with the year it was
    // asked for.
    const std::optional<int> requestedYear = state().statisticsYear;
    try {
        const StatisticDocument document = co_await guard(m_statisticsRepository->loadStatisticDocument(requestedYear));
        if (session == m_session && request == m_statisticsRequest)
            emitState(state().copyWith({.status = StoreStatus::success,
                                        .statisticDocument = document,
                                        .statisticDocumentYear = requestedYear}));
    } catch (const std::exception &error) {
        const QString text = logError(QStringLiteral("Fehler beim Laden der Statistiken "), error);
        if (session == m_session && request == m_statisticsRequest) {
            StoreState next =
                state().copyWith({.status = StoreStatus::failure,
                                  .message = QStringLiteral("Fehler beim Laden der Statistiken (") + text + u')'});
            // A failed change of year goes back to the year whose figures are still shown, so that
            // neither the picker nor a later reload names a year nothing was loaded for.
            if (next.statisticDocument)
                next.statisticsYear = next.statisticDocumentYear;
            emitState(std::move(next));
        }
    }
}

// Loads a shop by its number without following topics or loading workers, and turns dark mode off
// whatever the stored preference says.
QCoro::Task<void> StoreBloc::onGetStoreExternalUser(int shopNumber)
{
    emitState(state().copyWith({.status = StoreStatus::loading}));
    try {
        const Shop shop = co_await guard(m_shopRepository->getPublicStore(shopNumber));
        emitState(state().copyWith({.status = StoreStatus::success, .store = shop, .darkMode = false}));
    } catch (const std::exception &error) {
        const QString text = logError(QStringLiteral("Fehler beim Laden des Stores "), error);
        emitState(state().copyWith({.status = StoreStatus::failure, .message = text}));
    }
}

QCoro::Task<void> StoreBloc::onLogOut()
{
    // Comes before the first wait, so requests still under way already count as belonging to an
    // old session when their answers arrive.
    ++m_session;
    stopListening();
    cache().remove(ShopCacheKey::logoBytes);
    cache().remove(ShopCacheKey::logoSource);
    // Everything is dropped in a single emitted state, so no observer sees a shop without its
    // workers or the reverse. The version, dark mode and mobile mode stay, which is why the next
    // GetStore does not ask for the version again.
    StoreState next = state().copyWith({.status = StoreStatus::success,
                                        .store = std::optional<Shop>{},
                                        .statisticDocument = std::optional<StatisticDocument>{}});
    next.users.reset();
    next.workersMessage.reset();
    next.statisticsYear.reset();
    next.statisticDocumentYear.reset();
    emitState(std::move(next));
    // The sockets were opened with the ended session's token; the next GetStore opens new ones.
    try {
        co_await guard(m_shopRepository->cancelSubscription());
        co_await guard(m_userRepository->cancelSubscription());
    } catch (const std::exception &error) {
        logger().warning(QStringLiteral("Failed to stop following the shop topics"), QString::fromUtf8(error.what()));
    }
}

void StoreBloc::onSubscribe()
{
    // m_shopListener stands for both connections, as they are made and cut together. A second
    // connect would deliver each message twice.
    if (isClosed() || m_shopListener)
        return;
    m_shopListener = connect(m_shopRepository->store(), &TopicStream::message, this, &StoreBloc::onShopMessage);
    m_userListener = connect(m_userRepository->user(), &TopicStream::message, this, &StoreBloc::onUserMessage);
}

void StoreBloc::onShopMessage(const TopicMessage &message)
{
    if (message.data.metaType() != QMetaType::fromType<Shop>())
        return;
    const Shop shop = message.data.value<Shop>();
    // Only the loaded shop's own record may replace it.
    if (state().store && state().store->shopNumber != shop.shopNumber)
        return;
    add(UpdatedStore{shop});
}

// The user record serves only as a signal; its content is not read.
void StoreBloc::onUserMessage(const TopicMessage &message)
{
    if (message.data.metaType() == QMetaType::fromType<User>())
        add(WorkersChanged{});
}

void StoreBloc::stopListening()
{
    disconnect(m_shopListener);
    disconnect(m_userListener);
    // onGetStore and onSubscribe test the shop handle, so an empty one lets the next GetStore
    // listen again. Calling this without connections does no harm.
    m_shopListener = {};
    m_userListener = {};
}

void StoreBloc::onClose()
{
    // The signals are cut first, so messages arriving while the sockets close no longer reach this
    // object.
    stopListening();
    run(closeSubscriptions(m_shopRepository, m_userRepository), QStringLiteral("close"));
}

bool inMobileMode(const StoreBloc *store)
{
    return store && store->state().mobileMode;
}

} // namespace store
