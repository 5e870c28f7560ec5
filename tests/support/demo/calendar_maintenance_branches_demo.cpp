// Demo records of the week calendar, the maintenance contracts and a second branch.

#include <QDate>
#include <QDateTime>

#include "support/demo_data.h"
#include "support/test_backend.h"

namespace {

// Local clock time without a zone, as the program writes calendar times.
std::string demoCalendarTime(int dayOfWeek, int hour, int minute = 0, int weekOffset = 0)
{
    const QDate today = QDate::currentDate();
    const QDate monday = today.addDays(1 - today.dayOfWeek() + 7 * weekOffset);
    return QDateTime(monday.addDays(dayOfWeek - 1), QTime(hour, minute)).toString(Qt::ISODate).toStdString();
}

std::string demoMaintenanceDate(int daysFromToday)
{
    return QDateTime(QDate::currentDate().addDays(daysFromToday), QTime(10, 0)).toString(Qt::ISODate).toStdString();
}

Json demoAppointment(const char *id, const char *title, const char *category, bool confirmed, std::string start,
                     std::string end, const char *description = "")
{
    return {{"calendar_event_id", id}, {"title", title},         {"description", description}, {"email", ""},
            {"category", category},    {"confirmed", confirmed}, {"start_time", start},        {"end_time", end},
            {"branch_number", 1}};
}

} // namespace

MORVANTIS_DEMO_SEEDER(calendar_maintenance_branches, [](TestBackend &backend, const DemoSignIn &) {
    backend.seedMany(QStringLiteral("calendar-events"),
                     {
                         demoAppointment("demo-1", "Displaytausch iPhone 13", "JOB", true, demoCalendarTime(1, 9),
                                         demoCalendarTime(1, 10, 30), "Auftrag 120001, Kunde bringt das Gerät"),
                         demoAppointment("demo-2", "Beratung Tablet", "MANUAL", true, demoCalendarTime(1, 10),
                                         demoCalendarTime(1, 11), "Kaufberatung iPad"),
                         demoAppointment("demo-3", "Online-Termin Akku", "PUBLIC", false, demoCalendarTime(1, 10),
                                         demoCalendarTime(1, 12), "über die Buchungsseite"),
                         demoAppointment("demo-4", "Inventur", "BLOCKER", true, demoCalendarTime(3, 16),
                                         demoCalendarTime(4, 11), "Laden geschlossen"),
                         demoAppointment("demo-5", "Abholung Galaxy S21", "JOB", true, demoCalendarTime(2, 14),
                                         demoCalendarTime(2, 15)),
                         demoAppointment("demo-6", "Lieferant", "MANUAL", true, demoCalendarTime(5, 8),
                                         demoCalendarTime(5, 9, 30), "Ersatzteile"),
                         demoAppointment("demo-7", "Betriebsausflug", "BLOCKER", true, demoCalendarTime(5, 13, 0, 1),
                                         demoCalendarTime(5, 20, 0, 1)),
                     });

    const std::vector<Json> customers = backend.records(QStringLiteral("customers"));
    const std::vector<Json> devices = backend.records(QStringLiteral("devices"));
    auto contract = [&](const char *id, size_t customerAt, size_t deviceAt, const char *serial, int lastDaysAgo,
                        int cycle, bool notify) {
        // The contract carries the catalogue device without its price list, as the backend embeds it.
        Json device = devices.at(deviceAt);
        device["error_prices"] = Json::array();
        return Json{{"maintenance_id", id},
                    {"customer", customers.at(customerAt)},
                    {"device", device},
                    {"serial_number", serial},
                    {"first_maintenance", demoMaintenanceDate(-lastDaysAgo - 365)},
                    {"last_maintenance", demoMaintenanceDate(-lastDaysAgo)},
                    {"repeat_interval", cycle},
                    {"automatic_notification", notify}};
    };
    if (customers.size() >= 3 && devices.size() >= 3) {
        backend.seedMany(QStringLiteral("maintenances"),
                         {
                             contract("demo-m1", 0, 0, "356712110934521", 175, 180, true),
                             contract("demo-m2", 1, 1, "R58N31ABCDE", 355, 365, false),
                             contract("demo-m3", 2, 2, "DMPXK2Q9LMN", 30, 90, true),
                         });
    }

    // The second branch comes with the job list's demo records, without coordinates, so that looking
    // them up has something to find.
    backend.seed(QStringLiteral("geocode-places"), {{"id", "demo-g1"},
                                                    {"plz", "10243"},
                                                    {"city", "Berlin"},
                                                    {"latitude", 52.5076},
                                                    {"longitude", 13.4498},
                                                    {"display_name", "Warschauer Straße 33, 10243 Berlin"}});
})
