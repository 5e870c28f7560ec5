#include "features/master_data/screens/master_data_pages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QToolButton>

#include "api_repository/express_api_repository.h"
#include "branch_repository/api_branch_repository.h"
#include "components/container_icon_button.h"
#include "components/cover_painting.h"
#include "components/custom_data_table.h"
#include "components/dialog_service.h"
#include "components/form_fields.h"
#include "components/icons.h"
#include "components/page_stack.h"
#include "components/rounded_background.h"
#include "components/theme.h"
#include "condition_repository/api_condition_repository.h"
#include "device_repository/api_device_repository.h"
#include "error_repository/api_error_repository.h"
#include "features/authentication/blocs/my_user_bloc.h"
#include "features/csv_import/screens/csv_import_page.h"
#include "features/master_data/blocs/add_device_bloc.h"
#include "features/master_data/blocs/add_process_bloc.h"
#include "features/master_data/blocs/add_status_bloc.h"
#include "features/master_data/blocs/add_storage_place_bloc.h"
#include "features/master_data/blocs/device_image_bloc.h"
#include "features/master_data/blocs/master_data_list_blocs.h"
#include "features/master_data/blocs/record_editor_bloc.h"
#include "features/master_data/blocs/storage_place_bloc.h"
#include "features/master_data/dialogs/b2b_or_b2c_dialog.h"
#include "features/master_data/screens/add_device_screen.h"
#include "features/master_data/screens/add_storage_place_screen.h"
#include "features/master_data/screens/catalog_editor_screens.h"
#include "features/master_data/screens/catalog_list_screen.h"
#include "features/master_data/screens/device_images_screen.h"
#include "features/master_data/screens/master_data_widgets.h"
#include "features/store/blocs/store_bloc.h"
#include "navigation/home/home_bloc.h"
#include "navigation/home/home_event.h"
#include "process_repository/api_process_repository.h"
#include "status_repository/api_status_repository.h"
#include "storage_place_repository/api_storage_place_repository.h"

using namespace csv_import;
using namespace home;

