#pragma once

#include <QByteArray>

// What the signing module (signing_module/) does with libsodium: Ed25519 keys and signatures for the
// till. The till's workstations sign their fiscal requests; every other start of the program leaves
// libsodium unloaded.

inline constexpr char16_t deviceSigningModule[] = u"morvantis_signing_module";

// Sizes of an Ed25519 seed (the stored private key), public key and signature.
inline constexpr qsizetype deviceSeedBytes = 32;
inline constexpr qsizetype devicePublicKeyBytes = 32;
inline constexpr qsizetype deviceSignatureBytes = 64;

// A new pair from the system's secure random source: fills `seed` and `publicKey`. False when libsodium
// could not be initialised. The key material it held itself is wiped before it returns.
using DeviceKeyPairFunction = bool(QByteArray &seed, QByteArray &publicKey);
inline constexpr char deviceKeyPairSymbol[] = "morvantisDeviceKeyPair";

// The detached signature over `message` with the pair of `seed` (deviceSeedBytes long): fills
// `signature`. False when libsodium could not be initialised.
using DeviceSignFunction = bool(const QByteArray &seed, const QByteArray &message, QByteArray &signature);
inline constexpr char deviceSignSymbol[] = "morvantisDeviceSign";
