#include "features/jobs/blocs/add_job_bloc.h"

#include <algorithm>

#include <QCoro/QCoroTimer>
#include <QFileInfo>

#include "api_repository/api_error.h"
#include "core/bloc/text_controller.h"
#include "core/local_cache.h"
#include "core/logging/logger.h"
#include "core/topics/topic_stream.h"
#include "core/utils/file_helpers.h"
#include "core/utils/file_opener.h"
#include "core/utils/pdf_printer.h"
#include "device_repository/device_repository.h"
#include "features/jobs/blocs/custom_field_controller.h"
#include "invoice_repository/invoice_repository.h"
#include "job_repository/job_repository.h"
#include "kva_repository/kva_repository.h"
#include "process_repository/process_repository.h"
#include "signature_repository/signature_repository.h"
#include "status_repository/status_repository.h"
#include "storage_place_repository/storage_place_repository.h"

namespace jobs {

using namespace std::chrono_literals;

namespace addjob {

QString errorText(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

// The pad's request for a signature on `job`; the backend assigns the id.
JobToSign signatureRequest(const Job &job, SignatureType type, int pad)
{
    JobToSignData data;
    data.customer = job.customer;
    data.device = job.device;
    data.errors = job.errors;
    data.serialNumber = job.serialNumber;
    data.additions = job.additions;
    data.repairCost = job.kvaFrom;
    data.signaturePad = pad;
    data.requestType = type;
    return JobToSign(std::move(data));
}

std::optional<int> statusIndex(const std::optional<Status> &status)
{
    return status ? std::optional(status->statusIndex) : std::nullopt;
}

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
        const QString text = QString::number(*amount, 'g', 15);
        return category == ExtraFieldCategory::money ? QString(text).replace(u'.', u',') : text;
    }
    if (const bool *flag = std::get_if<bool>(&*value))
        return *flag ? QStringLiteral("true") : QStringLiteral("false");
    return std::get<QString>(*value);
}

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

KvaGroups toggledGroups(const KvaGroups &groups, int group, int option)
{
    KvaGroups result;
    result.reserve(groups.size());
    for (int g = 0; g < groups.size(); ++g) {
        QList<KvaPosition> options;
        options.reserve(groups[g].size());
        for (int o = 0; o < groups[g].size(); ++o) {
            const KvaPosition &position = groups[g][o];
            if (g != group)
                options.append(position.copyWith());
            else if (o == option)
                options.append(position.copyWith(std::nullopt, !position.selected));
            else
                options.append(position.copyWith(std::nullopt, false));
        }
        result.append(options);
    }
    return result;
}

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

// Runs after the holder closed: withdraws the open pad request and ends the job topic. Holds nothing
// of the holder, which may be gone by then.
QCoro::Task<void> releaseEditorResources(std::shared_ptr<SignatureRepository> signatures,
                                         std::optional<JobToSign> request, std::shared_ptr<JobRepository> jobs,
                                         bool jobSubscribed)
{
    if (request) {
        try {
            co_await signatures->cancelRequest(*request);
        } catch (const std::exception &error) {
            logger().error(QStringLiteral("Unterschrift Anfrage konnte nicht zurückgenommen werden"), errorText(error),
                           currentStackTrace());
        }
    }
    if (jobSubscribed) {
        try {
            co_await jobs->cancelSubscription();
        } catch (const std::exception &error) {
            logger().warning(QStringLiteral("Fehler beim Beenden des Auftrags-Topics"), errorText(error));
        }
    }
}

// One after the other, as the pictures are shown.
QCoro::Task<QList<QByteArray>> downloadPictures(QList<JobHistoryImage> images)
{
    QList<QByteArray> pictures;
    for (qsizetype i = 0; i < images.size(); ++i) {
        QByteArray picture = co_await urlDownloadBinary(images[i].imageUrl);
        pictures.append(picture);
    }
    co_return pictures;
}

// The previous pad request, withdrawn without waiting for it; touches nothing of the holder.
QCoro::Task<void> withdrawPreviousRequest(std::shared_ptr<SignatureRepository> signatures, JobToSign request)
{
    try {
        co_await signatures->cancelRequest(request);
    } catch (const std::exception &error) {
        logger().error(QStringLiteral("Fehler beim Abbrechen einer vorrausgegangenen Unterschriftsanfrage ") +
                           errorText(error),
                       errorText(error), currentStackTrace());
    }
}

// The outside workshop's estimate the editor offers: the newest one not answered yet.
std::optional<ExternalKVA> openExternalKva(const Job &job)
{
    std::optional<ExternalKVA> open;
    for (const ExternalKVA &estimate : job.externalKvas) {
        if (!estimate.accepted && (!open || estimate.version > open->version))
            open = estimate;
    }
    return open;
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
        const auto [total, entries] = co_await places->queryStoragePlaces(search, query);
        for (const StoragePlace &place : entries) {
            if (!branch || !place.branchNumber || *place.branchNumber == *branch)
                found.append(place);
        }
        query.offset += int(entries.size());
        if (entries.isEmpty() || query.offset >= total)
            break;
    }
    if (found.size() > wanted)
        found.resize(wanted);
    co_return found;
}

} // namespace addjob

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
    return addjob::freePlacesOfBranch(m_repositories.storagePlace, std::move(search), std::move(group), jobBranch(),
                                      wanted);
}

