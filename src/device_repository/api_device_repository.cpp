/*
 * Serves the device catalogue, its manufacturers and its groups from the backend. Most device
 * calls go through the record helpers of the base class, which the constructor sets up with path,
 * topic, error text and reader; manufacturers, groups, exports and the public reads call m_api
 * directly. Creating a device, or changing its manufacturer's name, first looks the manufacturer
 * up and awaits the result, so the device is sent with the stored manufacturer where one matches.
 * Answers are parsed under one of three error texts, which tell the caller what could not be read.
 */
#include "device_repository/api_device_repository.h"

#include <algorithm>

#include "api_repository/entity_reader.h"
#include "api_repository/express_api_repository.h"
#include "api_repository/record_parsing.h"
#include "api_repository/web_socket_topic_subscription.h"
#include "core/json/wire.h"
#include "device_repository/entities/device_entity.h"

namespace {

const QString dataText = QStringLiteral("Failed to parse device data: ");
const QString manufacturerDataText = QStringLiteral("Failed to parse manufacturer data: ");
const QString groupNamesText = QStringLiteral("Failed to parse group names: ");

// A plain function pointer, shared by the base class and listPublicDevicesByGroup(), so both read
// a device the same way.
constexpr auto readDevice = &readThroughEntity<Device, DeviceEntity>;

// Insists on a "names" list, so an answer of another shape is reported as an error and not
// mistaken for a shop without groups. contains() has to come before operator[], which has
// undefined behaviour for a missing key on a const object.
QStringList readGroupNames(const nlohmann::ordered_json &json)
{
    return parseRecord(groupNamesText, [&] {
        if (!json.is_object() || !json.contains("names") || !json["names"].is_array())
            throw wire::ReadError("key \"names\": expected a list");
        return wire::stringListOr(json, "names");
    });
}

} // namespace

ApiDeviceRepository::ApiDeviceRepository(std::shared_ptr<ExpressApiRepository> api)
    : ApiRecordRepository(std::move(api), {QStringLiteral("/devices"), QStringLiteral("devices"),
                                           QStringLiteral("device"), dataText, readDevice})
{
}

TopicStream *ApiDeviceRepository::device()
{
    return recordStream();
}

QCoro::Task<std::pair<qint64, QList<Device>>> ApiDeviceRepository::queryDevices(QString search, int offset)
{
    // The addition starts with "&", so it relies on recordSearchPath() having already opened the
    // query part of the path.
    return queryRecords(recordSearchPath(QStringLiteral("/devices"), offset, search) +
                        QStringLiteral("&relations=false"));
}

QCoro::Task<Device> ApiDeviceRepository::getDeviceById(QString deviceId)
{
    return fetchRecord(recordPath(deviceId));
}

// Searching is fuzzy on the backend, so only a stored manufacturer of exactly the entered name is
// taken; taking the first hit would file "Apple" under "Apple Refurb".
QCoro::Task<Manufacturer> ApiDeviceRepository::resolveManufacturer(Manufacturer entered)
{
    const std::pair<qint64, QList<Manufacturer>> page = co_await queryManufacturers(entered.name);
    // Refers into page, which therefore has to stay a named local until the match has been copied
    // out.
    const QList<Manufacturer> &manufacturers = page.second;
    const auto match = std::find_if(manufacturers.cbegin(), manufacturers.cend(),
                                    [&](const Manufacturer &stored) { return stored.name == entered.name; });
    // The comparison respects case, so "apple" does not find "Apple". Without a match the entered
    // manufacturer goes on as it is; if its id is empty, Manufacturer::toJson() leaves the key
    // out.
    co_return match != manufacturers.cend() ? *match : entered;
}

// The device is taken by value because the coroutine still needs it after the lookup has suspended
// it.
QCoro::Task<Device> ApiDeviceRepository::createDevice(Device device)
{
    const Device resolved = device.copyWith(co_await resolveManufacturer(device.manufacturer));
    co_return co_await createRecord(resolved);
}

