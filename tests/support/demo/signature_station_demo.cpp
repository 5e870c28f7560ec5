// Open requests for signature pad 1, so that the station ("Unterschriftenpad" in the settings) has a
// hand-over to sign, a lock code to enter and a purchase to sign: as if the job editor and the
// purchase of a second-hand device on another workstation had sent them.

#include "support/demo_data.h"
#include "support/test_backend.h"

MORVANTIS_DEMO_SEEDER(signature_station, [](TestBackend &backend, const DemoSignIn &) {
    const std::vector<Json> customers = backend.records(QStringLiteral("customers"));
    const std::vector<Json> devices = backend.records(QStringLiteral("devices"));
    const std::vector<Json> errors = backend.records(QStringLiteral("errors"));
    if (customers.empty() || devices.empty())
        return;
    Json device = devices.front();
    device["error_prices"] = Json::array();
    Json faults = Json::array();
    if (!errors.empty())
        faults.push_back(errors.front());
    const auto request = [&](const char *id, int type) {
        return Json{{"job_to_sign_id", id},
                    {"customer", customers.front()},
                    {"device", device},
                    {"errors", faults},
                    {"serial_number", "356938035643809"},
                    {"additions", "Ladekabel"},
                    {"repair_cost", nullptr},
                    {"signature_pad", 1},
                    {"request_type", type},
                    {"signature", nullptr},
                    {"entered_code", nullptr}};
    };
    Json handover = request("demo-jts-1", 0);
    handover["repair_cost"] = 89.0;
    Json code = request("demo-jts-2", 2);
    Json purchase = request("demo-jts-3", 3);
    // The second-hand demo's first purchase, seeded before this one.
    const std::vector<Json> bought = backend.records(QStringLiteral("bought-devices"));
    if (!bought.empty()) {
        purchase["bought_device"] = bought.front();
        purchase["bought_device"]["other_defects"] = "Kratzer am Rahmen";
        purchase["bought_device_id"] = bought.front().value("bought_device_id", Json(""));
    }
    backend.seedMany(QStringLiteral("jobs-to-sign"), {handover, code, purchase});
})
