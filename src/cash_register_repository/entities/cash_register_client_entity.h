#pragma once

#include <nlohmann/json_fwd.hpp>

#include "cash_register_repository/models/cash_register_client.h"
#include "core/utils/data_backed.h"

class CashRegisterClientEntity : public DataBacked<CashRegisterClientData> {
public:
    using DataBacked::DataBacked;

    // Throws wire::ReadError on a missing required key (the nested "tss" included), a value of the
    // wrong kind or an unreadable time.
    static CashRegisterClientEntity fromJson(const nlohmann::ordered_json &json);
    // `saveToStorage`: the form the POS login keeps on the workstation, with the TSS, the serial number
    // and the creation time; otherwise the form sent to the backend.
    nlohmann::ordered_json toJson(bool saveToStorage = false) const;

    bool operator==(const CashRegisterClientEntity &) const = default;
};
