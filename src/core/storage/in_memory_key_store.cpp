#include "core/storage/in_memory_key_store.h"

#include <utility>

#include <QCoro/QCoroSignal>

class InMemoryKeyStore::AnswerGate : public QObject {
    Q_OBJECT

Q_SIGNALS:
    void opened();
};

InMemoryKeyStore::InMemoryKeyStore()
    : m_gate(std::make_unique<AnswerGate>())
{
}

InMemoryKeyStore::~InMemoryKeyStore() = default;

void InMemoryKeyStore::holdAnswers()
{
    m_held = true;
}

void InMemoryKeyStore::releaseAnswers()
{
    if (!std::exchange(m_held, false))
        return;
    Q_EMIT m_gate->opened();
}

QCoro::Task<void> InMemoryKeyStore::waitWhileHeld()
{
    // Resumed a turn of the event loop after the release: the gate stays, so that turn comes.
    if (m_held)
        co_await qCoro(m_gate.get(), &AnswerGate::opened);
}

void InMemoryKeyStore::throwIfFailing(const QString &key) const
{
    if (m_failure)
        throw SecureKeyStoreError(
            QStringLiteral("Secure key store failed for %1: %2").arg(key, *m_failure).toStdString());
}

QCoro::Task<std::optional<QString>> InMemoryKeyStore::read(QString key)
{
    co_await waitWhileHeld();
    throwIfFailing(key);
    const auto found = m_values.constFind(key);
    if (found == m_values.constEnd())
        co_return std::nullopt;
    co_return *found;
}

QCoro::Task<void> InMemoryKeyStore::write(QString key, QString value)
{
    co_await waitWhileHeld();
    throwIfFailing(key);
    m_values.insert(key, value);
    co_return;
}

QCoro::Task<void> InMemoryKeyStore::remove(QString key)
{
    co_await waitWhileHeld();
    throwIfFailing(key);
    m_values.remove(key);
    co_return;
}

#include "in_memory_key_store.moc"
