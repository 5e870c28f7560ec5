#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// The workstation's session values (backend tokens, till session) in the secure key store. Every
// instance works on the same store. Log records name the key, never the value.
class AppStorage {
public:
    QCoro::Task<std::optional<QString>> read(QString key) const;
    QCoro::Task<void> write(QString key, QString value) const;
    QCoro::Task<void> remove(QString key) const;

    static inline const QString accessTokenKey = QStringLiteral("access_token");
    static inline const QString refreshTokenKey = QStringLiteral("refresh_token");
};
