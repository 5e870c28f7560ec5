#include "features/jobs/screens/jobs_screen.h"

#include <QCoro/QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "branch_repository/api_branch_repository.h"
#include "components/container_icon_button.h"
#include "components/custom_data_table.h"
#include "components/dialog_service.h"
#include "components/flush_bar.h"
#include "components/icons.h"
#include "components/theme.h"
#include "customer_repository/api_customer_repository.h"
#include "device_repository/api_device_repository.h"
#include "error_repository/api_error_repository.h"
#include "features/authentication/blocs/my_user_bloc.h"
#include "features/authentication/blocs/partner_bloc.h"
#include "features/jobs/dialogs/job_list_dialogs.h"
#include "features/jobs/widgets/billing_status_badge.h"
#include "features/store/blocs/store_bloc.h"
#include "job_repository/api_job_repository.h"
#include "kva_repository/api_kva_repository.h"
#include "navigation/entry_points.h"
#include "navigation/home/home_bloc.h"
#include "navigation/home/home_services.h"
#include "status_repository/api_status_repository.h"

using namespace home;

namespace jobs {

namespace {

// A label that reports a tap, for the cells that act on their own (customer, edit).
class JobsTapLabel : public QLabel {
public:
    JobsTapLabel(const QString &text, std::function<void()> tapped, QWidget *parent)
        : QLabel(text, parent)
        , m_tapped(std::move(tapped))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_tapped();
    }

private:
    std::function<void()> m_tapped;
};

// The assigned worker's initials on the primary colour.
class JobsWorkerAvatar : public QWidget {
public:
    JobsWorkerAvatar(const QString &initials, QWidget *parent)
        : QWidget(parent)
        , m_initials(initials)
    {
        setObjectName(QStringLiteral("workerAvatar"));
        setFixedSize(35, 35);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(themeColors().primary);
        painter.drawEllipse(rect());
        painter.setPen(themeColors().onPrimary);
        QFont font = painter.font();
        font.setBold(true);
        painter.setFont(font);
        painter.drawText(rect(), Qt::AlignCenter, m_initials);
    }

private:
    QString m_initials;
};

} // namespace

