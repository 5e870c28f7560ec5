#include "features/jobs/blocs/job_signatures.h"

#include <QCoro/QCoroTimer>
#include <QPointer>

#include "core/json/wire.h"
#include "core/local_cache.h"
#include "core/logging/logger.h"
#include "core/topics/topic_stream.h"
#include "core/utils/pending_work.h"
#include "core/utils/shown_error.h"
#include "signature_repository/signature_repository.h"

namespace jobs {

using namespace std::chrono_literals;

namespace {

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

// The previous pad request, withdrawn without waiting for it; touches nothing of the flow.
QCoro::Task<void> withdrawPreviousRequest(std::shared_ptr<SignatureRepository> signatures, JobToSign request)
{
    try {
        co_await signatures->cancelRequest(request);
    } catch (const std::exception &error) {
        logger().error(QStringLiteral("Fehler beim Abbrechen einer vorrausgegangenen Unterschriftsanfrage ") +
                           wire::what(error),
                       wire::what(error), currentStackTrace());
    }
}

// Runs after the editor closed; holds nothing of the flow, which may be gone by then.
QCoro::Task<void> withdrawOnClose(std::shared_ptr<SignatureRepository> signatures, JobToSign request)
{
    try {
        co_await signatures->cancelRequest(request);
    } catch (const std::exception &error) {
        logger().error(QStringLiteral("Unterschrift Anfrage konnte nicht zurückgenommen werden"), wire::what(error),
                       currentStackTrace());
    }
}

} // namespace

JobSignatures::JobSignatures(JobEditorPort &editor, std::shared_ptr<SignatureRepository> signatures, AddJobDelay delay,
                             QObject *parent)
    : JobEditorFlow(QStringLiteral("JobSignatures"), editor, parent)
    , m_signatures(std::move(signatures))
    , m_delay(std::move(delay))
{
}

int JobSignatures::padNumber()
{
    bool ok = false;
    const int pad = cache().value(CacheKey::keypadNumber).toInt(&ok);
    return ok ? pad : 1;
}

void JobSignatures::listenToPad(const QString &jobToSignId, std::function<void(const TopicMessage &)> onMessage)
{
    // Signature and code requests share the one listener: a new one replaces the old.
    stopPadListener();
    TopicStream *stream = m_signatures->signature(padNumber(), jobToSignId);
    m_listening = true;
    m_padListener = connect(stream, &TopicStream::message, this, std::move(onMessage));
}

void JobSignatures::stopPadListener()
{
    disconnect(m_padListener);
    m_padListener = {};
    m_listening = false;
}

void JobSignatures::onClose()
{
    stopPadListener();
    if (const std::optional<JobToSign> &open = editor().jobToSign)
        // The program waits for it before it ends: no request is left on the pad for a job that went.
        runClosingWork(withdrawOnClose(m_signatures, *open), QStringLiteral("close"),
                       QStringLiteral("Unterschriftsanfrage wird zurückgenommen"));
}

void JobSignatures::add(const RequestSignature &event)
{
    if (!port().startSave())
        return; // a second save while one runs
    run(onRequestSignature(event), QStringLiteral("RequestSignature"));
}

QCoro::Task<void> JobSignatures::onRequestSignature(RequestSignature event)
{
    const std::shared_ptr<SignatureRepository> signatures = m_signatures;
    change({.status = AddJobStatus::loading});
    if (m_listening) {
        if (editor().jobToSign)
            run(withdrawPreviousRequest(signatures, *editor().jobToSign), QStringLiteral("RequestSignature"));
        stopPadListener();
    }
    JobToSign created;
    const QPointer<JobSignatures> self(this);
    try {
        created = co_await signatures->createRequest(signatureRequest(event.job, event.type, padNumber()));
    } catch (const std::exception &error) {
        if (!self || isClosed())
            co_return;
        fail(QStringLiteral("Fehler beim Erstellen einer Unterschriftsanfrage"), error);
        co_return;
    }
    if (!self || isClosed()) {
        // The editor went while the request travelled (its closing found nothing to withdraw yet): no request
        // stays on the pad for a job that was never saved.
        const PendingWork::Ticket withdrawing = PendingWork::instance().begin(
            PendingKind::closing, QStringLiteral("Unterschriftsanfrage wird zurückgenommen"));
        co_await withdrawOnClose(signatures, created);
        co_return;
    }
    m_scannedReturnCard.reset();
    change({.status = AddJobStatus::awaitingSignature, .jobToSign = created, .jobToSignJob = event.job});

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

void JobSignatures::add(const ProcessSignature &event)
{
    run(onProcessSignature(event), QStringLiteral("ProcessSignature"));
}

QCoro::Task<void> JobSignatures::onProcessSignature(ProcessSignature event)
{
    const std::shared_ptr<SignatureRepository> signatures = m_signatures;
    try {
        co_await guard(signatures->cancelRequest(event.jobToSign));
    } catch (const std::exception &error) {
        logError(QStringLiteral("Fehler beim Abbrechen einer Unterschriftsanfrage "), error);
    }
    QString reference = event.jobToSign.signature.value_or(QString());
    if (event.image) {
        change({.status = AddJobStatus::loading});
        try {
            reference = co_await guard(signatures->uploadSignatureImage(*event.image));
        } catch (const std::exception &error) {
            // Saving without the signature the customer just gave would lose it unnoticed.
            fail(QStringLiteral("Fehler beim Hochladen einer Unterschrift"), error);
            co_return;
        }
    }
    const std::optional<Job> waiting = editor().jobToSignJob;
    if (!waiting) {
        change({.status = AddJobStatus::loaded});
        co_return;
    }
    Job::Changes withSignature;
    withSignature.returnCard = m_scannedReturnCard;
    if (event.type == SignatureType::jobCreated) {
        withSignature.signatureCreated = reference;
        port().createJob(AddJob{waiting->copyWith(withSignature), event.customer, event.shop, event.user});
    } else if (event.type == SignatureType::jobArchived) {
        withSignature.signatureFinished = reference;
        port().saveJob(EditJob{waiting->copyWith(withSignature), event.shop, event.user, true, event.overrideLoaner});
    }
}

void JobSignatures::add(const SkipRequestSignature &event)
{
    run(onSkipRequestSignature(event), QStringLiteral("SkipRequestSignature"));
}

QCoro::Task<void> JobSignatures::onSkipRequestSignature(SkipRequestSignature event)
{
    const std::shared_ptr<SignatureRepository> signatures = m_signatures;
    const std::optional<JobToSign> request = editor().jobToSign;
    try {
        if (request)
            co_await guard(signatures->cancelRequest(*request));
        stopPadListener();
        if (!request || !editor().jobToSignJob) {
            // Nothing waits for a signature: there is nothing to save.
            change({.status = AddJobStatus::loaded, .jobToSign = cleared});
            co_return;
        }
        Job::Changes skipped;
        skipped.returnCard = event.returnCard;
        skipped.status = editor().statusElement;
        Job job = editor().jobToSignJob->copyWith(skipped);
        if (!editor().statusElement)
            job.status.reset();
        if (!event.returnCard)
            job.returnCard.reset();
        change({.jobToSignJob = job});
        if (request->requestType == SignatureType::jobCreated)
            port().createJob(AddJob{job, event.customer, event.shop, event.user});
        else if (request->requestType == SignatureType::jobArchived)
            port().saveJob(EditJob{job, event.shop, event.user, true, true});
        change({.jobToSign = cleared});
    } catch (const std::exception &error) {
        fail(QStringLiteral("Fehler beim Überspringen einer Unterschrift"), error);
    }
}

void JobSignatures::add(const CancelSignature &)
{
    run(onCancelled(QStringLiteral("Fehler bei einem Abbrechen der Unterschrift"),
                    QStringLiteral("Speichern durch den Kunden abgebrochen (Unterschriftenpad)")),
        QStringLiteral("CancelSignature"));
}

void JobSignatures::add(const CancelCode &)
{
    run(onCancelled(QStringLiteral("Fehler bei einem Abbrechen des Codes"),
                    QStringLiteral("Passwortangabe durch den Kunden abgelehnt")),
        QStringLiteral("CancelCode"));
}

QCoro::Task<void> JobSignatures::onCancelled(QString logPhrase, QString message)
{
    const std::shared_ptr<SignatureRepository> signatures = m_signatures;
    try {
        // The pad deleted the request already; only the topic connection is left to end.
        if (editor().jobToSign)
            co_await guard(signatures->cancelRequest(*editor().jobToSign, true, false));
        stopPadListener();
    } catch (const std::exception &error) {
        fail(logPhrase, error);
        co_return;
    }
    change({.status = AddJobStatus::error, .message = message, .messageOverride = true});
}

void JobSignatures::add(const UpdateScannedReturnCard &event)
{
    m_scannedReturnCard = event.card;
}

void JobSignatures::add(const RequestCode &)
{
    run(onRequestCode(), QStringLiteral("RequestCode"));
}

QCoro::Task<void> JobSignatures::onRequestCode()
{
    const std::shared_ptr<SignatureRepository> signatures = m_signatures;
    change({.status = AddJobStatus::loading});
    JobToSign request;
    try {
        JobToSignData data;
        data.signaturePad = padNumber();
        data.requestType = SignatureType::codeRequest;
        request = co_await guard(signatures->createRequest(JobToSign(std::move(data))));
    } catch (const std::exception &error) {
        logger().error(QStringLiteral("Fehler beim Erstellen einer Codeanfrage"), wire::what(error),
                       currentStackTrace());
        change({.status = AddJobStatus::error, .message = shownErrorText(error)});
        co_return;
    }
    m_blockCodeDelete = false;
    const QString id = request.jobToSignId;
    listenToPad(id, [this, id](const TopicMessage &message) {
        const JobToSignReply reply = jobToSignReply(message, id);
        // Once the code is in, what follows is this editor's own withdrawal of the request (or a repeat).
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
    change({.status = AddJobStatus::loaded, .jobToSign = request});
}

QCoro::Task<void> JobSignatures::onCodeAnswered(JobToSign request)
{
    const std::shared_ptr<SignatureRepository> signatures = m_signatures;
    // Deliberate: the pad shows the customer for a second that the code was taken before the request,
    // and with it the pad's page, goes.
    if (m_delay)
        co_await guard(m_delay(1s));
    else
        co_await guard(QCoro::sleepFor(1s));
    try {
        co_await guard(signatures->cancelRequest(request));
    } catch (const std::exception &error) {
        logError(QStringLiteral("Fehler beim Abbrechen einer Codeanfrage "), error);
    }
    add(CodeGiven{request.enteredCode.value_or(QString())});
    stopPadListener();
}

void JobSignatures::add(const CodeGiven &event)
{
    change({.status = AddJobStatus::gotCode, .code = event.code});
}

} // namespace jobs
