#include "maintenance_repository/api_maintenance_repository.h"

#include "api_repository/express_api_repository.h"
#include "api_repository/record_parsing.h"
#include "api_repository/web_socket_topic_subscription.h"
#include "maintenance_repository/entities/maintenance_entity.h"

namespace {

const QString dataText = QStringLiteral("Failed to parse maintenance data: ");

Maintenance readMaintenance(const nlohmann::ordered_json &json)
{
    return Maintenance::fromEntity(MaintenanceEntity::fromJson(json));
}

QString maintenancePath(const QString &maintenanceId)
{
    return QStringLiteral("/maintenances/") + encodeQueryValue(maintenanceId);
}

} // namespace

ApiMaintenanceRepository::ApiMaintenanceRepository(std::shared_ptr<ExpressApiRepository> api)
    : m_api(std::move(api))
    , m_subscription(WebSocketTopicSubscription::forRecords<Maintenance>(
          m_api, QStringLiteral("maintenances"), QStringLiteral("maintenance"), readMaintenance))
{
}

ApiMaintenanceRepository::~ApiMaintenanceRepository() = default;

TopicStream *ApiMaintenanceRepository::maintenance()
{
    return m_subscription->stream();
}

QCoro::Task<void> ApiMaintenanceRepository::cancelSubscription()
{
    co_await m_subscription->cancel();
}

QCoro::Task<std::pair<qint64, QList<Maintenance>>> ApiMaintenanceRepository::queryMaintenances(QString search,
                                                                                               int offset)
{
    const ListResponse response = co_await m_api->authenticatedApiRequestList(
        QStringLiteral("/maintenances?take=25&skip=") + QString::number(offset) + QStringLiteral("&all=") +
        encodeQueryValue(search));
    co_return parseRecordList<Maintenance>(response, dataText, readMaintenance);
}

QCoro::Task<Maintenance> ApiMaintenanceRepository::getMaintenanceById(QString maintenanceId)
{
    const nlohmann::ordered_json json =
        co_await m_api->authenticatedApiRequestSingle(RequestType::get, maintenancePath(maintenanceId));
    co_return parseRecord(dataText, [&] { return readMaintenance(json); });
}

QCoro::Task<Maintenance> ApiMaintenanceRepository::createMaintenance(Maintenance maintenance)
{
    const nlohmann::ordered_json json = co_await m_api->authenticatedApiRequestSingle(
        RequestType::post, QStringLiteral("/maintenances"), withBody(maintenance.toEntity().toJson()));
    co_return parseRecord(dataText, [&] { return readMaintenance(json); });
}

QCoro::Task<Maintenance> ApiMaintenanceRepository::updateMaintenance(Maintenance loaded, Maintenance edited)
{
    const nlohmann::ordered_json json = co_await m_api->authenticatedApiRequestSingle(
        RequestType::put, maintenancePath(loaded.maintenanceId), withBody(edited.toEntity().toJson()));
    co_return parseRecord(dataText, [&] { return readMaintenance(json); });
}

QCoro::Task<void> ApiMaintenanceRepository::deleteMaintenance(Maintenance maintenance)
{
    co_await m_api->authenticatedApiRequestSingle(RequestType::delete_, maintenancePath(maintenance.maintenanceId));
}
