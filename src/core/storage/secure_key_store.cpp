#include "core/storage/secure_key_store.h"

#include "core/storage/in_memory_key_store.h"
#include "core/storage/keychain_key_store.h"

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
        if (qEnvironmentVariableIsSet("MORVANTIS_TEST"))
            store = std::make_shared<InMemoryKeyStore>();
        else
            store = std::make_shared<KeychainKeyStore>();
    }
    return store;
}
