/*
 * Declares the bought device repository that works over the backend's API. The base template
 * receives the interface and the record type, and supplies the shared record handling and what
 * this class leaves unimplemented, such as `cancelSubscription`.
 */
#pragma once

#include <memory>

#include "api_repository/api_record_repository.h"
#include "bought_device_repository/bought_device_repository.h"

class ApiBoughtDeviceRepository : public ApiRecordRepository<BoughtDeviceRepository, BoughtDevice> {
public:
    explicit ApiBoughtDeviceRepository(std::shared_ptr<ExpressApiRepository> api);

    /* Passed to the base class as the opening of its parse errors; it has to stay in step with the
       text the interface promises to callers. */
    static inline const QString dataText = QStringLiteral("Failed to parse bought device data: ");

    /* A default argument follows the static type of the call, so this one has to equal the
       interface's. */
    QCoro::Task<std::pair<qint64, QList<BoughtDevice>>> queryBoughtDevices(QString searchText, int offset,
                                                                           bool showSold = false) override;
    QCoro::Task<BoughtDevice> getBoughtDeviceById(QString boughtDeviceId) override;
    QCoro::Task<BoughtDevice> createBoughtDevice(BoughtDevice device) override;
    QCoro::Task<BoughtDevice> updateBoughtDevice(BoughtDevice stored, BoughtDevice changed) override;
    QCoro::Task<void> deleteBoughtDevice(BoughtDevice device) override;
    QCoro::Task<BoughtDevice> reactivateBoughtDevice(QString boughtDeviceId) override;
    QCoro::Task<BoughtDevice> resolveBoughtDeviceNumber(QString number) override;
    QCoro::Task<void> sendCreditNote(QString boughtDeviceId) override;
    QCoro::Task<QString> getLabelPdf(QString boughtDeviceId) override;
    QCoro::Task<QString> getCreditNotePdf(QString boughtDeviceId, bool letterhead) override;
    QCoro::Task<void> downloadCsv(BoughtDeviceExportFilter filter, std::optional<QDateTime> start = std::nullopt,
                                  std::optional<QDateTime> end = std::nullopt) override;

    TopicStream *boughtDevice() override;

private:
    /* Takes the list by value because it is a coroutine: its frame then owns the pictures while an
       upload is suspended. */
    QCoro::Task<QList<BoughtDeviceImage>> uploadImages(QList<BoughtDeviceImage> images);
};
