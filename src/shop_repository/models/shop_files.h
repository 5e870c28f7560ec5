#pragma once

#include <optional>

#include <QString>

// The shop's logo and letterhead: stored file names (as the uploads return them) and the addresses
// the backend serves them from.
struct ShopFiles {
    int shopNumber = 0;
    std::optional<QString> logo;
    std::optional<QString> logoUrl;
    std::optional<QString> pdf;
    std::optional<QString> pdfUrl;

    bool operator==(const ShopFiles &) const = default;
};
