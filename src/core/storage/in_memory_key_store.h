#pragma once

#include <memory>

#include <QMap>

#include "core/storage/secure_key_store.h"

// A key store held in memory: the tests' store, and the store of runs that must leave the desktop
// keyring alone. Operations complete at once unless held (below).
class InMemoryKeyStore : public SecureKeyStore {
public:
    InMemoryKeyStore();
    ~InMemoryKeyStore() override;

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    // What is stored now, for assertions.
    QMap<QString, QString> values() const { return m_values; }

    // While set, every operation fails with SecureKeyStoreError carrying this reason.
    void setFailure(std::optional<QString> reason) { m_failure = std::move(reason); }

    // While held, operations wait without an answer, as a keyring service does that never replies;
    // releasing lets those waiting go on, a turn of the event loop later, as if they had just begun.
    // Operations still held when the store goes never end.
    void holdAnswers();
    void releaseAnswers();

private:
    QCoro::Task<void> waitWhileHeld();
    void throwIfFailing(const QString &key) const;

    QMap<QString, QString> m_values;
    std::optional<QString> m_failure;
    class AnswerGate;
    std::unique_ptr<AnswerGate> m_gate;
    bool m_held = false;
};
