#pragma once

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <link.h>
#include <pthread.h>
#include <thread>
#include <unistd.h>
#include <utility>

#include <QAbstractEventDispatcher>
#include <QByteArray>
#include <QByteArrayList>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QMetaObject>
#include <QWindow>

// What a start cost, for the start-up benchmark (tests/startup), which compares the program with a bare
// Qt Widgets window built the same way. Header-only so that the bare window measures itself with the same
// code without linking any of the program.
//
// With MORVANTIS_STARTUP_PROBE set, the process takes its figures when its first window is exposed and
// again when the start is over: `ready` holds (the program: the sign-in screen is shown) and the main
// thread then sleeps for a while (`quietMs`) with nothing left to do. The figures of that moment are those
// of the last time the main thread went to sleep, so the quiet wait itself is not counted. It prints one
// line and quits: "startup mapped_thread_cpu_ms=.. mapped_process_cpu_ms=.. mapped_rss_kb=..
// idle_monotonic_ns=.. idle_thread_cpu_ms=.. idle_process_cpu_ms=.. idle_rss_kb=.. shared_objects=..",
// then "loaded" and the file names of the shared objects loaded by then. `idle_monotonic_ns` is the
// monotonic clock's reading (CLOCK_MONOTONIC), for the caller to subtract the moment it started the process.
// Without it, nothing is installed.
class StartupProbe : public QObject {
public:
    static void installIfAsked(std::function<bool()> ready)
    {
        if (!qEnvironmentVariableIsSet("MORVANTIS_STARTUP_PROBE"))
            return;
        auto *probe = new StartupProbe(std::move(ready));
        QCoreApplication::instance()->installEventFilter(probe);
    }

    ~StartupProbe() override
    {
        m_stop = true;
        if (m_watcher.joinable())
            m_watcher.join();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && !m_mapped) {
            const auto *window = qobject_cast<QWindow *>(watched);
            if (window && window->isExposed()) {
                m_mapped = true;
                m_threadCpuMs = cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID);
                m_processCpuMs = cpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID);
                m_mappedRssKb = residentKilobytes();
                QCoreApplication::instance()->removeEventFilter(this);
                // Each time the main thread goes to sleep it looks whether the start is over; no timer of
                // the probe's own wakes it.
                connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                        &StartupProbe::goingToSleep, Qt::DirectConnection);
            }
        }
        return false;
    }

private:
    static constexpr std::chrono::milliseconds quietMs{50};

    explicit StartupProbe(std::function<bool()> ready)
        : QObject(QCoreApplication::instance())
        , m_ready(std::move(ready))
        , m_mainThread(pthread_self())
    {
    }

    void goingToSleep()
    {
        if (m_reported)
            return;
        if (!m_ready())
            return;
        m_sleptThreadCpuMs = cpuMilliseconds(CLOCK_THREAD_CPUTIME_ID);
        m_sleptProcessCpuMs = cpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID);
        m_sleptMonotonicNs = monotonicNanoseconds();
        m_sleeps.fetch_add(1, std::memory_order_release);
        // From here on the watcher waits for the quiet; before, it would only cost the start its time.
        if (!m_watcher.joinable())
            m_watcher = std::thread([this] { watch(); });
    }

    // On a thread of its own, from the first time the main thread went to sleep with `ready` holding: the
    // main thread is idle when it has neither gone to sleep again nor used CPU time for `quietMs`. Its CPU time is read
    // here, not when it went to sleep, as going to sleep takes some of it after that moment.
    void watch()
    {
        clockid_t mainClock{};
        if (pthread_getcpuclockid(m_mainThread, &mainClock) != 0)
            return;
        const long long quietNs = std::chrono::nanoseconds(quietMs).count();
        unsigned sleeps = 0;
        double cpuMs = 0;
        long long quietSince = 0;
        while (!m_stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            const unsigned nowSleeps = m_sleeps.load(std::memory_order_acquire);
            const double nowCpuMs = cpuMilliseconds(mainClock);
            const long long now = monotonicNanoseconds();
            if (nowSleeps != sleeps || nowCpuMs - cpuMs > 0.05) {
                sleeps = nowSleeps;
                cpuMs = nowCpuMs;
                quietSince = now;
                continue;
            }
            if (now - quietSince < quietNs)
                continue;
            QMetaObject::invokeMethod(this, &StartupProbe::report, Qt::QueuedConnection);
            return;
        }
    }

    void report()
    {
        m_reported = true;
        disconnect(QAbstractEventDispatcher::instance(), nullptr, this, nullptr);
        const QByteArrayList loaded = sharedObjectNames();
        // QByteArray::number, not printf: the program runs in a German locale, with decimal commas.
        const QByteArray line = "startup mapped_thread_cpu_ms=" + QByteArray::number(m_threadCpuMs, 'f', 1) +
                                " mapped_process_cpu_ms=" + QByteArray::number(m_processCpuMs, 'f', 1) +
                                " mapped_rss_kb=" + QByteArray::number(m_mappedRssKb) +
                                " idle_monotonic_ns=" + QByteArray::number(m_sleptMonotonicNs.load()) +
                                " idle_thread_cpu_ms=" + QByteArray::number(m_sleptThreadCpuMs.load(), 'f', 1) +
                                " idle_process_cpu_ms=" + QByteArray::number(m_sleptProcessCpuMs.load(), 'f', 1) +
                                " idle_rss_kb=" + QByteArray::number(residentKilobytes()) +
                                " shared_objects=" + QByteArray::number(loaded.size()) + '\n';
        std::fputs(line.constData(), stdout);
        const QByteArray names = "loaded " + loaded.join(' ') + '\n';
        std::fputs(names.constData(), stdout);
        std::fflush(stdout);
        QCoreApplication::exit(0);
    }

    static double cpuMilliseconds(clockid_t clock)
    {
        timespec spent{};
        clock_gettime(clock, &spent);
        return spent.tv_sec * 1000.0 + spent.tv_nsec / 1e6;
    }

    static long long monotonicNanoseconds()
    {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
    }

    static long long residentKilobytes()
    {
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!statm.open(QIODevice::ReadOnly))
            return -1;
        const QList<QByteArray> fields = statm.readAll().split(' ');
        return fields.size() > 1 ? fields.at(1).toLongLong() * (sysconf(_SC_PAGESIZE) / 1024) : -1;
    }

    // Every shared object the dynamic loader mapped, by file name (the executable itself has none here),
    // for the benchmark to count them and to check that what a session may never need stayed unloaded.
    static QByteArrayList sharedObjectNames()
    {
        QByteArrayList names;
        dl_iterate_phdr(
            [](dl_phdr_info *info, size_t, void *data) {
                if (info->dlpi_name && info->dlpi_name[0]) {
                    const QByteArray path(info->dlpi_name);
                    static_cast<QByteArrayList *>(data)->append(path.mid(path.lastIndexOf('/') + 1));
                }
                return 0;
            },
            &names);
        return names;
    }

    std::function<bool()> m_ready;
    pthread_t m_mainThread;
    bool m_mapped = false;
    bool m_reported = false;
    double m_threadCpuMs = 0;
    double m_processCpuMs = 0;
    long long m_mappedRssKb = 0;
    // The last time the main thread went to sleep, written by it and read by the watcher.
    std::atomic<double> m_sleptThreadCpuMs{0};
    std::atomic<double> m_sleptProcessCpuMs{0};
    std::atomic<long long> m_sleptMonotonicNs{0};
    std::atomic<unsigned> m_sleeps{0};
    std::atomic<bool> m_stop{false};
    std::thread m_watcher;
};
