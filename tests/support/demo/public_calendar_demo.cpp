// More bookable weekly periods for the public booking page of branch 1, so that most days of a week
// offer something to book. Added to the periods the shop already has; the seeder's name sorts after
// the shop settings' seeder, which sets the shop's first periods.

#include "support/demo_data.h"
#include "support/test_backend.h"

MORVANTIS_DEMO_SEEDER(weekly_booking_periods, [](TestBackend &backend, const DemoSignIn &signIn) {
    const QString number = QString::number(signIn.shopNumber);
    const std::optional<Json> shop = backend.record(QStringLiteral("shops"), number);
    if (!shop)
        return;
    Json periods = shop->value("public_calendar_time_slots", Json::array());
    if (!periods.is_array())
        periods = Json::array();
    const auto period = [](const char *id, int weekday, const char *start, const char *end, int minutes) {
        return Json{{"public_calendar_time_slot_id", id},
                    {"branch_number", 1},
                    {"weekday", weekday},
                    {"start_time", std::string("2000-01-01T") + start + ":00.000"},
                    {"end_time", std::string("2000-01-01T") + end + ":00.000"},
                    {"duration_minutes", minutes}};
    };
    periods.push_back(period("demo-booking-tue", 1, "15:00", "18:00", 30));
    periods.push_back(period("demo-booking-thu", 3, "10:00", "13:00", 30));
    periods.push_back(period("demo-booking-fri", 4, "14:00", "17:00", 45));
    periods.push_back(period("demo-booking-sat", 5, "10:00", "14:00", 60));
    backend.updateRecord(QStringLiteral("shops"), number, {{"public_calendar_time_slots", periods}});
})
