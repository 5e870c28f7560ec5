/*
 * Holds the state of the job editor and turns the page's events into repository calls. An add()
 * either emits a changed state at once or starts a coroutine that awaits the repositories and
 * emits as it goes. `m_loads` lets only the latest load write its results, and `m_saves` admits
 * one save at a time, which emitChanges ends with the first status other than loading.
 * `m_unsavedChanges` decides whether a change from the job topic is loaded or only reported, and
 * `m_editsUnderWay` holds back a requested save while a chosen device loads. Signatures, papers
 * and estimates are separate helpers that work on this state.
 */
#include "features/jobs/blocs/add_job_bloc.h"

#include <algorithm>

#include <QPointer>
#include <QScopeGuard>

#include "api_repository/api_error.h"
#include "core/bloc/text_controller.h"
#include "core/local_cache.h"
#include "core/logging/logger.h"
#include "core/topics/topic_stream.h"
#include "core/utils/next_emission.h"
#include "core/utils/shown_error.h"
#include "device_repository/device_repository.h"
#include "features/jobs/blocs/custom_field_controller.h"
#include "invoice_repository/invoice_repository.h"
#include "job_repository/job_repository.h"
#include "process_repository/process_repository.h"
#include "status_repository/status_repository.h"
#include "storage_place_repository/storage_place_repository.h"

