#pragma once

#include <chrono>
#include <exception>
#include <stdexcept>

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include "support/release_gate.h"

// The scripted side of an in-memory fake repository: records every call in order, and lets a test make
// a method fail or wait until released. A call that is neither completes on a later turn of the event
// loop, as a request would, so the states of concurrent handlers interleave as they do in the program.
//
// Calls are named by their first word: "loadStatisticDocument 2023" is scripted as
// "loadStatisticDocument".
class CallScript : public QObject {
    Q_OBJECT

public:
    QStringList calls;

    template <typename Error> void failWith(const QString &method, Error error)
    {
        m_failures.insert(method, std::make_exception_ptr(std::move(error)));
    }
    void succeed(const QString &method) { m_failures.remove(method); }

    // Calls of `method` made from now on wait until `release`.
    void stall(const QString &method) { m_stalled.insert(method); }
    // Later calls complete again; the ones waiting go on waiting.
    void resume(const QString &method) { m_stalled.remove(method); }
    // Lets the waiting calls of `method` (all methods when empty) go on, on a later turn of the event loop.
    // A call still waiting when the script goes fails.
    void release(const QString &method = {})
    {
        if (method.isEmpty())
            m_stalled.clear();
        else
            m_stalled.remove(method);
        m_held.release(method);
    }
    int waitingCount() const { return m_held.waitingCount(); }

    QCoro::Task<void> step(QString call)
    {
        calls << call;
        const QString method = call.section(u' ', 0, 0);
        if (m_stalled.contains(method)) {
            ReleaseGate::Wait held = m_held.wait(method);
            co_await held;
        } else {
            // The test may end, and its script go, before this turn comes.
            const QPointer<CallScript> self(this);
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            if (!self)
                throw std::runtime_error("The test's call script ended before the call completed");
        }
        if (const std::exception_ptr failure = m_failures.value(method))
            std::rethrow_exception(failure);
    }

private:
    QMap<QString, std::exception_ptr> m_failures;
    QSet<QString> m_stalled;
    ReleaseGate m_held;
};
