#include "cash_register_repository/entities/receipt_payment_entity.h"

#include "core/json/wire.h"

using wire::Json;

ReceiptPaymentEntity ReceiptPaymentEntity::fromJson(const Json &json)
{
    ReceiptPaymentEntity entity;
    entity.receiptPaymentId = wire::requireString(json, "receipt_payment_id");
    entity.receiptNumber = wire::requireString(json, "receipt_number");
    entity.paymentType = wire::requireString(json, "payment_type");
    entity.amount = wire::requireDouble(json, "amount");
    entity.reference = wire::optionalString(json, "reference");
    return entity;
}

Json ReceiptPaymentEntity::toJson() const
{
    Json json = Json::object();
    wire::putUnlessEmpty(json, "receipt_payment_id", receiptPaymentId);
    wire::putUnlessEmpty(json, "receipt_number", receiptNumber);
    json["payment_type"] = wire::toStd(paymentType);
    json["amount"] = amount;
    if (reference)
        json["reference"] = wire::toStd(*reference);
    return json;
}