JobsScreen::JobsScreen(JobBloc &bloc, JobsScreenContext context, QWidget *parent)
    : QWidget(parent)
    , m_bloc(bloc)
    , m_context(std::move(context))
{
    setObjectName(QStringLiteral("jobsScreen"));
    const bool narrow = m_context.store && m_context.store->state().mobileMode;
    DataTableOptions options{.singular = QStringLiteral("Auftrag"),
                             .plural = QStringLiteral("Aufträge"),
                             .filterText = QStringLiteral("Offene"),
                             .emptyHint = QStringLiteral("(u.U. ist der Auftrag in einer anderen Filiale)"),
                             .showSelectionColumn = true,
                             .narrowLayout = narrow};
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_table = new CustomDataTable(*this, options, this);
    m_table->setObjectName(QStringLiteral("jobsTable"));
    layout->addWidget(m_table);

    const auto filterButton = [this](const QString &name, IconKind icon, const QString &tooltip) {
        auto *button = new ContainerIconButton(
            {.tooltip = tooltip, .icon = icon, .verticalPadding = 10, .horizontalPadding = 9}, this);
        button->setObjectName(name);
        button->setAccessibleName(tooltip);
        m_table->addFilterWidget(button);
        return button;
    };
    m_sortButton = filterButton(QStringLiteral("sortDateButton"), IconKind::calendar,
                                QStringLiteral("Nach Änderungsdatum\nsortieren"));
    connect(m_sortButton, &ContainerIconButton::clicked, this, [this] { m_bloc.add(ToggleSortDate{}); });
    m_archiveButton = filterButton(QStringLiteral("showArchivedButton"), IconKind::inventory,
                                   QStringLiteral("Abgeschlossene\nanzeigen"));
    connect(m_archiveButton, &ContainerIconButton::clicked, this,
            [this] { m_bloc.add(LoadJob{.showArchived = !m_bloc.state().showArchived}); });
    m_branchesButton =
        filterButton(QStringLiteral("allBranchesButton"), IconKind::store, QStringLiteral("Alle Filialen\nanzeigen"));
    connect(m_branchesButton, &ContainerIconButton::clicked, this, [this] {
        m_bloc.add(LoadJob{.showAllBranches = !m_bloc.state().showAllBranches, .branchNumber = userBranch()});
    });
    m_myJobsButton =
        filterButton(QStringLiteral("myJobsButton"), IconKind::people, QStringLiteral("Nur meine\nAufträge anzeigen"));
    connect(m_myJobsButton, &ContainerIconButton::clicked, this,
            [this] { m_bloc.add(LoadJob{.showOnlyMyJobs = !m_bloc.state().showOnlyMyJobs, .worker = userEmail()}); });
    m_moreFiltersButton =
        filterButton(QStringLiteral("moreFiltersButton"), IconKind::settings, QStringLiteral("Weitere\nFilter"));
    connect(m_moreFiltersButton, &ContainerIconButton::clicked, this, [this] {
        QPointer<JobsScreen> self(this);
        QCoro::connect(showFilterMoreDialog(this, m_bloc), this, [self](bool) {
            if (self)
                self->m_bloc.add(LoadJob{});
        });
    });
    m_invoiceFromJobsButton = filterButton(QStringLiteral("invoiceFromJobsButton"), IconKind::receipt, QString());
    m_invoiceFromKvasButton = filterButton(QStringLiteral("invoiceFromKvasButton"), IconKind::build, QString());
    const auto routeToInvoice = [this](bool fromJobs) {
        std::optional<Shop> shop = m_context.store ? m_context.store->state().store : std::nullopt;
        std::optional<Tax> tax;
        if (shop && !shop->taxRates.isEmpty())
            tax = shop->taxRates.first();
        m_bloc.add(RouteToInvoice{.fromJobs = fromJobs, .showImeiLabel = shop && shop->showImeiLabel, .tax = tax});
    };
    connect(m_invoiceFromJobsButton, &ContainerIconButton::clicked, this, [routeToInvoice] { routeToInvoice(true); });
    connect(m_invoiceFromKvasButton, &ContainerIconButton::clicked, this, [routeToInvoice] { routeToInvoice(false); });

    if (!narrow) {
        const auto extraButton = [this](const QString &name, IconKind icon, const QString &tooltip) {
            auto *button = new ContainerIconButton(
                {.tooltip = tooltip, .icon = icon, .verticalPadding = 8, .horizontalPadding = 10}, this);
            button->setObjectName(name);
            button->setAccessibleName(tooltip);
            m_table->addExtraButton(button);
            return button;
        };
        connect(extraButton(QStringLiteral("orderListButton"), IconKind::inventory, QStringLiteral("Bestellliste")),
                &ContainerIconButton::clicked, this,
                [this] { QCoro::connect(showOrderListDialog(this, m_bloc.repositories().jobs), this, [] {}); });
        connect(extraButton(QStringLiteral("findPriceButton"), IconKind::euro, QStringLiteral("Preis finden")),
                &ContainerIconButton::clicked, this, [this] {
                    QCoro::connect(
                        showFindPriceDialog(this, m_bloc.repositories().devices, m_bloc.repositories().errors), this,
                        [] {});
                });
        connect(extraButton(QStringLiteral("quickModeButton"), IconKind::build, QStringLiteral("Quick Mode")),
                &ContainerIconButton::clicked, this, [this] { openEditor(std::nullopt, true); });
    }

    connect(&m_bloc, &BlocBase::stateChanged, this, &JobsScreen::onState);
    if (m_context.home)
        connect(m_context.home, &BlocBase::stateChanged, this, &JobsScreen::onHomeState);
    if (m_context.store)
        connect(m_context.store, &BlocBase::stateChanged, m_table, &CustomDataTable::refresh);
    connect(&Theme::instance(), &Theme::changed, this, &JobsScreen::updateFilterButtons);
    updateFilterButtons();
    // A handed-over job opens once the page is shown in its window: the editor goes above it.
    QTimer::singleShot(0, this, &JobsScreen::onHomeState);
}

