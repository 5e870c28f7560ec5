#include "features/cash_register_clients/blocs/cash_register_client_bloc.h"

#include "cash_register_repository/cash_register_repository.h"
#include "core/topics/topic_stream.h"

namespace cash_register_clients {

namespace cash_register_client_list {

QCoro::Task<void> closeSubscription(std::shared_ptr<CashRegisterRepository> repository)
{
    co_await repository->cancelCashRegisterClientSubscription();
}

} // namespace cash_register_client_list

CashRegisterClientBloc::CashRegisterClientBloc(std::shared_ptr<CashRegisterRepository> repository, QObject *parent)
    : Bloc(QStringLiteral("CashRegisterClientBloc"), {}, parent)
    , m_repository(std::move(repository))
{
}

CashRegisterClientBloc::~CashRegisterClientBloc()
{
    close();
}

void CashRegisterClientBloc::add(const LoadCashRegisterClient &event)
{
    run(onLoad(event), QStringLiteral("LoadCashRegisterClient"));
}

QCoro::Task<void> CashRegisterClientBloc::onLoad(LoadCashRegisterClient event)
{
    const quint64 request = ++m_request;
    // The query is kept when the event brings none, so a reload (topic, return from the editor) stays
    // on the search the user typed.
    const std::optional<QString> query = event.query ? event.query : state().query;
    CashRegisterClientState loading = state();
    loading.status = CashRegisterClientStatus::loading;
    loading.data.reset();
    emitState(loading);

    int offset = std::max(0, event.offset.value_or(0));
    if (offset > state().totalDocumentCount && offset > 24)
        offset -= 25;
    try {
        const std::pair<qint64, QList<CashRegisterClient>> page =
            co_await guard(m_repository->queryCashRegisterClients(query.value_or(QString()), offset));
        if (request != m_request)
            co_return;
        emitState({CashRegisterClientStatus::loaded, page.second, page.first, offset, query, std::nullopt});
    } catch (const std::exception &error) {
        if (request != m_request)
            co_return;
        const QString text = logError(QStringLiteral("Fehler beim Laden der Kassen: "), error);
        CashRegisterClientState failed = state();
        failed.status = CashRegisterClientStatus::error;
        failed.message = text;
        emitState(failed);
    }
}

void CashRegisterClientBloc::add(const CashRegisterClientSubscribe &)
{
    disconnect(m_listener);
    m_listener = connect(m_repository->cashRegisterClient(), &TopicStream::message, this, [this](const TopicMessage &) {
        add(LoadCashRegisterClient{state().offset, state().query});
    });
}

void CashRegisterClientBloc::onClose()
{
    disconnect(m_listener);
    run(cash_register_client_list::closeSubscription(m_repository), QStringLiteral("close"));
}

} // namespace cash_register_clients
