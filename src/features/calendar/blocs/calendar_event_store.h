#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include "job_repository/models/calendar_event.h"

namespace calendar {

// One tile of the week view: a day piece of a calendar entry. The painter reads everything from
// `payload`; the other fields are what the view sorts and places by.
struct CalendarWeekEntry {
    QDateTime date;
    QString title;
    QString description;
    QDateTime startTime;
    QDateTime endTime;
    CalendarEvent payload;

    bool operator==(const CalendarWeekEntry &) const = default;
};

// The entries the week view draws. One store belongs to one calendar holder for its whole life and is
// refilled by each successful load, so every state of that holder points to the same store.
class CalendarEventStore {
public:
    void clear() { m_entries.clear(); }
    void add(CalendarWeekEntry entry) { m_entries.append(std::move(entry)); }
    const QList<CalendarWeekEntry> &entries() const { return m_entries; }

private:
    QList<CalendarWeekEntry> m_entries;
};

} // namespace calendar
