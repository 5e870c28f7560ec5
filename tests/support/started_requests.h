#pragma once

// "Nothing was sent" without waiting for a request to arrive: the program logs every API request the
// moment it makes it, while the backend sees it only after the network. After runUntilIdle() every
// request the program's handlers were going to make has been made, so a count of zero here is final.

#include <QRegularExpression>
#include <QString>

#include "support/api_test_environment.h"
#include "support/run_until_idle.h"

// Requests of `method` ("get", "post", "put", "delete") to `path` below the API root, with any query,
// that the program started.
inline int startedRequests(ApiTestEnvironment &env, const QString &method, const QString &path)
{
    const QString line =
        QStringLiteral("Making API request: RequestType.") + method + u' ' + env.backend().baseUrl() + path;
    const QRegularExpression started(QRegularExpression::escape(line) + QStringLiteral("(\\?|$)"),
                                     QRegularExpression::MultilineOption);
    int count = 0;
    for (auto matches = started.globalMatch(env.logText()); matches.hasNext(); matches.next())
        ++count;
    return count;
}
