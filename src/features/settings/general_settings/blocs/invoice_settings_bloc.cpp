#include "features/settings/general_settings/blocs/invoice_settings_bloc.h"

#include "shop_repository/shop_repository.h"

namespace settings {

InvoiceSettingsState InvoiceSettingsState::copyWith(InvoiceSettingsStatus nextStatus,
                                                    std::optional<QString> nextMessage) const
{
    InvoiceSettingsState next = *this;
    next.status = nextStatus;
    if (nextMessage)
        next.message = std::move(nextMessage);
    return next;
}

Shop buildInvoiceSettingsShop(const Shop &newest, const QString &invoiceText)
{
    return newest.copyWith({.invoiceText = invoiceText});
}

InvoiceSettingsBloc::InvoiceSettingsBloc(std::shared_ptr<ShopRepository> repository, Shop shop,
                                         CurrentShopSource currentShop, QObject *parent)
    : Bloc<InvoiceSettingsState>(QStringLiteral("InvoiceSettingsBloc"), InvoiceSettingsState{.shop = std::move(shop)},
                                 parent)
    , m_repository(std::move(repository))
    , m_currentShop(std::move(currentShop))
{
}

void InvoiceSettingsBloc::add(const InvoiceSettingsEvent::EditInvoiceSettings &event)
{
    if (m_saves.isRunning())
        return;
    run(onSave(event.shop), QStringLiteral("EditInvoiceSettings"));
}

QCoro::Task<void> InvoiceSettingsBloc::onSave(Shop shop)
{
    SingleRun::Run saving = m_saves.start();
    emitState(state().copyWith(InvoiceSettingsStatus::loading));
    try {
        co_await guard(m_repository->updateShopData(shop, false));
        saving.finish();
        emitState(state().copyWith(InvoiceSettingsStatus::saved));
    } catch (const BlocClosed &) {
        throw;
    } catch (const std::exception &error) {
        saving.finish();
        const QString text = logError(QString(), error);
        emitState(state().copyWith(InvoiceSettingsStatus::error, text));
    }
}

} // namespace settings
