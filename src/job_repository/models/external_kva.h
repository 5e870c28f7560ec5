#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>

#include <QString>

// A cost estimate that an outside workshop gave for the job on its public page.
struct ExternalKVA {
    double kvaPrice = 0;
    QString kvaDescription;
    QString email;
    std::optional<QString> telephone;
    // The shop's answer; none while unanswered.
    std::optional<bool> accepted;
    // The price is a net amount.
    bool kvaNet = true;
    QString jobNumber;
    qint64 version = 0;
    QString externalKvaId;

    // Throws wire::ReadError on a missing required key or a value of the wrong type.
    static ExternalKVA fromJson(const nlohmann::ordered_json &json);
    // The id goes out under "external_kva_id" and again under "$id".
    nlohmann::ordered_json toJson() const;

    bool operator==(const ExternalKVA &) const = default;
};
