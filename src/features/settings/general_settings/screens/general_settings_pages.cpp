#include "features/settings/general_settings/screens/general_settings_pages.h"

#include "features/settings/general_settings/blocs/additional_pdfs_bloc.h"
#include "features/settings/general_settings/blocs/calendar_settings_bloc.h"
#include "features/settings/general_settings/blocs/checklist_bloc.h"
#include "features/settings/general_settings/blocs/email_text_bloc.h"
#include "features/settings/general_settings/blocs/extra_field_bloc.h"
#include "features/settings/general_settings/blocs/footer_bloc.h"
#include "features/settings/general_settings/blocs/invoice_settings_bloc.h"
#include "features/settings/general_settings/blocs/kiosk_settings_bloc.h"
#include "features/settings/general_settings/blocs/kva_bloc.h"
#include "features/settings/general_settings/blocs/letter_logo_bloc.h"
#include "features/settings/general_settings/blocs/maintenance_settings_bloc.h"
#include "features/settings/general_settings/blocs/numbers_bloc.h"
#include "features/settings/general_settings/blocs/order_list_settings_bloc.h"
#include "features/settings/general_settings/blocs/shop_data_bloc.h"
#include "features/settings/general_settings/blocs/smtp_bloc.h"
#include "features/settings/general_settings/blocs/style_bloc.h"
#include "features/settings/general_settings/blocs/tax_bloc.h"
#include "features/settings/general_settings/blocs/time_tracking_settings_bloc.h"
#include "features/settings/general_settings/screens/general_settings_additional_pdfs_screen.h"
#include "features/settings/general_settings/screens/general_settings_calendar_screen.h"
#include "features/settings/general_settings/screens/general_settings_checklist_screen.h"
#include "features/settings/general_settings/screens/general_settings_email_text_screen.h"
#include "features/settings/general_settings/screens/general_settings_extra_field_screen.h"
#include "features/settings/general_settings/screens/general_settings_footer_screen.h"
#include "features/settings/general_settings/screens/general_settings_invoice_settings_screen.h"
#include "features/settings/general_settings/screens/general_settings_kiosk_settings_screen.h"
#include "features/settings/general_settings/screens/general_settings_kva_screen.h"
#include "features/settings/general_settings/screens/general_settings_letter_logo_screen.h"
#include "features/settings/general_settings/screens/general_settings_maintenance_settings_screen.h"
#include "features/settings/general_settings/screens/general_settings_numbers_screen.h"
#include "features/settings/general_settings/screens/general_settings_order_list_screen.h"
#include "features/settings/general_settings/screens/general_settings_shop_data_screen.h"
#include "features/settings/general_settings/screens/general_settings_smtp_client_screen.h"
#include "features/settings/general_settings/screens/general_settings_style_screen.h"
#include "features/settings/general_settings/screens/general_settings_tax_screen.h"
#include "features/settings/general_settings/screens/general_settings_time_tracking_screen.h"
#include "platform/logo_compression.h"
#include "shop_repository/models/shop.h"