AddJobBloc::AddJobBloc(User currentUser, std::optional<Customer> customer, std::optional<Job> job,
                       std::optional<QString> jobNumber, AddJobRepositories repositories, bool quickMode, Shop shop,
                       AddJobServices services, QObject *parent)
    : Bloc<AddJobState>(QStringLiteral("AddJobBloc"), AddJobState{}, parent)
    , m_repositories(std::move(repositories))
    , m_services(std::move(services))
    , m_currentUser(currentUser)
    , m_shop(shop)
    , m_customer(customer)
{
    emitState(AddJobState::initial(currentUser, std::move(customer), std::move(job), std::move(jobNumber), quickMode,
                                   shop, this));
    connect(state().serialNumberController, &TextController::textChanged, this, [this] { m_unsavedChanges = true; });
}

AddJobBloc::~AddJobBloc()
{
    close();
}

void AddJobBloc::emitChanges(const AddJobChanges &changes)
{
    emitState(state().copyWith(changes));
}

void AddJobBloc::fail(const QString &logPhrase, const std::exception &error, std::optional<QString> message,
                      bool messageOverride)
{
    const QString text = logError(logPhrase + u' ', error);
    emitChanges({.status = AddJobStatus::error, .message = message.value_or(text), .messageOverride = messageOverride});
}

QCoro::Task<void> AddJobBloc::wait(std::chrono::milliseconds duration)
{
    if (m_services.delay)
        co_await guard(m_services.delay(duration));
    else
        co_await guard(QCoro::sleepFor(duration));
}

int AddJobBloc::padNumber()
{
    bool ok = false;
    const int pad = cache().value(CacheKey::keypadNumber).toInt(&ok);
    return ok ? pad : 1;
}

// ---- loading and editing

void AddJobBloc::add(const LoadedJob &)
{
    emitChanges({.status = AddJobStatus::loaded});
}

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

QCoro::Task<void> AddJobBloc::onLoadData(LoadData event)
{
    const AddJobRepositories repositories = m_repositories;
    const quint64 ticket = m_loads.start();
    const std::optional<Job> previousJob = state().job;
    const std::optional<DeliveryNote> previousDeliveryNote = state().deliveryNote;
    emitChanges({.status = AddJobStatus::loading});

    std::optional<Status> kvaStatus;
    try {
        kvaStatus = co_await guard(repositories.status->getKVAStauts());
    } catch (const std::exception &error) {
        logError(QStringLiteral("Fehler beim Laden des kvaStatus "), error);
    }
    if (!m_loads.isLatest(ticket))
        co_return;
    emitChanges({.kvaStatus = kvaStatus});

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
            if (!m_loads.isLatest(ticket))
                co_return;
            // The job stays unloaded: continuing would show an empty form whose save creates a new job.
            fail(QStringLiteral("Fehler beim Laden des Initial Auftrags"), error,
                 QStringLiteral("Fehler beim Laden des Auftrags (") + addjob::errorText(error) + u')', true);
            co_return;
        }
        if (!m_loads.isLatest(ticket))
            co_return;
        state().serialNumberController->setText(job->serialNumber);
    }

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

    fillExtraFields(*job);
    AddJobStatus status = AddJobStatus::loaded;
    if (!previousJob || event.reload)
        status = event.saved ? AddJobStatus::saved : AddJobStatus::initial;

    showLoadedJob(*job, status, firstStatus);
    m_unsavedChanges = false;

    ensureJobSubscription();
    if (previousDeliveryNote && previousDeliveryNote->deliveryNoteId.isEmpty())
        add(GenerateDeliveryNotePdf{});

    co_await wait(50ms);
    if (!m_loads.isLatest(ticket))
        co_return;
    emitChanges({.askForExternalKva = false});
    add(LoadKvaInfos{false});
}

// A new job starts with the shop's first status, its main process and the first free storage place.
QCoro::Task<void> AddJobBloc::startNewJob(quint64 ticket)
{
    const AddJobRepositories repositories = m_repositories;
    Status first;
    Process main;
    try {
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
    emitChanges({.status = AddJobStatus::loaded,
                 .customer = OptionalChange<Customer>(m_customer),
                 .statusElement = first,
                 .storagePlace = OptionalChange<StoragePlace>(place),
                 .process = main,
                 .user = m_currentUser});
    cache().remove(QStringLiteral("createdCustomer"));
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
        extraFields->replace(stored.extraField, input->copyWith(OptionalChange<CustomFieldValue>(value)));
        if (stored.extraField.category != ExtraFieldCategory::toggle)
            input->controller->setText(addjob::extraFieldText(stored.extraField.category, value));
    }
}

