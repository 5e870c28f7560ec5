#pragma once

#include <QMap>

#include "core/storage/secure_key_store.h"

// A key store held in memory: the tests' store, and the store of runs that must leave the desktop
// keyring alone. Operations complete at once.
class InMemoryKeyStore : public SecureKeyStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    // What is stored now, for assertions.
    QMap<QString, QString> values() const { return m_values; }

    // While set, every operation fails with SecureKeyStoreError carrying this reason.
    void setFailure(std::optional<QString> reason) { m_failure = std::move(reason); }

private:
    void throwIfFailing(const QString &key) const;

    QMap<QString, QString> m_values;
    std::optional<QString> m_failure;
};
