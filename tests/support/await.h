#pragma once

// Runs coroutines to completion from a test function. Unlike QCoro::waitFor, an exception thrown by
// the task is rethrown here (waitFor would wait for ever), and a task that never finishes fails the
// wait after a timeout instead of hanging the test run.

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

#include <QCoro/QCoroTask>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

class AwaitTimeout : public std::runtime_error {
public:
    AwaitTimeout()
        : std::runtime_error("the awaited task did not finish in time")
    {
    }
};

namespace detail {

template <typename T> struct AwaitState {
    bool done = false;
    std::exception_ptr error;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    QEventLoop *loop = nullptr;
};

// The state is shared so that a task outliving a timed-out wait writes into live memory.
template <typename T> QCoro::Task<void> driveTask(QCoro::Task<T> task, std::shared_ptr<AwaitState<T>> state)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            state->value = true;
        } else {
            state->value = co_await std::move(task);
        }
    } catch (...) {
        state->error = std::current_exception();
    }
    state->done = true;
    if (state->loop)
        state->loop->quit();
}

} // namespace detail

template <typename T> T await(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    auto state = std::make_shared<detail::AwaitState<T>>();
    detail::driveTask<T>(std::move(task), state);
    if (!state->done) {
        QEventLoop loop;
        state->loop = &loop;
        QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
        loop.exec();
        state->loop = nullptr;
    }
    if (!state->done)
        throw AwaitTimeout();
    if (state->error)
        std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*state->value);
}

// The exception a task ends with, or none when it succeeds.
template <typename T>
std::exception_ptr awaitFailure(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    try {
        await(std::move(task), timeout);
    } catch (const AwaitTimeout &) {
        throw;
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}
