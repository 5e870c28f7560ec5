/*
 * Fetches the till list one page at a time and repeats the current page whenever the till topic
 * reports a message. Both the explicit load event and the topic listener end in onLoad, which
 * hands a fetch function and the rules for the state to the inherited loadPage. Closing first cuts
 * the listener and then cancels the repository's subscription.
 */
#include "features/cash_register_clients/blocs/cash_register_client_bloc.h"

#include <functional>

#include "cash_register_repository/cash_register_repository.h"
#include "core/topics/topic_stream.h"

namespace cash_register_clients {

namespace cash_register_client_list {

// A free function holding its own shared pointer: the coroutine keeps the repository alive until
// the cancellation has ended, even if the bloc is destroyed meanwhile.
QCoro::Task<void> closeSubscription(std::shared_ptr<CashRegisterRepository> repository)
{
    co_await repository->cancelCashRegisterClientSubscription();
}

} // namespace cash_register_client_list

CashRegisterClientBloc::CashRegisterClientBloc(std::shared_ptr<CashRegisterRepository> repository, QObject *parent)
    : PagedListBloc(QStringLiteral("CashRegisterClientBloc"), {}, parent)
    , m_repository(std::move(repository))
{
}

CashRegisterClientBloc::~CashRegisterClientBloc()
{
    // Has to happen in this destructor: from the base class's destructor a virtual call would no
    // longer reach the onClose below.
    close();
}

void CashRegisterClientBloc::add(const LoadCashRegisterClient &event)
{
    run(onLoad(event), QStringLiteral("LoadCashRegisterClient"));
}

// Takes the event by value, since a reference could dangle once the coroutine has been suspended.
QCoro::Task<void> CashRegisterClientBloc::onLoad(LoadCashRegisterClient event)
{
    // Captures the repository rather than the bloc, so the function does not depend on the bloc's
    // lifetime.
    const std::function fetch = [repository = m_repository](QString search, int offset) {
        return repository->queryCashRegisterClients(std::move(search), offset);
    };
    // Everything on screen stays while a page loads but the tills themselves; a loaded page clears an
    // earlier failure's message. A load without a search text keeps the one typed last, so a reload
    // (topic, return from the editor) stays on it.
    ListLoadRules<CashRegisterClientState> rules{.failureSentence = QStringLiteral("Fehler beim Laden der Kassen: "),
                                                 .kept = KeptListQuery::asked,
                                                 .base = ListLoadBase::current,
                                                 .keep = [](CashRegisterClientState &next) {
                                                     if (next.status == CashRegisterClientStatus::loading)
                                                         next.data.reset();
                                                     else if (next.status == CashRegisterClientStatus::loaded)
                                                         next.message.reset();
                                                 }};
    co_await loadPage(event.offset, event.query, fetch, std::move(rules));
}

void CashRegisterClientBloc::add(const CashRegisterClientSubscribe &)
{
    // Drops an earlier connection first; otherwise subscribing twice would load the page twice for
    // each message.
    disconnect(m_listener);
    m_listener = connect(m_repository->cashRegisterClient(), &TopicStream::message, this, [this](const TopicMessage &) {
        add(LoadCashRegisterClient{state().offset, state().query});
    });
}

void CashRegisterClientBloc::onClose()
{
    // Disconnected before the cancellation starts, so a message arriving in between cannot trigger
    // another load.
    disconnect(m_listener);
    run(cash_register_client_list::closeSubscription(m_repository), QStringLiteral("close"));
}

} // namespace cash_register_clients
