#include "core/storage/app_storage.h"

#include "core/logging/logger.h"
#include "core/storage/secure_key_store.h"

// The store is fetched per call so that a store installed later (tests) is used by every instance.

QCoro::Task<std::optional<QString>> AppStorage::read(QString key) const
{
    const std::shared_ptr<SecureKeyStore> store = secureKeyStore();
    std::optional<QString> value = co_await store->read(key);
    logger().info(QStringLiteral("read ") + key + QStringLiteral(" from storage"));
    co_return value;
}

QCoro::Task<void> AppStorage::write(QString key, QString value) const
{
    const std::shared_ptr<SecureKeyStore> store = secureKeyStore();
    co_await store->write(key, std::move(value));
    logger().info(QStringLiteral("wrote ") + key + QStringLiteral(" to storage"));
}

QCoro::Task<void> AppStorage::remove(QString key) const
{
    const std::shared_ptr<SecureKeyStore> store = secureKeyStore();
    co_await store->remove(key);
    logger().info(QStringLiteral("deleted ") + key + QStringLiteral(" from storage"));
}
