#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "device_repository/models/device.h"

// Narrowing the catalogue along a device's tag path, level 0 first, as the self check-in kiosk does.
// A chosen tag "*" stands for the devices whose path ends before that level.

// The devices of the group and manufacturer that match the chosen tags level by level, in input order.
QList<Device> validateDevicesByTags(const QList<Device> &devices, const QString &groupName,
                                    const QString &manufacturerName, const QStringList &chosenTags);

// The choices for the next level: distinct, sorted by text with "*" last. Empty once the path is
// complete: a "*" was chosen, or every remaining device ends here.
QStringList validateTags(const QList<Device> &devices, const QString &groupName, const QString &manufacturerName,
                         const QStringList &chosenTags);
