#include "cash_register_repository/device_keys.h"

#include <sodium.h>

#include <QByteArray>

#include "core/storage/secure_key_store.h"

namespace {

// A stored key that does not decode: only a new registration gives the workstation a working pair.
QString damagedKeyText()
{
    return QStringLiteral("Der gespeicherte Schlüssel der Kasse ist beschädigt. Registrieren Sie diesen Arbeitsplatz "
                          "erneut als Kasse.");
}

// libsodium wants one initialisation before first use; it is safe to call again.
void deviceKeysInitSodium()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw DeviceKeysError("libsodium could not be initialised",
                              QStringLiteral("Die Verschlüsselung der Kasse konnte nicht gestartet werden"));
}

// The full signing key libsodium works with: seed followed by public key, wiped when it goes.
class DeviceKeysSecretKey {
public:
    explicit DeviceKeysSecretKey(const QByteArray &seed)
    {
        unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
        crypto_sign_seed_keypair(publicKey, m_bytes, reinterpret_cast<const unsigned char *>(seed.constData()));
    }
    ~DeviceKeysSecretKey() { sodium_memzero(m_bytes, sizeof m_bytes); }
    DeviceKeysSecretKey(const DeviceKeysSecretKey &) = delete;
    DeviceKeysSecretKey &operator=(const DeviceKeysSecretKey &) = delete;

    const unsigned char *bytes() const { return m_bytes; }

private:
    unsigned char m_bytes[crypto_sign_SECRETKEYBYTES];
};

} // namespace

QString DeviceKeys::encode(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding));
}

QByteArray DeviceKeys::decode(const QString &text)
{
    const QByteArray::FromBase64Result result = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!result || text.isEmpty())
        throw DeviceKeysError("Device key is not valid Base64", damagedKeyText());
    return result.decoded;
}

NewDeviceKeys DeviceKeys::generateKeyPair()
{
    deviceKeysInitSodium();
    QByteArray seed(crypto_sign_SEEDBYTES, Qt::Uninitialized);
    randombytes_buf(seed.data(), size_t(seed.size()));
    QByteArray publicKey(crypto_sign_PUBLICKEYBYTES, Qt::Uninitialized);
    const DeviceKeysSecretKey secret(seed);
    std::copy_n(secret.bytes() + crypto_sign_SEEDBYTES, crypto_sign_PUBLICKEYBYTES, publicKey.data());
    NewDeviceKeys keys{encode(publicKey), encode(seed)};
    sodium_memzero(seed.data(), size_t(seed.size()));
    return keys;
}

QCoro::Task<QString> DeviceKeys::storeKeyPair(NewDeviceKeys keys)
{
    const std::shared_ptr<SecureKeyStore> store = secureKeyStore();
    co_await store->write(publicKeyEntry, keys.publicKey);
    co_await store->write(privateKeyEntry, keys.privateKey);
    const std::optional<QString> storedPublic = co_await store->read(publicKeyEntry);
    const std::optional<QString> storedPrivate = co_await store->read(privateKeyEntry);
    if (!storedPublic || !storedPrivate)
        throw DeviceKeysError("Keypair konnte nicht gespeichert werden",
                              QStringLiteral("Das Schlüsselpaar der Kasse konnte nicht gespeichert werden"));
    co_return *storedPublic;
}

QCoro::Task<QString> DeviceKeys::createPublicKey()
{
    co_return co_await storeKeyPair(generateKeyPair());
}

QCoro::Task<QString> DeviceKeys::signToBase64Url(QString text)
{
    const std::shared_ptr<SecureKeyStore> store = secureKeyStore();
    const std::optional<QString> privateText = co_await store->read(privateKeyEntry);
    const std::optional<QString> publicText = co_await store->read(publicKeyEntry);
    if (!privateText || !publicText)
        throw DeviceKeysError("Device keypair not initialized",
                              QStringLiteral("Dieser Arbeitsplatz ist nicht als Kasse registriert"));
    QByteArray seed = decode(*privateText);
    const QByteArray publicKey = decode(*publicText);
    if (seed.size() != crypto_sign_SEEDBYTES || publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        throw DeviceKeysError("Device key has the wrong length", damagedKeyText());
    deviceKeysInitSodium();
    const DeviceKeysSecretKey secret(seed);
    sodium_memzero(seed.data(), size_t(seed.size()));
    const QByteArray message = text.toUtf8();
    QByteArray signature(crypto_sign_BYTES, Qt::Uninitialized);
    crypto_sign_detached(reinterpret_cast<unsigned char *>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char *>(message.constData()),
                         static_cast<unsigned long long>(message.size()), secret.bytes());
    co_return encode(signature);
}

QCoro::Task<bool> DeviceKeys::checkPosAvailable()
{
    const std::shared_ptr<SecureKeyStore> store = secureKeyStore();
    const bool hasPublic = (co_await store->read(publicKeyEntry)).has_value();
    const bool hasPrivate = (co_await store->read(privateKeyEntry)).has_value();
    co_return hasPublic &&hasPrivate;
}

QCoro::Task<void> DeviceKeys::removeDeviceKeys()
{
    const std::shared_ptr<SecureKeyStore> store = secureKeyStore();
    co_await store->remove(publicKeyEntry);
    co_await store->remove(privateKeyEntry);
}
