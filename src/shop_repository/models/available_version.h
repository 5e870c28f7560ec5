#pragma once

#include <QDateTime>
#include <QString>

// The newest published version of the program and the platforms it is published for.
struct AvailableVersion {
    QString version;
    QDateTime createdAt; // as sent, not converted to local time
    bool availableIos = false;
    bool availableAndroid = false;
    bool availableMacos = false;
    bool availableWindows = false;
    bool availableWeb = false;

    bool operator==(const AvailableVersion &) const = default;
};
