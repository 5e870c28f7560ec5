#include "features/cash_register_clients/blocs/add_cash_register_client_bloc.h"

#include <stdexcept>

#include "cash_register_repository/cash_register_repository.h"
#include "core/bloc/replace_if_given.h"

namespace cash_register_clients {

AddCashRegisterClientState AddCashRegisterClientState::inital(const std::optional<CashRegisterClient> &till)
{
    if (!till)
        return {};
    return {.cashRegisterClient = till,
            .tss = till->tss,
            .printerAddress = till->printerAddress,
            .printerPort = till->printerPort,
            .zvtAddress = till->zvtAddress,
            .zvtPort = till->zvtPort};
}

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

AddCashRegisterClientBloc::AddCashRegisterClientBloc(std::optional<CashRegisterClient> till,
                                                     std::shared_ptr<CashRegisterRepository> repository,
                                                     std::function<QDateTime()> clock, QObject *parent)
    : Bloc(QStringLiteral("AddCashRegisterClientBloc"), AddCashRegisterClientState::inital(till), parent)
    , m_repository(std::move(repository))
    , m_clock(clock ? std::move(clock) : [] { return QDateTime::currentDateTime(); })
{
}

AddCashRegisterClientBloc::~AddCashRegisterClientBloc()
{
    close();
}

void AddCashRegisterClientBloc::fail(const QString &text)
{
    emitState(state().copyWith({.status = AddCashRegisterClientStatus::error, .message = text}));
}

void AddCashRegisterClientBloc::add(const till_admin::ChangeData &event)
{
    emitState(state().copyWith({.printerAddress = event.printerAddress,
                                .printerPort = event.printerPort,
                                .tss = event.tss,
                                .zvtAddress = event.zvtAddress,
                                .zvtPort = event.zvtPort}));
}

void AddCashRegisterClientBloc::add(const AddCashRegisterClient &event)
{
    if (state().status == AddCashRegisterClientStatus::loading)
        return;
    run(onCreate(event.name), QStringLiteral("AddCashRegisterClient"));
}

QCoro::Task<void> AddCashRegisterClientBloc::onCreate(QString name)
{
    emitState(state().copyWith({.status = AddCashRegisterClientStatus::loading}));
    try {
        if (!state().tss)
            throw std::runtime_error("Es muss eine TSE ausgewählt sein.");
        if (!state().printerAddress || !state().printerPort)
            throw std::runtime_error("Es muss ein Drucker ausgewählt sein.");
        CashRegisterClientData till;
        till.tssId = state().tss->tssId;
        till.tss = *state().tss;
        till.printerAddress = *state().printerAddress;
        till.printerPort = *state().printerPort;
        till.zvtAddress = state().zvtAddress;
        till.zvtPort = state().zvtPort;
        till.name = name;
        till.createdAt = m_clock();
        const CashRegisterClient created(till);
        const CashRegisterClient stored = co_await guard(m_repository->createCashRegisterClient(created));
        emitState(state().copyWith({.cashRegisterClient = stored, .status = AddCashRegisterClientStatus::saved}));
    } catch (const std::exception &error) {
        fail(logError(QStringLiteral("Fehler beim Erstellen einer Kasse "), error));
    }
}

void AddCashRegisterClientBloc::add(const EditCashRegisterClient &event)
{
    if (state().status == AddCashRegisterClientStatus::loading || !state().cashRegisterClient ||
        state().cashRegisterClient->revokedAt)
        return;
    run(onEdit(event.cashRegisterClient), QStringLiteral("EditCashRegisterClient"));
}

QCoro::Task<void> AddCashRegisterClientBloc::onEdit(CashRegisterClient changed)
{
    emitState(state().copyWith({.status = AddCashRegisterClientStatus::loading}));
    try {
        const CashRegisterClient current = *state().cashRegisterClient;
        const CashRegisterClient stored = co_await guard(m_repository->updateCashRegisterClient(current, changed));
        emitState(state().copyWith({.cashRegisterClient = stored, .status = AddCashRegisterClientStatus::saved}));
    } catch (const std::exception &error) {
        fail(logError(QStringLiteral("Fehler beim Bearbeiten einer Kasse "), error));
    }
}

void AddCashRegisterClientBloc::add(const DeactivateCashRegisterClient &)
{
    // A deactivated till is final; a till not stored yet has nothing to deactivate.
    if (state().status == AddCashRegisterClientStatus::loading || !state().cashRegisterClient ||
        state().cashRegisterClient->revokedAt)
        return;
    run(onDeactivate(), QStringLiteral("DeactivateCashRegisterClient"));
}

QCoro::Task<void> AddCashRegisterClientBloc::onDeactivate()
{
    emitState(state().copyWith({.status = AddCashRegisterClientStatus::loading}));
    try {
        const CashRegisterClient current = *state().cashRegisterClient;
        const CashRegisterClient stored = co_await guard(m_repository->deactivateCashRegisterClient(current));
        emitState(state().copyWith({.cashRegisterClient = stored, .status = AddCashRegisterClientStatus::saved}));
    } catch (const std::exception &error) {
        fail(QString::fromUtf8(error.what()));
    }
}

} // namespace cash_register_clients
