// The till's demo records: a TSS for the demo branch and a few stocked parts to sell, one with
// serial-numbered pieces and one service. A workstation registers itself as a till through the till
// editor, so no till is seeded.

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
    seedTillTss(backend, QStringLiteral("tss-mitte"));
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
