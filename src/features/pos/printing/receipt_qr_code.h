#pragma once

#include <QByteArray>

// What the QR module (qr_module/) does with libqrencode: the modules of a receipt's QR code. Only a
// till that prints loads libqrencode.

inline constexpr char16_t receiptQrModule[] = u"morvantis_qr_module";

// The QR code of `data` at error correction level M: `width` rows of `width` modules, one byte each,
// 1 for a dark module and 0 for a light one, row by row. Empty when the data does not fit a QR code.
using ReceiptQrModulesFunction = QByteArray(const QByteArray &data, int &width);
inline constexpr char receiptQrModulesSymbol[] = "morvantisReceiptQrModules";
