#include "cash_register_repository/entities/receipt_tax_entity.h"

#include "core/json/wire.h"

using wire::Json;

ReceiptTaxEntity ReceiptTaxEntity::fromJson(const Json &json)
{
    ReceiptTaxEntity entity;
    entity.receiptTaxId = wire::requireString(json, "receipt_tax_id");
    entity.receiptNumber = wire::requireString(json, "receipt_number");
    entity.taxRate = wire::requireDouble(json, "tax_rate");
    entity.netAmount = wire::requireDouble(json, "net_amount");
    entity.taxAmount = wire::requireDouble(json, "tax_amount");
    entity.grossAmount = wire::requireDouble(json, "gross_amount");
    return entity;
}

Json ReceiptTaxEntity::toJson() const
{
    Json json = Json::object();
    wire::putUnlessEmpty(json, "receipt_tax_id", receiptTaxId);
    wire::putUnlessEmpty(json, "receipt_number", receiptNumber);
    json["tax_rate"] = taxRate;
    json["net_amount"] = netAmount;
    json["tax_amount"] = taxAmount;
    json["gross_amount"] = grossAmount;
    return json;
}
