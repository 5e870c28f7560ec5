#include "core/storage/app_storage.h"

#include <QLocale>

#include "core/logging/logger.h"
#include "core/storage/secure_key_store.h"
#include "core/utils/deadline.h"

// The store is fetched per call so that a store installed later (tests) is used by every instance.

QCoro::Task<std::optional<QString>> AppStorage::read(QString key) const
{
    const std::shared_ptr<SecureKeyStore> store = secureKeyStore();
    std::optional<QString> value = co_await store->read(key);
    logger().info(QStringLiteral("read ") + key + QStringLiteral(" from storage"));
    co_return value;
}

QCoro::Task<std::optional<QString>> AppStorage::readWithin(QString key, std::chrono::milliseconds limit) const
{
    const std::shared_ptr<SecureKeyStore> store = secureKeyStore();
    const auto late = [key, limit] {
        const QString seconds = QLocale(QLocale::German).toString(double(limit.count()) / 1000.0);
        const QString text = QStringLiteral("Der Schlüsselbund des Systems hat nach %1 Sekunden nicht "
                                            "geantwortet (%2 nicht gelesen).")
                                 .arg(seconds, key);
        return SecureKeyStoreError(text.toStdString(), text);
    };
    // Named before the co_await: GCC 12 may destroy the temporaries of an awaited expression twice, and
    // this one throws when the store is late.
    QCoro::Task<std::optional<QString>> reading = withDeadline(store->read(key), limit, late);
    std::optional<QString> value = co_await std::move(reading);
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
