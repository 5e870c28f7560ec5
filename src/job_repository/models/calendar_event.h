#pragma once

#include <optional>

#include <QDateTime>
#include <QMetaType>
#include <QString>

#include "core/utils/data_backed.h"
#include "job_repository/models/calendar_event_category.h"

class CalendarEventEntity;

struct CalendarEventData {
    QString calendarEventId; // empty until the backend stored it
    QString title;
    std::optional<QString> description;
    std::optional<QString> email;
    std::optional<CalendarEventCategory> category;
    // The JSON text of a category value this program does not know ("\"HOLIDAY\"", "2"); it reads as
    // `other` and is written back exactly as it came while the category stays `other`. Empty otherwise.
    QString unknownCategory;
    bool confirmed = false;
    // Local time; written as the local clock time.
    QDateTime startTime;
    QDateTime endTime;
    std::optional<qint64> branchNumber;
    std::optional<QString> customerNumber;
    std::optional<QString> firstName;
    std::optional<QString> lastName;
    std::optional<QString> street;
    std::optional<QString> zip;
    std::optional<QString> city;
    std::optional<QString> telephone;
    std::optional<QString> jobNumber;
    // Read as sent, never written.
    std::optional<QDateTime> createdAt;

    bool operator==(const CalendarEventData &) const = default;
};

// An entry of the shop's calendar: an appointment for a job or by hand, a public booking, a blocker.
class CalendarEvent : public EntityBacked<CalendarEvent, CalendarEventData, CalendarEventEntity> {
public:
    using EntityBacked::EntityBacked;

    CalendarEvent copyWith(std::optional<bool> confirmed = std::nullopt,
                           std::optional<QDateTime> startTime = std::nullopt,
                           std::optional<QDateTime> endTime = std::nullopt) const;

    bool operator==(const CalendarEvent &) const = default;
};

Q_DECLARE_METATYPE(CalendarEvent)
