#pragma once

#include <functional>
#include <memory>

#include "shop_repository/shop_repository.h"

namespace settings {

// The shop repository the settings pages save through: after a save the backend's version of the shop
// goes to `saved` at once (StoreBloc), so a page saved next builds on it even before the "shops"
// topic brings the change. Without that the second page wrote the first page's fields back.
class PublishingShopRepository : public ShopRepository {
public:
    PublishingShopRepository(std::shared_ptr<ShopRepository> inner, std::function<void(const Shop &)> saved);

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

private:
    std::shared_ptr<ShopRepository> m_inner;
    std::function<void(const Shop &)> m_saved;
};

} // namespace settings
