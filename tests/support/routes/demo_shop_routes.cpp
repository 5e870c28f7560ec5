// The demo shop as the program reads it: the backend stores every shop with its settings, so the
// seeded demo shop gets the defaults of a new shop before the program asks for it.

#include "support/routes/demo_shop_routes.h"

#include <QCoreApplication>
#include <QTimer>

#include "support/test_backend.h"

namespace {

const Json &newShopSettings()
{
    static const Json settings = {
        {"show_imei_label", false}, {"advanced_kva", false},  {"kva_cost", 0.0}, {"enable_external_kiosk", false},
        {"force_pin_kiosk", false}, {"enable_no_pin", false}, {"kva_style", 2},  {"shop_notices", Json::array()}};
    return settings;
}

} // namespace

void completeDemoShops(TestBackend &backend)
{
    const QString shops = QStringLiteral("shops");
    std::vector<Json> records = backend.records(shops);
    bool changed = false;
    for (Json &record : records) {
        for (const auto &[key, value] : newShopSettings().items()) {
            if (!record.contains(key)) {
                record[key] = value;
                changed = true;
            }
        }
    }
    if (!changed)
        return;
    backend.clearCollection(shops);
    backend.seedMany(shops, records);
}

// Only the standalone backend completes its demo shop by itself, once its seeding is done: a test
// seeds exactly the records it means to.
MORVANTIS_TEST_BACKEND_EXTENSION(demo_shop, [](TestBackend &backend) {
    if (QCoreApplication::applicationName() != QStringLiteral("morvantis_test_backend"))
        return;
    QTimer::singleShot(0, &backend, [&backend] { completeDemoShops(backend); });
})
