/*
 * Holds a customer count per postcode, whose text form keeps leading zeros.
 */
#pragma once

#include <QString>

struct MostCommonZip {
    QString plz; // the postcode
    int customerCount = 0;

    bool operator==(const MostCommonZip &) const = default;
};
