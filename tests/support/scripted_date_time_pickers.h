#pragma once

#include <QQueue>

#include "components/date_time_pickers.h"

// Pickers that answer with the next scripted value (none when nothing is scripted: cancelled).
class ScriptedDateTimePickers : public DateTimePickers {
public:
    QQueue<std::optional<QDate>> dates;
    QQueue<std::optional<QTime>> times;
    QList<QDate> dateRequests;

    QCoro::Task<std::optional<QDate>> pickDate(QWidget *, QDate initial, QDate, QDate) override
    {
        dateRequests.append(initial);
        co_return dates.isEmpty() ? std::nullopt : dates.dequeue();
    }
    QCoro::Task<std::optional<QTime>> pickTime(QWidget *, QTime) override
    {
        co_return times.isEmpty() ? std::nullopt : times.dequeue();
    }
};
