#include "support/demo_data.h"

#include <algorithm>
#include <map>
#include <string>

#include <QDateTime>
#include <QTimeZone>

#include "support/test_backend.h"

namespace {

std::map<std::string, DemoSeeder> &seederRegistry()
{
    static std::map<std::string, DemoSeeder> registry;
    return registry;
}

std::string isoDaysAgo(int days, int hour)
{
    const QDateTime local(QDate::currentDate().addDays(-days), QTime(hour, 15), QTimeZone::systemTimeZone());
    return local.toUTC().toString(Qt::ISODateWithMs).toStdString();
}

Json status(int index, const char *name, int type, const char *color, int repeatDays)
{
    return {{"name", name},
            {"status_index", index},
            {"type", type},
            {"repeat_time", repeatDays},
            {"color", color},
            {"external", false},
            {"internal", true},
            {"email_text", nullptr},
            {"automatic_notification", false},
            {"clear_storage", false},
            {"next_status", nullptr},
            {"appointment_status", nullptr}};
}

Json repairError(int index, const char *name, const char *description)
{
    return {{"error_index", index}, {"name", name}, {"description", description}};
}

// A device's price of one repair error, with the error nested as the records carry it.
Json errorPrice(int errorIndex, double gross, double net)
{
    static const char *const names[] = {"", "Displaybruch", "Akku schwach", "Ladebuchse defekt", "Wasserschaden"};
    static const char *const descriptions[] = {"", "Display gesprungen oder ohne Bild", "Akku hält keinen Tag mehr",
                                               "Lädt nur in bestimmter Lage", "Gerät war nass geworden"};
    return {{"error", repairError(errorIndex, names[errorIndex], descriptions[errorIndex])},
            {"price_b2c", gross},
            {"price_b2b", net},
            {"enabled", true}};
}

Json customer(const char *number, const char *firstName, const char *lastName, const char *street, const char *plz,
              const char *city, const char *telephone, const char *email)
{
    return {{"customer_number", number},
            {"category", "Kunde"},
            {"person", true},
            {"salutation", "Herr/Frau"},
            {"first_name", firstName},
            {"last_name", lastName},
            {"company", ""},
            {"street", street},
            {"plz", plz},
            {"city", city},
            {"telephone", telephone},
            {"mobile", ""},
            {"email", email},
            {"tax_number", ""},
            {"notice", ""}};
}

} // namespace

Json demoWorker(const std::string &email, const char *firstName, const char *lastName, bool admin)
{
    return {{"email", email},
            {"first_name", firstName},
            {"last_name", lastName},
            {"branch_number", 1},
            {"admin", admin},
            {"blocked_statuses", Json::array()},
            {"work_contracts", Json::array()},
            {"notification_categories_enabled", 0},
            {"has_terminal_pin", false},
            {"permissions", Json::object()}};
}

