/*
 * Fills a test backend with enough records to measure lists and searches at the size of a big
 * shop. Customers, workers and appointments are computed from a running index, so a run repeats
 * the same names and numbers; only the dates follow the current week. The other collections are
 * multiplied from a record the backend already holds, so it needs its ordinary demo data first: a
 * collection without a fitting model gains nothing. Customers are built before jobs and invoices,
 * which point to them.
 */
#include "support/large_shop.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string>

#include <QDate>
#include <QDateTime>

#include "support/test_backend.h"

namespace {

// The generators pick from these tables by index modulo size, so adding or removing an entry gives
// most records after it a different name or address.
constexpr std::array largeShopSurnames{
    "Müller",  "Schmidt",  "Schneider", "Fischer", "Weber",    "Meyer",   "Wagner",  "Becker",     "Schulz", "Hoffmann",
    "Koch",    "Richter",  "Klein",     "Wolf",    "Schröder", "Neumann", "Schwarz", "Zimmermann", "Braun",  "Krüger",
    "Hofmann", "Hartmann", "Lange",     "Schmitt", "Werner",   "Krause",  "Meier",   "Lehmann",    "Schmid", "Schulze",
    "Maier",   "Köhler",   "Herrmann",  "König",   "Walter",   "Mayer",   "Huber",   "Kaiser",     "Fuchs",  "Peters"};
constexpr std::array largeShopFirstNames{"Anna",  "Jürgen", "Sabine", "Mehmet", "Lena",   "Thomas",   "Katharina",
                                         "Jonas", "Ayşe",   "Peter",  "Marie",  "Lukas",  "Sophie",   "Maximilian",
                                         "Emma",  "Paul",   "Hannah", "Felix",  "Leonie", "Alexander"};
constexpr std::array largeShopStreets{"Hauptstraße", "Schulstraße", "Gartenstraße", "Bahnhofstraße",
                                      "Dorfstraße",  "Bergstraße",  "Birkenweg",    "Lindenstraße",
                                      "Kirchstraße", "Waldstraße",  "Ringstraße",   "Friedrich-Ebert-Allee",
                                      "Am Markt",    "Mühlenweg",   "Rosenstraße",  "Schillerstraße"};
constexpr std::array largeShopCities{
    std::pair{"10115", "Berlin"},     std::pair{"20095", "Hamburg"},           std::pair{"80331", "München"},
    std::pair{"50667", "Köln"},       std::pair{"60311", "Frankfurt am Main"}, std::pair{"70173", "Stuttgart"},
    std::pair{"40213", "Düsseldorf"}, std::pair{"04109", "Leipzig"},           std::pair{"44135", "Dortmund"},
    std::pair{"45127", "Essen"}};

// Turns a name into the local part of a mail address. "Jürgen.Müller" becomes "Juergen.Mueller"
// and then "juergen.mueller".
std::string asciiMail(std::string text)
{
    // The keys are UTF-8 sequences of two bytes, apart from the space, hence strings and not
    // chars. A letter that is missing here stays in the address unchanged, so a new name with
    // another accent needs an entry.
    static const std::array<std::pair<std::string, std::string>, 8> umlauts{
        {{"ä", "ae"}, {"ö", "oe"}, {"ü", "ue"}, {"ß", "ss"}, {"Ü", "Ue"}, {"Ö", "Oe"}, {"ş", "s"}, {" ", "-"}}};
    for (const auto &[from, to] : umlauts) {
        // Searching resumes behind the inserted text, so a replacement is not scanned again.
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    }
    // Lowering works byte by byte and so comes after the umlauts are gone. The parameter is
    // unsigned char because std::tolower is undefined for negative values, which a plain char can
    // hold.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Different divisors keep the fields from repeating in step. Customer 9 is Peter Schmidt,
// Waldstraße 10, 50667 Köln, with the company "Schmidt Gebäudetechnik GmbH". Names recur after 280
// customers and whole mail addresses after 1400, so only the customer number identifies a record.
Json largeShopCustomer(int i)
{
    const std::string first = largeShopFirstNames[size_t(i) % largeShopFirstNames.size()];
    const std::string last = largeShopSurnames[size_t(i / 7) % largeShopSurnames.size()];
    const auto &[plz, city] = largeShopCities[size_t(i / 3) % largeShopCities.size()];
    // A firm keeps its contact's first and last name; only the person flag and the company differ.
    const bool firm = i % 9 == 0;
    // The number is stored as text, so a lookup has to compare it with a string. The telephone is
    // blank for every fourth customer and the mobile filled for every third, which yields all
    // combinations: customer 3 has both, customer 4 neither.
    Json customer{{"customer_number", std::to_string(largeShopFirstCustomer + i)},
                  {"category", "Kunde"},
                  {"person", !firm},
                  {"salutation", i % 2 == 0 ? "Frau" : "Herr"},
                  {"first_name", first},
                  {"last_name", last},
                  {"company", firm ? last + " Gebäudetechnik GmbH" : std::string()},
                  {"street", std::string(largeShopStreets[size_t(i) % largeShopStreets.size()]) + ' ' +
                                 std::to_string(1 + i % 180)},
                  {"plz", plz},
                  {"city", city},
                  {"telephone", i % 4 == 0 ? std::string() : "030 " + std::to_string(4400000 + i * 7)},
                  {"mobile", i % 3 == 0 ? "0171 " + std::to_string(5500000 + i * 13) : std::string()},
                  {"email", asciiMail(first + '.' + last) + std::to_string(i % 100) + "@example.de"},
                  {"tax_number", ""},
                  {"notice", ""}};
    // The key is absent from the other customers, not null, so readers meet both shapes.
    if (i % 11 == 0)
        customer["b2b_code"] = "12345678";
    return customer;
}

// This week's day (1 Monday .. 7 Sunday) at a clock time: local without a zone, as the calendar writes
// it, or in UTC, as the backend answers shifts.
std::string largeShopTime(int dayOfWeek, int hour, int minute, bool utc)
{
    // Counts from today back or forward to the wanted day: on a Wednesday (3), day 1 is two days
    // back. On a Sunday (7) it is six days back, so the week is the one ending today.
    const QDate today = QDate::currentDate();
    const QDateTime at(today.addDays(dayOfWeek - today.dayOfWeek()), QTime(hour, minute));
    return utc ? at.toUTC().toString(Qt::ISODateWithMs).toStdString() : at.toString(Qt::ISODate).toStdString();
}

// 50 workers beside the demo's four, each with a contract and a shift on each working day of this week.
void seedLargeShopWorkers(TestBackend &backend)
{
    // Collected over all workers and handed over in one call at the end, while the users are added
    // one by one.
    std::vector<Json> shifts;
    for (int worker = 0; worker < largeShopExtraWorkers; ++worker) {
        const std::string first = largeShopFirstNames[size_t(worker) % largeShopFirstNames.size()];
        const std::string last = largeShopSurnames[size_t(worker * 3) % largeShopSurnames.size()];
        // The index makes the address unique: first and last names repeat together after 40
        // workers, so workers 0 and 40 are both Anna Müller. The address links user, contract and
        // shifts.
        const std::string email = asciiMail(first + '.' + last) + std::to_string(worker) + "@handyklinik-mitte.de";
        const Json contract{{"work_contract_id", "wc-" + email},
                            {"user_email", email},
                            {"start_date", "2024-01-01T00:00:00.000Z"},
                            {"end_date", nullptr},
                            {"hours_per_week", 40},
                            {"payment_per_hour", 16.5},
                            {"allow_overtime", false},
                            {"vacation_days_per_year", 28},
                            {"notes", nullptr},
                            {"max_pause_minutes_per_day", nullptr}};
        backend.addUser(Json{{"email", email},
                             {"first_name", first},
                             {"last_name", last},
                             {"branch_number", 1},
                             {"admin", false},
                             {"blocked_statuses", Json::array()},
                             {"work_contracts", Json::array({contract})},
                             {"notification_categories_enabled", 0},
                             {"has_terminal_pin", true},
                             {"permissions", Json::object()}},
                        QStringLiteral("Werkstatt!2024"));
        for (int day = 1; day <= 5; ++day) {
            // Starts between 7 and 11 and ends eight hours later, at 19 at the latest, so a shift
            // stays within its day. Worker 0 starts at 8 on Monday, at 11 on Thursday and at 7 on
            // Friday.
            const int from = 7 + (worker + day) % 5;
            shifts.push_back(Json{{"scheduled_work_id", "large-s" + std::to_string(worker) + '-' + std::to_string(day)},
                                  {"user_email", email},
                                  {"start_time", largeShopTime(day, from, 0, true)},
                                  {"end_time", largeShopTime(day, from + 8, 0, true)},
                                  {"remote", false}});
        }
    }
    backend.seedMany(QStringLiteral("scheduled-work"), shifts);
}

// 300 appointments this week, 50 on each day from Monday to Saturday, between 8 and 18 o'clock.
void seedLargeShopAppointments(TestBackend &backend)
{
    static const std::array categories{"JOB", "MANUAL", "PUBLIC"};
    std::vector<Json> appointments;
    for (int i = 0; i < largeShopWeeklyAppointments; ++i) {
        // Whole division puts 0 to 49 on Monday and 250 to 299 on Saturday. A count above 350
        // would run into the next week.
        const int day = 1 + i / 50;
        // Spreads 50 appointments over 40 quarter hours, so every fourth quarter gets two.
        // Multiplying first matters, as 40 / 50 alone is 0. Appointment 123 is number 23 on
        // Wednesday: quarter 18, so 12:30. The last start is 17:45, and with an hour each, five
        // overlap from 8:45 on.
        const int quarter = (i % 50) * 40 / 50; // of the ten hours from 8 o'clock
        const int hour = 8 + quarter / 4;
        const int minute = quarter % 4 * 15;
        appointments.push_back(
            Json{{"calendar_event_id", "large-" + std::to_string(i)},
                 {"title", "Termin " + std::string(largeShopSurnames[size_t(i) % largeShopSurnames.size()])},
                 {"description", ""},
                 {"email", ""},
                 {"category", categories[size_t(i) % categories.size()]},
                 {"confirmed", i % 5 != 0},
                 {"start_time", largeShopTime(day, hour, minute, false)},
                 {"end_time", largeShopTime(day, hour + 1, minute, false)},
                 {"branch_number", 1}});
    }
    backend.seedMany(QStringLiteral("calendar-events"), appointments);
}

} // namespace

// Multiplies the first record that fits, numbering the copies from first upwards: 500000 and a
// count of 3 give 500000 to 500002. Returns false and stores nothing if no record fits. The ids
// are not checked against those already held, so the caller picks a free range; the count must not
// be negative.
bool seedRecordCopies(TestBackend &backend, const QString &collection, const char *idKey, qint64 first, int count,
                      const std::function<bool(const Json &)> &fits, const std::function<void(Json &, int)> &vary)
{
    const std::vector<Json> &held = backend.recordsInPlace(collection);
    // An empty fits accepts the first record; calling an empty std::function would throw.
    const auto found =
        std::find_if(held.cbegin(), held.cend(), [&](const Json &record) { return !fits || fits(record); });
    if (found == held.cend())
        return false;
    const Json model = *found;
    // Asks for the key first, because operator[] on a const Json must not be given a missing one.
    // The copies keep the kind of id the model has, since a number and a text never compare equal
    // in JSON; without an id in the model they get text.
    const bool numeric = model.contains(idKey) && model[idKey].is_number();
    std::vector<Json> copies;
    copies.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        Json copy = model;
        copy[idKey] = numeric ? Json(first + i) : Json(std::to_string(first + i));
        // Runs after the id is set, so it sees the finished copy and could even replace the id.
        if (vary)
            vary(copy, i);
        copies.push_back(std::move(copy));
    }
    // One call for all copies, also with a count of 0, which still returns true.
    backend.seedMany(collection, copies);
    return true;
}

