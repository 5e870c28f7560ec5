/*
 * Draws the current state of a job bloc as rows of a shared table and turns clicks, searches and
 * filter buttons into events on that bloc. State changes flow back through two hooks: stateArrived
 * refreshes the clock and the buttons, and stateShown opens the job or invoice editor when the
 * status has changed. The shop's settings decide which columns exist, and the signed-in user
 * supplies the branch and e-mail for the filters. Rows are addressed by index, so methods taking
 * one check it against the data currently held. buildJobsPage wires repositories, bloc and page
 * together and sends the first events.
 */
#include "features/jobs/screens/jobs_screen.h"

#include <QCoro/QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "branch_repository/api_branch_repository.h"
#include "components/click_release.h"
#include "components/container_icon_button.h"
#include "components/custom_data_table.h"
#include "components/dialog_service.h"
#include "components/elided_label.h"
#include "components/flush_bar.h"
#include "components/icons.h"
#include "components/row_edit_button.h"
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

// Shared by the painted table cell and the widget form, so the avatar has the same size in both
// layouts.
constexpr QSize jobsAvatarSize(35, 35);
constexpr QSize jobsBranchBoxSize(34, 26);

// The assigned worker's initials on the primary colour.
void paintJobsWorkerAvatar(QPainter *painter, const QRect &rect, const QString &initials)
{
    painter->setRenderHint(QPainter::Antialiasing);
    // The shape is filled without an outline. The pen must be set again before drawText, because
    // QPainter draws no text while the pen is NoPen.
    painter->setPen(Qt::NoPen);
    painter->setBrush(themeColors().primary);
    painter->drawEllipse(rect);
    painter->setPen(themeColors().onPrimary);
    QFont font = painter->font();
    font.setBold(true);
    painter->setFont(font);
    painter->drawText(rect, Qt::AlignCenter, initials);
}

// The job's branch number, on the primary colour when it is the user's own branch. The table draws it;
// the narrow layout's cards show it as a label.
void paintJobsBranchBox(QPainter *painter, const QRect &rect, const QString &text, bool own)
{
    const ThemeColors &c = themeColors();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(own ? c.primary : c.panel);
    painter->drawRoundedRect(QRectF(rect), 6, 6);
    painter->setPen(own ? c.onPrimary : c.onSurface);
    painter->drawText(rect, Qt::AlignCenter, text);
}

// Widget form of the painted avatar. Both go through paintJobsWorkerAvatar, so a change to the
// drawing reaches the table and the cards together. The initials are fixed at construction;
// another worker needs a new widget.
class JobsWorkerAvatar : public QWidget {
public:
    JobsWorkerAvatar(const QString &initials, QWidget *parent)
        : QWidget(parent)
        , m_initials(initials)
    {
        setObjectName(QStringLiteral("workerAvatar"));
        setFixedSize(jobsAvatarSize);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        paintJobsWorkerAvatar(&painter, rect(), m_initials);
    }

private:
    QString m_initials;
};

// Hands the bloc's own repositories to the editor, so list and editor work on the same objects. An
// empty job asks for a new one; the job number is left unset here, since stateShown builds its own
// request for jobs known by number.
JobRouteRequest jobsEditorRequest(const JobListRepositories &repositories, std::optional<Job> job, bool quickMode)
{
    return JobRouteRequest{.job = std::move(job),
                           .quickMode = quickMode,
                           .jobs = repositories.jobs,
                           .kvas = repositories.kvas,
                           .devices = repositories.devices,
                           .errors = repositories.errors,
                           .customers = repositories.customers};
}

// The filter text and the empty hint are starting values that match a list without archived jobs
// or foreign branches. updateFilterButtons replaces both from the bloc's state.
DataTableOptions jobsTableOptions(bool narrow)
{
    return {.noun = {.singular = QStringLiteral("Auftrag"), .plural = QStringLiteral("Aufträge")},
            .filterText = QStringLiteral("Offene"),
            .emptyHint = QStringLiteral("(u.U. ist der Auftrag in einer anderen Filiale)"),
            .showSelectionColumn = true,
            .narrowLayout = narrow};
}

// Read when the table options are built and again when deciding on the extra buttons, both during
// construction, so the buttons that exist do not follow a later switch of mode.
bool jobsNarrow(const JobsScreenContext &context)
{
    return store::inMobileMode(context.store);
}

} // namespace

