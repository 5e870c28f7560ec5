#pragma once

#include <memory>
#include <vector>

#include "api_repository/api_record_repository.h"
#include "signature_repository/signature_repository.h"

class ApiSignatureRepository : public ApiRecordRepository<SignatureRepository, JobToSign> {
public:
    explicit ApiSignatureRepository(std::shared_ptr<ExpressApiRepository> api);

    static inline const QString dataText = QStringLiteral("Failed to parse jobToSign data: ");
    static inline const QString setCodeText = QStringLiteral("Failed to set code in jobToSign: ");
    static inline const QString uploadText = QStringLiteral("Failed to upload signature image: ");

    TopicStream *signature(int signaturePad, std::optional<QString> jobToSignId = std::nullopt) override;

    QCoro::Task<JobToSign> createRequest(JobToSign request) override;
    QCoro::Task<QList<JobToSign>> listJobsToSign(int signaturePad) override;
    QCoro::Task<void> setCode(QString code, JobToSign request) override;
    QCoro::Task<void> uploadSignature(QByteArray picture, JobToSign request) override;
    QCoro::Task<QString> uploadSignatureImage(QByteArray picture) override;
    QCoro::Task<void> cancelRequest(JobToSign request, bool cancelSignatureSubscription = true,
                                    bool deleteJobToSign = true) override;

private:
    QCoro::Task<void> putRequest(JobToSign request);

    // The filtered views handed out; they live as long as the repository.
    std::vector<std::unique_ptr<TopicStream>> m_views;
};
