#include "cash_register_repository/entities/receipt_entity.h"

#include "api_repository/entity_reader.h"
#include "api_repository/entity_writer.h"
#include "cash_register_repository/entities/cash_movement_entity.h"
#include "cash_register_repository/entities/receipt_payment_entity.h"
#include "cash_register_repository/entities/receipt_position_entity.h"
#include "cash_register_repository/entities/receipt_tax_entity.h"
#include "core/bloc/replace_if_given.h"
#include "core/json/wire_lists.h"
#include "core/json/wire_optional_dates.h"

using wire::Json;

Receipt Receipt::copyWith(const Changes &changes) const
{
    Receipt copy = *this;
    replaceIfGiven(copy.payments, changes.payments);
    replaceIfGiven(copy.positions, changes.positions);
    replaceIfGiven(copy.taxes, changes.taxes);
    replaceIfGiven(copy.given, changes.given);
    replaceIfGiven(copy.grossTotal, changes.grossTotal);
    replaceIfGiven(copy.netTotal, changes.netTotal);
    replaceIfGiven(copy.taxTotal, changes.taxTotal);
    return copy;
}

ReceiptEntity ReceiptEntity::fromJson(const Json &json)
{
    ReceiptEntity entity;
    entity.receiptNumber = wire::requireString(json, "receipt_number");
    entity.cashRegisterId = wire::requireString(json, "cash_register_id");
    entity.transactionId = wire::requireString(json, "transaction_id");
    entity.transactionState = wire::requireString(json, "transaction_state");
    entity.receiptType = wire::requireString(json, "receipt_type");
    entity.currency = wire::stringOr(json, "currency", QStringLiteral("EUR"));
    entity.grossTotal = wire::requireDouble(json, "gross_total");
    entity.netTotal = wire::requireDouble(json, "net_total");
    entity.taxTotal = wire::requireDouble(json, "tax_total");
    entity.timeStart = wire::requireDateTimeAsSent(json, "time_start");
    entity.timeEnd = wire::optionalDateTimeAsSent(json, "time_end");
    entity.tseSerialNumber = wire::requireString(json, "tse_serial_number");
    entity.signatureCounter = wire::requireInt(json, "signature_counter");
    entity.signatureValue = wire::requireString(json, "signature_value");
    entity.qrCodeData = wire::requireString(json, "qr_code_data");
    entity.revision = wire::requireInt(json, "revision");
    entity.annulationReference = wire::optionalString(json, "annulation_reference");
    entity.payments =
        wire::objectListOr<ReceiptPayment>(json, "payments", &readThroughEntity<ReceiptPayment, ReceiptPaymentEntity>);
    entity.taxes = wire::objectListOr<ReceiptTax>(json, "taxes", &readThroughEntity<ReceiptTax, ReceiptTaxEntity>);
    entity.positions = wire::objectListOr<ReceiptPosition>(json, "positions",
                                                           &readThroughEntity<ReceiptPosition, ReceiptPositionEntity>);
    entity.cashMovements =
        wire::objectListOr<CashMovement>(json, "cash_movements", &readThroughEntity<CashMovement, CashMovementEntity>);
    entity.given = wire::doubleOr(json, "given", 0);
    return entity;
}

Json ReceiptEntity::toJson() const
{
    Json json = Json::object();
    wire::putUnlessEmpty(json, "receipt_number", receiptNumber);
    json["cash_register_id"] = wire::toStd(cashRegisterId);
    json["transaction_id"] = wire::toStd(transactionId);
    json["transaction_state"] = wire::toStd(transactionState);
    json["receipt_type"] = wire::toStd(receiptType);
    json["currency"] = wire::toStd(currency);
    json["gross_total"] = grossTotal;
    json["net_total"] = netTotal;
    json["tax_total"] = taxTotal;
    json["time_start"] = wire::toStd(wire::formatDateTimeAsHeld(timeStart));
    if (timeEnd && timeEnd->isValid())
        json["time_end"] = wire::toStd(wire::formatDateTimeAsHeld(*timeEnd));
    json["tse_serial_number"] = wire::toStd(tseSerialNumber);
    json["signature_counter"] = signatureCounter;
    json["signature_value"] = wire::toStd(signatureValue);
    json["qr_code_data"] = wire::toStd(qrCodeData);
    json["revision"] = revision;
    json["payments"] = wire::listToJson(payments, &writeThroughEntity<ReceiptPayment>);
    json["taxes"] = wire::listToJson(taxes, &writeThroughEntity<ReceiptTax>);
    json["positions"] = wire::listToJson(positions, &writeThroughEntity<ReceiptPosition>);
    json["cash_movements"] = wire::listToJson(cashMovements, &writeThroughEntity<CashMovement>);
    json["given"] = given;
    return json;
}
