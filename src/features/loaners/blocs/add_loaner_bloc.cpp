#include "features/loaners/blocs/add_loaner_bloc.h"

#include <algorithm>

#include "core/bloc/state_with_status.h"
#include "device_repository/device_repository.h"
#include "loaner_repository/loaner_repository.h"

namespace loaners {

namespace {

AddLoanerState addLoanerInitial(const std::optional<Loaner> &loaner)
{
    AddLoanerState state;
    state.loaner = loaner;
    state.loanerHistory = loaner ? loaner->history : QList<LoanerHistory>();
    return state;
}

} // namespace

AddLoanerBloc::AddLoanerBloc(std::optional<Loaner> loaner, std::shared_ptr<DeviceRepository> devices,
                             std::shared_ptr<LoanerRepository> loaners, QObject *parent)
    : Bloc<AddLoanerState>(QStringLiteral("AddLoanerBloc"), addLoanerInitial(loaner), parent)
    , m_devices(std::move(devices))
    , m_loaners(std::move(loaners))
{
}

void AddLoanerBloc::add(const AddHistoryLoaner &event)
{
    QList<LoanerHistory> history = state().loanerHistory;
    history.append(event.entry);
    // Newest first; entries of the same moment keep the newer (added) one on top.
    std::stable_sort(history.begin(), history.end(),
                     [](const LoanerHistory &a, const LoanerHistory &b) { return a.date > b.date; });
    const auto added = std::find(history.begin(), history.end(), event.entry);
    if (added != history.end()) {
        auto first = added;
        while (first != history.begin() && (first - 1)->date == added->date)
            --first;
        std::rotate(first, added, added + 1);
    }
    emitHistory(std::move(history));
}

void AddLoanerBloc::add(const EditHistoryLoaner &event)
{
    QList<LoanerHistory> history = state().loanerHistory;
    if (event.index < 0 || event.index >= history.size())
        return;
    history[event.index] = event.entry;
    emitHistory(std::move(history));
}

void AddLoanerBloc::add(const RemoveHistoryLoaner &event)
{
    QList<LoanerHistory> history = state().loanerHistory;
    if (event.index < 0 || event.index >= history.size())
        return;
    history.removeAt(event.index);
    emitHistory(std::move(history));
}

void AddLoanerBloc::emitHistory(QList<LoanerHistory> history)
{
    AddLoanerState next = stateWithStatusAndOverride(state(), AddLoanerStatus::loaded);
    next.loanerHistory = std::move(history);
    emitState(std::move(next));
}

void AddLoanerBloc::add(const loaner_editor::LoadDevices &)
{
    run(onLoadDevices(), QStringLiteral("LoadDevices"));
}

QCoro::Task<void> AddLoanerBloc::onLoadDevices()
{
    emitState(stateWithStatusAndOverride(state(), AddLoanerStatus::loading));
    try {
        std::optional<Device> device;
        if (state().loaner && !state().loaner->device.deviceId.isEmpty()) {
            const QString id = state().loaner->device.deviceId;
            device = co_await guard(m_devices->getDeviceById(id));
        }
        AddLoanerState next = stateWithStatusAndOverride(state(), AddLoanerStatus::initial);
        next.device = device;
        emitState(next);
    } catch (const BlocClosed &) {
        throw;
    } catch (const std::exception &error) {
        const QString text = logError(QStringLiteral("Fehler beim Laden eines Leihgerät Geräts "), error);
        emitState(stateWithStatusAndOverride(state(), AddLoanerStatus::error,
                                             QStringLiteral("Fehler beim Laden des Geräts (") + text + u')', true));
    }
}

void AddLoanerBloc::add(const loaner_editor::ChangeDevice &event)
{
    AddLoanerState next = stateWithStatusAndOverride(state(), AddLoanerStatus::loaded);
    // The chosen device is not cleared by choosing none.
    if (event.device)
        next.device = event.device;
    emitState(std::move(next));
}

void AddLoanerBloc::add(const AddLoaner &event)
{
    run(onSave(event.loaner, true), QStringLiteral("AddLoaner"));
}

void AddLoanerBloc::add(const EditLoaner &event)
{
    run(onSave(event.loaner, false), QStringLiteral("EditLoaner"));
}

QCoro::Task<void> AddLoanerBloc::onSave(Loaner loaner, bool create)
{
    // A second save while one runs would create the loaner twice.
    if (m_saves.isRunning())
        co_return;
    SingleRun::Run saving = m_saves.start();
    emitState(stateWithStatusAndOverride(state(), AddLoanerStatus::loading));
    try {
        // After the first save of a new loaner the state holds it: every later save changes it.
        const bool creating = create && !state().loaner;
        Loaner stored;
        if (creating) {
            stored = co_await guard(m_loaners->createLoaner(loaner));
        } else {
            const Loaner loaded = *state().loaner;
            stored = co_await guard(m_loaners->updateLoaner(loaded, loaner));
        }
        saving.finish();
        // The saved history replaces the page's: its new entries now carry the backend's ids, so the
        // next save does not send them as new entries again.
        AddLoanerState saved = stateWithStatusAndOverride(state(), AddLoanerStatus::saved);
        saved.loaner = stored;
        saved.loanerHistory = stored.history;
        emitState(std::move(saved));
    } catch (const BlocClosed &) {
        throw;
    } catch (const std::exception &error) {
        saving.finish();
        const QString text = logError(QString(), error);
        emitState(stateWithStatusAndOverride(state(), AddLoanerStatus::error, text));
    }
}

void AddLoanerBloc::add(const DeleteLoaner &event)
{
    run(onDelete(event.loaner), QStringLiteral("DeleteLoaner"));
}

QCoro::Task<void> AddLoanerBloc::onDelete(Loaner loaner)
{
    emitState(stateWithStatusAndOverride(state(), AddLoanerStatus::loading));
    try {
        co_await guard(m_loaners->deleteLoaner(loaner));
        Q_EMIT deleted();
    } catch (const BlocClosed &) {
        throw;
    } catch (const std::exception &error) {
        const QString text = logError(QString(), error);
        emitState(stateWithStatusAndOverride(
            state(), AddLoanerStatus::error,
            QStringLiteral("Beim Löschen des Leihgeräts ist ein Fehler aufgetreten (") + text + u')', true));
    }
}

} // namespace loaners
