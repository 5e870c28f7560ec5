#pragma once

#include <chrono>

#include <QDate>
#include <QString>

namespace scheduled_work {

// Hours rounded to one decimal, halves away from zero: "7,3 h", "8 h", "−1,3 h" (U+2212), "+2 h" when signed.
QString formatHours(double hours, bool signed_ = false);
// Whole minutes cut toward zero: "7:05 h", "−1:30 h".
QString formatWorkDuration(std::chrono::milliseconds duration);
// "Mo, 03.03."
QString formatWorkDay(const QDate &day);

} // namespace scheduled_work
