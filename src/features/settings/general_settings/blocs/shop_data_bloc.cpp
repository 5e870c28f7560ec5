#include "features/settings/general_settings/blocs/shop_data_bloc.h"

#include <QRegularExpression>

namespace settings {

bool isValidShopName(const QString &name)
{
    static const QRegularExpression allowed(QStringLiteral("^[a-zA-Z0-9_ \\-@'äöüÄÖÜß]*$"));
    return allowed.match(name).hasMatch();
}

Shop buildShopDataShop(const ShopDataState &state, const Shop &newest, const Shop &typed)
{
    std::optional<ShopDetails> details = newest.shopDetails;
    // Without details when the page opened, the page showed no job count: the newest details stay.
    if (details && state.shop.shopDetails)
        details = details->copyWith({.jobOffset = typed.shopDetails ? typed.shopDetails->jobOffset : 0});
    Shop shop = newest.copyWith({.name = typed.name,
                                 .street = typed.street,
                                 .plz = typed.plz,
                                 .city = typed.city,
                                 .telephoneNumber = typed.telephoneNumber,
                                 .email = typed.email,
                                 .url = typed.url,
                                 .primaryColor = state.primary,
                                 .secondaryColor = state.secondary,
                                 .vatFree = state.vatFree,
                                 .vatNumber = typed.vatNumber});
    shop.shopDetails = details;
    return shop;
}

ShopDataBloc::ShopDataBloc(std::shared_ptr<ShopRepository> repository, Shop shop, CurrentShopSource currentShop,
                           QObject *parent)
    : ShopSettingsBloc<ShopDataState>(
          QStringLiteral("ShopDataBloc"),
          ShopDataState(shop,
                        {.primary = shop.primaryColor, .secondary = shop.secondaryColor, .vatFree = shop.vatFree}),
          std::move(repository), std::move(currentShop), parent)
{
}

void ShopDataBloc::add(const ShopDataEvent::ChangePrimary &event)
{
    change(&ShopDataFields::primary, event.color);
}

void ShopDataBloc::add(const ShopDataEvent::ChangeSecondary &event)
{
    change(&ShopDataFields::secondary, event.color);
}

void ShopDataBloc::add(const ShopDataEvent::ChangeVatFree &event)
{
    change(&ShopDataFields::vatFree, event.vatFree);
}

void ShopDataBloc::add(const ShopDataEvent::EditShopData &event)
{
    save(event.shop, QStringLiteral("EditShopData"));
}

} // namespace settings
