#pragma once

// Records and helpers for the start and home screen tests: a shop record as the backend stores it and
// a preference store of the test's own.

#include <optional>

#include <QTemporaryDir>

#include "support/test_backend.h"

struct HomeShopOptions {
    std::optional<bool> enableMaintenance{}; // none: the shop has no details record
    bool firstTime = false;
    bool reducedColor = false;
    QString primaryColor = QStringLiteral("#ff1565c0");
    QString secondaryColor = QStringLiteral("#ffff8f00");
};

// A complete shop record; with `enableMaintenance` given it carries a details record too.
inline Json homeShopRecord(int shopNumber, const HomeShopOptions &options = {})
{
    Json shop = {{"shop_number", shopNumber},
                 {"name", "Handyklinik Nord"},
                 {"street", "Hauptstraße 1"},
                 {"plz", "20095"},
                 {"city", "Hamburg"},
                 {"telephone_number", "040 123456"},
                 {"email", "info@handyklinik-nord.de"},
                 {"url", nullptr},
                 {"primary_color", options.primaryColor.toStdString()},
                 {"secondary_color", options.secondaryColor.toStdString()},
                 {"show_imei_label", false},
                 {"vat_free", false},
                 {"tax_number", ""},
                 {"advanced_kva", false},
                 {"kva_cost", 0.0},
                 {"enable_external_kiosk", false},
                 {"enable_customer_frontend", true},
                 {"enable_public_calendar", false},
                 {"show_prices", true},
                 {"force_pin_kiosk", false},
                 {"enable_no_pin", false},
                 {"kva_style", 2},
                 {"shop_notices", Json::array()}};
    if (options.enableMaintenance) {
        shop["shop_details"] = {{"shop_number", shopNumber},
                                {"first_time", options.firstTime},
                                {"kiosk_pin", 1234},
                                {"show_repeat_time", false},
                                {"repeat_color", "#ffff0000"},
                                {"enable_maintenance", *options.enableMaintenance},
                                {"use_storage_places", false},
                                {"reduced_color", options.reducedColor},
                                {"label_style", 0},
                                {"job_offset", 0},
                                {"default_to_public_history", false}};
    }
    return shop;
}

// The newest published version as the backend announces it.
inline Json availableVersionRecord(const QString &version, bool windows)
{
    return {{"version", version.toStdString()},
            {"created_at", "2026-10-01T08:00:00.000Z"},
            {"available_ios", false},
            {"available_android", true},
            {"available_macos", false},
            {"available_windows", windows},
            {"available_web", true}};
}
