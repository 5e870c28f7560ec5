#include "features/jobs/screens/secondary_actions.h"

#include <QCoreApplication>
#include <QCoro/QCoroTimer>
#include <QGridLayout>
#include <QPointer>
#include <QTimer>

#include "components/container_icon_button.h"
#include "components/theme.h"
#include "features/authentication/blocs/my_user_bloc.h"
#include "features/jobs/blocs/add_job_bloc.h"
#include "features/jobs/blocs/job_till_positions.h"
#include "features/jobs/dialogs/down_payment_dialogs.h"
#include "features/jobs/screens/add_job_screen.h"
#include "features/pos/blocs/receipt_positions_collector.h"
#include "navigation/entry_points.h"
#include "navigation/home/home_bloc.h"

using namespace authentication;
using namespace home;
using namespace pos;

namespace jobs {

namespace {

// Every awaited dialog ends the action when the editor went meanwhile.
using Editor = QPointer<AddJobScreen>;

QCoro::Task<void> secondaryDownPayment(Editor editor, Job savedJob)
{
    AddJobBloc *bloc = editor->bloc();
    const std::optional<DownPaymentResult> result = co_await showDownPaymentDialog(editor, bloc);
    if (!editor || !result)
        co_return;
    const QDateTime date = QDateTime::currentDateTime();
    std::optional<Receipt> receipt;
    if (!result->paidExternally) {
        QList<ReceiptPosition> positions{downPaymentTillPosition(savedJob.jobNumber, result->amount)};
        QWidget *from = editor;
        const std::optional<PosDialogResult> paid = co_await entryPoints().showPosDialog(from, positions);
        if (!editor || !paid)
            co_return;
        receipt = paid->receipt;
    }
    editor->bloc()->add(
        ChangeData{.downPaymentDate = date, .downPaymentSum = result->amount, .downPaymentReceipt = receipt});
    editor->bloc()->add(RequestSave{});
}

// Opens `show`, one of the dialogs that change the job in its editor; a confirmed change of a saved job
// is saved at once.
QCoro::Task<void>
secondaryJobDialog(Editor editor, bool saved,
                   std::function<QCoro::Task<bool>(QWidget *, JobEditorDialogRequest)> EntryPoints::*show)
{
    QWidget *from = editor;
    JobEditorDialogRequest request{editor->bloc()};
    const bool confirmed = co_await (entryPoints().*show)(from, request);
    if (editor && confirmed && saved)
        editor->bloc()->add(RequestSave{});
}

QCoro::Task<void> secondaryOrderItems(Editor editor, Job savedJob)
{
    QWidget *from = editor;
    const std::optional<QList<OrderItem>> items = co_await entryPoints().showOrderItemsDialog(from, savedJob);
    if (!editor || !items)
        co_return;
    editor->bloc()->add(ChangeData{.orderItems = *items});
    editor->bloc()->add(RequestSave{});
}

QCoro::Task<void> secondaryAppointment(Editor editor, Job savedJob)
{
    std::optional<int> branch;
    if (savedJob.branchNumber)
        branch = static_cast<int>(*savedJob.branchNumber);
    else if (MyUserBloc *user = editor->services().myUser; user && user->state().user)
        branch = user->state().user->branchNumber;
    CalendarDialogRequest request{
        .branchNumber = branch, .job = savedJob, .customer = editor->bloc()->state().customer};
    QWidget *from = editor;
    co_await entryPoints().showCalendarDialog(from, request);
    if (!editor)
        co_return;
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(300);
    co_await timer;
    if (editor)
        editor->bloc()->add(LoadData{.reload = true, .saved = false});
}

QCoro::Task<void> secondaryInvoice(Editor editor)
{
    const AddJobState &state = editor->bloc()->state();
    if (!state.device)
        co_return;
    Customer invoiceCustomer = state.customer.value_or(Customer{});
    if (!invoiceCustomer.parentCustomers.isEmpty()) {
        const Customer parent = invoiceCustomer.parentCustomers.first();
        QWidget *from = editor;
        const bool toParent = co_await entryPoints().showInvoiceTargetDialog(from);
        if (!editor)
            co_return;
        if (toParent)
            invoiceCustomer = parent;
    }
    const Shop shop = editor->currentShop();
    editor->bloc()->add(LoadInvoices{.showImei = shop.showImeiLabel,
                                     .serialLabel = shop.showImeiLabel ? QStringLiteral("IMEI / Seriennummer")
                                                                       : QStringLiteral("Seriennummer"),
                                     .tax = shop.taxRates.isEmpty() ? Tax{} : shop.taxRates.first(),
                                     .invoiceCustomer = invoiceCustomer});
}

QCoro::Task<void> secondaryMaintenance(Editor editor, Job savedJob)
{
    MaintenanceEditorRequest request;
    if (savedJob.maintenance) {
        request.maintenance = savedJob.maintenance;
    } else {
        const AddJobState &state = editor->bloc()->state();
        request.customer = state.customer;
        request.device = state.device;
        request.imei = editor->serialText();
    }
    QWidget *from = editor;
    co_await entryPoints().routeToMaintenance(from, request);
}

void secondaryHandOver(AddJobScreen *editor, const Job &savedJob)
{
    const AddJobState &state = editor->bloc()->state();
    for (const ReceiptPosition &position : jobTillPositions(savedJob, state.errors, state.device))
        ReceiptPositionCollector::addReceiptPosition(position);
    if (HomeBloc *home = editor->services().home)
        home->add(HomeChangeMenu{.status = HomeStatus::pos});
    Q_EMIT editor->closeRequested();
}

// Runs an action's coroutine; the task owns its frame until it ends.
void secondaryStart(QCoro::Task<void> task)
{
    QCoro::connect(std::move(task), qApp, [] {});
}

} // namespace

QList<SecondaryAction> generateSecondaryActions(AddJobScreen *editor, const std::optional<Job> &savedJob)
{
    QList<SecondaryAction> actions;
    const Editor guarded(editor);
    actions.append({QStringLiteral("Wareneingangs- / Ausgangsprüfung"), IconKind::checklist, QColor(0xFFF44336u),
                    QStringLiteral("checklistButton"), [guarded] {
                        if (guarded)
                            guarded->openChecklist();
                    }});
    if (!savedJob)
        return actions;
    const Job job = *savedJob;
    actions.append({QStringLiteral("Anzahlung hinzufügen"), IconKind::euro, QColor(0xFF4CAF50u),
                    QStringLiteral("downPaymentActionButton"), [guarded, job] {
                        if (guarded)
                            secondaryStart(secondaryDownPayment(guarded, job));
                    }});
    actions.append({QStringLiteral("Kostenvoranschlag"), IconKind::help, QColor(0xFF673AB7u),
                    QStringLiteral("kvaButton"), [guarded] {
                        if (guarded)
                            guarded->bloc()->estimates().add(LoadKvaInfos{true});
                    }});
    actions.append({QStringLiteral("Leihgerät"), IconKind::devices, QColor(0xFFFF5722u),
                    QStringLiteral("loanerActionButton"), [guarded] {
                        if (guarded)
                            secondaryStart(secondaryJobDialog(guarded, true, &EntryPoints::showLoanerDialog));
                    }});
    actions.append({QStringLiteral("Gerät einsenden"), IconKind::send, QColor(0xFF00BCD4u),
                    QStringLiteral("thirdPartyActionButton"), [guarded] {
                        if (guarded)
                            secondaryStart(secondaryJobDialog(guarded, true, &EntryPoints::showThirdPartyDialog));
                    }});
    actions.append({QStringLiteral("Bestellung hinzufügen"), IconKind::shoppingBag, QColor(0xFF448AFFu),
                    QStringLiteral("orderItemsActionButton"), [guarded, job] {
                        if (guarded)
                            secondaryStart(secondaryOrderItems(guarded, job));
                    }});
    actions.append({QStringLiteral("Termin erstellen"), IconKind::calendar, QColor(0xFF00BCD4u),
                    QStringLiteral("appointmentActionButton"), [guarded, job] {
                        if (guarded)
                            secondaryStart(secondaryAppointment(guarded, job));
                    }});
    actions.append({QStringLiteral("Rechnung anlegen"), IconKind::receipt, QColor(0xFFFF4081u),
                    QStringLiteral("invoiceActionButton"), [guarded] {
                        if (guarded)
                            secondaryStart(secondaryInvoice(guarded));
                    }});
    actions.append({QStringLiteral("Auftrag kopieren"), IconKind::contentCopy, QColor(0xFFFFC107u),
                    QStringLiteral("copyJobActionButton"), [guarded] {
                        if (guarded)
                            guarded->bloc()->add(CopyJob{});
                    }});
    const Shop shop = editor->currentShop();
    if (shop.shopDetails && shop.shopDetails->enableMaintenance) {
        actions.append({QStringLiteral("Wartung konfigurieren"), IconKind::repeat, QColor(0xFF7C4DFFu),
                        QStringLiteral("maintenanceActionButton"), [guarded, job] {
                            if (guarded)
                                secondaryStart(secondaryMaintenance(guarded, job));
                        }});
    }
    actions.append({QStringLiteral("Zur Kasse gehen"), IconKind::pointOfSale, QColor(0xFF4CAF50u),
                    QStringLiteral("toTillActionButton"), [guarded, job] {
                        if (guarded)
                            secondaryHandOver(guarded, job);
                    }});
    return actions;
}

QWidget *buildSecondaryActionsGrid(const QList<SecondaryAction> &actions, bool reducedColor, QWidget *parent)
{
    auto *grid = new QWidget(parent);
    grid->setObjectName(QStringLiteral("secondaryActionsGrid"));
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 10, 0, 0);
    layout->setHorizontalSpacing(10);
    layout->setVerticalSpacing(10);
    const ThemeColors &colours = themeColors();
    constexpr int columns = 3;
    for (int index = 0; index < actions.size(); ++index) {
        const SecondaryAction &action = actions.at(index);
        // A shop that asked for fewer colours gets every tool in its primary colour. The label takes the
        // button's own ink for its fill: white does not read on the light ones (amber, cyan).
        const QColor colour = reducedColor ? colours.primary : action.color;
        auto *button = new ContainerIconButton({.text = action.text,
                                                .icon = action.icon,
                                                .background = colour,
                                                .small = true,
                                                .horizontalPadding = 12,
                                                .expand = true,
                                                .narrowLayout = true},
                                               grid);
        button->setObjectName(action.objectName);
        QObject::connect(button, &ContainerIconButton::clicked, grid, action.run);
        layout->addWidget(button, index / columns, index % columns);
    }
    for (int column = 0; column < columns; ++column)
        layout->setColumnStretch(column, 1);
    return grid;
}

} // namespace jobs
