#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include <QCoro/QCoroTask>
#include <QString>

#include "core/bloc/bloc_base.h"
#include "core/bloc/empty_event.h"
#include "core/bloc/single_run.h"
#include "features/settings/general_settings/blocs/shop_settings_save.h"
#include "shop_repository/models/shop.h"
#include "shop_repository/shop_repository.h"

namespace settings {

// The state of a page that edits a snapshot of the shop: its save status, the snapshot the page was
// opened with, the page's own `Fields` (read as the state's own members) and the message of a failed
// save. `Status` has `initial`, `loading`, `saved` and `error`.
template <typename Status, typename Fields> struct ShopSnapshotState : Fields {
    Status status = Status::initial;
    Shop shop;
    std::optional<QString> message{};

    ShopSnapshotState() = default;
    explicit ShopSnapshotState(Shop snapshot, Fields fields = {})
        : Fields(std::move(fields))
        , shop(std::move(snapshot))
    {
    }
    // For a page that opens in another status than `initial`.
    ShopSnapshotState(Status first, Shop snapshot, Fields fields)
        : Fields(std::move(fields))
        , status(first)
        , shop(std::move(snapshot))
    {
    }

    bool operator==(const ShopSnapshotState &) const = default;
};

// The `Fields` of a page whose only state is the snapshot.
struct NoShopFields : EmptyEvent<NoShopFields> {};

// The holder of a settings page that saves its fields as the whole shop record. Every such page saves
// alike: one save at a time, the state going to `loading`, then to `saved`, or to `error` with the
// logged message. `State` has a `status` (with loading, saved, error) and an optional `message`; a page
// that asks for newestShop has the `shop` snapshot it opened with as well.
template <typename State> class ShopSettingsBloc : public Bloc<State> {
public:
    using Status = decltype(State::status);

    // The shop the page's fields are saved into (see newestShopOr).
    Shop newestShop() const { return newestShopOr(m_currentShop, this->state().shop); }

    bool isSaving() const { return m_saves.isRunning(); }

protected:
    ShopSettingsBloc(QString name, State initial, std::shared_ptr<ShopRepository> repository,
                     CurrentShopSource currentShop, QObject *parent)
        : Bloc<State>(std::move(name), std::move(initial), parent)
        , m_repository(std::move(repository))
        , m_currentShop(std::move(currentShop))
    {
    }

    // Starts saving `shop`; ignored while a save runs. `event` names the handler in the log.
    void save(Shop shop, const QString &event)
    {
        if (m_saves.isRunning())
            return;
        this->run(onSave(std::move(shop)), event);
    }

    // The state after a successful save; `sent` is the record the page saved, `stored` the record as
    // the backend answered it.
    virtual State savedState(const Shop &sent, const Shop &stored) const
    {
        Q_UNUSED(sent);
        Q_UNUSED(stored);
        return withStatus(Status::saved);
    }

    // Runs once the saved state is out; a page that shows what the backend holds reloads here.
    virtual void afterSaved() {}

    // The current state going to `status`; a page whose state drops fields on every change overrides it.
    virtual State withStatus(Status status) const
    {
        State next = this->state();
        next.status = status;
        return next;
    }

    // One of the page's fields set to what the user chose, the state going to `status`.
    template <typename Value, typename Owner>
    void change(Value Owner::*field, std::type_identity_t<Value> value, Status status)
    {
        State next = withStatus(status);
        next.*field = std::move(value);
        this->emitState(std::move(next));
    }
    template <typename Value, typename Owner> void change(Value Owner::*field, std::type_identity_t<Value> value)
    {
        change(field, std::move(value), Status::loaded);
    }

    std::shared_ptr<ShopRepository> m_repository;
    CurrentShopSource m_currentShop;

private:
    QCoro::Task<void> onSave(Shop shop)
    {
        SingleRun::Run saving = m_saves.start();
        this->emitState(withStatus(Status::loading));
        try {
            const Shop stored = co_await this->guard(m_repository->updateShopData(shop, false));
            saving.finish();
            this->emitState(savedState(shop, stored));
        } catch (const std::exception &error) {
            saving.finish();
            State failed = withStatus(Status::error);
            failed.message = this->logError(QString(), error);
            this->emitState(std::move(failed));
            co_return;
        }
        afterSaved();
    }

    SingleRun m_saves;
};

} // namespace settings
