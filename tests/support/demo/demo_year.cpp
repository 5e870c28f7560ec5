// The demo shop's year: customers and jobs get creation dates spread from the first of January to
// today, and the year's statistics document is computed from the demo records as the backend computes
// it, at each request, so that the dashboard's figures and charts show the shop's year. Also the demo's PINs, for the
// test backend's start-up output.

#include <algorithm>
#include <cmath>
#include <map>

#include <QDateTime>
#include <QTimeZone>

#include "support/demo_data.h"
#include "support/test_backend.h"

namespace {

// The `index`-th of `count` moments spread evenly from the first of January to today, at 10:00 local time.
QDateTime demoYearMoment(size_t index, size_t count)
{
    const QDate today = QDate::currentDate();
    const QDate first(today.year(), 1, 1);
    const qint64 span = first.daysTo(today);
    const qint64 offset = count > 1 ? span * qint64(index) / qint64(count - 1) : span;
    return QDateTime(first.addDays(offset), QTime(10, 0), QTimeZone::systemTimeZone());
}

std::string demoYearIso(const QDateTime &moment)
{
    return moment.toUTC().toString(Qt::ISODateWithMs).toStdString();
}

QDateTime demoYearParsed(const Json &record, const char *key)
{
    const auto it = record.find(key);
    if (it == record.end() || !it->is_string())
        return {};
    return QDateTime::fromString(QString::fromStdString(it->get<std::string>()), Qt::ISODateWithMs);
}

// Month (1 to 12) of a moment in this year, 0 for any other year or none.
int demoYearMonth(const QDateTime &moment)
{
    if (!moment.isValid())
        return 0;
    const QDate local = moment.toLocalTime().date();
    return local.year() == QDate::currentDate().year() ? local.month() : 0;
}

Json demoYearMonthly(const std::map<int, double> &perMonth, const char *key, bool amount)
{
    Json list = Json::array();
    for (const auto &[month, value] : perMonth) {
        if (amount)
            list.push_back({{"month", month}, {key, std::round(value * 100) / 100}});
        else
            list.push_back({{"month", month}, {key, int(value)}});
    }
    return list;
}

template <typename Key>
Json demoYearRanking(const std::map<Key, int> &counts, const char *nameKey, const char *countKey)
{
    std::vector<std::pair<Key, int>> sorted(counts.begin(), counts.end());
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    Json list = Json::array();
    for (const auto &[name, count] : sorted)
        list.push_back({{nameKey, name}, {countKey, count}});
    return list;
}

Json demoYearStatistics(const TestBackend &backend)
{
    std::map<int, double> newCustomers, newJobs, realizedJobs, income;
    std::map<std::string, int> zips, errors, manufacturers;
    std::map<std::string, int> repairsByUser;
    for (const Json &customer : backend.records(QStringLiteral("customers"))) {
        if (const int month = demoYearMonth(demoYearParsed(customer, "created_at")))
            newCustomers[month] += 1;
        if (customer.contains("plz") && customer["plz"].is_string() && !customer["plz"].get<std::string>().empty())
            zips[customer["plz"].get<std::string>()] += 1;
    }
    for (const Json &job : backend.records(QStringLiteral("jobs"))) {
        if (const int month = demoYearMonth(demoYearParsed(job, "created_at")))
            newJobs[month] += 1;
        const int closedMonth = demoYearMonth(demoYearParsed(job, "closed_at"));
        if (closedMonth == 0)
            continue;
        realizedJobs[closedMonth] += 1;
        if (job.contains("errors") && job["errors"].is_array())
            for (const Json &error : job["errors"])
                if (error.contains("name") && error["name"].is_string())
                    errors[error["name"].get<std::string>()] += 1;
        if (job.contains("device") && job["device"].is_object() && job["device"].contains("manufacturer") &&
            job["device"]["manufacturer"].is_object())
            manufacturers[job["device"]["manufacturer"].value("name", std::string())] += 1;
        if (job.contains("user") && job["user"].is_object())
            repairsByUser[job["user"].value("email", std::string())] += 1;
    }
    int openCount = 0;
    double openSum = 0;
    for (const Json &invoice : backend.records(QStringLiteral("invoices"))) {
        double paid = 0;
        if (invoice.contains("payments") && invoice["payments"].is_array())
            for (const Json &payment : invoice["payments"]) {
                const double amount = payment.value("amount", 0.0);
                paid += amount;
                if (const int month = demoYearMonth(demoYearParsed(payment, "date")))
                    income[month] += amount;
            }
        // Open as the invoice list shows it: every invoice that is neither paid nor cancelled.
        const std::string status = invoice.value("status", std::string());
        if (status != "paid" && status != "storno") {
            double gross = invoice.value("sum_gross", 0.0);
            if (gross <= 0 && invoice.contains("positions") && invoice["positions"].is_array())
                for (const Json &position : invoice["positions"])
                    gross += position.value("count", 0.0) * position.value("price_b2c_gross", 0.0);
            ++openCount;
            openSum += std::max(0.0, gross - paid);
        }
    }
    Json userStats = Json::array();
    for (const Json &user : backend.records(QStringLiteral("users"))) {
        const auto found = repairsByUser.find(user.value("email", std::string()));
        if (found != repairsByUser.end())
            userStats.push_back({{"user", user}, {"repairs", found->second}});
    }
    manufacturers.erase(std::string());
    return {{"year", QDate::currentDate().year()},
            {"user_stats", userStats},
            {"monthly_customer_counts", demoYearMonthly(newCustomers, "new_customer_count", false)},
            {"monthly_job_counts", demoYearMonthly(newJobs, "new_job_count", false)},
            {"monthly_realized_counts", demoYearMonthly(realizedJobs, "repaired_job_count", false)},
            {"monthly_income", demoYearMonthly(income, "total_income", true)},
            {"open_invoices_count", Json::array({{{"open_invoices_count", openCount}}})},
            {"open_invoices_sum", Json::array({{{"open_invoices_sum", std::round(openSum * 100) / 100}}})},
            {"warning_parts_count", Json::array({{{"warning_parts_count", 0}}})},
            {"most_common_errors", demoYearRanking(errors, "name", "repair_count")},
            {"most_common_zips", demoYearRanking(zips, "plz", "customer_count")},
            {"most_common_manufacturers", demoYearRanking(manufacturers, "manufacturer", "repair_count")}};
}

} // namespace

