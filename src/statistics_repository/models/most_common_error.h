/*
 * Holds an error's name and its repair count, compared by value.
 */
#pragma once

#include <QString>

struct MostCommonError {
    QString name;
    int repairCount = 0;

    bool operator==(const MostCommonError &) const = default;
};
