#pragma once

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QObject>

namespace deadline_detail {

// Tells the waiter that the raced task has ended, with a value or an error.
class TaskSettled : public QObject {
    Q_OBJECT

public:
    bool done = false;

    void settle()
    {
        done = true;
        Q_EMIT settled();
    }

Q_SIGNALS:
    void settled();
};

template <typename T> struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
    TaskSettled signal;
};

// Awaits `task` on its own, so that it may outlive a waiter that gave up on it. Nothing escapes it.
template <typename T> QCoro::Task<void> settleInto(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> outcome)
{
    try {
        outcome->value.emplace(co_await std::move(task));
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->signal.settle();
}

} // namespace deadline_detail

// The result of `task`, or the error `late()` makes when `limit` passes first. A task that gives up is
// not cancelled: it runs on to its end, which nobody waits for any more, and its result is dropped.
// A task that ends at once answers without a turn of the event loop.
template <typename T, typename Late>
QCoro::Task<T> withDeadline(QCoro::Task<T> task, std::chrono::milliseconds limit, Late late)
{
    auto outcome = std::make_shared<deadline_detail::Outcome<T>>();
    deadline_detail::settleInto(std::move(task), outcome);
    if (!outcome->signal.done) {
        const auto settled = co_await qCoro(&outcome->signal, &deadline_detail::TaskSettled::settled, limit);
        if (!settled)
            throw late();
    }
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    co_return std::move(*outcome->value);
}
