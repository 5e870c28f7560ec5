#pragma once

#include <algorithm>
#include <functional>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QString>
#include <QTest>

#include "support/event_loop_latency_probe.h"
#include "support/frame_budget.h"

// What one page step held the UI thread: the longest wait of the latency probe and the UI thread's CPU
// time in it.
struct PagingStep {
    double ms = 0;
    double cpuMs = 0;
};

// Runs the event loop until nothing is ready to run (the rows built around the view and every paint
// they set off), without sleeping; the latency probe's own event every few milliseconds is not work.
inline bool restEventLoop()
{
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    for (int turn = 0; turn < 5000; ++turn) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!dispatcher->processEvents(QEventLoop::AllEvents))
            return true;
    }
    return false;
}

// The step with the median UI thread CPU time.
inline PagingStep medianPagingStep(QList<PagingStep> steps)
{
    std::sort(steps.begin(), steps.end(), [](const PagingStep &a, const PagingStep &b) { return a.cpuMs < b.cpuMs; });
    return steps.isEmpty() ? PagingStep{} : steps.at(steps.size() / 2);
}

// The first step (the first time the list shows another page) by itself; of the later ones the median,
// the longest and how many took more than a frame of UI thread CPU time.
inline void reportPagingSteps(const QString &name, const QList<PagingStep> &steps, qint64 goalMs = frameBudgetMs)
{
    if (steps.isEmpty())
        return;
    reportFigure(name + QStringLiteral(", first page step, longest stall"), steps.first().ms, goalMs,
                 steps.first().cpuMs);
    const QList<PagingStep> later = steps.mid(1);
    if (later.isEmpty())
        return;
    const PagingStep median = medianPagingStep(later);
    const PagingStep longest = *std::max_element(
        later.cbegin(), later.cend(), [](const PagingStep &a, const PagingStep &b) { return a.cpuMs < b.cpuMs; });
    const auto over =
        std::count_if(later.cbegin(), later.cend(), [goalMs](const PagingStep &s) { return s.cpuMs > goalMs; });
    reportFigure(name + QStringLiteral(", later page steps, median stall"), median.ms, goalMs, median.cpuMs);
    reportFigure(name + QStringLiteral(", later page steps, longest stall"), longest.ms, goalMs, longest.cpuMs);
    qInfo().noquote() << name + QStringLiteral(", later page steps over %1 ms of UI thread CPU: %2 of %3")
                                    .arg(goalMs)
                                    .arg(over)
                                    .arg(later.size());
}

// The paging benchmark of every big list: the page over thousands of records is paged forward ten
// times from its first page, each page asked for as its pager does (`load(offset)`), each step over when
// the page shows the records from `offset` on (`shown(offset)`), the event loop has drawn them and has
// come to rest (nothing left to run: the rows built around the view and every paint they set off). What
// is measured per step is the longest stall of the UI thread meanwhile, as a person feels it (an
// event-loop latency probe), with the CPU time the UI thread spent in it, which a busy machine moves far
// less. The first step (the first time the list shows a second page) is reported by itself; of the nine
// after it, the median, the longest and how many were over a frame. Of three passes the one with the
// least CPU time in its later steps' median counts (its first step is the first pass's); a shared machine slows a pass,
// never the program. A step that finds its page already shown, or whose page never comes, measured nothing and fails
// the test. The waits run the event loop without sleeping between looks (QTRY_* sleeps, which the probe would count as
// a stall).
inline void reportListPaging(const QString &name, const std::function<void(int offset)> &load,
                             const std::function<bool(int offset)> &shown, int step = 25)
{
    const auto settle = [](const std::function<bool()> &done) {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        return done();
    };
    EventLoopLatencyProbe probe;
    QList<PagingStep> best;
    PagingStep first;
    for (int pass = 0; pass < 3; ++pass) {
        load(0);
        QVERIFY2(settle([&] { return shown(0); }), qPrintable(name + QStringLiteral(": the first page")));
        QVERIFY2(restEventLoop(), qPrintable(name + QStringLiteral(": the first page comes to rest")));
        QList<PagingStep> steps;
        for (int page = 1; page <= 10; ++page) {
            const int offset = page * step;
            QVERIFY2(!shown(offset), qPrintable(name + QStringLiteral(": page at %1 already shown").arg(offset)));
            probe.reset();
            load(offset);
            QVERIFY2(settle([&] { return shown(offset); }),
                     qPrintable(name + QStringLiteral(": page at %1 never shown").arg(offset)));
            QVERIFY2(restEventLoop(), qPrintable(name + QStringLiteral(": page at %1 comes to rest").arg(offset)));
            steps.append({probe.longestMs(), probe.longestCpuMs()});
        }
        if (pass == 0)
            first = steps.first();
        if (best.isEmpty() || medianPagingStep(steps.mid(1)).cpuMs < medianPagingStep(best.mid(1)).cpuMs)
            best = steps;
    }
    best.first() = first;
    reportPagingSteps(name, best);
}
