// What every record editor does alike, one row per editor against the test backend: while a save or
// delete waits for the backend, a second save or delete is ignored, so a double click stores or
// deletes once.

#include <functional>
#include <memory>

#include <QTest>
#include <QUrl>

#include "bought_device_repository/api_bought_device_repository.h"
#include "branch_repository/api_branch_repository.h"
#include "cash_register_repository/api_cash_register_repository.h"
#include "condition_repository/api_condition_repository.h"
#include "customer_repository/api_customer_repository.h"
#include "device_repository/api_device_repository.h"
#include "error_repository/api_error_repository.h"
#include "features/bought_devices/blocs/add_bought_device_bloc.h"
#include "features/branches/blocs/add_branch_bloc.h"
#include "features/cash_register_clients/blocs/add_cash_register_client_bloc.h"
#include "features/customers/blocs/add_customer_bloc.h"
#include "features/invoices/blocs/add_invoice_bloc.h"
#include "features/loaners/blocs/add_loaner_bloc.h"
#include "features/maintenances/blocs/add_maintenance_bloc.h"
#include "features/master_data/blocs/add_device_bloc.h"
#include "features/master_data/blocs/add_process_bloc.h"
#include "features/master_data/blocs/add_status_bloc.h"
#include "features/master_data/blocs/add_storage_place_bloc.h"
#include "features/master_data/blocs/record_editor_bloc.h"
#include "features/offers/blocs/add_offer_bloc.h"
#include "features/parts/blocs/part_details_bloc.h"
#include "features/workers/blocs/add_worker_bloc.h"
#include "invoice_repository/api_invoice_repository.h"
#include "job_repository/api_job_repository.h"
#include "loaner_repository/api_loaner_repository.h"
#include "maintenance_repository/api_maintenance_repository.h"
#include "offer_repository/api_offer_repository.h"
#include "part_repository/api_part_repository.h"
#include "process_repository/api_process_repository.h"
#include "signature_repository/api_signature_repository.h"
#include "status_repository/api_status_repository.h"
#include "storage_place_repository/api_storage_place_repository.h"
#include "support/api_test_environment.h"
#include "support/run_until_idle.h"
#include "support/started_requests.h"
#include "support/test_main.h"
#include "user_repository/api_user_repository.h"