// The edit callback holds the bloc by reference, so the bloc has to live as long as the page can
// open an editor. The base class is initialised before the members, which is why the narrow check
// can still read the context parameter there; the constructor body has to use m_context, as the
// parameter has been moved from by then.
JobsScreen::JobsScreen(JobBloc &bloc, JobsScreenContext context, QWidget *parent)
    : RecordListScreen(
          bloc,
          [&bloc](QWidget *from, std::optional<Job> job) -> QCoro::Task<void> {
              JobRouteRequest request = jobsEditorRequest(bloc.repositories(), std::move(job), false);
              co_await entryPoints().routeToJob(from, std::move(request));
          },
          jobsTableOptions(jobsNarrow(context)), QStringLiteral("jobsScreen"), QStringLiteral("jobsTable"), parent)
    , m_context(std::move(context))
{
    reportFailuresOnce();
    // The table has to exist before the buttons are placed on it, and the filter buttons have to
    // exist before updateFilterButtons runs, because that method dereferences them without
    // checking.
    buildTable();
    addFilters();
    if (!jobsNarrow(m_context))
        addExtraButtons();
    if (m_context.home)
        connect(m_context.home, &BlocBase::stateChanged, this, &JobsScreen::onHomeState);
    // Columns and row colours depend on the shop's settings, so a change there needs a redraw even
    // when the job data stays the same.
    if (m_context.store)
        connect(m_context.store, &BlocBase::stateChanged, table(), &CustomDataTable::refresh);
    // The button colours are copied into the buttons when they are set, so a theme change has to
    // apply them again.
    connect(&Theme::instance(), &Theme::changed, this, &JobsScreen::updateFilterButtons);
    updateFilterButtons();
    // A handed-over job opens once the page is shown in its window: the editor goes above it.
    QTimer::singleShot(0, this, &JobsScreen::onHomeState);
}

void JobsScreen::addFilters()
{
    const auto filter = [this](const QString &name, IconKind icon, const QString &tooltip) {
        return addTableButton(TableButtonPlace::filters, name, icon, tooltip);
    };
    m_sortButton =
        filter(QStringLiteral("sortDateButton"), IconKind::calendar, QStringLiteral("Nach Änderungsdatum\nsortieren"));
    // The click only sends an event. The arrow and the highlight change when the resulting state
    // reaches updateFilterButtons, so the buttons cannot drift from what the bloc holds.
    connect(m_sortButton, &ContainerIconButton::clicked, this, [this] { bloc().add(ToggleSortDate{}); });
    m_archiveButton =
        filter(QStringLiteral("showArchivedButton"), IconKind::inventory, QStringLiteral("Abgeschlossene\nanzeigen"));
    // The new value is the opposite of the bloc's state at the moment of the click, not of
    // something remembered in the button. With showArchived false the event carries true, and the
    // next click carries false again.
    connect(m_archiveButton, &ContainerIconButton::clicked, this,
            [this] { bloc().add(LoadJob{.showArchived = !bloc().state().showArchived}); });
    m_branchesButton =
        filter(QStringLiteral("allBranchesButton"), IconKind::store, QStringLiteral("Alle Filialen\nanzeigen"));
    connect(m_branchesButton, &ContainerIconButton::clicked, this, [this] {
        // The branch is looked up on each click, so a user who was loaded after the page was built
        // is still taken into account. Without a user the number is empty.
        bloc().add(LoadJob{.showAllBranches = !bloc().state().showAllBranches, .branchNumber = userBranch()});
    });
    m_myJobsButton =
        filter(QStringLiteral("myJobsButton"), IconKind::people, QStringLiteral("Nur meine\nAufträge anzeigen"));
    connect(m_myJobsButton, &ContainerIconButton::clicked, this,
            [this] { bloc().add(LoadJob{.showOnlyMyJobs = !bloc().state().showOnlyMyJobs, .worker = userEmail()}); });
    m_moreFiltersButton =
        filter(QStringLiteral("moreFiltersButton"), IconKind::settings, QStringLiteral("Weitere\nFilter"));
    connect(m_moreFiltersButton, &ContainerIconButton::clicked, this, [this] {
        QPointer<JobsScreen> self(this);
        // The list is reloaded whatever the dialog's bool result is. The guarded pointer covers
        // the time the dialog is open, in which the page may be destroyed.
        QCoro::connect(showFilterMoreDialog(this, bloc()), this, [self](bool) {
            if (self)
                self->bloc().add(LoadJob{});
        });
    });
    // Created without a tooltip because the text contains the number of selected jobs;
    // updateFilterButtons fills it in and also hides both invoice buttons while nothing is
    // selected.
    m_invoiceFromJobsButton = filter(QStringLiteral("invoiceFromJobsButton"), IconKind::receipt, QString());
    m_invoiceFromKvasButton = filter(QStringLiteral("invoiceFromKvasButton"), IconKind::build, QString());
    // Takes the first of the shop's tax rates. If there is no shop or it has no rates, the tax
    // stays empty, and without a shop the IMEI label is off. The editor is not opened here: that
    // happens in stateShown once the bloc reports openInvoice.
    const auto routeToInvoice = [this](bool fromJobs) {
        std::optional<Shop> shop = m_context.store ? m_context.store->state().store : std::nullopt;
        std::optional<Tax> tax;
        if (shop && !shop->taxRates.isEmpty())
            tax = shop->taxRates.first();
        bloc().add(RouteToInvoice{.fromJobs = fromJobs, .showImeiLabel = shop && shop->showImeiLabel, .tax = tax});
    };
    connect(m_invoiceFromJobsButton, &ContainerIconButton::clicked, this, [routeToInvoice] { routeToInvoice(true); });
    connect(m_invoiceFromKvasButton, &ContainerIconButton::clicked, this, [routeToInvoice] { routeToInvoice(false); });
}

