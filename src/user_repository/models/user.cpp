/*
 * Gives the worker model its conversions, changed copies, permission check and comparison, and
 * turns notification categories into a number and back. The entity conversions copy the UserFields
 * part that both types share.
 */
#include "user_repository/models/user.h"

#include <algorithm>

#include "core/bloc/replace_if_given.h"
#include "core/utils/shared_fields.h"
#include "user_repository/entities/user_entity.h"

namespace {

// Takes the list by value, so sorting leaves the user's own order alone.
QList<Status> byStatusIndex(QList<Status> statuses)
{
    std::stable_sort(statuses.begin(), statuses.end(),
                     [](const Status &a, const Status &b) { return a.statusIndex < b.statusIndex; });
    return statuses;
}

} // namespace

NotificationCategories notificationCategoriesFromBits(qint64 bits)
{
    // Bits past the last known type are dropped. With three types, 5 sets types 0 and 2 to true
    // and type 1 to false.
    NotificationCategories categories;
    for (int bit = 0; bit < internalNotificationTypeCount; ++bit)
        categories.insert(InternalNotificationType(bit), (bits & (qint64(1) << bit)) != 0);
    return categories;
}

qint64 notificationCategoriesToBits(const NotificationCategories &categories)
{
    // Types 0 and 2 give 1 | 4 = 5. The enum value is the bit position, so renumbering the types
    // changes what existing numbers mean.
    qint64 bits = 0;
    for (auto it = categories.cbegin(); it != categories.cend(); ++it) {
        if (it.value())
            bits |= qint64(1) << int(it.key());
    }
    return bits;
}

User User::fromEntity(const UserEntity &entity)
{
    return fromSharedFields<User, UserFields>(entity);
}

UserEntity User::toEntity() const
{
    return fromSharedFields<UserEntity, UserFields>(*this);
}

User User::copyWith(const UserChanges &changes) const
{
    // E-mail, names, picture URL and work contracts cannot be changed this way and stay as they
    // are.
    User copy = *this;
    replaceIfGiven(copy.profilePicture, changes.profilePicture);
    replaceIfGiven(copy.admin, changes.admin);
    replaceIfGiven(copy.branchNumber, changes.branchNumber);
    replaceIfGiven(copy.blockedStatuses, changes.blockedStatuses);
    replaceIfGiven(copy.notificationCategoriesEnabled, changes.notificationCategoriesEnabled);
    replaceIfGiven(copy.hasTerminalPin, changes.hasTerminalPin);
    replaceIfGiven(copy.permissions, changes.permissions);
    return copy;
}

bool User::can(const QString &permission) const
{
    return admin || permissions.value(permission, false);
}

bool User::isEmpty() const
{
    // Uses the comparison below, so fields it leaves out do not count.
    return *this == User{};
}

bool User::operator==(const User &other) const
{
    // Blocked statuses are equal in whatever order they are listed. Pictures and work contracts
    // take no part, so users who differ only there compare as equal.
    return email == other.email && firstName == other.firstName && lastName == other.lastName && admin == other.admin &&
           branchNumber == other.branchNumber && hasTerminalPin == other.hasTerminalPin &&
           byStatusIndex(blockedStatuses) == byStatusIndex(other.blockedStatuses) &&
           notificationCategoriesEnabled == other.notificationCategoriesEnabled && permissions == other.permissions;
}
