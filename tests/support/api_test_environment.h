#pragma once

#include <functional>
#include <memory>

#include <QString>
#include <QTemporaryDir>

#include "support/test_backend.h"

class ExpressApiRepository;
class InMemoryKeyStore;
class QObject;
class QThread;

// Where the backend answers: on the test's thread (most tests, which read its log between steps), or
// on a thread of its own, so that a benchmark of the program's UI thread does not count the backend's
// work as the program's.
enum class BackendThread { test, own };

// What a client or repository test needs, fresh per test: a backend on 127.0.0.1, the process-wide
// client pointed at it, an in-memory key store, a log file of its own, temporary and Downloads
// folders of its own, and reconnect delays short enough not to slow the test down.
//
//     void init() { m_env = std::make_unique<ApiTestEnvironment>(); m_env->signIn(); }
//     void cleanup() { m_env.reset(); }
class ApiTestEnvironment {
public:
    explicit ApiTestEnvironment(BackendThread thread = BackendThread::test);
    ~ApiTestEnvironment();

    // On a backend of its own thread, only for seeding before the program sends requests; afterwards
    // use `onBackendThread`.
    TestBackend &backend() { return *m_backend; }
    // Runs `work` where the backend answers and waits for it.
    void onBackendThread(const std::function<void(TestBackend &)> &work);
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
    std::unique_ptr<QThread> m_backendThread;
    QObject *m_backendContext = nullptr; // lives on m_backendThread
    std::unique_ptr<TestBackend> m_backend;
};
