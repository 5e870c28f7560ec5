#pragma once

#include <optional>

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>

#include "scheduled_work_repository/models/time_tracking_records.h"

namespace scheduled_work {

// One pause row of the tracked-time editor: times of day; no end while the pause runs.
struct PauseRow {
    QTime start;
    std::optional<QTime> end;

    bool operator==(const PauseRow &) const = default;
};

// The editor's values and the time arithmetic on them. Times are local wall-clock times; a time on a
// night the clock changes follows one rule (a skipped time moves forward by the gap, a doubled one is
// the first of the two), and "the next day" is the next calendar day.
struct TrackedTimeForm {
    QDate date;
    QTime startTime;
    QTime endTime;
    QList<PauseRow> pauses;
    bool isNew = true;
    // Of the edited tracked time: whether it has an end. Irrelevant for a new entry.
    bool editedHasEnd = true;
    bool workerSelected = false;
    bool deductLegalBreaks = false;

    bool operator==(const TrackedTimeForm &) const = default;

    static TrackedTimeForm forNew(std::optional<QDate> month, const QDateTime &now);
    static TrackedTimeForm forExisting(const TrackedTime &time, const QDateTime &now);

    QDateTime start() const;
    bool isRunning() const { return !isNew && !editedHasEnd; }
    std::optional<QDateTime> end() const;
    bool endsNextDay() const;
    bool hasRunningPause() const;
    QList<Pause> resolvedPauses() const;

    // The first problem, or none.
    std::optional<QString> validate(const QDateTime &now) const;
    // Where an added pause goes: after the latest ended pause plus one hour, else in the middle of
    // the working time; floored to the quarter hour, 30 minutes long.
    PauseRow suggestPause(const QDateTime &now) const;
    // Minutes of legal break the preview deducts.
    int legalBreakMinutes(const QDateTime &now) const;
    // "Arbeitszeit: 8:00 h (Pausen 15 Min. + 15 Min. gesetzl. Pause)".
    QString preview(const QDateTime &now) const;
};

// The local instant of a day and time of day under the rule above.
QDateTime localWallTime(const QDate &day, const QTime &time);

// How the shift and absence editors keep a start and an end on the wall clock while one is picked.
// Both moved to `day`; an end not after the start lies on the next day, so a night keeps its length.
void moveRangeToDay(QDateTime &start, QDateTime &end, const QDate &day);
// The start at `time` on `day`; a start after the end takes the end to an hour after it.
void moveRangeStart(QDateTime &start, QDateTime &end, const QDate &day, const QTime &time);
// The end at `time` on `day`, or on the next day when it would not be after the start.
void moveRangeEnd(const QDateTime &start, QDateTime &end, const QDate &day, const QTime &time);
// Still missing legal break for `net` worked minutes with `pauses` minutes of pause: 30 beyond 6 h,
// 45 beyond 9 h, taken over both thresholds so that more work never credits less time.
int legalBreakFor(qint64 net, qint64 pauses);

} // namespace scheduled_work
