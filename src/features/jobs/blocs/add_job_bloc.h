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

// Waits the given time; tests pass one that returns at once or records the waits.
using AddJobDelay = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;

// What the editor needs of the desktop: opening downloaded documents, printing labels, waiting.
struct AddJobServices {
    std::shared_ptr<FileOpener> fileOpener;
    std::shared_ptr<PdfPrinter> pdfPrinter;
    AddJobDelay delay = {}; // none: real time
};

// The state holder of the job editor: loads a job or prepares a new one, takes the edits, saves after
// the checks (tracking data, loaner, closing signature, estimate options), asks the signature pad for
// signatures and lock codes, and runs history, mails, documents, copies, invoices and estimates.
//
// Handlers run side by side on the UI thread; every emission copies the state current at that moment.
// Of overlapping loads the newest wins. Lock codes and PINs are never written to the log.
class AddJobBloc : public Bloc<AddJobState> {
    Q_OBJECT

public:
    // The first event is `LoadData` (with the maintenance contract, if any, `reload` true), sent by the
    // opener.
    AddJobBloc(User currentUser, std::optional<Customer> customer, std::optional<Job> job,
               std::optional<QString> jobNumber, AddJobRepositories repositories, bool quickMode, Shop shop,
               AddJobServices services, QObject *parent = nullptr);
    ~AddJobBloc() override;

    const AddJobRepositories &repositories() const { return m_repositories; }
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
    void add(const DownloadImages &event);
    void add(const EditChecklist &event);
    void add(const CopyJob &event);
    void add(const RequestReturnCard &event);
    void add(const EditJob &event);
    void add(const ChangeToKVAStatus &event);
    void add(const RequestSave &event);
    void add(const RequestCode &event);
    void add(const SendCodeRequest &event);
    void add(const SendJobHistoryNotification &event);
    void add(const RequestSignature &event);
    void add(const ProcessSignature &event);
    void add(const UpdateScannedReturnCard &event);
    void add(const SkipRequestSignature &event);
    void add(const CodeGiven &event);
    void add(const CancelSignature &event);
    void add(const CancelCode &event);
    void add(const LoadKvaInfos &event);
    void add(const LoadInvoices &event);
    void add(const GenerateJobPdf &event);
    void add(const GenerateHistoryPdf &event);
    void add(const GenerateJobLabels &event);
    void add(const GenerateKvaPdf &event);
    void add(const GenerateDeliveryNotePdf &event);
    void add(const RespondToThirdPartyKva &event);
    void add(const ToggleKvaOptionSelection &event);
    void add(const ResetKvaOptionSelection &event);
    void add(const AddJob &event);
    void add(const SetBillingStatus &event);
    void add(const DeleteJob &event);

Q_SIGNALS:
    // A history entry was added: the screen gives the input of the entry at `index` the focus.
    void historyFocusRequested(int index);

protected:
    // Withdraws an open pad request and ends both topic listeners.
    void onClose() override;

private:
    void emitChanges(const AddJobChanges &changes);
    // Logs "<phrase> <error>" and emits `error` with the message.
    void fail(const QString &logPhrase, const std::exception &error, std::optional<QString> message = {},
              bool messageOverride = false);
    QCoro::Task<void> wait(std::chrono::milliseconds duration);
    static int padNumber();

    QCoro::Task<void> onLoadData(LoadData event);
    QCoro::Task<void> startNewJob(quint64 ticket);
    void fillExtraFields(const Job &job);
    void showLoadedJob(const Job &job, AddJobStatus status, const std::optional<Status> &firstStatus);
    QCoro::Task<void> onChangeData(ChangeData event);
    QCoro::Task<void> onNotifyCustomer();
    // A mail about the saved job (nothing without one): `send(job)` asks the backend to send it; on
    // success the sent state shows for a moment and the job is reloaded. A failure is logged after
    // `logPhrase`; with `failureText` the page shows that text and the error's instead of the logged one.
    QCoro::Task<void> onJobMail(std::function<QCoro::Task<void>(Job)> send, QString logPhrase,
                                std::optional<QString> failureText);
    QCoro::Task<void> onDownloadImages(DownloadImages event);
    QCoro::Task<void> onCopyJob();
    QCoro::Task<void> onEditJob(EditJob event);
    QCoro::Task<void> onChangeToKvaStatus();
    QCoro::Task<void> onRequestSave();
    QCoro::Task<void> onRequestCode();
    QCoro::Task<void> onCodeAnswered(JobToSign request);
    QCoro::Task<void> onSendCodeRequest();
    QCoro::Task<void> onSendJobHistoryNotification(SendJobHistoryNotification event);
    QCoro::Task<void> onRequestSignature(RequestSignature event);
    QCoro::Task<void> onProcessSignature(ProcessSignature event);
    QCoro::Task<void> onSkipRequestSignature(SkipRequestSignature event);
    QCoro::Task<void> onCancelSignature(QString logPhrase, QString message);
    QCoro::Task<void> onLoadKvaInfos(LoadKvaInfos event);
    QCoro::Task<void> onLoadInvoices(LoadInvoices event);
    QCoro::Task<void> onDocument(std::function<QCoro::Task<QString>()> fetch, QString logPhrase, bool print);
    // A paper of the saved job that comes with or without the letterhead; none while the job is unsaved.
    using JobLetterFetch = QCoro::Task<QString> (JobRepository::*)(QString jobNumber, bool letterhead);
    std::function<QCoro::Task<QString>()> jobLetter(JobLetterFetch fetch, bool letterhead) const;
    QCoro::Task<void> onRespondToThirdPartyKva(RespondToThirdPartyKva event);
    QCoro::Task<void> onAddJob(AddJob event);
    QCoro::Task<void> onDeleteJob(DeleteJob event);

    void ensureJobSubscription();
    void onJobMessage(const TopicMessage &message);
    void listenToPad(const QString &jobToSignId, std::function<void(const TopicMessage &)> onMessage);
    void stopPadListener();

    // Each handler copies these before its first wait: a handler may outlive the holder, the
    // repository it waits on must not.
    AddJobRepositories m_repositories;
    AddJobServices m_services;
    User m_currentUser;
    Shop m_shop;
    // The customer handed in; a maintenance contract's customer replaces it.
    std::optional<Customer> m_customer;

    QMetaObject::Connection m_jobSubscription;
    bool m_jobSubscribed = false;
    QMetaObject::Connection m_signatureSubscription;
    bool m_signatureSubscribed = false;
    std::optional<QString> m_scannedReturnCard;
    // Set once the pad stored a code: the deletion that follows is this holder's own.
    bool m_blockCodeDelete = false;

    LatestRequest m_loads;
    bool m_unsavedChanges = false;
    // While a save runs, the backend's echo of it is no outside change and a second save is refused; the
    // last saved job is no outside change either. Marked by the saves' runs, which may outlive the holder.
    SingleRun m_saves;
    std::optional<Job> m_lastSaved;
};

} // namespace jobs
