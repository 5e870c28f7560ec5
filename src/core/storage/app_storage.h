#pragma once

#include <chrono>
#include <optional>

#include <QCoro/QCoroTask>
#include <QString>

// The workstation's session values (backend tokens, till session) in the secure key store. Every
// instance works on the same store. Log records name the key, never the value. Failures of the key
// store (SecureKeyStoreError) reach the caller.
class AppStorage {
public:
    // None when nothing is stored under the key.
    QCoro::Task<std::optional<QString>> read(QString key) const;
    // As read, but fails with SecureKeyStoreError once `limit` has passed without an answer: a key
    // store that never replies would hold the caller for as long as the desktop's message bus lets a
    // call wait, about a minute. The read given up on runs on unheeded.
    QCoro::Task<std::optional<QString>> readWithin(QString key, std::chrono::milliseconds limit) const;
    QCoro::Task<void> write(QString key, QString value) const;
    // `delete` is a keyword; logs "deleted <key> from storage".
    QCoro::Task<void> remove(QString key) const;

    static inline const QString accessTokenKey = QStringLiteral("access_token");
    static inline const QString refreshTokenKey = QStringLiteral("refresh_token");
};
