#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QMetaObject>

#include "core/bloc/bloc_base.h"
#include "core/bloc/paged_list.h"
#include "core/bloc/single_run.h"
#include "features/jobs/blocs/add_job_event.h"
#include "features/jobs/blocs/add_job_state.h"
#include "features/jobs/blocs/job_editor_flow.h"
#include "features/jobs/blocs/job_estimates.h"
#include "features/jobs/blocs/job_papers.h"
#include "features/jobs/blocs/job_signatures.h"

class ConditionRepository;
class CustomerRepository;
class DeviceRepository;
class ErrorRepository;
class FileOpener;
class InvoiceRepository;
class JobRepository;
class KvaRepository;
class LoanerRepository;
class PartRepository;
class PdfPrinter;
class ProcessRepository;
class SignatureRepository;
class StatusRepository;
class StoragePlaceRepository;
class TopicStream;
struct TopicMessage;

namespace jobs {

// The thirteen repositories of the job editor. The screen and its dialogs take the customer, job and
// part repositories from here when they open other editors.
struct AddJobRepositories {
    std::shared_ptr<JobRepository> job;
    std::shared_ptr<CustomerRepository> customer;
    std::shared_ptr<StatusRepository> status;
    std::shared_ptr<StoragePlaceRepository> storagePlace;
    std::shared_ptr<DeviceRepository> device;
    std::shared_ptr<ConditionRepository> condition;
    std::shared_ptr<ErrorRepository> error;
    std::shared_ptr<LoanerRepository> loaner;
    std::shared_ptr<ProcessRepository> process;
    std::shared_ptr<SignatureRepository> signature;
    std::shared_ptr<PartRepository> part;
    std::shared_ptr<KvaRepository> kva;
    std::shared_ptr<InvoiceRepository> invoice;
};

// What the editor needs of the desktop: opening downloaded documents, printing labels, waiting.
struct AddJobServices {
    std::shared_ptr<FileOpener> fileOpener;
    std::shared_ptr<PdfPrinter> pdfPrinter;
    AddJobDelay delay = {}; // none: real time
};

// The state holder of the job editor: loads a job or prepares a new one, takes the edits, saves after
// the checks (tracking data, loaner, closing signature, estimate options), and runs history, mails,
// copies and invoices. Beside it work its flows, which report into its state: the signature pad
// (`signatures()`), the papers (`papers()`) and the estimates (`estimates()`).
//
// Handlers run side by side on the UI thread; every emission copies the state current at that moment.
// Of overlapping loads the newest wins. Lock codes and PINs are never written to the log.
class AddJobBloc : public Bloc<AddJobState>, private JobEditorPort {
    Q_OBJECT

public:
    // The first event is `LoadData` (with the maintenance contract, if any, `reload` true), sent by the
    // opener.
    AddJobBloc(User currentUser, std::optional<Customer> customer, std::optional<Job> job,
               std::optional<QString> jobNumber, AddJobRepositories repositories, bool quickMode, Shop shop,
               AddJobServices services, QObject *parent = nullptr);
    ~AddJobBloc() override;

    const AddJobRepositories &repositories() const { return m_repositories; }
    JobSignatures &signatures() const { return *m_signatures; }
    JobPapers &papers() const { return *m_papers; }
    JobEstimates &estimates() const { return *m_estimates; }
    // A save is under way (until the editor settles): a second one is refused.
    bool saveUnderWay() const { return m_saves.isRunning(); }
    // The shop the editor was opened in.
    const Shop &shop() const { return m_shop; }

    // The screen reports edits of its own inputs, so that a change of the job on the backend asks
    // before it replaces them. The holder's own edit events count by themselves.
    void markUnsavedChanges() { m_unsavedChanges = true; }
    bool hasUnsavedChanges() const { return m_unsavedChanges; }

    // The branch the job is kept in: the saved job's, else the signed-in worker's; none for neither.
    std::optional<qint64> jobBranch() const;
    // Free storage places matching `search` (and allowing `group` when given) that belong to the job's
    // branch or to no branch; at most `wanted`, pages fetched until they are found. Places of another
    // branch never hold this job's device. Failures are thrown as the repository throws them.
    QCoro::Task<QList<StoragePlace>> freeStoragePlaces(QString search, std::optional<QString> group, int wanted) const;

