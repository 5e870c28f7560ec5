#pragma once

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QTimer>

// Awaits the next emission of `signal` of `sender`, heard through a timer of this wait's own frame.
//
// Awaiting the signal itself (`qCoro(sender, signal)`) queues a call on `sender` for every emission until
// the first of those calls runs: of two emissions in one turn the second call outlives the wait, and
// resumes, through what the wait left behind, a frame that has gone on or has gone. Here the emissions
// of a turn only restart the timer, and calls queued for it go with the frame.
template <typename Sender, typename Signal> QCoro::Task<void> nextEmission(Sender *sender, Signal signal)
{
    QTimer heard;
    heard.setSingleShot(true);
    QObject::connect(sender, signal, &heard, [&heard] { heard.start(0); });
    co_await qCoro(&heard, &QTimer::timeout);
}
