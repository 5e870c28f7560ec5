#pragma once

#include <nlohmann/json_fwd.hpp>

#include <QString>

// The wire form of a process; every key is required.
struct ProcessEntity {
    int processIndex = 0;
    QString name;
    bool main = false;
    bool important = false;

    bool operator==(const ProcessEntity &) const = default;

    static ProcessEntity fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
};
