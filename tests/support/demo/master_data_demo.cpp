// The master-data pages' demo catalogue: brands with logos, more repair errors, thirty devices over
// two pages with pictures and prices, and storage places of both branches (the second one comes with
// the job list's demo), one of them holding a job and one of a branch the shop no longer has.

#include <cmath>
#include <iterator>

#include "support/demo_data.h"
#include "support/test_backend.h"

namespace {

Json masterDataDemoError(int index, const char *name, const char *description)
{
    return {{"error_index", index}, {"name", name}, {"description", description}};
}

QString masterDataDemoPicture(TestBackend &backend, const QString &name)
{
    return backend.baseUrl() + QStringLiteral("/catalogue-pictures/") + name + QStringLiteral(".png");
}

} // namespace

MORVANTIS_DEMO_SEEDER(master_data, [](TestBackend &backend, const DemoSignIn &) {
    const std::vector<Json> moreErrors{
        masterDataDemoError(5, "Kamera defekt", "Bild unscharf oder schwarz"),
        masterDataDemoError(6, "Lautsprecher leise", "Gespräche kaum zu verstehen"),
        masterDataDemoError(7, "Software-Problem", "Startet neu oder hängt"),
        masterDataDemoError(8, "Backcover gebrochen", "Rückseite aus Glas gesprungen"),
        masterDataDemoError(9, "Mikrofon defekt", "Gegenüber hört nichts"),
        masterDataDemoError(10, "Face ID / Fingerabdruck", "Entsperren geht nicht"),
    };
    backend.seedMany(QStringLiteral("errors"), moreErrors);
    const std::vector<Json> errors = backend.records(QStringLiteral("errors"));

    // The collected devices' status releases their storage places.
    for (const Json &status : backend.records(QStringLiteral("status"))) {
        if (status.value("name", std::string()) == "Abgeholt") {
            Json changes = status;
            changes["clear_storage"] = true;
            backend.updateRecord(QStringLiteral("status"), QString::number(status.value("status_index", 0)), changes);
        }
    }

    struct Brand {
        const char *id;
        const char *name;
        bool logo;
    };
    const Brand brands[] = {{"1", "Apple", true},    {"2", "Samsung", true},  {"3", "Google", true},
                            {"4", "Xiaomi", false},  {"5", "Huawei", true},   {"6", "Motorola", false},
                            {"7", "OnePlus", false}, {"8", "Fairphone", true}};
    std::vector<Json> manufacturers;
    for (const Brand &brand : brands) {
        Json logo = brand.logo ? Json(masterDataDemoPicture(backend, QString::fromLatin1(brand.name).toLower() +
                                                                         QStringLiteral("-logo"))
                                          .toStdString())
                               : Json();
        manufacturers.push_back({{"manufacturer_id", brand.id}, {"name", brand.name}, {"image_url", logo}});
    }
    backend.seedMany(QStringLiteral("manufacturers"), manufacturers);

    // The base shop's devices get the brands' logos in their manufacturer record and a picture.
    for (const Json &device : backend.records(QStringLiteral("devices"))) {
        const std::string id = device.value("device_id", std::string());
        Json changes = device;
        changes["image_url"] =
            masterDataDemoPicture(backend, QStringLiteral("device-") + QString::fromStdString(id)).toStdString();
        for (const Json &manufacturer : manufacturers) {
            if (manufacturer["name"] == device["manufacturer"]["name"])
                changes["manufacturer"] = manufacturer;
        }
        backend.updateRecord(QStringLiteral("devices"), QString::fromStdString(id), changes);
    }

    const char *const models[] = {"iPhone 12",     "iPhone 14 Pro", "iPhone SE (2022)", "Galaxy S22",     "Galaxy A53",
                                  "Galaxy Tab S8", "Pixel 7",       "Pixel 6a",         "Redmi Note 12",  "Mi 11 Lite",
                                  "P30 Pro",       "Moto g52",      "Nord 2T",          "Fairphone 4",    "iPad 9",
                                  "iPhone 15",     "Galaxy S23",    "Pixel 8",          "Redmi 10",       "P40 lite",
                                  "Moto e32",      "OnePlus 11",    "Fairphone 5",      "Galaxy Z Flip4", "iPad mini 6",
                                  "Pixel Tablet",  "Galaxy A14"};
    const int brandOfModel[] = {0, 0, 0, 1, 1, 1, 2, 2, 3, 3, 4, 5, 6, 7, 0, 0, 1, 2, 3, 4, 5, 6, 7, 1, 0, 2, 1};
    std::vector<Json> devices;
    for (int i = 0; i < int(std::size(models)); ++i) {
        const QString model = QString::fromLatin1(models[i]);
        const bool tablet = model.contains(QStringLiteral("iPad")) || model.contains(QStringLiteral("Tab"));
        Json prices = Json::array();
        for (size_t e = 0; e < errors.size(); ++e) {
            if ((i + int(e)) % 3 == 2)
                continue;
            const double gross = 39.0 + double((i * 17 + int(e) * 23) % 220);
            prices.push_back({{"error", errors[e]},
                              {"price_b2c", gross},
                              {"price_b2b", std::round(gross / 1.19 * 100.0) / 100.0},
                              {"enabled", true}});
        }
        Json picture =
            i % 4 == 3 ? Json() : Json(masterDataDemoPicture(backend, QStringLiteral("model-%1").arg(i)).toStdString());
        devices.push_back({{"device_id", std::to_string(100 + i)},
                           {"group_name", tablet ? "Tablet" : "Smartphone"},
                           {"manufacturer", manufacturers[size_t(brandOfModel[i])]},
                           {"model", models[i]},
                           {"tags", i % 5 == 0 ? Json("Aktuell") : Json()},
                           {"image_url", picture},
                           {"error_prices", prices}});
    }
    backend.seedMany(QStringLiteral("devices"), devices);

    for (const Json &place : backend.records(QStringLiteral("storages"))) {
        Json changes = place;
        changes["branch_number"] = 1;
        backend.updateRecord(QStringLiteral("storages"), QString::number(place.value("storage_index", 0)), changes);
    }
    std::vector<Json> places;
    for (int i = 0; i < 6; ++i) {
        places.push_back({{"storage_index", 10 + i},
                          {"name", (QStringLiteral("N%1").arg(i + 1)).toStdString()},
                          {"allowed_categories", i < 3 ? Json::array({"Smartphone"}) : Json::array()},
                          {"branch_number", i == 5 ? Json(9) : Json(2)}});
    }
    // The first job waits in N1.
    const std::vector<Json> jobs = backend.records(QStringLiteral("jobs"));
    if (!jobs.empty() && jobs.front().contains("job_number"))
        places.front()["jobIds"] = {{"job_number", jobs.front()["job_number"]}};
    backend.seedMany(QStringLiteral("storages"), places);
})
