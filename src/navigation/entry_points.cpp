#include "navigation/entry_points.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "components/dialog_service.h"
#include "components/page_stack.h"
#include "components/placeholder_page.h"
#include "core/local_cache.h"

using namespace pos;

namespace {

const QString createdCustomerKey = QStringLiteral("createdCustomer");
const QString createdDeviceKey = QStringLiteral("createdDevice");
const QString createdErrorKey = QStringLiteral("createdError");

QCoro::Task<void> placeholderRouteToJob(QWidget *from, JobRouteRequest)
{
    co_await navigation::pushPlaceholderAndWait(from, QStringLiteral("Auftrag"));
}

QCoro::Task<void> placeholderRouteToInvoice(QWidget *from, InvoiceRouteRequest)
{
    co_await navigation::pushPlaceholderAndWait(from, QStringLiteral("Rechnung"));
}

QCoro::Task<void> placeholderRouteToCustomer(QWidget *from, CustomerRouteRequest)
{
    co_await navigation::pushPlaceholderAndWait(from, QStringLiteral("Kunde"));
}

QCoro::Task<void> placeholderRouteToDevice(QWidget *from, DeviceRouteRequest)
{
    co_await navigation::pushPlaceholderAndWait(from, QStringLiteral("Gerät"));
}

QCoro::Task<void> placeholderRouteToDeliveryNote(QWidget *from, DeliveryNoteRouteRequest)
{
    co_await navigation::pushPlaceholderAndWait(from, QStringLiteral("Lieferung Details"));
}

QCoro::Task<void> placeholderRouteToError(QWidget *from, ErrorRouteRequest)
{
    co_await navigation::pushPlaceholderAndWait(from, QStringLiteral("Fehler"));
}

QCoro::Task<void> placeholderCalendarDialog(QWidget *from, CalendarDialogRequest)
{
    co_await navigation::showPlaceholderDialog(from, QStringLiteral("Termin erstellen"));
}

QCoro::Task<bool> placeholderCustomerDialog(QWidget *from, CustomerDialogRequest)
{
    co_await navigation::showPlaceholderDialog(from, QStringLiteral("Kunde"));
    co_return false;
}

QCoro::Task<bool> placeholderTrackingDialog(QWidget *from, TrackingDialogRequest)
{
    co_await navigation::showPlaceholderDialog(from, QStringLiteral("Gerät versenden"));
    co_return false;
}

QCoro::Task<bool> placeholderInvoiceTargetDialog(QWidget *from)
{
    co_await navigation::showPlaceholderDialog(from, QStringLiteral("Kunde auswählen"));
    co_return false;
}

QCoro::Task<bool> placeholderInvoiceSelectionDialog(QWidget *from, InvoiceSelectionRequest)
{
    co_await navigation::showPlaceholderDialog(from, QStringLiteral("Bestehende Rechnungen"));
    co_return false;
}

QCoro::Task<std::optional<QList<OrderItem>>> placeholderOrderItemsDialog(QWidget *from, Job)
{
    co_await navigation::showPlaceholderDialog(from, QStringLiteral("Bestellung hinzufügen"));
    co_return std::nullopt;
}

QCoro::Task<std::optional<PosDialogResult>> placeholderPosDialog(QWidget *from, QList<ReceiptPosition>)
{
    co_await navigation::showPlaceholderDialog(from, QStringLiteral("Kasse"));
    co_return std::nullopt;
}

QCoro::Task<bool> placeholderPartDialog(QWidget *from, JobEditorDialogRequest)
{
    co_await navigation::showPlaceholderDialog(from, QStringLiteral("Verwendete Teile"));
    co_return false;
}

QCoro::Task<void> placeholderJobSumDialog(QWidget *from, JobEditorDialogRequest)
{
    co_await navigation::showPlaceholderDialog(from, QStringLiteral("Preis der Reparatur"));
}

QCoro::Task<bool> placeholderLoanerDialog(QWidget *from, JobEditorDialogRequest)
{
    co_await navigation::showPlaceholderDialog(from, QStringLiteral("Leihgerät"));
    co_return false;
}

QCoro::Task<bool> placeholderThirdPartyDialog(QWidget *from, JobEditorDialogRequest)
{
    co_await navigation::showPlaceholderDialog(from, QStringLiteral("Lieferschein erstellen"));
    co_return false;
}

QCoro::Task<void> placeholderRouteToMaintenance(QWidget *from, MaintenanceEditorRequest)
{
    co_await navigation::pushPlaceholderAndWait(from, QStringLiteral("Wartung"));
}

QCoro::Task<bool> placeholderLoanerNotReturnedDialog(QWidget *from, JobEditorDialogRequest)
{
    co_await navigation::showPlaceholderDialog(from, QStringLiteral("Leihgerät"));
    co_return false;
}

QWidget *placeholderBillingStatusSelector(QWidget *parent, BillingStatusSelectorRequest)
{
    auto *label = new QLabel(QStringLiteral("Abrechnung:"), parent);
    label->setObjectName(QStringLiteral("billingStatusPlaceholderLabel"));
    return label;
}

} // namespace

