/*
 * Stores a shop's invoice note: a helper puts the text into a copy of the newest record, and the
 * bloc passes the record in its event to the shared save, holding no editable fields itself.
 */
#include "features/settings/general_settings/blocs/invoice_settings_bloc.h"

namespace settings {

Shop buildInvoiceSettingsShop(const Shop &newest, const QString &invoiceText)
{
    // Fields other than the note keep their newest values.
    return newest.copyWith({.invoiceText = invoiceText});
}

InvoiceSettingsBloc::InvoiceSettingsBloc(std::shared_ptr<ShopRepository> repository, Shop shop,
                                         CurrentShopSource currentShop, QObject *parent)
    : ShopSettingsBloc<InvoiceSettingsState>(QStringLiteral("InvoiceSettingsBloc"),
                                             InvoiceSettingsState(std::move(shop)), std::move(repository),
                                             std::move(currentShop), parent)
{
}

void InvoiceSettingsBloc::add(const InvoiceSettingsEvent::EditInvoiceSettings &event)
{
    save(event.shop, QStringLiteral("EditInvoiceSettings"));
}

} // namespace settings
