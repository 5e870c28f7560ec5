#include "features/settings/general_settings/blocs/calendar_settings_bloc.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "branch_repository/branch_repository.h"
#include "core/config/server_addresses.h"
#include "core/utils/german_date.h"
#include "core/utils/shown_error.h"
#include "features/settings/general_settings/blocs/settings_rows.h"
#include "shop_repository/shop_repository.h"

namespace settings {

const QStringList &calendarWeekdayNames()
{
    static const QStringList names = [] {
        QStringList all;
        for (int day = 1; day <= 7; ++day)
            all << germanWeekday(day);
        return all;
    }();
    return names;
}

std::optional<int> parseCalendarTime(const QString &text)
{
    if (text.size() != 5 || text[2] != u':')
        return std::nullopt;
    bool hoursRead = false;
    bool minutesRead = false;
    const int hours = text.left(2).toInt(&hoursRead);
    const int minutes = text.mid(3).toInt(&minutesRead);
    if (!hoursRead || !minutesRead || !text[0].isDigit() || !text[3].isDigit() || hours > 23 || minutes > 59)
        return std::nullopt;
    return hours * 60 + minutes;
}

PublicCalendarTimeSlotWrapper calendarRowFor(const PublicCalendarTimeSlot &slot, const Branch &branch)
{
    if (slot.weekday < 0 || slot.weekday > 6)
        throw std::runtime_error("Ungültiger Wochentag " + std::to_string(slot.weekday));
    const auto clock = [](const QDateTime &time) {
        return time.toLocalTime().time().toString(QStringLiteral("HH:mm"));
    };
    return {.stored = slot,
            .branch = branch.name,
            .weekday = calendarWeekdayNames()[slot.weekday],
            .startTime = clock(slot.startTime),
            .endTime = clock(slot.endTime),
            .durationMinutes = QString::number(slot.durationMinutes)};
}

PublicCalendarTimeSlot calendarSlotFor(const PublicCalendarTimeSlotWrapper &row, const QList<Branch> &branches)
{
    const auto branch = std::find_if(branches.cbegin(), branches.cend(),
                                     [&row](const Branch &candidate) { return candidate.name == row.branch; });
    if (branch == branches.cend())
        throw std::runtime_error("Ungültiger Filialname: " + row.branch.toStdString());
    const qsizetype weekday = calendarWeekdayNames().indexOf(row.weekday);
    const std::optional<int> start = parseCalendarTime(row.startTime);
    const std::optional<int> end = parseCalendarTime(row.endTime);
    bool durationRead = false;
    const int duration = row.durationMinutes.toInt(&durationRead);
    if (weekday < 0 || !start || !end || !durationRead)
        throw std::runtime_error("Ungültiger Zeitraum bei der Filiale " + row.branch.toStdString());
    const auto onDay = [](int minutes) {
        return QDateTime(QDate(2000, 1, 1), QTime(minutes / 60, minutes % 60), Qt::LocalTime);
    };
    return {.publicCalendarTimeSlotId = row.stored ? row.stored->publicCalendarTimeSlotId : QString(),
            .branchNumber = branch->branchNumber,
            .weekday = int(weekday),
            .startTime = onDay(*start),
            .endTime = onDay(*end),
            .durationMinutes = duration};
}

QString calendarPublicLink(int shopNumber, int branchNumber)
{
    return serveraddresses::webFrontendUrl() + QStringLiteral("/frontend/calendar/store/") +
           QString::number(shopNumber) + QStringLiteral("?branch=") + QString::number(branchNumber);
}

namespace {

// Rows of the periods, Monday first; rows of one weekday keep their order.
QList<PublicCalendarTimeSlotWrapper> calendarRowsOf(const QList<PublicCalendarTimeSlot> &slots,
                                                    const QList<Branch> &branches)
{
    QList<PublicCalendarTimeSlotWrapper> rows;
    for (const PublicCalendarTimeSlot &slot : slots) {
        const auto branch = std::find_if(branches.cbegin(), branches.cend(), [&slot](const Branch &candidate) {
            return candidate.branchNumber == slot.branchNumber;
        });
        if (branch == branches.cend())
            throw std::runtime_error("Unbekannte Filiale " + std::to_string(slot.branchNumber));
        rows << calendarRowFor(slot, *branch);
    }
    std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) {
        return calendarWeekdayNames().indexOf(a.weekday) < calendarWeekdayNames().indexOf(b.weekday);
    });
    return rows;
}

} // namespace

