#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

// The platform's secure key store, behind an interface so tests use memory instead of the desktop
// keyring. Implementations never fall back to a plain-text file.
class SecureKeyStore {
public:
    virtual ~SecureKeyStore() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    virtual QCoro::Task<void> remove(QString key) = 0;
};

// Held in memory only; used by tests and by the test backend's demo run.
class InMemoryKeyStore;

// Installs the store every AppStorage value works on. The default is the desktop keyring.
void setSecureKeyStore(std::shared_ptr<SecureKeyStore> store);
std::shared_ptr<SecureKeyStore> secureKeyStore();
