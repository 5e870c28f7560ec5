#pragma once

#include "core/storage/secure_key_store.h"

// The desktop's keyring (Secret Service, Windows Credential Manager, macOS Keychain) through
// QtKeychain. Values are kept under the service name; there is no plain-text fallback, so a desktop
// without a keyring makes every operation fail with SecureKeyStoreError.
class KeychainKeyStore : public SecureKeyStore {
public:
    explicit KeychainKeyStore(QString service = QStringLiteral("Morvantis"));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

private:
    QString m_service;
};