DemoSignIn seedDemoData(TestBackend &backend, const QString &password)
{
    DemoSignIn signIn{1001, QStringLiteral("admin@handyklinik-mitte.de"), password};

    backend.seed(QStringLiteral("shops"), {{"shop_number", signIn.shopNumber},
                                           {"name", "Handyklinik Mitte"},
                                           {"street", "Torstraße 112"},
                                           {"plz", "10119"},
                                           {"city", "Berlin"},
                                           {"telephone_number", "030 2847 1190"},
                                           {"email", "info@handyklinik-mitte.de"},
                                           {"url", "https://handyklinik-mitte.de"},
                                           {"tax_number", "DE298374615"},
                                           {"primary_color", "#ff1565c0"},
                                           {"secondary_color", "#ffff8f00"},
                                           {"show_prices", true},
                                           {"vat_free", false}});

    backend.seed(QStringLiteral("branches"), {{"branch_number", 1},
                                              {"name", "Filiale Mitte"},
                                              {"street", "Torstraße 112"},
                                              {"plz", "10119"},
                                              {"city", "Berlin"},
                                              {"telephone_number", "030 2847 1190"},
                                              {"email", "mitte@handyklinik-mitte.de"},
                                              {"users", Json::array()},
                                              {"latitude", 52.5294},
                                              {"longitude", 13.4011}});

    backend.addUser(demoWorker(signIn.email.toStdString(), "Katrin", "Wegener", true), password);

    backend.seedMany(QStringLiteral("status"), {
                                                   status(0, "Angenommen", 0, "#ff1e88e5", 3),
                                                   status(1, "KVA angefragt", 1, "#fffb8c00", 5),
                                                   status(2, "KVA angenommen", 2, "#ff43a047", 2),
                                                   status(3, "In Reparatur", 5, "#ff8e24aa", 2),
                                                   status(4, "Fertig zur Abholung", 0, "#ff00897b", 7),
                                                   status(5, "Abgeholt", 0, "#ff757575", 0),
                                               });

    backend.seedMany(QStringLiteral("errors"), {
                                                   repairError(1, "Displaybruch", "Display gesprungen oder ohne Bild"),
                                                   repairError(2, "Akku schwach", "Akku hält keinen Tag mehr"),
                                                   repairError(3, "Ladebuchse defekt", "Lädt nur in bestimmter Lage"),
                                                   repairError(4, "Wasserschaden", "Gerät war nass geworden"),
                                               });

    const Json apple = {{"manufacturer_id", "1"}, {"name", "Apple"}, {"image_url", nullptr}};
    const Json samsung = {{"manufacturer_id", "2"}, {"name", "Samsung"}, {"image_url", nullptr}};
    backend.seedMany(
        QStringLiteral("devices"),
        {
            {{"device_id", "1"},
             {"group_name", "Smartphone"},
             {"manufacturer", apple},
             {"model", "iPhone 13"},
             {"tags", "Aktuell"},
             {"image_url", nullptr},
             {"error_prices", {errorPrice(1, 249.0, 209.24), errorPrice(2, 89.0, 74.79), errorPrice(3, 79.0, 66.39)}}},
            {{"device_id", "2"},
             {"group_name", "Smartphone"},
             {"manufacturer", samsung},
             {"model", "Galaxy S21"},
             {"tags", nullptr},
             {"image_url", nullptr},
             {"error_prices", {errorPrice(1, 229.0, 192.44), errorPrice(2, 79.0, 66.39)}}},
            {{"device_id", "3"},
             {"group_name", "Tablet"},
             {"manufacturer", apple},
             {"model", "iPad Air (5. Generation)"},
             {"tags", nullptr},
             {"image_url", nullptr},
             {"error_prices", {errorPrice(1, 299.0, 251.26), errorPrice(4, 149.0, 125.21)}}},
        });

    backend.seedMany(QStringLiteral("customers"),
                     {
                         customer("10001", "Jürgen", "Müller", "Invalidenstraße 43", "10115", "Berlin", "030 4412 8830",
                                  "j.mueller@example.de"),
                         customer("10002", "Sabine", "Koch", "Schönhauser Allee 8", "10119", "Berlin", "0171 5523 901",
                                  "sabine.koch@example.de"),
                         customer("10003", "Mehmet", "Yılmaz", "Brunnenstraße 71", "13355", "Berlin", "0157 3390 2214",
                                  "m.yilmaz@example.de"),
                     });

    const std::vector<Json> customers = backend.records(QStringLiteral("customers"));
    const std::vector<Json> devices = backend.records(QStringLiteral("devices"));
    const std::vector<Json> statuses = backend.records(QStringLiteral("status"));
    auto job = [&](const char *number, size_t customerAt, size_t deviceAt, size_t statusAt, const char *serial,
                   const char *notes, double sum, int daysAgo) {
        return Json{{"job_number", number},
                    {"branch_number", 1},
                    {"customer", customers.at(customerAt)},
                    {"device", devices.at(deviceAt)},
                    {"status", statuses.at(statusAt)},
                    {"serial_number", serial},
                    {"error_notes", notes},
                    {"notes", ""},
                    {"job_sum", sum},
                    {"created_at", isoDaysAgo(daysAgo, 10)},
                    {"updated_at", isoDaysAgo(daysAgo > 0 ? daysAgo - 1 : 0, 16)},
                    {"status_updated_at", isoDaysAgo(daysAgo > 0 ? daysAgo - 1 : 0, 16)},
                    {"history", Json::array()},
                    {"errors", Json::array()}};
    };
    backend.seedMany(QStringLiteral("jobs"),
                     {
                         job("120001", 0, 0, 3, "356712110934521", "Display nach Sturz gesprungen", 249.0, 4),
                         job("120002", 1, 1, 1, "R58N31ABCDE", "Akku entlädt sich sehr schnell", 79.0, 2),
                         job("120003", 2, 2, 0, "DMPXK2Q9LMN", "Nach Wasserkontakt kein Bild", 149.0, 0),
                     });

    for (const auto &[name, seeder] : seederRegistry())
        seeder(backend, signIn);
    spreadDemoOverYear(backend);
    return signIn;
}

DemoSeederRegistration::DemoSeederRegistration(const char *name, DemoSeeder seeder)
{
    seederRegistry().emplace(name, seeder);
}
