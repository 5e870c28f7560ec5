#pragma once

#include <QString>

// The kind of a calendar entry, in index order.
enum class CalendarEventCategory { manual, job, public_, blocker, other };

// "MANUAL", "JOB", "PUBLIC", "BLOCKER", "OTHER".
QString calendarEventCategoryWireText(CalendarEventCategory category);
// Compared exactly, after trimming; every other text is `other`.
CalendarEventCategory calendarEventCategoryFromWireText(const QString &text);
