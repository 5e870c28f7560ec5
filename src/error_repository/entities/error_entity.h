#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>

#include <QString>

// The wire form of a repair error. Also nested as "error" in device prices and in jobs.
struct ErrorEntity {
    int errorIndex = 0;
    QString name;
    std::optional<QString> description;

    bool operator==(const ErrorEntity &) const = default;

    static ErrorEntity fromJson(const nlohmann::ordered_json &json);
    // A missing description is written as the empty text, so it reads back empty, not absent.
    nlohmann::ordered_json toJson() const;
};