void AddJobBloc::showLoadedJob(const Job &job, AddJobStatus status, const std::optional<Status> &firstStatus)
{
    const std::optional<ExternalKVA> offered = addjob::openExternalKva(job);
    emitChanges({.status = status,
                 .job = job,
                 .jobHistory = job.history,
                 .checklistItems = job.jobChecklist,
                 .individualParts = job.individualParts,
                 .orderItems = job.orderItems,
                 .customer = OptionalChange<Customer>(job.customer),
                 .statusElement = OptionalChange<Status>(job.status),
                 .storagePlace = OptionalChange<StoragePlace>(job.storage),
                 .device = OptionalChange<Device>(job.device),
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

QCoro::Task<void> AddJobBloc::onChangeData(ChangeData event)
{
    const AddJobRepositories repositories = m_repositories;
    if (event.device.value()) {
        emitChanges({.status = AddJobStatus::loading});
        const Device given = *event.device.value();
        Device device;
        try {
            device = co_await guard(repositories.device->getDeviceById(given.deviceId));
        } catch (const std::exception &error) {
            fail(QStringLiteral("Fehler beim Laden der Fehlerpreise für das Gerät"), error);
            co_return;
        }
        const std::optional<StoragePlace> place = state().storagePlace;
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
    if (m_jobSubscribed)
        return;
    m_jobSubscribed = true;
    m_jobSubscription = connect(m_repositories.job->job(), &TopicStream::message, this,
                                [this](const TopicMessage &message) { onJobMessage(message); });
}

void AddJobBloc::onJobMessage(const TopicMessage &message)
{
    if (isClosed() || message.data.metaType() != QMetaType::fromType<Job>())
        return;
    const Job received = message.record<Job>();
    const QString number = state().job ? state().job->jobNumber : state().jobNumber.value_or(QString());
    if (number.isEmpty() || received.jobNumber != number)
        return;
    // The backend's echo of this editor's own save: the save reloads the job itself.
    if (m_saves.isRunning() || (m_lastSaved && *m_lastSaved == received))
        return;
    if (m_unsavedChanges) {
        emitChanges({.remoteChange = true});
        return;
    }
    add(LoadData{std::nullopt, false, false});
}

// ---- saving, signatures and codes

void AddJobBloc::add(const RequestSignature &event)
{
    run(onRequestSignature(event), QStringLiteral("RequestSignature"));
}

void AddJobBloc::listenToPad(const QString &jobToSignId, std::function<void(const TopicMessage &)> onMessage)
{
    // Signature and code requests share the one listener: a new one replaces the old.
    stopPadListener();
    TopicStream *stream = m_repositories.signature->signature(padNumber(), jobToSignId);
    m_signatureSubscribed = true;
    m_signatureSubscription = connect(stream, &TopicStream::message, this, std::move(onMessage));
}

void AddJobBloc::stopPadListener()
{
    disconnect(m_signatureSubscription);
    m_signatureSubscription = {};
    m_signatureSubscribed = false;
}

QCoro::Task<void> AddJobBloc::onRequestSignature(RequestSignature event)
{
    const AddJobRepositories repositories = m_repositories;
    emitChanges({.status = AddJobStatus::loading});
    if (m_signatureSubscribed) {
        if (state().jobToSign)
            run(addjob::withdrawPreviousRequest(repositories.signature, *state().jobToSign),
                QStringLiteral("RequestSignature"));
        stopPadListener();
    }
    JobToSign created;
    try {
        created = co_await guard(
            repositories.signature->createRequest(addjob::signatureRequest(event.job, event.type, padNumber())));
    } catch (const std::exception &error) {
        fail(QStringLiteral("Fehler beim Erstellen einer Unterschriftsanfrage"), error);
        co_return;
    }
    m_scannedReturnCard.reset();
    emitChanges({.status = AddJobStatus::awaitingSignature, .jobToSign = created, .jobToSignJob = event.job});

    const QString id = created.jobToSignId;
    listenToPad(id, [this, id, event](const TopicMessage &message) {
        const JobToSignReply reply = jobToSignReply(message, id);
        if (reply == JobToSignReply::none)
            return;
        stopPadListener();
        if (reply == JobToSignReply::withdrawn) {
            add(CancelSignature{});
            return;
        }
        add(ProcessSignature{message.record<JobToSign>(), event.type, event.customer, event.shop, event.user,
                             event.overrideLoaner, std::nullopt});
    });
}

void AddJobBloc::add(const ProcessSignature &event)
{
    run(onProcessSignature(event), QStringLiteral("ProcessSignature"));
}

QCoro::Task<void> AddJobBloc::onProcessSignature(ProcessSignature event)
{
    const AddJobRepositories repositories = m_repositories;
    try {
        co_await guard(repositories.signature->cancelRequest(event.jobToSign));
    } catch (const std::exception &error) {
        logError(QStringLiteral("Fehler beim Abbrechen einer Unterschriftsanfrage "), error);
    }
    QString reference = event.jobToSign.signature.value_or(QString());
    if (event.image) {
        emitChanges({.status = AddJobStatus::loading});
        try {
            reference = co_await guard(repositories.signature->uploadSignatureImage(*event.image));
        } catch (const std::exception &error) {
            // Saving without the signature the customer just gave would lose it unnoticed.
            fail(QStringLiteral("Fehler beim Hochladen einer Unterschrift"), error);
            co_return;
        }
    }
    const std::optional<Job> waiting = state().jobToSignJob;
    if (!waiting) {
        emitChanges({.status = AddJobStatus::loaded});
        co_return;
    }
    Job::Changes withSignature;
    withSignature.returnCard = m_scannedReturnCard;
    if (event.type == SignatureType::jobCreated) {
        withSignature.signatureCreated = reference;
        add(AddJob{waiting->copyWith(withSignature), event.customer, event.shop, event.user});
    } else if (event.type == SignatureType::jobArchived) {
        withSignature.signatureFinished = reference;
        add(EditJob{waiting->copyWith(withSignature), event.shop, event.user, true, event.overrideLoaner});
    }
}

void AddJobBloc::add(const SkipRequestSignature &event)
{
    run(onSkipRequestSignature(event), QStringLiteral("SkipRequestSignature"));
}

QCoro::Task<void> AddJobBloc::onSkipRequestSignature(SkipRequestSignature event)
{
    const AddJobRepositories repositories = m_repositories;
    const std::optional<JobToSign> request = state().jobToSign;
    try {
        if (request)
            co_await guard(repositories.signature->cancelRequest(*request));
        stopPadListener();
        if (!request || !state().jobToSignJob) {
            // Nothing waits for a signature: there is nothing to save.
            emitChanges({.status = AddJobStatus::loaded, .jobToSign = cleared});
            co_return;
        }
        Job::Changes skipped;
        skipped.returnCard = event.returnCard;
        skipped.status = state().statusElement;
        Job job = state().jobToSignJob->copyWith(skipped);
        if (!state().statusElement)
            job.status.reset();
        if (!event.returnCard)
            job.returnCard.reset();
        emitChanges({.jobToSignJob = job});
        if (request->requestType == SignatureType::jobCreated)
            add(AddJob{job, event.customer, event.shop, event.user});
        else if (request->requestType == SignatureType::jobArchived)
            add(EditJob{job, event.shop, event.user, true, true});
        emitChanges({.jobToSign = cleared});
    } catch (const std::exception &error) {
        fail(QStringLiteral("Fehler beim Überspringen einer Unterschrift"), error);
    }
}

void AddJobBloc::add(const CancelSignature &)
{
    run(onCancelSignature(QStringLiteral("Fehler bei einem Abbrechen der Unterschrift"),
                          QStringLiteral("Speichern durch den Kunden abgebrochen (Unterschriftenpad)")),
        QStringLiteral("CancelSignature"));
}

void AddJobBloc::add(const CancelCode &)
{
    run(onCancelSignature(QStringLiteral("Fehler bei einem Abbrechen des Codes"),
                          QStringLiteral("Passwortangabe durch den Kunden abgelehnt")),
        QStringLiteral("CancelCode"));
}

QCoro::Task<void> AddJobBloc::onCancelSignature(QString logPhrase, QString message)
{
    const AddJobRepositories repositories = m_repositories;
    try {
        // The pad deleted the request already; only the topic connection is left to end.
        if (state().jobToSign)
            co_await guard(repositories.signature->cancelRequest(*state().jobToSign, true, false));
        stopPadListener();
    } catch (const std::exception &error) {
        fail(logPhrase, error);
        co_return;
    }
    emitChanges({.status = AddJobStatus::error, .message = message, .messageOverride = true});
}

void AddJobBloc::add(const UpdateScannedReturnCard &event)
{
    m_scannedReturnCard = event.card;
}

void AddJobBloc::add(const RequestReturnCard &)
{
    emitChanges({.status = AddJobStatus::awaitingCard});
}

void AddJobBloc::add(const AddJob &event)
{
    if (m_saves.isRunning())
        return; // a second save while one runs
    run(onAddJob(event), QStringLiteral("AddJob"));
}

QCoro::Task<void> AddJobBloc::onAddJob(AddJob event)
{
    const AddJobRepositories repositories = m_repositories;
    emitChanges({.status = AddJobStatus::loading});
    Job created;
    try {
        const SingleRun::Run saving = m_saves.start();
        created = co_await guard(repositories.job->createJob(event.job));
    } catch (const std::exception &error) {
        fail(QStringLiteral("Fehler beim Erstellen eines Auftrags"), error);
        co_return;
    }
    m_lastSaved = created;
    m_unsavedChanges = false;
    emitChanges({.status = AddJobStatus::created,
                 .job = created,
                 .jobHistory = created.history,
                 .customer = OptionalChange<Customer>(created.customer),
                 .kvaData = cleared,
                 .quickMode = false});
    ensureJobSubscription();
}

void AddJobBloc::add(const EditJob &event)
{
    if (m_saves.isRunning())
        return; // a second save while one runs
    run(onEditJob(event), QStringLiteral("EditJob"));
}

QCoro::Task<void> AddJobBloc::onEditJob(EditJob event)
{
    const AddJobRepositories repositories = m_repositories;
    emitChanges({.status = AddJobStatus::loading});
    const std::optional<Job> stored = state().job;
    const std::optional<int> storedIndex = addjob::storedStatusIndex(stored);
    const std::optional<int> eventIndex = addjob::statusIndex(event.job.status);

    const std::optional<Status> chosen = state().statusElement;
    if (chosen && chosen->statusIndex != storedIndex && chosen->type == StatusType::deviceSend &&
        !state().trackingNumber) {
        emitChanges({.status = AddJobStatus::awaitingTrackingDetails, .save = true});
        co_return;
    }

    // The checks before the save decide what follows; it happens once the save no longer counts as
    // running, so that a save it leads to (after the loaner question, the signature or the estimate's
    // options) is not refused as a second one.
    enum class Next { saved, askForLoaner, requestSignature, selectKvaOptions };
    Next next = Next::saved;
    Job saved;
    try {
        const SingleRun::Run saving = m_saves.start();
        const Status last = co_await guard(repositories.status->getLastStatus());
        if (eventIndex == last.statusIndex && state().loaner && !event.overrideLoaner) {
            next = Next::askForLoaner;
        } else if (eventIndex != storedIndex && eventIndex == last.statusIndex && !event.skipSignature) {
            next = Next::requestSignature;
        } else {
            Job edited = event.job;
            if (m_shop.advancedKva && stored && eventIndex != storedIndex && event.job.status &&
                event.job.status->type == StatusType::kvaAccepted && !stored->kvas.isEmpty() &&
                !stored->kvas.first().requiredPositions.isEmpty()) {
                const std::optional<KvaGroups> required = state().selectedRequiredPositions;
                if (!required || required->isEmpty()) {
                    next = Next::selectKvaOptions;
                } else if (!edited.kvas.isEmpty()) {
                    edited.kvas[0] = edited.kvas[0].copyWith(
                        *required, state().selectedOptionalPositions.value_or(KvaGroups()), edited.status);
                }
            }
            if (next == Next::saved) {
                const bool billingChanged =
                    state().billingStatus && (!stored || *state().billingStatus != stored->billingStatus);
                if (billingChanged)
                    edited.billingStatus = *state().billingStatus;
                const Job loaded = stored.value_or(Job());
                saved = co_await guard(repositories.job->updateJob(loaded, edited, billingChanged));
            }
        }
    } catch (const ForbiddenError &error) {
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
        emitChanges({.status = AddJobStatus::loanerNotReturned});
        co_return;
    case Next::requestSignature:
        add(RequestSignature{event.job, std::nullopt, SignatureType::jobArchived, event.shop, event.user,
                             event.overrideLoaner});
        co_return;
    case Next::selectKvaOptions: {
        const Kva &first = stored->kvas.first();
        emitChanges({.status = AddJobStatus::kvaSelectOptions,
                     .selectedRequiredPositions = first.requiredPositions,
                     .selectedOptionalPositions = first.optionalPositions});
        co_return;
    }
    case Next::saved:
        break;
    }
    m_lastSaved = saved;
    m_unsavedChanges = false;
    emitChanges({.job = saved,
                 .jobHistory = saved.history,
                 .kvaData = cleared,
                 .selectedRequiredPositions = cleared,
                 .selectedOptionalPositions = cleared,
                 .billingStatus = cleared});
    ensureJobSubscription();
    add(LoadData{std::nullopt, true, true});
}

void AddJobBloc::add(const RequestSave &)
{
    run(onRequestSave(), QStringLiteral("RequestSave"));
}

QCoro::Task<void> AddJobBloc::onRequestSave()
{
    co_await wait(500ms);
    emitChanges({.status = AddJobStatus::requestSave});
}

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

void AddJobBloc::add(const RequestCode &)
{
    run(onRequestCode(), QStringLiteral("RequestCode"));
}

QCoro::Task<void> AddJobBloc::onRequestCode()
{
    const AddJobRepositories repositories = m_repositories;
    emitChanges({.status = AddJobStatus::loading});
    JobToSign request;
    try {
        JobToSignData data;
        data.signaturePad = padNumber();
        data.requestType = SignatureType::codeRequest;
        request = co_await guard(repositories.signature->createRequest(JobToSign(std::move(data))));
    } catch (const std::exception &error) {
        logger().error(QStringLiteral("Fehler beim Erstellen einer Codeanfrage"), addjob::errorText(error),
                       currentStackTrace());
        emitChanges({.status = AddJobStatus::error, .message = addjob::errorText(error)});
        co_return;
    }
    m_blockCodeDelete = false;
    const QString id = request.jobToSignId;
    listenToPad(id, [this, id](const TopicMessage &message) {
        const JobToSignReply reply = jobToSignReply(message, id);
        // Once the code is in, what follows is this holder's own withdrawal of the request (or a repeat).
        if (reply == JobToSignReply::none || m_blockCodeDelete)
            return;
        if (reply == JobToSignReply::withdrawn) {
            stopPadListener();
            add(CancelCode{});
            return;
        }
        m_blockCodeDelete = true;
        run(onCodeAnswered(message.record<JobToSign>()), QStringLiteral("RequestCode"));
    });
    emitChanges({.status = AddJobStatus::loaded, .jobToSign = request});
}

QCoro::Task<void> AddJobBloc::onCodeAnswered(JobToSign request)
{
    const AddJobRepositories repositories = m_repositories;
    co_await wait(1s);
    try {
        co_await guard(repositories.signature->cancelRequest(request));
    } catch (const std::exception &error) {
        logError(QStringLiteral("Fehler beim Abbrechen einer Codeanfrage "), error);
    }
    add(CodeGiven{request.enteredCode.value_or(QString())});
    stopPadListener();
}

void AddJobBloc::add(const CodeGiven &event)
{
    emitChanges({.status = AddJobStatus::gotCode, .code = event.code});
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
    std::stable_sort(history.begin(), history.end(),
                     [](const JobHistory &a, const JobHistory &b) { return a.date > b.date; });
    m_unsavedChanges = true;
    emitChanges({.status = AddJobStatus::loaded, .jobHistory = history, .showHistory = true});
    Q_EMIT historyFocusRequested(0);
}

void AddJobBloc::add(const EditHistory &event)
{
    QList<JobHistory> history = state().jobHistory;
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

void AddJobBloc::add(const DownloadImages &event)
{
    run(onDownloadImages(event), QStringLiteral("DownloadImages"));
}

QCoro::Task<void> AddJobBloc::onDownloadImages(DownloadImages event)
{
    emitChanges({.status = AddJobStatus::loading});
    try {
        const QList<QByteArray> pictures = co_await guard(addjob::downloadPictures(event.entry.images));
        // GCC 12 mishandles the temporaries of a conditional inside an awaited call: they stay outside.
        const std::optional<Job> job = state().job;
        const QString jobNumber = job ? job->jobNumber : QString();
        const QString serialNumber = job ? job->serialNumber : QString();
        co_await guard(saveLocalImage(jobNumber, serialNumber, pictures));
    } catch (const std::exception &error) {
        emitChanges({.status = AddJobStatus::error,
                     .message = QStringLiteral("Beim herunterladen der Bilder ist ein Fehler aufgetreten (") +
                                addjob::errorText(error) + u')',
                     .messageOverride = true});
        co_return;
    }
    emitChanges({.status = AddJobStatus::downloadedImages});
}

// ---- mails

void AddJobBloc::add(const NotifyCustomer &)
{
    run(onNotifyCustomer(), QStringLiteral("NotifyCustomer"));
}

QCoro::Task<void> AddJobBloc::onNotifyCustomer()
{
    const auto send = [this, repository = m_repositories.job](Job job) {
        const QString type = state().statusElement == state().firstStatus ? QStringLiteral("job_created")
                                                                          : QStringLiteral("status_changed");
        return repository->sendNotification(std::move(job), type);
    };
    return onJobMail(send, QStringLiteral("Fehler beim Versenden einer Benachrichtigung"),
                     QStringLiteral("Fehler beim Versenden der Benachrichtigung "));
}

QCoro::Task<void> AddJobBloc::onJobMail(std::function<QCoro::Task<void>(Job)> send, QString logPhrase,
                                        std::optional<QString> failureText)
{
    emitChanges({.status = AddJobStatus::loading});
    const std::optional<Job> job = state().job;
    if (!job) {
        emitChanges({.status = AddJobStatus::loaded});
        co_return;
    }
    try {
        co_await guard(send(*job));
    } catch (const std::exception &error) {
        if (failureText)
            fail(logPhrase, error, *failureText + addjob::errorText(error), true);
        else
            fail(logPhrase, error);
        co_return;
    }
    co_await wait(600ms);
    emitChanges({.status = AddJobStatus::emailSuccess});
    add(LoadData{std::nullopt, false, false});
}

void AddJobBloc::add(const SendJobHistoryNotification &event)
{
    run(onSendJobHistoryNotification(event), QStringLiteral("SendJobHistoryNotification"));
}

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

// ---- documents

QCoro::Task<void> AddJobBloc::onDocument(std::function<QCoro::Task<QString>()> fetch, QString logPhrase, bool print)
{
    emitChanges({.status = AddJobStatus::loading});
    if (!fetch) {
        // Without the saved record there is nothing to fetch.
        emitChanges({.status = AddJobStatus::loaded});
        co_return;
    }
    try {
        const QString path = co_await guard(fetch());
        if (print) {
            if (m_services.pdfPrinter)
                printSavedPdf(*m_services.pdfPrinter, path, QFileInfo(path).fileName());
        } else if (m_services.fileOpener) {
            openFile(path, *m_services.fileOpener);
        }
    } catch (const std::exception &error) {
        fail(logPhrase, error, QStringLiteral("Fehler beim Erstellen der PDF (") + addjob::errorText(error) + u')',
             true);
        co_return;
    }
    emitChanges({.status = AddJobStatus::loaded});
}

std::function<QCoro::Task<QString>()> AddJobBloc::jobLetter(JobLetterFetch fetch, bool letterhead) const
{
    if (!state().job)
        return {};
    return [repository = m_repositories.job, number = state().job->jobNumber, fetch, letterhead] {
        return (repository.get()->*fetch)(number, letterhead);
    };
}

void AddJobBloc::add(const GenerateJobPdf &event)
{
    run(onDocument(jobLetter(&JobRepository::getJobPdf, event.background),
                   QStringLiteral("Fehler beim Erstellen der PDF im Auftrag"), false),
        QStringLiteral("GenerateJobPdf"));
}

void AddJobBloc::add(const GenerateHistoryPdf &event)
{
    run(onDocument(jobLetter(&JobRepository::getJobHistoryPdf, event.background),
                   QStringLiteral("Fehler beim Erstellen der Historien PDF im Auftrag"), false),
        QStringLiteral("GenerateHistoryPdf"));
}

void AddJobBloc::add(const GenerateJobLabels &event)
{
    std::function<QCoro::Task<QString>()> fetch;
    if (state().job) {
        fetch = [repository = m_repositories.job, number = state().job->jobNumber, combined = event.combined] {
            return combined ? repository->getCombinedLabelPdf(number) : repository->getJobLabelPdf(number);
        };
    }
    run(onDocument(fetch, QStringLiteral("Fehler beim Erstellen der Etiketten im Auftrag"), true),
        QStringLiteral("GenerateJobLabels"));
}

void AddJobBloc::add(const GenerateKvaPdf &event)
{
    std::function<QCoro::Task<QString>()> fetch;
    if (event.kva.kvaId && !event.kva.kvaId->isEmpty()) {
        fetch = [repository = m_repositories.kva, id = *event.kva.kvaId, bg = event.background] {
            return repository->getKvaPdf(id, bg);
        };
    }
    run(onDocument(fetch, QStringLiteral("Fehler beim Erstellen der KVA PDF im Auftrag"), false),
        QStringLiteral("GenerateKvaPdf"));
}

void AddJobBloc::add(const GenerateDeliveryNotePdf &)
{
    std::function<QCoro::Task<QString>()> fetch;
    if (state().deliveryNote && !state().deliveryNote->deliveryNoteId.isEmpty()) {
        fetch = [repository = m_repositories.job, id = state().deliveryNote->deliveryNoteId] {
            return repository->getDeliveryNotePdf(id);
        };
    }
    run(onDocument(fetch, QStringLiteral("Fehler beim Erstellen der Lieferschein PDF im Auftrag"), false),
        QStringLiteral("GenerateDeliveryNotePdf"));
}

// ---- copy, delete, invoices

void AddJobBloc::add(const CopyJob &)
{
    run(onCopyJob(), QStringLiteral("CopyJob"));
}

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
                                addjob::errorText(error) + u')',
                     .messageOverride = true});
        co_return;
    }
    std::optional<StoragePlace> place;
    try {
        const std::optional<Device> device = state().device;
        const std::optional<QString> group = device ? std::optional(device->group) : std::nullopt;
        const QList<StoragePlace> free = co_await guard(freeStoragePlaces(QString(), group, 1));
        if (!free.isEmpty())
            place = free.first();
    } catch (const std::exception &error) {
        logger().error(QStringLiteral("Fehler beim Laden eines Lagerfachs nach einem Kopiervorgang"),
                       addjob::errorText(error), currentStackTrace());
    }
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
    m_unsavedChanges = true;
    emitState(copy);
    co_await wait(100ms);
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

QCoro::Task<void> AddJobBloc::onLoadInvoices(LoadInvoices event)
{
    const AddJobRepositories repositories = m_repositories;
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
            positions = JobRepository::generateInvoicePositionsJob({*job}, event.showImei, event.tax,
                                                                   event.invoiceCustomer != state().customer);
            if (job->downPaymentDate)
                emitChanges({.payments = addjob::downPayments(*job)});
        }
        emitChanges({.status = AddJobStatus::showInvoiceDialog,
                     .invoices = invoices.second,
                     .positions = positions,
                     .invoiceCustomer = event.invoiceCustomer});
    } catch (const std::exception &error) {
        fail(QStringLiteral("Fehler beim Laden der Rechnungen im Auftrag"), error,
             QStringLiteral("Fehler beim Laden der Rechnungen (") + addjob::errorText(error) + u')', true);
    }
}

