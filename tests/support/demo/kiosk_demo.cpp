// Devices for the self check-in kiosk: phones narrowed by two tag levels (series, then model line),
// each with priced faults, and one fault switched off for a model. The business customer for the
// kiosk's B2B login is the agency of the customers' demo (its access code is 45127836).

#include "support/demo_data.h"
#include "support/test_backend.h"

namespace {

Json kioskDemoPrice(int index, const char *name, const char *description, double gross, double net, bool enabled = true)
{
    return {{"error", {{"error_index", index}, {"name", name}, {"description", description}}},
            {"price_b2c", gross},
            {"price_b2b", net},
            {"enabled", enabled}};
}

// The prices come as a list, not as one JSON value: braces around a single value make a list of it with
// one compiler and a copy of the value with another.
Json kioskDemoDevice(const char *id, const char *model, const char *tags, std::vector<Json> prices)
{
    return {{"device_id", id},
            {"group_name", "Smartphone"},
            {"manufacturer", {{"manufacturer_id", "1"}, {"name", "Apple"}, {"image_url", nullptr}}},
            {"model", model},
            {"tags", tags},
            {"image_url", nullptr},
            {"error_prices", Json(std::move(prices))}};
}

} // namespace

MORVANTIS_DEMO_SEEDER(kiosk, [](TestBackend &backend, const DemoSignIn &) {
    const auto display = [](double gross, double net) {
        return kioskDemoPrice(1, "Displaybruch", "Display gesprungen oder ohne Bild", gross, net);
    };
    const auto battery = [](double gross, double net) {
        return kioskDemoPrice(2, "Akku schwach", "Akku hält keinen Tag mehr", gross, net);
    };
    backend.seedMany(
        QStringLiteral("devices"),
        {
            kioskDemoDevice("k1", "iPhone 15 Pro", "iPhone 15, Pro",
                            {display(49.90, 41.93), battery(80.0, 67.23),
                             kioskDemoPrice(4, "Wasserschaden", "Gerät war nass geworden", 149.0, 125.21, false)}),
            kioskDemoDevice("k2", "iPhone 15 Pro Max", "iPhone 15, Pro Max",
                            {display(379.0, 318.49), battery(99.0, 83.19)}),
            kioskDemoDevice("k3", "iPhone 15", "iPhone 15", {display(299.0, 251.26), battery(89.0, 74.79)}),
            kioskDemoDevice("k4", "iPhone 14 Plus", "iPhone 14, Plus", {display(259.0, 217.65)}),
        });
})
