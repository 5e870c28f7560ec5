/*
 * Declares the backend-based device repository. The base template takes the interface as a
 * parameter, so this class is a DeviceRepository through ApiRecordRepository; cancelSubscription()
 * is not overridden here and has to come from that base.
 */
#pragma once

#include <memory>

#include "api_repository/api_record_repository.h"
#include "device_repository/device_repository.h"

class ApiDeviceRepository : public ApiRecordRepository<DeviceRepository, Device> {
public:
    explicit ApiDeviceRepository(std::shared_ptr<ExpressApiRepository> api);

    TopicStream *device() override;

    /* Default arguments follow the static type of the call, so the defaults here must equal those
       in DeviceRepository. */
    QCoro::Task<std::pair<qint64, QList<Device>>> queryDevices(QString search, int offset = 0) override;
    QCoro::Task<Device> getDeviceById(QString deviceId) override;
    QCoro::Task<Device> createDevice(Device device) override;
    QCoro::Task<Device> updateDevice(Device edited, Device loaded) override;
    QCoro::Task<void> deleteDevice(Device device) override;

    QCoro::Task<QStringList> listDeviceGroups(std::optional<QString> query = {}) override;
    QCoro::Task<std::pair<qint64, QList<Manufacturer>>> queryManufacturers(QString search,
                                                                           std::optional<int> count = 25) override;
    /* Takes loaded before edited, the reverse of updateDevice(). Both have the same type, so the
       compiler does not notice a swap. */
    QCoro::Task<Manufacturer> updateManufacturer(Manufacturer loaded, Manufacturer edited) override;

    QCoro::Task<void> downloadCsv() override;

    QCoro::Task<QStringList> listPublicDeviceGroups(int shopNumber) override;
    QCoro::Task<QList<Device>> listPublicDevicesByGroup(int shopNumber, QString group) override;

private:
    QCoro::Task<Manufacturer> resolveManufacturer(Manufacturer entered);
};