JobsScreen::~JobsScreen() = default;

std::optional<int> JobsScreen::userBranch() const
{
    if (!m_context.myUser || !m_context.myUser->state().user)
        return std::nullopt;
    return m_context.myUser->state().user->branchNumber;
}

QString JobsScreen::userEmail() const
{
    if (!m_context.myUser || !m_context.myUser->state().user)
        return {};
    return m_context.myUser->state().user->email;
}

ListPageState JobsScreen::listState() const
{
    const JobState &state = m_bloc.state();
    return {state.offset.value_or(0), state.totalDocumentCount.value_or(0), state.query.value_or(QString()),
            state.status == JobStatus::loading};
}

int JobsScreen::recordCount() const
{
    const JobState &state = m_bloc.state();
    return state.data ? int(state.data->size()) : 0;
}

const QList<JobsScreen::Column> &JobsScreen::columns() const
{
    // Asked for every row: computed once per state of the holder and of the shop.
    const JobState &state = m_bloc.state();
    const ShopDetails *details = nullptr;
    if (m_context.store && m_context.store->state().store && m_context.store->state().store->shopDetails)
        details = &*m_context.store->state().store->shopDetails;
    const bool branches = state.branches && !state.branches->isEmpty();
    const bool billing = details && details->useBillingStatus;
    const bool storage = details && details->useStoragePlaces;
    const int key = (branches ? 1 : 0) | (billing ? 2 : 0) | (storage ? 4 : 0);
    if (key != m_columnsKey) {
        m_columnsKey = key;
        m_columns = computeColumns();
    }
    return m_columns;
}

QList<JobsScreen::Column> JobsScreen::computeColumns() const
{
    const JobState &state = m_bloc.state();
    const ShopDetails *details = nullptr;
    if (m_context.store && m_context.store->state().store && m_context.store->state().store->shopDetails)
        details = &*m_context.store->state().store->shopDetails;
    QList<Column> shown;
    if (state.branches && !state.branches->isEmpty())
        shown << Column::branch;
    if (details && details->useBillingStatus)
        shown << Column::billing;
    shown << Column::worker << Column::number << Column::model;
    if (details && details->useStoragePlaces)
        shown << Column::storage;
    shown << Column::customer << Column::status << Column::edit;
    return shown;
}

QStringList JobsScreen::dataColumns() const
{
    QStringList titles;
    for (Column column : columns()) {
        switch (column) {
        case Column::branch:
            titles << QStringLiteral("#");
            break;
        case Column::billing:
            titles << QStringLiteral("€");
            break;
        case Column::worker:
            titles << QStringLiteral("👤");
            break;
        case Column::number:
            titles << QStringLiteral("Nummer");
            break;
        case Column::model:
            titles << QStringLiteral("Modell");
            break;
        case Column::storage:
            titles << QStringLiteral("Lager");
            break;
        case Column::customer:
            titles << QStringLiteral("Kunde");
            break;
        case Column::status:
            titles << QStringLiteral("Status");
            break;
        case Column::edit:
            titles << QString();
            break;
        }
    }
    return titles;
}

int JobsScreen::columnWidth(int column) const
{
    const QList<Column> shown = columns();
    if (column < 0 || column >= shown.size())
        return 0;
    switch (shown.at(column)) {
    case Column::branch:
    case Column::worker:
        return 70;
    case Column::billing:
        return 60; // the badge and the cell's margins
    case Column::edit:
        return 50;
    default:
        return 0;
    }
}

int JobsScreen::columnHidePriority(int column) const
{
    // Number, customer and status stay readable however narrow the list gets.
    const QList<Column> shown = columns();
    if (column < 0 || column >= shown.size())
        return 0;
    switch (shown.at(column)) {
    case Column::storage:
        return 5;
    case Column::branch:
        return 4;
    case Column::worker:
        return 3;
    case Column::billing:
        return 2;
    case Column::model:
        return 1;
    default:
        return 0;
    }
}

