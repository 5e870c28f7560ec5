// Demo purchases of second-hand devices: some still available, one sold to a customer, one sold at the
// till.

#include <QDateTime>

#include "support/demo_data.h"
#include "support/test_backend.h"

namespace {

std::string demoPurchaseTime(int daysAgo)
{
    return QDateTime(QDate::currentDate().addDays(-daysAgo), QTime(11, 0)).toUTC().toString(Qt::ISODate).toStdString();
}

} // namespace

MORVANTIS_DEMO_SEEDER(bought_devices, [](TestBackend &backend, const DemoSignIn &) {
    const std::vector<Json> customers = backend.records(QStringLiteral("customers"));
    const std::vector<Json> devices = backend.records(QStringLiteral("devices"));
    if (customers.size() < 3 || devices.size() < 3)
        return;
    int number = 1;
    auto purchase = [&](const char *id, size_t sellerAt, size_t deviceAt, const char *imei, double price,
                        double projected, bool b2b, const char *payment, int daysAgo) {
        Json device = devices.at(deviceAt);
        device["error_prices"] = Json::array();
        const Json &seller = customers.at(sellerAt);
        return Json{{"bought_device_id", id},
                    {"bought_device_number", number++},
                    {"created_at", demoPurchaseTime(daysAgo)},
                    {"seller_customer_number", seller.value("customer_number", Json(""))},
                    {"id_type", "Personalausweis"},
                    {"id_number", "L01X00T4" + std::to_string(number)},
                    {"device_id", device.value("device_id", Json(""))},
                    {"imei", imei},
                    {"additions", "Ladekabel"},
                    {"other_defects", ""},
                    {"purchase_price", price},
                    {"is_b2b", b2b},
                    {"payment_method", payment},
                    {"seller", seller},
                    {"device", device},
                    {"device_images", Json::array()},
                    {"checklist", Json::array()},
                    {"projected_sale_price", projected},
                    {"sale_notes", "Akku 91 %"},
                    {"used_device", true}};
    };
    Json available = purchase("demo-bd1", 0, 0, "356712110934599", 220, 329, false, "Barzahlung", 2);
    Json business = purchase("demo-bd2", 1, 1, "R58N31ANKAUF2", 150, 0, true, "PayPal", 9);
    Json soldToCustomer = purchase("demo-bd3", 2, 2, "DMPXK2Q9ANKAUF", 180.5, 249, false, "Überweisung", 30);
    const Json &buyer = customers.at(0);
    soldToCustomer["sold_device"] = {{"sold_device_id", "demo-sale-1"},
                                     {"bought_device_id", "demo-bd3"},
                                     {"buyer_customer_number", buyer.value("customer_number", Json(""))},
                                     {"price", 250},
                                     {"buyer", buyer}};
    Json soldAtTill = purchase("demo-bd4", 1, 0, "356712110977777", 300, 0, false, "Barzahlung", 45);
    soldAtTill["sold_device"] = {{"sold_device_id", "demo-sale-2"},
                                 {"bought_device_id", "demo-bd4"},
                                 {"price", 250},
                                 {"receipt_position_id", "demo-rp-1"},
                                 {"receipt_position",
                                  {{"receipt_position_id", "demo-rp-1"},
                                   {"receipt_number", "2025-000123"},
                                   {"quantity", 1},
                                   {"name", "Gebrauchtgerät"},
                                   {"unit_price", 250},
                                   {"total_price", 250},
                                   {"tax_rate", 0},
                                   {"reference", "demo-bd4"},
                                   {"reference_domain", "DEVICE"}}}};
    backend.seedMany(QStringLiteral("bought-devices"), {available, business, soldToCustomer, soldAtTill});
})
