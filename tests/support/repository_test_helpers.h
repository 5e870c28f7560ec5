#pragma once

// Small helpers of the record repository tests: what a task fails with, and the request the
// backend received as text.

#include <exception>
#include <optional>
#include <stdexcept>
#include <typeinfo>

#include <QScopeGuard>
#include <QString>
#include <QTest>
#include <QUrl>

#include "core/topics/topic_stream.h"
#include "support/api_test_environment.h"
#include "support/await.h"
#include "support/test_backend.h"

// The text of the `Error` a task fails with. Throws (failing the test) when the task succeeds or
// fails with another kind of error.
template <typename Error = std::exception, typename T> QString failureText(QCoro::Task<T> task)
{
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
inline QString sentQuery(const BackendRequest &request)
{
    return request.query.query(QUrl::FullyEncoded);
}

// The one request of `method` to `path`; throws when there is none or more than one.
inline BackendRequest onlyRequest(const TestBackend &backend, const QByteArray &method, const QString &path)
{
    const QList<BackendRequest> found = backend.requests(method, path);
    if (found.size() != 1)
        throw std::runtime_error("expected one " + method.toStdString() + " " + path.toStdString() + ", got " +
                                 std::to_string(found.size()));
    return found.first();
}

// JSON compared as its text, so that QCOMPARE never sees a JSON value.
inline QString jsonText(const Json &value)
{
    return QString::fromStdString(value.dump());
}

// Checks a repository's live stream end to end: it subscribes to `topic`, a record it cannot read
// is logged with `updateText` and dropped, and the readable one after it arrives. Returns that
// message; throws (failing the test) when any step does not happen.
inline TopicMessage expectLiveRecord(ApiTestEnvironment &env, TopicStream *stream, const QString &topic,
                                     const Json &readable, const QString &updateText)
{
    std::optional<TopicMessage> received;
    const QMetaObject::Connection connection =
        QObject::connect(stream, &TopicStream::message, [&](const TopicMessage &message) { received = message; });
    const auto disconnect = qScopeGuard([&] { QObject::disconnect(connection); });
    if (!QTest::qWaitFor([&] { return env.backend().subscribedTopics() == QStringList{topic}; }))
        throw std::runtime_error("not subscribed to " + topic.toStdString());
    env.backend().publish(topic, QStringLiteral("update"), Json{{"unreadable", true}});
    env.backend().publish(topic, QStringLiteral("create"), readable);
    if (!QTest::qWaitFor([&] { return received.has_value(); }))
        throw std::runtime_error("no message on " + topic.toStdString());
    if (!env.logText().contains(QStringLiteral("[ERROR] ") + updateText))
        throw std::runtime_error("no log line " + updateText.toStdString());
    if (received->event != QStringLiteral("create"))
        throw std::runtime_error("the unreadable record reached the stream");
    return *received;
}