std::optional<Branch> JobsScreen::branchOf(const Job &job) const
{
    const JobState &state = m_bloc.state();
    if (!state.branches || !job.branchNumber)
        return std::nullopt;
    for (const Branch &candidate : *state.branches) {
        if (candidate.branchNumber == *job.branchNumber)
            return candidate;
    }
    return std::nullopt;
}

QString JobsScreen::badgeTipOf(const Job &job)
{
    const bool openEstimate = std::any_of(job.externalKvas.cbegin(), job.externalKvas.cend(),
                                          [](const ExternalKVA &kva) { return !kva.accepted.has_value(); });
    const bool important = job.process && job.process->important;
    if (!openEstimate && !important)
        return {};
    return important ? job.process->name : QStringLiteral("Third Party\nKostenvoranschlag");
}

QColor JobsScreen::foregroundOf(int record) const
{
    // On a coloured row the texts take the colour that reads on it.
    const JobState &state = m_bloc.state();
    if (const std::optional<QColor> fill = rowColor(record);
        fill && fill->alpha() > 0 && !state.isSelected(state.data->at(record).jobNumber))
        return Theme::contrastingText(*fill);
    return {};
}

QList<TableCell> JobsScreen::cells(int record) const
{
    const JobState &state = m_bloc.state();
    if (!state.data || record < 0 || record >= state.data->size())
        return {};
    const Job &job = state.data->at(record);
    const QColor foreground = foregroundOf(record);
    const QList<Column> &shown = columns();
    // Cell widgets capture only the page, the row and the column (small enough to need no allocation)
    // and read the rest when they are built: only the rows in view build theirs.
    auto *self = const_cast<JobsScreen *>(this);
    QList<TableCell> row;
    row.reserve(shown.size());
    for (Column column : shown) {
        TableCell cell;
        cell.foreground = foreground;
        const auto widget = [self, record, column](QWidget *parent) {
            return self->cellWidget(column, record, parent);
        };
        switch (column) {
        case Column::branch: {
            const std::optional<Branch> branch = branchOf(job);
            cell.text = branch ? QString::number(branch->branchNumber) : QStringLiteral("-");
            cell.toolTip = branch ? QStringLiteral("Auftrag in der\nFiliale: ") + branch->name
                                  : QStringLiteral("Auftrag in keiner\nFiliale");
            cell.widget = widget;
            break;
        }
        case Column::billing:
            cell.text = BillingStatusInfo::of(job.billingStatus).label;
            cell.toolTip = BillingStatusInfo::of(job.billingStatus).tooltip;
            cell.alignment = Qt::AlignCenter;
            cell.widget = widget;
            break;
        case Column::worker:
            if (job.user) {
                cell.text = job.user->firstName.left(1) + job.user->lastName.left(1);
                cell.toolTip = job.user->firstName + u' ' + job.user->lastName;
                cell.widget = widget;
            }
            break;
        case Column::number:
            cell.text = job.jobNumber;
            break;
        case Column::model:
            cell.text = job.device ? job.device->model : QStringLiteral("Kein Gerät");
            break;
        case Column::storage:
            cell.text = job.storage ? job.storage->name : QString();
            break;
        case Column::customer:
            cell.text = job.customer ? job.customer->toString() : QStringLiteral("Kein Kunde");
            cell.toolTip = cell.text;
            if (job.customer)
                cell.widget = widget;
            break;
        case Column::status:
            cell.text = job.status ? job.status->name : QStringLiteral("Kein Status");
            break;
        case Column::edit:
            cell.toolTip = badgeTipOf(job);
            cell.widget = widget;
            break;
        }
        row.append(std::move(cell));
    }
    return row;
}