namespace settings {

namespace {

template <typename Page, typename Holder> Page *generalSettingsAdopt(Page *page, Holder *holder)
{
    holder->setParent(page);
    return page;
}

// The page of a holder that edits a snapshot of the shop: made from the shop repository, the shop and
// the newest-shop source; `extra` follows the holder in the page's constructor.
template <typename Holder, typename Page, typename... Extra>
QWidget *generalSettingsSnapshotPage(const GeneralSettingsPageServices &services, const Shop &shop,
                                     const Extra &...extra)
{
    auto *bloc = new Holder(services.shops, shop, services.currentShop);
    return generalSettingsAdopt(new Page(*bloc, extra...), bloc);
}

} // namespace

QWidget *buildGeneralSettingsPage(GeneralSettingsTile tile, const GeneralSettingsPageServices &services)
{
    const Shop shop = services.shop.value_or(Shop{});
    switch (tile) {
    case GeneralSettingsTile::shopData:
        return generalSettingsSnapshotPage<ShopDataBloc, GeneralSettingsShopDataScreen>(services, shop,
                                                                                        services.dialogs);
    case GeneralSettingsTile::style: {
        auto *bloc = new StyleBloc(services.shops, shop, services.currentShop);
        return generalSettingsAdopt(new GeneralSettingsStyleScreen(*bloc, services.dialogs, services.updatedStore),
                                    bloc);
    }
    case GeneralSettingsTile::numbers: {
        auto *bloc = new NumbersBloc(services.shops);
        auto *page = generalSettingsAdopt(new GeneralSettingsNumbersScreen(*bloc, services.dialogs), bloc);
        bloc->add(NumbersEvent::LoadNumbers{});
        return page;
    }
    case GeneralSettingsTile::tax: {
        auto *bloc = new TaxBloc(services.ownShops ? services.ownShops : services.shops, shop, services.currentShop);
        auto *page = generalSettingsAdopt(new GeneralSettingsTaxScreen(*bloc), bloc);
        bloc->add(TaxEvent::LoadTax{});
        return page;
    }
    case GeneralSettingsTile::letterLogo: {
        auto *bloc = new LetterLogoBloc(services.shops, shop, &compressImageOffThread, services.currentShop);
        auto *page = generalSettingsAdopt(new GeneralSettingsLetterLogoScreen(*bloc, services.dialogs), bloc);
        bloc->add(LetterLogoEvent::Load{});
        return page;
    }
    case GeneralSettingsTile::additionalPdfs:
        return generalSettingsSnapshotPage<AdditionalPdfsBloc, GeneralSettingsAdditionalPdfsScreen>(services, shop,
                                                                                                    services.dialogs);
    case GeneralSettingsTile::footer: {
        auto *bloc = new FooterBloc(services.devices, services.errors, services.shops, shop);
        return generalSettingsAdopt(
            new GeneralSettingsFooterScreen(*bloc, services.dialogs, services.currentShop, services.mobileMode), bloc);
    }
    case GeneralSettingsTile::invoiceSettings:
        return generalSettingsSnapshotPage<InvoiceSettingsBloc, GeneralSettingsInvoiceSettingsScreen>(services, shop);
    case GeneralSettingsTile::kva:
        return generalSettingsSnapshotPage<KVABloc, GeneralSettingsKVAScreen>(services, shop);
    case GeneralSettingsTile::maintenance:
        return generalSettingsSnapshotPage<MaintenanceSettingsBloc, GeneralSettingsMaintenanceSettingsScreen>(services,
                                                                                                              shop);
    case GeneralSettingsTile::orderList:
        return generalSettingsSnapshotPage<OrderListSettingsBloc, GeneralSettingsOrderListScreen>(services, shop,
                                                                                                  services.dialogs);
    case GeneralSettingsTile::kiosk:
        return generalSettingsSnapshotPage<KioskSettingsBloc, GeneralSettingsKioskSettingsScreen>(services, shop);
    case GeneralSettingsTile::checklist:
        return generalSettingsSnapshotPage<ChecklistBloc, GeneralSettingsChecklistScreen>(services, shop);
    case GeneralSettingsTile::extraFields:
        return generalSettingsSnapshotPage<ExtraFieldBloc, GeneralSettingsExtraFieldScreen>(services, shop,
                                                                                            services.dialogs);
    case GeneralSettingsTile::smtp: {
        auto *bloc = new SMTPBloc(shop.shopSmtp, services.shops);
        return generalSettingsAdopt(new GeneralSettingsSMTPClientScreen(*bloc, services.currentShop, services.dialogs),
                                    bloc);
    }
    case GeneralSettingsTile::emailText:
        return generalSettingsSnapshotPage<EmailTextBloc, GeneralSettingsEmailTextScreen>(services, shop);
    case GeneralSettingsTile::calendar: {
        auto *bloc = new CalendarSettingsBloc(services.branches, services.shops, shop);
        auto *page = generalSettingsAdopt(new GeneralSettingsCalendarScreen(*bloc), bloc);
        bloc->add(CalendarSettingsEvent::InitializeCalendarSettings{});
        return page;
    }
    case GeneralSettingsTile::timeTracking: {
        auto *bloc = new TimeTrackingSettingsBloc(services.scheduledWork, services.timeTerminal);
        auto *page = generalSettingsAdopt(new GeneralSettingsTimeTrackingScreen(*bloc, services.dialogs), bloc);
        bloc->add(TimeTrackingSettingsEvent::LoadTimeTrackingSettings{});
        return page;
    }
    }
    return nullptr;
}

} // namespace settings
