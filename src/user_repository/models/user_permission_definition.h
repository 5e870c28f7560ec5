#pragma once

#include <QList>
#include <QString>

// One entry of the backend's catalogue of permissions, which the worker editor offers.
struct UserPermissionDefinition {
    QString key;
    QString label; // the key when the backend gives none
    QString description;
    bool defaultValue = false;

    bool operator==(const UserPermissionDefinition &) const = default;
};