void JobsScreen::addExtraButtons()
{
    // These go into the table header instead of the filter row. Nothing keeps pointers to them,
    // since their look never depends on the state and they need no later update.
    const auto extra = [this](const QString &name, IconKind icon, const QString &tooltip) {
        return addTableButton(TableButtonPlace::header, name, icon, tooltip, 8, 10);
    };
    connect(extra(QStringLiteral("orderListButton"), IconKind::inventory, QStringLiteral("Bestellliste")),
            &ContainerIconButton::clicked, this,
            [this] { QCoro::connect(showOrderListDialog(this, bloc().repositories().jobs), this, [] {}); });
    connect(extra(QStringLiteral("findPriceButton"), IconKind::euro, QStringLiteral("Preis finden")),
            &ContainerIconButton::clicked, this, [this] {
                QCoro::connect(showFindPriceDialog(this, bloc().repositories().devices, bloc().repositories().errors),
                               this, [] {});
            });
    // The returned task is dropped on purpose. A QCoro task starts at once and keeps running
    // without its handle, so the rest of openQuickMode still executes after the editor is closed.
    connect(extra(QStringLiteral("quickModeButton"), IconKind::build, QStringLiteral("Quick Mode")),
            &ContainerIconButton::clicked, this, [this] { openQuickMode(); });
}

JobsScreen::~JobsScreen() = default;

// Empty both when there is no user bloc and when no user is loaded. Callers have to treat that as
// "no own branch", as the highlight of the branch box does.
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

const QList<JobsScreen::Column> &JobsScreen::columns() const
{
    // Asked for every row: computed once per state of the holder and of the shop.
    const JobState &state = bloc().state();
    const ShopDetails *details = nullptr;
    if (m_context.store && m_context.store->state().store && m_context.store->state().store->shopDetails)
        details = &*m_context.store->state().store->shopDetails;
    const bool branches = state.branches && !state.branches->isEmpty();
    const bool billing = details && details->useBillingStatus;
    const bool storage = details && details->useStoragePlaces;
    // One bit per optional column: branch 1, billing 2, storage 4. A shop with branches and
    // storage places but no billing status gives 1 | 4 = 5. The key ranges from 0 to 7, so the
    // initial -1 never matches and the first call computes the list.
    const int key = (branches ? 1 : 0) | (billing ? 2 : 0) | (storage ? 4 : 0);
    if (key != m_columnsKey) {
        m_columnsKey = key;
        m_columns = computeColumns();
    }
    return m_columns;
}

