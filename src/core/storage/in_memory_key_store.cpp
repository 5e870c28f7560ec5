#include "core/storage/in_memory_key_store.h"

void InMemoryKeyStore::throwIfFailing(const QString &key) const
{
    if (m_failure)
        throw SecureKeyStoreError(
            QStringLiteral("Secure key store failed for %1: %2").arg(key, *m_failure).toStdString());
}

QCoro::Task<std::optional<QString>> InMemoryKeyStore::read(QString key)
{
    throwIfFailing(key);
    const auto found = m_values.constFind(key);
    if (found == m_values.constEnd())
        co_return std::nullopt;
    co_return *found;
}

QCoro::Task<void> InMemoryKeyStore::write(QString key, QString value)
{
    throwIfFailing(key);
    m_values.insert(key, value);
    co_return;
}

QCoro::Task<void> InMemoryKeyStore::remove(QString key)
{
    throwIfFailing(key);
    m_values.remove(key);
    co_return;
}
