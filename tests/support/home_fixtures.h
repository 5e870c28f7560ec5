#pragma once

// Records for the start and home screen tests: the shop with its display settings, the newest version.

#include <optional>

#include "support/shop_records.h"
#include "support/test_backend.h"

struct HomeShopOptions {
    std::optional<bool> enableMaintenance{}; // none: the shop has no details record
    bool firstTime = false;
    bool reducedColor = false;
    QString primaryColor = QStringLiteral("#ff1565c0");
    QString secondaryColor = QStringLiteral("#ffff8f00");
    std::optional<QString> logoUrl{};
};

// A complete shop record; with `enableMaintenance` given it carries a details record too.
inline Json homeShopRecord(int shopNumber, const HomeShopOptions &options = {})
{
    Json shop = shopRecord(shopNumber, QStringLiteral("Handyklinik Nord"), options.logoUrl);
    shop["primary_color"] = options.primaryColor.toStdString();
    shop["secondary_color"] = options.secondaryColor.toStdString();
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
