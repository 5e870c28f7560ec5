#pragma once

#include <exception>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <stdexcept>
#include <string>

#include <QString>

#include "core/utils/shown_error.h"

// Base of every error the REST client raises for a backend answer. `what()` is the text form the log
// keeps: "NotFoundError(code: 404): Job not found"; `shown()` the German sentence for the worker.
class ApiError : public std::exception, public WorkerWorded {
public:
    ApiError(const char *kind, int code, QString errors, std::shared_ptr<const nlohmann::ordered_json> context = {});

    int code() const { return m_code; }
    QString errors() const { return m_errors; }
    // The answer's "context" object (or the client's own one); null when there is none.
    const nlohmann::ordered_json *context() const { return m_context.get(); }
    QString kind() const { return QString::fromLatin1(m_kind); }
    QString text() const { return QString::fromStdString(m_text); }
    const char *what() const noexcept override { return m_text.c_str(); }
    QString shown() const override;

private:
    const char *m_kind;
    int m_code;
    QString m_errors;
    std::shared_ptr<const nlohmann::ordered_json> m_context;
    std::string m_text;
};

#define MORVANTIS_API_ERROR(Name, Code)                                                                                \
    class Name : public ApiError {                                                                                     \
    public:                                                                                                            \
        explicit Name(QString errors = {}, std::shared_ptr<const nlohmann::ordered_json> context = {})                 \
            : ApiError(#Name, Code, std::move(errors), std::move(context))                                             \
        {                                                                                                              \
        }                                                                                                              \
    };

MORVANTIS_API_ERROR(BadRequestError, 400)
MORVANTIS_API_ERROR(UnauthorizedError, 401)
MORVANTIS_API_ERROR(ForbiddenError, 403)
MORVANTIS_API_ERROR(NotFoundError, 404)
MORVANTIS_API_ERROR(ConflictError, 409)
MORVANTIS_API_ERROR(TooManyRequestsError, 429)
MORVANTIS_API_ERROR(NoResponseError, 500)
#undef MORVANTIS_API_ERROR

// Any other unsuccessful status; carries the status it was raised for.
class UnknownError : public ApiError {
public:
    UnknownError(int code, QString errors = {}, std::shared_ptr<const nlohmann::ordered_json> context = {})
        : ApiError("UnknownError", code, std::move(errors), std::move(context))
    {
    }
};

// No answer at all: refused or dropped connection, name resolution, TLS. The logged text names the
// failure and the address with its secret query values hidden; the shown one says it in German.
class NetworkError : public ShownError {
public:
    explicit NetworkError(const std::string &logged,
                          QString shown = QStringLiteral("Der Server ist nicht erreichbar. Bitte prüfen Sie die "
                                                         "Verbindung und versuchen Sie es erneut."))
        : ShownError(logged, std::move(shown))
    {
    }
};

// A write that went out and whose answer never came: the connection ended after the request was sent.
// The backend may have stored it or not, so it is never sent again on its own; the worker is told and
// looks first.
class AnswerLostError : public NetworkError, public OutcomeUnknown {
public:
    explicit AnswerLostError(const std::string &logged);
};

// Text that should have had a shape and has not: a success answer that is no JSON object, an access
// token that is no JWT ("Invalid token", "Invalid payload").
class FormatError : public std::runtime_error, public WorkerWorded {
public:
    using std::runtime_error::runtime_error;
    QString shown() const override;
};

// An answer or topic frame nested deeper than the client reads (wire::maxJsonNesting). Refused before
// parsing, so no reader, copy or comparison ever recurses that deep.
class NestingTooDeepError : public FormatError {
public:
    using FormatError::FormatError;
};

// What a worker reads of a refusal of the backend: a German sentence saying what kind of refusal it
// was, followed by the backend's own words. The text form (`what()`, with the class name) is for the log.
QString apiErrorSentence(const ApiError &error);
// What a worker reads of any failure: shownErrorText, which gives an ApiError's apiErrorSentence.
QString shownFailureText(const std::exception &error);

// Builds the error class for `status`: 400 BadRequestError, 401 UnauthorizedError, 403 ForbiddenError,
// 404 NotFoundError, 409 ConflictError, 429 TooManyRequestsError, anything else UnknownError with that
// status. Throws nothing itself; `std::rethrow_exception` of the result keeps the dynamic type.
std::exception_ptr mapError(int status, const QString &errors,
                            std::shared_ptr<const nlohmann::ordered_json> context = {});
