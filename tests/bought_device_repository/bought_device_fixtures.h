#pragma once

#include <nlohmann/json.hpp>

// Wire objects of bought devices, valid for their readers.
namespace bought_device_fixtures {

using Json = nlohmann::ordered_json;

inline Json device()
{
    return Json::parse(R"({"group_name": "Smartphone", "model": "X1", "device_id": "dev-1",
                           "manufacturer": {"name": "Acme", "manufacturer_id": "m-1"}})");
}

inline Json seller()
{
    return Json::parse(R"({"customer_number": "K-5", "first_name": "Anna", "last_name": "Berg"})");
}

// A stored purchase with the keys every reader needs.
inline Json boughtDevice(const char *id = "bd-1")
{
    Json json = Json::parse(R"({"seller_customer_number": "K-5", "id_type": "Personalausweis",
                                "id_number": "L01X00T47", "device_id": "dev-1", "imei": "356938035643809",
                                "payment_method": "Barzahlung"})");
    json["bought_device_id"] = id;
    json["seller"] = seller();
    json["device"] = device();
    return json;
}

inline Json extraField(int category)
{
    Json field = Json::parse(R"({"extra_field_id": "xf-1", "shop_number": 7, "domain": "bought_device",
                                 "field_name": "Akkuzustand", "print_field": false})");
    field["category"] = category;
    return field;
}

} // namespace bought_device_fixtures
