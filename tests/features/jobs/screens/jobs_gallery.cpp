// Renders the jobs page and the job tools' dialogs offscreen into PNG files: jobs_gallery <folder>.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "../blocs/add_job_fixture.h"
#include "components/custom_app_bar.h"
#include "components/custom_text_field.h"
#include "features/jobs/blocs/find_price_bloc.h"
#include "features/jobs/blocs/job_add_part_bloc.h"
#include "features/jobs/dialogs/down_payment_dialogs.h"
#include "features/jobs/dialogs/external_kva_dialog.h"
#include "features/jobs/dialogs/find_price_dialog.h"
#include "features/jobs/dialogs/job_list_dialogs.h"
#include "features/jobs/dialogs/job_tool_dialogs.h"
#include "features/jobs/dialogs/kva_dialog.h"
#include "features/jobs/dialogs/kva_status_dialog.h"
#include "features/jobs/dialogs/order_dialogs.h"
#include "features/jobs/dialogs/part_dialog.h"
#include "features/jobs/dialogs/third_party_dialog.h"
#include "features/jobs/jobs_screen_fixture.h"
#include "features/jobs/screens/add_job_screen.h"
#include "features/jobs/widgets/billing_status_badge.h"
#include "navigation/entry_points.h"
#include "support/run_until_idle.h"
#include "support/test_main.h"
#include "support/widget_gallery.h"

using namespace jobs;

using namespace jobListFixtures;
using namespace Qt::StringLiterals;

namespace {

Error named(const QString &name)
{
    Error error;
    error.errorIndex = 2;
    error.name = name;
    return error;
}

// Grabs the newest open dialog (the shared frame) after it settled.
void grabDialog(const QString &name)
{
    runUntilIdle();
    QDialog *shown = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QDialog *>(widget); dialog && dialog->isVisible())
            shown = dialog;
    }
    if (!shown)
        return;
    gallery::save(shown, name);
    shown->reject();
    runUntilIdle();
}