QWidget *JobsScreen::cellWidget(Column column, int record, QWidget *parent)
{
    const JobState &state = m_bloc.state();
    if (!state.data || record < 0 || record >= state.data->size())
        return nullptr;
    const Job &job = state.data->at(record);
    switch (column) {
    case Column::branch: {
        const std::optional<Branch> branch = branchOf(job);
        auto *box = new QLabel(branch ? QString::number(branch->branchNumber) : QStringLiteral("-"), parent);
        box->setObjectName(QStringLiteral("branchBox"));
        box->setToolTip(branch ? QStringLiteral("Auftrag in der\nFiliale: ") + branch->name
                               : QStringLiteral("Auftrag in keiner\nFiliale"));
        box->setAlignment(Qt::AlignCenter);
        box->setFixedSize(34, 26);
        const bool own = branch && userBranch() && branch->branchNumber == *userBranch();
        const ThemeColors &c = themeColors();
        box->setStyleSheet(QStringLiteral("border-radius: 6px; background: %1; color: %2;")
                               .arg((own ? c.primary : c.panel).name(), (own ? c.onPrimary : c.onSurface).name()));
        return box;
    }
    case Column::billing:
        return new BillingStatusBadge(job.billingStatus, 30, true, parent);
    case Column::worker:
        if (!job.user)
            return nullptr;
        return new JobsWorkerAvatar(job.user->firstName.left(1) + job.user->lastName.left(1), parent);
    case Column::customer: {
        if (!job.customer)
            return nullptr;
        const QString text = job.customer->toString();
        auto *label = new JobsTapLabel(
            text, [this, record] { openCustomerOf(record); }, parent);
        // The program's style sheet colours labels, so the row's text colour goes there too.
        if (const QColor foreground = foregroundOf(record); foreground.isValid())
            label->setStyleSheet(QStringLiteral("color: %1;").arg(foreground.name()));
        label->setObjectName(QStringLiteral("customerCellLabel"));
        label->setToolTip(text);
        label->setMinimumWidth(40);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        return label;
    }
    case Column::edit: {
        const QString badgeTip = badgeTipOf(job);
        auto *button = new QToolButton(parent);
        button->setObjectName(QStringLiteral("editJobButton"));
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setIconSize(QSize(22, 22));
        button->setFixedSize(32, 32);
        const QColor onRow = foregroundOf(record);
        QPixmap icon =
            kitPixmap(IconKind::edit, onRow.isValid() ? onRow : themeColors().primary, 22, button->devicePixelRatioF());
        if (!badgeTip.isEmpty()) {
            // A small amber warning badge on the edit sign.
            QPainter painter(&icon);
            painter.setRenderHint(QPainter::Antialiasing);
            const qreal ratio = icon.devicePixelRatio();
            const QRectF badge(12, 0, 10, 10);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0xFFFFC107u));
            painter.drawEllipse(badge);
            painter.drawPixmap(badge.toRect(), kitPixmap(IconKind::warning, Qt::black, 10, ratio));
            button->setToolTip(badgeTip);
        }
        button->setIcon(QIcon(icon));
        connect(button, &QToolButton::clicked, this, [this, record] { addElement(record); });
        return button;
    }
    default:
        return nullptr;
    }
}

std::optional<QColor> JobsScreen::rowColor(int record) const
{
    const JobState &state = m_bloc.state();
    if (!state.data || record < 0 || record >= state.data->size())
        return std::nullopt;
    const ShopDetails *details = nullptr;
    if (m_context.store && m_context.store->state().store && m_context.store->state().store->shopDetails)
        details = &*m_context.store->state().store->shopDetails;
    std::optional<quint32> repeat;
    if (details && details->repeatColor != 0)
        repeat = details->repeatColor;
    const std::optional<quint32> argb =
        jobRowColor(state.data->at(record), details && details->showRepeatTime, repeat, m_colourTime);
    if (!argb)
        return std::nullopt;
    return QColor::fromRgba(*argb);
}

bool JobsScreen::isSelected(int record) const
{
    const JobState &state = m_bloc.state();
    if (!state.data || record < 0 || record >= state.data->size())
        return false;
    return state.isSelected(state.data->at(record).jobNumber);
}

