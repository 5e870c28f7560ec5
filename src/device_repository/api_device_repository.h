#pragma once

#include <memory>

#include "device_repository/device_repository.h"

class ExpressApiRepository;
class WebSocketTopicSubscription;

class ApiDeviceRepository : public DeviceRepository {
public:
    explicit ApiDeviceRepository(std::shared_ptr<ExpressApiRepository> api);
    ~ApiDeviceRepository() override;

    TopicStream *device() override;
    QCoro::Task<void> cancelSubscription() override;

    QCoro::Task<std::pair<qint64, QList<Device>>> queryDevices(QString search, int offset = 0) override;
    QCoro::Task<Device> getDeviceById(QString deviceId) override;
    QCoro::Task<Device> createDevice(Device device) override;
    QCoro::Task<Device> updateDevice(Device edited, Device loaded) override;
    QCoro::Task<void> deleteDevice(Device device) override;

    QCoro::Task<QStringList> listDeviceGroups(std::optional<QString> query = {}) override;
    QCoro::Task<std::pair<qint64, QList<Manufacturer>>> queryManufacturers(QString search,
                                                                           std::optional<int> count = 25) override;
    QCoro::Task<Manufacturer> updateManufacturer(Manufacturer loaded, Manufacturer edited) override;

    QCoro::Task<void> downloadCsv() override;

    QCoro::Task<QStringList> listPublicDeviceGroups(int shopNumber) override;
    QCoro::Task<QList<Device>> listPublicDevicesByGroup(int shopNumber, QString group) override;

private:
    QCoro::Task<Manufacturer> resolveManufacturer(Manufacturer entered);

    std::shared_ptr<ExpressApiRepository> m_api;
    std::unique_ptr<WebSocketTopicSubscription> m_subscription;
};
