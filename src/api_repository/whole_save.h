#pragma once

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

#include <QCoro/QCoroTask>
#include <QString>

#include "core/utils/pending_work.h"
#include "core/utils/shown_error.h"

// Runs a save made of several requests (an upload's address, the upload, a customer, the record) as one
// piece of pending work from before its first request to after its last, named by what the worker saves
// ("Auftrag wird gespeichert"): a close meanwhile waits for all of it, even while a read of it runs or
// between two of its requests. `steps` makes the save's task; it is kept until the task ends.
template <typename T, typename Steps> QCoro::Task<T> savedAsOne(QString what, Steps steps)
{
    PendingWork::Ticket save = PendingWork::instance().begin(PendingKind::write, what);
    std::exception_ptr failure;
    if constexpr (std::is_void_v<T>) {
        try {
            co_await steps();
        } catch (const std::exception &error) {
            save.setOutcome(shownErrorText(error), true);
            failure = std::current_exception();
        }
        if (failure)
            std::rethrow_exception(failure);
    } else {
        std::optional<T> result;
        try {
            result = co_await steps();
        } catch (const std::exception &error) {
            save.setOutcome(shownErrorText(error), true);
            failure = std::current_exception();
        }
        if (failure)
            std::rethrow_exception(failure);
        co_return std::move(*result);
    }
}
