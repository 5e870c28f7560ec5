#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include "branch_repository/models/branch.h"
#include "core/bloc/paged_list_bloc.h"
#include "customer_repository/models/customer.h"
#include "invoice_repository/models/invoice_position.h"
#include "job_repository/models/job.h"
#include "shop_repository/models/tax.h"
#include "status_repository/models/status.h"

class BranchRepository;
class CustomerRepository;
class DeviceRepository;
class ErrorRepository;
class JobRepository;
class KvaRepository;
class StatusRepository;

namespace jobs {

enum class JobStatus { loading, loaded, error, openJob, openInvoice };

struct JobStateChanges {
    std::optional<JobStatus> status{};
    std::optional<QList<Job>> data{};
    std::optional<int> totalDocumentCount{};
    std::optional<int> offset{};
    std::optional<QString> query{};
    std::optional<bool> showArchived{};
    std::optional<bool> showAllBranches{};
    std::optional<int> branchNumber{};
    std::optional<bool> showOnlyMyJobs{};
    std::optional<QString> worker{};
    std::optional<QList<Branch>> branches{};
    std::optional<QString> jobNumber{};
    std::optional<QList<Job>> selectedJobs{};
    std::optional<Customer> invoiceCustomer{};
    std::optional<QList<InvoicePosition>> positions{};
    std::optional<QList<Status>> availableStatus{};
    std::optional<QList<int>> selectedStatus{};
    std::optional<QStringList> availableDeviceGroups{};
    std::optional<QStringList> selectedDeviceGroups{};
    std::optional<int> sortDateMode{};
    std::optional<QString> message{};
};

struct JobState {
    JobStatus status = JobStatus::loading;
    std::optional<QList<Job>> data;        // the jobs of the current page
    std::optional<int> totalDocumentCount; // jobs matching the search and the filters
    std::optional<int> offset;
    std::optional<QString> query;
    bool showArchived = false; // false: open jobs only; true: closed jobs only
    bool showAllBranches = false;
    std::optional<int> branchNumber;
    bool showOnlyMyJobs = false;
    std::optional<QString> worker; // e-mail address of the signed-in user
    std::optional<QList<Branch>> branches;
    std::optional<QString> jobNumber; // the job to open while `status` is openJob
    QList<Job> selectedJobs;          // in the order of selecting; identified by job number
    std::optional<Customer> invoiceCustomer;
    std::optional<QList<InvoicePosition>> positions;
    std::optional<QList<Status>> availableStatus;
    QList<int> selectedStatus; // status indexes; empty: no restriction
    std::optional<QStringList> availableDeviceGroups;
    QStringList selectedDeviceGroups;
    int sortDateMode = 0; // 0 the backend's order, 1 newest change first, 2 oldest change first
    std::optional<QString> message;

    // Every field not given keeps its value; nothing can be set back to absent.
    JobState copyWith(const JobStateChanges &changes) const;
    bool isSelected(const QString &jobNumber) const;

    bool operator==(const JobState &) const = default;
};

struct JobSubscribe {};
struct LoadBranchesJob {
    bool showAllBranches = false;
    std::optional<int> branchNumber{};
};
struct LoadJob {
    std::optional<int> offset{};
    std::optional<QString> query{};
    std::optional<bool> showArchived{};
    std::optional<bool> showAllBranches{};
    std::optional<int> branchNumber{};
    std::optional<bool> showOnlyMyJobs{};
    std::optional<QString> worker{};
    bool reset = false;
};
struct OpenJob {
    QString jobNumber;
};
struct ReceivedStatus {};
struct SelectJob {
    std::optional<Job> job{};
};
struct RouteToInvoice {
    bool fromJobs = true;
    bool showImeiLabel = false;
    std::optional<Tax> tax{}; // none when the shop has no tax rate
};
struct ToggleSortDate {};
struct ToggleStatusSelection {
    int statusIndex = 0;
};
struct ToggleDeviceGroupSelection {
    QString deviceGroup;
};
struct LoadAvailableStatus {};
struct LoadAvailableDeviceGroups {};

// The repositories of the job list. The page takes the job, estimate, device, error and customer
// repositories from here to open the job editor and the invoice editor.
struct JobListRepositories {
    std::shared_ptr<BranchRepository> branches{};
    std::shared_ptr<CustomerRepository> customers{};
    std::shared_ptr<DeviceRepository> devices{};
    std::shared_ptr<ErrorRepository> errors{};
    std::shared_ptr<JobRepository> jobs{};
    std::shared_ptr<KvaRepository> kvas{};
    std::shared_ptr<StatusRepository> statuses{};
};

// The customer an invoice over several jobs is made out to: the first job's customer when all share
// its number, otherwise the parent customer the selection names most often (the first counted wins
// a tie), otherwise still the first customer. Jobs without customer are left out; none when no job
// has one.
struct InvoiceCustomerChoice {
    Customer customer;
    bool singleCustomer = true;
};
std::optional<InvoiceCustomerChoice> chooseInvoiceCustomer(const QList<Job> &jobs);

// The cost estimate an invoice bills for a job: its newest version (the first of equal versions);
// none for a job without estimate. The job's own list keeps its order.
std::optional<Kva> newestKva(const Job &job);

// The row colour of a job in the list, ARGB, or none for a plain row. `now` decides whether the job
// is due again: whole local calendar days since its last status change, at least the status's
// repeat days, give the resubmission colour (`repeatColor`, blue when the shop has none).
std::optional<quint32> jobRowColor(const Job &job, bool showRepeatTime, std::optional<quint32> repeatColor,
                                   const QDateTime &now);

// The job list: one page of 25 jobs with search, filters, sort and a selection of jobs billed on one
// invoice. The status and device-group filters and the sort mode are workstation preferences kept in
// the cache. Page loads overlap freely; the newest request decides what is shown.
class JobBloc : public PagedListBloc<JobState> {
    Q_OBJECT

public:
    using SaveCache = std::function<QCoro::Task<void>()>;

    // `saveCache` writes the preferences (the program's saveCache when not given).
    explicit JobBloc(JobListRepositories repositories, SaveCache saveCache = {}, QObject *parent = nullptr);

    const JobListRepositories &repositories() const { return m_repositories; }

    void add(const JobSubscribe &event);
    void add(const LoadBranchesJob &event);
    void add(const LoadJob &event);
    void add(const OpenJob &event);
    void add(const ReceivedStatus &event);
    void add(const SelectJob &event);
    void add(const RouteToInvoice &event);
    void add(const ToggleSortDate &event);
    void add(const ToggleStatusSelection &event);
    void add(const ToggleDeviceGroupSelection &event);
    void add(const LoadAvailableStatus &event);
    void add(const LoadAvailableDeviceGroups &event);

    // The initial state from the cached preferences.
    static JobState initialState();

protected:
    void onClose() override;

private:
    QCoro::Task<void> onLoadJob(LoadJob event);
    QCoro::Task<void> onLoadBranches(LoadBranchesJob event);
    QCoro::Task<void> onRouteToInvoice(RouteToInvoice event);
    QCoro::Task<void> onToggleSortDate();
    QCoro::Task<void> onToggleStatus(int statusIndex);
    QCoro::Task<void> onToggleDeviceGroup(QString group);
    QCoro::Task<void> onLoadAvailableStatus();
    QCoro::Task<void> onLoadAvailableDeviceGroups();
    QCoro::Task<void> saveCacheLogged(QString failureText);

    JobListRepositories m_repositories;
    SaveCache m_saveCache;
};

} // namespace jobs
