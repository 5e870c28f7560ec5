// Demo records of the work plan: three more workers with contracts, a week of shifts, absences and
// worked times (verified, waiting for review and one still running), legal breaks deducted.

#include <algorithm>
#include <cctype>

#include <QDate>
#include <QDateTime>

#include "support/demo_data.h"
#include "support/test_backend.h"

namespace {

// An instant of this week's day (1 Monday .. 7 Sunday) in UTC, as the backend answers.
std::string workPlanTime(int dayOfWeek, int hour, int minute = 0)
{
    const QDate today = QDate::currentDate();
    const QDate day = today.addDays(dayOfWeek - today.dayOfWeek());
    return QDateTime(day, QTime(hour, minute)).toUTC().toString(Qt::ISODateWithMs).toStdString();
}

// Worked times lie in the past: `daysAgo` days before today (0: today).
int workPlanPastDay(int daysAgo)
{
    return QDate::currentDate().dayOfWeek() - daysAgo;
}

Json workPlanContract(const char *email, int hours, bool overtime)
{
    return {{"work_contract_id", std::string("wc-") + email},
            {"user_email", email},
            {"start_date", "2024-01-01T00:00:00.000Z"},
            {"end_date", nullptr},
            {"hours_per_week", hours},
            {"payment_per_hour", 16.5},
            {"allow_overtime", overtime},
            {"vacation_days_per_year", 28},
            {"notes", nullptr},
            {"max_pause_minutes_per_day", nullptr}};
}

Json workPlanUser(const char *email, const char *first, const char *last, int branch, Json contracts)
{
    return {{"email", email},
            {"first_name", first},
            {"last_name", last},
            {"branch_number", branch},
            {"admin", false},
            {"blocked_statuses", Json::array()},
            {"work_contracts", std::move(contracts)},
            {"notification_categories_enabled", 0},
            {"has_terminal_pin", true},
            {"permissions", Json::object()}};
}

Json workPlanShift(const char *id, const char *email, int day, int from, int to, bool remote = false)
{
    return {{"scheduled_work_id", id},
            {"user_email", email},
            {"start_time", workPlanTime(day, from)},
            {"end_time", workPlanTime(day, to)},
            {"remote", remote}};
}

Json workPlanTracked(const char *id, const char *email, int day, int fromHour, int fromMinute, int toHour, int toMinute,
                     int status, int pauseMinutes)
{
    Json record{{"tracked_time_id", id},
                {"user_email", email},
                {"start_time", workPlanTime(day, fromHour, fromMinute)},
                {"verification_method_start", 3},
                {"status", status},
                {"pause_minutes", pauseMinutes},
                {"pauses", Json::array()}};
    if (toHour < 0) {
        record["end_time"] = nullptr;
        return record;
    }
    record["end_time"] = workPlanTime(day, toHour, toMinute);
    record["verification_method_end"] = 3;
    const int net = (toHour * 60 + toMinute) - (fromHour * 60 + fromMinute) - pauseMinutes;
    const int missing = std::max({0, std::min(30 - pauseMinutes, net - 360), std::min(45 - pauseMinutes, net - 540)});
    record["deducted_break_minutes"] = missing;
    record["worked_minutes"] = net - missing;
    if (pauseMinutes > 0)
        record["pauses"] = Json::array({Json{{"pause_id", std::string(id) + "-p"},
                                             {"start_time", workPlanTime(day, 12, 0)},
                                             {"end_time", workPlanTime(day, 12, pauseMinutes)}}});
    return record;
}

} // namespace