CalendarSettingsBloc::CalendarSettingsBloc(std::shared_ptr<BranchRepository> branches,
                                           std::shared_ptr<ShopRepository> shops, Shop shop, QObject *parent)
    : Bloc<CalendarSettingsState>(QStringLiteral("CalendarSettingsBloc"),
                                  CalendarSettingsState(shop, {.enablePublicCalendar = shop.enablePublicCalendar}),
                                  parent)
    , m_branches(std::move(branches))
    , m_shops(std::move(shops))
{
}

void CalendarSettingsBloc::add(const CalendarSettingsEvent::InitializeCalendarSettings &)
{
    if (m_busy)
        return;
    run(onLoad(), QStringLiteral("InitializeCalendarSettings"));
}

QCoro::Task<void> CalendarSettingsBloc::onLoad()
{
    m_busy = true;
    emitState(stateWithStatus(state(), CalendarSettingsStatus::loading));
    try {
        // Every branch, page by page: a period of a later branch must not fail the page.
        QList<Branch> branches;
        for (;;) {
            QString search;
            const int offset = int(branches.size());
            const auto [total, page] = co_await guard(m_branches->queryBranchs(search, 25, offset));
            branches << page;
            if (page.isEmpty() || branches.size() >= total)
                break;
        }
        QList<PublicCalendarTimeSlotWrapper> rows = calendarRowsOf(state().shop.publicCalendarTimeSlots, branches);
        m_busy = false;
        CalendarSettingsState loaded = stateWithStatus(state(), CalendarSettingsStatus::initial);
        loaded.branches = std::move(branches);
        loaded.availableTimeslots = std::move(rows);
        loaded.loaded = true;
        emitState(std::move(loaded));
    } catch (const std::exception &error) {
        fail(error);
    }
}

void CalendarSettingsBloc::add(const CalendarSettingsEvent::ChangeExternalCalendar &event)
{
    change(&CalendarSettingsFields::enablePublicCalendar, event.enabled);
}

void CalendarSettingsBloc::add(const CalendarSettingsEvent::AddTimeslot &)
{
    if (state().branches.isEmpty())
        return;
    QList<PublicCalendarTimeSlotWrapper> rows = state().availableTimeslots;
    rows << PublicCalendarTimeSlotWrapper{.branch = state().branches.last().name};
    change(&CalendarSettingsFields::availableTimeslots, std::move(rows));
}

void CalendarSettingsBloc::add(const CalendarSettingsEvent::RemoveTimeslot &event)
{
    if (std::optional<QList<PublicCalendarTimeSlotWrapper>> rows = withoutRow(state().availableTimeslots, event.index))
        change(&CalendarSettingsFields::availableTimeslots, std::move(*rows));
}

void CalendarSettingsBloc::add(const CalendarSettingsEvent::ChangeTimeslot &event)
{
    QList<PublicCalendarTimeSlotWrapper> rows = state().availableTimeslots;
    if (event.index < 0 || event.index >= rows.size() || rows[event.index] == event.row)
        return;
    rows[event.index] = event.row;
    change(&CalendarSettingsFields::availableTimeslots, std::move(rows));
}

void CalendarSettingsBloc::add(const CalendarSettingsEvent::SaveChanges &)
{
    // Before a successful load the page holds no periods: saving would remove every stored one.
    if (m_busy || !state().loaded)
        return;
    run(onSave(), QStringLiteral("SaveChanges"));
}

QCoro::Task<void> CalendarSettingsBloc::onSave()
{
    m_busy = true;
    emitState(stateWithStatus(state(), CalendarSettingsStatus::loading));
    try {
        const Shop current = co_await guard(m_shops->getCurrentStore());
        QList<PublicCalendarTimeSlot> slots;
        for (const PublicCalendarTimeSlotWrapper &row : state().availableTimeslots)
            slots << calendarSlotFor(row, state().branches);
        Shop toSave =
            current.copyWith({.enablePublicCalendar = state().enablePublicCalendar, .publicCalendarTimeSlots = slots});
        const Shop answer = co_await guard(m_shops->updateShopData(toSave, false));
        QList<PublicCalendarTimeSlotWrapper> rows = calendarRowsOf(answer.publicCalendarTimeSlots, state().branches);
        m_busy = false;
        CalendarSettingsState saved = stateWithStatus(state(), CalendarSettingsStatus::saved);
        saved.shop = answer;
        saved.availableTimeslots = std::move(rows);
        emitState(std::move(saved));
    } catch (const std::exception &error) {
        fail(error);
    }
}

// A load or save that failed: written to the standard output, as the page's failures are meant to be
// (never the log), and shown with its message.
void CalendarSettingsBloc::fail(const std::exception &error)
{
    m_busy = false;
    std::printf("CalendarSettingsBloc: %s\n", error.what());
    std::fflush(stdout);
    emitState(stateWithStatus(state(), CalendarSettingsStatus::error, shownErrorText(error)));
}

} // namespace settings