    void add(const LoadedJob &event);
    void add(const AddErrorToList &event);
    void add(const ChangeData &event);
    void add(const LoadData &event);
    void add(const NotifyCustomer &event);
    void add(const GotTrackingData &event);
    void add(const ToggleHistory &event);
    void add(const AddHistory &event);
    void add(const EditHistory &event);
    void add(const RemoveHistory &event);
    void add(const EditChecklist &event);
    void add(const CopyJob &event);
    void add(const RequestReturnCard &event);
    void add(const EditJob &event);
    void add(const RequestSave &event);
    void add(const SendCodeRequest &event);
    void add(const SendJobHistoryNotification &event);
    void add(const LoadInvoices &event);
    void add(const AddJob &event);
    void add(const SetBillingStatus &event);
    void add(const DeleteJob &event);

Q_SIGNALS:
    // A history entry was added: the screen gives the input of the entry at `index` the focus.
    void historyFocusRequested(int index);
    // The edits under way are in (also when the holder closes, so that nobody waits for good).
    void editsApplied();

protected:
    // Withdraws an open pad request and ends both topic listeners.
    void onClose() override;

private:
    const AddJobState &editorState() const override;
    void changeEditor(const AddJobChanges &changes) override;
    void edit(const AddJobChanges &changes) override;
    void createJob(const AddJob &event) override;
    void saveJob(const EditJob &event) override;
    void requestSave() override;
    bool startSave() override;

    void emitChanges(const AddJobChanges &changes);
    // Logs "<phrase> <error>" and emits `error` with the message.
    void fail(const QString &logPhrase, const std::exception &error, std::optional<QString> message = {},
              bool messageOverride = false);

    QCoro::Task<void> onLoadData(LoadData event);
    QCoro::Task<void> startNewJob(quint64 ticket);
    void fillExtraFields(const Job &job);
    // `pricedDevice`: the job's device with its price list, when it had to be loaded.
    void showLoadedJob(const Job &job, AddJobStatus status, const std::optional<Status> &firstStatus,
                       const std::optional<Device> &pricedDevice);
    QCoro::Task<void> onChangeData(ChangeData event);
    QCoro::Task<void> untilEditsApplied();
    QCoro::Task<void> onNotifyCustomer();
    // A mail about the saved job (nothing without one): `send(job)` asks the backend to send it; on
    // success the sent state shows and the job is reloaded. A failure is logged after `logPhrase`; with
    // `failureText` the page shows that text and the error's instead of the logged one.
    QCoro::Task<void> onJobMail(std::function<QCoro::Task<void>(Job)> send, QString logPhrase,
                                std::optional<QString> failureText);
    QCoro::Task<void> onCopyJob();
    QCoro::Task<void> onEditJob(EditJob event);
    QCoro::Task<void> onRequestSave();
    QCoro::Task<void> onSendCodeRequest();
    QCoro::Task<void> onSendJobHistoryNotification(SendJobHistoryNotification event);
    QCoro::Task<void> onLoadInvoices(LoadInvoices event);
    QCoro::Task<void> lookAfterLostJob(AddJobRepositories repositories, Job sent, std::exception_ptr lost);
    QCoro::Task<void> onAddJob(AddJob event);
    QCoro::Task<void> onDeleteJob(DeleteJob event);

    void ensureJobSubscription();
    void onJobMessage(const TopicMessage &message);

    // Each handler copies these before its first wait: a handler may outlive the holder, the
    // repository it waits on must not.
    AddJobRepositories m_repositories;
    User m_currentUser;
    Shop m_shop;
    // The customer handed in; a maintenance contract's customer replaces it.
    std::optional<Customer> m_customer;

    // Children of the holder, closed with it.
    JobSignatures *m_signatures;
    JobPapers *m_papers;
    JobEstimates *m_estimates;

    QMetaObject::Connection m_jobSubscription;
    bool m_jobSubscribed = false;

    LatestRequest m_loads;
    // Edits that wait for the backend (a device chosen is loaded with its prices) and have not been
    // applied yet.
    int m_editsUnderWay = 0;
    bool m_unsavedChanges = false;
    // A save is under way from its request until the editor settles, in any status but `loading`: the
    // saved job's reload belongs to it, and what the checks lead to (a question, the pad's signature)
    // ends it. Meanwhile a second save is refused and the backend's echo of it is no outside change; the
    // last saved job is no outside change either.
    SingleRun m_saves;
    std::optional<SingleRun::Run> m_saveUnderWay;
    std::optional<Job> m_lastSaved;
};

} // namespace jobs
