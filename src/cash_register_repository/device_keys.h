#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include "core/utils/shown_error.h"

// "Device keypair not initialized", "Keypair konnte nicht gespeichert werden", or a stored entry that
// does not decode; the worker reads each in German (shown()). Errors of the key store itself
// (SecureKeyStoreError) pass unchanged.
class DeviceKeysError : public ShownError {
public:
    using ShownError::ShownError;
};

// A key pair made but not stored yet: registration keeps it only once the backend accepted the public
// key, so a refused registration leaves the workstation's working pair in place. Never logged.
struct NewDeviceKeys {
    QString publicKey;  // 32 bytes, URL-safe Base64 with padding (44 characters)
    QString privateKey; // the 32-byte Ed25519 seed, encoded the same way
};

// The workstation's Ed25519 key pair in the secure key store (never in the preferences). Only the
// public key leaves the workstation. Key material is never logged or shown.
class DeviceKeys {
public:
    static inline const QString privateKeyEntry = QStringLiteral("pos_priv_ed25519");
    static inline const QString publicKeyEntry = QStringLiteral("pos_pub_ed25519");

    // Makes a new pair from the system's secure random source and stores it at once, replacing any
    // pair stored before; returns the public key text.
    static QCoro::Task<QString> createPublicKey();
    static NewDeviceKeys generateKeyPair();
    // Writes the public, then the private entry and reads both back; throws "Keypair konnte nicht
    // gespeichert werden" when the store did not keep them. Returns the public key text.
    static QCoro::Task<QString> storeKeyPair(NewDeviceKeys keys);

    // The Ed25519 signature (RFC 8032) over the UTF-8 bytes of `text`, URL-safe Base64 with padding
    // (88 characters). Throws "Device keypair not initialized" when either entry is missing.
    static QCoro::Task<QString> signToBase64Url(QString text);
    // Both entries are stored, whatever their content.
    static QCoro::Task<bool> checkPosAvailable();
    // Deletes the public, then the private entry.
    static QCoro::Task<void> removeDeviceKeys();

    // URL-safe Base64 with "=" padding, as keys and signatures travel.
    static QString encode(const QByteArray &bytes);
    // Throws DeviceKeysError for text that is not such Base64.
    static QByteArray decode(const QString &text);
};
