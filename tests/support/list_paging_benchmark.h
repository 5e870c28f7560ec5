#pragma once

#include <functional>

#include <QEventLoop>
#include <QString>
#include <QTest>
#include <QTimer>

#include "support/event_loop_latency_probe.h"
#include "support/frame_budget.h"

// The paging benchmark of every big list: the page over thousands of records is paged forward ten
// times from its first page, each page asked for as its pager does (`load(offset)`), each step over when
// the page shows the records from `offset` on (`shown(offset)`) and the event loop has drawn them. What
// is measured is the longest stall of the UI thread meanwhile, as a person feels it (an event-loop
// latency probe), with the CPU time the UI thread spent in it, which a busy machine moves far less. Of
// three passes the one with the least of that CPU time counts; a shared machine slows a pass, never the
// program. A step that finds its page already shown, or whose page never comes, measured nothing and
// fails the test. The waits run the event loop without sleeping between looks (QTRY_* sleeps, which
// the probe would count as a stall).
inline void reportListPaging(const QString &name, const std::function<void(int offset)> &load,
                             const std::function<bool(int offset)> &shown, int step = 25)
{
    const auto settle = [](const std::function<bool()> &done) {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (done())
                loop.quit();
        });
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        poll.start(2);
        if (!done())
            loop.exec();
        return done();
    };
    const auto linger = [] {
        QEventLoop drawn;
        QTimer::singleShot(50, &drawn, &QEventLoop::quit);
        drawn.exec();
    };
    EventLoopLatencyProbe probe;
    double bestMs = 0;
    double bestCpuMs = -1;
    for (int pass = 0; pass < 3; ++pass) {
        load(0);
        QVERIFY2(settle([&] { return shown(0); }), qPrintable(name + QStringLiteral(": the first page")));
        linger();
        probe.reset();
        for (int page = 1; page <= 10; ++page) {
            const int offset = page * step;
            QVERIFY2(!shown(offset), qPrintable(name + QStringLiteral(": page at %1 already shown").arg(offset)));
            load(offset);
            QVERIFY2(settle([&] { return shown(offset); }),
                     qPrintable(name + QStringLiteral(": page at %1 never shown").arg(offset)));
            // The redraw of the new page comes in the next turns of the event loop.
            linger();
        }
        if (bestCpuMs < 0 || probe.longestCpuMs() < bestCpuMs) {
            bestCpuMs = probe.longestCpuMs();
            bestMs = probe.longestMs();
        }
    }
    reportFigure(name + QStringLiteral(", longest stall paging"), bestMs, frameBudgetMs, bestCpuMs);
}
