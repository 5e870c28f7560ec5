#pragma once

// The fence for "and nothing else happens" in tests on fakes: runs the event loop until nothing is ready
// to run. Fake calls complete on a later turn of the event loop, so by then every call that was made
// has completed, every queued signal has been delivered and every handler resumed by them has run up
// to its next real wait. Timers that are not due yet keep waiting: a test that expects their effect
// waits for that effect.

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>

inline void runUntilIdle()
{
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    // Bounded, so that something that is always ready (a zero-interval repeating timer) cannot hang.
    for (int round = 0; round < 10000; ++round) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!dispatcher->processEvents(QEventLoop::AllEvents))
            return;
    }
}
