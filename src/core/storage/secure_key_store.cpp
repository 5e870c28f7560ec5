#include "core/storage/secure_key_store.h"

#include "core/storage/in_memory_key_store.h"
#include "core/storage/keychain_key_store.h"

SecureKeyStoreError::SecureKeyStoreError(const std::string &logged)
    : ShownError(logged, QStringLiteral("Der sichere Schlüsselspeicher des Systems ist nicht verfügbar"))
{
}

SecureKeyStoreError::SecureKeyStoreError(const std::string &logged, QString shown)
    : ShownError(logged, std::move(shown))
{
}

namespace {

std::shared_ptr<SecureKeyStore> &installedStore()
{
    static std::shared_ptr<SecureKeyStore> store;
    return store;
}

} // namespace

void setSecureKeyStore(std::shared_ptr<SecureKeyStore> store)
{
    installedStore() = std::move(store);
}

std::shared_ptr<SecureKeyStore> secureKeyStore()
{
    std::shared_ptr<SecureKeyStore> &store = installedStore();
    if (!store) {
        // Tests, and demo runs on a desktop without a key store, keep the tokens in memory for the
        // life of the process only: never in a file.
        if (qEnvironmentVariableIsSet("MORVANTIS_TEST") || qEnvironmentVariableIsSet("MORVANTIS_MEMORY_KEY_STORE"))
            store = std::make_shared<InMemoryKeyStore>();
        else
            store = std::make_shared<KeychainKeyStore>();
    }
    return store;
}
