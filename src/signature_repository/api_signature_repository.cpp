#include "signature_repository/api_signature_repository.h"

#include <stdexcept>

#include "api_repository/entity_reader.h"
#include "api_repository/express_api_repository.h"
#include "api_repository/record_parsing.h"
#include "api_repository/web_socket_topic_subscription.h"
#include "api_repository/whole_save.h"
#include "core/logging/logger.h"
#include "core/topics/topic_stream.h"
#include "core/utils/shown_error.h"
#include "signature_repository/entities/job_to_sign_entity.h"

namespace {

constexpr auto readJobToSign = &readThroughEntity<JobToSign, JobToSignEntity>;

bool carriesRequest(const TopicMessage &message)
{
    return message.data.metaType() == QMetaType::fromType<JobToSign>();
}

// The log keeps the cause's own text, the worker reads its German words.
ShownError wrapped(const QString &text, const std::exception &error)
{
    return ShownError(QString(text + QString::fromUtf8(error.what())).toStdString(), text + shownErrorText(error));
}

} // namespace

JobToSignReply jobToSignReply(const TopicMessage &message, const QString &jobToSignId)
{
    if (!carriesRequest(message))
        return JobToSignReply::none;
    const JobToSign request = message.record<JobToSign>();
    if (jobToSignId.isEmpty() || request.jobToSignId != jobToSignId)
        return JobToSignReply::none;
    if (message.event == QStringLiteral("delete"))
        return JobToSignReply::withdrawn;
    return request.isAnswered() ? JobToSignReply::answered : JobToSignReply::none;
}

ApiSignatureRepository::ApiSignatureRepository(std::shared_ptr<ExpressApiRepository> api)
    : ApiRecordRepository(std::move(api), {QStringLiteral("/jobs-to-sign"), QStringLiteral("jobsToSign"),
                                           QStringLiteral("jobToSign"), dataText, readJobToSign})
{
}

TopicStream *ApiSignatureRepository::signature(int signaturePad, std::optional<QString> jobToSignId)
{
    TopicStream *source = recordStream();
    auto view = std::make_unique<TopicStream>();
    TopicStream *target = view.get();
    QObject::connect(
        source, &TopicStream::message, target, [target, signaturePad, jobToSignId](const TopicMessage &message) {
            if (!carriesRequest(message)) {
                logger().error(QStringLiteral("Fehler beim Lesen einer Unterschriftsanfrage: Nachricht ohne Anfrage"),
                               QStringLiteral("message without record"), currentStackTrace());
                return;
            }
            const JobToSign request = message.record<JobToSign>();
            if (!jobToSignId && request.signaturePad == signaturePad)
                target->publish(message);
            else if (jobToSignId && request.jobToSignId == *jobToSignId)
                target->publish(message);
        });
    QObject::connect(source, &TopicStream::reconnected, target, &TopicStream::announceReconnect);
    m_views.push_back(std::move(view));
    return target;
}

QCoro::Task<JobToSign> ApiSignatureRepository::createRequest(JobToSign request)
{
    return createRecord(std::move(request));
}

QCoro::Task<QList<JobToSign>> ApiSignatureRepository::listJobsToSign(int signaturePad)
{
    const std::pair<qint64, QList<JobToSign>> page =
        co_await queryRecords(QStringLiteral("/jobs-to-sign?signature_pad=") + QString::number(signaturePad) +
                              QStringLiteral("&signature=null&entered_code=null"));
    co_return page.second;
}

QCoro::Task<void> ApiSignatureRepository::putRequest(JobToSign request)
{
    co_await m_api->authenticatedApiRequestSingle(RequestType::put, recordPath(request.jobToSignId),
                                                  withBody(request.toEntity().toJson()));
}

QCoro::Task<void> ApiSignatureRepository::setCode(QString code, JobToSign request)
{
    try {
        co_await putRequest(request.copyWith(code));
    } catch (const std::exception &error) {
        throw wrapped(setCodeText, error);
    }
}

QCoro::Task<void> ApiSignatureRepository::uploadSignature(QByteArray picture, JobToSign request)
{
    return savedAsOne<void>(QStringLiteral("Unterschrift wird gespeichert"),
                            [this, picture = std::move(picture), request = std::move(request)]() -> QCoro::Task<void> {
                                try {
                                    const QString fileName = co_await uploadSignatureImage(picture);
                                    co_await putRequest(request.copyWith(std::nullopt, fileName));
                                } catch (const std::exception &error) {
                                    throw wrapped(uploadText, error);
                                }
                            });
}

QCoro::Task<QString> ApiSignatureRepository::uploadSignatureImage(QByteArray picture)
{
    const QString fileName = co_await m_api->uploadImage(QStringLiteral("jobs-to-sign"), picture);
    co_return fileName;
}

QCoro::Task<void> ApiSignatureRepository::cancelRequest(JobToSign request, bool cancelSignatureSubscription,
                                                        bool deleteJobToSign)
{
    if (cancelSignatureSubscription)
        co_await cancelSubscription();
    if (deleteJobToSign) {
        co_await deleteRecord(recordPath(request.jobToSignId));
    }
}
