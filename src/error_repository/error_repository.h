#pragma once

#include <optional>
#include <utility>

#include <QCoro/QCoroTask>
#include <QList>

#include "core/topics/topic_stream.h"
#include "error_repository/models/error.h"
#include "error_repository/models/error_price.h"

struct ErrorQuery {
    std::optional<int> count = 25; // none asks for the whole catalogue at once
    // The chosen device's prices: errors they disable are left out and the total lowered to match.
    std::optional<QList<ErrorPrice>> errorPrices{};
    int offset = 0;
};

// The repair-error catalogue. Failures are thrown: the client's ApiError classes pass unchanged, an
// unreadable answer raises RecordParseError "Failed to parse error data: ...".
class ErrorRepository {
public:
    virtual ~ErrorRepository() = default;

    // Live "errors" topic; connects on first read. Messages carry an Error.
    virtual TopicStream *error() = 0;
    virtual QCoro::Task<void> cancelSubscription() = 0;

    virtual QCoro::Task<std::pair<qint64, QList<Error>>> queryErrors(QString search, ErrorQuery query = {}) = 0;
    virtual QCoro::Task<Error> getErrorById(QString key) = 0;
    virtual QCoro::Task<Error> createError(Error error) = 0;
    // Sent to the loaded error's number, so a changed number renames the error.
    virtual QCoro::Task<Error> updateError(Error loaded, Error edited) = 0;
    virtual QCoro::Task<void> deleteError(Error error) = 0;
    virtual QCoro::Task<void> downloadCsv() = 0;
    // The kiosk's read for a shop, without device filter.
    virtual QCoro::Task<QList<Error>> getPublicErrors(int shopNumber) = 0;
};
