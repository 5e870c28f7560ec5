#include "support/api_test_environment.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include "api_repository/api_web_socket_client.h"
#include "api_repository/express_api_repository.h"
#include "core/logging/logger.h"
#include "core/storage/in_memory_key_store.h"
#include "core/utils/file_helpers.h"

ApiTestEnvironment::ApiTestEnvironment(BackendThread thread)
    : m_keyStore(std::make_shared<InMemoryKeyStore>())
{
    if (thread == BackendThread::own) {
        m_backendThread = std::make_unique<QThread>();
        m_backendThread->setObjectName(QStringLiteral("testBackend"));
        m_backendContext = new QObject;
        m_backendContext->moveToThread(m_backendThread.get());
        m_backendThread->start();
        // The server's sockets belong to the thread that creates them.
        QMetaObject::invokeMethod(
            m_backendContext, [this] { m_backend = std::make_unique<TestBackend>(); }, Qt::BlockingQueuedConnection);
    } else {
        m_backend = std::make_unique<TestBackend>();
    }
    setSecureKeyStore(m_keyStore);
    QDir(m_folders.path()).mkpath(QStringLiteral("downloads"));
    QDir(m_folders.path()).mkpath(QStringLiteral("tmp"));
    setDownloadsFolderOverride(downloadsFolder());
    setTemporaryFolderOverride(temporaryFolder());
    logger().flush();
    logger().setFilePath(m_folders.filePath(QStringLiteral("morvantis_logs.log")));
    ExpressApiRepository::resetForTests(m_backend->baseUrl());
    ApiWebSocketClient::setReconnectDelays(std::chrono::milliseconds(20), std::chrono::milliseconds(160));
}

ApiTestEnvironment::~ApiTestEnvironment()
{
    // The backend goes first: held answers fail, so no request waits on a client that is gone.
    if (m_backendThread) {
        QMetaObject::invokeMethod(
            m_backendContext,
            [this] {
                m_backend.reset();
                delete m_backendContext;
            },
            Qt::BlockingQueuedConnection);
        m_backendThread->quit();
        m_backendThread->wait();
    } else {
        m_backend.reset();
    }
    logger().flush();
    setDownloadsFolderOverride(std::nullopt);
    setTemporaryFolderOverride(std::nullopt);
    ApiWebSocketClient::setReconnectDelays(std::chrono::seconds(1), std::chrono::seconds(30));
}

void ApiTestEnvironment::onBackendThread(const std::function<void(TestBackend &)> &work)
{
    if (!m_backendThread) {
        work(*m_backend);
        return;
    }
    QMetaObject::invokeMethod(
        m_backendContext, [&] { work(*m_backend); }, Qt::BlockingQueuedConnection);
}

std::shared_ptr<ExpressApiRepository> ApiTestEnvironment::api() const
{
    return ExpressApiRepository::instance();
}

TestBackend::Tokens ApiTestEnvironment::signIn(const QString &email)
{
    if (!m_backend->record(QStringLiteral("users"), email)) {
        m_backend->addUser({{"email", email.toStdString()},
                            {"first_name", "Lena"},
                            {"last_name", "Brandt"},
                            {"admin", true},
                            {"branch_number", 1}},
                           QStringLiteral("geheim"));
    }
    const TestBackend::Tokens tokens = m_backend->issueTokens(email);
    storeTokens(tokens.accessToken, tokens.refreshToken);
    return tokens;
}

void ApiTestEnvironment::storeTokens(const QString &accessToken, const QString &refreshToken)
{
    // Straight into the store: a test's own setup is no AppStorage use and writes no log line.
    QCoro::waitFor(m_keyStore->write(AppStorage::accessTokenKey, accessToken));
    QCoro::waitFor(m_keyStore->write(AppStorage::refreshTokenKey, refreshToken));
}

std::optional<QString> ApiTestEnvironment::storedAccessToken() const
{
    const QMap<QString, QString> values = m_keyStore->values();
    return values.contains(AppStorage::accessTokenKey) ? std::optional(values.value(AppStorage::accessTokenKey))
                                                       : std::nullopt;
}

std::optional<QString> ApiTestEnvironment::storedRefreshToken() const
{
    const QMap<QString, QString> values = m_keyStore->values();
    return values.contains(AppStorage::refreshTokenKey) ? std::optional(values.value(AppStorage::refreshTokenKey))
                                                        : std::nullopt;
}

QString ApiTestEnvironment::logText() const
{
    logger().flush();
    QFile file(logger().filePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}
