#pragma once

#include <stdexcept>

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include "shop_repository/models/available_version.h"
#include "shop_repository/models/shop.h"
#include "user_repository/models/user.h"

class TopicStream;

// The `cache()` entries the shop repository keeps: the logo's bytes, which documents print, and the
// address they were fetched from, so that another shop's logo is never taken for this shop's.
namespace ShopCacheKey {
inline const QString logoBytes = QStringLiteral("logo_bytes");      // QByteArray
inline const QString logoSource = QStringLiteral("logo_bytes_url"); // QString
} // namespace ShopCacheKey

// The backend answered with an empty body where a list was expected (it does so while it restarts).
class EmptyAnswerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The shop record, its files, the newest program version and the shop's workers. Failures are
// thrown: the client's ApiError classes unchanged, the parse failures each method names.
class ShopRepository {
public:
    virtual ~ShopRepository() = default;

    // The signed-in user's shop. Fetches the logo into `cache()` when none of this shop's logo is
    // there; a logo that cannot be fetched is logged and does not fail the shop.
    // Throws RecordParseError "Failed to parse store data: ..." for a record that cannot be read.
    virtual QCoro::Task<Shop> getCurrentStore() = 0;
    // The public record of any shop, for the stations and public pages; needs no session.
    virtual QCoro::Task<Shop> getPublicStore(int shopNumber) = 0;
    // Saves the whole record and returns the backend's version of it. Without `saveNumberCircle` the
    // number circles stay as the backend has them.
    virtual QCoro::Task<Shop> updateShopData(Shop shop, bool saveNumberCircle = false) = 0;

    // Each returns the stored file name; the caller puts it into the record and saves the record.
    virtual QCoro::Task<QString> uploadShopLogo(QByteArray bytes) = 0;
    virtual QCoro::Task<QString> uploadShopPdf(QByteArray bytes) = 0;
    virtual QCoro::Task<QString> uploadShopAdditionalPdf(QByteArray bytes) = 0;

    virtual QCoro::Task<AvailableVersion> getMostCurrentVersion() = 0;
    // Every worker of the shop. Throws EmptyAnswerError for an empty answer body.
    virtual QCoro::Task<QList<User>> listUsers() = 0;

    // Live "shops" topic; the first call connects. Every message carries a Shop, whatever its event.
    virtual TopicStream *store() = 0;
    virtual QCoro::Task<void> cancelSubscription() = 0;
};
