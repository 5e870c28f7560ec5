/*
 * Fetches a job's estimates and their PDFs through the shared API client; list answers are parsed
 * into Kva models by way of KvaEntity.
 */
#include "kva_repository/api_kva_repository.h"

#include "api_repository/entity_reader.h"
#include "api_repository/express_api_repository.h"
#include "api_repository/record_parsing.h"
#include "kva_repository/entities/kva_entity.h"

ApiKvaRepository::ApiKvaRepository(std::shared_ptr<ExpressApiRepository> api)
    : m_api(std::move(api))
{
}

QCoro::Task<std::pair<qint64, QList<Kva>>> ApiKvaRepository::queryKvas(QString jobNumber)
{
    // The job number is encoded because it is spliced into the query: a raw "&" in it would end
    // the value early.
    const ListResponse response = co_await m_api->authenticatedApiRequestList(
        QStringLiteral("/kvas?take=25&skip=0&all=&job_number=") + encodeQueryValue(jobNumber));
    co_return parseRecordList<Kva>(response, dataText, &readThroughEntity<Kva, KvaEntity>);
}

// The id is percent-encoded as a single path segment, so a "/" in it becomes "%2F" instead of
// splitting the path.
QCoro::Task<QString> ApiKvaRepository::getKvaPdf(QString kvaId, bool letterhead)
{
    // Named values, not temporaries inside `co_return co_await`: GCC 12 destroys those twice.
    const QString path = QStringLiteral("/kvas/kva-pdf/") + QString::fromLatin1(QUrl::toPercentEncoding(kvaId)) +
                         QStringLiteral("?bg=") + (letterhead ? QStringLiteral("true") : QStringLiteral("false"));
    const QString file = co_await m_api->getPdf(path);
    co_return file;
}
