#pragma once

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QtConcurrent/QtConcurrentRun>

// Runs `work` on the global thread pool and resumes the awaiting coroutine with its result on the
// caller's thread. An exception thrown by `work` is rethrown there as itself: QtConcurrent alone would
// turn anything that is not a QException into QUnhandledException and lose its type and message.
// Callers name the returned task before awaiting it when `work` holds anything that owns memory.
template <typename Work> auto runOnWorker(Work work) -> QCoro::Task<std::invoke_result_t<Work &>>
{
    using Result = std::invoke_result_t<Work &>;
    struct Outcome {
        std::optional<Result> value;
        std::exception_ptr error;
    };
    auto job = [work = std::move(work)]() mutable {
        Outcome done;
        try {
            done.value.emplace(work());
        } catch (...) {
            done.error = std::current_exception();
        }
        return done;
    };
    // Named, not a temporary of the awaited expression: GCC 12 destroys such temporaries twice.
    const QFuture<Outcome> running = QtConcurrent::run(std::move(job));
    Outcome outcome = co_await running;
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    co_return std::move(*outcome.value);
}
