#include "features/jobs/dialogs/job_tool_dialogs.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "components/container_icon_button.h"
#include "components/custom_data_cell.h"
#include "components/custom_text_field.h"
#include "components/dialog_service.h"
#include "components/form_fields.h"
#include "components/hover_price_box.h"
#include "components/icons.h"
#include "components/theme.h"
#include "features/jobs/blocs/add_job_bloc.h"
#include "features/jobs/dialogs/down_payment_dialogs.h"
#include "features/jobs/dialogs/loaner_dialogs.h"
#include "features/jobs/dialogs/order_dialogs.h"
#include "features/jobs/dialogs/part_dialog.h"
#include "features/jobs/dialogs/third_party_dialog.h"
#include "features/jobs/widgets/billing_status_badge.h"
#include "job_repository/job_repository.h"
#include "navigation/entry_points.h"
#include "record_helpers/money_sums.h"

namespace jobs {

namespace {

ContainerIconButton *jobToolButton(const QString &text, const QString &name, QWidget *parent, bool small = false)
{
    auto *button =
        new ContainerIconButton({.text = text, .small = small, .horizontalPadding = small ? 16 : 30}, parent);
    button->setObjectName(name);
    return button;
}

QCoro::Task<bool> jobsShowInvoiceTargetDialog(QWidget *from)
{
    auto *body = new InvoiceTargetDialog;
    return showJobDialogForAnswer(from, body, &InvoiceTargetDialog::chosen);
}

QCoro::Task<bool> jobsShowInvoiceSelectionDialog(QWidget *from, InvoiceSelectionRequest request)
{
    auto *body = new InvoiceSelectionDialog(request.invoices);
    QPointer<InvoiceSelectionDialog> self(body);
    const auto invoiceRequest = [request]() {
        return InvoiceRouteRequest{.customer = request.customer,
                                   .customers = request.customers,
                                   .jobRepository = request.jobs,
                                   .parts = request.parts};
    };
    QObject::connect(body, &InvoiceSelectionDialog::invoiceTapped, body, [self, request, invoiceRequest](int index) {
        if (index < 0 || index >= request.invoices.size())
            return;
        InvoiceRouteRequest open = invoiceRequest();
        open.invoice = request.invoices.at(index);
        // The selection stays open underneath and shows again when the editor closes.
        QCoro::connect(entryPoints().routeToInvoice(self, std::move(open)), self.data(), [] {});
    });
    QObject::connect(body, &InvoiceSelectionDialog::newInvoiceRequested, body, [self, request, invoiceRequest] {
        QList<InvoicePosition> positions = JobRepository::generateInvoicePositionsJob(
            {request.job}, request.showImeiLabel, request.tax.value_or(Tax{}));
        if (!request.tax) {
            for (InvoicePosition &position : positions)
                position.tax = std::nullopt;
        }
        if (!self)
            return;
        InvoiceRouteRequest fresh = invoiceRequest();
        fresh.jobs = {request.job};
        fresh.positions = positions;
        QCoro::connect(entryPoints().routeToInvoice(self, std::move(fresh)), self.data(), [] {});
    });
    co_await showJobDialog(from, body);
    co_return false;
}

QCoro::Task<bool> jobsShowCustomerDialog(QWidget *from, CustomerDialogRequest request)
{
    auto *body = new CustomerDialog(request.customer);
    QDialog *frame = nullptr;
    QPointer<CustomerDialog> self(body);
    QObject::connect(body, &CustomerDialog::mailRequested, body, [request, &frame] {
        QUrl mail;
        mail.setScheme(QStringLiteral("mailto"));
        mail.setPath(request.customer.email);
        if (request.dialogs)
            request.dialogs->openUrl(mail);
        frame->reject();
    });
    QObject::connect(body, &CustomerDialog::showRequested, body, [request, self, &frame] {
        CustomerRouteRequest open{
            .customerRepository = request.customers, .jobRepository = request.jobs, .customer = request.customer};
        QDialog *dialog = frame;
        QPointer<QDialog> guardDialog(dialog);
        QCoro::connect(entryPoints().routeToCustomer(self, std::move(open)), dialog, [guardDialog] {
            if (guardDialog)
                guardDialog->reject();
        });
    });
    QObject::connect(body, &CustomerDialog::closeRequested, body, [&frame] { frame->reject(); });
    co_await showJobDialog(from, body, &frame);
    co_return false;
}

QCoro::Task<bool> jobsShowTrackingDialog(QWidget *from, TrackingDialogRequest request)
{
    auto *body = new TrackingDialog(request.trackingNumber, request.deliveryService);
    QDialog *frame = nullptr;
    bool confirmed = false;
    QPointer<TrackingDialog> self(body);
    QObject::connect(body, &TrackingDialog::confirmed, body, [&confirmed, &frame, self, request] {
        if (request.confirm)
            request.confirm(self->trackingNumber(), self->deliveryService());
        confirmed = true;
        frame->accept();
    });
    co_await showJobDialog(from, body, &frame);
    co_return confirmed;
}

} // namespace

InvoiceTargetDialog::InvoiceTargetDialog(QWidget *parent)
    : JobDialogBody(QStringLiteral("Kunde auswählen"),
                    QStringLiteral("Wählen Sie den Kunden, an den die Rechnung ausgestellt werden soll."), 500, parent)
{
    setObjectName(QStringLiteral("invoiceTargetDialog"));
    auto *row = new QHBoxLayout;
    row->setSpacing(20);
    auto *parentButton =
        jobToolButton(QStringLiteral("Übergeordneter Kunde"), QStringLiteral("parentCustomerButton"), this);
    auto *ownButton = jobToolButton(QStringLiteral("Ausgewählter Kunde"), QStringLiteral("ownCustomerButton"), this);
    row->addWidget(parentButton);
    row->addWidget(ownButton);
    row->addStretch();
    content()->addLayout(row);
    connect(parentButton, &ContainerIconButton::clicked, this, [this] { Q_EMIT chosen(true); });
    connect(ownButton, &ContainerIconButton::clicked, this, [this] { Q_EMIT chosen(false); });
}

InvoiceSelectionDialog::InvoiceSelectionDialog(const QList<Invoice> &invoices, QWidget *parent)
    : JobDialogBody(QStringLiteral("Bestehende Rechnungen"),
                    QStringLiteral("Wählen Sie eine bestehende Rechnung aus\num Details zu sehen oder legen Sie eine "
                                   "neue an."),
                    500, parent)
{
    setObjectName(QStringLiteral("invoiceSelectionDialog"));
    const ThemeColors &c = themeColors();
    auto *add = new ContainerIconButton({.tooltip = QStringLiteral("Neue Rechnung erstellen"),
                                         .icon = IconKind::add,
                                         .verticalPadding = 8,
                                         .horizontalPadding = 10},
                                        this);
    add->setObjectName(QStringLiteral("newInvoiceButton"));
    connect(add, &ContainerIconButton::clicked, this, &InvoiceSelectionDialog::newInvoiceRequested);
    content()->addWidget(add, 0, Qt::AlignLeft);
    for (int index = 0; index < invoices.size(); ++index) {
        const Invoice &invoice = invoices.at(index);
        auto *rowContent = new QWidget;
        auto *row = new QHBoxLayout(rowContent);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        IconKind icon = IconKind::calendar;
        QColor colour = c.primary;
        QString tip = QStringLiteral("Offen");
        if (invoice.status == QStringLiteral("storno")) {
            icon = IconKind::cancel;
            colour = QColor(0xFFF44336u);
            tip = QStringLiteral("Storniert");
        } else if (invoice.status == QStringLiteral("paid")) {
            icon = IconKind::check;
            colour = QColor(0xFF4CAF50u);
            tip = QStringLiteral("Bezahlt");
        }
        auto *status = new QLabel(rowContent);
        status->setObjectName(QStringLiteral("invoiceStatusIcon"));
        status->setPixmap(kitPixmap(icon, colour, 24, devicePixelRatioF()));
        status->setToolTip(tip);
        row->addWidget(status, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *title = new QLabel(QStringLiteral("Rechnung ") + invoice.invoiceNumber, rowContent);
        title->setObjectName(QStringLiteral("invoiceTitleLabel"));
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        texts->addWidget(title);
        for (const InvoicePosition &position : invoice.positions) {
            auto *line = jobDialogGreyLabel(
                QStringLiteral("-  ") + position.name.value_or(QStringLiteral("Anonyme Position")), rowContent);
            line->setObjectName(QStringLiteral("invoicePositionLabel"));
            texts->addWidget(line);
        }
        row->addLayout(texts, 1);
        auto *gross = priceBox(invoice.sumGross, {}, rowContent);
        gross->setObjectName(QStringLiteral("grossPriceBox"));
        gross->setToolTip(QStringLiteral("Brutto"));
        row->addWidget(gross, 0, Qt::AlignTop);
        auto *open =
            priceBox(invoiceOpenAmount(invoice),
                     {.activeColor = QColor(0xFFF44336u), .backgroundColor = Theme::darken(c.panel, 0.9)}, rowContent);
        open->setObjectName(QStringLiteral("openPriceBox"));
        open->setToolTip(QStringLiteral("Offen"));
        row->addWidget(open, 0, Qt::AlignTop);
        auto *cell = new CustomDataCell(rowContent, this);
        cell->setObjectName(QStringLiteral("invoiceRow"));
        cell->setPadding(8);
        connect(cell, &CustomDataCell::tapped, this, [this, index] { Q_EMIT invoiceTapped(index); });
        content()->addWidget(cell);
    }
}

CustomerDialog::CustomerDialog(const Customer &customer, QWidget *parent)
    : JobDialogBody(customer.customerNumber && !customer.customerNumber->isEmpty() ? *customer.customerNumber
                                                                                   : QStringLiteral("-"),
                    customer.firstName + u' ' + customer.lastName, 200, parent)
{
    setObjectName(QStringLiteral("customerDialog"));
    if (!customer.email.isEmpty()) {
        auto *mail = jobToolButton(QStringLiteral("Kunde E-Mail"), QStringLiteral("mailCustomerButton"), this, true);
        connect(mail, &ContainerIconButton::clicked, this, &CustomerDialog::mailRequested);
        content()->addWidget(mail);
    }
    auto *show = jobToolButton(QStringLiteral("Anzeigen"), QStringLiteral("showCustomerButton"), this, true);
    connect(show, &ContainerIconButton::clicked, this, &CustomerDialog::showRequested);
    content()->addWidget(show);
    const ThemeColors &c = themeColors();
    auto *cancel = new ContainerIconButton({.text = QStringLiteral("Abbrechen"),
                                            .background = c.panel,
                                            .foreground = c.onSurface,
                                            .small = true,
                                            .horizontalPadding = 16},
                                           this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(cancel, &ContainerIconButton::clicked, this, &CustomerDialog::closeRequested);
    content()->addWidget(cancel);
    connect(this, &JobDialogBody::cancelIconPressed, this, &CustomerDialog::closeRequested);
}

TrackingDialog::TrackingDialog(const QString &trackingNumber, const QString &deliveryService, QWidget *parent)
    : JobDialogBody(QStringLiteral("Gerät versenden"),
                    QStringLiteral("Vermerken Sie hier die Trackingnummer des Paketes und den Dienstleister über den "
                                   "das Gerät versendet wird."),
                    500, parent)
{
    setObjectName(QStringLiteral("trackingDialog"));
    m_tracking = makeField({.label = QStringLiteral("Trackingnummer"),
                            .objectName = QStringLiteral("trackingNumberField"),
                            .topSpacing = 0},
                           this);
    m_tracking->setText(trackingNumber);
    m_service = makeField(
        {.label = QStringLiteral("Dienstleister"), .objectName = QStringLiteral("deliveryServiceField")}, this);
    m_service->setText(deliveryService);
    content()->addWidget(m_tracking);
    content()->addWidget(m_service);
    auto *confirm = jobToolButton(QStringLiteral("Bestätigen"), QStringLiteral("confirmButton"), this);
    confirm->setToolTip(QStringLiteral("Der Kunde wird über das\nStatusupdate und die\nTrackingdaten informiert"));
    content()->addSpacing(20);
    content()->addWidget(confirm, 0, Qt::AlignRight);
    connect(confirm, &ContainerIconButton::clicked, this, &TrackingDialog::confirmed);
}

QString TrackingDialog::trackingNumber() const
{
    return m_tracking->text();
}

QString TrackingDialog::deliveryService() const
{
    return m_service->text();
}

void installJobToolEntryPoints()
{
    EntryPoints &points = entryPoints();
    points.showInvoiceTargetDialog = jobsShowInvoiceTargetDialog;
    points.showInvoiceSelectionDialog = jobsShowInvoiceSelectionDialog;
    points.showCustomerDialog = jobsShowCustomerDialog;
    points.showTrackingDialog = jobsShowTrackingDialog;
    points.showJobSumDialog = [](QWidget *from, JobEditorDialogRequest request) -> QCoro::Task<void> {
        co_await showJobSumDialog(from, request.editor);
    };
    points.showThirdPartyDialog = [](QWidget *from, JobEditorDialogRequest request) -> QCoro::Task<bool> {
        co_return co_await showThirdPartyDialog(from, request.editor);
    };
    points.showPartDialog = [](QWidget *from, JobEditorDialogRequest request) -> QCoro::Task<bool> {
        co_return co_await showPartDialog(from, request.editor);
    };
    points.showLoanerDialog = [](QWidget *from, JobEditorDialogRequest request) -> QCoro::Task<bool> {
        co_return co_await showLoanerDialog(from, request.editor);
    };
    points.showLoanerNotReturnedDialog = [](QWidget *from, JobEditorDialogRequest request) -> QCoro::Task<bool> {
        const std::optional<Loaner> &loaner = request.editor->state().loaner;
        QString name = loaner ? loaner->name : QString();
        co_return co_await showLoanerNotReturnedDialog(from, std::move(name));
    };
    installOrderItemsDialog();
    installBillingStatusSelector();
}

} // namespace jobs
