/*
 * Keeps the state of the till editor and turns its events into new states and repository calls.
 * Choices from the form are merged into the state through copyWith. Creating and updating go
 * through the inherited save, for which prepareRecord supplies the record to store; deactivating
 * has its own coroutine here. Updates and deactivation are dropped unless the editor holds a till
 * without a revokedAt.
 */
#include "features/cash_register_clients/blocs/add_cash_register_client_bloc.h"

#include <stdexcept>

#include "cash_register_repository/cash_register_repository.h"
#include "core/bloc/replace_if_given.h"

namespace cash_register_clients {

AddCashRegisterClientState AddCashRegisterClientState::inital(const std::optional<CashRegisterClient> &till)
{
    // Without a till the defaults apply: no choices, no message and the status initial.
    if (!till)
        return {};
    return {.cashRegisterClient = till,
            .tss = till->tss,
            .printerAddress = till->printerAddress,
            .printerPort = till->printerPort,
            .zvtAddress = till->zvtAddress,
            .zvtPort = till->zvtPort};
}

// Starts from a full copy, so whatever `changes` leaves out survives. That includes `message`: a
// change of status alone keeps the text of an earlier failure in the state.
AddCashRegisterClientState AddCashRegisterClientState::copyWith(const AddCashRegisterClientChanges &changes) const
{
    AddCashRegisterClientState next = *this;
    replaceIfGiven(next.cashRegisterClient, changes.cashRegisterClient);
    replaceIfGiven(next.printerAddress, changes.printerAddress);
    replaceIfGiven(next.printerPort, changes.printerPort);
    replaceIfGiven(next.status, changes.status);
    replaceIfGiven(next.message, changes.message);
    replaceIfGiven(next.tss, changes.tss);
    CashRegisterClient::changeZvtAddress(next.zvtAddress, changes.zvtAddress);
    replaceIfGiven(next.zvtPort, changes.zvtPort);
    return next;
}

// The base class is initialised before the members, so both callOf arguments copy `repository`
// while it is still filled; only then does m_repository take it by move. An empty `clock` falls
// back to the current time.
AddCashRegisterClientBloc::AddCashRegisterClientBloc(std::optional<CashRegisterClient> till,
                                                     std::shared_ptr<CashRegisterRepository> repository,
                                                     std::function<QDateTime()> clock, QObject *parent)
    : EditorBloc(QStringLiteral("AddCashRegisterClientBloc"), AddCashRegisterClientState::inital(till),
                 &AddCashRegisterClientState::cashRegisterClient,
                 {.create = {.logSentence = QStringLiteral("Fehler beim Erstellen einer Kasse ")},
                  .update = {.logSentence = QStringLiteral("Fehler beim Bearbeiten einer Kasse ")}},
                 {.create = callOf(repository, &CashRegisterRepository::createCashRegisterClient),
                  .update = callOf(repository, &CashRegisterRepository::updateCashRegisterClient)},
                 parent)
    , m_repository(std::move(repository))
    , m_clock(clock ? std::move(clock) : [] { return QDateTime::currentDateTime(); })
{
}

AddCashRegisterClientBloc::~AddCashRegisterClientBloc()
{
    // Closes while m_repository and m_clock still exist; by the time the base destructor runs they
    // are gone.
    close();
}

void AddCashRegisterClientBloc::add(const till_admin::ChangeData &event)
{
    // Not-given values are passed on as not given. An event with only zvtPort, given as none,
    // clears the terminal port and leaves TSS, printer and terminal address alone.
    emitState(state().copyWith({.printerAddress = event.printerAddress,
                                .printerPort = event.printerPort,
                                .tss = event.tss,
                                .zvtAddress = event.zvtAddress,
                                .zvtPort = event.zvtPort}));
}

void AddCashRegisterClientBloc::add(const AddCashRegisterClient &event)
{
    // The rest of the till comes from the editor's choices when the save starts.
    CashRegisterClient named;
    named.name = event.name;
    save(std::move(named), true, QStringLiteral("AddCashRegisterClient"));
}

// An update is stored as the caller supplied it. A new till takes only its name from `till` and
// the rest from the state, where TSS, printer address and printer port are required and the
// terminal may be missing. A missing choice ends the task with an exception, whose text is German
// because it is meant for the user.
QCoro::Task<CashRegisterClient> AddCashRegisterClientBloc::prepareRecord(CashRegisterClient till, bool creating)
{
    if (!creating)
        co_return till;
    if (!state().tss)
        throw std::runtime_error("Es muss eine TSE ausgewählt sein.");
    if (!state().printerAddress || !state().printerPort)
        throw std::runtime_error("Es muss ein Drucker ausgewählt sein.");
    CashRegisterClientData data;
    data.tssId = state().tss->tssId;
    data.tss = *state().tss;
    data.printerAddress = *state().printerAddress;
    data.printerPort = *state().printerPort;
    data.zvtAddress = state().zvtAddress;
    data.zvtPort = state().zvtPort;
    data.name = till.name;
    // The creation time is read when the record is built, not when the editor was opened.
    data.createdAt = m_clock();
    co_return CashRegisterClient(data);
}

bool AddCashRegisterClientBloc::holdsActiveTill() const
{
    return state().cashRegisterClient && !state().cashRegisterClient->revokedAt;
}

void AddCashRegisterClientBloc::add(const EditCashRegisterClient &event)
{
    if (holdsActiveTill())
        save(event.cashRegisterClient, false, QStringLiteral("EditCashRegisterClient"));
}

void AddCashRegisterClientBloc::add(const DeactivateCashRegisterClient &)
{
    // A deactivated till is final; a till not stored yet has nothing to deactivate.
    if (!holdsActiveTill())
        return;
    // An empty result means another step is running, and the event is dropped. Otherwise the run
    // moves into the coroutine, which has to finish it on success and on failure.
    if (std::optional<SingleRun::Run> running = tryStartStep())
        run(onDeactivate(std::move(*running)), QStringLiteral("DeactivateCashRegisterClient"));
}

QCoro::Task<void> AddCashRegisterClientBloc::onDeactivate(SingleRun::Run running)
{
    emitStatus(AddCashRegisterClientStatus::loading);
    try {
        // A copy, because the state may be replaced while the repository call is awaited.
        const CashRegisterClient current = *state().cashRegisterClient;
        const CashRegisterClient stored = co_await guard(m_repository->deactivateCashRegisterClient(current));
        // Finished before the new state goes out, so that a listener answering it with another
        // event does not meet a run that is still open.
        running.finish();
        // Once the stored till carries a revokedAt, holdsActiveTill turns false and later edits
        // and deactivations are ignored.
        emitState(state().copyWith({.cashRegisterClient = stored, .status = AddCashRegisterClientStatus::saved}));
    } catch (const std::exception &error) {
        running.finish();
        emitFailure(logError(QStringLiteral("Fehler beim Deaktivieren der Kasse: "), error));
    }
}

} // namespace cash_register_clients