// Looks the manufacturer up only when its name changed. With an unchanged name the loaded
// manufacturer is sent, id and logo included, whatever else edited.manufacturer holds.
QCoro::Task<Device> ApiDeviceRepository::updateDevice(Device edited, Device loaded)
{
    Manufacturer manufacturer = loaded.manufacturer;
    if (edited.manufacturer.name != loaded.manufacturer.name)
        manufacturer = co_await resolveManufacturer(edited.manufacturer);
    co_return co_await updateRecord(recordPath(loaded.deviceId), edited.copyWith(manufacturer));
}

QCoro::Task<void> ApiDeviceRepository::deleteDevice(Device device)
{
    return deleteRecord(recordPath(device.deviceId));
}

// No query is sent as an empty group_name, the same request as for an empty text.
QCoro::Task<QStringList> ApiDeviceRepository::listDeviceGroups(std::optional<QString> query)
{
    const nlohmann::ordered_json json = co_await m_api->authenticatedApiRequestSingle(
        RequestType::get, QStringLiteral("/devices/groups?group_name=") + encodeQueryValue(query.value_or(QString())));
    co_return readGroupNames(json);
}

QCoro::Task<std::pair<qint64, QList<Manufacturer>>> ApiDeviceRepository::queryManufacturers(QString search,
                                                                                            std::optional<int> count)
{
    // The offset is fixed at 0, so a caller gets more hits by raising count, not by paging.
    const ListResponse response = co_await m_api->authenticatedApiRequestList(
        recordSearchPath(QStringLiteral("/manufacturers"), 0, search, count));
    co_return parseRecordList<Manufacturer>(response, manufacturerDataText, Manufacturer::fromJson);
}

// The loaded record's id picks the target, while the body comes from the edited one.
QCoro::Task<Manufacturer> ApiDeviceRepository::updateManufacturer(Manufacturer loaded, Manufacturer edited)
{
    const nlohmann::ordered_json json = co_await m_api->authenticatedApiRequestSingle(
        RequestType::put, QStringLiteral("/manufacturers/") + encodeQueryValue(loaded.manufacturerId),
        withBody(edited.toJson()));
    co_return parseRecord(manufacturerDataText, [&] { return Manufacturer::fromJson(json); });
}

QCoro::Task<void> ApiDeviceRepository::downloadCsv()
{
    const QString kind = QStringLiteral("device");
    const QStringList b2cValues{QStringLiteral("true"), QStringLiteral("false")};
    // The exports run one after the other: the second is requested only once the first has
    // finished, and an exception from the first ends the method before the second.
    for (const QString &b2c : b2cValues) {
        QList<QPair<QString, QString>> parameters;
        parameters.append({QStringLiteral("b2c"), b2c});
        co_await m_api->downloadAuthenticatedCsv(kind, parameters);
    }
}

QCoro::Task<QStringList> ApiDeviceRepository::listPublicDeviceGroups(int shopNumber)
{
    const nlohmann::ordered_json json = co_await m_api->optionallyAuthenticatedApiRequestSingle(
        RequestType::get, QStringLiteral("/devices/groups/public/") + QString::number(shopNumber));
    QStringList names = readGroupNames(json);
    // By character codes, so capitals come before small letters whatever the locale says.
    std::sort(names.begin(), names.end());
    co_return names;
}

QCoro::Task<QList<Device>> ApiDeviceRepository::listPublicDevicesByGroup(int shopNumber, QString group)
{
    const ListResponse response = co_await m_api->optionallyAuthenticatedApiRequestList(
        QStringLiteral("/devices/public/") + QString::number(shopNumber) + QStringLiteral("?group=") +
        encodeQueryValue(group));
    // Drops the total and hands on just the devices.
    co_return parseRecordList<Device>(response, dataText, readDevice).second;
}
