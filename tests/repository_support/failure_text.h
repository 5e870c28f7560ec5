#pragma once

// Helpers of the repository tests against the test backend.

#include <exception>

#include <QString>

// The text of the exception a task ended with; empty when it succeeded.
inline QString failureText(const std::exception_ptr &failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

// Whether the task ended with an exception of type `Error`.
template <typename Error> bool failedWith(const std::exception_ptr &failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const Error &) {
        return true;
    } catch (...) {
    }
    return false;
}
