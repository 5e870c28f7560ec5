#pragma once

#include <optional>

#include <QString>

#include "shop_repository/models/email_template.h"

struct ShopEmailSettings {
    int shopNumber = 0;
    // Bit n set: the shop's own template of the EmailCategory with index n replaces the built-in mail.
    int customEmailEnable = 0;
    std::optional<QString> bccEmail;
    std::optional<QString> replyToEmail;
    std::optional<QString> emailSignature; // also replaces "{signatur}" in own templates
    std::optional<QString> jobEmail;
    std::optional<QString> kvaEmail;
    std::optional<QString> invoiceEmail;

    static int customEmailBit(EmailCategory category) { return 1 << emailCategoryIndex(category); }
    bool usesOwnTemplate(EmailCategory category) const { return (customEmailEnable & customEmailBit(category)) != 0; }

    // Takes every field but the shop number as given; none clears a text. The e-mail settings page
    // passes all of them.
    ShopEmailSettings copyWith(int customEmailEnable, std::optional<QString> bccEmail,
                               std::optional<QString> replyToEmail, std::optional<QString> emailSignature,
                               std::optional<QString> jobEmail, std::optional<QString> kvaEmail,
                               std::optional<QString> invoiceEmail) const;

    bool operator==(const ShopEmailSettings &) const = default;
};
