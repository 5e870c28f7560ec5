/*
 * Builds the JSON records that maintenance tests put into the backend: a customer, a device, and a
 * contract with both embedded in full. Each call returns a new value, so a caller can change a
 * field or swap the embedded customer without touching another test's data.
 */
#pragma once

#include "support/test_backend.h"

// Records of the maintenance tests as the backend stores them.
inline Json maintenanceTestCustomer()
{
    return {{"customer_number", "10001"},
            {"first_name", "Jürgen"},
            {"last_name", "Müller"},
            {"company", ""},
            {"street", "Invalidenstraße 43"},
            {"plz", "10115"},
            {"city", "Berlin"},
            {"telephone", "030 4412 8830"},
            {"mobile", ""},
            {"email", "j.mueller@example.de"},
            {"tax_number", ""},
            {"notice", ""}};
}

inline Json maintenanceTestDevice()
{
    return {{"device_id", "1"},
            {"group_name", "Smartphone"},
            {"manufacturer", {{"manufacturer_id", "1"}, {"name", "Apple"}}},
            {"model", "iPhone 13"},
            {"image_url", nullptr},
            {"error_prices", Json::array()}};
}

// With id 4711, last 2025-05-01T10:00:00 and cycle 180 the contract differs from others in just
// those three fields.
inline Json maintenanceTestRecord(const char *id, const char *last, int cycle)
{
    return {{"maintenance_id", id},
            {"customer", maintenanceTestCustomer()},
            {"device", maintenanceTestDevice()},
            {"serial_number", "356712110934521"},
            {"first_maintenance", "2024-05-01T10:00:00"},
            {"last_maintenance", last},
            {"repeat_interval", cycle},
            {"automatic_notification", true}};
}
