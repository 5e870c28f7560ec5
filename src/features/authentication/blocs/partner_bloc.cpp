#include "features/authentication/blocs/partner_bloc.h"

#include <stdexcept>

#include "core/topics/topic_stream.h"
#include "partner_repository/partner_repository.h"

namespace authentication {

namespace {

QCoro::Task<void> closeSubscription(std::shared_ptr<PartnerRepository> repository)
{
    co_await repository->cancelSubscription();
}

bool carriesConnection(const TopicMessage &message)
{
    return message.data.metaType() == QMetaType::fromType<PartnerConnection>();
}

} // namespace

PartnerBloc::PartnerBloc(std::shared_ptr<PartnerRepository> partnerRepository, QObject *parent)
    : Bloc(QStringLiteral("PartnerBloc"), {}, parent)
    , m_partnerRepository(std::move(partnerRepository))
{
}

PartnerBloc::~PartnerBloc() = default;

void PartnerBloc::add(const PartnerSubscribe &)
{
    run(onSubscribe(), QStringLiteral("PartnerSubscribe"));
}

void PartnerBloc::add(const LoadPartnerConnections &)
{
    run(onLoad(), QStringLiteral("LoadPartnerConnections"));
}

void PartnerBloc::add(const AddRemovePartner &event)
{
    if (state().isConnected(event.partner))
        add(RemovePartner{event.partner});
    else
        add(StartLogin{event.partner});
}

void PartnerBloc::add(const StartLogin &event)
{
    run(onStartLogin(event.partner), QStringLiteral("StartLogin"));
}

void PartnerBloc::add(const RemovePartner &event)
{
    run(onRemove(event.partner), QStringLiteral("RemovePartner"));
}

QCoro::Task<void> PartnerBloc::onSubscribe()
{
    TopicStream *stream = co_await guard(m_partnerRepository->connectedPartners());
    listen(stream, false);
}

QCoro::Task<void> PartnerBloc::onLoad()
{
    const quint64 request = ++m_loadRequest;
    emitState(state().copyWith(PartnerStatus::loading));
    try {
        const QList<PartnerConnection> connections = co_await guard(m_partnerRepository->listAllConnections());
        if (request == m_loadRequest)
            emitState(state().copyWith(PartnerStatus::success, std::nullopt, connections));
    } catch (const std::exception &error) {
        const QString text = logError(QStringLiteral("Fehler beim Laden der Partner Anbindungen "), error);
        if (request == m_loadRequest)
            emitState(state().copyWith(PartnerStatus::failure,
                                       QStringLiteral("Partneranbindungen konnten nicht geladen werden ") + text));
    }
}

QCoro::Task<void> PartnerBloc::onStartLogin(PartnerConfiguration partner)
{
    emitState(state().copyWith(PartnerStatus::loading));
    try {
        stopListening();
        co_await guard(m_partnerRepository->cancelSubscription());
        const std::optional<QUrl> unopened = co_await guard(m_partnerRepository->startLoginFlow(partner));
        TopicStream *stream = co_await guard(m_partnerRepository->connectedPartners());
        listen(stream, true);
        // The sign-in still runs: the user may finish it with the address opened by hand.
        if (unopened) {
            PartnerState waiting = state().copyWith(PartnerStatus::loading);
            waiting.unopenedSignInAddress = unopened->toString();
            emitState(std::move(waiting));
        }
    } catch (const std::exception &error) {
        const QString text = logError(QStringLiteral("Fehler beim Hinzufügen der Partner Anbindung "), error);
        emitState(state().copyWith(PartnerStatus::failure,
                                   QStringLiteral("Partneranbindung konnte nicht hinzugefügt werden ") + text));
    }
}

QCoro::Task<void> PartnerBloc::onRemove(PartnerConfiguration partner)
{
    emitState(state().copyWith(PartnerStatus::loading));
    try {
        if (!state().isConnected(partner))
            throw std::runtime_error(QStringLiteral("Keine Anbindung an %1 vorhanden").arg(partner.name).toStdString());
        co_await guard(m_partnerRepository->removePartner(partner));
        add(LoadPartnerConnections{});
    } catch (const std::exception &error) {
        const QString text = logError(QStringLiteral("Fehler beim Entfernen der Partner Anbindung "), error);
        emitState(state().copyWith(PartnerStatus::failure,
                                   QStringLiteral("Partneranbindung konnte nicht getrennt werden ") + text));
    }
}

void PartnerBloc::listen(TopicStream *stream, bool afterSignIn)
{
    stopListening();
    m_listener = connect(stream, &TopicStream::message, this, [this, afterSignIn](const TopicMessage &message) {
        if (!carriesConnection(message))
            return;
        // The sign-in's listener hands over to an ordinary one, which then loads on every message.
        if (afterSignIn)
            add(PartnerSubscribe{});
        add(LoadPartnerConnections{});
    });
}

void PartnerBloc::stopListening()
{
    disconnect(m_listener);
    m_listener = {};
}

void PartnerBloc::onClose()
{
    stopListening();
    run(closeSubscription(m_partnerRepository), QStringLiteral("close"));
}

std::optional<QString> lexwareOfficeHostOf(const PartnerBloc *partner)
{
    return partner ? partner->state().lexwareOfficeHost() : std::nullopt;
}

bool lexwareOfficeConnected(const PartnerBloc *partner)
{
    return partner && partner->state().isLexwareOfficeConnected();
}

} // namespace authentication
