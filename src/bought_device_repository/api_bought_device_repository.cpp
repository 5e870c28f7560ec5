/*
 * Serves bought devices from the backend's "/bought-devices" resource. Each method builds a path
 * or query and passes it either to the record helpers inherited from the base class, which turn
 * the answer into BoughtDevice values, or straight to `m_api` when the answer is a file or is not
 * read. Creating and updating take a longer way: inside one `savedAsOne` step the pictures are
 * uploaded first, and the record that is then sent carries the results of those uploads.
 */
#include "bought_device_repository/api_bought_device_repository.h"

#include "api_repository/entity_reader.h"
#include "api_repository/express_api_repository.h"
#include "api_repository/record_parsing.h"
#include "api_repository/web_socket_topic_subscription.h"
#include "api_repository/whole_save.h"
#include "bought_device_repository/entities/bought_device_entity.h"
#include "core/json/wire_as_held.h"
#include "core/logging/logger.h"

namespace {

// The base class gets this function as its reader, so records it parses pass through the entity
// and its field table before they become a BoughtDevice.
constexpr auto readBoughtDevice = &readThroughEntity<BoughtDevice, BoughtDeviceEntity>;

} // namespace

ApiBoughtDeviceRepository::ApiBoughtDeviceRepository(std::shared_ptr<ExpressApiRepository> api)
    : ApiRecordRepository(std::move(api), {QStringLiteral("/bought-devices"), QStringLiteral("bought-devices"),
                                           QStringLiteral("bought device"), dataText, readBoughtDevice})
{
}

QCoro::Task<std::pair<qint64, QList<BoughtDevice>>>
ApiBoughtDeviceRepository::queryBoughtDevices(QString searchText, int offset, bool showSold)
{
    // This resource pages with "count" and "offset" instead of "take" and "skip".
    QString path = QStringLiteral("/bought-devices?all=") + encodeQueryValue(searchText) +
                   QStringLiteral("&count=25&offset=") + QString::number(offset);
    // The parameter is added only for sold devices; otherwise it is left out altogether, not sent
    // as true. Searching "abc" for sold devices at offset 50 gives
    // "/bought-devices?all=abc&count=25&offset=50&available=false".
    if (showSold)
        path += QStringLiteral("&available=false");
    return queryRecords(path);
}

QCoro::Task<BoughtDevice> ApiBoughtDeviceRepository::getBoughtDeviceById(QString boughtDeviceId)
{
    return fetchRecord(recordPath(boughtDeviceId));
}

QCoro::Task<QList<BoughtDeviceImage>> ApiBoughtDeviceRepository::uploadImages(QList<BoughtDeviceImage> images)
{
    // Leaves before the log line, so saving a device without pictures logs no upload.
    if (images.isEmpty())
        co_return images;
    logger().info(QStringLiteral("Uploading ") + QString::number(images.size()) +
                  QStringLiteral(" images for bought device."));
    QList<BoughtDeviceImage> uploaded;
    uploaded.reserve(images.size());
    for (const BoughtDeviceImage &image : images) {
        // The presence of bytes marks a picture as new. One without them is passed on unchanged,
        // which keeps the list in its order and lets an update resend old pictures without
        // uploading them again.
        if (!image.bytes) {
            logger().info(QStringLiteral("Image ") + image.boughtDeviceImageId +
                          QStringLiteral(" already uploaded, skipping upload."));
            uploaded.append(image);
            continue;
        }
        logger().info(QStringLiteral("Uploading image ") + image.boughtDeviceImageId + QStringLiteral("..."));
        BoughtDeviceImage stored = image;
        // Awaited inside the loop, so the next upload starts only after this one has finished. A
        // failure throws out of the loop and the partly filled result is dropped with it.
        stored.image = co_await m_api->uploadImage(QStringLiteral("bought-devices/device"), *image.bytes);
        // Dropping the bytes marks the picture as uploaded: if the result comes through here
        // again, it is skipped.
        stored.bytes.reset();
        uploaded.append(std::move(stored));
    }
    co_return uploaded;
}