void spreadDemoOverYear(TestBackend &backend)
{
    // Customers came one after the other over the year, in the order of their numbers.
    const std::vector<Json> customers = backend.records(QStringLiteral("customers"));
    for (size_t i = 0; i < customers.size(); ++i) {
        if (customers[i].contains("created_at"))
            continue;
        backend.updateRecord(QStringLiteral("customers"),
                             QString::fromStdString(customers[i].value("customer_number", std::string())),
                             {{"created_at", demoYearIso(demoYearMoment(i, customers.size()))}});
    }
    // A job came in on its day of the year, but never after it was last changed.
    const std::vector<Json> jobs = backend.records(QStringLiteral("jobs"));
    for (size_t i = 0; i < jobs.size(); ++i) {
        const QDateTime created = demoYearParsed(jobs[i], "created_at");
        const QDateTime spread = demoYearMoment(i, jobs.size());
        if (created.isValid() && spread >= created)
            continue;
        backend.updateRecord(QStringLiteral("jobs"), QString::fromStdString(jobs[i].value("job_number", std::string())),
                             {{"created_at", demoYearIso(spread)}});
    }
    const std::vector<Json> documents = backend.records(QStringLiteral("statistics"));
    const bool seeded = std::any_of(documents.begin(), documents.end(), [](const Json &document) {
        return document.value("year", 0) == QDate::currentDate().year();
    });
    if (seeded)
        return;
    // The year's document is computed from the records at each request, as a backend computes it, so
    // that its figures follow the invoices, jobs and customers made while the demo runs. The demo shop
    // has no earlier years.
    backend.route("GET", QStringLiteral("/statistics"), [&backend](const BackendRequest &request) {
        const QString year = request.queryValue(QStringLiteral("year"));
        const bool thisYear = year.isEmpty() || year == QString::number(QDate::currentDate().year());
        return BackendResponse::json(thisYear ? demoYearStatistics(backend) : Json::object());
    });
}

QStringList demoPinLines(const TestBackend &backend, const DemoSignIn &signIn)
{
    QStringList lines;
    const std::optional<Json> shop = backend.record(QStringLiteral("shops"), QString::number(signIn.shopNumber));
    const Json details = shop ? shop->value("shop_details", Json()) : Json();
    if (details.is_object() && details.contains("kiosk_pin") && details["kiosk_pin"].is_number_integer())
        lines << QStringLiteral("  Kiosk and signature station (\"Unterschriftenpad\"), to leave: %1")
                     .arg(details["kiosk_pin"].get<int>());
    const std::optional<Json> exitPin = backend.record(QStringLiteral("terminal-exit-pin"), QStringLiteral("shop"));
    lines << (exitPin ? QStringLiteral("  Stamping terminal (\"Stempel-Terminal\"), to leave or change its branch: %1")
                            .arg(QString::fromStdString(exitPin->value("pin", std::string())))
                      : QStringLiteral("  Stamping terminal (\"Stempel-Terminal\"): no PIN of its own yet; opened by "
                                       "an administrator, it asks for one (4 to 8 digits) before first use and then "
                                       "for that PIN to leave or change its branch"));
    std::map<std::string, QStringList> workersByPin;
    for (const Json &pin : backend.records(QStringLiteral("terminal-pins")))
        workersByPin[pin.value("pin", std::string())] << QString::fromStdString(pin.value("id", std::string()));
    for (const auto &[pin, workers] : workersByPin) {
        QString shown = workers.mid(0, 3).join(QStringLiteral(", "));
        if (workers.size() > 3)
            shown += QStringLiteral(" and %1 more").arg(workers.size() - 3);
        lines << QStringLiteral("  Stamping PIN %1: %2").arg(QString::fromStdString(pin), shown);
    }
    return lines;
}
