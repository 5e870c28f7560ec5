#include "features/settings/general_settings/blocs/email_text_bloc.h"

namespace settings {

QList<EmailTemplate> generateEmailTemplates(const Shop &shop)
{
    QList<EmailTemplate> templates;
    for (int index = 0; index < emailCategoryCount; ++index) {
        const EmailCategory category = *emailCategoryFromIndex(index);
        EmailTemplate chosen{.shopNumber = shop.shopNumber, .category = category, .subject = {}, .content = {}};
        for (const EmailTemplate &stored : shop.emailTemplates) {
            if (stored.category == category) {
                chosen = stored;
                break;
            }
        }
        templates << chosen;
    }
    return templates;
}

ShopEmailSettings emailSettingsOf(const Shop &shop)
{
    if (shop.emailSettings)
        return *shop.emailSettings;
    ShopEmailSettings empty;
    empty.shopNumber = shop.shopNumber;
    return empty;
}

EmailTextBloc::EmailTextBloc(std::shared_ptr<ShopRepository> repository, Shop shop, CurrentShopSource currentShop,
                             QObject *parent)
    : ShopSettingsBloc<EmailTextState>(
          QStringLiteral("EmailTextBloc"),
          EmailTextState(shop, {.customEmailEnable = emailSettingsOf(shop).customEmailEnable}), std::move(repository),
          std::move(currentShop), parent)
{
}

void EmailTextBloc::add(const EmailTextEvent::SetCustomEmailEnable &event)
{
    const int mask = ShopEmailSettings::customEmailBit(event.category);
    const int next = event.enabled ? (state().customEmailEnable | mask) : (state().customEmailEnable & ~mask);
    change(&EmailTextFields::customEmailEnable, next);
}

void EmailTextBloc::add(const EmailTextEvent::EditEmailText &event)
{
    if (isSaving())
        return;
    const EmailTexts &texts = event.texts;
    const ShopEmailSettings settings =
        emailSettingsOf(state().shop)
            .copyWith(state().customEmailEnable, texts.bccEmail, texts.replyToEmail, texts.emailSignature,
                      texts.jobEmail, texts.kvaEmail, texts.invoiceEmail);
    QList<EmailTemplate> templates;
    for (EmailTemplate entry : event.templates) {
        entry.shopNumber = state().shop.shopNumber;
        templates << entry;
    }
    save(newestShop().copyWith({.emailSettings = settings, .emailTemplates = templates}),
         QStringLiteral("EditEmailText"));
}

} // namespace settings
