#include "features/scheduled_work/blocs/tracked_time_rules.h"

#include <algorithm>

#include "core/utils/german_date.h"

namespace scheduled_work {

namespace {

QString rulesPauseLabel(const Pause &pause)
{
    return germanLocalClock(pause.startTime) + QStringLiteral(" – ") +
           (pause.endTime ? germanLocalClock(*pause.endTime) : QStringLiteral("läuft"));
}

qint64 rulesMinutes(const QDateTime &from, const QDateTime &to)
{
    return from.secsTo(to) / 60;
}

} // namespace

QDateTime localWallTime(const QDate &day, const QTime &time)
{
    const QTime wall(time.hour(), time.minute());
    QDateTime instant(day, wall);
    if (!instant.isValid()) {
        // Skipped by the spring change: forward by the gap.
        return QDateTime(day, wall.addSecs(-3600)).addSecs(3600);
    }
    // Doubled by the autumn change: the first of the two.
    const QDateTime earlier = instant.addSecs(-3600);
    if (earlier.date() == day && earlier.time() == wall)
        return earlier;
    return instant;
}

void moveRangeToDay(QDateTime &start, QDateTime &end, const QDate &day)
{
    start = localWallTime(day, start.time());
    end = localWallTime(day, end.time());
    if (end <= start)
        end = localWallTime(day.addDays(1), end.time());
}

void moveRangeStart(QDateTime &start, QDateTime &end, const QDate &day, const QTime &time)
{
    start = localWallTime(day, time);
    if (start > end)
        end = start.addSecs(3600);
}

void moveRangeEnd(const QDateTime &start, QDateTime &end, const QDate &day, const QTime &time)
{
    end = localWallTime(day, time);
    if (end <= start)
        end = localWallTime(day.addDays(1), time);
}

int legalBreakFor(qint64 net, qint64 pauses)
{
    const qint64 first = std::min<qint64>(30 - pauses, net - 360);
    const qint64 second = std::min<qint64>(45 - pauses, net - 540);
    return int(std::max<qint64>({0, first, second}));
}

TrackedTimeForm TrackedTimeForm::forNew(std::optional<QDate> month, const QDateTime &now)
{
    TrackedTimeForm form;
    const QDate today = now.date();
    const QDate m = month.value_or(QDate(today.year(), today.month(), 1));
    if (m.year() == today.year() && m.month() == today.month()) {
        const QDate yesterday = today.addDays(-1);
        if (now.time() >= QTime(16, 30) || yesterday.month() != today.month())
            form.date = today;
        else
            form.date = yesterday;
    } else {
        form.date = QDate(m.year(), m.month(), m.daysInMonth());
    }
    form.startTime = QTime(8, 0);
    form.endTime = QTime(16, 30);
    return form;
}

TrackedTimeForm TrackedTimeForm::forExisting(const TrackedTime &time, const QDateTime &now)
{
    TrackedTimeForm form;
    form.isNew = false;
    form.workerSelected = true;
    const QDateTime start = time.startTime.toLocalTime();
    form.date = start.date();
    form.startTime = QTime(start.time().hour(), start.time().minute());
    form.editedHasEnd = time.endTime.has_value();
    const QTime end = time.endTime ? time.endTime->toLocalTime().time() : now.time();
    form.endTime = QTime(end.hour(), end.minute());
    for (const Pause &pause : time.pauses) {
        const QTime pauseStart = pause.startTime.toLocalTime().time();
        PauseRow row{QTime(pauseStart.hour(), pauseStart.minute()), std::nullopt};
        if (pause.endTime) {
            const QTime pauseEnd = pause.endTime->toLocalTime().time();
            row.end = QTime(pauseEnd.hour(), pauseEnd.minute());
        }
        form.pauses.append(row);
    }
    return form;
}

QDateTime TrackedTimeForm::start() const
{
    return localWallTime(date, startTime);
}

std::optional<QDateTime> TrackedTimeForm::end() const
{
    if (isRunning())
        return std::nullopt;
    const QDateTime e = localWallTime(date, endTime);
    if (e > start())
        return e;
    return localWallTime(date.addDays(1), endTime);
}

bool TrackedTimeForm::endsNextDay() const
{
    const std::optional<QDateTime> e = end();
    return e && e->date() != start().date();
}

bool TrackedTimeForm::hasRunningPause() const
{
    return std::any_of(pauses.begin(), pauses.end(), [](const PauseRow &row) { return !row.end; });
}

QList<Pause> TrackedTimeForm::resolvedPauses() const
{
    const QDateTime workStart = start();
    QList<Pause> resolved;
    for (const PauseRow &row : pauses) {
        Pause pause;
        pause.startTime = localWallTime(date, row.start);
        if (pause.startTime < workStart)
            pause.startTime = localWallTime(date.addDays(1), row.start);
        if (row.end) {
            QDateTime pauseEnd = localWallTime(pause.startTime.date(), *row.end);
            if (!(pauseEnd > pause.startTime))
                pauseEnd = localWallTime(pause.startTime.date().addDays(1), *row.end);
            pause.endTime = pauseEnd;
        }
        resolved.append(pause);
    }
    std::stable_sort(resolved.begin(), resolved.end(),
                     [](const Pause &a, const Pause &b) { return a.startTime < b.startTime; });
    return resolved;
}

std::optional<QString> TrackedTimeForm::validate(const QDateTime &now) const
{
    if (isNew && !workerSelected)
        return QStringLiteral("Bitte wählen Sie einen Mitarbeiter aus.");
    if (start() > now)
        return QStringLiteral("Der Beginn darf nicht in der Zukunft liegen.");
    if (isNew && end() && *end() > now)
        return QStringLiteral("Das Ende darf nicht in der Zukunft liegen.");
    const QDateTime workEnd = end().value_or(now);
    const QList<Pause> resolved = resolvedPauses();
    for (qsizetype i = 0; i < resolved.size(); ++i) {
        const Pause &pause = resolved[i];
        const QDateTime pauseEnd = pause.endTime.value_or(now);
        if (pause.startTime < start() || pauseEnd > workEnd) {
            if (isRunning() && pause.endTime && *pause.endTime > now)
                return QStringLiteral("Die Pause ") + rulesPauseLabel(pause) +
                       QStringLiteral(" darf nicht in der Zukunft liegen.");
            return QStringLiteral("Die Pause ") + rulesPauseLabel(pause) +
                   QStringLiteral(" liegt nicht innerhalb der Arbeitszeit.");
        }
        if (i > 0) {
            const Pause &previous = resolved[i - 1];
            if (previous.endTime && pause.startTime < *previous.endTime)
                return QStringLiteral("Die Pausen ") + rulesPauseLabel(previous) + QStringLiteral(" und ") +
                       rulesPauseLabel(pause) + QStringLiteral(" überschneiden sich.");
        }
    }
    return std::nullopt;
}

PauseRow TrackedTimeForm::suggestPause(const QDateTime &now) const
{
    const QList<Pause> resolved = resolvedPauses();
    const QDateTime workEnd = end().value_or(now);
    QDateTime base;
    if (!resolved.isEmpty() && resolved.last().endTime)
        base = resolved.last().endTime->addSecs(3600);
    else
        base = start().addSecs(rulesMinutes(start(), workEnd) / 2 * 60);
    const QTime time = base.toLocalTime().time();
    const QTime floored(time.hour(), time.minute() - time.minute() % 15);
    return PauseRow{floored, floored.addSecs(30 * 60)};
}

int TrackedTimeForm::legalBreakMinutes(const QDateTime &now) const
{
    if (isRunning() || !deductLegalBreaks)
        return 0;
    qint64 pauseMinutes = 0;
    for (const Pause &pause : resolvedPauses())
        pauseMinutes += rulesMinutes(pause.startTime, pause.endTime.value_or(now));
    const qint64 net = rulesMinutes(start(), end().value_or(now)) - pauseMinutes;
    return legalBreakFor(net, pauseMinutes);
}

QString TrackedTimeForm::preview(const QDateTime &now) const
{
    qint64 pauseMinutes = 0;
    for (const Pause &pause : resolvedPauses())
        pauseMinutes += rulesMinutes(pause.startTime, pause.endTime.value_or(now));
    const qint64 net = rulesMinutes(start(), end().value_or(now)) - pauseMinutes;
    const int deducted = legalBreakMinutes(now);
    const qint64 worked = net - deducted;
    const qint64 absolute = worked < 0 ? -worked : worked;
    QString duration = (worked < 0 ? QString(QChar(0x2212)) : QString()) + QString::number(absolute / 60) + u':' +
                       QStringLiteral("%1").arg(absolute % 60, 2, 10, QChar(u'0')) + QStringLiteral(" h");
    QString text = (isRunning() ? QStringLiteral("Arbeitszeit bisher") : QStringLiteral("Arbeitszeit")) +
                   QStringLiteral(": ") + duration + QStringLiteral(" (Pausen ") + QString::number(pauseMinutes) +
                   QStringLiteral(" Min.");
    if (deducted > 0)
        text += QStringLiteral(" + ") + QString::number(deducted) + QStringLiteral(" Min. gesetzl. Pause");
    return text + u')';
}

} // namespace scheduled_work
