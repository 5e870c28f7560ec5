#pragma once

#include <nlohmann/json.hpp>

#include <QString>
#include <QTest>

// Compares two JSON values by their compact text, so a failure shows both sides readably and key
// order counts for objects.
#define QCOMPARE_JSON(actual, expected)                                                                                \
    QCOMPARE(QString::fromStdString(nlohmann::ordered_json(actual).dump()),                                            \
             QString::fromStdString(nlohmann::ordered_json(expected).dump()))
