#pragma once

#include <memory>

#include <QString>
#include <QTemporaryDir>

#include "support/test_backend.h"

class ExpressApiRepository;
class InMemoryKeyStore;

// What a client or repository test needs, fresh per test: a backend on 127.0.0.1, the process-wide
// client pointed at it, an in-memory key store, a log file of its own, temporary and Downloads
// folders of its own, and reconnect delays short enough not to slow the test down.
//
//     void init() { m_env = std::make_unique<ApiTestEnvironment>(); m_env->signIn(); }
//     void cleanup() { m_env.reset(); }
class ApiTestEnvironment {
public:
    ApiTestEnvironment();
    ~ApiTestEnvironment();

    TestBackend &backend() { return *m_backend; }
    std::shared_ptr<ExpressApiRepository> api() const;
    InMemoryKeyStore &keyStore() { return *m_keyStore; }

    // Stores tokens for `email` as a sign-in would, without a request; adds a user record and an
    // account with the password "geheim" when the backend does not know the e-mail yet.
    TestBackend::Tokens signIn(const QString &email = QStringLiteral("werkstatt@example.de"));
    void storeTokens(const QString &accessToken, const QString &refreshToken);
    std::optional<QString> storedAccessToken() const;
    std::optional<QString> storedRefreshToken() const;

    // The log written so far (flushed first).
    QString logText() const;
    QString downloadsFolder() const { return m_folders.filePath(QStringLiteral("downloads")); }
    QString temporaryFolder() const { return m_folders.filePath(QStringLiteral("tmp")); }

private:
    QTemporaryDir m_folders;
    std::shared_ptr<InMemoryKeyStore> m_keyStore;
    std::unique_ptr<TestBackend> m_backend;
};
