#include "job_repository/models/calendar_event.h"

#include <array>

#include "core/bloc/replace_if_given.h"
#include "job_repository/entities/calendar_event_entity.h"

namespace {

const std::array<QString, 5> &wireTexts()
{
    static const std::array<QString, 5> texts = {QStringLiteral("MANUAL"), QStringLiteral("JOB"),
                                                 QStringLiteral("PUBLIC"), QStringLiteral("BLOCKER"),
                                                 QStringLiteral("OTHER")};
    return texts;
}

} // namespace

QString calendarEventCategoryWireText(CalendarEventCategory category)
{
    return wireTexts().at(size_t(category));
}

CalendarEventCategory calendarEventCategoryFromWireText(const QString &text)
{
    const QString trimmed = text.trimmed();
    for (size_t index = 0; index < 4; ++index) {
        if (wireTexts().at(index) == trimmed)
            return CalendarEventCategory(index);
    }
    return CalendarEventCategory::other;
}

CalendarEvent CalendarEvent::copyWith(std::optional<bool> newConfirmed, std::optional<QDateTime> newStart,
                                      std::optional<QDateTime> newEnd) const
{
    CalendarEvent copy = *this;
    replaceIfGiven(copy.confirmed, newConfirmed);
    replaceIfGiven(copy.startTime, newStart);
    replaceIfGiven(copy.endTime, newEnd);
    return copy;
}
