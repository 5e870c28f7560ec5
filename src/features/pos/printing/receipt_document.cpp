#include "features/pos/printing/receipt_document.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include <QRegularExpression>

#include "core/json/raw_record.h"
#include "core/json/wire_as_held.h"
#include "core/logging/logger.h"
#include "core/modules/module_loader.h"
#include "core/utils/german_date.h"
#include "features/pos/blocs/till_amounts.h"
#include "features/pos/printing/escpos_writer.h"
#include "features/pos/printing/receipt_qr_code.h"
#include "record_helpers/job_texts.h"

namespace pos {

using escpos::Cell;
using escpos::euroText;

namespace {

constexpr int receiptLogoDots = 384;
constexpr char testReceiptQrAddress[] = "https://www.morvantis.de";

QString positionText(const ReceiptPosition &position)
{
    if (!position.reference)
        return position.name;
    return position.name + QStringLiteral(" (") + renderReferenceDomain(position.referenceDomain) +
           *position.reference + QLatin1Char(')');
}

QString printedAtText(const QDateTime &moment)
{
    return moment.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

QString closingTimeText(const QDateTime &moment)
{
    return germanLocalDate(moment) + u' ' + germanLocalClock(moment);
}

double paymentSum(const Receipt &receipt, const QString &type, bool &any)
{
    qint64 cents = 0;
    any = false;
    for (const ReceiptPayment &payment : receipt.payments) {
        if (payment.paymentType != type)
            continue;
        any = true;
        cents += std::llround(payment.amount * 100);
    }
    return double(cents) / 100;
}

// A rate's line on paper in the till's cents, derived from its gross: the backend keeps net and tax
// unrounded, and two amounts rounded each on its own need not add up to the gross.
ReceiptTax printedTaxLine(const ReceiptTax &tax)
{
    const std::optional<qint64> gross = till_amounts::checkedCents(tax.grossAmount);
    if (!gross)
        return tax;
    try {
        const till_amounts::RateLine line = till_amounts::rateLine(tax.taxRate, *gross);
        ReceiptTaxData printed = tax;
        printed.grossAmount = till_amounts::toEuros(line.gross);
        printed.netAmount = till_amounts::toEuros(line.net);
        printed.taxAmount = till_amounts::toEuros(line.tax);
        return ReceiptTax(printed);
    } catch (const till_amounts::AmountOutOfRange &) {
        return tax;
    }
}

void writeLogo(escpos::Writer &writer, const QImage &logo)
{
    const int height = int(std::lround(double(logo.height()) * receiptLogoDots / logo.width()));
    logger().info(QStringLiteral("Image size: %1x%2 -> resized %3x%4")
                      .arg(logo.width())
                      .arg(logo.height())
                      .arg(receiptLogoDots)
                      .arg(height));
    const QImage scaled = logo.scaled(receiptLogoDots, qMax(1, height), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    writer.image(floydSteinbergDither(scaled));
}

// The cashier reads why the report did not print; which key of the backend's export data was at fault
// is for the log alone.
[[noreturn]] void closingDataUnreadable(const std::string &detail)
{
    logger().warning(QStringLiteral("Daily closing export data not printable: ") + QString::fromStdString(detail));
    throw std::runtime_error("die Daten der Umsätze nach Steuersatz sind unvollständig");
}

const nlohmann::ordered_json &requireKey(const nlohmann::ordered_json &object, const char *key)
{
    if (!object.is_object() || !object.contains(key))
        closingDataUnreadable(std::string("no \"") + key + "\"");
    return object.at(key);
}

double requireNumber(const nlohmann::ordered_json &object, const char *key)
{
    const nlohmann::ordered_json &value = requireKey(object, key);
    if (!value.is_number())
        closingDataUnreadable(std::string("\"") + key + "\" is no number");
    return value.get<double>();
}

} // namespace

QStringList shopNamePieces(const QString &name)
{
    const QStringList words = name.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    QStringList pieces;
    QString current;
    for (const QString &word : words) {
        if (current.isEmpty())
            current = word;
        else if (current.size() + word.size() <= 14)
            current += QLatin1Char(' ') + word;
        else {
            pieces.append(current);
            current = word;
        }
    }
    if (!current.isEmpty())
        pieces.append(current);
    return pieces;
}

QImage floydSteinbergDither(const QImage &image)
{
    const QImage source = image.convertToFormat(QImage::Format_ARGB32);
    const int width = source.width();
    const int height = source.height();
    std::vector<double> grid(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const QRgb pixel = source.pixel(x, y);
            grid[size_t(y) * width + x] = 0.299 * qRed(pixel) + 0.587 * qGreen(pixel) + 0.114 * qBlue(pixel);
        }
    auto spread = [&](int x, int y, double amount) {
        if (x >= 0 && x < width && y < height)
            grid[size_t(y) * width + x] += amount;
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double current = grid[size_t(y) * width + x];
            const double chosen = current >= 128 ? 255 : 0;
            grid[size_t(y) * width + x] = chosen;
            const double error = current - chosen;
            spread(x + 1, y, error * 7 / 16);
            spread(x - 1, y + 1, error * 3 / 16);
            spread(x, y + 1, error * 5 / 16);
            spread(x + 1, y + 1, error * 1 / 16);
        }
    QImage result(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int grey = qBound(0, int(std::lround(grid[size_t(y) * width + x])), 255);
            result.setPixel(x, y, qRgba(grey, grey, grey, 255));
        }
    return result;
}

QImage receiptQrImage(const QByteArray &data, int size)
{
    int modules = 0;
    const QByteArray code =
        moduleFunction<ReceiptQrModulesFunction>(receiptQrModule, receiptQrModulesSymbol)(data, modules);
    if (code.isEmpty())
        return {};
    QImage image(size, size, QImage::Format_Grayscale8);
    for (int y = 0; y < size; ++y) {
        uchar *line = image.scanLine(y);
        const int row = y * modules / size;
        for (int x = 0; x < size; ++x) {
            const int column = x * modules / size;
            line[x] = code.at(row * modules + column) ? 0 : 255;
        }
    }
    return image;
}

QByteArray generateReceipt(const ReceiptDocument &document)
{
    const Receipt &receipt = document.receipt;
    const Shop &shop = document.shop;
    escpos::Writer writer(document.codePage);
    writer.selectCodePage();
    if (document.logo && !document.logo->isNull() && document.logo->width() > 0)
        writeLogo(writer, *document.logo);
    writer.feed(1);
    for (const QString &piece : shopNamePieces(shop.name))
        writer.line(piece, escpos::headline);
    writer.line(QStringLiteral("Danke für Ihren Einkauf"), escpos::plainCentred);
    writer.line(QStringLiteral("bei ") + shop.name, escpos::plainCentred);
    writer.feed(1);
    writer.line(shop.street, escpos::plainCentred);
    writer.line(shop.plz + QLatin1Char(' ') + shop.city, escpos::plainCentred);
    writer.line(shop.telephoneNumber, escpos::plainCentred);
    if (document.copy) {
        writer.feed(1);
        writer.line(QStringLiteral("** Belegkopie **"), escpos::plainCentred);
    }
    if (receipt.isAnnulation()) {
        writer.feed(1);
        writer.line(QStringLiteral("** Storno (Beleg: ") + receipt.annulationReference.value_or(QString()) +
                        QStringLiteral(") **"),
                    escpos::plainCentred);
    }
    writer.feed(1);
    writer.row(
        {Cell{6, QStringLiteral("Artikel"), escpos::boldLeft}, Cell{2, QStringLiteral("Menge"), escpos::boldRight},
         Cell{2, QStringLiteral("Preis"), escpos::boldRight}, Cell{2, QStringLiteral("Gesamt"), escpos::boldRight}});
    for (const ReceiptPosition &position : receipt.positions) {
        writer.row({Cell{6, positionText(position), escpos::plain},
                    Cell{2, escpos::amountText(position.quantity), escpos::plainRight},
                    Cell{2, euroText(position.unitPrice), escpos::plainRight},
                    Cell{2, euroText(position.totalPrice), escpos::plainRight}});
        writer.feed(1);
    }
    writer.row({Cell{10, QStringLiteral("Summe:"), escpos::boldRight},
                Cell{2, euroText(receipt.grossTotal), escpos::boldRight}});
    writer.feed(1);
    writer.row(
        {Cell{6, QStringLiteral("Steuersatz:"), escpos::plain}, Cell{2, QStringLiteral("MwSt."), escpos::plainRight},
         Cell{2, QStringLiteral("exkl."), escpos::plainRight}, Cell{2, QStringLiteral("inkl."), escpos::plainRight}});
    for (const ReceiptTax &recorded : receipt.taxes) {
        const ReceiptTax tax = printedTaxLine(recorded);
        writer.row({Cell{6, escpos::amountText(tax.taxRate) + QLatin1Char('%'), escpos::plain},
                    Cell{2, euroText(tax.taxAmount), escpos::plainRight},
                    Cell{2, euroText(tax.netAmount), escpos::plainRight},
                    Cell{2, euroText(tax.grossAmount), escpos::plainRight}});
    }
    writer.feed(1);
    writer.line(QStringLiteral("Zahlungen:"), escpos::boldLeft);
    bool anyCash = false;
    bool anyCard = false;
    const double cash = paymentSum(receipt, ReceiptPayment::cash, anyCash);
    const double card = paymentSum(receipt, ReceiptPayment::nonCash, anyCard);
    if (anyCash)
        writer.row({Cell{5, QStringLiteral("Bar:"), escpos::plain}, Cell{7, euroText(cash), escpos::plainRight}});
    if (anyCard)
        writer.row({Cell{5, QStringLiteral("Karte:"), escpos::plain}, Cell{7, euroText(card), escpos::plainRight}});
    if (anyCash && receipt.grossTotal > 0) {
        // `given` is what the customer handed over in all; the card part of it is no cash. Less cash
        // than the cash payments would be a negative change: it then counts as exactly paid.
        const qint64 cashCents = std::llround(cash * 100);
        const qint64 givenCents = qMax(cashCents, std::llround((receipt.given - card) * 100));
        writer.feed(1);
        writer.line(QStringLiteral("Gegeben:  ") + euroText(double(givenCents) / 100), escpos::plain);
        writer.line(QStringLiteral("Rückgeld: ") + euroText(double(givenCents - cashCents) / 100), escpos::plain);
    }
    writer.feed(2);
    writer.line(QStringLiteral("Dankeschön!"), escpos::boldCentred);
    writer.line(printedAtText(document.printedAt), escpos::plainCentred);
    writer.feed(1);
    writer.line(QStringLiteral("Belegnummer: ") + receipt.receiptNumber, escpos::small);
    writer.line(QStringLiteral("Transaktionsbeginn: ") + wire::formatDateTimeAsHeld(receipt.timeStart), escpos::small);
    writer.line(QStringLiteral("Transaktionsende: ") +
                    (receipt.timeEnd ? wire::formatDateTimeAsHeld(*receipt.timeEnd) : QStringLiteral("Nicht beendet")),
                escpos::small);
    writer.line(QStringLiteral("TSE Seriennummer: ") + receipt.tseSerialNumber, escpos::small);
    writer.line(QStringLiteral("Signaturzähler: ") + QString::number(receipt.signatureCounter), escpos::small);
    writer.line(QStringLiteral("TSE Signatur: ") + receipt.signatureValue, escpos::small);
    if (!shop.vatNumber.isEmpty()) {
        writer.line(QString(), escpos::plain);
        writer.line(QStringLiteral("Steuernummer: ") + shop.vatNumber, escpos::small);
    }
    writer.feed(1);
    const QImage qr = receiptQrImage(receipt.qrCodeData.toUtf8());
    if (!qr.isNull())
        writer.image(qr);
    else
        logger().warning(QStringLiteral("QR-Code des Bons konnte nicht erstellt werden"));
    writer.feed(2);
    writer.cut();
    if (document.openDrawer)
        writer.kickDrawer();
    return writer.document();
}

double dsfinvkVatRate(int vatId)
{
    // The fiscal export numbers its VAT rates by the tax authority's table: 1 is the regular rate
    // (19 %), 2 the reduced one (7 %), and 11 and 12 carry the same two rates as historical ids. Sales
    // at 19 % or 7 % arrive under either pair; printing 1 or 2 as 0 % would misstate the day's tax.
    switch (vatId) {
    case 1:
    case 11:
        return 19;
    case 2:
    case 12:
        return 7;
    default:
        return 0; // 5, 6, 7: tax-free; unknown ids print as 0 %
    }
}

QByteArray generateDailyClosingReceipt(const DailyClosing &closing, int codePage)
{
    escpos::Writer writer(codePage);
    writer.selectCodePage();
    writer.line(QStringLiteral("Tagesabschluss"), escpos::headline);
    writer.feed(1);
    // Read by the person who closed the day: local date and time, whatever zone the backend wrote (it
    // may answer the end in UTC and the start as the till sent it).
    writer.line(QStringLiteral("Tagesbeginn: ") + closingTimeText(closing.openedAt), escpos::plain);
    writer.line(QStringLiteral("Tagesende: ") + closingTimeText(closing.closedAt), escpos::plain);
    writer.feed(1);
    writer.line(QStringLiteral("Bargeldbestand Tagesbeginn: ") + euroText(closing.openingCash), escpos::plain);
    writer.line(QStringLiteral("Erwarteter Bargeldbestand: ") + euroText(closing.expectedCash), escpos::plain);
    writer.line(QStringLiteral("Gezählter Bargeldbestand: ") + euroText(closing.countedCash), escpos::plain);
    writer.line(QStringLiteral("Differenz: ") + euroText(closing.difference), escpos::plain);
    if (closing.reason)
        writer.line(QStringLiteral("Grund für Differenz: ") + *closing.reason, escpos::plain);
    writer.feed(1);
    writer.line(QStringLiteral("Umsatz Bar: ") + euroText(closing.totalSalesCash), escpos::plain);
    writer.line(QStringLiteral("Umsatz Karte: ") + euroText(closing.totalSalesCard), escpos::plain);
    if (closing.dsfinvkData) {
        const nlohmann::ordered_json data = closing.dsfinvkData->toJson();
        const nlohmann::ordered_json &cases = requireKey(requireKey(data, "cash_statement"), "business_cases");
        if (!cases.is_array() || cases.size() < 2)
            closingDataUnreadable("\"business_cases\" has fewer than two entries");
        const nlohmann::ordered_json &amounts = requireKey(cases.at(1), "amounts_per_vat_id");
        if (!amounts.is_array())
            closingDataUnreadable("\"amounts_per_vat_id\" is no list");
        QList<QList<Cell>> rows;
        for (const nlohmann::ordered_json &entry : amounts) {
            const nlohmann::ordered_json id = entry.is_object()
                                                  ? entry.value("vat_definition_export_id", nlohmann::ordered_json())
                                                  : nlohmann::ordered_json();
            const int vatId = id.is_number_integer() ? id.get<int>() : 0;
            rows.append({Cell{6, escpos::amountText(dsfinvkVatRate(vatId)) + QLatin1Char('%'), escpos::plain},
                         Cell{2, euroText(requireNumber(entry, "vat")), escpos::plainRight},
                         Cell{2, euroText(requireNumber(entry, "excl_vat")), escpos::plainRight},
                         Cell{2, euroText(requireNumber(entry, "incl_vat")), escpos::plainRight}});
        }
        writer.feed(1);
        writer.line(QStringLiteral("Umsatz nach Steuersatz:"), escpos::plain);
        writer.row({Cell{6, QStringLiteral("ID:"), escpos::plain}, Cell{2, QStringLiteral("MwSt."), escpos::plainRight},
                    Cell{2, QStringLiteral("exkl."), escpos::plainRight},
                    Cell{2, QStringLiteral("inkl."), escpos::plainRight}});
        for (const QList<Cell> &row : std::as_const(rows))
            writer.row(row);
    }
    writer.feed(1);
    writer.line(QStringLiteral("Tagesabschluss durchgeführt von: ") + closing.userName, escpos::plain);
    writer.feed(2);
    writer.cut();
    return writer.document();
}

QByteArray testReceipt(int codePage)
{
    escpos::Writer writer(codePage);
    writer.selectCodePage();
    writer.line(QStringLiteral("Morvantis"), escpos::headlineLeft);
    writer.line(QStringLiteral("Willkommen bei Ihrer neuen Kasse"), escpos::plain);
    writer.feed(2);
    writer.line(QStringLiteral("Im folgenden sollte ein QR Code erscheinen. Ist das nicht der Fall, unterstützt Ihr "
                               "Drucker keine nativen QR-Code Funktionen"),
                escpos::plain);
    writer.feed(1);
    // The printer's own QR code, centred: module size 8, level L, store the data, print it.
    const QByteArray data = escpos::encode1252(QString::fromLatin1(testReceiptQrAddress));
    QByteArray qr;
    qr.append("\x1d(k\x03\x00\x31\x43\x08", 8);
    qr.append("\x1d(k\x03\x00\x31\x45\x30", 8);
    qr.append("\x1d(k", 3).append(char(data.size() + 3)).append('\0').append("\x31\x50\x30", 3).append(data);
    qr.append("\x1d(k\x03\x00\x31\x51\x30", 8);
    writer.alignLine(escpos::Align::centre);
    writer.raw(qr);
    writer.feed(1);
    writer.line(QStringLiteral("Wenn alles korrekt angeschlossen ist, sollte sich nach dem Abschluss des Drucks "
                               "automatisch die Kassenschublade öffnen. Ist das nicht der Fall, überprüfen Sie, ob die "
                               "Kassenschublade korrekt angeschlossen und nicht gesperrt ist."),
                escpos::plain);
    writer.feed(2);
    writer.cut();
    writer.kickDrawer();
    return writer.document();
}

} // namespace pos
