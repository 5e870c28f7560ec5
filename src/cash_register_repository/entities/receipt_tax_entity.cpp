/*
 * Reads and writes one tax entry of a receipt through a field table shared by both directions.
 */
#include "cash_register_repository/entities/receipt_tax_entity.h"

#include "core/json/wire_fields.h"

using wire::Json;

namespace {

// The rate and the three amounts are independent entries; the table does not tie net plus tax to
// gross. Both ids are left out while unset.
constexpr auto receiptTaxFields = std::make_tuple(
    wire::field("receipt_tax_id", &ReceiptTaxData::receiptTaxId, wire::Written::whenSet),
    wire::field("receipt_number", &ReceiptTaxData::receiptNumber, wire::Written::whenSet),
    wire::field("tax_rate", &ReceiptTaxData::taxRate), wire::field("net_amount", &ReceiptTaxData::netAmount),
    wire::field("tax_amount", &ReceiptTaxData::taxAmount), wire::field("gross_amount", &ReceiptTaxData::grossAmount));

} // namespace

ReceiptTaxEntity ReceiptTaxEntity::fromJson(const Json &json)
{
    return wire::readRecord<ReceiptTaxEntity>(json, receiptTaxFields);
}

Json ReceiptTaxEntity::toJson() const
{
    return wire::writeRecord(*this, receiptTaxFields);
}
