#pragma once

// One table of a backup upload. Include where uploads are built only: it brings in the JSON library.

#include <nlohmann/json.hpp>
#include <vector>

#include <QString>

struct UploadListItem {
    QString name;                                // the record kind as the backend names it: "Customer", "Invoice" ...
    std::vector<nlohmann::ordered_json> records; // each record's wire object, in upload order

    bool operator==(const UploadListItem &) const = default;
};