void seedLargeShop(TestBackend &backend)
{
    std::vector<Json> customers;
    customers.reserve(largeShopRecordCount);
    for (int i = 0; i < largeShopRecordCount; ++i)
        customers.push_back(largeShopCustomer(i));
    backend.seedMany(QStringLiteral("customers"), customers);

    // Builds a filter for records where the key is missing or null, so that all copies of a job
    // are still open and all copies of a device unsold. The inner lambda keeps only the pointer,
    // which is fine for the string literals passed here.
    const auto open = [](const char *key) {
        return [key](const Json &record) {
            return !record.contains(key) || record[key].is_null();
        };
    };
    // Each job and invoice is one of the customers, so that a search for a name finds those too.
    const auto customerOf = [&customers](int i) -> const Json & {
        // Steps through the customers by 37: job 1 gets customer 37, job 2 customer 74, wrapping
        // at the end. As 37 is prime, each customer is used once before one repeats, unless their
        // count is a multiple of 37. The cast comes first so that the product is computed in
        // size_t and not in int.
        return customers[size_t(i) * 37 % customers.size()];
    };
    // A job carries the whole customer record, an invoice below only the number. Both use the same
    // index, so job 500001 and invoice 500001 belong to the same customer.
    seedRecordCopies(backend, QStringLiteral("jobs"), "job_number", 500000, largeShopRecordCount, open("closed_at"),
                     [&](Json &job, int i) { job["customer"] = customerOf(i); });
    seedRecordCopies(backend, QStringLiteral("parts"), "part_number", 500000, largeShopRecordCount);
    seedRecordCopies(backend, QStringLiteral("invoices"), "invoice_number", 500000, largeShopRecordCount, {},
                     [&](Json &invoice, int i) { invoice["customer_number"] = customerOf(i)["customer_number"]; });
    seedRecordCopies(backend, QStringLiteral("bought-devices"), "bought_device_id", 500000, largeShopRecordCount,
                     open("sold_device"));
    seedRecordCopies(backend, QStringLiteral("loaners"), "loaner_id", 500000, largeShopRecordCount);
    // Workers and appointments use nothing built above. An appointment has a surname in its title
    // but no customer number, so a name search can find it without any link to a customer.
    seedLargeShopWorkers(backend);
    seedLargeShopAppointments(backend);
}
