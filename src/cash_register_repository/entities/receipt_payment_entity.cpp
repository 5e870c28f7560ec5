/*
 * Reads and writes a receipt's payment through one field table shared by both directions.
 */
#include "cash_register_repository/entities/receipt_payment_entity.h"

#include "core/json/wire_fields.h"

using wire::Json;

namespace {

// A payment without a reference leaves the key out rather than writing null.
constexpr auto receiptPaymentFields = std::make_tuple(
    wire::field("receipt_payment_id", &ReceiptPaymentData::receiptPaymentId, wire::Written::whenSet),
    wire::field("receipt_number", &ReceiptPaymentData::receiptNumber, wire::Written::whenSet),
    wire::field("payment_type", &ReceiptPaymentData::paymentType), wire::field("amount", &ReceiptPaymentData::amount),
    wire::field("reference", &ReceiptPaymentData::reference, wire::Written::whenSet));

} // namespace

// The ids and the reference carry whenSet, which concerns writing; payment_type and amount have no
// such option.
ReceiptPaymentEntity ReceiptPaymentEntity::fromJson(const Json &json)
{
    return wire::readRecord<ReceiptPaymentEntity>(json, receiptPaymentFields);
}

// A new payment goes out without receipt_payment_id and receipt_number while these are unset.
Json ReceiptPaymentEntity::toJson() const
{
    return wire::writeRecord(*this, receiptPaymentFields);
}
