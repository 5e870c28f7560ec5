/*
 * Maps receipts to and from JSON and builds changed copies of them. Both directions walk the one
 * table receiptFields, so each key, its member and its rules for absence or writing stand in a
 * single entry. Payments, taxes, positions and cash movements are handed to their own entity types
 * through NestedList, so an error in a nested item ends the reading of the whole receipt.
 */
#include "cash_register_repository/entities/receipt_entity.h"

#include "cash_register_repository/entities/cash_movement_entity.h"
#include "cash_register_repository/entities/receipt_payment_entity.h"
#include "cash_register_repository/entities/receipt_position_entity.h"
#include "cash_register_repository/entities/receipt_tax_entity.h"
#include "core/bloc/replace_if_given.h"
#include "core/json/wire_fields.h"

using wire::Json;

// Starts from a full copy, so signing data, ids and times carry over. Nothing is recalculated: new
// positions given without totals leave grossTotal, netTotal and taxTotal as they were, so a caller
// that changes the lines must pass matching totals too.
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

namespace {

using wire::field;
using wire::NestedList;
using wire::WhenAbsent;
using wire::Written;

// An open transaction has no end yet: the key is left out rather than written as null.
constexpr auto receiptFields = std::make_tuple(
    field("receipt_number", &ReceiptData::receiptNumber, Written::whenSet),
    field("cash_register_id", &ReceiptData::cashRegisterId), field("transaction_id", &ReceiptData::transactionId),
    field("transaction_state", &ReceiptData::transactionState), field("receipt_type", &ReceiptData::receiptType),
    field("currency", &ReceiptData::currency, WhenAbsent::keepDefault), field("gross_total", &ReceiptData::grossTotal),
    field("net_total", &ReceiptData::netTotal), field("tax_total", &ReceiptData::taxTotal),
    field<wire::TimeAsSent>("time_start", &ReceiptData::timeStart),
    field<wire::TimeAsSent>("time_end", &ReceiptData::timeEnd, Written::whenSet),
    field("tse_serial_number", &ReceiptData::tseSerialNumber),
    field("signature_counter", &ReceiptData::signatureCounter), field("signature_value", &ReceiptData::signatureValue),
    field("qr_code_data", &ReceiptData::qrCodeData), field("revision", &ReceiptData::revision),
    field("annulation_reference", &ReceiptData::annulationReference, Written::never),
    field<NestedList<ReceiptPayment, ReceiptPaymentEntity>>("payments", &ReceiptData::payments,
                                                            WhenAbsent::keepDefault),
    field<NestedList<ReceiptTax, ReceiptTaxEntity>>("taxes", &ReceiptData::taxes, WhenAbsent::keepDefault),
    field<NestedList<ReceiptPosition, ReceiptPositionEntity>>("positions", &ReceiptData::positions,
                                                              WhenAbsent::keepDefault),
    field<NestedList<CashMovement, CashMovementEntity>>("cash_movements", &ReceiptData::cashMovements,
                                                        WhenAbsent::keepDefault),
    field("given", &ReceiptData::given, WhenAbsent::keepDefault));

} // namespace

// Keys marked keepDefault may be missing: a receipt without "currency" stays at EUR, one without
// "given" at 0, and missing lists stay empty.
ReceiptEntity ReceiptEntity::fromJson(const Json &json)
{
    return wire::readRecord<ReceiptEntity>(json, receiptFields);
}

// Not a full mirror of fromJson: annulation_reference is read but never written, so a cancellation
// receipt that is written and read again no longer names the receipt it cancels.
Json ReceiptEntity::toJson() const
{
    return wire::writeRecord(*this, receiptFields);
}
