#include "shop_repository/models/shop_details.h"

#include "shop_repository/models/take_given.h"

using shop_models::take;

ShopDetails ShopDetails::copyWith(const ShopDetailsChanges &changes) const
{
    ShopDetails copy = *this;
    take(copy.firstTime, changes.firstTime);
    take(copy.kioskPin, changes.kioskPin);
    if (changes.kioskNotificationEmail)
        copy.kioskNotificationEmail = changes.kioskNotificationEmail;
    take(copy.showRepeatTime, changes.showRepeatTime);
    take(copy.repeatColor, changes.repeatColor);
    take(copy.enableMaintenance, changes.enableMaintenance);
    take(copy.useStoragePlaces, changes.useStoragePlaces);
    take(copy.useBillingStatus, changes.useBillingStatus);
    take(copy.reducedColor, changes.reducedColor);
    take(copy.labelStyle, changes.labelStyle);
    take(copy.jobOffset, changes.jobOffset);
    take(copy.defaultToPublicHistory, changes.defaultToPublicHistory);
    take(copy.orderListTime, changes.orderListTime);
    if (changes.orderListEmail)
        copy.orderListEmail = changes.orderListEmail;
    take(copy.enableCustomerIdFields, changes.enableCustomerIdFields);
    return copy;
}
