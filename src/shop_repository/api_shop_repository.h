#pragma once

#include <memory>

#include "shop_repository/shop_repository.h"

class ExpressApiRepository;
class WebSocketTopicSubscription;

class ApiShopRepository : public ShopRepository {
public:
    explicit ApiShopRepository(std::shared_ptr<ExpressApiRepository> api);
    ~ApiShopRepository() override;

    QCoro::Task<Shop> getCurrentStore() override;
    QCoro::Task<Shop> getPublicStore(int shopNumber) override;
    QCoro::Task<Shop> updateShopData(Shop shop, bool saveNumberCircle = false) override;
    QCoro::Task<QString> uploadShopLogo(QByteArray bytes) override;
    QCoro::Task<QString> uploadShopPdf(QByteArray bytes) override;
    QCoro::Task<QString> uploadShopAdditionalPdf(QByteArray bytes) override;
    QCoro::Task<AvailableVersion> getMostCurrentVersion() override;
    QCoro::Task<QList<User>> listUsers() override;
    TopicStream *store() override;
    QCoro::Task<void> cancelSubscription() override;

    // The content type an upload is sent with, from the leading bytes alone; "application/octet-stream"
    // when no known kind is recognised.
    static QString uploadContentType(const QByteArray &bytes);

private:
    QCoro::Task<QString> uploadShopFile(QString kind, QByteArray bytes);
    QCoro::Task<void> cacheLogo(Shop shop);

    std::shared_ptr<ExpressApiRepository> m_api;
    std::unique_ptr<WebSocketTopicSubscription> m_subscription;
};
