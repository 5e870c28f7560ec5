#include "core/storage/keychain_key_store.h"

#include <memory>

#include <QCoro/QCoroSignal>
#include <qt6keychain/keychain.h>

namespace {

struct JobDeleter {
    void operator()(QKeychain::Job *job) const { job->deleteLater(); }
};

template <typename JobType> std::unique_ptr<JobType, JobDeleter> makeJob(const QString &service, const QString &key)
{
    std::unique_ptr<JobType, JobDeleter> job(new JobType(service));
    // The job is ours to delete once its result has been read, and a keyring that is missing must
    // be an error, never a file in the settings folder.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// Starts the job and waits until it reports. Some back ends report inside start() already (a desktop
// without a keyring), before an awaiter could listen, so that case is caught by a plain connection.
QCoro::Task<void> runJob(QKeychain::Job *job)
{
    bool finished = false;
    const QMetaObject::Connection early =
        QObject::connect(job, &QKeychain::Job::finished, job, [&finished] { finished = true; });
    job->start();
    if (!finished)
        co_await qCoro(job, &QKeychain::Job::finished);
    QObject::disconnect(early);
}

[[noreturn]] void failKeychain(const QString &operation, const QString &key, const QKeychain::Job &job)
{
    throw SecureKeyStoreError(
        QStringLiteral("Secure key store could not %1 %2: %3").arg(operation, key, job.errorString()).toStdString());
}

} // namespace

KeychainKeyStore::KeychainKeyStore(QString service)
    : m_service(std::move(service))
{
}

QCoro::Task<std::optional<QString>> KeychainKeyStore::read(QString key)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(m_service, key);
    co_await runJob(job.get());
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        failKeychain(QStringLiteral("read"), key, *job);
    co_return job->textData();
}

QCoro::Task<void> KeychainKeyStore::write(QString key, QString value)
{
    auto job = makeJob<QKeychain::WritePasswordJob>(m_service, key);
    job->setTextData(value);
    co_await runJob(job.get());
    if (job->error() != QKeychain::NoError)
        failKeychain(QStringLiteral("write"), key, *job);
}

QCoro::Task<void> KeychainKeyStore::remove(QString key)
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(m_service, key);
    co_await runJob(job.get());
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        failKeychain(QStringLiteral("delete"), key, *job);
}
