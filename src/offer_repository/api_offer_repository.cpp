#include "offer_repository/api_offer_repository.h"

#include "api_repository/express_api_repository.h"
#include "api_repository/record_parsing.h"
#include "api_repository/web_socket_topic_subscription.h"
#include "offer_repository/entities/offer_entity.h"

namespace {

Offer readOffer(const nlohmann::ordered_json &json)
{
    return Offer::fromEntity(OfferEntity::fromJson(json));
}

} // namespace

ApiOfferRepository::ApiOfferRepository(std::shared_ptr<ExpressApiRepository> api)
    : m_api(std::move(api))
    , m_subscription(WebSocketTopicSubscription::forRecords<Offer>(m_api, QStringLiteral("offers"),
                                                                   QStringLiteral("offer"), &readOffer))
{
}

ApiOfferRepository::~ApiOfferRepository() = default;

QCoro::Task<std::pair<qint64, QList<Offer>>> ApiOfferRepository::listOffers(int offset, bool showOnlyEnabled)
{
    QString path = QStringLiteral("/offers?take=25&skip=") + QString::number(offset);
    if (showOnlyEnabled)
        path += QStringLiteral("&enabled=true");
    const ListResponse response = co_await m_api->authenticatedApiRequestList(path);
    co_return parseRecordList<Offer>(response, dataText, &readOffer);
}

// The picture goes to the presigned address first; the offer then names the stored file.
QCoro::Task<Offer> ApiOfferRepository::withUploadedImage(Offer offer, std::optional<QByteArray> backgroundImage)
{
    if (!backgroundImage)
        co_return offer;
    const QString fileName = co_await m_api->uploadImage(QStringLiteral("offers"), *backgroundImage);
    co_return offer.copyWith(fileName);
}

QCoro::Task<Offer> ApiOfferRepository::createOffer(Offer offer, std::optional<QByteArray> backgroundImage)
{
    const Offer toSend = co_await withUploadedImage(std::move(offer), std::move(backgroundImage));
    const auto json = co_await m_api->authenticatedApiRequestSingle(RequestType::post, QStringLiteral("/offers"),
                                                                    withBody(toSend.toEntity().toJson()));
    co_return parseRecord(dataText, [&] { return readOffer(json); });
}

QCoro::Task<Offer> ApiOfferRepository::updateOffer(Offer loaded, Offer changed,
                                                   std::optional<QByteArray> backgroundImage)
{
    const Offer toSend = co_await withUploadedImage(std::move(changed), std::move(backgroundImage));
    const auto json = co_await m_api->authenticatedApiRequestSingle(
        RequestType::put, QStringLiteral("/offers/") + encodeQueryValue(loaded.offerId),
        withBody(toSend.toEntity().toJson()));
    co_return parseRecord(dataText, [&] { return readOffer(json); });
}

QCoro::Task<void> ApiOfferRepository::deleteOffer(Offer offer)
{
    co_await m_api->authenticatedApiRequestSingle(RequestType::delete_,
                                                  QStringLiteral("/offers/") + encodeQueryValue(offer.offerId));
}

TopicStream *ApiOfferRepository::offer()
{
    return m_subscription->stream();
}

QCoro::Task<void> ApiOfferRepository::cancelSubscription()
{
    co_await m_subscription->cancel();
}