bool JobsScreen::selectionActive() const
{
    return !m_bloc.state().selectedJobs.isEmpty();
}

void JobsScreen::changePage(int offset, const QString &query)
{
    m_bloc.add(LoadJob{.offset = offset, .query = query});
}

void JobsScreen::addElement(std::optional<int> record)
{
    const JobState &state = m_bloc.state();
    if (record && state.data && *record >= 0 && *record < state.data->size())
        openEditor(state.data->at(*record));
    else
        openEditor(std::nullopt);
}

void JobsScreen::queryData(const QString &text, bool reset)
{
    LoadJob event{.query = text, .reset = reset};
    if (reset)
        event.showArchived = false;
    m_bloc.add(event);
}

void JobsScreen::selectElement(int record)
{
    const JobState &state = m_bloc.state();
    if (state.data && record >= 0 && record < state.data->size())
        m_bloc.add(SelectJob{state.data->at(record)});
}

void JobsScreen::openEditor(std::optional<Job> job, bool quickMode)
{
    const JobListRepositories &repositories = m_bloc.repositories();
    JobRouteRequest request{.job = std::move(job),
                            .quickMode = quickMode,
                            .jobs = repositories.jobs,
                            .kvas = repositories.kvas,
                            .devices = repositories.devices,
                            .errors = repositories.errors,
                            .customers = repositories.customers};
    QPointer<JobsScreen> self(this);
    QCoro::connect(entryPoints().routeToJob(this, std::move(request)), this, [self] {
        if (self)
            self->m_bloc.add(LoadJob{});
    });
}

void JobsScreen::openCustomerOf(int record)
{
    const JobState &state = m_bloc.state();
    if (state.data && record >= 0 && record < state.data->size() && state.data->at(record).customer)
        openCustomer(*state.data->at(record).customer);
}

void JobsScreen::openCustomer(const Customer &customer)
{
    CustomerDialogRequest request{.customer = customer,
                                  .customers = m_bloc.repositories().customers,
                                  .jobs = m_bloc.repositories().jobs,
                                  .dialogs = m_context.dialogs};
    QCoro::connect(entryPoints().showCustomerDialog(this, std::move(request)), this, [](bool) {});
}

void JobsScreen::openInvoiceEditor()
{
    const JobState &state = m_bloc.state();
    InvoiceRouteRequest request{.customer = state.invoiceCustomer,
                                .jobs = state.selectedJobs,
                                .positions = state.positions.value_or(QList<InvoicePosition>()),
                                .customers = m_bloc.repositories().customers,
                                .jobRepository = m_bloc.repositories().jobs};
    // Back from the invoice editor nothing is asked again: the selection stays for another invoice.
    QCoro::connect(entryPoints().routeToInvoice(this, std::move(request)), this, [] {});
}

void JobsScreen::onState()
{
    m_colourTime = QDateTime::currentDateTime();
    const JobState &state = m_bloc.state();
    const JobStatus previous = m_shownStatus;
    m_shownStatus = state.status;
    updateFilterButtons();
    m_table->refresh();
    if (state.status == previous)
        return;
    switch (state.status) {
    case JobStatus::openJob: {
        JobRouteRequest request{.jobNumber = state.jobNumber,
                                .jobs = m_bloc.repositories().jobs,
                                .kvas = m_bloc.repositories().kvas,
                                .devices = m_bloc.repositories().devices,
                                .errors = m_bloc.repositories().errors,
                                .customers = m_bloc.repositories().customers};
        QCoro::connect(entryPoints().routeToJob(this, std::move(request)), this, [] {});
        m_bloc.add(ReceivedStatus{});
        if (m_context.home)
            m_context.home->add(ResetIds{});
        break;
    }
    case JobStatus::openInvoice:
        openInvoiceEditor();
        break;
    case JobStatus::error:
        generateCustomFlushBar(this,
                               state.message.value_or(QStringLiteral("Es ist ein unbekannter Fehler aufgetreten")),
                               QStringLiteral("Fehler"), true)
            ->show();
        break;
    default:
        break;
    }
}

