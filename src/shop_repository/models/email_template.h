#pragma once

#include <optional>

#include <QString>
#include <QtGlobal>

// The kinds of shop mails. The index is the wire value and the bit in ShopEmailSettings'
// customEmailEnable.
enum class EmailCategory {
    unused,
    job,
    kva,
    invoice,
    status,
    maintenance,
    b2bWelcome,
    thirdPartyKva,
    boughtDevice,
    codeRequest,
};

inline constexpr int emailCategoryCount = 10;

std::optional<EmailCategory> emailCategoryFromIndex(qint64 index);
int emailCategoryIndex(EmailCategory category);
// "EmailCategory.status".
QString emailCategoryText(EmailCategory category);

// One of the shop's own mail templates.
struct EmailTemplate {
    int shopNumber = 0;
    EmailCategory category = EmailCategory::unused;
    QString subject;
    QString content;

    bool operator==(const EmailTemplate &) const = default;
};