void drawJobsGallery()
{
    JobsScreenFixture fixture;
    fixture.prepareShop();
    Branch mitte;
    mitte.branchNumber = 1;
    mitte.name = u"Filiale Mitte"_s;
    Branch fhain;
    fhain.branchNumber = 2;
    fhain.name = u"Filiale Friedrichshain"_s;
    fixture.branches->branches = {mitte, fhain};
    fixture.jobs->page = samplePage();
    fixture.jobs->count = 60;
    fixture.build();
    fixture.bloc->add(LoadBranchesJob{.showAllBranches = false, .branchNumber = 1});
    QTRY_COMPARE(fixture.bloc->state().status, JobStatus::loaded);
    gallery::save(fixture.screen.get(), u"jobs-list"_s);

    fixture.bloc->add(SelectJob{fixture.jobs->page.at(1)});
    fixture.bloc->add(SelectJob{fixture.jobs->page.at(4)});
    QTRY_COMPARE(fixture.bloc->state().status, JobStatus::loaded);
    gallery::save(fixture.screen.get(), u"jobs-selection"_s);

    fixture.statuses->statuses = {status(0, u"Angenommen"_s), status(1, u"KVA angefragt"_s),
                                  status(3, u"In Reparatur"_s)};
    fixture.devices->groups = {u"Smartphone"_s, u"Tablet"_s};
    fixture.bloc->add(ToggleStatusSelection{1});
    fixture.bloc->add(ToggleStatusSelection{3});
    fixture.bloc->add(LoadAvailableStatus{});
    fixture.bloc->add(LoadAvailableDeviceGroups{});
    runUntilIdle();
    QCoro::connect(showFilterMoreDialog(fixture.screen.get(), *fixture.bloc), fixture.screen.get(), [](bool) {});
    grabDialog(u"filter-more"_s);
    QCoro::connect(showFilterStatusDialog(fixture.screen.get(), *fixture.bloc), fixture.screen.get(), [](bool) {});
    grabDialog(u"filter-status"_s);
    QCoro::connect(showFilterDeviceGroupDialog(fixture.screen.get(), *fixture.bloc), fixture.screen.get(), [](bool) {});
    grabDialog(u"filter-device-groups"_s);

    Error display;
    display.errorIndex = 1;
    display.name = u"Displaybruch"_s;
    Device phone;
    phone.deviceId = u"1"_s;
    phone.group = u"Smartphone"_s;
    phone.model = u"iPhone 13"_s;
    phone.errorPrices = {ErrorPrice{display, 79.0, 66.39, true}};
    fixture.devices->devices = {phone};
    {
        FindPriceBloc finder(fixture.devices, fixture.errors);
        auto *body = new FindPriceDialog(finder);
        finder.add(SelectDevice{phone});
        runUntilIdle();
        finder.add(SelectError{display});
        QCoro::connect(showJobDialog(fixture.screen.get(), body), fixture.screen.get(), [](int) {});
        grabDialog(u"find-price"_s);
    }

    Job withJob = job(u"120009"_s);
    withJob.device = phone;
    OrderItemData first;
    first.orderItemId = u"oi-1"_s;
    first.itemName = u"Displayeinheit OLED"_s;
    first.supplier = u"Teileversand Nord"_s;
    first.notes = u"dringend"_s;
    first.job = std::make_shared<const Job>(withJob);
    OrderItemData second;
    second.orderItemId = u"oi-2"_s;
    second.itemName = u"Akku 3200 mAh"_s;
    fixture.jobs->orderItems = {OrderItem(first), OrderItem(second)};
    QCoro::connect(showOrderListDialog(fixture.screen.get(), fixture.jobs), fixture.screen.get(), [] {});
    grabDialog(u"order-list"_s);

    Job saved = job(u"120010"_s, customer(u"10001"_s));
    saved.errors = {display};
    saved.orderItems = {OrderItem(second)};
    QCoro::connect(entryPoints().showOrderItemsDialog(fixture.screen.get(), saved), fixture.screen.get(),
                   [](std::optional<QList<OrderItem>>) {});
    grabDialog(u"order-items"_s);
    saved.orderItems.clear();
    saved.errors = {display, named(u"Akku"_s)};
    QCoro::connect(entryPoints().showOrderItemsDialog(fixture.screen.get(), saved), fixture.screen.get(),
                   [](std::optional<QList<OrderItem>>) {});
    grabDialog(u"order-items-new"_s);

    InvoiceData paid;
    paid.invoiceNumber = u"RE-2026-0041"_s;
    paid.status = u"paid"_s;
    paid.sumGross = 249.0;
    paid.claimed = 249.0;
    InvoicePosition line;
    line.name = u"iPhone 13 Displaybruch"_s;
    paid.positions = {line, InvoicePosition{}};
    InvoiceData open = paid;
    open.invoiceNumber = u"RE-2026-0057"_s;
    open.status = u"open"_s;
    open.sumGross = 119.0;
    open.claimed = 50.0;
    QCoro::connect(entryPoints().showInvoiceSelectionDialog(
                       fixture.screen.get(), InvoiceSelectionRequest{.invoices = {Invoice(paid), Invoice(open)}}),
                   fixture.screen.get(), [](bool) {});
    grabDialog(u"invoice-selection"_s);
    QCoro::connect(entryPoints().showInvoiceTargetDialog(fixture.screen.get()), fixture.screen.get(), [](bool) {});
    grabDialog(u"invoice-target"_s);
    CustomerData someone;
    someone.customerNumber = u"10002"_s;
    someone.firstName = u"Sabine"_s;
    someone.lastName = u"Koch"_s;
    someone.email = u"sabine.koch@example.de"_s;
    QCoro::connect(
        entryPoints().showCustomerDialog(fixture.screen.get(), CustomerDialogRequest{.customer = Customer(someone)}),
        fixture.screen.get(), [](bool) {});
    grabDialog(u"customer"_s);
    QCoro::connect(entryPoints().showTrackingDialog(fixture.screen.get(),
                                                    TrackingDialogRequest{u"00340434161094042557"_s, u"DHL"_s}),
                   fixture.screen.get(), [](bool) {});
    grabDialog(u"tracking"_s);

    QWidget selector;
    auto *layout = new QVBoxLayout(&selector);
    layout->addWidget(entryPoints().billingStatusSelector(&selector, {1, true, {}}));
    auto *badges = new QHBoxLayout;
    for (int value : {0, 1, 2})
        badges->addWidget(new BillingStatusBadge(value, 30, true, &selector));
    badges->addStretch();
    layout->addLayout(badges);
    selector.resize(520, 180);
    gallery::save(&selector, u"billing-selector"_s);

    fixture.tearDown();
}

