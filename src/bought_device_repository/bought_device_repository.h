#pragma once

#include <optional>
#include <utility>

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include "bought_device_repository/models/bought_device.h"
#include "bought_device_repository/models/bought_device_export_filter.h"

class TopicStream;

// Devices bought from customers. Failures are thrown: the client's ApiError classes pass unchanged;
// answers that cannot be read raise RecordParseError "Failed to parse bought device data: ...".
class BoughtDeviceRepository {
public:
    virtual ~BoughtDeviceRepository() = default;

    // (total count, one page of 25); `showSold` lists the sold devices instead of the available ones.
    virtual QCoro::Task<std::pair<qint64, QList<BoughtDevice>>> queryBoughtDevices(QString searchText, int offset,
                                                                                   bool showSold = false) = 0;
    virtual QCoro::Task<BoughtDevice> getBoughtDeviceById(QString boughtDeviceId) = 0;
    // Both upload the pictures that carry bytes first, one after another; the first failed upload
    // stops the save before the device is sent.
    virtual QCoro::Task<BoughtDevice> createBoughtDevice(BoughtDevice device) = 0;
    // Sent to the stored device's id; the body is the changed device.
    virtual QCoro::Task<BoughtDevice> updateBoughtDevice(BoughtDevice stored, BoughtDevice changed) = 0;
    virtual QCoro::Task<void> deleteBoughtDevice(BoughtDevice device) = 0;
    // Undoes a resale; the answer carries no sale.
    virtual QCoro::Task<BoughtDevice> reactivateBoughtDevice(QString boughtDeviceId) = 0;
    // The device of a scanned purchase number ("17-25").
    virtual QCoro::Task<BoughtDevice> resolveBoughtDeviceNumber(QString number) = 0;
    // The backend mails the credit note to the seller.
    virtual QCoro::Task<void> sendCreditNote(QString boughtDeviceId) = 0;
    // Both return the saved file.
    virtual QCoro::Task<QString> getLabelPdf(QString boughtDeviceId) = 0;
    virtual QCoro::Task<QString> getCreditNotePdf(QString boughtDeviceId, bool letterhead) = 0;
    // The period counts only for sold devices.
    virtual QCoro::Task<void> downloadCsv(BoughtDeviceExportFilter filter,
                                          std::optional<QDateTime> start = std::nullopt,
                                          std::optional<QDateTime> end = std::nullopt) = 0;

    // Messages of the topic "bought-devices"; `data` holds a BoughtDevice. Connects on first call.
    virtual TopicStream *boughtDevice() = 0;
    virtual QCoro::Task<void> cancelSubscription() = 0;
};
