#include "features/settings/general_settings/blocs/publishing_shop_repository.h"

namespace settings {

PublishingShopRepository::PublishingShopRepository(std::shared_ptr<ShopRepository> inner,
                                                   std::function<void(const Shop &)> saved)
    : m_inner(std::move(inner))
    , m_saved(std::move(saved))
{
}

QCoro::Task<Shop> PublishingShopRepository::getCurrentStore()
{
    co_return co_await m_inner->getCurrentStore();
}

QCoro::Task<Shop> PublishingShopRepository::getPublicStore(int shopNumber)
{
    co_return co_await m_inner->getPublicStore(shopNumber);
}

QCoro::Task<Shop> PublishingShopRepository::updateShopData(Shop shop, bool saveNumberCircle)
{
    // Kept alive by the call: the page may close while the save runs.
    const std::shared_ptr<ShopRepository> inner = m_inner;
    const std::function<void(const Shop &)> saved = m_saved;
    Shop stored = co_await inner->updateShopData(std::move(shop), saveNumberCircle);
    if (saved)
        saved(stored);
    co_return stored;
}

QCoro::Task<QString> PublishingShopRepository::uploadShopLogo(QByteArray bytes)
{
    co_return co_await m_inner->uploadShopLogo(std::move(bytes));
}

QCoro::Task<QString> PublishingShopRepository::uploadShopPdf(QByteArray bytes)
{
    co_return co_await m_inner->uploadShopPdf(std::move(bytes));
}

QCoro::Task<QString> PublishingShopRepository::uploadShopAdditionalPdf(QByteArray bytes)
{
    co_return co_await m_inner->uploadShopAdditionalPdf(std::move(bytes));
}

QCoro::Task<AvailableVersion> PublishingShopRepository::getMostCurrentVersion()
{
    co_return co_await m_inner->getMostCurrentVersion();
}

QCoro::Task<QList<User>> PublishingShopRepository::listUsers()
{
    co_return co_await m_inner->listUsers();
}

TopicStream *PublishingShopRepository::store()
{
    return m_inner->store();
}

QCoro::Task<void> PublishingShopRepository::cancelSubscription()
{
    co_await m_inner->cancelSubscription();
}

} // namespace settings
