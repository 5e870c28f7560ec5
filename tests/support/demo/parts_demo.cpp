// The stock's demo records: products with devices, two supplier deliveries with their scanned notes
// (served as PDFs without sign-in, as the backend's storage does), serial-numbered pieces of which
// some were built into a job or billed, a product out of stock and a hidden one.

#include <cmath>

#include "support/demo_data.h"
#include "support/test_backend.h"

namespace {

Json partsDemoDevice(const char *id, const char *maker, const char *makerId, const char *model)
{
    return {{"device_id", id},
            {"group_name", "Smartphone"},
            {"manufacturer", {{"manufacturer_id", makerId}, {"name", maker}, {"image_url", nullptr}}},
            {"model", model},
            {"tags", nullptr},
            {"image_url", nullptr},
            {"error_prices", Json::array()}};
}

Json partsDemoPart(const char *number, const char *name, const char *quality, Json color, double net, int stock,
                   bool serial, Json devices, int status, bool hidden = false)
{
    return {{"devices", std::move(devices)},
            {"part_number", number},
            {"name", name},
            {"description", ""},
            {"is_favorite", false},
            {"storage", "Regal B2"},
            {"quality", quality},
            {"price_b2c_gross", std::round(net * 1.19 * 100) / 100 + 20},
            {"price_b2b_net", net},
            {"tax", {{"tax_id", "tax-19"}, {"tax_rate", 19.0}}},
            {"warn_at", 2},
            {"service", false},
            {"use_fractions", false},
            {"use_serial", serial},
            {"available_count", stock},
            {"part_status", status},
            {"color", std::move(color)},
            {"hide_empty", hidden},
            {"sku", nullptr}};
}

Json partsDemoNote(const TestBackend &backend, const char *number, const char *supplier, const char *ordered,
                   const char *delivered, bool pdf)
{
    const std::string file = std::string("lieferschein-") + number + ".pdf";
    return {{"part_delivery_note_number", number},
            {"supplier", supplier},
            {"ordered_on", ordered},
            {"delivered_on", delivered},
            {"pdf_file", pdf ? Json(file) : Json(nullptr)},
            {"pdf_file_url", pdf ? Json(backend.baseUrl().toStdString() + "/demo-files/" + file) : Json(nullptr)}};
}

} // namespace

MORVANTIS_DEMO_SEEDER(parts, [](TestBackend &backend, const DemoSignIn &signIn) {
    // Products carry a rate of the shop; the goods-in dialogs offer the shop's rates.
    const auto shop = backend.record(QStringLiteral("shops"), QString::number(signIn.shopNumber));
    if (shop && shop->value("tax_rates", Json::array()).empty())
        backend.updateRecord(QStringLiteral("shops"), QString::number(signIn.shopNumber),
                             {{"tax_rates", Json::array({{{"tax_id", "tax-19"}, {"tax_rate", 19.0}},
                                                         {{"tax_id", "tax-7"}, {"tax_rate", 7.0}}})}});
    backend.addPublicPath(QStringLiteral("/demo-files/"));
    backend.route("GET", QStringLiteral("/demo-files/:name"),
                  [](const BackendRequest &request) {
                      const QString name = request.params.value(QStringLiteral("name"));
                      return BackendResponse::pdf(TestBackend::minimalPdf(QStringLiteral("Lieferschein ") + name),
                                                  name);
                  },
                  {.requiresAuth = false});

    const Json iphone = partsDemoDevice("1", "Apple", "1", "iPhone 13");
    const Json galaxy = partsDemoDevice("2", "Samsung", "2", "Galaxy S21");
    const Json display = partsDemoPart("DIS-APP-IPHONE13-PRE-SCHW", "Display", "Premium", "Schwarz", 89.0, 3, true,
                                       Json::array({iphone}), 0);
    const Json battery =
        partsDemoPart("AKK-SAM-GALAXYS21-ORI", "Akku", "Original", nullptr, 24.5, 1, true, Json::array({galaxy}), 1);
    const Json cover = partsDemoPart("BAC-APP-IPHONE13-ORI-BLAU", "Backcover", "Original", "Blau", 19.0, 0, false,
                                     Json::array({iphone}), 2);
    const Json screws = partsDemoPart("SCH-APP-IPHONE13-STA", "Schraubenset", "Standard", nullptr, 2.5, 40, false,
                                      Json::array({iphone}), 0);
    backend.seedMany(QStringLiteral("parts"), {display, battery, cover,
                                               partsDemoPart("KAM-SAM-GALAXYS21-PRE", "Kamera", "Premium", nullptr,
                                                             35.0, 0, true, Json::array({galaxy}), 2, true),
                                               screws});

    const Json north = partsDemoNote(backend, "LS-2025-0412", "Ersatzteil Nord GmbH", "2025-04-10T08:00:00.000Z",
                                     "2025-04-12T09:30:00.000Z", true);
    const Json south = partsDemoNote(backend, "LS-2025-0520", "Mobilparts Süd KG", "2025-05-18T08:00:00.000Z",
                                     "2025-05-20T11:00:00.000Z", false);
    backend.seedMany(QStringLiteral("part-delivery-notes"), {north, south});

    struct Piece {
        const char *shortId;
        const Json &part;
        const Json &note;
        double price;
        bool used;
        Json job;
        Json invoice;
    };
    const Piece pieces[] = {
        {"DIS00001", display, north, 61.0, false, nullptr, nullptr},
        {"DIS00002", display, north, 61.0, false, nullptr, nullptr},
        {"DIS00003", display, north, 61.0, false, nullptr, nullptr},
        {"DIS00004", display, north, 61.0, true, "1002", nullptr},
        {"DIS00005", display, north, 61.0, true, nullptr, "RE-2025-0031"},
        {"AKK00001", battery, south, 14.2, false, nullptr, nullptr},
        {"AKK00002", battery, south, 14.2, true, "1001", "RE-2025-0030"},
    };
    int id = 1;
    for (const Piece &piece : pieces) {
        Json part = piece.part;
        backend.seed(QStringLiteral("individual-parts"),
                     {{"individual_part_id", "demo-ip-" + std::to_string(id++)},
                      {"used", piece.used},
                      {"purchase_price", piece.price},
                      {"short", piece.shortId},
                      {"part", part},
                      {"part_number", part["part_number"]},
                      {"delivery_note", piece.note},
                      {"delivery_note_number", piece.note["part_delivery_note_number"]},
                      {"job_number", piece.job},
                      {"invoice_number", piece.invoice}});
    }
    // Goods without serial numbers are counted piece by piece too, taken from older stock without a
    // delivery note; the till sells such pieces.
    for (int i = 1; i <= screws["available_count"].get<int>(); ++i) {
        backend.seed(QStringLiteral("individual-parts"),
                     {{"individual_part_id", "demo-ip-" + std::to_string(id++)},
                      {"used", false},
                      {"purchase_price", 0.8},
                      {"short", "SCH" + QString::number(i).rightJustified(5, u'0').toStdString()},
                      {"part", screws},
                      {"part_number", screws["part_number"]},
                      {"delivery_note", nullptr},
                      {"delivery_note_number", nullptr},
                      {"job_number", nullptr},
                      {"invoice_number", nullptr}});
    }
})
