#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QString>

#include "core/utils/shown_error.h"

// The platform's secure key store, behind an interface so tests use memory instead of the desktop
// keyring. Implementations never fall back to a plain-text file.
class SecureKeyStore {
public:
    virtual ~SecureKeyStore() = default;
    // None when nothing is stored under the key.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    // Removing an absent key is not an error.
    virtual QCoro::Task<void> remove(QString key) = 0;
};

// The key store refused or failed an operation. The logged text names the key and the store's reason,
// never a value; the worker reads in German that the system's key store failed.
class SecureKeyStoreError : public ShownError {
public:
    explicit SecureKeyStoreError(const std::string &logged);
    // A failure that already says in German what the worker should know.
    SecureKeyStoreError(const std::string &logged, QString shown);
};

// Installs the store every AppStorage value works on. Without a call, the desktop keyring is used,
// or memory when the environment variable MORVANTIS_TEST is set (test runs never touch the keyring).
void setSecureKeyStore(std::shared_ptr<SecureKeyStore> store);
std::shared_ptr<SecureKeyStore> secureKeyStore();
