#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QString>

#include "features/settings/general_settings/blocs/shop_settings_bloc.h"
#include "shop_repository/models/shop.h"

namespace settings {

enum class InvoiceSettingsStatus { initial, loading, saved, error };

using InvoiceSettingsState = ShopSnapshotState<InvoiceSettingsStatus, NoShopFields>;

namespace InvoiceSettingsEvent {
struct EditInvoiceSettings {
    Shop shop;
};
} // namespace InvoiceSettingsEvent

// The record the invoice page saves: `newest` with the note as typed.
Shop buildInvoiceSettingsShop(const Shop &newest, const QString &invoiceText);

class InvoiceSettingsBloc : public ShopSettingsBloc<InvoiceSettingsState> {
    Q_OBJECT

public:
    InvoiceSettingsBloc(std::shared_ptr<ShopRepository> repository, Shop shop, CurrentShopSource currentShop = {},
                        QObject *parent = nullptr);

    // Ignored while a save runs.
    void add(const InvoiceSettingsEvent::EditInvoiceSettings &event);
};

} // namespace settings
