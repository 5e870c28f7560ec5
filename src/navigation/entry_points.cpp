/*
 * Lets features open each other's pages and dialogs through replaceable hooks, and supplies the
 * placeholder behind each hook until it is replaced. The hooks live in a single shared EntryPoints
 * object, so an assignment there takes effect for every later call. The create functions run an
 * editor hook and then collect the new record from the local cache, because the hook itself
 * returns nothing. The remaining functions show placeholders and turn typed text into a customer
 * to start the editor with.
 */
#include "navigation/entry_points.h"

#include <type_traits>

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "components/custom_text_field.h"
#include "components/dialog_service.h"
#include "components/page_stack.h"
#include "components/placeholder_page.h"
#include "core/local_cache.h"

using namespace pos;

namespace {

// One key for each kind of record, which keeps a customer, a device and an error from being taken
// for one another.
const QString createdCustomerKey = QStringLiteral("createdCustomer");
const QString createdDeviceKey = QStringLiteral("createdDevice");
const QString createdErrorKey = QStringLiteral("createdError");

// A route's default until its feature installs it: a placeholder page titled `title`. It reads its
// title before its first suspension, so a hook replaced meanwhile is no harm.
struct PlaceholderRouteHook {
    QString title;

    // The parameter pack accepts and ignores whatever a hook passes after the widget, so one type
    // fits hooks with different requests.
    template <typename... Request> QCoro::Task<void> operator()(QWidget *from, Request...) const
    {
        co_await navigation::pushPlaceholderAndWait(from, title);
    }
};

// A dialog's default until its feature installs it: a placeholder dialog titled `title`, answering
// that nothing was chosen (false, none).
template <typename Answer> struct PlaceholderDialogHook {
    QString title;

    template <typename... Request> QCoro::Task<Answer> operator()(QWidget *from, Request...) const
    {
        co_await navigation::showPlaceholderDialog(from, title);
        // Answer{} is false for bool and empty for an optional. A void hook has no value to
        // return, so the statement is left out at compile time.
        if constexpr (!std::is_void_v<Answer>)
            co_return Answer{};
    }
};

// The label belongs to `parent`. The request is ignored, so its onChange is never called from
// here.
QWidget *placeholderBillingStatusSelector(QWidget *parent, BillingStatusSelectorRequest)
{
    auto *label = new QLabel(QStringLiteral("Abrechnung:"), parent);
    label->setObjectName(QStringLiteral("billingStatusPlaceholderLabel"));
    return label;
}

// Opens an editor through `route` and answers the record it created: the editor leaves it in the
// cache under `key`; none when the editor closed without saving.
template <typename Record, typename Request>
QCoro::Task<std::optional<Record>> createdThroughEditor(QWidget *from,
                                                        std::function<QCoro::Task<void>(QWidget *, Request)> route,
                                                        Request request, QString key)
{
    // Clears what an earlier editor may have left; otherwise closing this one without saving would
    // return that old record.
    cache().remove(key);
    co_await route(from, std::move(request));
    // Taking the entry also removes it, so the record is handed out only once. An invalid variant
    // or one of an unrelated type fails the check below and yields none.
    const QVariant created = cache().take(key);
    if (created.canConvert<Record>())
        co_return created.value<Record>();
    co_return std::nullopt;
}

} // namespace

// Gives every hook a default, so a caller can invoke any of them without testing for an empty
// function. The initialisers follow the order of the fields in the struct, which is the order they
// are run in; a new hook needs an entry here at the matching place.
EntryPoints::EntryPoints()
    : routeToJob(PlaceholderRouteHook{QStringLiteral("Auftrag")})
    , routeToInvoice(PlaceholderRouteHook{QStringLiteral("Rechnung")})
    , routeToCustomer(PlaceholderRouteHook{QStringLiteral("Kunde")})
    , routeToDevice(PlaceholderRouteHook{QStringLiteral("Gerät")})
    , routeToDeliveryNote(PlaceholderRouteHook{QStringLiteral("Lieferung Details")})
    , routeToError(PlaceholderRouteHook{QStringLiteral("Fehler")})
    , showCalendarDialog(PlaceholderDialogHook<void>{QStringLiteral("Termin erstellen")})
    , showCustomerDialog(PlaceholderDialogHook<bool>{QStringLiteral("Kunde")})
    , showTrackingDialog(PlaceholderDialogHook<bool>{QStringLiteral("Gerät versenden")})
    , showInvoiceTargetDialog(PlaceholderDialogHook<bool>{QStringLiteral("Kunde auswählen")})
    , showInvoiceSelectionDialog(PlaceholderDialogHook<bool>{QStringLiteral("Bestehende Rechnungen")})
    , showOrderItemsDialog(
          PlaceholderDialogHook<std::optional<QList<OrderItem>>>{QStringLiteral("Bestellung hinzufügen")})
    , billingStatusSelector(placeholderBillingStatusSelector)
    , showPosDialog(PlaceholderDialogHook<std::optional<PosDialogResult>>{QStringLiteral("Kasse")})
    , showPartDialog(PlaceholderDialogHook<bool>{QStringLiteral("Verwendete Teile")})
    , showJobSumDialog(PlaceholderDialogHook<void>{QStringLiteral("Preis der Reparatur")})
    , showLoanerNotReturnedDialog(PlaceholderDialogHook<bool>{QStringLiteral("Leihgerät")})
    , showLoanerDialog(PlaceholderDialogHook<bool>{QStringLiteral("Leihgerät")})
    , showThirdPartyDialog(PlaceholderDialogHook<bool>{QStringLiteral("Lieferschein erstellen")})
    , routeToMaintenance(PlaceholderRouteHook{QStringLiteral("Wartung")})
{
}

