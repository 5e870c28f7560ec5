#include "shop_repository/models/shop.h"

#include "core/bloc/replace_if_given.h"
#include "core/utils/shared_fields.h"
#include "shop_repository/entities/shop_entity.h"

Shop Shop::fromEntity(const ShopEntity &entity)
{
    return fromSharedFields<Shop, ShopFields>(entity);
}

ShopEntity Shop::toEntity() const
{
    return fromSharedFields<ShopEntity, ShopFields>(*this);
}

Shop Shop::copyWith(const ShopChanges &changes) const
{
    Shop copy = *this;
    replaceIfGiven(copy.name, changes.name);
    replaceIfGiven(copy.street, changes.street);
    replaceIfGiven(copy.plz, changes.plz);
    replaceIfGiven(copy.city, changes.city);
    replaceIfGiven(copy.telephoneNumber, changes.telephoneNumber);
    replaceIfGiven(copy.email, changes.email);
    replaceIfGiven(copy.url, changes.url);
    replaceIfGiven(copy.primaryColor, changes.primaryColor);
    replaceIfGiven(copy.secondaryColor, changes.secondaryColor);
    replaceIfGiven(copy.showImeiLabel, changes.showImeiLabel);
    replaceIfGiven(copy.vatFree, changes.vatFree);
    replaceIfGiven(copy.vatNumber, changes.vatNumber);
    replaceIfGiven(copy.advancedKva, changes.advancedKva);
    replaceIfGiven(copy.kvaCost, changes.kvaCost);
    replaceIfGiven(copy.enableExternalKiosk, changes.enableExternalKiosk);
    replaceIfGiven(copy.enablePublicCalendar, changes.enablePublicCalendar);
    replaceIfGiven(copy.showPrices, changes.showPrices);
    replaceIfGiven(copy.forcePinKiosk, changes.forcePinKiosk);
    replaceIfGiven(copy.enableNoPin, changes.enableNoPin);
    replaceIfGiven(copy.kvaStyle, changes.kvaStyle);
    replaceIfGiven(copy.kvaFooter, changes.kvaFooter);
    replaceIfGiven(copy.invoiceText, changes.invoiceText);
    replaceIfGiven(copy.shopDetails, changes.shopDetails);
    replaceIfGiven(copy.shopFiles, changes.shopFiles);
    replaceIfGiven(copy.numberCircles, changes.numberCircles);
    replaceIfGiven(copy.emailSettings, changes.emailSettings);
    replaceIfGiven(copy.shopSmtp, changes.shopSmtp);
    replaceIfGiven(copy.emailTemplates, changes.emailTemplates);
    replaceIfGiven(copy.notices, changes.notices);
    replaceIfGiven(copy.additionalPdfs, changes.additionalPdfs);
    replaceIfGiven(copy.checklistItems, changes.checklistItems);
    replaceIfGiven(copy.extraFields, changes.extraFields);
    replaceIfGiven(copy.taxRates, changes.taxRates);
    replaceIfGiven(copy.publicCalendarTimeSlots, changes.publicCalendarTimeSlots);
    return copy;
}
