#pragma once

// Measures how long the UI thread keeps its event loop from running, as a person feels it: a helper
// thread posts a probe to the UI thread every few milliseconds and the probe notes how late it ran.
// One probe is in flight at a time, so a stall shows as one long wait, not as many queued ones.
// Unlike a zero timer on the UI thread it costs that thread nothing while it is idle.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include <QElapsedTimer>
#include <QObject>

class EventLoopLatencyProbe {
public:
    explicit EventLoopLatencyProbe(std::chrono::milliseconds interval = std::chrono::milliseconds(2))
        : m_interval(interval)
        , m_receiver(std::make_unique<QObject>())
    {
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

    void reset() { m_longestNs = 0; }
    // The longest wait of a probe since the last reset, in milliseconds.
    double longestMs() const { return double(m_longestNs.load()) / 1e6; }

private:
    void post()
    {
        while (!m_stop) {
            if (!m_inFlight.exchange(true)) {
                const qint64 sent = m_clock.nsecsElapsed();
                QMetaObject::invokeMethod(
                    m_receiver.get(),
                    [this, sent] {
                        const qint64 waited = m_clock.nsecsElapsed() - sent;
                        qint64 longest = m_longestNs.load();
                        while (waited > longest && !m_longestNs.compare_exchange_weak(longest, waited)) {
                        }
                        m_inFlight = false;
                    },
                    Qt::QueuedConnection);
            }
            std::this_thread::sleep_for(m_interval);
        }
    }

    std::chrono::milliseconds m_interval;
    std::unique_ptr<QObject> m_receiver; // lives on the UI thread
    QElapsedTimer m_clock;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_inFlight{false};
    std::atomic<qint64> m_longestNs{0};
    std::thread m_thread;
};
