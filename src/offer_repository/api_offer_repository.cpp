/*
 * Connects offers to the API's record handling: the base class gets the paths, names and reader
 * for offers, and the methods here add the query, the picture upload and the grouping of a save.
 * Creating and updating both pass through `withUploadedImage` before the record itself is sent.
 */
#include "offer_repository/api_offer_repository.h"

#include "api_repository/entity_reader.h"
#include "api_repository/express_api_repository.h"
#include "api_repository/record_parsing.h"
#include "api_repository/web_socket_topic_subscription.h"
#include "api_repository/whole_save.h"
#include "offer_repository/entities/offer_entity.h"

namespace {

constexpr auto readOffer = &readThroughEntity<Offer, OfferEntity>;

} // namespace

ApiOfferRepository::ApiOfferRepository(std::shared_ptr<ExpressApiRepository> api)
    : ApiRecordRepository(std::move(api), {QStringLiteral("/offers"), QStringLiteral("offers"), QStringLiteral("offer"),
                                           dataText, readOffer})
{
}

QCoro::Task<std::pair<qint64, QList<Offer>>> ApiOfferRepository::listOffers(int offset, bool showOnlyEnabled)
{
    // Loads at most 25 offers per call; `offset` counts offers, not pages, so the third page
    // begins at 50.
    QString path = QStringLiteral("/offers?take=25&skip=") + QString::number(offset);
    if (showOnlyEnabled)
        path += QStringLiteral("&enabled=true");
    return queryRecords(path);
}

// The picture goes to the presigned address first; the offer then names the stored file.
QCoro::Task<Offer> ApiOfferRepository::withUploadedImage(Offer offer, std::optional<QByteArray> backgroundImage)
{
    // Without a new picture the offer goes on unchanged and keeps the address it already has.
    if (!backgroundImage)
        co_return offer;
    // If the upload throws, the exception leaves through the `co_await` and no offer is sent that
    // names a missing file.
    const QString fileName = co_await m_api->uploadImage(QStringLiteral("offers"), *backgroundImage);
    co_return offer.copyWith(fileName);
}

QCoro::Task<Offer> ApiOfferRepository::createOffer(Offer offer, std::optional<QByteArray> backgroundImage)
{
    // The captures live in the lambda object, not in the coroutine's frame, so that object has to
    // outlast the task. They are moved out while it runs, so it is good for one run only.
    return savedAsOne<Offer>(
        QStringLiteral("Angebot wird gespeichert"),
        [this, offer = std::move(offer), backgroundImage = std::move(backgroundImage)]() mutable -> QCoro::Task<Offer> {
            const Offer toSend = co_await withUploadedImage(std::move(offer), std::move(backgroundImage));
            co_return co_await createRecord(toSend);
        });
}

QCoro::Task<Offer> ApiOfferRepository::updateOffer(Offer loaded, Offer changed,
                                                   std::optional<QByteArray> backgroundImage)
{
    return savedAsOne<Offer>(QStringLiteral("Angebot wird gespeichert"),
                             [this, loaded = std::move(loaded), changed = std::move(changed),
                              backgroundImage = std::move(backgroundImage)]() mutable -> QCoro::Task<Offer> {
                                 const Offer toSend =
                                     co_await withUploadedImage(std::move(changed), std::move(backgroundImage));
                                 // The path comes from the offer as loaded and the content from
                                 // the changed one, so a different id in `changed` cannot direct
                                 // the update to another record.
                                 co_return co_await updateRecord(recordPath(loaded.offerId), toSend);
                             });
}

QCoro::Task<void> ApiOfferRepository::deleteOffer(Offer offer)
{
    return deleteRecord(recordPath(offer.offerId));
}

TopicStream *ApiOfferRepository::offer()
{
    return recordStream();
}