// ---- estimates

void AddJobBloc::add(const LoadKvaInfos &event)
{
    run(onLoadKvaInfos(event), QStringLiteral("LoadKvaInfos"));
}

QCoro::Task<void> AddJobBloc::onLoadKvaInfos(LoadKvaInfos event)
{
    const AddJobRepositories repositories = m_repositories;
    emitChanges({.status = AddJobStatus::loading});
    const AddJobStatus done = event.open ? AddJobStatus::showKvaDialog : AddJobStatus::loaded;
    const std::optional<QString> number = state().job ? std::optional(state().job->jobNumber) : state().jobNumber;
    if (!number) {
        emitChanges({.status = done});
        co_return;
    }
    QList<Kva> kvas;
    try {
        const std::pair<qint64, QList<Kva>> page = co_await guard(repositories.kva->queryKvas(*number));
        kvas = page.second;
    } catch (const std::exception &error) {
        fail(QStringLiteral("Fehler beim Laden der KVA Infos"), error,
             QStringLiteral("Fehler beim Laden der Kostenvoranschläge (") + addjob::errorText(error) + u')', true);
        co_return;
    }
    if (!state().job) {
        emitChanges({.status = done});
        co_return;
    }
    Job::Changes withEstimates;
    withEstimates.kvas = kvas;
    emitChanges({.status = done, .job = state().job->copyWith(withEstimates)});
}

