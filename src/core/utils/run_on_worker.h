#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QtConcurrent/QtConcurrentRun>

// Runs `work` on the global thread pool and resumes the awaiting coroutine with its result on the
// caller's thread. An exception thrown by `work` is rethrown there as itself: QtConcurrent alone would
// turn anything that is not a QException into QUnhandledException and lose its type and message.
// The result is moved to the caller, never copied: a QFuture hands out copies of its results and
// frees its own on the thread that lets it go last, which for ten thousand records converted off the
// UI thread was a deep copy and a deep free on the UI thread. Callers name the returned task before
// awaiting it when `work` holds anything that owns memory.
template <typename Work> auto runOnWorker(Work work) -> QCoro::Task<std::invoke_result_t<Work &>>
{
    using Result = std::invoke_result_t<Work &>;
    struct Outcome {
        std::optional<Result> value;
        std::exception_ptr error;
    };
    auto outcome = std::make_shared<Outcome>();
    auto job = [work = std::move(work), outcome]() mutable {
        try {
            outcome->value.emplace(work());
        } catch (...) {
            outcome->error = std::current_exception();
        }
    };
    // Named, not a temporary of the awaited expression: GCC 12 destroys such temporaries twice.
    const QFuture<void> running = QtConcurrent::run(std::move(job));
    co_await running;
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    co_return std::move(*outcome->value);
}
