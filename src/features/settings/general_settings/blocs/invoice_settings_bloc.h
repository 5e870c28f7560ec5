#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QString>

#include "core/bloc/bloc_base.h"
#include "core/bloc/single_run.h"
#include "features/settings/general_settings/blocs/shop_settings_save.h"
#include "shop_repository/models/shop.h"

class ShopRepository;

namespace settings {

enum class InvoiceSettingsStatus { initial, loading, saved, error };

struct InvoiceSettingsState {
    InvoiceSettingsStatus status = InvoiceSettingsStatus::initial;
    Shop shop; // the snapshot the page was opened with
    std::optional<QString> message{};

    InvoiceSettingsState copyWith(InvoiceSettingsStatus status, std::optional<QString> message = std::nullopt) const;

    bool operator==(const InvoiceSettingsState &) const = default;
};

namespace InvoiceSettingsEvent {
struct EditInvoiceSettings {
    Shop shop;
};
} // namespace InvoiceSettingsEvent

// The record the invoice page saves: `newest` with the note as typed.
Shop buildInvoiceSettingsShop(const Shop &newest, const QString &invoiceText);

class InvoiceSettingsBloc : public Bloc<InvoiceSettingsState> {
    Q_OBJECT

public:
    InvoiceSettingsBloc(std::shared_ptr<ShopRepository> repository, Shop shop, CurrentShopSource currentShop = {},
                        QObject *parent = nullptr);

    Shop newestShop() const { return newestShopOr(m_currentShop, state().shop); }

    // Ignored while a save runs.
    void add(const InvoiceSettingsEvent::EditInvoiceSettings &event);

private:
    QCoro::Task<void> onSave(Shop shop);

    std::shared_ptr<ShopRepository> m_repository;
    CurrentShopSource m_currentShop;
    SingleRun m_saves;
};

} // namespace settings
