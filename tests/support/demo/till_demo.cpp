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
    backend.seedMany(QStringLiteral("parts"),
                     {tillDemoPart("CBL-USBC-1M", "USB-C Kabel 1 m", 9.99, 12, false, false, true),
                      tillDemoPart("GLS-IP13-PG", "Panzerglas iPhone 13", 14.9, 8, false, false, false), display,
                      tillDemoPart("SRV-DIAG-01", "Diagnose", 29.0, 0, false, true, false)});
    for (const char *shortId : {"DSP00001", "DSP00002", "DSP00003"}) {
        backend.seed(QStringLiteral("individual-parts"), {{"used", false},
                                                          {"purchase_price", 80.0},
                                                          {"short", shortId},
                                                          {"part", display},
                                                          {"part_number", "DSP-IP13-OR"}});
    }
})