namespace jobs {

using namespace std::chrono_literals;

namespace addjob {

QString errorText(const std::exception &error)
{
    return shownErrorText(error);
}

std::optional<int> statusIndex(const std::optional<Status> &status)
{
    return status ? std::optional(status->statusIndex) : std::nullopt;
}

// A missing job and a job without a status both give an empty value. It compares unequal to any
// real index, so giving such a job its first status counts as a change of status.
std::optional<int> storedStatusIndex(const std::optional<Job> &job)
{
    return job ? statusIndex(job->status) : std::nullopt;
}

// What the extra field shows for a stored value: money with a decimal comma, text as it is.
QString extraFieldText(ExtraFieldCategory category, const std::optional<CustomFieldValue> &value)
{
    if (!value)
        return QString();
    if (const double *amount = std::get_if<double>(&*value)) {
        // Format 'g' with 15 digits drops trailing zeros and the rounding noise of doubles: 12.50
        // becomes "12.5" and, for money, "12,5".
        const QString text = QString::number(*amount, 'g', 15);
        return category == ExtraFieldCategory::money ? QString(text).replace(u'.', u',') : text;
    }
    if (const bool *flag = std::get_if<bool>(&*value))
        return *flag ? QStringLiteral("true") : QStringLiteral("false");
    return std::get<QString>(*value);
}

// A toggle gives a bool in any case, false when something else is stored, so its input has a
// definite position. The other categories keep the type that was stored, and a value of none of
// the three types gives an empty result.
std::optional<CustomFieldValue> storedExtraFieldValue(const ExtraFieldValue &stored)
{
    if (stored.extraField.category == ExtraFieldCategory::toggle) {
        const bool *flag = std::get_if<bool>(&stored.value);
        return CustomFieldValue(flag ? *flag : false);
    }
    if (const QString *text = std::get_if<QString>(&stored.value))
        return CustomFieldValue(*text);
    if (const double *amount = std::get_if<double>(&stored.value))
        return CustomFieldValue(*amount);
    if (const bool *flag = std::get_if<bool>(&stored.value))
        return CustomFieldValue(*flag);
    return std::nullopt;
}

// Turns the down payment into the payments of a new invoice. Without a date there is none, even if
// a sum is set. A date without a receipt gives one payment, of 0 if the sum is missing. With a
// receipt, its payments are taken over one by one: 20 in cash and 30 by card become a "Bar" and a
// "Karte" entry, both with the receipt's start time and number.
QList<InvoicePayment> downPayments(const Job &job)
{
    QList<InvoicePayment> payments;
    if (!job.downPaymentDate)
        return payments;
    if (!job.downPaymentReceipt) {
        payments.append(InvoicePayment{*job.downPaymentDate, job.downPaymentSum.value_or(0),
                                       QStringLiteral("Anzahlung"), std::nullopt, std::nullopt, QString()});
        return payments;
    }
    const Receipt &receipt = *job.downPaymentReceipt;
    for (const ReceiptPayment &payment : receipt.payments) {
        payments.append(InvoicePayment{receipt.timeStart, payment.amount,
                                       payment.paymentType == ReceiptPayment::cash ? QStringLiteral("Bar")
                                                                                   : QStringLiteral("Karte"),
                                       InvoicePaymentReferenceDomain::receipt, receipt.receiptNumber, QString()});
    }
    return payments;
}

// Runs after the holder closed: ends the job topic. Holds nothing of the holder, which may be gone by then.
QCoro::Task<void> endJobTopic(std::shared_ptr<JobRepository> jobs)
{
    try {
        co_await jobs->cancelSubscription();
    } catch (const std::exception &error) {
        // The editor is closed by now and has no place to show an error, so the failure is only
        // logged.
        logger().warning(QStringLiteral("Fehler beim Beenden des Auftrags-Topics"), errorText(error));
    }
}

// Pages through the free places until `wanted` of `branch` (or of no branch) are found or the places
// end. The backend knows no branch filter for free places.
QCoro::Task<QList<StoragePlace>> freePlacesOfBranch(std::shared_ptr<StoragePlaceRepository> places, QString search,
                                                    std::optional<QString> group, std::optional<qint64> branch,
                                                    int wanted)
{
    constexpr int pageLimit = 40; // a thousand places: a backend that never ends a list does not hang us
    QList<StoragePlace> found;
    StoragePlaceQuery query{.showOnlyFree = true, .specificGroup = std::move(group)};
    for (int page = 0; page < pageLimit && found.size() < wanted; ++page) {
        // The search and the group are left to the repository; the branch is checked here on each
        // page that comes back.
        const auto [total, entries] = co_await places->queryStoragePlaces(search, query);
        for (const StoragePlace &place : entries) {
            // Without a wanted branch any place fits, and a place that has no branch fits any job.
            if (!branch || !place.branchNumber || *place.branchNumber == *branch)
                found.append(place);
        }
        // The offset moves by the places read and not by those that matched: after a page of 25
        // with 3 matches the next one starts at 25. Counting matches would read places twice.
        query.offset += int(entries.size());
        // An empty page ends the search even if `total` promises more, since the offset would no
        // longer move.
        if (entries.isEmpty() || query.offset >= total)
            break;
    }
    // A page is taken in whole, so there can be too many: with one place wanted and six matches on
    // the page, five are dropped.
    if (found.size() > wanted)
        found.resize(wanted);
    co_return found;
}

} // namespace addjob

// While a job is loaded its own branch decides, whatever branch the user belongs to. The user's
// branch counts only for a job that does not exist yet.
std::optional<qint64> AddJobBloc::jobBranch() const
{
    if (state().job)
        return state().job->branchNumber;
    if (state().currentUser.branchNumber)
        return *state().currentUser.branchNumber;
    return std::nullopt;
}

QCoro::Task<QList<StoragePlace>> AddJobBloc::freeStoragePlaces(QString search, std::optional<QString> group,
                                                               int wanted) const
{
    // The branch is worked out now and the repository is handed over as a shared pointer, so the
    // search does not touch this object while it runs.
    return addjob::freePlacesOfBranch(m_repositories.storagePlace, std::move(search), std::move(group), jobBranch(),
                                      wanted);
}

// `customer` is copied into `m_customer` first and moved into the initial state in the body, so
// startNewJob can still use it later. The helpers get `*this` during construction and are its
// children.
AddJobBloc::AddJobBloc(User currentUser, std::optional<Customer> customer, std::optional<Job> job,
                       std::optional<QString> jobNumber, AddJobRepositories repositories, bool quickMode, Shop shop,
                       AddJobServices services, QObject *parent)
    : Bloc<AddJobState>(QStringLiteral("AddJobBloc"), AddJobState{}, parent)
    , m_repositories(std::move(repositories))
    , m_currentUser(currentUser)
    , m_shop(shop)
    , m_customer(customer)
    , m_signatures(new JobSignatures(*this, m_repositories.signature, services.delay, this))
    , m_papers(
          new JobPapers(*this, m_repositories.job, m_repositories.kva, services.fileOpener, services.pdfPrinter, this))
    , m_estimates(new JobEstimates(*this, m_repositories.kva, m_repositories.status, this))
{
    // The real initial state needs `this`, so the base class starts with an empty one that is
    // replaced here. The connection below needs the serial number controller of this new state.
    emitState(AddJobState::initial(currentUser, std::move(customer), std::move(job), std::move(jobNumber), quickMode,
                                   shop, this));
    connect(state().serialNumberController, &TextController::textChanged, this, [this] { m_unsavedChanges = true; });
    // A save request may be waiting for an edit when the editor closes; this signal wakes it, so
    // that it does not wait for good.
    connect(this, &BlocBase::closed, this, &AddJobBloc::editsApplied);
}

AddJobBloc::~AddJobBloc()
{
    // Closing has to happen here: once the base destructor runs, a virtual call no longer reaches
    // this class's onClose.
    close();
}

// The way by which changes get into the state. A change without a status leaves a running save
// alone, just as `loading` does, so steps in the middle of a save can emit data without giving it
// up.
void AddJobBloc::emitChanges(const AddJobChanges &changes)
{
    // The editor settles: the save under way ends before anybody reacts, so that a save the outcome
    // leads to runs.
    if (changes.status && *changes.status != AddJobStatus::loading)
        m_saveUnderWay.reset();
    emitState(state().copyWith(changes));
}

// Claims the one save slot, or returns false if it is taken. The claim is kept in `m_saveUnderWay`
// and lasts until that is reset, by emitChanges or by the handover to the signature pad.
bool AddJobBloc::startSave()
{
    if (m_saves.isRunning())
        return false;
    m_saveUnderWay = m_saves.start();
    return true;
}

// Logs the error and puts the editor into the error status, which also ends a running save.
// Without a `message` the page gets the text that logError returns.
void AddJobBloc::fail(const QString &logPhrase, const std::exception &error, std::optional<QString> message,
                      bool messageOverride)
{
    const QString text = logError(logPhrase + u' ', error);
    emitChanges({.status = AddJobStatus::error, .message = message.value_or(text), .messageOverride = messageOverride});
}

const AddJobState &AddJobBloc::editorState() const
{
    return state();
}

void AddJobBloc::changeEditor(const AddJobChanges &changes)
{
    emitChanges(changes);
}

// Unlike changeEditor this counts as the user's edit: from then on a change from the job topic is
// only reported and does not replace what is on the page.
void AddJobBloc::edit(const AddJobChanges &changes)
{
    m_unsavedChanges = true;
    emitChanges(changes);
}

void AddJobBloc::createJob(const AddJob &event)
{
    add(event);
}

void AddJobBloc::saveJob(const EditJob &event)
{
    add(event);
}

void AddJobBloc::requestSave()
{
    add(RequestSave{});
}

// ---- loading and editing

void AddJobBloc::add(const LoadedJob &)
{
    emitChanges({.status = AddJobStatus::loaded});
}

// Works as a switch: an error that is already listed is taken out, otherwise it is added. Names
// are compared without surrounding spaces, so " Display" removes "Display".
void AddJobBloc::add(const AddErrorToList &event)
{
    QList<Error> errors = state().errors;
    const QString name = event.error.name.trimmed();
    const auto same =
        std::find_if(errors.begin(), errors.end(), [&](const Error &listed) { return listed.name.trimmed() == name; });
    if (same != errors.end())
        errors.erase(same);
    else
        errors.append(event.error);
    m_unsavedChanges = true;
    emitChanges({.status = AddJobStatus::loaded, .errors = errors});
}

void AddJobBloc::add(const ChangeData &event)
{
    // Set before the coroutine starts, so that a topic message arriving while the device loads
    // does not trigger a reload over this edit.
    m_unsavedChanges = true;
    run(onChangeData(event), QStringLiteral("ChangeData"));
}

void AddJobBloc::add(const LoadData &event)
{
    run(onLoadData(event), QStringLiteral("LoadData"));
}

void AddJobBloc::add(const EditChecklist &event)
{
    m_unsavedChanges = true;
    emitChanges({.status = AddJobStatus::loaded, .checklistItems = event.items});
}

void AddJobBloc::add(const SetBillingStatus &event)
{
    m_unsavedChanges = true;
    emitChanges({.status = AddJobStatus::loaded, .billingStatus = event.billingStatus});
}

// Loads the job again, or sets up a new one, in steps that each await a repository. After each
// await the ticket is checked, because a newer load may have begun meanwhile and its results must
// not be overwritten by this one. Only the job itself is required; a failed status or price list
// is logged and the job opens without it.
QCoro::Task<void> AddJobBloc::onLoadData(LoadData event)
{
    // The copy holds the shared pointers in the coroutine's frame, so the repositories stay alive
    // across the awaits.
    const AddJobRepositories repositories = m_repositories;
    const quint64 ticket = m_loads.start();
    // Both are taken before anything is replaced: the job tells a first load from a repeated one
    // further down, and the delivery note is compared with an empty id after loading.
    const std::optional<Job> previousJob = state().job;
    const std::optional<DeliveryNote> previousDeliveryNote = state().deliveryNote;
    emitChanges({.status = AddJobStatus::loading});

    std::optional<Status> kvaStatus;
    try {
        // A failure leaves `kvaStatus` empty and the load goes on.
        kvaStatus = co_await guard(repositories.status->getKVAStauts());
    } catch (const std::exception &error) {
        logError(QStringLiteral("Fehler beim Laden des kvaStatus "), error);
    }
    if (!m_loads.isLatest(ticket))
        co_return;
    emitChanges({.kvaStatus = kvaStatus});

    // A maintenance only prefills the form. `m_customer` is changed as well, because startNewJob
    // puts that customer into the new job.
    if (event.maintenance) {
        state().serialNumberController->setText(event.maintenance->serialNumber);
        m_customer = event.maintenance->customer;
        emitChanges({.device = OptionalChange<Device>(event.maintenance->device), .maintenance = event.maintenance});
    }

    std::optional<Job> job = previousJob;
    if (state().jobNumber || state().job) {
        // The loaded job's own number first: after a copy was saved, the editor holds the copy, not the
        // job whose number it was opened with.
        QString number;
        if (state().job)
            number = state().job->jobNumber;
        else
            number = *state().jobNumber;
        try {
            job = co_await guard(repositories.job->getJobByNumber(number));
        } catch (const std::exception &error) {
            // The failure of an outdated load is dropped too; otherwise its error would cover the
            // newer load's state.
            if (!m_loads.isLatest(ticket))
                co_return;
            // The job stays unloaded: continuing would show an empty form whose save creates a new job.
            fail(QStringLiteral("Fehler beim Laden des Initial Auftrags"), error,
                 QStringLiteral("Fehler beim Laden des Auftrags (") + shownErrorText(error) + u')', true);
            co_return;
        }
        if (!m_loads.isLatest(ticket))
            co_return;
        state().serialNumberController->setText(job->serialNumber);
    }

    // Neither a number nor a job was known, so this is a new job. A failed load does not get here,
    // because it has returned above.
    if (!job) {
        co_await startNewJob(ticket);
        co_return;
    }

    std::optional<Status> firstStatus;
    try {
        firstStatus = co_await guard(repositories.status->getFirstStatus());
    } catch (const std::exception &error) {
        logError(QStringLiteral("Fehler beim Laden des firstStatus "), error);
    }
    if (!m_loads.isLatest(ticket))
        co_return;

    // The backend embeds a job's device without its price list: the chosen faults' prices and the job's
    // price come from the catalogue's device, as when the device is chosen. Without it the job still opens.
    std::optional<Device> pricedDevice;
    // Asks the catalogue only when the prices are missing and there is an id to ask for.
    if (job->device && job->device->errorPrices.isEmpty() && !job->device->deviceId.isEmpty()) {
        try {
            pricedDevice = co_await guard(repositories.device->getDeviceById(job->device->deviceId));
        } catch (const std::exception &error) {
            logError(QStringLiteral("Fehler beim Laden der Fehlerpreise für das Gerät "), error);
        }
        if (!m_loads.isLatest(ticket))
            co_return;
    }

    fillExtraFields(*job);
    // A first or explicitly requested load ends as `initial`, or as `saved` after a save. A
    // repeated load with both flags false, as after a topic message, ends as `loaded`.
    AddJobStatus status = AddJobStatus::loaded;
    if (!previousJob || event.reload)
        status = event.saved ? AddJobStatus::saved : AddJobStatus::initial;

    showLoadedJob(*job, status, firstStatus, pricedDevice);
    // Cleared after the inputs were filled, because a change of the serial number's text sets it.
    m_unsavedChanges = false;

    ensureJobSubscription();
    // An empty id marks a note that was in the editor without being stored. It is looked up in the
    // state from before the load, since showLoadedJob has replaced the note by now.
    if (previousDeliveryNote && previousDeliveryNote->deliveryNoteId.isEmpty())
        m_papers->add(GenerateDeliveryNotePdf{});

    // The page has reacted to the loaded job (and offered its outside estimate) by now: it takes every
    // state as it is emitted. The offer is made once.
    emitChanges({.askForExternalKva = false});
    m_estimates->add(LoadKvaInfos{false});
}

// A new job starts with the shop's first status, its main process and the first free storage place.
QCoro::Task<void> AddJobBloc::startNewJob(quint64 ticket)
{
    const AddJobRepositories repositories = m_repositories;
    Status first;
    Process main;
    try {
        // Both are required: if either call fails, the editor shows an error and no form is set
        // up. The storage place below is a convenience, and the form opens without it.
        first = co_await guard(repositories.status->getFirstStatus());
        main = co_await guard(repositories.process->getMainProcess());
    } catch (const std::exception &error) {
        if (!m_loads.isLatest(ticket))
            co_return;
        fail(QStringLiteral("Fehler beim Laden des ersten Status oder der Main Auftragsabwicklung"), error,
             QStringLiteral("Es konnte kein Status gefunden werden"), true);
        co_return;
    }
    std::optional<StoragePlace> place;
    try {
        const QList<StoragePlace> free = co_await guard(freeStoragePlaces(QString(), std::nullopt, 1));
        if (!free.isEmpty())
            place = free.first();
    } catch (const std::exception &error) {
        logError(QStringLiteral("Fehler bei der initialen automatischen Lagerfachauswahl "), error);
    }
    if (!m_loads.isLatest(ticket))
        co_return;
    // The customer and the user come from what the editor was opened with, or from the maintenance
    // that was loaded before.
    emitChanges({.status = AddJobStatus::loaded,
                 .customer = OptionalChange<Customer>(m_customer),
                 .statusElement = first,
                 .storagePlace = OptionalChange<StoragePlace>(place),
                 .process = main,
                 .user = m_currentUser});
    cache().remove(QStringLiteral("createdCustomer"));
    // The prefilled values are not the user's edits, so an untouched new job does not count as
    // changed.
    m_unsavedChanges = false;
}

// The stored values of the shop's extra fields, on the inputs the holder keeps for them.
void AddJobBloc::fillExtraFields(const Job &job)
{
    ExtraFieldControllers *extraFields = state().extraFieldControllers;
    for (const ExtraFieldValue &stored : std::as_const(job.jobExtraFields)) {
        const std::optional<CustomFieldController> input = extraFields->find(stored.extraField);
        if (!input)
            continue; // a field the shop no longer defines
        const std::optional<CustomFieldValue> value = addjob::storedExtraFieldValue(stored);
        // The value is stored back under the same field, and the visible text is set separately
        // below. A toggle has no text, so its value alone carries its state.
        extraFields->replace(stored.extraField, input->copyWith(OptionalChange<CustomFieldValue>(value)));
        if (stored.extraField.category != ExtraFieldCategory::toggle)
            input->controller->setText(addjob::extraFieldText(stored.extraField.category, value));
    }
}

// Puts the loaded job into the state with a single emission, so the page does not see fields of
// two different jobs side by side.
void AddJobBloc::showLoadedJob(const Job &job, AddJobStatus status, const std::optional<Status> &firstStatus,
                               const std::optional<Device> &pricedDevice)
{
    // The outside estimate and the delivery note are emptied with `cleared` when the job has none.
    // Leaving them out of the change would keep those of the state before.
    const std::optional<ExternalKVA> offered = openOutsideEstimate(job);
    emitChanges({.status = status,
                 .job = job,
                 .jobHistory = job.history,
                 .checklistItems = job.jobChecklist,
                 .individualParts = job.individualParts,
                 .orderItems = job.orderItems,
                 .customer = OptionalChange<Customer>(job.customer),
                 .statusElement = OptionalChange<Status>(job.status),
                 .storagePlace = OptionalChange<StoragePlace>(job.storage),
                 .device = OptionalChange<Device>(pricedDevice ? pricedDevice : job.device),
                 .condition = OptionalChange<Condition>(job.condition),
                 .errors = job.errors,
                 .loaner = OptionalChange<Loaner>(job.loaner),
                 .process = OptionalChange<Process>(job.process),
                 .user = OptionalChange<User>(job.user),
                 .deliveryNote = job.deliveryNotes.isEmpty() ? OptionalChange<DeliveryNote>(cleared)
                                                             : OptionalChange<DeliveryNote>(job.deliveryNotes.first()),
                 .firstStatus = firstStatus,
                 .jobSum = OptionalChange<double>(job.jobSum),
                 .externalKva = offered ? OptionalChange<ExternalKVA>(*offered) : OptionalChange<ExternalKVA>(cleared),
                 .downPaymentDate = job.downPaymentDate,
                 .downPaymentSum = job.downPaymentSum,
                 .downPaymentReceipt = job.downPaymentReceipt,
                 .remoteChange = false});
}

// Applies the changed fields in one go at the end. Choosing a device takes longer, because its
// prices are loaded first and the storage place may have to change with it.
QCoro::Task<void> AddJobBloc::onChangeData(ChangeData event)
{
    const AddJobRepositories repositories = m_repositories;
    if (event.device.value()) {
        // Counted until the device is in; a save asked for meanwhile waits for it.
        ++m_editsUnderWay;
        // Runs on each way out of the coroutine, errors included, so the counter cannot stay up.
        // With two devices chosen in quick succession it goes from 2 to 1 without a signal, and
        // the signal comes at 0. The guarded pointer covers the case that this object is gone when
        // the frame is destroyed.
        const auto applied = qScopeGuard([this, lifetime = QPointer<AddJobBloc>(this)] {
            if (lifetime && --m_editsUnderWay == 0)
                Q_EMIT editsApplied();
        });
        emitChanges({.status = AddJobStatus::loading});
        const Device given = *event.device.value();
        Device device;
        try {
            device = co_await guard(repositories.device->getDeviceById(given.deviceId));
        } catch (const std::exception &error) {
            // The whole change is dropped here, including fields that came along with the device.
            fail(QStringLiteral("Fehler beim Laden der Fehlerpreise für das Gerät"), error);
            co_return;
        }
        const std::optional<StoragePlace> place = state().storagePlace;
        // An empty category list accepts any device. If a place takes only group A and the new
        // device is of group B, the first free place for B is looked up and replaces the place in
        // the event. If none is found, the event carries an empty place instead of the unsuitable
        // one.
        if (place && !place->allowedCategories.isEmpty() && !place->allowedCategories.contains(given.group)) {
            std::optional<StoragePlace> found;
            try {
                const QList<StoragePlace> free = co_await guard(freeStoragePlaces(QString(), given.group, 1));
                if (!free.isEmpty())
                    found = free.first();
            } catch (const std::exception &error) {
                logError(QStringLiteral("Fehler bei der automatischen Auswahl eines Lagerfachs "), error);
            }
            if (!found)
                logger().error(QStringLiteral("Fehler bei der automatischen Auswahl eines Lagerfachs"));
            event.storagePlace = OptionalChange<StoragePlace>(found);
        }
        // The catalogue's device takes the place of the given one, because it brings the fault
        // prices.
        event.device = device;
    }
    emitChanges({.status = AddJobStatus::loaded,
                 .individualParts = event.individualParts,
                 .orderItems = event.orderItems,
                 .customer = event.customer,
                 .statusElement = event.status,
                 .storagePlace = event.storagePlace,
                 .device = event.device,
                 .condition = event.condition,
                 .loaner = event.loaner,
                 .process = event.process,
                 .user = event.user,
                 .kvaData = event.kvaData,
                 .deliveryNote = event.deliveryNote,
                 .pin = event.pin,
                 .jobSum = event.jobSum,
                 .downPaymentDate = event.downPaymentDate,
                 .downPaymentSum = event.downPaymentSum,
                 .downPaymentReceipt = event.downPaymentReceipt});
}

// ---- live job topic

void AddJobBloc::ensureJobSubscription()
{
    // Called after each load and save, so it has to do nothing the second time; a second
    // connection would handle each message twice.
    if (m_jobSubscribed)
        return;
    m_jobSubscribed = true;
    // The connection is kept so that onClose can cut exactly this one.
    m_jobSubscription = connect(m_repositories.job->job(), &TopicStream::message, this,
                                [this](const TopicMessage &message) { onJobMessage(message); });
}

void AddJobBloc::onJobMessage(const TopicMessage &message)
{
    // The topic carries other data as well, so the type is checked before the record is read.
    if (isClosed() || message.data.metaType() != QMetaType::fromType<Job>())
        return;
    const Job received = message.record<Job>();
    // The loaded job's number goes before the one the editor was opened with. An unsaved new job
    // has neither, and the message is then ignored.
    const QString number = state().job ? state().job->jobNumber : state().jobNumber.value_or(QString());
    if (number.isEmpty() || received.jobNumber != number)
        return;
    // The backend's echo of this editor's own save: the save reloads the job itself.
    if (m_saves.isRunning() || (m_lastSaved && *m_lastSaved == received))
        return;
    // A reload would overwrite what the user has entered, so the page is only told that the job
    // has changed elsewhere.
    if (m_unsavedChanges) {
        emitChanges({.remoteChange = true});
        return;
    }
    // With both flags false the reload ends as `loaded` and not as a finished save.
    add(LoadData{std::nullopt, false, false});
}

// ---- saving, signatures and codes

void AddJobBloc::add(const RequestReturnCard &)
{
    emitChanges({.status = AddJobStatus::awaitingCard});
}

void AddJobBloc::add(const AddJob &event)
{
    // The slot is claimed here and not in the coroutine, so a double click is turned away before
    // anything is sent.
    if (!startSave())
        return; // a second save while one runs
    run(onAddJob(event), QStringLiteral("AddJob"));
}

// A definite failure and a lost answer are handled differently: the first ends with an error,
// while the second goes to lookAfterLostJob, because the job may exist already.
QCoro::Task<void> AddJobBloc::onAddJob(AddJob event)
{
    const AddJobRepositories repositories = m_repositories;
    emitChanges({.status = AddJobStatus::loading});
    Job created;
    // Carries the exception out of the handler, because co_await is not allowed inside a catch
    // block.
    std::exception_ptr lost;
    try {
        created = co_await guard(repositories.job->createJob(event.job));
    } catch (const std::exception &error) {
        if (!dynamic_cast<const OutcomeUnknown *>(&error)) {
            fail(QStringLiteral("Fehler beim Erstellen eines Auftrags"), error);
            co_return;
        }
        lost = std::current_exception();
    }
    if (lost) {
        co_await lookAfterLostJob(repositories, event.job, lost);
        co_return;
    }
    // Kept so that onJobMessage can recognise the topic's echo of this save by comparing the jobs.
    // A later change by somebody else makes them differ and gets through.
    m_lastSaved = created;
    m_unsavedChanges = false;
    // The `created` status also ends the save. The editor now holds a stored job, so the next save
    // has a job to update, and the topic subscription follows.
    emitChanges({.status = AddJobStatus::created,
                 .job = created,
                 .jobHistory = created.history,
                 .customer = OptionalChange<Customer>(created.customer),
                 .kvaData = cleared,
                 .quickMode = false});
    ensureJobSubscription();
}

// The answer to the job's save was lost: whether the backend stored it is not known. It is never sent
// again by itself; a read for the device's serial number (else the customer's jobs) tells the worker
// what is stored before they save again. The editor stays busy while it looks.
QCoro::Task<void> AddJobBloc::lookAfterLostJob(AddJobRepositories repositories, Job sent, std::exception_ptr lost)
{
    QString found;
    try {
        // Rethrown only to get at the exception's text for the log.
        std::rethrow_exception(lost);
    } catch (const std::exception &error) {
        logError(QStringLiteral("Fehler beim Erstellen eines Auftrags "), error);
    }
    try {
        const QString customerNumber = sent.customer ? sent.customer->customerNumber.value_or(QString()) : QString();
        JobRepository::QueryOptions options;
        options.showArchived = std::nullopt;
        // The customer filter is used only without a serial number, as the serial number is the
        // search text otherwise. With neither of them, the query has no such limit.
        if (sent.serialNumber.isEmpty() && !customerNumber.isEmpty())
            options.customerNumbers = QStringList{customerNumber};
        const std::pair<qint64, QList<Job>> page =
            co_await guard(repositories.job->queryJobs(sent.serialNumber, options));
        // The query's result is narrowed to an exact serial number and, if known, the same
        // customer. For a job sent without a serial number this leaves the customer's jobs that
        // have none either.
        QStringList numbers;
        for (const Job &stored : page.second) {
            const QString storedCustomer =
                stored.customer ? stored.customer->customerNumber.value_or(QString()) : QString();
            if (stored.serialNumber == sent.serialNumber &&
                (customerNumber.isEmpty() || storedCustomer == customerNumber))
                numbers << stored.jobNumber;
        }
        found = numbers.isEmpty()
                    ? QStringLiteral("Der Auftrag wurde nicht gespeichert; Sie können ihn erneut speichern.")
                    : QStringLiteral("In der Auftragsliste steht ein Auftrag für dieses Gerät mit der Nummer %1: Bitte "
                                     "prüfen Sie, ob es der eben gespeicherte Auftrag ist, bevor Sie erneut speichern.")
                          .arg(numbers.join(QStringLiteral(", ")));
    } catch (const std::exception &error) {
        // If the look-up fails too, the page shows the original error and not this one, since the
        // save is what the user is waiting for.
        logError(QStringLiteral("Looking for a job whose save lost its answer failed: "), error);
        try {
            std::rethrow_exception(lost);
        } catch (const std::exception &original) {
            emitChanges({.status = AddJobStatus::error, .message = shownErrorText(original), .messageOverride = true});
        }
        co_return;
    }
    // The error status ends the save, so the user can save again after reading the message.
    emitChanges({.status = AddJobStatus::error,
                 .message = QStringLiteral("Die Verbindung zum Server brach ab, bevor er antwortete. ") + found,
                 .messageOverride = true});
}

void AddJobBloc::add(const EditJob &event)
{
    if (!startSave())
        return; // a second save while one runs
    run(onEditJob(event), QStringLiteral("EditJob"));
}

// Checks first what has to be settled before the job can be stored, and stores it only if nothing
// is open. A question ends this save; the answer leads to a new one. After storing, the job is
// loaded again, and that load finishes the save.
QCoro::Task<void> AddJobBloc::onEditJob(EditJob event)
{
    const AddJobRepositories repositories = m_repositories;
    emitChanges({.status = AddJobStatus::loading});
    // Taken before the first await, so that the comparisons and the update refer to the job as it
    // was when the save began.
    const std::optional<Job> stored = state().job;
    const std::optional<int> storedIndex = addjob::storedStatusIndex(stored);
    const std::optional<int> eventIndex = addjob::statusIndex(event.job.status);

    const std::optional<Status> chosen = state().statusElement;
    // A job that newly gets a sending status needs a tracking number first. `save` tells the page
    // to go on with the save afterwards; GotTrackingData then carries the same flag. The status
    // ends the save, so the next one is accepted.
    if (chosen && chosen->statusIndex != storedIndex && chosen->type == StatusType::deviceSend &&
        !state().trackingNumber) {
        emitChanges({.status = AddJobStatus::awaitingTrackingDetails, .save = true});
        co_return;
    }

    // The checks before the save decide what follows: a question, the pad's signature or the estimate's
    // options end the save under way, so that the save they lead to is not refused as a second one.
    enum class Next { saved, askForLoaner, requestSignature, selectKvaOptions };
    Next next = Next::saved;
    Job saved;
    try {
        const Status last = co_await guard(repositories.status->getLastStatus());
        // Example with 9 as the last status: moving from 5 to 9 with a loaner still out asks for
        // the loaner. With `overrideLoaner` the same save goes on to the signature, and with
        // `skipSignature` as well it is stored. A job already at 9 needs no new signature, but the
        // loaner question still applies.
        if (eventIndex == last.statusIndex && state().loaner && !event.overrideLoaner) {
            next = Next::askForLoaner;
        } else if (eventIndex != storedIndex && eventIndex == last.statusIndex && !event.skipSignature) {
            next = Next::requestSignature;
        } else {
            std::optional<Job> edited = event.job;
            if (JobEstimates::needsOptions(event.job, stored, m_shop.advancedKva)) {
                // An empty result means that the options have not been chosen yet; the job is then
                // not stored and the user is asked.
                edited = m_estimates->withChosenOptions(event.job);
                if (!edited)
                    next = Next::selectKvaOptions;
            }
            if (next == Next::saved) {
                // An untouched billing status is empty here. It is passed on only if it differs
                // from the stored one, and updateJob is told so through the flag.
                const bool billingChanged =
                    state().billingStatus && (!stored || *state().billingStatus != stored->billingStatus);
                if (billingChanged)
                    edited->billingStatus = *state().billingStatus;
                // updateJob gets both versions, the one that was loaded and the edited one.
                const Job loaded = stored.value_or(Job());
                saved = co_await guard(repositories.job->updateJob(loaded, *edited, billingChanged));
            }
        }
    } catch (const ForbiddenError &error) {
        // Has to stand before the general handler, which would catch this error too and lose the
        // text about the missing permission.
        fail(QStringLiteral("Fehler beim Bearbeiten eines Auftrags"), error,
             QStringLiteral("Beim Speichern des Auftrags ist ein Fehler aufgetreten: Ihnen fehlt die Berechtigung "
                            "dafür (") +
                 error.errors() + QStringLiteral(")."),
             true);
        co_return;
    } catch (const std::exception &error) {
        fail(QStringLiteral("Fehler beim Bearbeiten eines Auftrags"), error);
        co_return;
    }
    switch (next) {
    case Next::askForLoaner:
        // The question is the page's to ask; this status also frees the save slot for the save
        // that follows the answer.
        emitChanges({.status = AddJobStatus::loanerNotReturned});
        co_return;
    case Next::requestSignature:
        // The pad's request continues this save.
        m_saveUnderWay.reset();
        m_signatures->add(RequestSignature{event.job, std::nullopt, SignatureType::jobArchived, event.shop, event.user,
                                           event.overrideLoaner});
        co_return;
    case Next::selectKvaOptions:
        m_estimates->askForOptions(*stored);
        co_return;
    case Next::saved:
        break;
    }
    // Set before the reload starts, so an echo that arrives after it is still recognised.
    m_lastSaved = saved;
    m_unsavedChanges = false;
    // There is no status in this change on purpose: the save stays under way until the reload has
    // ended, and topic messages are ignored until then.
    emitChanges({.job = saved,
                 .jobHistory = saved.history,
                 .kvaData = cleared,
                 .selectedRequiredPositions = cleared,
                 .selectedOptionalPositions = cleared,
                 .billingStatus = cleared});
    ensureJobSubscription();
    // With both flags true the reload ends as `saved`, which is also what releases the save slot.
    add(LoadData{std::nullopt, true, true});
}

void AddJobBloc::add(const RequestSave &)
{
    run(onRequestSave(), QStringLiteral("RequestSave"));
}

QCoro::Task<void> AddJobBloc::untilEditsApplied()
{
    // Not the signal itself: the last edit's end and the close come in one turn, and a call queued on
    // this holder for the second would resume a wait that is over.
    co_await nextEmission(this, &AddJobBloc::editsApplied);
}

// The wait is a loop because another device may have been chosen by the time the signal is
// handled. Without open edits the request goes out at once.
QCoro::Task<void> AddJobBloc::onRequestSave()
{
    // A dialog asks for the save right after its last edit; a device it chose is still being loaded with
    // its prices. The save goes with the edits once they are in.
    while (m_editsUnderWay > 0)
        co_await guard(untilEditsApplied());
    emitChanges({.status = AddJobStatus::requestSave});
}

// The tracking data is emitted first, so that it is in the state when the second status makes the
// page save; onEditJob would otherwise ask for it again. Outside a save the customer is notified
// instead.
void AddJobBloc::add(const GotTrackingData &event)
{
    emitChanges({.status = AddJobStatus::loaded,
                 .trackingNumber = event.trackingNumber,
                 .deliveryService = event.deliveryService});
    if (event.save)
        emitChanges({.status = AddJobStatus::gotTrackingDetails});
    else
        add(NotifyCustomer{m_shop, m_currentUser.lastName});
}

// ---- history

void AddJobBloc::add(const ToggleHistory &)
{
    emitChanges({.status = AddJobStatus::loaded, .showHistory = !state().showHistory});
}

void AddJobBloc::add(const AddHistory &event)
{
    QList<JobHistory> history = state().jobHistory;
    history.append(event.entry);
    // Sorts the newest entry to the top. The sort is stable, so entries of the same date keep
    // their order and a new one comes after them.
    std::stable_sort(history.begin(), history.end(),
                     [](const JobHistory &a, const JobHistory &b) { return a.date > b.date; });
    m_unsavedChanges = true;
    emitChanges({.status = AddJobStatus::loaded, .jobHistory = history, .showHistory = true});
    // Sent after the state, when the history is shown and already holds the new entry.
    Q_EMIT historyFocusRequested(0);
}

void AddJobBloc::add(const EditHistory &event)
{
    QList<JobHistory> history = state().jobHistory;
    // The index refers to the history in the current state. One outside it is ignored and does not
    // mark the editor as changed.
    if (event.index < 0 || event.index >= history.size())
        return;
    history[event.index] = event.entry;
    m_unsavedChanges = true;
    emitChanges({.status = AddJobStatus::loaded, .jobHistory = history});
}

void AddJobBloc::add(const RemoveHistory &event)
{
    QList<JobHistory> history = state().jobHistory;
    if (event.index < 0 || event.index >= history.size())
        return;
    history.removeAt(event.index);
    m_unsavedChanges = true;
    emitChanges({.status = AddJobStatus::loaded, .jobHistory = history});
}

// ---- mails

void AddJobBloc::add(const NotifyCustomer &)
{
    run(onNotifyCustomer(), QStringLiteral("NotifyCustomer"));
}

// Not a coroutine itself: it hands the lambda to onJobMail, whose frame keeps it until the mail is
// sent.
QCoro::Task<void> AddJobBloc::onNotifyCustomer()
{
    const auto send = [this, repository = m_repositories.job](Job job) {
        // A job still in the first status gets the mail for a new job, any other the one for a
        // changed status. Two empty statuses are equal as well and give "job_created".
        const QString type = state().statusElement == state().firstStatus ? QStringLiteral("job_created")
                                                                          : QStringLiteral("status_changed");
        return repository->sendNotification(std::move(job), type);
    };
    return onJobMail(send, QStringLiteral("Fehler beim Versenden einer Benachrichtigung"),
                     QStringLiteral("Fehler beim Versenden der Benachrichtigung "));
}

// The common course of the three mails: show loading, send, report, reload. `send` gets a copy of
// the job in the state, so unsaved edits made on the page are not part of it. `failureText`
// replaces the default message and is followed by the error's own text.
QCoro::Task<void> AddJobBloc::onJobMail(std::function<QCoro::Task<void>(Job)> send, QString logPhrase,
                                        std::optional<QString> failureText)
{
    emitChanges({.status = AddJobStatus::loading});
    const std::optional<Job> job = state().job;
    // A job that is not stored yet has nothing to send, so the editor only leaves the loading
    // status.
    if (!job) {
        emitChanges({.status = AddJobStatus::loaded});
        co_return;
    }
    try {
        co_await guard(send(*job));
    } catch (const std::exception &error) {
        if (failureText)
            fail(logPhrase, error, *failureText + shownErrorText(error), true);
        else
            fail(logPhrase, error);
        co_return;
    }
    // The backend answers once the mail went; a note of it that it adds to the job later reaches the
    // editor on the job's topic.
    emitChanges({.status = AddJobStatus::emailSuccess});
    // Fetches what the mail has changed in the job; with both flags false it ends as `loaded`.
    add(LoadData{std::nullopt, false, false});
}

void AddJobBloc::add(const SendJobHistoryNotification &event)
{
    run(onSendJobHistoryNotification(event), QStringLiteral("SendJobHistoryNotification"));
}

// The history entry is moved into the lambda, so it stays available until the request has been
// made. Without a failure text, the page shows what fail takes from the log.
QCoro::Task<void> AddJobBloc::onSendJobHistoryNotification(SendJobHistoryNotification event)
{
    const auto send = [repository = m_repositories.job, entry = std::move(event.entry)](Job job) {
        return repository->sendJobHistoryNotification(std::move(job), entry);
    };
    return onJobMail(send, QStringLiteral("Fehler beim Versenden einer Benachrichtigung"), std::nullopt);
}

void AddJobBloc::add(const SendCodeRequest &)
{
    run(onSendCodeRequest(), QStringLiteral("SendCodeRequest"));
}

QCoro::Task<void> AddJobBloc::onSendCodeRequest()
{
    const auto send = [repository = m_repositories.job](Job job) {
        return repository->sendCodeRequestNotification(std::move(job));
    };
    return onJobMail(send, QStringLiteral("Fehler beim Versenden einer Codeanfrage"), std::nullopt);
}

// ---- copy, delete, invoices

void AddJobBloc::add(const CopyJob &)
{
    run(onCopyJob(), QStringLiteral("CopyJob"));
}

// Turns the editor's content into a new, unsaved job without storing anything. The first status is
// required, while a failed search for a storage place leaves the copy without one.
QCoro::Task<void> AddJobBloc::onCopyJob()
{
    const AddJobRepositories repositories = m_repositories;
    emitChanges({.status = AddJobStatus::loading});
    Status first;
    try {
        first = co_await guard(repositories.status->getFirstStatus());
    } catch (const std::exception &error) {
        emitChanges({.status = AddJobStatus::error,
                     .message = QStringLiteral("Beim Kopieren des Auftrags ist ein Fehler aufgetreten (") +
                                shownErrorText(error) + u')',
                     .messageOverride = true});
        co_return;
    }
    std::optional<StoragePlace> place;
    try {
        const std::optional<Device> device = state().device;
        // The group limits the search to places for this kind of device; without a device any free
        // place will do.
        const std::optional<QString> group = device ? std::optional(device->group) : std::nullopt;
        const QList<StoragePlace> free = co_await guard(freeStoragePlaces(QString(), group, 1));
        if (!free.isEmpty())
            place = free.first();
    } catch (const std::exception &error) {
        logger().error(QStringLiteral("Fehler beim Laden eines Lagerfachs nach einem Kopiervorgang"),
                       addjob::errorText(error), currentStackTrace());
    }
    // Fields not named here are carried over, the customer and the device among them. The original
    // stays reachable as `referencedJob`, and the empty `job` makes the editor treat the copy as
    // not stored.
    AddJobState copy = state().copyWith({.status = AddJobStatus::copy,
                                         .job = cleared,
                                         .referencedJob = OptionalChange<Job>(state().job),
                                         .jobHistory = QList<JobHistory>(),
                                         .individualParts = QList<IndividualPart>(),
                                         .orderItems = QList<OrderItem>(),
                                         .statusElement = first,
                                         .storagePlace = OptionalChange<StoragePlace>(place),
                                         .condition = cleared,
                                         .errors = QList<Error>(),
                                         .loaner = cleared,
                                         .kvaData = cleared,
                                         .deliveryNote = cleared,
                                         .pin = cleared,
                                         .billingStatus = cleared});
    // A copy is a new job: money paid and parts, orders and papers of the original stay with it, and the
    // original's PIN must not open the copy.
    copy.downPaymentDate.reset();
    copy.downPaymentSum.reset();
    copy.downPaymentReceipt.reset();
    // The copy exists only in the editor, so it counts as unsaved from the start.
    m_unsavedChanges = true;
    // The page has filled its inputs for the copy and moved to its top when this returns.
    emitState(copy);
    // `copy` only signals the moment of copying; the editor then goes back to its normal status.
    emitChanges({.status = AddJobStatus::loaded});
}

void AddJobBloc::add(const DeleteJob &event)
{
    run(onDeleteJob(event), QStringLiteral("DeleteJob"));
}

QCoro::Task<void> AddJobBloc::onDeleteJob(DeleteJob event)
{
    const AddJobRepositories repositories = m_repositories;
    emitChanges({.status = AddJobStatus::loading});
    try {
        co_await guard(repositories.job->deleteJob(event.job));
    } catch (const std::exception &error) {
        fail(QStringLiteral("Fehler beim Löschen eines Auftrags"), error);
        co_return;
    }
    emitChanges({.status = AddJobStatus::deleted});
}

void AddJobBloc::add(const LoadInvoices &event)
{
    run(onLoadInvoices(event), QStringLiteral("LoadInvoices"));
}

// Collects what the invoice dialog needs. If the job has invoices, they are listed; if not,
// positions for a new one are generated from the job, along with its down payments.
QCoro::Task<void> AddJobBloc::onLoadInvoices(LoadInvoices event)
{
    const AddJobRepositories repositories = m_repositories;
    // Payments of an earlier call are emptied first, or they would show up again for a job that
    // has invoices by now.
    emitChanges({.status = AddJobStatus::loading, .payments = QList<InvoicePayment>()});
    const std::optional<Job> job = state().job;
    if (!job) {
        emitChanges({.status = AddJobStatus::loaded});
        co_return;
    }
    try {
        const auto invoices = co_await guard(repositories.invoice->queryInvoices(QString(), job->jobNumber, 0));
        std::optional<QList<InvoicePosition>> positions;
        if (invoices.second.isEmpty()) {
            // The last argument says whether the invoice goes to somebody other than the job's
            // customer.
            positions = JobRepository::generateInvoicePositionsJob({*job}, event.showImei, event.tax,
                                                                   event.invoiceCustomer != state().customer);
            // Emitted before the dialog status, so the payments are in the state when the dialog
            // opens.
            if (job->downPaymentDate)
                emitChanges({.payments = addjob::downPayments(*job)});
        }
        emitChanges({.status = AddJobStatus::showInvoiceDialog,
                     .invoices = invoices.second,
                     .positions = positions,
                     .invoiceCustomer = event.invoiceCustomer});
    } catch (const std::exception &error) {
        fail(QStringLiteral("Fehler beim Laden der Rechnungen im Auftrag"), error,
             QStringLiteral("Fehler beim Laden der Rechnungen (") + shownErrorText(error) + u')', true);
    }
}

// ---- closing

void AddJobBloc::onClose()
{
    // The helpers are closed first, as they work on this editor's state and send it their changes.
    m_signatures->close();
    m_papers->close();
    m_estimates->close();
    // No topic message may reach the editor from here on, even if the topic itself takes a while
    // to end.
    disconnect(m_jobSubscription);
    // The topic is ended only if this editor has subscribed. The task gets the repository as a
    // shared pointer, so it can finish after this object is gone.
    if (m_jobSubscribed)
        run(addjob::endJobTopic(m_repositories.job), QStringLiteral("close"));
    m_jobSubscribed = false;
}

} // namespace jobs