void AddJobBloc::add(const ToggleKvaOptionSelection &event)
{
    if (event.required) {
        emitChanges({.status = AddJobStatus::loaded,
                     .selectedRequiredPositions = addjob::toggledGroups(
                         state().selectedRequiredPositions.value_or(KvaGroups()), event.group, event.option)});
    } else {
        emitChanges({.status = AddJobStatus::loaded,
                     .selectedOptionalPositions = addjob::toggledGroups(
                         state().selectedOptionalPositions.value_or(KvaGroups()), event.group, event.option)});
    }
}

void AddJobBloc::add(const ResetKvaOptionSelection &)
{
    emitChanges(
        {.status = AddJobStatus::loaded, .selectedRequiredPositions = cleared, .selectedOptionalPositions = cleared});
}

void AddJobBloc::add(const ChangeToKVAStatus &)
{
    run(onChangeToKvaStatus(), QStringLiteral("ChangeToKVAStatus"));
}

QCoro::Task<void> AddJobBloc::onChangeToKvaStatus()
{
    const AddJobRepositories repositories = m_repositories;
    std::optional<Status> status = state().kvaStatus;
    if (!status) {
        try {
            status = co_await guard(repositories.status->getKVAStauts());
        } catch (const std::exception &error) {
            logger().error(addjob::errorText(error), addjob::errorText(error), currentStackTrace());
            emitChanges({.status = AddJobStatus::error,
                         .message = QStringLiteral("Es konnte kein Status für \"Kostenvoranschlag angelegt\" gefunden "
                                                   "werden."),
                         .messageOverride = true});
            co_return;
        }
    }
    m_unsavedChanges = true;
    emitChanges({.status = AddJobStatus::loaded, .statusElement = *status});
}

