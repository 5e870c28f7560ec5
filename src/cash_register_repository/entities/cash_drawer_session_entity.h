#pragma once

#include <nlohmann/json_fwd.hpp>

#include "cash_register_repository/models/cash_drawer_session.h"

class CashDrawerSessionEntity : public CashDrawerSessionData {
public:
    CashDrawerSessionEntity() = default;
    explicit CashDrawerSessionEntity(CashDrawerSessionData data)
        : CashDrawerSessionData(std::move(data))
    {
    }

    // Throws wire::ReadError on a missing required key, a value of the wrong kind or an unreadable
    // time; there is no partial record.
    static CashDrawerSessionEntity fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;

    bool operator==(const CashDrawerSessionEntity &) const = default;
};
