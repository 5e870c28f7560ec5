#pragma once

#include <optional>
#include <utility>

#include <QCoro/QCoroTask>
#include <QList>
#include <QStringList>

#include "core/topics/topic_stream.h"
#include "device_repository/models/device.h"
#include "device_repository/models/manufacturer.h"

// The device catalogue with manufacturers and device groups. Failures are thrown: the client's
// ApiError classes pass unchanged; unreadable answers raise RecordParseError with "Failed to parse
// device data: ", "Failed to parse manufacturer data: " or "Failed to parse group names: ".
class DeviceRepository {
public:
    virtual ~DeviceRepository() = default;

    // Live "devices" topic; connects on first read. Messages carry a Device.
    virtual TopicStream *device() = 0;
    virtual QCoro::Task<void> cancelSubscription() = 0;

    virtual QCoro::Task<std::pair<qint64, QList<Device>>> queryDevices(QString search, int offset = 0) = 0;
    virtual QCoro::Task<Device> getDeviceById(QString deviceId) = 0;
    // Both resolve the manufacturer first (a stored one of exactly that name is reused, else the
    // backend creates it); a failure there stores nothing.
    virtual QCoro::Task<Device> createDevice(Device device) = 0;
    // Sent to the loaded device's id.
    virtual QCoro::Task<Device> updateDevice(Device edited, Device loaded) = 0;
    virtual QCoro::Task<void> deleteDevice(Device device) = 0;

    virtual QCoro::Task<QStringList> listDeviceGroups(std::optional<QString> query = {}) = 0;
    // No count asks for every manufacturer at once.
    virtual QCoro::Task<std::pair<qint64, QList<Manufacturer>>> queryManufacturers(QString search,
                                                                                   std::optional<int> count = 25) = 0;
    virtual QCoro::Task<Manufacturer> updateManufacturer(Manufacturer loaded, Manufacturer edited) = 0;

    // Saves two exports: private-customer prices first, then business prices.
    virtual QCoro::Task<void> downloadCsv() = 0;

    // Reads of the self check-in kiosk; they send the session token only when one is stored.
    virtual QCoro::Task<QStringList> listPublicDeviceGroups(int shopNumber) = 0;
    virtual QCoro::Task<QList<Device>> listPublicDevicesByGroup(int shopNumber, QString group) = 0;
};
