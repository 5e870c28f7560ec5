#include "shop_repository/models/shop.h"

#include "shop_repository/entities/shop_entity.h"
#include "shop_repository/models/take_given.h"

using shop_models::take;

Shop Shop::fromEntity(const ShopEntity &entity)
{
    Shop shop;
    static_cast<ShopFields &>(shop) = entity;
    return shop;
}

ShopEntity Shop::toEntity() const
{
    ShopEntity entity;
    static_cast<ShopFields &>(entity) = *this;
    return entity;
}

Shop Shop::copyWith(const ShopChanges &changes) const
{
    Shop copy = *this;
    take(copy.name, changes.name);
    take(copy.street, changes.street);
    take(copy.plz, changes.plz);
    take(copy.city, changes.city);
    take(copy.telephoneNumber, changes.telephoneNumber);
    take(copy.email, changes.email);
    if (changes.url)
        copy.url = changes.url;
    take(copy.primaryColor, changes.primaryColor);
    take(copy.secondaryColor, changes.secondaryColor);
    take(copy.showImeiLabel, changes.showImeiLabel);
    take(copy.vatFree, changes.vatFree);
    take(copy.vatNumber, changes.vatNumber);
    take(copy.advancedKva, changes.advancedKva);
    take(copy.kvaCost, changes.kvaCost);
    take(copy.enableExternalKiosk, changes.enableExternalKiosk);
    take(copy.enablePublicCalendar, changes.enablePublicCalendar);
    take(copy.showPrices, changes.showPrices);
    take(copy.forcePinKiosk, changes.forcePinKiosk);
    take(copy.enableNoPin, changes.enableNoPin);
    take(copy.kvaStyle, changes.kvaStyle);
    take(copy.kvaFooter, changes.kvaFooter);
    take(copy.invoiceText, changes.invoiceText);
    if (changes.shopDetails)
        copy.shopDetails = changes.shopDetails;
    if (changes.shopFiles)
        copy.shopFiles = changes.shopFiles;
    if (changes.numberCircles)
        copy.numberCircles = changes.numberCircles;
    if (changes.emailSettings)
        copy.emailSettings = changes.emailSettings;
    take(copy.shopSmtp, changes.shopSmtp);
    take(copy.emailTemplates, changes.emailTemplates);
    take(copy.notices, changes.notices);
    take(copy.additionalPdfs, changes.additionalPdfs);
    take(copy.checklistItems, changes.checklistItems);
    take(copy.extraFields, changes.extraFields);
    take(copy.taxRates, changes.taxRates);
    take(copy.publicCalendarTimeSlots, changes.publicCalendarTimeSlots);
    return copy;
}
