/*
 * Requests the yearly statistics through the shared API client and turns the JSON answer into a
 * StatisticDocument.
 */
#include "statistics_repository/api_statistics_repository.h"

#include "api_repository/express_api_repository.h"
#include "api_repository/record_parsing.h"
#include "statistics_repository/entities/statistic_document_json.h"

ApiStatisticsRepository::ApiStatisticsRepository(std::shared_ptr<ExpressApiRepository> api)
    : m_api(std::move(api))
{
}

QCoro::Task<StatisticDocument> ApiStatisticsRepository::loadStatisticDocument(std::optional<int> year)
{
    // For 2024 the path becomes /statistics?year=2024; without a year no query is sent.
    QString path = QStringLiteral("/statistics");
    if (year)
        path += QStringLiteral("?year=") + QString::number(*year);
    // Not the single form, which refuses an empty object: {} reads as a document without figures.
    const nlohmann::ordered_json answer = co_await m_api->authenticatedApiRequest(RequestType::get, path);
    // Reading happens inside the lambda so that parseRecord can put its prefix on reading
    // failures; a failed request has already thrown above.
    co_return parseRecord(QStringLiteral("Failed to parse status data: "),
                          [&] { return statisticDocumentFromJson(answer); });
}
