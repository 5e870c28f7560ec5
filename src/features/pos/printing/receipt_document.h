#pragma once

#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QStringList>

#include "cash_register_repository/models/daily_closing.h"
#include "cash_register_repository/models/receipt.h"
#include "shop_repository/models/shop.h"

// The documents the till prints, built in memory as ESC/POS bytes ready for one write.

namespace pos {

struct ReceiptDocument {
    Receipt receipt;
    Shop shop;
    bool copy = false;
    bool openDrawer = true;
    // The shop's logo; none: the receipt has no logo.
    std::optional<QImage> logo;
    QDateTime printedAt;
    int codePage = 16;
};

QByteArray generateReceipt(const ReceiptDocument &document);

// The daily closing (Z) report. Throws std::runtime_error with a text for the cashier when the
// closing's fiscal data lacks the VAT table it needs (the log names what is missing); nothing is built
// then.
QByteArray generateDailyClosingReceipt(const DailyClosing &closing, int codePage = 16);

// The pairing test: text, a QR code drawn by the printer itself, the cut and the drawer kick.
QByteArray testReceipt(int codePage = 16);

// The shop name as the receipt's headline pieces of at most 15 characters (a longer word stays whole).
QStringList shopNamePieces(const QString &name);

// Floyd–Steinberg error diffusion to pure black and white, same size, grey pixels, opaque.
QImage floydSteinbergDither(const QImage &image);

// The QR code of `data` (level M, byte mode) as a 400 × 400 black-on-white image; a null image when
// no QR version holds it.
QImage receiptQrImage(const QByteArray &data, int size = 400);

// The tax rate the daily closing report shows for a DSFinV-K VAT id.
double dsfinvkVatRate(int vatId);

} // namespace pos
