#pragma once

// An in-memory signature-pad repository. A test acts as the pad: `answer` publishes a message for a
// request on every view a requester opened.

#include <memory>
#include <vector>

#include "core/topics/topic_stream.h"
#include "signature_repository/signature_repository.h"
#include "support/call_script.h"

class FakeSignatureRepository : public SignatureRepository {
public:
    CallScript script;
    QList<JobToSign> createdRequests;
    QString uploadedFileName = QStringLiteral("signature-upload.png");
    int nextId = 1;
    QStringList codes; // as the pad sent them

    // The pad's message about `request` ("update" when it answered, "delete" when it was withdrawn),
    // sent to every view a requester opened, whatever request it asked for: the requester must pick
    // its own.
    void answer(const JobToSign &request, const QString &event = QStringLiteral("update"))
    {
        for (const auto &view : m_views)
            view.stream->publish(TopicMessage{event, QVariant::fromValue(request)});
    }
    int viewCount() const { return int(m_views.size()); }
    // The topic's connection stood again after a loss.
    void reconnectAll()
    {
        for (const auto &view : m_views)
            view.stream->announceReconnect();
    }

    TopicStream *signature(int signaturePad, std::optional<QString> jobToSignId) override
    {
        script.calls << QStringLiteral("signature %1 %2").arg(signaturePad).arg(jobToSignId.value_or(QString()));
        m_views.push_back({jobToSignId, std::make_unique<TopicStream>()});
        return m_views.back().stream.get();
    }
    QCoro::Task<void> cancelSubscription() override
    {
        const QString call = QStringLiteral("cancelSubscription");
        co_await script.step(call);
    }
    QCoro::Task<JobToSign> createRequest(JobToSign request) override
    {
        const QString call = QStringLiteral("createRequest ") + signatureTypeText(request.requestType);
        co_await script.step(call);
        request.jobToSignId = QStringLiteral("jts-%1").arg(nextId++);
        createdRequests << request;
        co_return request;
    }
    QCoro::Task<QList<JobToSign>> listJobsToSign(int signaturePad) override
    {
        const QString call = QStringLiteral("listJobsToSign %1").arg(signaturePad);
        co_await script.step(call);
        // A copy: returning the member itself would move it away.
        QList<JobToSign> open = createdRequests;
        co_return open;
    }
    QCoro::Task<void> setCode(QString code, JobToSign request) override
    {
        codes << code;
        const QString call = QStringLiteral("setCode ") + request.jobToSignId;
        co_await script.step(call);
    }
    QCoro::Task<void> uploadSignature(QByteArray, JobToSign request) override
    {
        const QString call = QStringLiteral("uploadSignature ") + request.jobToSignId;
        co_await script.step(call);
    }
    QCoro::Task<QString> uploadSignatureImage(QByteArray picture) override
    {
        const QString call = QStringLiteral("uploadSignatureImage %1").arg(picture.size());
        co_await script.step(call);
        QString fileName = uploadedFileName;
        co_return fileName;
    }
    QCoro::Task<void> cancelRequest(JobToSign request, bool cancelSignatureSubscription, bool deleteJobToSign) override
    {
        const QString call = QStringLiteral("cancelRequest %1 %2 %3")
                                 .arg(request.jobToSignId)
                                 .arg(cancelSignatureSubscription)
                                 .arg(deleteJobToSign);
        co_await script.step(call);
    }

private:
    struct View {
        std::optional<QString> id;
        std::unique_ptr<TopicStream> stream;
    };
    std::vector<View> m_views;
};
