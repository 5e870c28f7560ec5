/*
 * Holds a manufacturer's name and its repair count, compared by value.
 */
#pragma once

#include <QString>

struct MostCommonManufacturer {
    QString manufacturer;
    int repairCount = 0;

    bool operator==(const MostCommonManufacturer &) const = default;
};