namespace master_data {

namespace {

bool masterDataAdmin(const MasterDataServices &services)
{
    return services.myUser && services.myUser->state().user && services.myUser->state().user->admin;
}

DataTableOptions masterDataTableOptions(const MasterDataServices &services, GermanNoun noun)
{
    return {.noun = std::move(noun),
            .backButton = true,
            .admin = masterDataAdmin(services),
            .narrowLayout = store::inMobileMode(services.store)};
}

// The record count, status and message of a list holder whose state has `data`, `status` and `message`.
template <typename Bloc> void catalogAdapterStatus(CatalogListAdapter &adapter, Bloc *bloc)
{
    adapter.recordCount = [bloc] {
        return bloc->state().data ? int(bloc->state().data->size()) : 0;
    };
    adapter.status = [bloc] {
        return bloc->state().status;
    };
    adapter.message = [bloc] {
        return bloc->state().message;
    };
}

template <typename Record> CatalogListAdapter catalogAdapter(CatalogListBloc<Record> *bloc)
{
    CatalogListAdapter adapter;
    adapter.bloc = bloc;
    adapter.listState = [bloc] {
        const CatalogListState<Record> &state = bloc->state();
        return ListPageState{state.offset.value_or(0), state.totalDocumentCount.value_or(0),
                             state.query.value_or(QString()), state.status == CatalogListStatus::loading};
    };
    catalogAdapterStatus(adapter, bloc);
    adapter.changePage = [bloc](int offset, const QString &query) {
        bloc->add(LoadCatalogPage{.offset = offset, .query = query});
    };
    adapter.queryData = [bloc](const QString &text) {
        bloc->add(LoadCatalogPage{.query = text});
    };
    adapter.reloadFirstPage = [bloc] {
        bloc->add(LoadCatalogPage{});
    };
    adapter.csvExport = [bloc] {
        bloc->add(ExportCatalogCsv{});
    };
    return adapter;
}

template <typename Record>
std::optional<Record> catalogRecord(const CatalogListBloc<Record> *bloc, std::optional<int> at)
{
    const auto &data = bloc->state().data;
    if (!at || !data || *at < 0 || *at >= data->size())
        return std::nullopt;
    return data->at(*at);
}

// A green tick for a set flag, a grey one otherwise, as a label for the table's cell widget or drawn
// by the table itself.
TableCell masterDataTickCell(bool set, const QString &toolTip = {})
{
    const auto color = [set] {
        return set ? themeColors().success : themeColors().muted;
    };
    return TableCell{.toolTip = toolTip,
                     .alignment = Qt::AlignCenter,
                     .widget = [set, toolTip, color](QWidget *parent) -> QWidget * {
                         auto *label = new QLabel(parent);
                         label->setObjectName(set ? QStringLiteral("tickSet") : QStringLiteral("tickUnset"));
                         label->setPixmap(kitPixmap(IconKind::checkBox, color(), 22, parent->devicePixelRatioF()));
                         label->setAlignment(Qt::AlignCenter);
                         label->setToolTip(toolTip);
                         return label;
                     },
                     .paint =
                         [color](QPainter *painter, const QRect &rect) {
                             drawCentred(
                                 *painter, rect,
                                 kitPixmap(IconKind::checkBox, color(), 22, painter->device()->devicePixelRatioF()));
                         },
                     .paintSize = QSize(22, 22),
                     .paintShrinks = true};
}

// Pushes an editor page and completes when it was left; the page's `leaveRequested` pops it.
template <typename Page> QCoro::Task<void> pushMasterDataEditor(QWidget *from, Page *page)
{
    PageStack *stack = PageStack::of(from);
    if (!stack) {
        delete page;
        co_return;
    }
    QObject::connect(page, &Page::leaveRequested, page, [page] {
        if (PageStack *pages = PageStack::of(page))
            pages->pop(page);
    });
    co_await stack->pushAndWait(page);
}

QCoro::Task<void> openStatusEditor(QWidget *from, MasterDataServices services,
                                   std::shared_ptr<StatusRepository> repository, std::optional<Status> status)
{
    auto *bloc = new AddStatusBloc(std::move(repository), std::move(status));
    auto *page = new AddStatusScreen(*bloc, services.dialogs, store::inMobileMode(services.store));
    bloc->setParent(page);
    co_await pushMasterDataEditor(from, page);
}

QCoro::Task<void> openConditionEditor(QWidget *from, MasterDataServices services,
                                      std::shared_ptr<ConditionRepository> repository,
                                      std::optional<Condition> condition)
{
    auto *bloc = new AddConditionBloc(std::move(condition), std::move(repository));
    auto *page = new AddConditionScreen(*bloc, services.dialogs);
    bloc->setParent(page);
    co_await pushMasterDataEditor(from, page);
}

QCoro::Task<void> openProcessEditor(QWidget *from, MasterDataServices services,
                                    std::shared_ptr<ProcessRepository> repository, std::optional<Process> process)
{
    auto *bloc = new AddProcessBloc(std::move(repository), std::move(process));
    auto *page = new AddProcessScreen(*bloc, services.dialogs);
    bloc->setParent(page);
    co_await pushMasterDataEditor(from, page);
}

QCoro::Task<void> openStoragePlaceEditor(QWidget *from, MasterDataServices services, QPointer<StoragePlaceBloc> list,
                                         std::optional<StoragePlace> place)
{
    if (!list)
        co_return;
    auto *bloc = new AddStoragePlaceBloc(list->branchRepository(), list->deviceRepository(),
                                         list->storagePlaceRepository(), std::move(place));
    auto *page = new AddStoragePlaceScreen(*list, *bloc, services.dialogs);
    bloc->setParent(page);
    bloc->add(ListDeviceGroups{});
    co_await pushMasterDataEditor(from, page);
}

QCoro::Task<void> openBrandLogos(QWidget *from, std::shared_ptr<DeviceRepository> devices)
{
    auto *bloc = new DeviceImageBloc(std::move(devices));
    auto *page = new DeviceImagesScreen(*bloc);
    bloc->setParent(page);
    bloc->add(LoadManufacturers{});
    co_await pushMasterDataEditor(from, page);
}

QCoro::Task<void> openCsvImport(QWidget *from, MasterDataServices services, CsvImportRouteRequest request)
{
    co_await routeToCsvImport(from, services.api, services.dialogs, std::move(request));
}

QCoro::Task<void> openDeviceImport(QWidget *from, MasterDataServices services)
{
    const std::function<QCoro::Task<void>(QWidget *, bool)> openImport = [services](QWidget *origin, bool b2b) {
        CsvImportRouteRequest request{.category = CsvImportCategory::device,
                                      .singularLabel = QStringLiteral("Gerät"),
                                      .pluralLabel =
                                          b2b ? QStringLiteral("Geräte (B2B)") : QStringLiteral("Geräte (B2C)"),
                                      .templateFileId = QStringLiteral("649f2d02e2ca99070c87"),
                                      .attributes = b2b ? Device::csvFieldsB2B() : Device::csvFields()};
        return openCsvImport(origin, services, std::move(request));
    };
    co_await showB2BOrB2CDialog(from, openImport);
}

QCoro::Task<void> openJobOfStoragePlace(QWidget *from, QString jobNumber)
{
    JobRouteRequest request;
    request.jobNumber = std::move(jobNumber);
    co_await entryPoints().routeToJob(from, std::move(request));
}

template <typename Page> Page *finishListPage(Page *page, BlocBase *bloc, const MasterDataServices &services)
{
    bloc->setParent(page);
    QObject::connect(page, &Page::settingsRequested, page, [home = services.home] {
        if (home)
            home->add(HomeChangeMenu{.status = HomeStatus::settings});
    });
    return page;
}

// A catalogue's list page, whose import button opens the import of the same records: the table and
// the import use the same German words, of the noun's `gender`.
CatalogListScreen *newCatalogListPage(CatalogListAdapter adapter, const MasterDataServices &services,
                                      const CsvImportRouteRequest &import, const QString &objectName,
                                      GermanNoun::Gender gender)
{
    adapter.csvImport = [services, import](QWidget *from) {
        return openCsvImport(from, services, import);
    };
    auto *page = new CatalogListScreen(
        std::move(adapter), masterDataTableOptions(services, {gender, import.singularLabel, import.pluralLabel}));
    page->setObjectName(objectName);
    return page;
}

// Hands the holder to the page, then loads the first page and follows the catalogue's topic.
template <typename Record>
QWidget *startCatalogListPage(CatalogListScreen *page, CatalogListBloc<Record> *bloc,
                              const MasterDataServices &services)
{
    finishListPage(page, bloc, services);
    bloc->add(LoadCatalogPage{});
    bloc->add(CatalogSubscribe{});
    return page;
}

// A catalogue's list page whose rows open in `open` with the list's repository and the chosen record
// (none: a new one), started as startCatalogListPage starts it.
template <typename Bloc, typename Open>
QWidget *catalogEditingPage(Bloc *bloc, CatalogListAdapter adapter, const MasterDataServices &services, Open open,
                            const CsvImportRouteRequest &import, const QString &objectName,
                            GermanNoun::Gender gender = GermanNoun::Gender::masculine)
{
    adapter.openEditor = [services, bloc, open](QWidget *from, std::optional<int> record) {
        return open(from, services, bloc->repository(), catalogRecord(bloc, record));
    };
    return startCatalogListPage(newCatalogListPage(std::move(adapter), services, import, objectName, gender), bloc,
                                services);
}

// The branch badge of a storage place: the branch's number in a small box, filled in the primary
// colour for the signed-in user's own branch.
QWidget *storageBranchBadge(QWidget *parent, const std::optional<Branch> &branch, bool own)
{
    auto *badge = new QLabel(branch ? QString::number(branch->branchNumber) : QStringLiteral("-"), parent);
    badge->setObjectName(QStringLiteral("branchBadge"));
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(60, 30);
    badge->setToolTip(branch ? QStringLiteral("Lagerfach in der\nFiliale: ") + branch->name
                             : QStringLiteral("Lagerfach in keiner\nFiliale"));
    const ThemeColors &c = themeColors();
    const bool dark = c.background.lightness() < 128;
    const QColor fill = own ? c.primary : (dark ? c.surfaceContainerHighest : c.hover);
    const QColor text = own ? c.onPrimary : c.onSurface;
    badge->setStyleSheet(
        QStringLiteral("border-radius: 4px; background: %1; color: %2;").arg(fill.name(), text.name()));
    return badge;
}

// The badge above as its label with its style sheet shows it, drawn by the table.
void paintStorageBranchBadge(QPainter *painter, const QRect &rect, const QString &number, bool own)
{
    const ThemeColors &c = themeColors();
    const bool dark = c.background.lightness() < 128;
    paintRoundedBackground(*painter, rect, 4, own ? c.primary : (dark ? c.surfaceContainerHighest : c.hover));
    painter->setPen(own ? c.onPrimary : c.onSurface);
    painter->drawText(rect, Qt::AlignCenter, number);
}

} // namespace

QWidget *buildDevicesPage(const MasterDataServices &services)
{
    auto devices = std::make_shared<ApiDeviceRepository>(services.api);
    auto errors = std::make_shared<ApiErrorRepository>(services.api);
    auto *bloc = new DeviceBloc(devices, errors);
    CatalogListAdapter adapter = catalogAdapter<Device>(bloc);
    adapter.columns = [] {
        return QStringList{QStringLiteral("Bild"), QStringLiteral("Gruppe"), QStringLiteral("Marke"),
                           QStringLiteral("Modell")};
    };
    adapter.columnWidth = [](int column) {
        return column == 0 ? 70 : 0;
    };
    adapter.cells = [bloc](int record) {
        const Device device = bloc->state().data->at(record);
        const QString url = device.imageUrl.value_or(QString());
        QList<TableCell> row;
        row << TableCell{.alignment = Qt::AlignCenter, .widget = [url](QWidget *parent) -> QWidget * {
                             auto *picture = new UrlPicture(QSize(40, 40), MasterDataIcon::picture,
                                                            MasterDataIcon::picture, QColor(Qt::transparent), parent);
                             picture->setObjectName(QStringLiteral("devicePicture"));
                             picture->clear();
                             if (!url.isEmpty())
                                 picture->setUrl(url);
                             else
                                 picture->clear();
                             return picture;
                         }};
        row << TableCell{.text = device.group} << TableCell{.text = device.manufacturer.name}
            << TableCell{.text = device.model};
        return row;
    };
    adapter.openEditor = [services, bloc](QWidget *from, std::optional<int> record) {
        DeviceRouteRequest request{.devices = bloc->deviceRepository(),
                                   .errors = bloc->errorRepository(),
                                   .device = catalogRecord<Device>(bloc, record)};
        return routeToDevice(from, services, std::move(request));
    };
    adapter.csvImport = [services](QWidget *from) {
        return openDeviceImport(from, services);
    };
    auto *page = new CatalogListScreen(std::move(adapter),
                                       masterDataTableOptions(services, {.gender = GermanNoun::Gender::neuter,
                                                                         .singular = QStringLiteral("Gerät"),
                                                                         .plural = QStringLiteral("Geräte")}));
    page->setObjectName(QStringLiteral("devicesScreen"));
    if (!store::inMobileMode(services.store)) {
        auto *logos = new ContainerIconButton({.tooltip = QStringLiteral("Marken Logos"),
                                               .icon = IconKind::store,
                                               .verticalPadding = 8,
                                               .horizontalPadding = 10});
        logos->setObjectName(QStringLiteral("brandLogosButton"));
        QObject::connect(logos, &ContainerIconButton::clicked, page,
                         [page, devices] { openBrandLogos(page, devices); });
        page->table()->addExtraButton(logos);
    }
    return startCatalogListPage(page, bloc, services);
}

QWidget *buildErrorsPage(const MasterDataServices &services)
{
    auto *bloc = new ErrorBloc(std::make_shared<ApiErrorRepository>(services.api));
    CatalogListAdapter adapter = catalogAdapter<Error>(bloc);
    adapter.columns = [] {
        return QStringList{QStringLiteral("Index"), QStringLiteral("Bezeichnung")};
    };
    adapter.cells = [bloc](int record) {
        const Error error = bloc->state().data->at(record);
        return QList<TableCell>{TableCell{.text = QString::number(error.errorIndex)}, TableCell{.text = error.name}};
    };
    const auto openError = [](QWidget *from, MasterDataServices services, std::shared_ptr<ErrorRepository> errors,
                              std::optional<Error> error) {
        return routeToError(from, services, ErrorRouteRequest{.errors = std::move(errors), .error = std::move(error)});
    };
    return catalogEditingPage(bloc, std::move(adapter), services, openError,
                              {.category = CsvImportCategory::error,
                               .singularLabel = QStringLiteral("Fehler"),
                               .pluralLabel = QStringLiteral("Fehler"),
                               .templateFileId = QStringLiteral("649f3478a3acae4f885d"),
                               .attributes = Error::csvFields()},
                              QStringLiteral("errorsScreen"));
}

QWidget *buildStatusPage(const MasterDataServices &services)
{
    auto *bloc = new StatusBloc(std::make_shared<ApiStatusRepository>(services.api));
    CatalogListAdapter adapter = catalogAdapter<Status>(bloc);
    adapter.columns = [] {
        return QStringList{QString(),
                           QStringLiteral("Index"),
                           QStringLiteral("Bezeichnung"),
                           QStringLiteral("Wiedervorlage"),
                           QStringLiteral("Lf. leeren"),
                           QStringLiteral("Typ")};
    };
    adapter.columnWidth = [](int column) {
        return column == 0 ? 40 : column == 4 ? 100 : 0;
    };
    adapter.cells = [bloc](int record) {
        const Status status = bloc->state().data->at(record);
        const QColor color = status.color ? QColor::fromRgba(*status.color) : QColor(Qt::transparent);
        QList<TableCell> row;
        // The colour square and the tick are only looked at: the table draws them (the narrow layout's
        // cards build them), as their labels show.
        row << TableCell{
            .widget = [color](QWidget *parent) -> QWidget * {
                auto *square = new QLabel(parent);
                square->setObjectName(QStringLiteral("statusColorSquare"));
                square->setFixedSize(20, 20);
                square->setStyleSheet(
                    QStringLiteral("border-radius: 5px; background: %1;").arg(color.name(QColor::HexArgb)));
                return square;
            },
            .paint = [color](QPainter *painter,
                             const QRect &rect) { paintRoundedBackground(*painter, rect, 5, color); },
            .paintSize = QSize(20, 20)};
        row << TableCell{.text = QString::number(status.statusIndex)} << TableCell{.text = status.name}
            << TableCell{.text = QString::number(status.repeatTime), .alignment = Qt::AlignCenter};
        row << masterDataTickCell(status.clearStorage,
                                  QStringLiteral("Lagerfach bei Auswahl\ndieses Status freigeben"));
        row << TableCell{.text = QString::number(int(status.type)), .alignment = Qt::AlignCenter};
        return row;
    };
    return catalogEditingPage(bloc, std::move(adapter), services, openStatusEditor,
                              {.category = CsvImportCategory::status,
                               .singularLabel = QStringLiteral("Status"),
                               .pluralLabel = QStringLiteral("Status"),
                               .templateFileId = QStringLiteral("649f33752ad02e29afd9"),
                               .attributes = Status::csvFields()},
                              QStringLiteral("statusScreen"));
}

QWidget *buildConditionsPage(const MasterDataServices &services)
{
    auto *bloc = new ConditionBloc(std::make_shared<ApiConditionRepository>(services.api));
    CatalogListAdapter adapter = catalogAdapter<Condition>(bloc);
    adapter.columns = [] {
        return QStringList{QStringLiteral("Index"), QStringLiteral("Bezeichnung")};
    };
    adapter.cells = [bloc](int record) {
        const Condition condition = bloc->state().data->at(record);
        return QList<TableCell>{TableCell{.text = QString::number(condition.conditionIndex)},
                                TableCell{.text = condition.name}};
    };
    return catalogEditingPage(bloc, std::move(adapter), services, openConditionEditor,
                              {.category = CsvImportCategory::condition,
                               .singularLabel = QStringLiteral("Zustand"),
                               .pluralLabel = QStringLiteral("Zustände"),
                               .templateFileId = QStringLiteral("649f34631f25ea2324dd"),
                               .attributes = Condition::csvFields()},
                              QStringLiteral("conditionsScreen"));
}

QWidget *buildProcessesPage(const MasterDataServices &services)
{
    auto *bloc = new ProcessBloc(std::make_shared<ApiProcessRepository>(services.api));
    CatalogListAdapter adapter = catalogAdapter<Process>(bloc);
    adapter.columns = [] {
        return QStringList{QStringLiteral("Index"), QStringLiteral("Bezeichnung"), QStringLiteral("Standard"),
                           QStringLiteral("Wichtig")};
    };
    adapter.cells = [bloc](int record) {
        const Process process = bloc->state().data->at(record);
        QList<TableCell> row{TableCell{.text = QString::number(process.processIndex)}, TableCell{.text = process.name}};
        for (const bool set : {process.main, process.important})
            row << masterDataTickCell(set);
        return row;
    };
    return catalogEditingPage(bloc, std::move(adapter), services, openProcessEditor,
                              {.category = CsvImportCategory::process,
                               .singularLabel = QStringLiteral("Auftragsabwicklung"),
                               .pluralLabel = QStringLiteral("Auftragsabwicklungen"),
                               .templateFileId = QStringLiteral("649f341cd671bcf5dca6"),
                               .attributes = Process::csvFields()},
                              QStringLiteral("processesScreen"), GermanNoun::Gender::feminine);
}

namespace {

// The cells of one storage place: its branch badge when the shop has branches, index, name and the
// job stored in it.
std::function<QList<TableCell>(int)> storagePlaceCells(StoragePlaceBloc *bloc, std::function<bool()> withBranches,
                                                       std::optional<int> ownBranch)
{
    return [bloc, withBranches, ownBranch](int record) {
        const StoragePlace place = bloc->state().data->at(record);
        QList<TableCell> row;
        if (withBranches()) {
            std::optional<Branch> branch;
            for (const Branch &candidate : *bloc->state().branches) {
                if (place.branchNumber && candidate.branchNumber == *place.branchNumber) {
                    branch = candidate;
                    break;
                }
            }
            const bool own = place.branchNumber && ownBranch && *place.branchNumber == *ownBranch;
            row << TableCell{
                .text = branch ? QString::number(branch->branchNumber) : QStringLiteral("-"),
                .toolTip = branch ? QStringLiteral("Lagerfach in der\nFiliale: ") + branch->name
                                  : QStringLiteral("Lagerfach in keiner\nFiliale"),
                .alignment = Qt::AlignCenter,
                .widget = [branch, own](QWidget *parent) { return storageBranchBadge(parent, branch, own); },
                .paint = [number = branch ? QString::number(branch->branchNumber) : QStringLiteral("-"),
                          own](QPainter *painter,
                               const QRect &rect) { paintStorageBranchBadge(painter, rect, number, own); },
                .paintSize = QSize(60, 30)};
        }
        row << TableCell{.text = QString::number(place.storageIndex), .alignment = Qt::AlignCenter}
            << TableCell{.text = place.name};
        const QString job = place.jobNumber.value_or(QString());
        TableCell jobCell{.text = job};
        if (!job.isEmpty()) {
            jobCell.widget = [job](QWidget *parent) -> QWidget * {
                auto *button = new QToolButton(parent);
                button->setObjectName(QStringLiteral("storageJobButton"));
                button->setText(job);
                button->setAutoRaise(true);
                button->setCursor(Qt::PointingHandCursor);
                QObject::connect(button, &QToolButton::clicked, button,
                                 [button, job] { openJobOfStoragePlace(button, job); });
                return button;
            };
        }
        row << jobCell;
        return row;
    };
}

// Shows the storage places of every branch instead of the user's own.
QToolButton *storageBranchFilter(StoragePlaceBloc *bloc)
{
    QToolButton *filter =
        iconToolButton(QIcon(), QStringLiteral("allBranchesFilterButton"), QStringLiteral("Alle Filialen\nanzeigen"));
    const auto paintFilter = [filter, bloc] {
        filter->setIcon(masterDataIcon(MasterDataIcon::pin,
                                       bloc->state().showAllBranches ? themeColors().primary : themeColors().muted));
        filter->setProperty("active", bloc->state().showAllBranches);
    };
    paintFilter();
    QObject::connect(bloc, &BlocBase::stateChanged, filter, paintFilter);
    QObject::connect(filter, &QToolButton::clicked, bloc,
                     [bloc] { bloc->add(LoadStoragePlace{.showAllBranches = !bloc->state().showAllBranches}); });
    return filter;
}

} // namespace

QWidget *buildStoragePlacesPage(const MasterDataServices &services)
{
    auto *bloc = new StoragePlaceBloc(std::make_shared<ApiBranchRepository>(services.api),
                                      std::make_shared<ApiDeviceRepository>(services.api),
                                      std::make_shared<ApiStoragePlaceRepository>(services.api));
    const std::optional<int> ownBranch =
        services.myUser && services.myUser->state().user ? services.myUser->state().user->branchNumber : std::nullopt;
    CatalogListAdapter adapter;
    adapter.bloc = bloc;
    const auto withBranches = [bloc] {
        return !bloc->state().branches.value_or(QList<Branch>{}).isEmpty();
    };
    adapter.listState = [bloc] {
        const StoragePlaceState &state = bloc->state();
        return ListPageState{state.offset, state.totalDocumentCount, state.query.value_or(QString()),
                             state.status == StoragePlaceStatus::loading};
    };
    catalogAdapterStatus(adapter, bloc);
    adapter.columns = [withBranches] {
        QStringList columns;
        if (withBranches())
            columns << QStringLiteral("#");
        columns << QStringLiteral("Index") << QStringLiteral("Bezeichnung") << QStringLiteral("Auftrag");
        return columns;
    };
    // The table keeps 10 on each side of a cell's element; the badge is 60 wide.
    adapter.columnWidth = [withBranches](int column) {
        return withBranches() && column == 0 ? 80 : 0;
    };
    adapter.cells = storagePlaceCells(bloc, withBranches, ownBranch);
    adapter.changePage = [bloc](int offset, const QString &query) {
        bloc->add(LoadStoragePlace{.offset = offset, .query = query});
    };
    adapter.queryData = [bloc](const QString &text) {
        bloc->add(LoadStoragePlace{.query = text});
    };
    adapter.reloadFirstPage = [bloc] {
        bloc->add(LoadStoragePlace{});
    };
    adapter.csvExport = [bloc] {
        bloc->add(ExportCsvStoragePlace{});
    };
    QPointer<StoragePlaceBloc> guarded(bloc);
    adapter.openEditor = [services, bloc, guarded](QWidget *from, std::optional<int> record) {
        std::optional<StoragePlace> place;
        const auto &data = bloc->state().data;
        if (record && data && *record >= 0 && *record < data->size())
            place = data->at(*record);
        return openStoragePlaceEditor(from, services, guarded, std::move(place));
    };
    auto *page = newCatalogListPage(std::move(adapter), services,
                                    {.category = CsvImportCategory::storage,
                                     .singularLabel = QStringLiteral("Lagerfach"),
                                     .pluralLabel = QStringLiteral("Lagerfächer"),
                                     .templateFileId = QStringLiteral("649f3396601e32ad4d21"),
                                     .attributes = StoragePlace::csvFields()},
                                    QStringLiteral("storagePlacesScreen"), GermanNoun::Gender::neuter);
    page->table()->addFilterWidget(storageBranchFilter(bloc));
    finishListPage(page, bloc, services);
    bloc->add(LoadBranches{});
    bloc->add(LoadStoragePlace{});
    bloc->add(StoragePlaceSubscribe{});
    return page;
}

QCoro::Task<void> routeToDevice(QWidget *from, MasterDataServices services, DeviceRouteRequest request)
{
    auto devices = request.devices ? request.devices : std::make_shared<ApiDeviceRepository>(services.api);
    auto errors = request.errors ? request.errors : std::make_shared<ApiErrorRepository>(services.api);
    auto *bloc = new AddDeviceBloc(std::move(request.device), devices, errors);
    auto *page = new AddDeviceScreen(*bloc, services.dialogs, request.closeOnSave);
    bloc->setParent(page);
    bloc->add(LoadDevice{});
    co_await pushMasterDataEditor(from, page);
}

QCoro::Task<void> routeToError(QWidget *from, MasterDataServices services, ErrorRouteRequest request)
{
    auto errors = request.errors ? request.errors : std::make_shared<ApiErrorRepository>(services.api);
    auto *bloc = new AddErrorBloc(std::move(request.error), errors);
    auto *page = new AddErrorScreen(*bloc, services.dialogs, request.closeOnSave);
    bloc->setParent(page);
    co_await pushMasterDataEditor(from, page);
}

void installMasterDataEntryPoints(const MasterDataServices &services)
{
    entryPoints().routeToDevice = [services](QWidget *from, DeviceRouteRequest request) {
        return routeToDevice(from, services, std::move(request));
    };
    entryPoints().routeToError = [services](QWidget *from, ErrorRouteRequest request) {
        return routeToError(from, services, std::move(request));
    };
}

} // namespace master_data
