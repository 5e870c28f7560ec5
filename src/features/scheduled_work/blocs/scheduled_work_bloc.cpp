/*
 * Keeps the week plan: it loads shifts and absences for a time range, adds worked times, hours
 * overview, branch names and the break setting for admins, and turns the result into calendar
 * entries. Events either change the state directly or start a coroutine; a successful write ends
 * in a new load of the shown range. A load remembers its user, and reloading, selecting a day
 * outside the range and the admin display depend on that, so a load has to come first. Loads may
 * overlap, and only the latest may publish its result. The calendar entries sit in one object
 * shared by the states and are rebuilt from the current state.
 */
#include "features/scheduled_work/blocs/scheduled_work_bloc.h"

#include <algorithm>
#include <type_traits>

#include <QCollator>
#include <QLocale>

#include "branch_repository/branch_repository.h"
#include "core/bloc/replace_if_given.h"
#include "core/json/wire.h"
#include "core/logging/logger.h"
#include "core/utils/enum_texts.h"
#include "core/utils/enum_values.h"
#include "features/scheduled_work/blocs/work_plan_lookups.h"
#include "features/scheduled_work/blocs/write_reply.h"
#include "scheduled_work_repository/scheduled_work_repository.h"
#include "user_repository/user_repository.h"

namespace scheduled_work {

using namespace ScheduledWorkEvent;

void ScheduledWorkCalendarEntries::replace(QList<ScheduledWorkCalendarEntry> entries)
{
    // The list is stored before the signal goes out, so a slot that reads the entries gets the new
    // ones.
    m_entries = std::move(entries);
    Q_EMIT changed();
}

ScheduledWorkState ScheduledWorkState::copyWith(Changes changes) const
{
    // A field not named in the changes keeps its value, so emptying a list takes an explicit empty
    // list. The calendar entries are not among the changes: each copy points to the same shared
    // object.
    ScheduledWorkState next = *this;
    replaceIfGiven(next.status, std::move(changes.status));
    // Unlike the other fields this one is overwritten even when nothing was given, so a dialog
    // request does not travel on into the next copy and open twice.
    next.uiEvent = std::move(changes.uiEvent);
    replaceIfGiven(next.scheduledWork, std::move(changes.scheduledWork));
    replaceIfGiven(next.scheduledWorkHead, std::move(changes.scheduledWorkHead));
    replaceIfGiven(next.vacations, std::move(changes.vacations));
    replaceIfGiven(next.vacationHead, std::move(changes.vacationHead));
    replaceIfGiven(next.workers, std::move(changes.workers));
    replaceIfGiven(next.start, std::move(changes.start));
    replaceIfGiven(next.end, std::move(changes.end));
    replaceIfGiven(next.trackedTimes, std::move(changes.trackedTimes));
    replaceIfGiven(next.overview, std::move(changes.overview));
    // An absent overview means "unchanged" above, so removing it needs a flag of its own. The flag
    // wins if both are given.
    if (changes.clearOverview)
        next.overview.reset();
    replaceIfGiven(next.branchNames, std::move(changes.branchNames));
    replaceIfGiven(next.deductLegalBreaks, std::move(changes.deductLegalBreaks));
    replaceIfGiven(next.editMode, std::move(changes.editMode));
    replaceIfGiven(next.dayView, std::move(changes.dayView));
    replaceIfGiven(next.selectedDay, std::move(changes.selectedDay));
    replaceIfGiven(next.display, std::move(changes.display));
    replaceIfGiven(next.message, std::move(changes.message));
    return next;
}

QDateTime weekStartOf(const QDateTime &time)
{
    // Qt counts Monday as 1 and Sunday as 7: a Thursday goes back 1 - 4 = -3 days, a Sunday 6 days
    // and a Monday none. The day is the local one, as a time in UTC can fall on another date.
    const QDate day = time.toLocalTime().date();
    return QDateTime(day.addDays(1 - day.dayOfWeek()), QTime(0, 0));
}

QDateTime weekEndOf(const QDateTime &time)
{
    // The last millisecond of Sunday, so the end still belongs to the week. Adding days to the
    // date, not hours to the time, keeps this right in weeks with a clock change.
    return QDateTime(weekStartOf(time).date().addDays(7), QTime(0, 0)).addMSecs(-1);
}

// Gives a worked time a tile of at least 30 minutes that ends on the day it started. 09:00 to
// 09:10 becomes 09:00 to 09:30. For 23:50 to 23:55 the end first moves to 00:20, is cut to 23:59,
// and the start then moves back to 23:29.
std::pair<QDateTime, QDateTime> trackedTimeTileRange(const TrackedTime &time, const QDateTime &now)
{
    const QDateTime s = time.startTime.toLocalTime();
    const QDateTime dayEnd(s.date(), QTime(23, 59));
    // An entry without an end is still running and reaches up to now.
    QDateTime e = time.endTime ? time.endTime->toLocalTime() : now.toLocalTime();
    if (e < s.addSecs(30 * 60))
        e = s.addSecs(30 * 60);
    // Has to follow the minimum length above, which can push the end past midnight.
    if (e > dayEnd)
        e = dayEnd;
    if (s.secsTo(e) / 60 > 29)
        return {s, e};
    // Reached only when the cut at the day's end left less than 30 minutes, so the missing length
    // is taken from before the start.
    return {e.addSecs(-30 * 60), e};
}

QString vacationTypeLabel(VacationType type)
{
    // Labels are matched to the enumerators by position, as are the colours below, so a new or
    // moved enumerator needs the same change in each table.
    static constexpr std::array labels{"Urlaub", "Überstundenabbau", "Krankheit", "Sonstiges"};
    return enumText(type, labels);
}

quint32 vacationTypeColor(VacationType type)
{
    static constexpr std::array<quint32, 4> colors{0xFF4CAF50, 0xFF2196F3, 0xFFFF5252, scheduledWorkGrey};
    return enumValue(type, colors, scheduledWorkGrey);
}

quint32 trackedTimeStatusColor(TrackedTimeStatus status)
{
    static constexpr std::array<quint32, 4> colors{0xFF2196F3, 0xFFFF9800, 0xFF4CAF50, 0xFFFF5252};
    return enumValue(status, colors, scheduledWorkGrey);
}

QString scheduledWorkWorkerName(const User &user)
{
    return user.firstName + u' ' + user.lastName;
}

namespace {

// The week's worked times and hours overview, asked beside the week's other lookups. They may outlive
// the holder that started them, so they own what they use; a failure is logged and shows none.
QCoro::Task<QList<TrackedTime>> weekTrackedTimes(std::shared_ptr<ScheduledWorkRepository> repository, QDateTime start,
                                                 QDateTime end)
{
    try {
        const std::optional<QDateTime> after = start;
        const std::optional<QDateTime> before = end;
        auto [count, times] = co_await repository->queryTrackedTimes(after, before, {}, std::nullopt);
        Q_UNUSED(count);
        QList<TrackedTime> kept;
        for (const TrackedTime &time : times) {
            // Rejected times are dropped here; those in any other status are kept and told apart
            // by colour later.
            if (time.status != TrackedTimeStatus::rejected)
                kept.append(time);
        }
        co_return kept;
    } catch (const std::exception &error) {
        logger().warning(QStringLiteral("Arbeitszeiten der Woche konnten nicht geladen werden ") + wire::what(error),
                         wire::what(error), currentStackTrace());
        // An empty list instead of an exception lets onLoad go on and show the shifts and absences
        // it already has.
        co_return QList<TrackedTime>();
    }
}

QCoro::Task<std::optional<std::map<QString, TrackedTimeOverviewEntry>>>
weekOverview(std::shared_ptr<ScheduledWorkRepository> repository, QDateTime start, QDateTime end)
{
    try {
        // The range becomes whole local days. A week's end of Sunday 23:59:59.999 gives Sunday, so
        // the following Monday is not asked for.
        const QDate from = start.toLocalTime().date();
        const QDate to = end.toLocalTime().date();
        const QList<TrackedTimeOverviewEntry> rows = co_await repository->getTrackedTimeOverview(from, to);
        // Keyed by e-mail address; if an address occurs twice, the later row replaces the earlier
        // one.
        std::map<QString, TrackedTimeOverviewEntry> overview;
        for (const TrackedTimeOverviewEntry &row : rows)
            overview[row.userEmail] = row;
        co_return overview;
    } catch (const std::exception &error) {
        logger().warning(QStringLiteral("Stundenübersicht der Woche konnte nicht geladen werden ") + wire::what(error),
                         wire::what(error), currentStackTrace());
        // No value, as opposed to an empty map, tells onLoad that the overview failed and has to
        // be cleared.
        co_return std::nullopt;
    }
}

QCoro::Task<QList<User>> allUsers(std::shared_ptr<UserRepository> users)
{
    // The repository pointer was taken by value, so the coroutine keeps the repository alive until
    // the answer is there.
    auto [count, list] = co_await users->queryUsers(std::nullopt);
    Q_UNUSED(count);
    co_return list;
}

} // namespace

// Without a clock the system time is used. The first state already spans the current week, so a
// load that names no range has one to fall back on.
ScheduledWorkBloc::ScheduledWorkBloc(std::shared_ptr<ScheduledWorkRepository> repository, WorkersLoader workers,
                                     BranchNamesLoader branchNames, Clock clock, QObject *parent)
    : Bloc<ScheduledWorkState>(QStringLiteral("ScheduledWorkBloc"), {}, parent)
    , m_repository(std::move(repository))
    , m_workersLoader(std::move(workers))
    , m_branchNamesLoader(std::move(branchNames))
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
{
    ScheduledWorkState initial;
    // Created once and shared by each later state. showEvents() and onClose() use the pointer
    // without a check, so it must be set before either can run.
    initial.calendarEntries = std::make_shared<ScheduledWorkCalendarEntries>();
    const QDateTime now = m_clock();
    initial.start = weekStartOf(now);
    initial.end = weekEndOf(now);
    initial.selectedDay = now.toLocalTime().date();
    emitState(initial);
}

// Wraps the repositories in loaders for the constructor above. The lambdas capture shared pointers
// by value and so keep the repositories alive as long as the loaders exist.
ScheduledWorkBloc::ScheduledWorkBloc(std::shared_ptr<ScheduledWorkRepository> repository,
                                     std::shared_ptr<UserRepository> users, std::shared_ptr<BranchRepository> branches,
                                     Clock clock, QObject *parent)
    : ScheduledWorkBloc(
          std::move(repository), [users] { return allUsers(users); },
          [branches] { return scheduled_work::loadBranchNames(branches); }, std::move(clock), parent)
{
}

void ScheduledWorkBloc::onClose()
{
    // The entries are emptied in the shared object, so views that still hold an older state lose
    // their tiles too.
    state().calendarEntries->replace({});
}

void ScheduledWorkBloc::add(const ConsumeUiEvent &)
{
    emitState(state().consumeUiEvent());
}

void ScheduledWorkBloc::add(const LoadScheduledWorkWorkers &)
{
    run(onLoadWorkers(), QStringLiteral("LoadScheduledWorkWorkers"));
}

void ScheduledWorkBloc::add(const ToggleEditMode &)
{
    emitState(state().copyWith({.editMode = !state().editMode}));
}

void ScheduledWorkBloc::add(const ToggleDayView &)
{
    // Leaving the day view keeps the selected day; only entering it chooses a new one.
    if (state().dayView) {
        emitState(state().copyWith({.dayView = false}));
        return;
    }
    const QDateTime today(m_clock().toLocalTime().date(), QTime(0, 0));
    // Opens on today if the shown range contains it, else on the range's first day: with 8 to 14
    // June shown and today 3 June, it is 8 June. Today is taken at midnight, so a Monday equals
    // the start and counts as inside.
    const QDate selected = today < state().start || today > state().end ? state().start.date() : today.date();
    emitState(state().copyWith({.dayView = true, .selectedDay = selected}));
}

void ScheduledWorkBloc::add(const ToggleScheduledWorkDisplay &)
{
    const ScheduledWorkDisplay display = state().display == ScheduledWorkDisplay::shifts
                                             ? ScheduledWorkDisplay::trackedTimes
                                             : ScheduledWorkDisplay::shifts;
    // The new display has to be in the state before showEvents() runs, because that reads it from
    // there.
    emitState(state().copyWith({.display = display}));
    showEvents();
}

void ScheduledWorkBloc::add(const SelectDay &event)
{
    const QDate day = event.currentDate.toLocalTime().date();
    // Emitted before the load below starts, so that the load finds the new day inside its range
    // and keeps it.
    emitState(state().copyWith({.selectedDay = day}));
    const QDateTime midnight(day, QTime(0, 0));
    // A day outside the shown range brings in its whole week. Before the first load there is no
    // user to ask for, and only the selection changes.
    if ((midnight < state().start || midnight > state().end) && m_lastUser)
        add(LoadScheduledWork{*m_lastUser, weekStartOf(midnight), weekEndOf(midnight)});
}

void ScheduledWorkBloc::add(const ReloadScheduledWork &)
{
    // Does nothing until a load has set the user.
    if (m_lastUser)
        add(LoadScheduledWork{*m_lastUser, state().start, state().end});
}

void ScheduledWorkBloc::add(const LoadScheduledWork &event)
{
    run(onLoad(event), QStringLiteral("LoadScheduledWork"));
}

namespace {

// The copy of a plan entry the last load brought: an editor opens with what the server holds, not with
// the older copy a tile may still show.
template <typename Record>
std::optional<Record> loadedVersion(std::optional<Record> record, const std::map<QString, Record> &head,
                                    std::type_identity_t<QString Record::*> id)
{
    // A new entry has no record and stays empty. A record whose id the last load did not bring is
    // used as it was passed.
    if (record) {
        const auto it = head.find((*record).*id);
        if (it != head.end())
            record = it->second;
    }
    return record;
}

// Holds the id field and the three repository calls of one record type, so that shifts and
// absences share the code for saving and deleting.
template <typename Record> struct PlanEntryWrites {
    std::type_identity_t<QString Record::*> id;
    QCoro::Task<Record> (ScheduledWorkRepository::*create)(Record);
    QCoro::Task<Record> (ScheduledWorkRepository::*update)(Record, Record);
    QCoro::Task<void> (ScheduledWorkRepository::*remove)(Record);
};

const PlanEntryWrites<ScheduledWork> shiftWrites{
    &ScheduledWork::scheduledWorkId, &ScheduledWorkRepository::createScheduledWork,
    &ScheduledWorkRepository::updateScheduledWork, &ScheduledWorkRepository::deleteScheduledWork};
const PlanEntryWrites<Vacation> vacationWrites{&Vacation::vacationId, &ScheduledWorkRepository::createVacation,
                                               &ScheduledWorkRepository::updateVacation,
                                               &ScheduledWorkRepository::deleteVacation};

// A stored entry (one with an id) is updated, a new one created.
template <typename Record>
std::function<QCoro::Task<void>()> savingEntry(ScheduledWorkRepository *repository, Record entry,
                                               PlanEntryWrites<Record> writes)
{
    // The body reads its captures through the function object, so that object must live as long as
    // the task; onWrite() holds it as its own parameter. The repository is a plain pointer and has
    // to outlive the call.
    return [repository, entry, writes]() -> QCoro::Task<void> {
        Record stored = entry;
        // An empty id marks an entry the server does not know yet. The update call takes two
        // records and gets the same one for both.
        if (!(stored.*writes.id).isEmpty())
            co_await (repository->*writes.update)(stored, stored);
        else
            co_await (repository->*writes.create)(stored);
    };
}

template <typename Record>
std::function<QCoro::Task<void>()> deletingEntry(ScheduledWorkRepository *repository, Record entry,
                                                 PlanEntryWrites<Record> writes)
{
    return [repository, entry, writes]() -> QCoro::Task<void> {
        Record stored = entry;
        co_await (repository->*writes.remove)(stored);
    };
}

} // namespace

void ScheduledWorkBloc::add(const EditScheduledWork &event)
{
    // Empty for a new shift; the date from the event then still tells the dialog which day was
    // meant.
    const std::optional<ScheduledWork> shift =
        loadedVersion(event.scheduledWork, state().scheduledWorkHead, shiftWrites.id);
    emitState(state().copyWith(
        {.uiEvent = std::make_shared<const ScheduledWorkUiEvent>(ShowEditScheduledWorkDialog{shift, event.date})}));
}

void ScheduledWorkBloc::add(const SaveScheduledWork &event)
{
    // Only the call and the error sentence differ between the four write events; waiting,
    // answering and reloading happen in onWrite().
    run(onWrite(savingEntry(m_repository.get(), event.scheduledWork, shiftWrites), event.user,
                QStringLiteral("Fehler beim Speichern der Mitarbeiter Planung "), event.reply),
        QStringLiteral("SaveScheduledWork"));
}

void ScheduledWorkBloc::add(const DeleteScheduledWork &event)
{
    run(onWrite(deletingEntry(m_repository.get(), event.scheduledWork, shiftWrites), event.user,
                QStringLiteral("Fehler beim Löschen der Mitarbeiter Planung "), event.reply),
        QStringLiteral("DeleteScheduledWork"));
}

void ScheduledWorkBloc::add(const EditVacation &event)
{
    const std::optional<Vacation> vacation = loadedVersion(event.vacation, state().vacationHead, vacationWrites.id);
    emitState(
        state().copyWith({.uiEvent = std::make_shared<const ScheduledWorkUiEvent>(ShowEditVacationDialog{vacation})}));
}

void ScheduledWorkBloc::add(const SaveVacation &event)
{
    run(onWrite(savingEntry(m_repository.get(), event.vacation, vacationWrites), event.user,
                QStringLiteral("Fehler beim Speichern des Urlaubs "), event.reply),
        QStringLiteral("SaveVacation"));
}

void ScheduledWorkBloc::add(const DeleteVacation &event)
{
    run(onWrite(deletingEntry(m_repository.get(), event.vacation, vacationWrites), event.user,
                QStringLiteral("Fehler beim Löschen des Urlaubs "), event.reply),
        QStringLiteral("DeleteVacation"));
}

// Runs one write and either reports its failure or reloads the plan. The write, user and reply are
// taken by value, since the event they came from may be gone by the time the server answers.
QCoro::Task<void> ScheduledWorkBloc::onWrite(std::function<QCoro::Task<void>()> write, User user,
                                             QString failureSentence, WriteReply reply)
{
    // Logs the error and returns the text to show, so log and message come from the same sentence.
    const WriteFailureText describe = [this, failureSentence](const std::exception &error) {
        return logError(failureSentence, error);
    };
    const std::optional<QString> failure = co_await awaitAnsweredWrite(guard(write()), reply, describe);
    if (failure) {
        // Whoever passed a reply handles the failure there, so the page's state is left alone.
        // Without one the error state is the only place where it shows.
        if (!reply)
            emitState(state().copyWith({.status = ScheduledWorkStatus::error, .message = *failure}));
        co_return;
    }
    // The success is answered before the reload begins, so the caller does not wait for the new
    // plan.
    if (reply)
        reply(std::nullopt);
    // The range is read now, not when the write began: if another week was opened meanwhile, that
    // week is reloaded.
    add(LoadScheduledWork{user, state().start, state().end});
}

QCoro::Task<void> ScheduledWorkBloc::onLoadWorkers()
{
    try {
        QList<User> workers = co_await guard(m_workersLoader());
        // German collation sorts "Ärmel" among the names with A; comparing plain character codes
        // would put it after Z.
        QCollator collator{QLocale(QLocale::German, QLocale::Germany)};
        // Only last names are compared. Workers who share one keep the loader's order, because the
        // sort is stable.
        std::stable_sort(workers.begin(), workers.end(), [&collator](const User &a, const User &b) {
            return collator.compare(a.lastName, b.lastName) < 0;
        });
        emitState(state().copyWith({.workers = workers}));
    } catch (const std::exception &error) {
        const QString text = logError(QStringLiteral("Fehler beim Laden der Mitarbeiter "), error);
        emitState(state().copyWith({.status = ScheduledWorkStatus::error, .message = text}));
    }
}

QCoro::Task<void> ScheduledWorkBloc::onLoad(LoadScheduledWork event)
{
    // Set before the first await, so that a reload or day selection during this load already uses
    // the new user.
    m_lastUser = event.user;
    const QDateTime s = event.start.value_or(state().start);
    const QDateTime e = event.end.value_or(state().end);
    const QDateTime selected(state().selectedDay, QTime(0, 0));
    // The selected day stays if the new range contains it, else the range's first day is taken.
    const QDate selectedDay = selected < s || selected > e ? s.date() : state().selectedDay;
    // Starting a later load makes this ticket outdated, which is checked after the awaits.
    const quint64 ticket = m_latestLoad.start();
    // The new range is published before any data arrives, so events handled meanwhile refer to the
    // new week. The old shifts and absences stay in the state until the load is done.
    emitState(
        state().copyWith({.status = ScheduledWorkStatus::loading, .start = s, .end = e, .selectedDay = selectedDay}));
    try {
        // Shifts and absences are required: if either query fails, the whole load ends in the
        // error branch. The admin lookups for times and overview handle their own failures.
        auto [shiftCount, shifts] = co_await guard(m_repository->queryScheduledWork(s, e));
        Q_UNUSED(shiftCount);
        const std::optional<QDateTime> after = s;
        const std::optional<QDateTime> before = e;
        auto [vacationCount, loadedVacations] = co_await guard(m_repository->queryVacations(after, before, {}));
        Q_UNUSED(vacationCount);
        // The maps by id let an editor find the loaded version of the entry that was clicked.
        std::map<QString, ScheduledWork> shiftHead;
        for (const ScheduledWork &shift : shifts)
            shiftHead[shift.scheduledWorkId] = shift;
        QList<Vacation> vacations;
        std::map<QString, Vacation> vacationHead;
        for (const Vacation &vacation : loadedVacations) {
            // Rejected absences go into neither the list nor the map, so they get no tile.
            if (vacation.status == VacationStatus::rejected)
                continue;
            vacations.append(vacation);
            vacationHead[vacation.vacationId] = vacation;
        }
        ScheduledWorkState::Changes changes{.status = ScheduledWorkStatus::loaded,
                                            .scheduledWork = shifts,
                                            .scheduledWorkHead = shiftHead,
                                            .vacations = vacations,
                                            .vacationHead = vacationHead};
        if (event.user.admin) {
            // Asked at once. When the page goes meanwhile, the guard ends this handler at its first await
            // and the other lookups run on without it: none of them holds anything of the holder.
            auto timesTask = weekTrackedTimes(m_repository, s, e);
            auto overviewTask = weekOverview(m_repository, s, e);
            auto branchesTask =
                branchNamesOnce(m_branchNamesLoader, m_cachedBranchNames,
                                QStringLiteral("Filialen für die Mitarbeiterplanung konnten nicht geladen werden "));
            auto deductTask = deductsLegalBreaksOnce(m_repository, m_cachedDeductLegalBreaks);
            changes.trackedTimes = co_await guard(std::move(timesTask));
            const auto overview = co_await guard(std::move(overviewTask));
            const std::optional<std::map<int, QString>> branchNames = co_await guard(std::move(branchesTask));
            // Missing names are replaced by an empty map, since an unset field would keep the old
            // ones.
            changes.branchNames = branchNames.value_or(std::map<int, QString>());
            changes.deductLegalBreaks = co_await guard(std::move(deductTask));
            changes.overview = overview;
            // Without this flag a failed overview would leave the hours of the previous week
            // beside the new one.
            changes.clearOverview = !overview;
        } else {
            // Explicitly empty, so that times and overview from an earlier load by an admin do not
            // stay for a user who is none.
            changes.trackedTimes = QList<TrackedTime>();
            changes.clearOverview = true;
        }
        // A later load has started meanwhile: its week is the one shown, this answer is stale.
        if (!m_latestLoad.isLatest(ticket))
            co_return;
        // Built on the state after the awaits, so an edit mode or day view switched during the
        // load is kept.
        const ScheduledWorkState next = state().copyWith(std::move(changes));
        emitState(next);
        showEvents();
    } catch (const std::exception &error) {
        const QString text = logError(QStringLiteral("Fehler beim Laden der Mitarbeiter Planung "), error);
        // A failure of an outdated load is logged but not shown, as it would cover the state of
        // the newer one.
        if (m_latestLoad.isLatest(ticket))
            emitState(state().copyWith({.status = ScheduledWorkStatus::error, .message = text}));
    }
}

// Rebuilds the entries from the current state: shifts or worked times first, then holidays, then
// absences. It has to run after the state it should show was emitted.
void ScheduledWorkBloc::showEvents()
{
    const ScheduledWorkState &current = state();
    const bool isAdmin = m_lastUser && m_lastUser->admin;
    QList<ScheduledWorkCalendarEntry> entries;
    // Users who are not admins get the shifts whatever the display is set to; without a known user
    // the same holds.
    if (current.display == ScheduledWorkDisplay::shifts || !isAdmin) {
        for (const ScheduledWork &shift : current.scheduledWork) {
            ScheduledWorkCalendarEntry entry{
                .date = shift.startTime.toLocalTime().date(),
                .title = shift.user ? scheduledWorkWorkerName(*shift.user) : shift.userEmail,
                .description = shift.remote ? std::optional<QString>(QStringLiteral("Remote")) : std::nullopt,
                .payload = shift,
                .color = std::nullopt,
                .startTime = shift.startTime.toLocalTime(),
                .endTime = shift.endTime.toLocalTime(),
                .endDate = std::nullopt};
            entries.append(entry);
        }
    } else {
        std::map<QString, User> byEmail;
        for (const User &worker : current.workers)
            byEmail[worker.email] = worker;
        // Read once, so that all running entries in this pass end at the same moment.
        const QDateTime now = m_clock();
        for (const TrackedTime &time : current.trackedTimes) {
            // The title comes from the user attached to the record, else from the loaded worker
            // with the same e-mail address, else it is the address itself.
            std::optional<User> worker = time.user;
            if (!worker) {
                const auto it = byEmail.find(time.userEmail);
                if (it != byEmail.end())
                    worker = it->second;
            }
            const auto [a, b] = trackedTimeTileRange(time, now);
            entries.append(
                ScheduledWorkCalendarEntry{.date = a.date(),
                                           .title = worker ? scheduledWorkWorkerName(*worker) : time.userEmail,
                                           .description = QStringLiteral("Gearbeitet"),
                                           .payload = time,
                                           .color = trackedTimeStatusColor(time.status),
                                           .startTime = a,
                                           .endTime = b,
                                           .endDate = std::nullopt});
        }
    }
    // Every year the shown week touches, by rule, so that weeks outside the fixed tables show theirs too.
    QList<PublicHoliday> holidays = germanPublicHolidaysOfYear(current.start.date().year());
    // For 28 December 2026 to 3 January 2027 both years are needed, or New Year's Day would be
    // missing.
    if (current.end.date().year() != current.start.date().year())
        holidays += germanPublicHolidaysOfYear(current.end.date().year());
    for (const PublicHoliday &holiday : holidays) {
        // Holidays are dated at midnight: one on Monday equals the start and is kept, and one on
        // Sunday lies before the end. Regional holidays are left out.
        if (!holiday.nationwide || holiday.date < current.start || !(holiday.date < current.end))
            continue;
        entries.append(ScheduledWorkCalendarEntry{.date = holiday.date.date(),
                                                  .title = holiday.name,
                                                  .description = QStringLiteral("Feiertag"),
                                                  .payload = holiday,
                                                  .color = scheduledWorkGrey});
    }
    for (const Vacation &vacation : current.vacations) {
        const bool own = vacation.user && m_lastUser && vacation.user->email == m_lastUser->email;
        // Sick leave is shown only to admins and to the person concerned. A record without a user
        // does not count as one's own and stays hidden.
        if (!isAdmin && vacation.vacationType == VacationType::sickLeave && !own)
            continue;
        QString description = vacationTypeLabel(vacation.vacationType);
        if (vacation.status == VacationStatus::requested)
            description += QStringLiteral(" (beantragt)");
        ScheduledWorkCalendarEntry entry{.date = vacation.startTime.toLocalTime().date(),
                                         .title = vacation.user ? scheduledWorkWorkerName(*vacation.user)
                                                                : vacation.userEmail,
                                         .description = description,
                                         .payload = vacation,
                                         .color = vacationTypeColor(vacation.vacationType)};
        // An all-day absence gets no times and runs to its last day. Any other gets its local
        // times and ends on its start date, so it stays a tile within one day.
        if (vacation.isAllDay()) {
            entry.endDate = vacation.lastDay();
        } else {
            entry.startTime = vacation.startTime.toLocalTime();
            entry.endTime = vacation.endTime.toLocalTime();
            entry.endDate = entry.date;
        }
        entries.append(entry);
    }
    // The finished list is handed over in one step, so listeners are told once per rebuild and see
    // no half-filled calendar.
    current.calendarEntries->replace(std::move(entries));
}

} // namespace scheduled_work
