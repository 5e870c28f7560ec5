#include "job_repository/job_repository.h"

#include <algorithm>

namespace {

QString serialLabel(bool imeiLabel)
{
    return imeiLabel ? QStringLiteral("IMEI / Seriennummer") : QStringLiteral("Seriennummer");
}

// Every generated line: count 1, the caller's tax, the next index, no part and no pieces.
InvoicePosition line(std::optional<QString> name, std::optional<QString> description, double price, const Tax &tax,
                     int index)
{
    InvoicePosition position;
    position.name = std::move(name);
    position.description = std::move(description);
    position.count = 1;
    position.priceB2bNet = price;
    position.priceB2cGross = price;
    position.tax = tax;
    position.invoicePositionIndex = index;
    return position;
}

int nextIndex(const QList<InvoicePosition> &lines)
{
    return 10 * (int(lines.size()) + 1);
}

const KvaPosition *firstSelected(const QList<KvaPosition> &group)
{
    for (const KvaPosition &option : group) {
        if (option.selected)
            return &option;
    }
    return nullptr;
}

void appendSelectedOptions(const KvaGroups &groups, const Tax &tax, QList<InvoicePosition> &lines)
{
    for (const QList<KvaPosition> &group : groups) {
        if (const KvaPosition *option = firstSelected(group))
            lines.append(line(option->optionDescription, std::nullopt, option->optionPrice, tax, nextIndex(lines)));
    }
}

} // namespace

QList<InvoicePosition> JobRepository::generateInvoicePositionsJob(const QList<Job> &jobs, bool imeiLabel,
                                                                  const Tax &tax, bool showCustomerName)
{
    QList<InvoicePosition> lines;
    for (const Job &job : jobs) {
        if (!job.device)
            continue;
        for (const Error &error : job.errors) {
            // Whether the price is enabled does not matter: the repair was done.
            const auto price = std::find_if(job.device->errorPrices.cbegin(), job.device->errorPrices.cend(),
                                            [&](const ErrorPrice &candidate) { return candidate.isFor(error); });
            const bool priced = price != job.device->errorPrices.cend();

            QString description = QStringLiteral("Auftragsnummer: ") + job.jobNumber + u'\n' + serialLabel(imeiLabel) +
                                  QStringLiteral(": ") + job.serialNumber;
            if (job.reference && !job.reference->isEmpty())
                description += QStringLiteral("\nReferenz: ") + *job.reference;
            if (showCustomerName) {
                const Customer customer = job.customer.value_or(Customer());
                description += QStringLiteral("\nKunde: ") + customer.firstName + u' ' + customer.lastName;
            }

            InvoicePosition position =
                line(job.device->toString() + u'\n' + error.name, description, 0, tax, nextIndex(lines));
            position.priceB2bNet = priced ? price->priceB2b.value_or(0) : 0;
            position.priceB2cGross = priced ? price->priceB2c.value_or(0) : 0;
            lines.append(position);
        }
    }
    return lines;
}

QList<InvoicePosition> JobRepository::generateInvoicePositionsKvas(const QList<std::pair<Job, Kva>> &estimates,
                                                                   bool imeiLabel, const Tax &tax)
{
    QList<InvoicePosition> lines;
    for (const auto &[job, kva] : estimates) {
        if (kva.requiredPositions.isEmpty()) {
            // Without a device the line names only the estimate.
            const QString device = job.device ? job.device->toString() + u'\n' : QString();
            const QString name = device + QStringLiteral("Durchführung Kostenvoranschlag zu Auftrag ") + kva.jobNumber;
            const QString description = kva.kvaDescription.value_or(QString()) + QStringLiteral("\n\n") +
                                        serialLabel(imeiLabel) + QStringLiteral(": ") + job.serialNumber;
            lines.append(line(name, description, kva.kvaPrice, tax, nextIndex(lines)));
        } else {
            appendSelectedOptions(kva.requiredPositions, tax, lines);
        }
        appendSelectedOptions(kva.optionalPositions, tax, lines);
    }
    return lines;
}
