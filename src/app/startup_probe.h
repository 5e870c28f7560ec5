#pragma once

#include <cstdio>
#include <ctime>
#include <functional>
#include <link.h>
#include <unistd.h>
#include <utility>

#include <QByteArray>
#include <QByteArrayList>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWindow>

// What a start cost, for the start-up benchmark (tests/startup), which compares the program with a bare
// Qt Widgets window built the same way. Header-only so that the bare window measures itself with the same
// code without linking any of the program.
//
// With MORVANTIS_STARTUP_PROBE set, the process takes its figures when its first window is exposed, waits
// until `ready` holds (the program: the sign-in screen is shown), prints one line and quits:
// "startup mapped_thread_cpu_ms=.. mapped_process_cpu_ms=.. mapped_rss_kb=.. ready_rss_kb=.. shared_objects=..",
// then "loaded" and the file names of the shared objects loaded by then.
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
                QTimer::singleShot(0, this, &StartupProbe::awaitReady);
            }
        }
        return false;
    }

private:
    explicit StartupProbe(std::function<bool()> ready)
        : QObject(QCoreApplication::instance())
        , m_ready(std::move(ready))
    {
    }

    void awaitReady()
    {
        if (!m_ready()) {
            QTimer::singleShot(5, this, &StartupProbe::awaitReady);
            return;
        }
        QCoreApplication::instance()->removeEventFilter(this);
        const QByteArrayList loaded = sharedObjectNames();
        // QByteArray::number, not printf: the program runs in a German locale, with decimal commas.
        const QByteArray line = "startup mapped_thread_cpu_ms=" + QByteArray::number(m_threadCpuMs, 'f', 1) +
                                " mapped_process_cpu_ms=" + QByteArray::number(m_processCpuMs, 'f', 1) +
                                " mapped_rss_kb=" + QByteArray::number(m_mappedRssKb) +
                                " ready_rss_kb=" + QByteArray::number(residentKilobytes()) +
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
    bool m_mapped = false;
    double m_threadCpuMs = 0;
    double m_processCpuMs = 0;
    long long m_mappedRssKb = 0;
};
