// Demo records of the job list: a second branch, a worker, more customers (two of them under one
// parent company), 57 further jobs (60 in all) spread over branches, statuses, billing states and ages
// of their last status change, a few closed ones, and open order items.

#include <QDateTime>
#include <QTimeZone>

#include "support/demo_data.h"
#include "support/test_backend.h"

namespace {

std::string jobsDemoIsoHoursAgo(int hours)
{
    return QDateTime::currentDateTimeUtc().addSecs(-qint64(hours) * 3600).toString(Qt::ISODateWithMs).toStdString();
}

Json jobsDemoCustomer(const char *number, const char *firstName, const char *lastName, const char *company,
                      const char *city, const char *email, Json parents = Json::array())
{
    return {{"customer_number", number},
            {"category", "Kunde"},
            {"person", company[0] == '\0'},
            {"salutation", "Herr/Frau"},
            {"first_name", firstName},
            {"last_name", lastName},
            {"company", company},
            {"street", "Demostraße 1"},
            {"plz", "10115"},
            {"city", city},
            {"telephone", "030 1234 5678"},
            {"mobile", ""},
            {"email", email},
            {"tax_number", ""},
            {"notice", ""},
            {"parents", std::move(parents)}};
}

} // namespace

MORVANTIS_DEMO_SEEDER(jobs, [](TestBackend &backend, const DemoSignIn &signIn) {
    // The job list shows billing states and colours jobs that are due again in their status.
    backend.updateRecord(QStringLiteral("shops"), QString::number(signIn.shopNumber),
                         {{"shop_details",
                           {{"shop_number", signIn.shopNumber},
                            {"first_time", false},
                            {"kiosk_pin", 1234},
                            {"show_repeat_time", true},
                            {"repeat_color", "#ff2196f3"},
                            {"enable_maintenance", false},
                            {"use_storage_places", true},
                            {"use_billing_status", true},
                            {"reduced_color", false},
                            {"label_style", 1},
                            {"job_offset", 0},
                            {"default_to_public_history", false}}}});

    backend.seed(QStringLiteral("branches"), {{"branch_number", 2},
                                              {"name", "Filiale Friedrichshain"},
                                              {"street", "Warschauer Straße 33"},
                                              {"plz", "10243"},
                                              {"city", "Berlin"},
                                              {"telephone_number", "030 2847 1191"},
                                              {"email", "fhain@handyklinik-mitte.de"},
                                              {"users", Json::array()},
                                              {"latitude", nullptr},
                                              {"longitude", nullptr}});

    const Json parent =
        jobsDemoCustomer("20001", "Frank", "Albers", "Albers Logistik GmbH", "Berlin", "einkauf@albers-logistik.de");
    backend.seedMany(
        QStringLiteral("customers"),
        {
            parent,
            jobsDemoCustomer("20002", "Lena", "Albers", "", "Potsdam", "lena.albers@example.de", Json::array({parent})),
            jobsDemoCustomer("20003", "Tobias", "Reuter", "", "Berlin", "t.reuter@albers-logistik.de",
                             Json::array({parent})),
            jobsDemoCustomer("20004", "Aylin", "Demir", "", "Berlin", ""),
            jobsDemoCustomer("20005", "Paul", "Schneider", "", "Bernau", "paul.schneider@example.de"),
        });

    const Json worker = demoWorker("werkstatt@handyklinik-mitte.de", "Jonas", "Brandt", false);
    const std::vector<Json> users = backend.records(QStringLiteral("users"));
    const std::vector<Json> customers = backend.records(QStringLiteral("customers"));
    const std::vector<Json> devices = backend.records(QStringLiteral("devices"));
    const std::vector<Json> statuses = backend.records(QStringLiteral("status"));
    const std::vector<Json> errors = backend.records(QStringLiteral("errors"));
    const std::vector<const char *> notes = {"Display flackert", "Akku bläht sich auf",   "Lädt nicht mehr",
                                             "Kamera unscharf",  "Lautsprecher knistert", "Nach Sturz kein Bild"};

    std::vector<Json> jobs;
    std::vector<Json> orderItems;
    for (int i = 4; i <= 60; ++i) {
        const std::string number = std::to_string(120000 + i);
        const Json &device = devices.at(size_t(i) % devices.size());
        Json jobErrors = Json::array({errors.at(size_t(i) % errors.size())});
        if (i % 4 == 0)
            jobErrors.push_back(errors.at(size_t(i + 1) % errors.size()));
        // Ages from a few hours to three weeks, so that some jobs are due again in their status.
        const int hours = (i * 37) % (21 * 24) + 2;
        Json job{{"job_number", number},
                 {"branch_number", i % 5 == 0 ? 2 : 1},
                 {"customer", customers.at(size_t(i) % customers.size())},
                 {"device", device},
                 {"status", statuses.at(size_t(i) % statuses.size())},
                 {"serial_number", "SN" + std::to_string(480000 + i * 7)},
                 {"error_notes", notes.at(size_t(i) % notes.size())},
                 {"notes", ""},
                 {"job_sum", nullptr},
                 {"billing_status", i % 3},
                 {"created_at", jobsDemoIsoHoursAgo(hours + 30)},
                 {"updated_at", jobsDemoIsoHoursAgo(hours)},
                 {"status_updated_at", jobsDemoIsoHoursAgo(hours)},
                 {"history", Json::array()},
                 {"errors", jobErrors}};
        if (i % 3 == 0)
            job["user"] = i % 2 == 0 ? worker : users.front();
        if (i % 11 == 0)
            job["closed_at"] = jobsDemoIsoHoursAgo(hours / 2);
        if (i % 9 == 0) {
            orderItems.push_back({{"order_item_id", "oi-" + number},
                                  {"job_number", number},
                                  {"item_name", i % 2 == 0 ? "Displayeinheit OLED" : "Akku 3200 mAh"},
                                  {"supplier", i % 2 == 0 ? "Teileversand Nord" : ""},
                                  {"notes", i % 18 == 0 ? "dringend" : ""},
                                  {"created_at", jobsDemoIsoHoursAgo(hours)},
                                  {"ordered_at", nullptr}});
        }
        jobs.push_back(std::move(job));
    }
    backend.seedMany(QStringLiteral("jobs"), jobs);
    backend.seedMany(QStringLiteral("order-items"), orderItems);
})
