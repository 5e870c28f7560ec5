// The till's demo records: a TSS for the demo branch and a few stocked parts to sell, one with
// serial-numbered pieces and one service. A workstation registers itself as a till through the till
// editor, so the only till seeded is a deactivated one of another workstation, for the till list.

#include <cmath>

#include "support/demo_data.h"
#include "support/routes/till_routes.h"
#include "support/test_backend.h"

namespace {

Json tillDemoPart(const char *number, const char *name, double gross, int stock, bool serial, bool service,
                  bool favorite)
{
    return {{"devices", Json::array()},
            {"part_number", number},
            {"name", name},
            {"description", ""},
            {"is_favorite", favorite},
            {"storage", "Regal A"},
            {"quality", "Original"},
            {"price_b2c_gross", gross},
            {"price_b2b_net", std::round(gross / 1.19 * 100) / 100},
            {"tax", {{"tax_id", "tax-19"}, {"tax_rate", 19.0}}},
            {"warn_at", 2},
            {"service", service},
            {"use_fractions", false},
            {"use_serial", serial},
            {"available_count", stock},
            {"part_status", 0},
            {"color", nullptr},
            {"hide_empty", false},
            {"sku", nullptr}};
}

} // namespace

MORVANTIS_DEMO_SEEDER(till, [](TestBackend &backend, const DemoSignIn &) {
    const Json tss = seedTillTss(backend, QStringLiteral("tss-mitte"));
    backend.seed(QStringLiteral("cash-register-clients"), {{"cash_register_id", "kasse-lager"},
                                                           {"tss_id", tss["tss_id"]},
                                                           {"tss", tss},
                                                           {"revoked_at", "2025-03-05T09:30:00.000Z"},
                                                           {"revoked_reason", "Gerät ausgemustert"},
                                                           {"printer_address", "192.168.1.60"},
                                                           {"printer_port", 9100},
                                                           {"zvt_address", nullptr},
                                                           {"zvt_port", nullptr},
                                                           {"name", "Kasse Lager"},
                                                           {"fiskaly_client_id", "fc-kasse-lager"},
                                                           {"device_identifier", "demo-lager-pc"},
                                                           {"serial_number", "SN-KASSE-LAGER"},
                                                           {"device_public_key", ""},
                                                           {"created_at", "2025-01-10T08:00:00.000Z"}});
    const Json display = tillDemoPart("DSP-IP13-OR", "Display iPhone 13", 149.0, 3, true, false, true);
    const Json cable = tillDemoPart("CBL-USBC-1M", "USB-C Kabel 1 m", 9.99, 12, false, false, true);
    const Json glass = tillDemoPart("GLS-IP13-PG", "Panzerglas iPhone 13", 14.9, 8, false, false, false);
    backend.seedMany(QStringLiteral("parts"),
                     {cable, glass, display, tillDemoPart("SRV-DIAG-01", "Diagnose", 29.0, 0, false, true, false)});
    // Parts without serial numbers are still counted piece by piece; a sale takes its pieces.
    for (const auto &[part, prefix] : {std::pair{cable, "CBL"}, std::pair{glass, "GLS"}}) {
        for (int i = 1; i <= part["available_count"].get<int>(); ++i) {
            const QString shortId = QLatin1String(prefix) + QString::number(i).rightJustified(5, u'0');
            Json piece = Json::object();
            piece["used"] = false;
            piece["purchase_price"] = 2.0;
            piece["short"] = shortId.toStdString();
            piece["part"] = part;
            piece["part_number"] = part["part_number"];
            backend.seed(QStringLiteral("individual-parts"), piece);
        }
    }
    for (const char *shortId : {"DSP00001", "DSP00002", "DSP00003"}) {
        backend.seed(QStringLiteral("individual-parts"), {{"used", false},
                                                          {"purchase_price", 80.0},
                                                          {"short", shortId},
                                                          {"part", display},
                                                          {"part_number", "DSP-IP13-OR"}});
    }

    // A second-hand device for the till's "Gebrauchte Geräte" tab.
    const std::vector<Json> devices = backend.records(QStringLiteral("devices"));
    const std::vector<Json> customers = backend.records(QStringLiteral("customers"));
    if (!devices.empty() && !customers.empty()) {
        const Json &seller = customers.front();
        backend.seed(QStringLiteral("bought-devices"),
                     {{"bought_device_id", "bd-demo-1"},
                      {"seller_customer_number",
                       seller.value("customer_number", Json("")).is_string() ? seller["customer_number"] : Json("")},
                      {"id_type", "Personalausweis"},
                      {"id_number", "L01X00T47"},
                      {"device_id", devices.front().value("device_id", Json(""))},
                      {"imei", "356789104512347"},
                      {"purchase_price", 180.0},
                      {"is_b2b", false},
                      {"payment_method", "Barzahlung"},
                      {"seller", seller},
                      {"device", devices.front()},
                      {"device_images", Json::array()},
                      {"checklist", Json::array()},
                      {"sold_device", nullptr},
                      {"projected_sale_price", 329.0},
                      {"sale_notes", "Akku 91 %, leichte Gebrauchsspuren"},
                      {"used_device", true}});
    }
})