// The three conditions have to stay the same as those behind the key in columns(). A condition
// added only here would leave the cached list in place when it changes. The order of insertion is
// the order on screen, and the indexes passed to columnWidth and columnHidePriority count in this
// list.
QList<JobsScreen::Column> JobsScreen::computeColumns() const
{
    const JobState &state = bloc().state();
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

const JobsScreen::ColumnLook &JobsScreen::lookOf(Column column)
{
    // Number, customer and status stay readable however narrow the list gets.
    static const ColumnLook looks[] = {
        {Column::branch, QStringLiteral("#"), 70, 4},
        {Column::billing, QStringLiteral("€"), 60, 2}, // the badge and the cell's margins
        {Column::worker, QStringLiteral("👤"), 70, 3},
        {Column::number, QStringLiteral("Nummer"), 0, 0},
        {Column::model, QStringLiteral("Modell"), 0, 1},
        {Column::storage, QStringLiteral("Lager"), 0, 5},
        {Column::customer, QStringLiteral("Kunde"), 0, 0},
        {Column::status, QStringLiteral("Status"), 0, 0},
        {Column::edit, QString(), 50, 0},
    };
    // The enum value is the index, so the table above must list its entries in enum order. The
    // assertion catches a mismatch in debug builds. As a list narrows, the priorities give up
    // storage (5) first, then branch (4), worker (3), billing (2) and model (1).
    const ColumnLook &look = looks[static_cast<int>(column)];
    Q_ASSERT(look.column == column);
    return look;
}

// Titles, widths, priorities and cells are all derived from columns(), which keeps index n meaning
// the same column in each of them.
QStringList JobsScreen::dataColumns() const
{
    QStringList titles;
    for (Column column : columns())
        titles << lookOf(column).title;
    return titles;
}

int JobsScreen::columnWidth(int column) const
{
    const QList<Column> shown = columns();
    // The index counts the columns shown, not the enum. With no optional column, index 0 is the
    // worker and gives 70; with branches it is the branch column. An index out of range gives 0,
    // the same value as a column that shares the remaining width.
    return column < 0 || column >= shown.size() ? 0 : lookOf(shown.at(column)).width;
}

int JobsScreen::columnHidePriority(int column) const
{
    const QList<Column> shown = columns();
    return column < 0 || column >= shown.size() ? 0 : lookOf(shown.at(column)).hidePriority;
}

// Empty in three cases: the branches are not loaded, the job has no branch number, or the number
// is not among the loaded branches. Cells show all three as "-".
std::optional<Branch> JobsScreen::branchOf(const Job &job) const
{
    const JobState &state = bloc().state();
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
    // An estimate counts as open while it has no answer at all; one that was accepted or declined
    // has a value and no longer counts.
    const bool openEstimate = std::any_of(job.externalKvas.cbegin(), job.externalKvas.cend(),
                                          [](const ExternalKVA &kva) { return !kva.accepted.has_value(); });
    const bool important = job.process && job.process->important;
    if (!openEstimate && !important)
        return {};
    // The important process wins when both reasons apply, so its name hides the estimate text. An
    // empty return means there is nothing to report, and cellWidget uses that to leave the badge
    // off.
    return important ? job.process->name : QStringLiteral("Third Party\nKostenvoranschlag");
}

QList<TableCell> JobsScreen::cells(int record) const
{
    const JobState &state = bloc().state();
    // An index that does not fit the data gives an empty row, so a call made before the first load
    // or after the list has shrunk stays harmless.
    if (!state.data || record < 0 || record >= state.data->size())
        return {};
    const Job &job = state.data->at(record);
    const QList<Column> &shown = columns();
    // Cell widgets capture only the page, the row and the column (small enough to need no allocation)
    // and read the rest when they are built: only the rows in view build theirs.
    auto *self = const_cast<JobsScreen *>(this);
    QList<TableCell> row;
    row.reserve(shown.size());
    for (Column column : shown) {
        TableCell cell;
        const auto widget = [self, record, column](QWidget *parent) {
            return self->cellWidget(column, record, parent);
        };
        // Branch, billing state and worker are only looked at: the table draws them (the narrow layout's
        // cards build them), and only the customer and the edit button are widgets in every row.
        switch (column) {
        case Column::branch: {
            const std::optional<Branch> branch = branchOf(job);
            // For a job in branch 12 the text is "12", and the box is highlighted only if the
            // user's branch is also 12. The text comes from the branch found, so a number without
            // a loaded branch shows "-" as well.
            cell.text = branch ? QString::number(branch->branchNumber) : QStringLiteral("-");
            cell.toolTip = branch ? QStringLiteral("Auftrag in der\nFiliale: ") + branch->name
                                  : QStringLiteral("Auftrag in keiner\nFiliale");
            cell.widget = widget;
            const bool own = branch && userBranch() && branch->branchNumber == *userBranch();
            // Text and flag are captured by value because painting happens after this method has
            // returned, when the job reference may no longer be valid.
            cell.paint = [text = cell.text, own](QPainter *painter, const QRect &rect) {
                paintJobsBranchBox(painter, rect, text, own);
            };
            cell.paintSize = jobsBranchBoxSize;
            break;
        }
        case Column::billing: {
            const BillingStatusInfo &info = BillingStatusInfo::of(job.billingStatus);
            cell.text = info.label;
            cell.toolTip = info.tooltip;
            cell.alignment = Qt::AlignCenter;
            cell.widget = widget;
            // Captured by reference, unlike the text in the other cells, so the info object
            // returned for the status has to outlive the cell.
            cell.paint = [&info](QPainter *painter, const QRect &rect) {
                BillingStatusBadge::paint(painter, rect, info);
            };
            cell.paintSize = QSize(30, 30);
            break;
        }
        case Column::worker:
            if (job.user) {
                // Anna Berg becomes "AB"; an empty first or last name simply contributes no
                // letter. A job without a worker keeps the default cell, with neither text,
                // painting nor widget.
                cell.text = job.user->firstName.left(1) + job.user->lastName.left(1);
                cell.toolTip = job.user->firstName + u' ' + job.user->lastName;
                cell.widget = widget;
                cell.paint = [initials = cell.text](QPainter *painter, const QRect &rect) {
                    paintJobsWorkerAvatar(painter, rect, initials);
                };
                cell.paintSize = jobsAvatarSize;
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
            // Without a customer the cell stays plain text, so there is nothing to tap.
            if (job.customer)
                cell.widget = widget;
            break;
        case Column::status:
            cell.text = job.status ? job.status->name : QStringLiteral("Kein Status");
            break;
        case Column::edit:
            // The cell has no text of its own; the tooltip carries the reason for the badge that
            // the button shows.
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
    const JobState &state = bloc().state();
    // Checked again although cells() did so already: widgets are built later, and the data may
    // have been replaced in between.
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
        box->setFixedSize(jobsBranchBoxSize);
        // Repeats the rule of the painted cell, so that both forms highlight the same jobs. Change
        // them together.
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
        // Drawn in the palette's text colour, which the list sets to the row's.
        // The cell acts on its own: a tap opens the customer.
        auto *label = new ElidedLabel(text, parent);
        label->setCursor(Qt::PointingHandCursor);
        // The row is captured, not the customer, and openCustomerOf reads the current data when
        // the tap arrives.
        reportClicks(label, [this, record] { openCustomerOf(record); });
        label->setObjectName(QStringLiteral("customerCellLabel"));
        label->setToolTip(text);
        label->setMinimumWidth(40);
        // Ignored drops the text's width from the layout, so a long name is elided instead of
        // widening its column. The minimum of 40 keeps a piece of it visible.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        return label;
    }
    case Column::edit: {
        const QString badgeTip = badgeTipOf(job);
        // The amber badge: the job waits on something.
        auto *button = new RowEditButton(true, 32, 22, parent);
        button->setObjectName(QStringLiteral("editJobButton"));
        button->setBadge(!badgeTip.isEmpty());
        button->setToolTip(badgeTip);
        // Goes through the base class's addElement, which leads to the edit callback given to the
        // constructor.
        connect(button, &QToolButton::clicked, this, [this, record] { addElement(record); });
        return button;
    }
    // Number, model, storage and status are text only. A new column that sets a widget in cells()
    // needs a case here, or it gets none.
    default:
        return nullptr;
    }
}

std::optional<QColor> JobsScreen::rowColor(int record) const
{
    const JobState &state = bloc().state();
    if (!state.data || record < 0 || record >= state.data->size())
        return std::nullopt;
    const ShopDetails *details = nullptr;
    if (m_context.store && m_context.store->state().store && m_context.store->state().store->shopDetails)
        details = &*m_context.store->state().store->shopDetails;
    std::optional<quint32> repeat;
    // A stored colour of 0 means that the shop has not chosen one, so it is passed on as empty
    // rather than as a transparent colour.
    if (details && details->repeatColor != 0)
        repeat = details->repeatColor;
    // All rows are compared with the same m_colourTime, so two jobs with equal due times cannot
    // get different colours within one state.
    const std::optional<quint32> argb =
        jobRowColor(state.data->at(record), details && details->showRepeatTime, repeat, m_colourTime);
    if (!argb)
        return std::nullopt;
    // fromRgba keeps the alpha channel; the QColor constructor taking a QRgb would ignore it and
    // make the colour opaque.
    return QColor::fromRgba(*argb);
}

bool JobsScreen::isSelected(int record) const
{
    const JobState &state = bloc().state();
    if (!state.data || record < 0 || record >= state.data->size())
        return false;
    // The selection is looked up by job number, not by row, so it follows a job that moves when
    // the list is sorted or reloaded.
    return state.isSelected(state.data->at(record).jobNumber);
}

bool JobsScreen::selectionActive() const
{
    return !bloc().state().selectedJobs.isEmpty();
}

void JobsScreen::queryData(const QString &text, bool reset)
{
    LoadJob event{.query = text, .reset = reset};
    // A reset also switches back to the open jobs. Otherwise the field is left at its default and
    // the event says nothing new about the archive.
    if (reset)
        event.showArchived = false;
    bloc().add(event);
}

void JobsScreen::selectElement(int record)
{
    const JobState &state = bloc().state();
    if (state.data && record >= 0 && record < state.data->size())
        bloc().add(SelectJob{state.data->at(record)});
}

QCoro::Task<void> JobsScreen::openQuickMode()
{
    // The page may be destroyed while the editor is open. The code after co_await then still
    // resumes, so it must go through the guarded pointer and not through this.
    QPointer<JobsScreen> self(this);
    JobRouteRequest request = jobsEditorRequest(bloc().repositories(), std::nullopt, true);
    co_await entryPoints().routeToJob(this, std::move(request));
    if (self)
        self->bloc().add(LoadJob{});
}

void JobsScreen::openCustomerOf(int record)
{
    const JobState &state = bloc().state();
    if (state.data && record >= 0 && record < state.data->size() && state.data->at(record).customer)
        openCustomer(*state.data->at(record).customer);
}

void JobsScreen::openCustomer(const Customer &customer)
{
    CustomerDialogRequest request{.customer = customer,
                                  .customers = bloc().repositories().customers,
                                  .jobs = bloc().repositories().jobs,
                                  .dialogs = m_context.dialogs};
    QCoro::connect(entryPoints().showCustomerDialog(this, std::move(request)), this, [](bool) {});
}

void JobsScreen::openInvoiceEditor()
{
    const JobState &state = bloc().state();
    InvoiceRouteRequest request{.customer = state.invoiceCustomer,
                                .jobs = state.selectedJobs,
                                .positions = state.positions.value_or(QList<InvoicePosition>()),
                                .customers = bloc().repositories().customers,
                                .jobRepository = bloc().repositories().jobs};
    // Back from the invoice editor nothing is asked again: the selection stays for another invoice.
    QCoro::connect(entryPoints().routeToInvoice(this, std::move(request)), this, [] {});
}

void JobsScreen::stateArrived()
{
    // Taken before anything is coloured for the new state, because rowColor measures due times
    // against it.
    m_colourTime = QDateTime::currentDateTime();
    updateFilterButtons();
}

void JobsScreen::stateShown()
{
    const JobState &state = bloc().state();
    const JobStatus previous = m_shownStatus;
    // Stored before acting, so a further state change set off below is compared with the new
    // status. The comparison makes each action run once per change of status: a second state that
    // still says openInvoice does not open another editor.
    m_shownStatus = state.status;
    if (state.status == previous)
        return;
    switch (state.status) {
    case JobStatus::openJob: {
        // The job number is copied into the request before ReceivedStatus is added, as that event
        // may change the state it is read from.
        JobRouteRequest request{.jobNumber = state.jobNumber,
                                .jobs = bloc().repositories().jobs,
                                .kvas = bloc().repositories().kvas,
                                .devices = bloc().repositories().devices,
                                .errors = bloc().repositories().errors,
                                .customers = bloc().repositories().customers};
        QCoro::connect(entryPoints().routeToJob(this, std::move(request)), this, [] {});
        bloc().add(ReceivedStatus{});
        if (m_context.home)
            m_context.home->add(ResetIds{});
        break;
    }
    case JobStatus::openInvoice:
        openInvoiceEditor();
        break;
    default:
        break;
    }
}

void JobsScreen::onHomeState()
{
    if (!m_context.home)
        return;
    // Copied before OpenedTarget is added, since the event may change the home state. The method
    // runs on each home state and once after construction, so without a waiting job id it has to
    // do nothing.
    const std::optional<QString> jobId = m_context.home->state().jobId;
    if (!jobId)
        return;
    m_context.home->add(OpenedTarget{});
    bloc().add(OpenJob{*jobId});
}

void JobsScreen::updateFilterButtons()
{
    const JobState &state = bloc().state();
    const ThemeColors &c = themeColors();
    const auto highlight = [&c](ContainerIconButton *button, bool on) {
        button->setBackground(on ? c.primary : c.panel);
        button->setForeground(on ? c.onPrimary : c.primary);
    };
    // Mode 0 is unsorted and shows no arrow, 1 shows the down arrow and 2 the up arrow; both
    // sorted modes are highlighted.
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
        // With three jobs selected both buttons appear and the first tooltip reads "Rechnung aus
        // 3", then "Aufträgen erstellen" on the next line.
        button->setVisible(selected > 0);
        highlight(button, true);
    }
    m_invoiceFromJobsButton->setToolTip(QStringLiteral("Rechnung aus ") + QString::number(selected) +
                                        QStringLiteral("\nAufträgen erstellen"));
    m_invoiceFromKvasButton->setToolTip(QStringLiteral("Rechnung aus ") + QString::number(selected) +
                                        QStringLiteral("\nKostenvoranschlägen erstellen"));
    table()->setFilterText(state.showArchived ? QStringLiteral("Alle") : QStringLiteral("Offene"));
    // The hint suggests looking in another branch, which makes no sense once jobs of all branches
    // are listed.
    table()->setEmptyHint(state.showAllBranches
                              ? std::nullopt
                              : std::optional(QStringLiteral("(u.U. ist der Auftrag in einer anderen Filiale)")));
}

QWidget *buildJobsPage(const HomeServices &services)
{
    auto api = services.api;
    // The customer repository carries the shop's accounting connection when there is one.
    auto customers = std::make_shared<ApiCustomerRepository>(api, authentication::lexwareOfficeHostOf(services.partner),
                                                             linkOpener(services.dialogs));
    JobListRepositories repositories{.branches = std::make_shared<ApiBranchRepository>(api),
                                     .customers = customers,
                                     .devices = std::make_shared<ApiDeviceRepository>(api),
                                     .errors = std::make_shared<ApiErrorRepository>(api),
                                     .jobs = std::make_shared<ApiJobRepository>(api, customers),
                                     .kvas = std::make_shared<ApiKvaRepository>(api),
                                     .statuses = std::make_shared<ApiStatusRepository>(api)};
    auto *bloc = new JobBloc(repositories);
    auto *page = new JobsScreen(*bloc, {services.home, services.store, services.myUser, services.dialogs});
    // The bloc is created first because the page takes it by reference, so it can be given its
    // parent only now. Qt emits destroyed before it deletes the children, so the bloc still exists
    // when close() is called.
    bloc->setParent(page);
    QObject::connect(page, &QObject::destroyed, bloc, [bloc] { bloc->close(); });
    std::optional<int> branch;
    if (services.myUser && services.myUser->state().user)
        branch = services.myUser->state().user->branchNumber;
    // Both events are sent after the page has been built, so it is there to receive the states
    // they cause. The branch is empty if no user is loaded yet.
    bloc->add(LoadBranchesJob{.showAllBranches = false, .branchNumber = branch});
    bloc->add(JobSubscribe{});
    return page;
}

} // namespace jobs
