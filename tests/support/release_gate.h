#pragma once

#include <coroutine>
#include <stdexcept>
#include <utility>

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

// Holds calls of a test double back until the test releases them, as a backend holds an answer. A
// released call goes on at a later turn of the event loop; a call still held when the gate goes fails,
// as a request does when its connection closes; left waiting, its caller's frames would never be freed.
class ReleaseGate : public QObject {
    struct Waiter {
        QString key;
        std::coroutine_handle<> handle{};
        bool released = false;
        bool ended = false;
    };

public:
    ReleaseGate() = default;
    ReleaseGate(const ReleaseGate &) = delete;
    ReleaseGate &operator=(const ReleaseGate &) = delete;

    ~ReleaseGate() override
    {
        const QList<Waiter *> waiting = std::exchange(m_waiters, {});
        for (Waiter *waiter : waiting) {
            waiter->ended = true;
            waiter->handle.resume();
        }
    }

    // Awaitable: parks the calling coroutine under `key` until `release`. Keep it in a named local: a
    // temporary of an awaited expression that throws is destroyed twice by GCC 12.
    class Wait {
    public:
        Wait(ReleaseGate *gate, QString key)
            : m_gate(gate)
            , m_waiter{std::move(key)}
        {
        }
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle)
        {
            m_waiter.handle = handle;
            m_gate->m_waiters.append(&m_waiter);
        }
        void await_resume() const
        {
            if (m_waiter.ended)
                throw std::runtime_error("The test double ended before the call was released");
        }

    private:
        ReleaseGate *m_gate;
        Waiter m_waiter;
    };

    Wait wait(QString key = {}) { return Wait(this, std::move(key)); }

    // Lets the held calls under `key` (all when empty) go on, on a later turn of the event loop.
    void release(const QString &key = {})
    {
        for (Waiter *waiter : std::as_const(m_waiters)) {
            if (key.isEmpty() || waiter->key == key)
                waiter->released = true;
        }
        QMetaObject::invokeMethod(this, &ReleaseGate::resumeReleased, Qt::QueuedConnection);
    }

    int waitingCount() const { return int(m_waiters.size()); }

private:
    void resumeReleased()
    {
        QList<Waiter *> going;
        for (auto it = m_waiters.begin(); it != m_waiters.end();) {
            if ((*it)->released) {
                going.append(*it);
                it = m_waiters.erase(it);
            } else {
                ++it;
            }
        }
        // A resumed call may end the gate's owner; the calls after it then fail as at its end.
        const QPointer<ReleaseGate> self(this);
        for (Waiter *waiter : going) {
            waiter->ended = !self;
            waiter->handle.resume();
        }
    }

    QList<Waiter *> m_waiters;
};