EntryPoints::EntryPoints()
    : routeToJob(placeholderRouteToJob)
    , routeToInvoice(placeholderRouteToInvoice)
    , routeToCustomer(placeholderRouteToCustomer)
    , routeToDevice(placeholderRouteToDevice)
    , routeToDeliveryNote(placeholderRouteToDeliveryNote)
    , routeToError(placeholderRouteToError)
    , showCalendarDialog(placeholderCalendarDialog)
    , showCustomerDialog(placeholderCustomerDialog)
    , showTrackingDialog(placeholderTrackingDialog)
    , showInvoiceTargetDialog(placeholderInvoiceTargetDialog)
    , showInvoiceSelectionDialog(placeholderInvoiceSelectionDialog)
    , showOrderItemsDialog(placeholderOrderItemsDialog)
    , billingStatusSelector(placeholderBillingStatusSelector)
    , showPosDialog(placeholderPosDialog)
    , showPartDialog(placeholderPartDialog)
    , showJobSumDialog(placeholderJobSumDialog)
    , showLoanerNotReturnedDialog(placeholderLoanerNotReturnedDialog)
    , showLoanerDialog(placeholderLoanerDialog)
    , showThirdPartyDialog(placeholderThirdPartyDialog)
    , routeToMaintenance(placeholderRouteToMaintenance)
{
}

EntryPoints &entryPoints()
{
    static EntryPoints points;
    return points;
}

namespace navigation {

void pushPlaceholder(QWidget *from, const QString &title)
{
    if (PageStack *stack = PageStack::of(from))
        stack->push(new PlaceholderPage(title, PlaceholderPage::Kind::pushedPage));
}

QCoro::Task<void> pushPlaceholderAndWait(QWidget *from, QString title)
{
    if (PageStack *stack = PageStack::of(from))
        co_await stack->pushAndWait(new PlaceholderPage(title, PlaceholderPage::Kind::pushedPage));
}

QCoro::Task<std::optional<Customer>> createCustomerThroughEditor(QWidget *from, CustomerRouteRequest request)
{
    cache().remove(createdCustomerKey);
    co_await entryPoints().routeToCustomer(from, std::move(request));
    const QVariant created = cache().take(createdCustomerKey);
    if (created.canConvert<Customer>())
        co_return created.value<Customer>();
    co_return std::nullopt;
}

QCoro::Task<std::optional<Device>> createDeviceThroughEditor(QWidget *from, DeviceRouteRequest request)
{
    cache().remove(createdDeviceKey);
    co_await entryPoints().routeToDevice(from, std::move(request));
    const QVariant created = cache().take(createdDeviceKey);
    if (created.canConvert<Device>())
        co_return created.value<Device>();
    co_return std::nullopt;
}

QCoro::Task<std::optional<Error>> createErrorThroughEditor(QWidget *from, ErrorRouteRequest request)
{
    cache().remove(createdErrorKey);
    co_await entryPoints().routeToError(from, std::move(request));
    const QVariant created = cache().take(createdErrorKey);
    if (created.canConvert<Error>())
        co_return created.value<Error>();
    co_return std::nullopt;
}

QCoro::Task<void> showPlaceholderDialog(QWidget *from, QString title)
{
    auto *dialog = new QDialog(from ? from->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("placeholderDialog"));
    dialog->setWindowTitle(title);
    auto *layout = new QVBoxLayout(dialog);
    auto *heading = new QLabel(title, dialog);
    heading->setObjectName(QStringLiteral("placeholderDialogTitleLabel"));
    layout->addWidget(heading);
    auto *buttons = new QDialogButtonBox(dialog);
    auto *close = buttons->addButton(QStringLiteral("Schließen"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("placeholderDialogCloseButton"));
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog->open();
    co_await dialogFinished(dialog);
}

} // namespace navigation