EntryPoints &entryPoints()
{
    // Built on the first call, so it is ready however early a feature installs its hook. The
    // reference is mutable, which is how hooks are replaced.
    static EntryPoints points;
    return points;
}

namespace navigation {

void pushPlaceholder(QWidget *from, const QString &title)
{
    // When no page stack is found for `from`, no page is created and nothing happens.
    if (PageStack *stack = PageStack::of(from))
        stack->push(new PlaceholderPage(title, PlaceholderPage::Kind::pushedPage));
}

// The title is taken by value because a coroutine keeps its parameters across suspension, while a
// reference could outlive the caller's string. Without a page stack the task completes at once, as
// if the page had been left.
QCoro::Task<void> pushPlaceholderAndWait(QWidget *from, QString title)
{
    if (PageStack *stack = PageStack::of(from))
        co_await stack->pushAndWait(new PlaceholderPage(title, PlaceholderPage::Kind::pushedPage));
}

QCoro::Task<std::optional<Customer>> createCustomerThroughEditor(QWidget *from, CustomerRouteRequest request)
{
    // This is no coroutine itself: its parameters end when it returns the task. The helper
    // therefore receives the hook, the request and the key by value and keeps them in its own
    // frame, which also protects a running editor call from the hook being replaced.
    return createdThroughEditor<Customer>(from, entryPoints().routeToCustomer, std::move(request), createdCustomerKey);
}

std::optional<Customer> customerFromTypedText(const QString &typed)
{
    // Also reduces inner runs of whitespace to single spaces, so the split at a space below leaves
    // no stray blanks in the names.
    const QString text = typed.simplified();
    if (text.isEmpty())
        return std::nullopt;
    Customer customer;
    // A digit, optionally after a plus sign, then at least two more digits or separators: "+49
    // 170/123" matches, while "12" is too short and ends up as a last name.
    static const QRegularExpression telephone(QStringLiteral("^\\+?[0-9][0-9 /()-]{2,}$"));
    // The order of the tests matters. Telephone numbers may contain spaces and must be recognised
    // before the text is split as a name, and the comma goes before the space because "Mustermann,
    // Erika" has both.
    if (text.contains(u'@') && !text.contains(u' ')) {
        customer.email = text;
    } else if (telephone.match(text).hasMatch()) {
        customer.telephone = text;
    } else if (const qsizetype comma = text.indexOf(u','); comma >= 0) {
        customer.lastName = text.left(comma).trimmed();
        customer.firstName = text.mid(comma + 1).trimmed();
    } else if (const qsizetype space = text.lastIndexOf(u' '); space >= 0) {
        // Splitting at the last space keeps several first names together: "Erika Maria Mustermann"
        // gives "Erika Maria" and "Mustermann".
        customer.firstName = text.left(space);
        customer.lastName = text.mid(space + 1);
    } else {
        customer.lastName = text;
    }
    return customer;
}

std::optional<Customer> customerTypedInto(const CustomTextField *field)
{
    // A chosen value means the customer already exists, so the text is not read as a new one.
    if (!field || field->selectedValue())
        return std::nullopt;
    return customerFromTypedText(field->text());
}

QCoro::Task<std::optional<Device>> createDeviceThroughEditor(QWidget *from, DeviceRouteRequest request)
{
    return createdThroughEditor<Device>(from, entryPoints().routeToDevice, std::move(request), createdDeviceKey);
}

QCoro::Task<std::optional<Error>> createErrorThroughEditor(QWidget *from, ErrorRouteRequest request)
{
    return createdThroughEditor<Error>(from, entryPoints().routeToError, std::move(request), createdErrorKey);
}

QCoro::Task<void> showPlaceholderDialog(QWidget *from, QString title)
{
    auto *dialog = new QDialog(from ? from->window() : nullptr);
    // The dialog deletes itself once closed, so nothing may use the pointer after the wait at the
    // end.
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
    // The close button has the reject role, so the box emits rejected; this connection is what
    // actually closes the dialog.
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // open() shows the dialog modally and returns at once, unlike exec(), so no nested event loop
    // runs and the coroutine does the waiting.
    dialog->open();
    co_await dialogFinished(dialog);
}

} // namespace navigation