QCoro::Task<BoughtDevice> ApiBoughtDeviceRepository::createBoughtDevice(BoughtDevice device)
{
    // The device is moved into the lambda because this function returns before the work is
    // finished. Captures live in the lambda object, not in the coroutine's frame, so that object
    // has to outlive the task it starts. `mutable` allows the picture list to be replaced.
    return savedAsOne<BoughtDevice>(QStringLiteral("Ankauf wird gespeichert"),
                                    [this, device = std::move(device)]() mutable -> QCoro::Task<BoughtDevice> {
                                        device.deviceImages = co_await uploadImages(device.deviceImages);
                                        co_return co_await createRecord(device);
                                    });
}

QCoro::Task<BoughtDevice> ApiBoughtDeviceRepository::updateBoughtDevice(BoughtDevice stored, BoughtDevice changed)
{
    return savedAsOne<BoughtDevice>(
        QStringLiteral("Ankauf wird gespeichert"),
        [this, stored = std::move(stored), changed = std::move(changed)]() mutable -> QCoro::Task<BoughtDevice> {
            // The list is passed as a copy and assigned back only after every upload has
            // succeeded. `updateRecord` has to come after it, since the body needs the values the
            // uploads returned.
            changed.deviceImages = co_await uploadImages(changed.deviceImages);
            co_return co_await updateRecord(recordPath(stored.boughtDeviceId), changed);
        });
}

QCoro::Task<void> ApiBoughtDeviceRepository::deleteBoughtDevice(BoughtDevice device)
{
    return deleteRecord(recordPath(device.boughtDeviceId));
}

QCoro::Task<BoughtDevice> ApiBoughtDeviceRepository::reactivateBoughtDevice(QString boughtDeviceId)
{
    // A POST, as it changes the device's state, yet its answer is read as a record like that of a
    // plain fetch.
    return fetchRecord(QStringLiteral("/bought-devices/reactivate/") + encodeQueryValue(boughtDeviceId),
                       RequestType::post);
}

QCoro::Task<BoughtDevice> ApiBoughtDeviceRepository::resolveBoughtDeviceNumber(QString number)
{
    return fetchRecord(QStringLiteral("/bought-devices/number/") + encodeQueryValue(number));
}

QCoro::Task<void> ApiBoughtDeviceRepository::sendCreditNote(QString boughtDeviceId)
{
    // Only the status matters: the backend's answer to a mail request is not read.
    co_await m_api->authenticatedApiRequestRaw(RequestType::post, QStringLiteral("/bought-devices/notification/") +
                                                                      encodeQueryValue(boughtDeviceId));
}

QCoro::Task<QString> ApiBoughtDeviceRepository::getLabelPdf(QString boughtDeviceId)
{
    // Named values, not temporaries inside `co_return co_await`: GCC 12 destroys those twice.
    const QString path = QStringLiteral("/bought-devices/label-pdf/") + encodeQueryValue(boughtDeviceId);
    const QString file = co_await m_api->getPdf(path);
    co_return file;
}

QCoro::Task<QString> ApiBoughtDeviceRepository::getCreditNotePdf(QString boughtDeviceId, bool letterhead)
{
    // The flag is written out as a word, so a credit note with letterhead ends in "?bg=true" and
    // one without in "?bg=false".
    const QString path = QStringLiteral("/bought-devices/credit-note-pdf/") + encodeQueryValue(boughtDeviceId) +
                         QStringLiteral("?bg=") + (letterhead ? QStringLiteral("true") : QStringLiteral("false"));
    const QString file = co_await m_api->getPdf(path);
    co_return file;
}

QCoro::Task<void> ApiBoughtDeviceRepository::downloadCsv(BoughtDeviceExportFilter filter,
                                                         std::optional<QDateTime> start, std::optional<QDateTime> end)
{
    QList<QPair<QString, QString>> query;
    query.append({QStringLiteral("filter"), boughtDeviceExportFilterText(filter)});
    // For any other filter, dates that were passed are silently left out. The two ends are
    // independent: sold devices with only a start send "filter" and "start", which leaves the
    // period open at its end.
    if (filter == BoughtDeviceExportFilter::sold) {
        if (start)
            query.append({QStringLiteral("start"), wire::formatDateTimeAsHeld(*start)});
        if (end)
            query.append({QStringLiteral("end"), wire::formatDateTimeAsHeld(*end)});
    }
    co_await m_api->downloadAuthenticatedCsv(QStringLiteral("bought_device"), std::move(query));
}

TopicStream *ApiBoughtDeviceRepository::boughtDevice()
{
    return recordStream();
}
