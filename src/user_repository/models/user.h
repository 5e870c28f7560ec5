#pragma once

#include <optional>

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>

#include "status_repository/models/status.h"
#include "user_repository/models/work_contract.h"

// The in-program notifications a worker can switch on; the enumerator's value is its bit in the
// wire integer.
enum class InternalNotificationType {
    jobCreatedKiosk = 0,
    kvaAccepted = 1,
    kvaDenied = 2,
    codeGiven = 3,
    calendarEventCreated = 4,
    jobCalendarEventCreated = 5,
};

inline constexpr int internalNotificationTypeCount = 6;

using NotificationCategories = QMap<InternalNotificationType, bool>;

// Always all six entries; bits 6 and above are ignored.
NotificationCategories notificationCategoriesFromBits(qint64 bits);
// The OR of the bits of the entries that are true.
qint64 notificationCategoriesToBits(const NotificationCategories &categories);

struct UserEntity;

// The twelve fields that the model and its wire entity share, in the record's order.
struct UserFields {
    QString email; // the user's identity
    QString firstName;
    QString lastName;
    std::optional<QString> profilePicture;    // stored file name of the uploaded picture
    std::optional<QString> profilePictureUrl; // where the backend serves it; never written
    std::optional<int> branchNumber;          // none: the worker belongs to no branch
    bool admin = false;
    QList<Status> blockedStatuses;
    QList<WorkContract> workContracts; // earliest start first; never written
    NotificationCategories notificationCategoriesEnabled;
    bool hasTerminalPin = false; // never written
    QMap<QString, bool> permissions;

    bool operator==(const UserFields &) const = default;
};

// The named, optional arguments of User::copyWith; a field that is not given keeps its value. The
// initialisers let callers name only the fields they change.
struct UserChanges {
    std::optional<QString> profilePicture = std::nullopt;
    std::optional<bool> admin = std::nullopt;
    std::optional<int> branchNumber = std::nullopt;
    std::optional<QList<Status>> blockedStatuses = std::nullopt;
    std::optional<NotificationCategories> notificationCategoriesEnabled = std::nullopt;
    std::optional<bool> hasTerminalPin = std::nullopt;
    std::optional<QMap<QString, bool>> permissions = std::nullopt;
};

// A worker of the shop.
struct User : UserFields {
    static User fromEntity(const UserEntity &entity);
    UserEntity toEntity() const;

    User copyWith(const UserChanges &changes) const;

    // An administrator may do everything; anybody else what `permissions` grants.
    bool can(const QString &permission) const;

    bool isEmpty() const;
    bool isNotEmpty() const { return !isEmpty(); }

    // Compares e-mail, names, admin, branch, terminal PIN, blocked statuses (in the order of their
    // index, whatever order the lists hold), notifications and permissions. The picture and the work
    // contracts take no part.
    bool operator==(const User &other) const;
};

Q_DECLARE_METATYPE(User)