void AddJobBloc::add(const RespondToThirdPartyKva &event)
{
    run(onRespondToThirdPartyKva(event), QStringLiteral("RespondToThirdPartyKva"));
}

QCoro::Task<void> AddJobBloc::onRespondToThirdPartyKva(RespondToThirdPartyKva event)
{
    // The answer is written into the job's outside estimates, which the job carries to the backend;
    // a saved job is saved right away so that the workshop learns of it.
    emitChanges({.status = AddJobStatus::loading});
    const std::optional<ExternalKVA> answered = state().externalKva;
    std::optional<Job> job = state().job;
    if (!answered || !job) {
        emitChanges({.status = AddJobStatus::loaded});
        co_return;
    }
    for (ExternalKVA &estimate : job->externalKvas) {
        if (estimate.externalKvaId == answered->externalKvaId)
            estimate.accepted = event.accepted;
    }
    emitChanges({.status = AddJobStatus::loaded, .job = *job, .externalKva = cleared});
    add(RequestSave{});
    co_return;
}

// ---- closing

void AddJobBloc::onClose()
{
    stopPadListener();
    disconnect(m_jobSubscription);
    run(addjob::releaseEditorResources(m_repositories.signature, state().jobToSign, m_repositories.job,
                                       m_jobSubscribed),
        QStringLiteral("close"));
    m_jobSubscribed = false;
}

} // namespace jobs