MORVANTIS_DEMO_SEEDER(work_plan, [](TestBackend &backend, const DemoSignIn &signIn) {
    const std::string admin = signIn.email.toStdString();
    backend.updateRecord(QStringLiteral("users"), signIn.email,
                         Json{{"work_contracts", Json::array({workPlanContract(admin.c_str(), 40, true)})}});
    backend.addUser(workPlanUser("jonas.becker@handyklinik-mitte.de", "Jonas", "Becker", 1,
                                 Json::array({workPlanContract("jonas.becker@handyklinik-mitte.de", 40, true)})),
                    QStringLiteral("demo-passwort"));
    backend.addUser(workPlanUser("leyla.oezdemir@handyklinik-mitte.de", "Leyla", "Özdemir", 1,
                                 Json::array({workPlanContract("leyla.oezdemir@handyklinik-mitte.de", 30, false)})),
                    QStringLiteral("demo-passwort"));
    backend.addUser(workPlanUser("tim.schulz@handyklinik-mitte.de", "Tim", "Schulz", 1,
                                 Json::array({workPlanContract("tim.schulz@handyklinik-mitte.de", 20, true)})),
                    QStringLiteral("demo-passwort"));

    const char *jonas = "jonas.becker@handyklinik-mitte.de";
    const char *leyla = "leyla.oezdemir@handyklinik-mitte.de";
    const char *tim = "tim.schulz@handyklinik-mitte.de";
    backend.seedMany(QStringLiteral("scheduled-work"), {
                                                           workPlanShift("demo-s1", admin.c_str(), 1, 9, 17),
                                                           workPlanShift("demo-s2", jonas, 1, 10, 18),
                                                           workPlanShift("demo-s3", leyla, 2, 8, 14),
                                                           workPlanShift("demo-s4", jonas, 2, 10, 18),
                                                           workPlanShift("demo-s5", admin.c_str(), 3, 9, 17),
                                                           workPlanShift("demo-s6", tim, 3, 14, 20, true),
                                                           workPlanShift("demo-s7", jonas, 4, 10, 18),
                                                           workPlanShift("demo-s8", leyla, 4, 8, 14),
                                                           workPlanShift("demo-s9", admin.c_str(), 5, 9, 15),
                                                           workPlanShift("demo-s10", tim, 5, 12, 18),
                                                           workPlanShift("demo-s11", jonas, 6, 10, 16),
                                                       });
    const QDate today = QDate::currentDate();
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    const auto midnight = [&](int offset) {
        return QDateTime(monday.addDays(offset), QTime(0, 0)).toUTC().toString(Qt::ISODateWithMs).toStdString();
    };
    backend.seedMany(QStringLiteral("vacations"), {
                                                      Json{{"vacation_id", "demo-v1"},
                                                           {"user_email", leyla},
                                                           {"start_time", midnight(4)},
                                                           {"end_time", midnight(6)},
                                                           {"vacation_type", 0},
                                                           {"description", "Familienfeier"},
                                                           {"status", 1}},
                                                      Json{{"vacation_id", "demo-v2"},
                                                           {"user_email", tim},
                                                           {"start_time", midnight(0)},
                                                           {"end_time", midnight(2)},
                                                           {"vacation_type", 2},
                                                           {"description", nullptr},
                                                           {"status", 1}},
                                                      Json{{"vacation_id", "demo-v3"},
                                                           {"user_email", jonas},
                                                           {"start_time", midnight(2)},
                                                           {"end_time", midnight(3)},
                                                           {"vacation_type", 1},
                                                           {"description", "Überstunden"},
                                                           {"status", 0}},
                                                  });
    backend.seedMany(QStringLiteral("tracked-times"),
                     {
                         workPlanTracked("demo-t1", admin.c_str(), workPlanPastDay(1), 8, 55, 17, 10, 2, 30),
                         workPlanTracked("demo-t2", jonas, workPlanPastDay(1), 9, 58, 18, 5, 2, 30),
                         workPlanTracked("demo-t3", leyla, workPlanPastDay(2), 8, 0, 14, 20, 1, 0),
                         workPlanTracked("demo-t4", jonas, workPlanPastDay(2), 10, 2, 18, 30, 2, 15),
                         workPlanTracked("demo-t5", admin.c_str(), workPlanPastDay(3), 9, 0, 17, 5, 1, 0),
                         workPlanTracked("demo-t6", tim, workPlanPastDay(0),
                                         std::max(0, QTime::currentTime().hour() - 2), 0, -1, 0, 0, 0),
                     });
    backend.seed(QStringLiteral("time-tracking-settings"),
                 Json{{"id", "shop"}, {"deduct_legal_breaks", true}, {"pauses_enabled", true}});

    // Stamping PINs of the three workers above ("1234"), as the backend keeps them apart from the users.
    for (const char *email : {jonas, leyla, tim})
        backend.seed(QStringLiteral("terminal-pins"), Json{{"id", email}, {"pin", "1234"}});
    // A second open request and a second time waiting for review, for the approvals.
    backend.seed(QStringLiteral("vacations"), Json{{"vacation_id", "demo-v4"},
                                                   {"user_email", leyla},
                                                   {"start_time", midnight(14)},
                                                   {"end_time", midnight(19)},
                                                   {"vacation_type", 0},
                                                   {"description", "Sommerurlaub"},
                                                   {"status", 0}});
    backend.seed(QStringLiteral("tracked-times"),
                 workPlanTracked("demo-t7", tim, workPlanPastDay(4), 14, 0, 20, 15, 1, 20));
    // The rest of the team, so that the workers list pages: 30 workers with the admin and the three above.
    static const char *const firstNames[] = {
        "Anna", "Ben",  "Clara", "David",  "Emma", "Felix", "Greta", "Hannes", "Ida",  "Jan", "Kim",   "Lukas", "Mia",
        "Noah", "Olga", "Paul",  "Quirin", "Rosa", "Sven",  "Tara",  "Uwe",    "Vera", "Wim", "Xenia", "Yusuf", "Zoe"};
    for (int i = 0; i < 26; ++i) {
        const std::string first = firstNames[i];
        std::string lower = first;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        const std::string email = lower + ".team@handyklinik-mitte.de";
        Json user = workPlanUser(email.c_str(), first.c_str(), "Team", 1 + i % 2, Json::array());
        user["has_terminal_pin"] = i % 3 != 0;
        backend.addUser(user, QStringLiteral("demo-passwort"));
        if (i % 3 != 0)
            backend.seed(QStringLiteral("terminal-pins"), Json{{"id", email}, {"pin", "1234"}});
    }
})
