#pragma once

#include <optional>

#include <QString>
#include <QtGlobal>

// What a signature pad is asked for; on the wire its index.
enum class SignatureType {
    jobCreated,   // the customer's signature when the job is taken in
    jobArchived,  // the customer's signature when the device is handed back
    codeRequest,  // the device's lock code, typed by the customer
    boughtDevice, // the seller's signature when the shop buys a device
};

// None for an index outside 0 to 3.
std::optional<SignatureType> signatureTypeFromIndex(qint64 index);
int signatureTypeIndex(SignatureType type);
// "SignatureType.codeRequest".
QString signatureTypeText(SignatureType type);
