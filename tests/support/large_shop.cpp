#include "support/large_shop.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string>

#include "support/test_backend.h"

namespace {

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

std::string asciiMail(std::string text)
{
    static const std::array<std::pair<std::string, std::string>, 8> umlauts{
        {{"ä", "ae"}, {"ö", "oe"}, {"ü", "ue"}, {"ß", "ss"}, {"Ü", "Ue"}, {"Ö", "Oe"}, {"ş", "s"}, {" ", "-"}}};
    for (const auto &[from, to] : umlauts) {
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    }
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

Json largeShopCustomer(int i)
{
    const std::string first = largeShopFirstNames[size_t(i) % largeShopFirstNames.size()];
    const std::string last = largeShopSurnames[size_t(i / 7) % largeShopSurnames.size()];
    const auto &[plz, city] = largeShopCities[size_t(i / 3) % largeShopCities.size()];
    const bool firm = i % 9 == 0;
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
    if (i % 11 == 0)
        customer["b2b_code"] = "12345678";
    return customer;
}

// `largeShopRecordCount` copies of the collection's first record that `fits`, numbered from `first` up;
// `vary` changes each copy further. Nothing when the collection has no such record.
void seedLargeShopCopies(TestBackend &backend, const QString &collection, const char *idKey, qint64 first,
                         const std::function<bool(const Json &)> &fits = {},
                         const std::function<void(Json &, int)> &vary = {})
{
    const std::vector<Json> &held = backend.recordsInPlace(collection);
    const auto found =
        std::find_if(held.cbegin(), held.cend(), [&](const Json &record) { return !fits || fits(record); });
    if (found == held.cend())
        return;
    const Json model = *found;
    const bool numeric = model.contains(idKey) && model[idKey].is_number();
    std::vector<Json> copies;
    copies.reserve(largeShopRecordCount);
    for (int i = 0; i < largeShopRecordCount; ++i) {
        Json copy = model;
        copy[idKey] = numeric ? Json(first + i) : Json(std::to_string(first + i));
        if (vary)
            vary(copy, i);
        copies.push_back(std::move(copy));
    }
    backend.seedMany(collection, copies);
}

} // namespace

void seedLargeShop(TestBackend &backend)
{
    std::vector<Json> customers;
    customers.reserve(largeShopRecordCount);
    for (int i = 0; i < largeShopRecordCount; ++i)
        customers.push_back(largeShopCustomer(i));
    backend.seedMany(QStringLiteral("customers"), customers);

    const auto open = [](const char *key) {
        return [key](const Json &record) {
            return !record.contains(key) || record[key].is_null();
        };
    };
    // Each job and invoice is one of the customers, so that a search for a name finds those too.
    const auto customerOf = [&customers](int i) -> const Json & {
        return customers[size_t(i) * 37 % customers.size()];
    };
    seedLargeShopCopies(backend, QStringLiteral("jobs"), "job_number", 500000, open("closed_at"),
                        [&](Json &job, int i) { job["customer"] = customerOf(i); });
    seedLargeShopCopies(backend, QStringLiteral("parts"), "part_number", 500000);
    seedLargeShopCopies(backend, QStringLiteral("invoices"), "invoice_number", 500000, {},
                        [&](Json &invoice, int i) { invoice["customer_number"] = customerOf(i)["customer_number"]; });
    seedLargeShopCopies(backend, QStringLiteral("bought-devices"), "bought_device_id", 500000, open("sold_device"));
    seedLargeShopCopies(backend, QStringLiteral("loaners"), "loaner_id", 500000);
}
