#pragma once

#include <exception>
#include <utility>

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

// Runs `task` to its end and hands its result to `onResult` only while `context` still exists; a
// failure goes to `onFailure` under the same rule. The task and both callbacks are kept in the
// coroutine's own frame, so nothing of the caller has to outlive the call.
template <typename T, typename OnResult, typename OnFailure>
void deliver(QObject *context, QCoro::Task<T> task, OnResult onResult, OnFailure onFailure)
{
    [](QPointer<QObject> watched, QCoro::Task<T> running, OnResult result, OnFailure failure) -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(running);
                if (watched)
                    result();
            } else {
                T value = co_await std::move(running);
                if (watched)
                    result(std::move(value));
            }
        } catch (const std::exception &error) {
            if (watched)
                failure(error);
        }
    }(context, std::move(task), std::move(onResult), std::move(onFailure));
}
