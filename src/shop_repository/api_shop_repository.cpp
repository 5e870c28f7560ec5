/*
 * Loads and saves the shop record over the backend API, uploads the shop's files, and fetches the
 * user list and the current app version. Requests go out through the shared m_api, and the JSON
 * that comes back is turned into records by the readers named below. Loading the current shop also
 * brings its logo into the local cache, as bytes plus the address they came from. The pair decides
 * on the next load whether the logo is kept or fetched again.
 */
#include "shop_repository/api_shop_repository.h"

#include <optional>

#include "api_repository/entity_reader.h"
#include "api_repository/express_api_repository.h"
#include "api_repository/presigned_upload.h"
#include "api_repository/record_parsing.h"
#include "api_repository/web_socket_topic_subscription.h"
#include "core/json/wire.h"
#include "core/local_cache.h"
#include "core/logging/logger.h"
#include "core/utils/file_helpers.h"
#include "shop_repository/entities/shop_entity.h"
#include "shop_repository/entities/shop_sub_records_json.h"
#include "user_repository/entities/user_entity.h"

namespace {

// Each text belongs to one kind of answer, so a message shows whether a load, a save or the
// version request could not be read.
const QString storeDataText = QStringLiteral("Failed to parse store data: ");
const QString updatedStoreDataText = QStringLiteral("Failed to parse updated store data: ");
const QString versionDataText = QStringLiteral("Failed to parse most current version data: ");

// The base class gets this same reader in the constructor, so a shop is parsed alike whether the
// base or a method here handles the answer.
constexpr auto readShop = &readThroughEntity<Shop, ShopEntity>;

constexpr auto readUser = &readThroughEntity<User, UserEntity>;

// The logo's file, whatever query (a signature that changes with every answer) its address carries.
QString logoFile(const QString &address)
{
    // "logo.png?sig=1" and "logo.png?sig=2" both become "logo.png", so a fresh signature alone
    // does not count as a new logo.
    return QUrl(address).adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

void forgetCachedLogo()
{
    // Both entries must go together: bytes left behind without their source would pass for ones
    // put there by someone else and be kept.
    cache().remove(ShopCacheKey::logoBytes);
    cache().remove(ShopCacheKey::logoSource);
}

} // namespace

ApiShopRepository::ApiShopRepository(std::shared_ptr<ExpressApiRepository> api)
    : ApiRecordRepository(std::move(api), {QStringLiteral("/shops"), QStringLiteral("shops"), QStringLiteral("shop"),
                                           storeDataText, readShop})
{
}

QCoro::Task<Shop> ApiShopRepository::getCurrentStore()
{
    // The logo is awaited before the shop is returned, so the cache is settled when the caller
    // gets the shop. A failed download is caught in cacheLogo and does not fail the load.
    const Shop shop = co_await fetchRecord(QStringLiteral("/shops/current"));
    co_await cacheLogo(shop);
    co_return shop;
}

QCoro::Task<void> ApiShopRepository::cacheLogo(Shop shop)
{
    // A shop without a files record and one whose files have no logo address both give nullopt
    // here.
    const std::optional<QString> address = shop.shopFiles ? shop.shopFiles->logoUrl : std::nullopt;
    const QVariant bytes = cache().value(ShopCacheKey::logoBytes);
    // With a source of "a.png", a shop whose logo is "a.png" keeps the bytes and downloads
    // nothing; a shop with "b.png" or no logo clears both entries. If the source matches but the
    // bytes are missing, neither branch applies and the logo is downloaded again.
    const QVariant source = cache().value(ShopCacheKey::logoSource);
    // Bytes this repository fetched carry their address: those of another address belong to another
    // shop or to a replaced logo and must not be printed for this shop. Bytes without an address were
    // put there by someone else and are kept.
    if (source.isValid() && (!address || logoFile(source.toString()) != logoFile(*address)))
        forgetCachedLogo();
    else if (bytes.isValid() && !bytes.isNull())
        co_return;
    // Here the cache has no usable logo, and without an address there is nothing to fetch.
    if (!address || address->isEmpty())
        co_return;

    try {
        // Nothing is inserted until the download has finished, so a failed one writes neither
        // entry.
        const QByteArray logo = co_await urlDownloadBinary(*address);
        cache().insert(ShopCacheKey::logoBytes, logo);
        // The address is stored with its query; logoFile strips it when the next load compares.
        cache().insert(ShopCacheKey::logoSource, *address);
    } catch (const std::exception &error) {
        // The shop works without its logo; documents print without one until the next load.
        logger().warning(QStringLiteral("Failed to download the shop logo"), wire::what(error));
    }
}

QCoro::Task<Shop> ApiShopRepository::getPublicStore(int shopNumber)
{
    const QString path = QStringLiteral("/shops/public/") + QString::number(shopNumber);
    const nlohmann::ordered_json answer =
        co_await m_api->optionallyAuthenticatedApiRequestSingle(RequestType::get, path);
    // There is no parseRecord around this read, so whatever readShop throws goes straight to the
    // caller. The logo cache is not touched for a public shop.
    co_return readShop(answer);
}

QCoro::Task<Shop> ApiShopRepository::updateShopData(Shop shop, bool saveNumberCircle)
{
    // The number travels in the path because the body leaves it out at the top level.
    const QString path = recordPath(shop.shopNumber);
    const ApiRequestOptions options = withBody(shop.toEntity().toJson(saveNumberCircle));
    const nlohmann::ordered_json answer =
        co_await m_api->authenticatedApiRequestSingle(RequestType::put, path, options);
    // The caller gets the shop as the backend answered it, not the one passed in. The cached logo
    // stays as it is until getCurrentStore next compares addresses.
    co_return parseRecord(updatedStoreDataText, [&] { return readShop(answer); });
}

QCoro::Task<QString> ApiShopRepository::uploadShopLogo(QByteArray bytes)
{
    // Not a coroutine itself: it hands on the task of uploadShopFile, whose frame owns the moved
    // bytes.
    return uploadShopFile(QStringLiteral("logo-upload-url"), std::move(bytes));
}

QCoro::Task<QString> ApiShopRepository::uploadShopPdf(QByteArray bytes)
{
    return uploadShopFile(QStringLiteral("pdf-upload-url"), std::move(bytes));
}

QCoro::Task<QString> ApiShopRepository::uploadShopAdditionalPdf(QByteArray bytes)
{
    return uploadShopFile(QStringLiteral("additional-pdf-upload-url"), std::move(bytes));
}

QCoro::Task<QString> ApiShopRepository::uploadShopFile(QString kind, QByteArray bytes)
{
    const QString path = QStringLiteral("/shops/") + kind;
    // The type has to be worked out before the next statement moves the bytes away.
    const QString contentType = uploadContentType(bytes);
    co_return co_await uploadThroughPresignedUrl(m_api, path, std::move(bytes), contentType);
}

QString ApiShopRepository::uploadContentType(const QByteArray &bytes)
{
    // An upload shorter than 32 bytes is taken whole, so short or empty input needs no check of
    // its own.
    const QByteArray head = bytes.left(32);
    if (head.startsWith("%PDF"))
        return QStringLiteral("application/pdf");
    // An empty answer means that no image kind was recognised, which leaves the generic type.
    const QString image = ExpressApiRepository::imageMimeType(head);
    return image.isEmpty() ? QStringLiteral("application/octet-stream") : image;
}

QCoro::Task<AvailableVersion> ApiShopRepository::getMostCurrentVersion()
{
    const nlohmann::ordered_json answer =
        co_await m_api->authenticatedApiRequestSingle(RequestType::get, QStringLiteral("/config/current-version"));
    co_return parseRecord(versionDataText, [&] { return availableVersionFromJson(answer); });
}

QCoro::Task<QList<User>> ApiShopRepository::listUsers()
{
    const RawResponse response = co_await m_api->authenticatedApiRequestRaw(RequestType::get, QStringLiteral("/users"));
    // A blank body, even one of whitespace only, is an error, so it cannot pass for a shop without
    // users.
    if (response.body.trimmed().isEmpty())
        throw EmptyAnswerError("the backend answered the users list with an empty body");
    const ListResponse list = ListResponse::fromBody(response.body, response.header("content-type"));
    QList<User> users;
    users.reserve(qsizetype(list.entities.size()));
    // An exception from one entity ends the whole call, so no partly filled list is returned.
    for (const nlohmann::ordered_json &entity : list.entities)
        users.append(readUser(entity));
    co_return users;
}

TopicStream *ApiShopRepository::store()
{
    return recordStream();
}
