#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QMetaObject>
#include <QString>

#include "features/jobs/blocs/job_editor_flow.h"

class SignatureRepository;
struct TopicMessage;

namespace jobs {

// Waits the given time; tests pass one that returns at once or records the waits.
using AddJobDelay = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;

// The signature pad's part of the job editor: the customer's signature before a new job is created or a
// job is closed, and the device's lock code typed on the pad. It creates the pad's request, listens for
// the pad's answer (or takes a signature drawn on this workstation, or the user's skip) and hands the
// signed job on to be created or saved. At most one request is open; closing the editor withdraws it.
class JobSignatures : public JobEditorFlow {
    Q_OBJECT

public:
    JobSignatures(JobEditorPort &editor, std::shared_ptr<SignatureRepository> signatures, AddJobDelay delay,
                  QObject *parent);

    void add(const RequestSignature &event);
    void add(const ProcessSignature &event);
    void add(const SkipRequestSignature &event);
    void add(const CancelSignature &event);
    void add(const UpdateScannedReturnCard &event);
    void add(const RequestCode &event);
    void add(const CodeGiven &event);
    void add(const CancelCode &event);

protected:
    // Withdraws the open pad request and ends the listener.
    void onClose() override;

private:
    static int padNumber();
    QCoro::Task<void> onRequestSignature(RequestSignature event);
    QCoro::Task<void> onProcessSignature(ProcessSignature event);
    QCoro::Task<void> onSkipRequestSignature(SkipRequestSignature event);
    QCoro::Task<void> onCancelled(QString logPhrase, QString message);
    QCoro::Task<void> onRequestCode();
    QCoro::Task<void> onCodeAnswered(JobToSign request);
    void listenToPad(const QString &jobToSignId, std::function<void(const TopicMessage &)> onMessage);
    void stopPadListener();

    std::shared_ptr<SignatureRepository> m_signatures;
    AddJobDelay m_delay;
    QMetaObject::Connection m_padListener;
    bool m_listening = false;
    std::optional<QString> m_scannedReturnCard;
    // Set once the pad stored a code: the deletion that follows is this editor's own.
    bool m_blockCodeDelete = false;
};

} // namespace jobs
