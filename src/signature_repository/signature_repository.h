#pragma once

#include <optional>

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include "signature_repository/models/job_to_sign.h"

class TopicStream;
struct TopicMessage;

// How a requester's wait for its pad ends, judged from one message of its request's stream.
enum class JobToSignReply {
    // Nothing yet: another request, the backend echoing the new request, a change without answer.
    none,
    // The pad set a signature or a code; take it from the message's record.
    answered,
    // The request was deleted: the customer cancelled on the pad.
    withdrawn,
};

// Only a record that carries its signature or code completes a request: an answer without either
// never counts as signed.
JobToSignReply jobToSignReply(const TopicMessage &message, const QString &jobToSignId);

// Requests to signature pads and their answers. Failures are thrown: the client's ApiError classes
// pass unchanged except where an operation says otherwise; answers that cannot be read raise
// RecordParseError "Failed to parse jobToSign data: ...".
class SignatureRepository {
public:
    virtual ~SignatureRepository() = default;

    // The messages of the topic "jobsToSign" that concern a pad: without an id every request for
    // that pad (the pad's own view); with an id only that request, whatever its pad (a requester's
    // view). Each call gives a new view on the one connection; `data` holds a JobToSign.
    virtual TopicStream *signature(int signaturePad, std::optional<QString> jobToSignId = std::nullopt) = 0;
    virtual QCoro::Task<void> cancelSubscription() = 0;

    virtual QCoro::Task<JobToSign> createRequest(JobToSign request) = 0;
    // The open requests of a pad: neither signed nor answered with a code.
    virtual QCoro::Task<QList<JobToSign>> listJobsToSign(int signaturePad) = 0;
    // The pad's answers. Every failure, of the upload or the request, is reported as
    // "Failed to set code in jobToSign: ..." or "Failed to upload signature image: ...".
    virtual QCoro::Task<void> setCode(QString code, JobToSign request) = 0;
    virtual QCoro::Task<void> uploadSignature(QByteArray picture, JobToSign request) = 0;
    // Stores a signature picture; returns its file name.
    virtual QCoro::Task<QString> uploadSignatureImage(QByteArray picture) = 0;
    // Ends a request: closes the topic connection and deletes the request, each unless told not to.
    virtual QCoro::Task<void> cancelRequest(JobToSign request, bool cancelSignatureSubscription = true,
                                            bool deleteJobToSign = true) = 0;
};