namespace {

// A request as the program logs it: method ("put", "delete" ...) and path below the API root, its
// segments percent-encoded.
struct EditorRequest {
    QString method;
    QString path;
};

// One editor holding a stored record, with the page's save and delete of it.
struct EditorUnderTest {
    std::shared_ptr<BlocBase> holder;
    std::function<void()> save;
    // None where the editor deletes nothing.
    std::function<void()> remove;
    std::function<bool()> busy;
    EditorRequest saveRequest;
    EditorRequest deleteRequest;
};

// Builds the editor once the test signed in; may wait for the lists a save needs.
using EditorMaker = std::function<EditorUnderTest(ApiTestEnvironment &)>;

template <typename Holder> std::function<bool()> busyOf(const std::shared_ptr<Holder> &holder)
{
    return [holder] {
        return holder->isBusy();
    };
}

// An editor whose page saves with `save` (a PUT of `path`) and deletes with `remove` (a DELETE of it).
template <typename Holder, typename Save, typename Remove>
EditorUnderTest storedEditor(std::shared_ptr<Holder> bloc, Save save, Remove remove, const QString &path)
{
    return {bloc,         [bloc, save] { bloc->add(save); }, [bloc, remove] { bloc->add(remove); },
            busyOf(bloc), {QStringLiteral("put"), path},     {QStringLiteral("delete"), path}};
}

Customer stepsCustomer()
{
    Customer customer;
    customer.customerNumber = QStringLiteral("10001");
    customer.firstName = QStringLiteral("Jürgen");
    customer.lastName = QStringLiteral("Müller");
    return customer;
}

Device stepsDevice()
{
    Device device;
    device.deviceId = QStringLiteral("d1");
    device.model = QStringLiteral("iPhone 13");
    return device;
}

EditorUnderTest loanerEditor(ApiTestEnvironment &env)
{
    Loaner loaner;
    loaner.loanerId = QStringLiteral("L1");
    loaner.name = QStringLiteral("Leihgerät 1");
    auto bloc = std::make_shared<loaners::AddLoanerBloc>(loaner, std::make_shared<ApiDeviceRepository>(env.api()),
                                                         std::make_shared<ApiLoanerRepository>(env.api()));
    return storedEditor(bloc, loaners::EditLoaner{loaner}, loaners::DeleteLoaner{loaner},
                        QStringLiteral("/loaners/L1"));
}

EditorUnderTest offerEditor(ApiTestEnvironment &env)
{
    Offer offer;
    offer.offerId = QStringLiteral("o1");
    offer.line1 = QStringLiteral("Displaytausch");
    auto bloc = std::make_shared<offers::AddOfferBloc>(0xff112233, 0xff445566,
                                                       std::make_shared<ApiOfferRepository>(env.api()), offer);
    return storedEditor(bloc, offers::EditOffer{offer}, offers::DeleteOffer{offer}, QStringLiteral("/offers/o1"));
}

EditorUnderTest branchEditor(ApiTestEnvironment &env)
{
    Branch branch;
    branch.branchNumber = 3;
    branch.name = QStringLiteral("Mitte");
    auto bloc = std::make_shared<branches::AddBranchBloc>(branch, std::make_shared<ApiBranchRepository>(env.api()));
    return storedEditor(bloc, branches::EditBranch{branch}, branches::DeleteBranch{branch},
                        QStringLiteral("/branches/3"));
}

EditorUnderTest maintenanceEditor(ApiTestEnvironment &env)
{
    Maintenance contract;
    contract.maintenanceId = QStringLiteral("m1");
    contract.repeatTime = 365;
    contract.lastMaintenance = QDateTime(QDate(2025, 5, 1), QTime(10, 0));
    const auto api = env.api();
    auto bloc = std::make_shared<maintenances::AddMaintenanceBloc>(
        contract, std::nullopt,
        maintenances::AddMaintenanceBloc::Repositories{
            std::make_shared<ApiCustomerRepository>(api), std::make_shared<ApiDeviceRepository>(api),
            std::make_shared<ApiJobRepository>(api), std::make_shared<ApiMaintenanceRepository>(api)});
    bloc->add(maintenances::maintenance_editor::ChangeData{.customer = stepsCustomer(), .device = stepsDevice()});
    return storedEditor(bloc, maintenances::EditMaintenance{}, maintenances::DeleteMaintenance{},
                        QStringLiteral("/maintenances/m1"));
}

EditorUnderTest productEditor(ApiTestEnvironment &env)
{
    Part part;
    part.partNumber = QStringLiteral("P-100");
    part.name = QStringLiteral("Display");
    const auto api = env.api();
    auto bloc = std::make_shared<parts::PartDetailsBloc>(
        std::make_shared<ApiDeviceRepository>(api), std::make_shared<ApiPartRepository>(api), QList<Tax>{},
        parts::PartDetailsBloc::Options{.part = part}, nullptr, nullptr);
    return storedEditor(bloc, parts::EditPart{part}, parts::DeletePart{part}, QStringLiteral("/parts/P-100"));
}

EditorUnderTest workerEditor(ApiTestEnvironment &env)
{
    User worker;
    worker.email = QStringLiteral("anna@example.de");
    const auto api = env.api();
    auto bloc = std::make_shared<workers::AddWorkerBloc>(std::nullopt, std::make_shared<ApiBranchRepository>(api),
                                                         std::make_shared<ApiStatusRepository>(api),
                                                         std::make_shared<ApiUserRepository>(api), worker);
    return storedEditor(bloc, workers::EditUser{worker, QString(), true}, workers::DeleteUser{worker},
                        QStringLiteral("/users/anna%40example.de"));
}

EditorUnderTest customerEditor(ApiTestEnvironment &env)
{
    const Customer customer = stepsCustomer();
    const auto api = env.api();
    auto bloc = std::make_shared<customers::AddCustomerBloc>(std::make_shared<ApiCustomerRepository>(api),
                                                             std::make_shared<ApiJobRepository>(api), customer);
    return storedEditor(bloc, customers::add_customer::EditCustomer{customer},
                        customers::add_customer::DeleteCustomer{customer}, QStringLiteral("/customers/10001"));
}

EditorUnderTest purchaseEditor(ApiTestEnvironment &env)
{
    BoughtDevice purchase;
    purchase.boughtDeviceId = QStringLiteral("b1");
    purchase.seller = stepsCustomer();
    purchase.device = stepsDevice();
    const auto api = env.api();
    auto bloc = std::make_shared<bought_devices::AddBoughtDeviceBloc>(
        purchase,
        bought_devices::AddBoughtDeviceBloc::Repositories{
            std::make_shared<ApiCustomerRepository>(api), std::make_shared<ApiDeviceRepository>(api),
            std::make_shared<ApiBoughtDeviceRepository>(api), std::make_shared<ApiSignatureRepository>(api)},
        Shop{});
    return storedEditor(bloc, bought_devices::EditBoughtDevice{purchase}, bought_devices::DeleteBoughtDevice{purchase},
                        QStringLiteral("/bought-devices/b1"));
}

// The till is deactivated, never deleted; its deactivation is its delete here.
EditorUnderTest tillEditor(ApiTestEnvironment &env)
{
    CashRegisterClientData data;
    data.cashRegisterId = QStringLiteral("k1");
    data.name = QStringLiteral("Kasse 1");
    const CashRegisterClient till(data);
    auto bloc = std::make_shared<cash_register_clients::AddCashRegisterClientBloc>(
        till, std::make_shared<ApiCashRegisterRepository>(env.api()));
    return storedEditor(bloc, cash_register_clients::EditCashRegisterClient{till},
                        cash_register_clients::DeactivateCashRegisterClient{},
                        QStringLiteral("/cash-register-clients/k1"));
}

// A new invoice: it is created once and never changed or deleted from the editor.
EditorUnderTest invoiceEditor(ApiTestEnvironment &env)
{
    const auto api = env.api();
    auto bloc = std::make_shared<invoices::AddInvoiceBloc>(
        false, std::make_shared<ApiCustomerRepository>(api), std::make_shared<ApiInvoiceRepository>(api),
        std::make_shared<ApiJobRepository>(api), std::make_shared<ApiPartRepository>(api), nullptr);
    bloc->add(invoices::add_invoice::ChangeData{.customer = stepsCustomer()});
    return {bloc,         [bloc] { bloc->add(invoices::add_invoice::AddInvoice{}); }, {},
            busyOf(bloc), {QStringLiteral("post"), QStringLiteral("/invoices")},      {}};
}

template <typename Editor, typename Record>
EditorUnderTest catalogueEditor(std::shared_ptr<Editor> bloc, Record record, const QString &path)
{
    return storedEditor(bloc, master_data::EditRecord<Record>{record}, master_data::DeleteRecord<Record>{record}, path);
}

EditorUnderTest processEditor(ApiTestEnvironment &env)
{
    const Process process{4, QStringLiteral("Werkstatt")};
    return catalogueEditor(
        std::make_shared<master_data::AddProcessBloc>(std::make_shared<ApiProcessRepository>(env.api()), process),
        process, QStringLiteral("/processes/4"));
}

EditorUnderTest statusEditor(ApiTestEnvironment &env)
{
    Status status;
    status.statusIndex = 4;
    status.name = QStringLiteral("Fertig");
    return catalogueEditor(
        std::make_shared<master_data::AddStatusBloc>(std::make_shared<ApiStatusRepository>(env.api()), status), status,
        QStringLiteral("/status/4"));
}

EditorUnderTest errorEditor(ApiTestEnvironment &env)
{
    const Error error{.errorIndex = 4, .name = QStringLiteral("Akku"), .description = QString()};
    return catalogueEditor(
        std::make_shared<master_data::AddErrorBloc>(error, std::make_shared<ApiErrorRepository>(env.api())), error,
        QStringLiteral("/errors/4"));
}

EditorUnderTest conditionEditor(ApiTestEnvironment &env)
{
    const Condition condition{4, QStringLiteral("Neu")};
    return catalogueEditor(
        std::make_shared<master_data::AddConditionBloc>(condition, std::make_shared<ApiConditionRepository>(env.api())),
        condition, QStringLiteral("/conditions/4"));
}

// Saves wait for the error catalogue; the editor loads it first.
EditorUnderTest deviceEditor(ApiTestEnvironment &env)
{
    const Device device = stepsDevice();
    auto bloc = std::make_shared<master_data::AddDeviceBloc>(device, std::make_shared<ApiDeviceRepository>(env.api()),
                                                             std::make_shared<ApiErrorRepository>(env.api()));
    bloc->add(master_data::LoadErrors{});
    [&] {
        QTRY_VERIFY(bloc->state().errors);
    }();
    return catalogueEditor(bloc, device, QStringLiteral("/devices/d1"));
}

// Saves wait for the device groups; the editor loads them first.
EditorUnderTest storagePlaceEditor(ApiTestEnvironment &env)
{
    const StoragePlace place{.storageIndex = 4,
                             .name = QStringLiteral("A4"),
                             .jobNumber = std::nullopt,
                             .allowedCategories = {},
                             .branchNumber = 1};
    const auto api = env.api();
    auto bloc = std::make_shared<master_data::AddStoragePlaceBloc>(
        std::make_shared<ApiBranchRepository>(api), std::make_shared<ApiDeviceRepository>(api),
        std::make_shared<ApiStoragePlaceRepository>(api), place);
    bloc->add(master_data::ListDeviceGroups{});
    [&] {
        QTRY_VERIFY(bloc->state().groups);
    }();
    return catalogueEditor(bloc, place, QStringLiteral("/storages/4"));
}

const QMap<QString, EditorMaker> &editorMakers()
{
    static const QMap<QString, EditorMaker> makers = {
        {QStringLiteral("loaner"), loanerEditor},     {QStringLiteral("offer"), offerEditor},
        {QStringLiteral("branch"), branchEditor},     {QStringLiteral("maintenance"), maintenanceEditor},
        {QStringLiteral("product"), productEditor},   {QStringLiteral("worker"), workerEditor},
        {QStringLiteral("customer"), customerEditor}, {QStringLiteral("purchase"), purchaseEditor},
        {QStringLiteral("till"), tillEditor},         {QStringLiteral("invoice"), invoiceEditor},
        {QStringLiteral("process"), processEditor},   {QStringLiteral("status"), statusEditor},
        {QStringLiteral("error"), errorEditor},       {QStringLiteral("condition"), conditionEditor},
        {QStringLiteral("device"), deviceEditor},     {QStringLiteral("storage place"), storagePlaceEditor},
    };
    return makers;
}

} // namespace

class EditorStepsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ApiTestEnvironment> m_env;

    int started(const EditorRequest &request) { return startedRequests(*m_env, request.method, request.path); }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        m_env->signIn();
    }
    void cleanup() { m_env.reset(); }

    void aSaveOrDeleteWhileOneRunsIsIgnored_data()
    {
        QTest::addColumn<QString>("editor");
        QTest::addColumn<bool>("deleteFirst");
        for (auto maker = editorMakers().cbegin(); maker != editorMakers().cend(); ++maker) {
            const QByteArray saving = (maker.key() + QStringLiteral(" saving")).toUtf8();
            QTest::newRow(saving.constData()) << maker.key() << false;
            const QByteArray deleting = (maker.key() + QStringLiteral(" deleting")).toUtf8();
            if (maker.key() != u"invoice")
                QTest::newRow(deleting.constData()) << maker.key() << true;
        }
    }
    void aSaveOrDeleteWhileOneRunsIsIgnored()
    {
        QFETCH(QString, editor);
        QFETCH(bool, deleteFirst);
        const EditorUnderTest under = editorMakers().value(editor)(*m_env);
        const EditorRequest first = deleteFirst ? under.deleteRequest : under.saveRequest;
        m_env->backend().respond(first.method.toUpper().toLatin1(), QUrl::fromPercentEncoding(first.path.toUtf8()),
                                 BackendResponse::hang());
        (deleteFirst ? under.remove : under.save)();
        QTRY_COMPARE(m_env->backend().hangingCount(), 1);
        QVERIFY(under.busy());

        under.save();
        if (under.remove)
            under.remove();
        runUntilIdle();
        m_env->backend().releaseHanging();
        QTRY_VERIFY(!under.busy());
        runUntilIdle();

        QCOMPARE(started(first), 1);
        if (under.remove)
            QCOMPARE(started(deleteFirst ? under.saveRequest : under.deleteRequest), 0);
    }
};

MORVANTIS_GUILESS_TEST(EditorStepsTest)
#include "editor_steps_test.moc"
