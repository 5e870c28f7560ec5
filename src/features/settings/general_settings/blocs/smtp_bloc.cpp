#include "features/settings/general_settings/blocs/smtp_bloc.h"

#include "core/bloc/state_with_status.h"
#include "mail_helpers/smtp_test_mail.h"

namespace settings {

std::optional<int> parseSmtpPort(const QString &text)
{
    bool readable = false;
    const qlonglong port = text.toLongLong(&readable);
    if (!readable || port < 1 || port > 65535)
        return std::nullopt;
    return int(port);
}

Shop buildSmtpShop(const Shop &current, const SMTPState &state, const SmtpTexts &texts)
{
    ShopSmtp smtp;
    smtp.shopNumber = current.shopNumber;
    smtp.host = texts.host;
    smtp.port = parseSmtpPort(texts.port).value_or(0);
    smtp.username = texts.username;
    smtp.senderEmail = texts.senderEmail;
    smtp.password = texts.password;
    smtp.ssl = state.ssl;
    return current.copyWith({.shopSmtp = std::make_optional(std::optional<ShopSmtp>(smtp))});
}

namespace {

// An empty record is no mail server.
std::optional<ShopSmtp> smtpBlocRecord(std::optional<ShopSmtp> smtp)
{
    if (smtp && smtp->isEmpty())
        return std::nullopt;
    return smtp;
}

} // namespace

SMTPBloc::SMTPBloc(std::optional<ShopSmtp> smtp, std::shared_ptr<ShopRepository> repository, SmtpTestSender sender,
                   QObject *parent)
    : ShopSettingsBloc<SMTPState>(
          QStringLiteral("SMTPBloc"),
          SMTPState{.smtp = smtpBlocRecord(smtp), .ssl = smtpBlocRecord(smtp) ? smtp->ssl : true},
          std::move(repository), {}, parent)
    , m_sender(sender ? std::move(sender) : SmtpTestSender(&sendTestEmail))
{
}

void SMTPBloc::add(const SMTPEvent::ChangeSSL &event)
{
    SMTPState next = stateWithStatusAndOverride(state(), SMTPStatus::loaded);
    next.ssl = event.ssl;
    emitState(std::move(next));
}

void SMTPBloc::add(const SMTPEvent::TestSMTP &event)
{
    if (m_testing || isSaving())
        return;
    run(onTest(event), QStringLiteral("TestSMTP"));
}

void SMTPBloc::add(const SMTPEvent::EditSMTP &event)
{
    if (m_testing)
        return;
    save(event.shop, QStringLiteral("EditSMTP"));
}

QCoro::Task<void> SMTPBloc::onTest(SMTPEvent::TestSMTP event)
{
    m_testing = true;
    emitState(stateWithStatusAndOverride(state(), SMTPStatus::loading));
    const ShopSmtp smtp = event.shop.shopSmtp.value_or(ShopSmtp{});
    try {
        QString senderName = event.senderName;
        QString recipient = event.recipient;
        co_await guard(m_sender(senderName, recipient, smtp));
    } catch (const std::exception &error) {
        m_testing = false;
        logError(QString(), error);
        // Nothing is stored: only a server that took the test mail is saved.
        emitState(stateWithStatusAndOverride(state(), SMTPStatus::error, smtpTestFailedText, true));
        co_return;
    }
    m_testing = false;
    emitState(stateWithStatusAndOverride(state(), SMTPStatus::success));
    add(SMTPEvent::EditSMTP{event.shop});
}

SMTPState SMTPBloc::withStatus(SMTPStatus status) const
{
    return stateWithStatusAndOverride(state(), status);
}

SMTPState SMTPBloc::savedState(const Shop &, const Shop &stored) const
{
    // The backend's record; a removed server comes back as none.
    SMTPState saved = stateWithStatusAndOverride(state(), SMTPStatus::saved);
    saved.smtp = smtpBlocRecord(stored.shopSmtp);
    return saved;
}

} // namespace settings
