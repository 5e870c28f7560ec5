#include <sodium.h>

#include "cash_register_repository/device_signing.h"

static_assert(deviceSeedBytes == crypto_sign_SEEDBYTES && devicePublicKeyBytes == crypto_sign_PUBLICKEYBYTES &&
              deviceSignatureBytes == crypto_sign_BYTES);

namespace {

// libsodium wants one initialisation before first use; it is safe to call again.
bool sodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// The full signing key libsodium works with: seed followed by public key, wiped when it goes.
class SecretKey {
public:
    explicit SecretKey(const unsigned char *seed) { crypto_sign_seed_keypair(m_publicKey, m_bytes, seed); }
    ~SecretKey() { sodium_memzero(m_bytes, sizeof m_bytes); }
    SecretKey(const SecretKey &) = delete;
    SecretKey &operator=(const SecretKey &) = delete;

    const unsigned char *bytes() const { return m_bytes; }
    const unsigned char *publicKey() const { return m_publicKey; }

private:
    unsigned char m_bytes[crypto_sign_SECRETKEYBYTES];
    unsigned char m_publicKey[crypto_sign_PUBLICKEYBYTES];
};

} // namespace

extern "C" Q_DECL_EXPORT bool morvantisDeviceKeyPair(QByteArray &seed, QByteArray &publicKey)
{
    if (!sodiumReady())
        return false;
    seed.resize(crypto_sign_SEEDBYTES);
    randombytes_buf(seed.data(), size_t(seed.size()));
    const SecretKey secret(reinterpret_cast<const unsigned char *>(seed.constData()));
    publicKey = QByteArray(reinterpret_cast<const char *>(secret.publicKey()), crypto_sign_PUBLICKEYBYTES);
    return true;
}

extern "C" Q_DECL_EXPORT bool morvantisDeviceSign(const QByteArray &seed, const QByteArray &message,
                                                  QByteArray &signature)
{
    if (!sodiumReady())
        return false;
    const SecretKey secret(reinterpret_cast<const unsigned char *>(seed.constData()));
    signature.resize(crypto_sign_BYTES);
    crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char *>(message.constData()),
                         static_cast<unsigned long long>(message.size()), secret.bytes());
    return true;
}
