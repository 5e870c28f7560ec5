#pragma once

#include <chrono>

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QObject>
#include <QTimer>

// Awaits the timeout that `heard` is started to (at 0 ms) by whoever sets `emitted`. The timer is awaited
// as a timer, not through its timeout signal, whose private argument the signal's awaiter binds to null;
// a timer is awaited only while it runs, so until then it runs an hour at a time.
inline QCoro::Task<void> untilHeard(QTimer &heard, const bool &emitted)
{
    do {
        if (!heard.isActive())
            heard.start(std::chrono::hours(1));
        co_await heard;
    } while (!emitted);
}

// Awaits the next emission of `signal` of `sender`, heard through a timer of this wait's own frame.
//
// Awaiting the signal itself (`qCoro(sender, signal)`) queues a call on `sender` for every emission until
// the first of those calls runs: of two emissions in one turn the second call outlives the wait, and
// resumes, through what the wait left behind, a frame that has gone on or has gone. Here the emissions
// of a turn only restart the timer, and calls queued for it go with the frame.
template <typename Sender, typename Signal> QCoro::Task<void> nextEmission(Sender *sender, Signal signal)
{
    bool emitted = false;
    QTimer heard;
    heard.setSingleShot(true);
    QObject::connect(sender, signal, &heard, [&heard, &emitted] {
        emitted = true;
        heard.start(0);
    });
    co_await untilHeard(heard, emitted);
}
