/*
 * Turns the loaner editor's events into new states. History events work on a copy of the state's
 * list and publish it through one shared helper, while the loaner in the state keeps its own
 * history untouched until a save replaces both. Loading the device runs as a coroutine that emits
 * a loading state first, then either the result or an error. Saving and deleting are handed to the
 * base editor, which gets the repository calls in the constructor and comes back through the two
 * overrides at the end.
 */
#include "features/loaners/blocs/add_loaner_bloc.h"

#include <algorithm>

#include "core/bloc/state_with_status.h"
#include "device_repository/device_repository.h"
#include "loaner_repository/loaner_repository.h"

namespace loaners {

namespace {

// A new loaner (nullopt) starts with an empty history; an existing one has its history copied, so
// edits on the page don't alter `state.loaner`.
AddLoanerState addLoanerInitial(const std::optional<Loaner> &loaner)
{
    AddLoanerState state;
    state.loaner = loaner;
    state.loanerHistory = loaner ? loaner->history : QList<LoanerHistory>();
    return state;
}

} // namespace

// The base is constructed before the members, so `callOf` reads `loaners` while it still holds the
// repository; the move into `m_loaners` comes afterwards.
AddLoanerBloc::AddLoanerBloc(std::optional<Loaner> loaner, std::shared_ptr<DeviceRepository> devices,
                             std::shared_ptr<LoanerRepository> loaners, QObject *parent)
    : EditorBloc(QStringLiteral("AddLoanerBloc"), addLoanerInitial(loaner), &AddLoanerState::loaner,
                 {.remove = {.shown = QStringLiteral("Beim Löschen des Leihgeräts ist ein Fehler aufgetreten")}},
                 {.create = callOf(loaners, &LoanerRepository::createLoaner),
                  .update = callOf(loaners, &LoanerRepository::updateLoaner),
                  .remove = callOf(loaners, &LoanerRepository::deleteLoaner)},
                 parent)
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
    // The stable sort leaves the appended entry behind older entries of the same date, so it has
    // to be found again by value.
    const auto added = std::find(history.begin(), history.end(), event.entry);
    if (added != history.end()) {
        // Walks back to the start of the run with the same date. With dates 5, 3, 3 (new), `first`
        // stops at index 1 and the rotation gives 5, 3 (new), 3.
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
    // With three entries, index 3 or -1 is ignored and no state is emitted.
    if (event.index < 0 || event.index >= history.size())
        return;
    // The entry is replaced in place without sorting, so it keeps its index even if its date
    // changed.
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
        // Without a loaner or a device id there is nothing to request, and `device` stays empty.
        if (state().loaner && !state().loaner->device.deviceId.isEmpty()) {
            const QString id = state().loaner->device.deviceId;
            device = co_await guard(m_devices->getDeviceById(id));
        }
        // The state is read again after the wait, so history edits made during the request are
        // kept.
        AddLoanerState next = stateWithStatusAndOverride(state(), AddLoanerStatus::initial);
        next.device = device;
        emitState(next);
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
    save(event.loaner, true, QStringLiteral("AddLoaner"));
}

void AddLoanerBloc::add(const EditLoaner &event)
{
    save(event.loaner, false, QStringLiteral("EditLoaner"));
}

AddLoanerState AddLoanerBloc::savedState(const Loaner &sent, const Loaner &stored, bool created) const
{
    // The saved history replaces the page's: its new entries now carry the backend's ids, so the next
    // save does not send them as new entries again.
    AddLoanerState saved = EditorBloc::savedState(sent, stored, created);
    // Has to follow the base call, which supplies the rest of the saved state.
    saved.loanerHistory = stored.history;
    return saved;
}

void AddLoanerBloc::add(const DeleteLoaner &event)
{
    remove(event.loaner, QStringLiteral("DeleteLoaner"));
}

// Passes the base's deletion hook on to the page as a signal.
void AddLoanerBloc::recordDeleted()
{
    Q_EMIT deleted();
}

} // namespace loaners
