#include "features/jobs/blocs/job_till_positions.h"

#include "core/utils/german_number.h"

namespace jobs {

namespace {

ReceiptPosition jobTillLine(const QString &name, double price)
{
    ReceiptPosition line;
    line.quantity = 1;
    line.name = name;
    line.unitPrice = roundToCents(price);
    line.totalPrice = line.unitPrice;
    line.taxRate = 19;
    return line;
}

} // namespace

QList<ReceiptPosition> jobTillPositions(const Job &savedJob, const QList<Error> &errors,
                                        const std::optional<Device> &device)
{
    QList<ReceiptPosition> positions;
    for (const Error &error : errors) {
        double price = 0;
        if (device) {
            for (const ErrorPrice &errorPrice : device->errorPrices) {
                if (errorPrice.error.errorIndex == error.errorIndex) {
                    price = errorPrice.priceB2c.value_or(0);
                    break;
                }
            }
        }
        ReceiptPosition line = jobTillLine(QStringLiteral("Reparatur des Fehlers: ") + error.name, price);
        line.reference = savedJob.jobNumber;
        line.referenceDomain = ReferenceDomain::job;
        positions.append(line);
    }
    if (savedJob.downPaymentDate && savedJob.downPaymentSum) {
        ReceiptPosition line = jobTillLine(QStringLiteral("Anzahlung"), -*savedJob.downPaymentSum);
        if (savedJob.downPaymentReceipt) {
            line.reference = savedJob.downPaymentReceipt->receiptNumber;
            line.referenceDomain = ReferenceDomain::receipt;
        }
        positions.append(line);
    }
    return positions;
}

ReceiptPosition downPaymentTillPosition(const QString &jobNumber, double amount)
{
    ReceiptPosition line = jobTillLine(QStringLiteral("Anzahlung"), amount);
    line.reference = jobNumber;
    line.referenceDomain = ReferenceDomain::downPayment;
    return line;
}

} // namespace jobs
