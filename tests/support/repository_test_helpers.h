#pragma once

// Small helpers of the record repository tests: what a task fails with, and the request the
// backend received as text.

#include <exception>
#include <stdexcept>
#include <typeinfo>

#include <QString>
#include <QUrl>

#include "support/await.h"
#include "support/test_backend.h"

// The text of the `Error` a task fails with. Throws (failing the test) when the task succeeds or
// fails with another kind of error.
template <typename Error = std::exception, typename T> QString failureText(QCoro::Task<T> task) {
    const std::exception_ptr failure = awaitFailure(std::move(task));
    if (!failure)
        throw std::runtime_error("the task succeeded");
    try {
        std::rethrow_exception(failure);
    } catch (const Error &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        throw std::runtime_error(std::string("the task failed with another kind of error than ") +
                                 typeid(Error).name());
    }
}

// The query as it went over the wire, e.g. "take=25&skip=0&all=a%26b%20c".
inline QString sentQuery(const BackendRequest &request) {
    return request.query.query(QUrl::FullyEncoded);
}

// The one request of `method` to `path`; throws when there is none or more than one.
inline BackendRequest onlyRequest(const TestBackend &backend, const QByteArray &method, const QString &path) {
    const QList<BackendRequest> found = backend.requests(method, path);
    if (found.size() != 1)
        throw std::runtime_error("expected one " + method.toStdString() + " " + path.toStdString() + ", got " +
                                 std::to_string(found.size()));
    return found.first();
}

// JSON compared as its text, so that QCOMPARE never sees a JSON value.
inline QString jsonText(const Json &value) {
    return QString::fromStdString(value.dump());
}
