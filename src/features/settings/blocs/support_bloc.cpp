#include "features/settings/blocs/support_bloc.h"

#include "mail_helpers/support_request.h"

namespace settings {

SupportBloc::SupportBloc(std::shared_ptr<ExpressApiRepository> api, QString email, QObject *parent)
    : Bloc<SupportState>(QStringLiteral("SupportBloc"), SupportState{.email = std::move(email)}, parent)
    , m_api(std::move(api))
{
}

void SupportBloc::add(const SupportInitialized &)
{
    SupportState next = state();
    next.status = SupportStatus::loaded;
    emitState(next);
}

void SupportBloc::add(const ChangeCategory &event)
{
    SupportState next = state();
    next.status = SupportStatus::loaded;
    next.category = event.category;
    emitState(next);
}

void SupportBloc::add(const SendSupportRequest &event)
{
    run(onSend(event), QStringLiteral("SendSupportRequest"));
}

QCoro::Task<void> SupportBloc::onSend(SendSupportRequest event)
{
    SupportState loading = state();
    loading.status = SupportStatus::loading;
    emitState(loading);
    try {
        co_await guard(
            sendSupportRequest(m_api, state().category, event.title, event.email, event.description, event.attachLog));
        SupportState sent = state();
        sent.status = SupportStatus::send;
        emitState(sent);
    } catch (const std::exception &error) {
        const QString text = logError(QStringLiteral("Error sending support Mail "), error);
        SupportState failed = state();
        failed.status = SupportStatus::error;
        failed.message = text;
        emitState(failed);
    }
}

} // namespace settings
