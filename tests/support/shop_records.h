#pragma once

// Shop records as the backend stores and sends them, for tests of the shop's repositories and holders.

#include <optional>

#include <QString>

#include "support/test_backend.h"

// A complete shop record; `logoUrl` none leaves the shop without a logo address.
inline Json shopRecord(int number, const QString &name, std::optional<QString> logoUrl = std::nullopt)
{
    Json files = {{"shop_number", number}, {"logo", nullptr}, {"logo_url", nullptr}, {"pdf", nullptr}};
    if (logoUrl) {
        files["logo"] = "logo.png";
        files["logo_url"] = logoUrl->toStdString();
    }
    return Json{{"shop_number", number},
                {"name", name.toStdString()},
                {"street", "Torstraße 112"},
                {"plz", "10119"},
                {"city", "Berlin"},
                {"telephone_number", "030 2847 1190"},
                {"email", "info@example.de"},
                {"url", nullptr},
                {"primary_color", "#1565c0"},
                {"secondary_color", "#ff8f00"},
                {"show_imei_label", false},
                {"vat_free", false},
                {"tax_number", "DE298374615"},
                {"advanced_kva", false},
                {"kva_cost", 0},
                {"enable_external_kiosk", false},
                {"enable_customer_frontend", true},
                {"enable_public_calendar", false},
                {"show_prices", true},
                {"force_pin_kiosk", false},
                {"enable_no_pin", false},
                {"kva_style", 2},
                {"kva_footer", ""},
                {"invoice_text", ""},
                {"shop_files", files},
                {"shop_number_circles",
                 {{"shop_number", number},
                  {"customer_number", 10001},
                  {"supplier_number", 20001},
                  {"job_number", 120001},
                  {"invoice_number", 30001},
                  {"bought_device_number", 40001}}},
                {"shop_notices", Json::array()}};
}

// The address the test backend serves a logo file from.
inline QString logoAddress(const TestBackend &backend, const QString &fileName)
{
    return backend.baseUrl() + QStringLiteral("/shop-logos/") + fileName;
}

// The bytes the test backend serves for that logo file.
inline QByteArray logoBytes(const QString &fileName)
{
    return "\x89PNG-" + fileName.toUtf8();
}
