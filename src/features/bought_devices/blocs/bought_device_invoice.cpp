#include "features/bought_devices/blocs/bought_device_invoice.h"

#include <stdexcept>

#include "core/utils/german_number.h"

namespace bought_devices {

QString boughtDeviceMarginSchemeNote()
{
    return QStringLiteral("Hinweis: Die in der Position 10 aufgeführte Ware unterliegt der Differenzbesteuerung nach "
                          "§ 25a UStG. Daher wird die im Kaufpreis erhaltene MwSt. in der Rechnung nicht gesondert "
                          "ausgewiesen.");
}

BoughtDeviceInvoice boughtDeviceInvoice(const BoughtDevice &device, double salePrice, const QList<Tax> &taxRates)
{
    if (taxRates.isEmpty())
        throw std::runtime_error("Es ist kein Steuersatz hinterlegt. Bitte legen Sie in den Einstellungen einen "
                                 "Steuersatz an.");
    BoughtDeviceInvoice invoice;
    Tax tax = taxRates.first();
    bool marginScheme = false;
    if (!device.isB2b) {
        for (const Tax &rate : taxRates) {
            if (rate.taxRate == 0) {
                tax = rate;
                marginScheme = true;
                break;
            }
        }
        // Claiming the margin scheme on an invoice that shows VAT would be wrong: without a 0 % rate
        // the invoice takes the first rate and no note, and the page says why.
        if (!marginScheme)
            invoice.warning = QStringLiteral("Es ist kein Steuersatz von 0 % hinterlegt: Die Rechnung wird ohne "
                                             "Differenzbesteuerung mit %1 % erstellt.")
                                  .arg(QString::number(tax.taxRate));
    }
    InvoicePosition &position = invoice.position;
    position.name = QStringLiteral("Gebrauchtgerät");
    position.description = device.device.toString() + QStringLiteral("\nIMEI / SN: ") + device.imei +
                           QStringLiteral("\nAnkaufsnummer: ") + device.number.value_or(QStringLiteral("-"));
    position.count = 1;
    position.priceB2cGross = roundToCents(salePrice);
    position.priceB2bNet = roundToCents(salePrice / (1.0 + tax.taxRate / 100.0));
    position.tax = tax;
    position.invoicePositionIndex = 10;
    invoice.invoiceText = marginScheme ? boughtDeviceMarginSchemeNote() : QString();
    return invoice;
}

} // namespace bought_devices
