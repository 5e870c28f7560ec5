#include "api_repository/api_error.h"

#include <nlohmann/json.hpp>

ApiError::ApiError(const char *kind, int code, QString errors, std::shared_ptr<const nlohmann::ordered_json> context)
    : m_kind(kind)
    , m_code(code)
    , m_errors(std::move(errors))
    , m_context(std::move(context))
    , m_text(std::string(kind) + "(code: " + std::to_string(code) + "): " + m_errors.toStdString())
{
}

std::exception_ptr mapError(int status, const QString &errors, std::shared_ptr<const nlohmann::ordered_json> context)
{
    switch (status) {
    case 400:
        return std::make_exception_ptr(BadRequestError(errors, std::move(context)));
    case 401:
        return std::make_exception_ptr(UnauthorizedError(errors, std::move(context)));
    case 403:
        return std::make_exception_ptr(ForbiddenError(errors, std::move(context)));
    case 404:
        return std::make_exception_ptr(NotFoundError(errors, std::move(context)));
    case 409:
        return std::make_exception_ptr(ConflictError(errors, std::move(context)));
    case 429:
        return std::make_exception_ptr(TooManyRequestsError(errors, std::move(context)));
    default:
        return std::make_exception_ptr(UnknownError(status, errors, std::move(context)));
    }
}
