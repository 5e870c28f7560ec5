#include "features/settings/general_settings/blocs/email_text_bloc.h"

#include "shop_repository/shop_repository.h"

namespace settings {

EmailTextState EmailTextState::copyWith(EmailTextStatus nextStatus, std::optional<int> mask,
                                        std::optional<QString> nextMessage) const
{
    EmailTextState next = *this;
    next.status = nextStatus;
    if (mask)
        next.customEmailEnable = *mask;
    if (nextMessage)
        next.message = std::move(nextMessage);
    return next;
}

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
    : Bloc<EmailTextState>(QStringLiteral("EmailTextBloc"),
                           EmailTextState{.shop = shop, .customEmailEnable = emailSettingsOf(shop).customEmailEnable},
                           parent)
    , m_repository(std::move(repository))
    , m_currentShop(std::move(currentShop))
{
}

void EmailTextBloc::add(const EmailTextEvent::SetCustomEmailEnable &event)
{
    const int mask = ShopEmailSettings::customEmailBit(event.category);
    const int next = event.enabled ? (state().customEmailEnable | mask) : (state().customEmailEnable & ~mask);
    emitState(state().copyWith(EmailTextStatus::loaded, next));
}

void EmailTextBloc::add(const EmailTextEvent::EditEmailText &event)
{
    if (m_saves.isRunning())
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
    Shop shop =
        newestShopOr(m_currentShop, state().shop).copyWith({.emailSettings = settings, .emailTemplates = templates});
    run(onSave(std::move(shop)), QStringLiteral("EditEmailText"));
}

QCoro::Task<void> EmailTextBloc::onSave(Shop shop)
{
    SingleRun::Run saving = m_saves.start();
    emitState(state().copyWith(EmailTextStatus::loading));
    try {
        co_await guard(m_repository->updateShopData(shop, false));
        saving.finish();
        emitState(state().copyWith(EmailTextStatus::saved));
    } catch (const BlocClosed &) {
        throw;
    } catch (const std::exception &error) {
        saving.finish();
        const QString text = logError(QString(), error);
        emitState(state().copyWith(EmailTextStatus::error, std::nullopt, text));
    }
}

} // namespace settings
