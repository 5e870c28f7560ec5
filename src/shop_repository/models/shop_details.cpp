#include "shop_repository/models/shop_details.h"

#include "core/bloc/replace_if_given.h"

ShopDetails ShopDetails::copyWith(const ShopDetailsChanges &changes) const
{
    ShopDetails copy = *this;
    replaceIfGiven(copy.firstTime, changes.firstTime);
    replaceIfGiven(copy.kioskPin, changes.kioskPin);
    replaceIfGiven(copy.kioskNotificationEmail, changes.kioskNotificationEmail);
    replaceIfGiven(copy.showRepeatTime, changes.showRepeatTime);
    replaceIfGiven(copy.repeatColor, changes.repeatColor);
    replaceIfGiven(copy.enableMaintenance, changes.enableMaintenance);
    replaceIfGiven(copy.useStoragePlaces, changes.useStoragePlaces);
    replaceIfGiven(copy.useBillingStatus, changes.useBillingStatus);
    replaceIfGiven(copy.reducedColor, changes.reducedColor);
    replaceIfGiven(copy.labelStyle, changes.labelStyle);
    replaceIfGiven(copy.jobOffset, changes.jobOffset);
    replaceIfGiven(copy.defaultToPublicHistory, changes.defaultToPublicHistory);
    replaceIfGiven(copy.orderListTime, changes.orderListTime);
    replaceIfGiven(copy.orderListEmail, changes.orderListEmail);
    replaceIfGiven(copy.enableCustomerIdFields, changes.enableCustomerIdFields);
    return copy;
}
