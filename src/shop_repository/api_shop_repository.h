/*
 * Declares the repository that serves the ShopRepository interface over the backend API and takes
 * its common record handling from ApiRecordRepository; the three uploads share one private
 * coroutine.
 */
#pragma once

#include <memory>

#include "api_repository/api_record_repository.h"
#include "shop_repository/shop_repository.h"

class ApiShopRepository : public ApiRecordRepository<ShopRepository, Shop> {
public:
    explicit ApiShopRepository(std::shared_ptr<ExpressApiRepository> api);

    QCoro::Task<Shop> getCurrentStore() override;
    QCoro::Task<Shop> getPublicStore(int shopNumber) override;
    QCoro::Task<Shop> updateShopData(Shop shop, bool saveNumberCircle = false) override;
    QCoro::Task<QString> uploadShopLogo(QByteArray bytes) override;
    QCoro::Task<QString> uploadShopPdf(QByteArray bytes) override;
    QCoro::Task<QString> uploadShopAdditionalPdf(QByteArray bytes) override;
    QCoro::Task<AvailableVersion> getMostCurrentVersion() override;
    QCoro::Task<QList<User>> listUsers() override;
    TopicStream *store() override;

    // The content type an upload is sent with, from the leading bytes alone; "application/octet-stream"
    // when no known kind is recognised.
    static QString uploadContentType(const QByteArray &bytes);

private:
    // `kind` is the last part of the request path, such as "logo-upload-url". Both private
    // coroutines take their arguments by value, so these live in the coroutine frame while the
    // task is suspended.
    QCoro::Task<QString> uploadShopFile(QString kind, QByteArray bytes);
    QCoro::Task<void> cacheLogo(Shop shop);
};
