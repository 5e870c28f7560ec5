/*
 * Creates, stores, reads and deletes the till's key pair, and signs text with it. generateKeyPair
 * gets raw bytes from the signing module and returns them as Base64 text, which storeKeyPair puts
 * into the secure key store as two entries. signToBase64Url goes the other way: it reads both
 * entries, decodes them and passes the seed to the module. A pair must therefore be stored before
 * anything can be signed.
 */
#include "cash_register_repository/device_keys.h"

#include <QByteArray>

#include "cash_register_repository/device_signing.h"
#include "core/modules/module_loader.h"
#include "core/storage/secure_key_store.h"

namespace {

// A stored key that does not decode: only a new registration gives the workstation a working pair.
QString damagedKeyText()
{
    return QStringLiteral("Der gespeicherte Schlüssel der Kasse ist beschädigt. Registrieren Sie diesen Arbeitsplatz "
                          "erneut als Kasse.");
}

// Never returns: callers place it behind a failed module call and rely on the throw to keep them
// from encoding unfilled buffers.
void signingUnavailable()
{
    throw DeviceKeysError("libsodium could not be initialised",
                          QStringLiteral("Die Verschlüsselung der Kasse konnte nicht gestartet werden"));
}

// The signing module's function `symbol`; a module that cannot be loaded is an error of the till's
// keys, with the loader's text.
template <typename Function> Function *signingFunction(const char *symbol)
{
    // Translates the loader's error so that callers of key operations meet a DeviceKeysError for a
    // missing module too.
    try {
        return moduleFunction<Function>(deviceSigningModule, symbol);
    } catch (const ModuleUnavailable &unavailable) {
        throw DeviceKeysError(unavailable.what(), unavailable.shown());
    }
}

// Overwrites key material in a way the compiler may not leave out as a dead store.
void wipe(QByteArray &bytes)
{
    // data() detaches a shared array, so the zeros reach the key bytes only if no other QByteArray
    // shares them.
    volatile char *data = bytes.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        data[i] = 0;
}

} // namespace

QString DeviceKeys::encode(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding));
}

QByteArray DeviceKeys::decode(const QString &text)
{
    // Without the abort option Qt skips illegal characters, and a damaged entry would decode to
    // different bytes instead of failing.
    const QByteArray::FromBase64Result result = QByteArray::fromBase64Encoding(
        text.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    // Empty text counts as valid Base64 and decodes to no bytes, so it needs its own test.
    if (!result || text.isEmpty())
        throw DeviceKeysError("Device key is not valid Base64", damagedKeyText());
    return result.decoded;
}

NewDeviceKeys DeviceKeys::generateKeyPair()
{
    QByteArray seed;
    QByteArray publicKey;
    if (!signingFunction<DeviceKeyPairFunction>(deviceKeyPairSymbol)(seed, publicKey))
        signingUnavailable();
    NewDeviceKeys keys{encode(publicKey), encode(seed)};
    // The encoded text is a separate copy, so clearing the raw seed leaves the returned pair
    // intact.
    wipe(seed);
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
    // Looked up before decoding, so a module that cannot be loaded throws while no raw seed is in
    // memory yet.
    DeviceSignFunction *sign = signingFunction<DeviceSignFunction>(deviceSignSymbol);
    QByteArray seed = decode(*privateText);
    const QByteArray publicKey = decode(*publicText);
    // Valid Base64 can still have the wrong size: a 16-byte entry passes decode and is refused
    // here, because the module expects a 32-byte seed.
    if (seed.size() != deviceSeedBytes || publicKey.size() != devicePublicKeyBytes) {
        wipe(seed);
        throw DeviceKeysError("Device key has the wrong length", damagedKeyText());
    }
    QByteArray signature;
    const bool done = sign(seed, text.toUtf8(), signature);
    wipe(seed);
    if (!done)
        signingUnavailable();
    co_return encode(signature);
}

QCoro::Task<bool> DeviceKeys::checkPosAvailable()
{
    const std::shared_ptr<SecureKeyStore> store = secureKeyStore();
    // Half a pair counts as none, matching signToBase64Url, which needs both entries.
    const bool hasPublic = (co_await store->read(publicKeyEntry)).has_value();
    const bool hasPrivate = (co_await store->read(privateKeyEntry)).has_value();
    co_return hasPublic &&hasPrivate;
}

QCoro::Task<void> DeviceKeys::removeDeviceKeys()
{
    const std::shared_ptr<SecureKeyStore> store = secureKeyStore();
    // Once this entry is gone, signing is refused even if the second removal fails.
    co_await store->remove(publicKeyEntry);
    co_await store->remove(privateKeyEntry);
}
