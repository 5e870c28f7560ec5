// Demo invoices in every state the invoice list tells apart (open, partly paid, paid, draft, cancelled,
// a business invoice) and the free pieces of the demo shop's stock parts that are not serial-numbered,
// so that the invoice editor can sell them.

#include <cmath>

#include <QDateTime>

#include "support/demo_data.h"
#include "support/test_backend.h"

namespace {

Json demoInvoiceTax()
{
    return {{"tax_id", "tax-19"}, {"tax_rate", 19.0}};
}

Json demoInvoiceLine(int index, const char *name, const char *partNumber, double count, double gross)
{
    return {{"name", name},
            {"description", ""},
            {"part_number", partNumber ? Json(partNumber) : Json(nullptr)},
            {"count", count},
            {"price_b2b_net", std::round(gross / 1.19 * 100) / 100},
            {"price_b2c_gross", gross},
            {"tax", demoInvoiceTax()},
            {"invoice_position_index", index},
            {"position_parts", Json::array()}};
}

Json demoInvoicePayment(const char *date, double amount, const char *method)
{
    return {{"date", date},
            {"amount", amount},
            {"payment_method", method},
            {"reference_domain", "MANUAL"},
            {"reference", nullptr}};
}

Json demoInvoice(const char *date, const char *customerNumber, Json positions, const char *status, bool b2b = false)
{
    return {{"invoice_number", ""},
            {"date", date},
            {"delivery_date", nullptr},
            {"customer_number", customerNumber},
            {"vat_id", nullptr},
            {"positions", std::move(positions)},
            {"sum_gross", 0},
            {"sum_net", 0},
            {"header", nullptr},
            {"footer", "Vielen Dank für Ihren Auftrag."},
            {"b2b", b2b},
            {"lexware_invoice_id", nullptr},
            {"status", status},
            {"payments", Json::array()},
            {"discount", 0},
            {"absolute", false},
            {"storno_date", nullptr},
            {"jobs", Json::array()}};
}

// The part as the till's demo seeds it.
Json demoPiecePart(const char *partNumber, const char *name, double gross, int stock)
{
    return {{"devices", Json::array()},
            {"part_number", partNumber},
            {"name", name},
            {"description", ""},
            {"is_favorite", false},
            {"storage", "Regal A"},
            {"quality", "Original"},
            {"price_b2c_gross", gross},
            {"price_b2b_net", std::round(gross / 1.19 * 100) / 100},
            {"tax", demoInvoiceTax()},
            {"warn_at", 2},
            {"service", false},
            {"use_fractions", false},
            {"use_serial", false},
            {"available_count", stock},
            {"part_status", 0},
            {"color", nullptr},
            {"hide_empty", false},
            {"sku", nullptr}};
}

Json demoPiece(const std::string &shortId, const Json &part)
{
    return {{"used", false},
            {"purchase_price", 2.0},
            {"short", shortId},
            {"part", part},
            {"part_number", part["part_number"]}};
}

} // namespace

MORVANTIS_DEMO_SEEDER(invoices, [](TestBackend &backend, const DemoSignIn &) {
    const QString invoices = QStringLiteral("invoices");
    const QDate today = QDate::currentDate();
    const auto day = [&](int daysAgo) {
        return QDateTime(today.addDays(-daysAgo), QTime(10, 30)).toUTC().toString(Qt::ISODateWithMs).toStdString();
    };
    const std::string d1 = day(21), d2 = day(14), d3 = day(9), d4 = day(5), d5 = day(2), d6 = day(1);

    backend.createRecord(invoices,
                         demoInvoice(d1.c_str(), "10014",
                                     Json::array({demoInvoiceLine(10, "Displaytausch iPhone 12", nullptr, 1, 129),
                                                  demoInvoiceLine(20, "Panzerglas iPhone 13", "GLS-IP13-PG", 1, 14.9)}),
                                     "open"));
    Json partly = demoInvoice(d2.c_str(), "10012",
                              Json::array({demoInvoiceLine(10, "Akkutausch Samsung S21", nullptr, 1, 119)}), "open");
    partly["payments"] = Json::array({demoInvoicePayment(d2.c_str(), 19, "Bar")});
    backend.createRecord(invoices, partly);
    Json paid = demoInvoice(d3.c_str(), "10013",
                            Json::array({demoInvoiceLine(10, "USB-C Kabel 1 m", "CBL-USBC-1M", 2, 9.99),
                                         demoInvoiceLine(20, "Diagnose", "SRV-DIAG-01", 1, 29)}),
                            "paid");
    paid["payments"] = Json::array({demoInvoicePayment(d3.c_str(), 48.98, "Karte")});
    backend.createRecord(invoices, paid);
    backend.createRecord(
        invoices, demoInvoice(d4.c_str(), "10010",
                              Json::array({demoInvoiceLine(10, "Wartungspauschale Diensthandys", nullptr, 4, 59.5),
                                           demoInvoiceLine(20, "Displayschutz Montage", nullptr, 4, 11.9)}),
                              "open", true));
    backend.createRecord(invoices, demoInvoice(d5.c_str(), "10011",
                                               Json::array({demoInvoiceLine(10, "Laptop Reinigung", nullptr, 3, 49)}),
                                               "draft", true));
    Json cancelled = demoInvoice(d6.c_str(), "10014",
                                 Json::array({demoInvoiceLine(10, "Kameramodul iPhone 11", nullptr, 1, 89)}), "open");
    Json stored = backend.createRecord(invoices, cancelled);
    backend.updateRecord(invoices, QString::fromStdString(stored["invoice_number"].get<std::string>()),
                         {{"status", "storno"}, {"storno_date", day(0)}});

    const Json cable = demoPiecePart("CBL-USBC-1M", "USB-C Kabel 1 m", 9.99, 12);
    for (int piece = 1; piece <= 12; ++piece)
        backend.seed(QStringLiteral("individual-parts"),
                     demoPiece("CBL" + std::to_string(10000 + piece).substr(1), cable));
    const Json glass = demoPiecePart("GLS-IP13-PG", "Panzerglas iPhone 13", 14.9, 8);
    for (int piece = 1; piece <= 8; ++piece)
        backend.seed(QStringLiteral("individual-parts"),
                     demoPiece("GLS" + std::to_string(10000 + piece).substr(1), glass));
})