void JobsScreen::onHomeState()
{
    if (!m_context.home)
        return;
    const std::optional<QString> jobId = m_context.home->state().jobId;
    if (!jobId)
        return;
    m_context.home->add(OpenedTarget{});
    m_bloc.add(OpenJob{*jobId});
}

void JobsScreen::updateFilterButtons()
{
    const JobState &state = m_bloc.state();
    const ThemeColors &c = themeColors();
    const auto highlight = [&c](ContainerIconButton *button, bool on) {
        button->setBackground(on ? c.primary : c.panel);
        button->setForeground(on ? c.onPrimary : c.primary);
    };
    highlight(m_sortButton, state.sortDateMode != 0);
    m_sortButton->setLabel(state.sortDateMode == 1   ? QStringLiteral("↓")
                           : state.sortDateMode == 2 ? QStringLiteral("↑")
                                                     : QString());
    highlight(m_archiveButton, state.showArchived);
    highlight(m_branchesButton, state.showAllBranches);
    highlight(m_myJobsButton, state.showOnlyMyJobs);
    highlight(m_moreFiltersButton, !state.selectedStatus.isEmpty() || !state.selectedDeviceGroups.isEmpty());
    const int selected = int(state.selectedJobs.size());
    for (ContainerIconButton *button : {m_invoiceFromJobsButton, m_invoiceFromKvasButton}) {
        button->setVisible(selected > 0);
        highlight(button, true);
    }
    m_invoiceFromJobsButton->setToolTip(QStringLiteral("Rechnung aus ") + QString::number(selected) +
                                        QStringLiteral("\nAufträgen erstellen"));
    m_invoiceFromKvasButton->setToolTip(QStringLiteral("Rechnung aus ") + QString::number(selected) +
                                        QStringLiteral("\nKostenvoranschlägen erstellen"));
    m_table->setFilterText(state.showArchived ? QStringLiteral("Alle") : QStringLiteral("Offene"));
    m_table->setEmptyHint(state.showAllBranches
                              ? std::nullopt
                              : std::optional(QStringLiteral("(u.U. ist der Auftrag in einer anderen Filiale)")));
}

QWidget *buildJobsPage(const HomeServices &services)
{
    auto api = services.api;
    // The customer repository carries the shop's accounting connection when there is one.
    std::optional<QString> lexwareHost;
    if (services.partner && services.partner->state().isLexwareOfficeConnected())
        lexwareHost = lexwareOfficeConfiguration().appHost;
    const std::shared_ptr<DialogService> dialogs = services.dialogs;
    auto customers = std::make_shared<ApiCustomerRepository>(
        api, lexwareHost, [dialogs](const QUrl &address) { return dialogs && dialogs->openUrl(address); });
    JobListRepositories repositories{.branches = std::make_shared<ApiBranchRepository>(api),
                                     .customers = customers,
                                     .devices = std::make_shared<ApiDeviceRepository>(api),
                                     .errors = std::make_shared<ApiErrorRepository>(api),
                                     .jobs = std::make_shared<ApiJobRepository>(api, customers),
                                     .kvas = std::make_shared<ApiKvaRepository>(api),
                                     .statuses = std::make_shared<ApiStatusRepository>(api)};
    auto *bloc = new JobBloc(repositories);
    auto *page = new JobsScreen(*bloc, {services.home, services.store, services.myUser, services.dialogs});
    bloc->setParent(page);
    QObject::connect(page, &QObject::destroyed, bloc, [bloc] { bloc->close(); });
    std::optional<int> branch;
    if (services.myUser && services.myUser->state().user)
        branch = services.myUser->state().user->branchNumber;
    bloc->add(LoadBranchesJob{.showAllBranches = false, .branchNumber = branch});
    bloc->add(JobSubscribe{});
    return page;
}

} // namespace jobs
