#pragma once

#include <QList>

#include "features/jobs/dialogs/job_dialog_body.h"
#include "invoice_repository/models/invoice.h"

struct CustomerDialogRequest;
struct InvoiceSelectionRequest;
struct TrackingDialogRequest;
class CustomTextField;

namespace jobs {

// "Kunde auswählen": the invoice goes to the parent customer (true) or the job's own customer (false).
class InvoiceTargetDialog : public JobDialogBody {
    Q_OBJECT

public:
    explicit InvoiceTargetDialog(QWidget *parent = nullptr);

Q_SIGNALS:
    void chosen(bool parentCustomer);
};

// "Bestehende Rechnungen": the saved job's invoices; a row opens one, the plus button starts another.
class InvoiceSelectionDialog : public JobDialogBody {
    Q_OBJECT

public:
    explicit InvoiceSelectionDialog(const QList<Invoice> &invoices, QWidget *parent = nullptr);

Q_SIGNALS:
    void invoiceTapped(int index);
    void newInvoiceRequested();
};

// The small card of a customer.
class CustomerDialog : public JobDialogBody {
    Q_OBJECT

public:
    explicit CustomerDialog(const Customer &customer, QWidget *parent = nullptr);

Q_SIGNALS:
    void mailRequested();
    void showRequested();
    void closeRequested();
};

// "Gerät versenden": tracking number and delivery service of a device sent to the customer.
class TrackingDialog : public JobDialogBody {
    Q_OBJECT

public:
    TrackingDialog(const QString &trackingNumber, const QString &deliveryService, QWidget *parent = nullptr);

    QString trackingNumber() const;
    QString deliveryService() const;

Q_SIGNALS:
    void confirmed();

private:
    CustomTextField *m_tracking = nullptr;
    CustomTextField *m_service = nullptr;
};

// Installs the job tools' dialogs and the billing selector as the program's entry points (the
// calendar dialog stays with the calendar).
void installJobToolEntryPoints();

} // namespace jobs
