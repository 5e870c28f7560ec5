#pragma once

// Measures how long the UI thread keeps its event loop from running, as a person feels it: a helper
// thread posts a probe to the UI thread every few milliseconds and the probe notes how late it ran.
// One probe is in flight at a time, so a stall shows as one long wait, not as many queued ones.
// Unlike a zero timer on the UI thread it costs that thread nothing while it is idle.
//
// Beside the wait it notes the CPU time the UI thread spent during it: on a busy machine the wait also
// holds the time other processes had the CPU, the UI thread's own CPU time only what the program did.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <pthread.h>
#include <thread>
#include <time.h>

#include <QElapsedTimer>
#include <QObject>

class EventLoopLatencyProbe {
public:
    explicit EventLoopLatencyProbe(std::chrono::milliseconds interval = std::chrono::milliseconds(2))
        : m_interval(interval)
        , m_receiver(std::make_unique<QObject>())
    {
        pthread_getcpuclockid(pthread_self(), &m_uiClock);
        m_clock.start();
        m_thread = std::thread([this] { post(); });
    }
    ~EventLoopLatencyProbe()
    {
        m_stop = true;
        m_thread.join();
        // Probes still queued are dropped with their receiver.
        m_receiver.reset();
    }
    EventLoopLatencyProbe(const EventLoopLatencyProbe &) = delete;
    EventLoopLatencyProbe &operator=(const EventLoopLatencyProbe &) = delete;

    void reset()
    {
        m_longestNs = 0;
        m_longestCpuNs = 0;
    }
    // The longest wait of a probe since the last reset, in milliseconds.
    double longestMs() const { return double(m_longestNs.load()) / 1e6; }
    // The most CPU time the UI thread spent while one probe waited, since the last reset, in milliseconds.
    double longestCpuMs() const { return double(m_longestCpuNs.load()) / 1e6; }

private:
    void post()
    {
        while (!m_stop) {
            if (!m_inFlight.exchange(true)) {
                const qint64 sent = m_clock.nsecsElapsed();
                const qint64 cpuAtSending = cpuNs(m_uiClock);
                QMetaObject::invokeMethod(
                    m_receiver.get(),
                    [this, sent, cpuAtSending] {
                        raise(m_longestNs, m_clock.nsecsElapsed() - sent);
                        raise(m_longestCpuNs, cpuNs(CLOCK_THREAD_CPUTIME_ID) - cpuAtSending);
                        m_inFlight = false;
                    },
                    Qt::QueuedConnection);
            }
            std::this_thread::sleep_for(m_interval);
        }
    }

    static qint64 cpuNs(clockid_t clock)
    {
        timespec spent{};
        clock_gettime(clock, &spent);
        return qint64(spent.tv_sec) * 1'000'000'000 + spent.tv_nsec;
    }

    static void raise(std::atomic<qint64> &longest, qint64 value)
    {
        qint64 known = longest.load();
        while (value > known && !longest.compare_exchange_weak(known, value)) {
        }
    }

    std::chrono::milliseconds m_interval;
    clockid_t m_uiClock{};
    std::unique_ptr<QObject> m_receiver; // lives on the UI thread
    QElapsedTimer m_clock;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_inFlight{false};
    std::atomic<qint64> m_longestNs{0};
    std::atomic<qint64> m_longestCpuNs{0};
    std::thread m_thread;
};
