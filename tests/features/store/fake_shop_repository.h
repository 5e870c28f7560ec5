/*
 * Answers shop calls from public fields that a test fills in, once the call has passed through the
 * script, and lets the test send topic events by hand. publishShop and store() share one stream,
 * so an event reaches whoever subscribed there.
 */
#pragma once

#include <stdexcept>

#include <QMap>

#include "api_repository/api_error.h"
#include "core/topics/topic_stream.h"
#include "shop_repository/shop_repository.h"
#include "support/call_script.h"

// An in-memory shop repository for state-holder tests; `script` records the calls and scripts
// failures and stalls.
class FakeShopRepository : public ShopRepository {
public:
    CallScript script;
    Shop currentStore;
    QMap<int, Shop> publicStores;
    AvailableVersion version;
    QList<User> users;

    void publishShop(const std::optional<Shop> &shop, const QString &event = QStringLiteral("update"))
    {
        // Without a shop the event keeps its name but carries an invalid QVariant.
        m_shops.publish({event, shop ? QVariant::fromValue(*shop) : QVariant()});
    }

    QCoro::Task<Shop> getCurrentStore() override
    {
        co_await script.step(QStringLiteral("getCurrentStore"));
        co_return Shop(currentStore); // a copy taken after the wait: the test may have changed it
    }
    QCoro::Task<Shop> getPublicStore(int shopNumber) override
    {
        const QString call = QStringLiteral("getPublicStore ") + QString::number(shopNumber);
        co_await script.step(call);
        // Looked up after the wait, so a shop inserted during a stall counts. Without this check
        // value() would return a default Shop for an unknown number.
        if (!publicStores.contains(shopNumber))
            throw NotFoundError(QStringLiteral("Shop not found"));
        co_return publicStores.value(shopNumber);
    }
    // Without a co_return or co_await this is a plain function, so the exception leaves the call
    // itself and no task is created.
    QCoro::Task<Shop> updateShopData(Shop, bool) override { unused(); }
    QCoro::Task<QString> uploadShopLogo(QByteArray) override { unused(); }
    QCoro::Task<QString> uploadShopPdf(QByteArray) override { unused(); }
    QCoro::Task<QString> uploadShopAdditionalPdf(QByteArray) override { unused(); }
    QCoro::Task<AvailableVersion> getMostCurrentVersion() override
    {
        co_await script.step(QStringLiteral("getMostCurrentVersion"));
        co_return AvailableVersion(version);
    }
    QCoro::Task<QList<User>> listUsers() override
    {
        co_await script.step(QStringLiteral("listUsers"));
        co_return QList<User>(users);
    }
    TopicStream *store() override
    {
        // Noted directly, as this function is no coroutine and cannot await a step.
        script.calls << QStringLiteral("store");
        return &m_shops;
    }
    QCoro::Task<void> cancelSubscription() override { co_await script.step(QStringLiteral("cancelSubscription")); }

private:
    [[noreturn]] static void unused() { throw std::logic_error("not used by the shop state"); }

    TopicStream m_shops;
};
