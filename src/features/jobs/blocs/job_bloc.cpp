#include "features/jobs/blocs/job_bloc.h"

#include <algorithm>
#include <functional>
#include <map>

#include <QTimeZone>

#include "branch_repository/all_branches.h"
#include "branch_repository/branch_repository.h"
#include "core/bloc/replace_if_given.h"
#include "core/local_cache.h"
#include "device_repository/device_repository.h"
#include "job_repository/job_repository.h"
#include "status_repository/status_repository.h"

namespace jobs {

namespace {

constexpr quint32 jobListBlue = 0xFF2196F3;
constexpr quint32 jobListGreen = 0xFF4CAF50;
constexpr quint32 jobListAmber = 0xFFFFC107;
constexpr quint32 jobListRed = 0xFFF44336;

QList<int> jobListCachedStatusSelection()
{
    const QVariant value = cache().value(CacheKey::selectedStatus);
    if (value.metaType() == QMetaType::fromType<QList<int>>())
        return value.value<QList<int>>();
    QList<int> indexes;
    for (const QVariant &entry : value.toList()) {
        bool ok = false;
        const int index = entry.toInt(&ok);
        if (ok)
            indexes << index;
    }
    return indexes;
}

int jobListCachedSortMode()
{
    const QVariant value = cache().value(CacheKey::sortDate);
    if (!value.isValid())
        return 0;
    // Older stored preferences hold a flag: true was "newest first".
    if (value.metaType() == QMetaType::fromType<bool>())
        return value.toBool() ? 1 : 0;
    const int mode = value.toInt();
    return mode >= 0 && mode <= 2 ? mode : 0;
}

} // namespace

JobState JobState::copyWith(const JobStateChanges &changes) const
{
    JobState next = *this;
    replaceIfGiven(next.status, changes.status);
    replaceIfGiven(next.data, changes.data);
    replaceIfGiven(next.totalDocumentCount, changes.totalDocumentCount);
    replaceIfGiven(next.offset, changes.offset);
    replaceIfGiven(next.query, changes.query);
    replaceIfGiven(next.showArchived, changes.showArchived);
    replaceIfGiven(next.showAllBranches, changes.showAllBranches);
    replaceIfGiven(next.branchNumber, changes.branchNumber);
    replaceIfGiven(next.showOnlyMyJobs, changes.showOnlyMyJobs);
    replaceIfGiven(next.worker, changes.worker);
    replaceIfGiven(next.branches, changes.branches);
    replaceIfGiven(next.jobNumber, changes.jobNumber);
    replaceIfGiven(next.selectedJobs, changes.selectedJobs);
    replaceIfGiven(next.invoiceCustomer, changes.invoiceCustomer);
    replaceIfGiven(next.positions, changes.positions);
    replaceIfGiven(next.availableStatus, changes.availableStatus);
    replaceIfGiven(next.selectedStatus, changes.selectedStatus);
    replaceIfGiven(next.availableDeviceGroups, changes.availableDeviceGroups);
    replaceIfGiven(next.selectedDeviceGroups, changes.selectedDeviceGroups);
    replaceIfGiven(next.sortDateMode, changes.sortDateMode);
    replaceIfGiven(next.message, changes.message);
    return next;
}

bool JobState::isSelected(const QString &number) const
{
    return std::any_of(selectedJobs.cbegin(), selectedJobs.cend(),
                       [&](const Job &job) { return job.jobNumber == number; });
}

std::optional<InvoiceCustomerChoice> chooseInvoiceCustomer(const QList<Job> &jobs)
{
    QList<Customer> customers;
    for (const Job &job : jobs) {
        if (job.customer)
            customers << *job.customer;
    }
    if (customers.isEmpty())
        return std::nullopt;
    const Customer &first = customers.first();
    const bool single = std::all_of(customers.cbegin(), customers.cend(), [&](const Customer &customer) {
        return customer.customerNumber == first.customerNumber;
    });
    if (single)
        return InvoiceCustomerChoice{first, true};

    // Parent numbers in the order first counted, with how often each occurs and its last record.
    QStringList order;
    std::map<QString, std::pair<int, Customer>> counted;
    for (const Customer &customer : customers) {
        for (const Customer &parent : customer.parentCustomers) {
            if (!parent.customerNumber)
                continue;
            const QString number = *parent.customerNumber;
            auto found = counted.find(number);
            if (found == counted.end()) {
                order << number;
                counted.emplace(number, std::make_pair(1, parent));
            } else {
                ++found->second.first;
                found->second.second = parent;
            }
        }
    }
    if (order.isEmpty())
        return InvoiceCustomerChoice{first, false};
    QString best = order.first();
    for (const QString &number : std::as_const(order)) {
        if (counted.at(number).first > counted.at(best).first)
            best = number;
    }
    return InvoiceCustomerChoice{counted.at(best).second, false};
}

std::optional<Kva> newestKva(const Job &job)
{
    if (job.kvas.isEmpty())
        return std::nullopt;
    auto newest = job.kvas.cbegin();
    for (auto it = job.kvas.cbegin(); it != job.kvas.cend(); ++it) {
        if (it->version > newest->version)
            newest = it;
    }
    return *newest;
}

std::optional<quint32> jobRowColor(const Job &job, bool showRepeatTime, std::optional<quint32> repeatColor,
                                   const QDateTime &now)
{
    if (job.status && job.statusUpdatedAt && showRepeatTime) {
        // Calendar days in local time, so that a clock change never moves a job's due day.
        const QDateTime changed = job.statusUpdatedAt->toLocalTime();
        const QDateTime current = now.toLocalTime();
        qint64 days = changed.date().daysTo(current.date());
        if (days > 0 && current.time() < changed.time())
            --days;
        if (days >= job.status->repeatTime)
            return repeatColor && *repeatColor != 0 ? *repeatColor : jobListBlue;
    }
    if (!job.status)
        return std::nullopt;
    if (job.status->color && *job.status->color != 0)
        return job.status->color;
    switch (job.status->type) {
    case StatusType::kvaAccepted:
        return jobListGreen;
    case StatusType::kvaDeclinedReturn:
        return jobListAmber;
    case StatusType::kvaDeclinedTrash:
        return jobListRed;
    default:
        return job.status->color;
    }
}

JobBloc::JobBloc(JobListRepositories repositories, SaveCache saveCache, QObject *parent)
    : PagedListBloc<JobState>(QStringLiteral("JobBloc"), initialState(), parent)
    , m_repositories(std::move(repositories))
    , m_saveCache(saveCache ? std::move(saveCache) : SaveCache([] { return ::saveCache(); }))
{
}

JobState JobBloc::initialState()
{
    JobState state;
    state.selectedStatus = jobListCachedStatusSelection();
    state.selectedDeviceGroups = cache().value(CacheKey::selectedDeviceGroups).toStringList();
    state.sortDateMode = jobListCachedSortMode();
    return state;
}

void JobBloc::add(const JobSubscribe &)
{
    if (followsTopic())
        return;
    reloadOnTopic(m_repositories.jobs->job(), [this] {
        const JobState &current = state();
        return onLoadJob(
            LoadJob{.offset = current.offset, .query = current.query, .showArchived = current.showArchived});
    });
}

void JobBloc::add(const LoadBranchesJob &event)
{
    run(onLoadBranches(event), QStringLiteral("LoadBranchesJob"));
}

void JobBloc::add(const LoadJob &event)
{
    run(onLoadJob(event), QStringLiteral("LoadJob"));
}

void JobBloc::add(const OpenJob &event)
{
    emitState(state().copyWith({.status = JobStatus::openJob, .jobNumber = event.jobNumber}));
}

void JobBloc::add(const ReceivedStatus &)
{
    emitState(state().copyWith({.status = JobStatus::loaded}));
}

void JobBloc::add(const SelectJob &event)
{
    const bool wasEmpty = state().selectedJobs.isEmpty();
    if (event.job) {
        QList<Job> selection = state().selectedJobs;
        const QString number = event.job->jobNumber;
        if (state().isSelected(number))
            selection.removeIf([&](const Job &job) { return job.jobNumber == number; });
        else
            selection << *event.job;
        emitState(state().copyWith({.status = JobStatus::loaded, .selectedJobs = selection}));
    }
    // The first tick restricts the list to that job's customer, the last untick frees it.
    if (wasEmpty || state().selectedJobs.isEmpty())
        add(LoadJob{});
}

void JobBloc::add(const RouteToInvoice &event)
{
    run(onRouteToInvoice(event), QStringLiteral("RouteToInvoice"));
}

void JobBloc::add(const ToggleSortDate &)
{
    run(onToggleSortDate(), QStringLiteral("ToggleSortDate"));
}

void JobBloc::add(const ToggleStatusSelection &event)
{
    run(onToggleStatus(event.statusIndex), QStringLiteral("ToggleStatusSelection"));
}

void JobBloc::add(const ToggleDeviceGroupSelection &event)
{
    run(onToggleDeviceGroup(event.deviceGroup), QStringLiteral("ToggleDeviceGroupSelection"));
}

void JobBloc::add(const LoadAvailableStatus &)
{
    run(onLoadAvailableStatus(), QStringLiteral("LoadAvailableStatus"));
}

void JobBloc::add(const LoadAvailableDeviceGroups &)
{
    run(onLoadAvailableDeviceGroups(), QStringLiteral("LoadAvailableDeviceGroups"));
}

QCoro::Task<void> JobBloc::onLoadJob(LoadJob event)
{
    if (event.reset) {
        // The cache keeps its selections: a job list made later starts from them again.
        emitState(state().copyWith({.status = JobStatus::loading,
                                    .selectedJobs = QList<Job>(),
                                    .selectedStatus = QList<int>(),
                                    .selectedDeviceGroups = QStringList(),
                                    .sortDateMode = 0}));
    }
    // Asked once the loading state holds the event's search and filters.
    const std::function fetch = [this](QString query, int offset) {
        const JobState &current = state();
        JobQueryOptions options;
        options.offset = offset;
        options.showArchived = current.showArchived;
        if (!current.selectedJobs.isEmpty()) {
            const Job &first = current.selectedJobs.first();
            if (first.customer && first.customer->customerNumber) {
                options.customerNumbers = QStringList{*first.customer->customerNumber};
                if (!first.customer->parentCustomers.isEmpty())
                    options.parentCustomerNumber = first.customer->parentCustomers.first().customerNumber;
            }
        }
        options.showAllBranches = current.showAllBranches;
        options.branchNumber = current.branchNumber;
        options.showOnlyMyJobs = current.showOnlyMyJobs;
        options.userEmail = current.worker;
        options.statusWhitelist = current.selectedStatus;
        options.deviceGroups = current.selectedDeviceGroups;
        options.sortDateMode = current.sortDateMode;
        return m_repositories.jobs->queryJobs(std::move(query), options);
    };
    // The page's jobs stay while the next page loads and after a failure.
    ListLoadRules<JobState> rules{.base = ListLoadBase::current, .keep = [event](JobState &next) {
                                      if (next.status != JobStatus::loading)
                                          return;
                                      next = next.copyWith({.query = event.query,
                                                            .showArchived = event.showArchived,
                                                            .showAllBranches = event.showAllBranches,
                                                            .branchNumber = event.branchNumber,
                                                            .showOnlyMyJobs = event.showOnlyMyJobs,
                                                            .worker = event.worker});
                                  }};
    co_await loadPage(event.offset, event.query, fetch, std::move(rules));
}

QCoro::Task<void> JobBloc::onLoadBranches(LoadBranchesJob event)
{
    emitState(state().copyWith({.status = JobStatus::loading}));
    try {
        const QList<Branch> branches = co_await guard(allBranches(*m_repositories.branches));
        emitState(state().copyWith({.branches = branches}));
    } catch (const std::exception &error) {
        logError(QString(), error);
        emitState(state().copyWith(
            {.status = JobStatus::error, .message = QStringLiteral("Filialen konnten nicht geladen werden")}));
        co_return;
    }
    add(LoadJob{.showAllBranches = event.showAllBranches, .branchNumber = event.branchNumber});
}

QCoro::Task<void> JobBloc::onRouteToInvoice(RouteToInvoice event)
{
    emitState(state().copyWith({.status = JobStatus::loading}));
    try {
        const QList<Job> selection = state().selectedJobs;
        const std::optional<InvoiceCustomerChoice> choice = chooseInvoiceCustomer(selection);
        if (!choice)
            throw std::runtime_error("No customer selected for invoice generation");
        const Tax tax = event.tax.value_or(Tax{});
        QList<InvoicePosition> positions;
        if (event.fromJobs) {
            positions = JobRepository::generateInvoicePositionsJob(selection, event.showImeiLabel, tax,
                                                                   !choice->singleCustomer);
        } else {
            QList<std::pair<Job, Kva>> estimates;
            for (const Job &job : selection) {
                if (const std::optional<Kva> kva = newestKva(job))
                    estimates.append({job, *kva});
            }
            positions = JobRepository::generateInvoicePositionsKvas(estimates, event.showImeiLabel, tax);
        }
        // Without a shop rate the lines carry none and count the default rate.
        if (!event.tax) {
            for (InvoicePosition &position : positions)
                position.tax = std::nullopt;
        }
        emitState(state().copyWith(
            {.status = JobStatus::openInvoice, .invoiceCustomer = choice->customer, .positions = positions}));
    } catch (const std::exception &error) {
        const QString text = logError(QStringLiteral("Fehler beim Generieren einer multiplen Rechnung "), error);
        emitState(state().copyWith(
            {.status = JobStatus::error,
             .message = QStringLiteral("Fehler beim Generieren der Rechnungspositionen (") + text + u')'}));
    }
    co_return;
}

QCoro::Task<void> JobBloc::saveCacheLogged(QString failureText)
{
    try {
        co_await guard(m_saveCache());
    } catch (const std::exception &error) {
        logError(failureText + u' ', error);
    }
}

QCoro::Task<void> JobBloc::onToggleSortDate()
{
    const int mode = (state().sortDateMode + 1) % 3;
    cache().insert(CacheKey::sortDate, mode);
    co_await saveCacheLogged(QStringLiteral("could not save sortDate to cache"));
    emitState(state().copyWith({.sortDateMode = mode}));
    add(LoadJob{});
}

QCoro::Task<void> JobBloc::onToggleStatus(int statusIndex)
{
    QList<int> selection = state().selectedStatus;
    if (selection.contains(statusIndex))
        selection.removeAll(statusIndex);
    else
        selection << statusIndex;
    cache().insert(CacheKey::selectedStatus, QVariant::fromValue(selection));
    co_await saveCacheLogged(QStringLiteral("could not save status selection to cache"));
    emitState(state().copyWith({.selectedStatus = selection}));
}

QCoro::Task<void> JobBloc::onToggleDeviceGroup(QString group)
{
    QStringList selection = state().selectedDeviceGroups;
    if (selection.contains(group))
        selection.removeAll(group);
    else
        selection << group;
    cache().insert(CacheKey::selectedDeviceGroups, selection);
    co_await saveCacheLogged(QStringLiteral("could not save device group selection to cache"));
    emitState(state().copyWith({.selectedDeviceGroups = selection}));
}

QCoro::Task<void> JobBloc::onLoadAvailableStatus()
{
    if (state().availableStatus && !state().availableStatus->isEmpty())
        co_return;
    emitState(state().copyWith({.status = JobStatus::loading}));
    try {
        const auto [count, statuses] = co_await guard(m_repositories.statuses->queryStatus(QString(), std::nullopt));
        Q_UNUSED(count);
        emitState(state().copyWith({.status = JobStatus::loaded, .availableStatus = statuses}));
    } catch (const std::exception &error) {
        const QString sentence = QStringLiteral("Fehler beim Laden der verfügbaren Status");
        logError(sentence + u' ', error);
        emitState(state().copyWith({.status = JobStatus::error, .message = sentence}));
    }
}

QCoro::Task<void> JobBloc::onLoadAvailableDeviceGroups()
{
    if (state().availableDeviceGroups && !state().availableDeviceGroups->isEmpty())
        co_return;
    emitState(state().copyWith({.status = JobStatus::loading}));
    try {
        const QStringList groups = co_await guard(m_repositories.devices->listDeviceGroups());
        emitState(state().copyWith({.status = JobStatus::loaded, .availableDeviceGroups = groups}));
    } catch (const std::exception &error) {
        const QString sentence = QStringLiteral("Fehler beim Laden der verfügbaren Gerätegruppen");
        logError(sentence + u' ', error);
        emitState(state().copyWith({.status = JobStatus::error, .message = sentence}));
    }
}

void JobBloc::onClose()
{
    if (followsTopic() && m_repositories.jobs)
        stopTopic(m_repositories.jobs);
}

} // namespace jobs