// The job editor's estimate question, an outside workshop's estimate, a new grouped estimate, and the
// end of the form with its history rows.
void drawJobEditorGallery()
{
    AddJobFixture fixture;
    fixture.shop.advancedKva = true;
    Job job = fixture.storedJob(u"4711"_s);
    job.process = fixture.processes->mainProcess;
    JobHistory entry = JobHistory::empty();
    entry.jobHistoryId = u"h1"_s;
    entry.creator = u"Muster"_s;
    entry.message = u"Display bestellt, kommt voraussichtlich Montag"_s;
    entry.date = QDateTime(QDate(2026, 12, 14), QTime(9, 40));
    JobHistory automatic = entry;
    automatic.jobHistoryId = u"h2"_s;
    automatic.autogenerated = true;
    automatic.message = u"Status geändert: In Reparatur"_s;
    job.history = {entry, automatic};
    fixture.jobs->jobs.insert(job.jobNumber, job);
    fixture.openLoaded(job);
    auto *bloc = fixture.bloc.release();
    auto screen = std::make_unique<AddJobScreen>(bloc, true, AddJobScreenServices{});
    screen->resize(1100, 800);
    screen->show();
    runUntilIdle();
    auto *scroll = screen->findChild<QScrollArea *>(u"addJobScrollArea"_s);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    gallery::save(screen.get(), u"job-editor-history"_s);

    QCoro::connect(showKVAStatusDialog(screen.get(), bloc), screen.get(), [] {});
    grabDialog(u"kva-status-question"_s);
    QCoro::connect(showKVADialog(screen.get(), KvaDialogContext{bloc, fixture.shop, {}}, std::nullopt), screen.get(),
                   [](bool) {});
    grabDialog(u"kva-new-grouped"_s);
    ExternalKVA outside;
    outside.kvaPrice = 180;
    outside.kvaNet = true;
    outside.kvaDescription = u"Platine defekt, Austausch des Hauptboards notwendig."_s;
    outside.email = u"service@werkstatt-nord.de"_s;
    outside.telephone = u"040 1234567"_s;
    QCoro::connect(
        showJobDialog(screen.get(), new ExternalKVADialog(KvaDialogContext{bloc, fixture.shop, {}}, outside)),
        screen.get(), [](int) {});
    grabDialog(u"kva-external"_s);

    // Typed input that matches nothing: a refused status and a customer offered for creation.
    scroll->verticalScrollBar()->setValue(0);
    QApplication::setActiveWindow(screen.get());
    (void)QTest::qWaitForWindowActive(screen.get());
    auto *status = screen->findChild<CustomTextField *>(u"statusField"_s);
    status->focusInput();
    QTest::keyClick(status->inputWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(status->inputWidget(), u"xyz"_s);
    auto *customer = screen->findChild<CustomTextField *>(u"customerField"_s);
    customer->focusInput();
    QTest::keyClick(customer->inputWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(customer->inputWidget(), u"Schmidt"_s);
    QTest::qWait(400);
    gallery::save(screen.get(), u"job-editor-intake-suggestions"_s, 200);
    QTest::keyClick(customer->inputWidget(), Qt::Key_Tab);
    QTest::qWait(300);
    gallery::save(screen.get(), u"job-editor-intake-typed"_s, 200);
    screen->findChild<CustomAppBar *>(u"addJobAppBar"_s)->findChild<QAbstractButton *>(u"backButton"_s)->click();
    grabDialog(u"discard-changes"_s);
    screen.reset();
}

// The job's tools below the form, the down payment (new and recorded), the repair price and the
// delivery note to an outside workshop (new and stored).
void drawJobToolsGallery()
{
    AddJobFixture fixture;
    ShopDetails details;
    details.enableMaintenance = true;
    fixture.shop.shopDetails = details;
    Job job = fixture.storedJob(u"4711"_s);
    job.process = fixture.processes->mainProcess;
    job.jobSum = 149.9;
    IndividualPart display;
    display.shortId = u"DIS00001"_s;
    display.part.partNumber = u"DIS-IP13"_s;
    display.part.name = u"Display iPhone 13"_s;
    display.part.description = u"OLED-Display mit Rahmen, Originalqualität"_s;
    IndividualPart battery;
    battery.shortId = u"AKK00003"_s;
    battery.part.partNumber = u"AKK-IP13"_s;
    battery.part.name = u"Akku iPhone 13"_s;
    job.individualParts = QList<IndividualPart>{display, battery};
    fixture.jobs->jobs.insert(job.jobNumber, job);
    fixture.openLoaded(job);
    auto *bloc = fixture.bloc.release();
    auto screen = std::make_unique<AddJobScreen>(bloc, true, AddJobScreenServices{});
    screen->resize(1100, 800);
    screen->show();
    runUntilIdle();
    auto *scroll = screen->findChild<QScrollArea *>(u"addJobScrollArea"_s);
    if (QWidget *grid = screen->findChild<QWidget *>(u"secondaryActionsGrid"_s))
        scroll->ensureWidgetVisible(grid, 0, 200);
    gallery::save(screen.get(), u"job-secondary-actions"_s);

    QCoro::connect(showDownPaymentDialog(screen.get(), bloc), screen.get(), [](auto) {});
    grabDialog(u"down-payment"_s);
    QCoro::connect(showJobSumDialog(screen.get(), bloc), screen.get(), [] {});
    grabDialog(u"job-sum"_s);
    QCoro::connect(showThirdPartyDialog(screen.get(), bloc), screen.get(), [](bool) {});
    grabDialog(u"third-party-new"_s);
    QCoro::connect(showPartDialog(screen.get(), bloc), screen.get(), [](bool) {});
    grabDialog(u"used-parts"_s);
    {
        Part free;
        free.partNumber = u"SRV-REIN"_s;
        free.name = u"Reinigung"_s;
        free.description = u"Innenreinigung nach Wasserschaden"_s;
        free.service = true;
        free.availableCount = 0;
        free.partStatus = PartAvailabilityStatus::notAvailable;
        Part serial;
        serial.partNumber = u"DIS-IP13"_s;
        serial.name = u"Display iPhone 13"_s;
        serial.storage = u"A-12"_s;
        serial.useSerial = true;
        serial.availableCount = 2;
        serial.partStatus = PartAvailabilityStatus::warning;
        fixture.parts->storedParts = {serial, free};
        AddPartJobBloc search(std::nullopt, fixture.parts);
        search.add(QueryParts{u"i"_s});
        runUntilIdle();
        QCoro::connect(showPartSearchDialog(screen.get(), &search), screen.get(), [](bool) {});
        grabDialog(u"part-search"_s);
    }

    DeliveryNote note;
    note.deliveryNoteId = u"dn-1"_s;
    note.deliveryTarget.company = u"Platinen Profis"_s;
    note.deliveryTarget.contactPerson = u"Frau Lötkolben"_s;
    note.deliveryTarget.street = u"Lötweg 3"_s;
    note.deliveryTarget.plzCity = u"12345 Musterstadt"_s;
    note.goal = u"Begutachtung"_s;
    note.details = u"Wasserschaden, bitte Gutachten für die Versicherung"_s;
    bloc->add(
        ChangeData{.deliveryNote = note, .downPaymentDate = QDateTime::currentDateTime(), .downPaymentSum = 50.0});
    runUntilIdle();
    QCoro::connect(showThirdPartyDialog(screen.get(), bloc), screen.get(), [](bool) {});
    grabDialog(u"third-party-stored"_s);
    QCoro::connect(showDownPaymentDialog(screen.get(), bloc), screen.get(), [](auto) {});
    grabDialog(u"down-payment-recorded"_s);
    screen.reset();
}

} // namespace

namespace {

int jobsGallery(int argc, char **argv)
{
    return gallery::run(argc, argv, [] {
        installJobToolEntryPoints();
        drawJobsGallery();
        drawJobEditorGallery();
        drawJobToolsGallery();
    });
}

} // namespace

MORVANTIS_GALLERY(jobs, jobsGallery)
