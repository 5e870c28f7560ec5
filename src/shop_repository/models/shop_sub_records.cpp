#include <array>

#include "shop_repository/models/checklist_item.h"
#include "shop_repository/models/email_template.h"
#include "shop_repository/models/extra_field.h"
#include "shop_repository/models/shop_additional_pdf.h"
#include "shop_repository/models/shop_email_settings.h"
#include "shop_repository/models/shop_notice.h"
#include "shop_repository/models/tax.h"

bool taxRateOrder(const Tax &a, const Tax &b)
{
    const bool aIs19 = a.taxRate == 19.0;
    const bool bIs19 = b.taxRate == 19.0;
    if (aIs19 || bIs19)
        return aIs19 && !bIs19;
    return a.taxRate < b.taxRate;
}

std::optional<EmailCategory> emailCategoryFromIndex(qint64 index)
{
    if (index < 0 || index >= emailCategoryCount)
        return std::nullopt;
    return EmailCategory(index);
}

int emailCategoryIndex(EmailCategory category)
{
    return int(category);
}

QString emailCategoryText(EmailCategory category)
{
    static const std::array<const char *, emailCategoryCount> names = {
        "unused",      "job",        "kva",           "invoice",      "status",
        "maintenance", "b2bWelcome", "thirdPartyKva", "boughtDevice", "codeRequest",
    };
    return QStringLiteral("EmailCategory.") + QString::fromLatin1(names.at(std::size_t(category)));
}

ShopEmailSettings ShopEmailSettings::copyWith(int customEmailEnable, std::optional<QString> bccEmail,
                                              std::optional<QString> replyToEmail,
                                              std::optional<QString> emailSignature, std::optional<QString> jobEmail,
                                              std::optional<QString> kvaEmail,
                                              std::optional<QString> invoiceEmail) const
{
    return ShopEmailSettings{shopNumber,
                             customEmailEnable,
                             std::move(bccEmail),
                             std::move(replyToEmail),
                             std::move(emailSignature),
                             std::move(jobEmail),
                             std::move(kvaEmail),
                             std::move(invoiceEmail)};
}

std::optional<ExtraFieldCategory> extraFieldCategoryFromIndex(qint64 index)
{
    if (index < 0 || index >= extraFieldCategoryCount)
        return std::nullopt;
    return ExtraFieldCategory(index);
}

int extraFieldCategoryIndex(ExtraFieldCategory category)
{
    return int(category);
}

QString extraFieldCategoryText(ExtraFieldCategory category)
{
    static const std::array<const char *, extraFieldCategoryCount> names = {"text", "multiline", "select", "toggle",
                                                                            "money"};
    return QStringLiteral("ExtraFieldCategory.") + QString::fromLatin1(names.at(std::size_t(category)));
}

size_t qHash(const ExtraField &field, size_t seed) noexcept
{
    return qHashMulti(seed, field.extraFieldId, field.shopNumber, field.domain, field.fieldName,
                      extraFieldCategoryIndex(field.category));
}

ShopNotice::ShopNotice(QString shopNoticeId, int shopNumber, QStringList groups, QString message, bool errorBased)
    : m_shopNoticeId(std::move(shopNoticeId))
    , m_shopNumber(shopNumber)
    , m_groups(std::move(groups))
    , m_message(std::move(message))
    , m_errorBased(errorBased)
{
}

ShopNotice ShopNotice::copyWith(const Changes &changes) const
{
    return ShopNotice(m_shopNoticeId, m_shopNumber, changes.groups.value_or(m_groups),
                      changes.message.value_or(m_message), changes.errorBased.value_or(m_errorBased));
}

ChecklistItem::ChecklistItem(QString checklistItemId, int shopNumber, QString criteria)
    : m_checklistItemId(std::move(checklistItemId))
    , m_shopNumber(shopNumber)
    , m_criteria(std::move(criteria))
{
}

ChecklistItem ChecklistItem::copyWith(QString criteria) const
{
    return ChecklistItem(m_checklistItemId, m_shopNumber, std::move(criteria));
}

ShopAdditionalPdf::ShopAdditionalPdf(QString shopAdditionalPdfId, int shopNumber, QString fileName,
                                     std::optional<QString> fileUrl, std::optional<QString> displayName)
    : m_shopAdditionalPdfId(std::move(shopAdditionalPdfId))
    , m_shopNumber(shopNumber)
    , m_fileName(std::move(fileName))
    , m_fileUrl(std::move(fileUrl))
    , m_displayName(std::move(displayName))
{
}
