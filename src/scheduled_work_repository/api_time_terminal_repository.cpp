/*
 * Talks to the backend for the stamping terminal and turns its refusals into the reasons the
 * terminal can show. Stamping and unlocking run through pinRequest, which sends the PIN, tells a
 * wrong PIN from an outdated access token and repeats the request at most once. Their failures are
 * sorted by rethrowAsStampError and mapStampError, by HTTP status code and error text. Status and
 * exit PIN calls skip all this and let the client's errors through.
 */
#include "scheduled_work_repository/api_time_terminal_repository.h"

#include <QRegularExpression>

#include "api_repository/api_error.h"
#include "api_repository/express_api_repository.h"
#include "api_repository/record_parsing.h"
#include "core/json/wire.h"

using wire::Json;

namespace {

// With ignore401 set, the 401 is left to pinRequest, which must look at the error text before
// anything is renewed.
ApiRequestOptions terminalPinOptions(Json body)
{
    ApiRequestOptions options = withBody(std::move(body));
    options.ignore401 = true;
    return options;
}

} // namespace

ApiTimeTerminalRepository::ApiTimeTerminalRepository(std::shared_ptr<ExpressApiRepository> api)
    : m_api(std::move(api))
{
}

// Upper and lower case count the same, so "PIN", "Pin" and "pin" all match.
bool ApiTimeTerminalRepository::isPinError(const QString &text)
{
    return text.toLower().contains(QStringLiteral("pin"));
}

std::optional<QString> ApiTimeTerminalRepository::serverMessage(const QString &text)
{
    // Takes the shortest text after "message: " up to ", context:" or the closing brace:
    // "{message: PIN falsch, context: x}" gives "PIN falsch". Being static, the pattern is built
    // only once.
    static const QRegularExpression pattern(QStringLiteral("message: ([^}]*?)(?:, context:|})"));
    const QRegularExpressionMatch match = pattern.match(text);
    // A text without that shape is used whole.
    const QString message = (match.hasMatch() ? match.captured(1) : text).trimmed();
    if (message.isEmpty())
        return std::nullopt;
    return message;
}

TerminalStampException ApiTimeTerminalRepository::mapStampError(const ApiError &error)
{
    const std::optional<QString> message = serverMessage(error.errors());
    switch (error.code()) {
    case 401:
        return TerminalStampException(TerminalStampFailure::wrongPin, message);
    case 403:
        return TerminalStampException(TerminalStampFailure::pausesDisabled, message);
    case 404:
        return TerminalStampException(TerminalStampFailure::notRunning, message);
    // This code has two meanings, told apart only by whether the error text names the PIN.
    case 409:
        return TerminalStampException(
            isPinError(error.errors()) ? TerminalStampFailure::noPin : TerminalStampFailure::alreadyRunning, message);
    case 429:
        return TerminalStampException(TerminalStampFailure::lockedOut, message);
    default:
        return TerminalStampException(TerminalStampFailure::other, message);
    }
}

// Called inside a catch block: the failure being handled ends as the stamp error the terminal shows, a
// refusal of the server mapped to its reason, any other failure as an unspecified one.
[[noreturn]] void ApiTimeTerminalRepository::rethrowAsStampError()
{
    // Throwing the current exception again lets the handlers below sort it by type. This needs an
    // exception in flight: a bare throw outside a handler ends the program.
    try {
        throw;
    } catch (const ApiError &error) {
        throw mapStampError(error);
    } catch (const TerminalStampException &) {
        // An error that is already a stamp error keeps its reason instead of being turned into an
        // unspecified one below.
        throw;
    } catch (const std::exception &error) {
        throw TerminalStampException(TerminalStampFailure::other, wire::what(error));
    }
}

QCoro::Task<Json> ApiTimeTerminalRepository::pinRequest(QString path, Json body)
{
    std::exception_ptr failure;
    try {
        // The body is copied, not moved, because the second attempt needs it again.
        ApiRequestOptions options = terminalPinOptions(body);
        co_return co_await m_api->authenticatedApiRequestSingle(RequestType::post, path, options);
    } catch (const UnauthorizedError &error) {
        // A wrong PIN is reported at once. Renewing the token and sending it again would only make
        // the backend see the same wrong PIN twice.
        if (isPinError(error.errors()))
            throw mapStampError(error);
        failure = std::current_exception();
    } catch (...) {
        rethrowAsStampError();
    }
    // A 401 that does not name the PIN: the access token is taken for outdated, renewed once and the
    // request repeated once.
    try {
        // Done after the handler because C++ does not allow co_await inside a catch block.
        co_await m_api->refreshAccessToken();
    } catch (...) {
        throw TerminalStampException(TerminalStampFailure::other, expiredText);
    }
    try {
        ApiRequestOptions options = terminalPinOptions(body);
        co_return co_await m_api->authenticatedApiRequestSingle(RequestType::post, path, options);
    } catch (...) {
        rethrowAsStampError();
    }
}

QCoro::Task<TerminalStatus> ApiTimeTerminalRepository::getStatus(std::optional<int> branchNumber)
{
    QString path = QStringLiteral("/time-terminal/status");
    if (branchNumber)
        path += QStringLiteral("?branch_number=") + QString::number(*branchNumber);
    const Json json = co_await m_api->authenticatedApiRequestSingle(RequestType::get, path);
    co_return parseRecord(statusDataText, [&] { return TerminalStatus::fromJson(json); });
}

QCoro::Task<TerminalStampResult>
ApiTimeTerminalRepository::stamp(TerminalAction action, std::optional<int> branchNumber, QString pin, QString email)
{
    Json body = Json::object();
    body["user_email"] = wire::toStd(email);
    body["pin"] = wire::toStd(pin);
    body["action"] = wire::toStd(terminalActionWireValue(action));
    // Without a branch the key is left out, not sent as null.
    if (branchNumber)
        body["branch_number"] = *branchNumber;
    const QString path = QStringLiteral("/time-terminal/stamp");
    const Json json = co_await pinRequest(path, std::move(body));
    co_return parseRecord(stampDataText, [&] { return TerminalStampResult::fromJson(json); });
}

// The answer is ignored: returning without an exception means the PIN was accepted.
QCoro::Task<void> ApiTimeTerminalRepository::unlock(QString pin)
{
    const QString path = QStringLiteral("/time-terminal/unlock");
    Json body{{"pin", wire::toStd(pin)}};
    co_await pinRequest(path, std::move(body));
}

QCoro::Task<bool> ApiTimeTerminalRepository::setExitPin(QString pin)
{
    ApiRequestOptions options = withBody(Json{{"pin", wire::toStd(pin)}});
    const Json json = co_await m_api->authenticatedApiRequestSingle(RequestType::put,
                                                                    QStringLiteral("/time-terminal/exit-pin"), options);
    const auto it = json.find("has_terminal_exit_pin");
    // Only an explicit false in the answer gives false; a missing, null or non-boolean value
    // counts as a PIN being set.
    if (it == json.end() || it->is_null())
        co_return true;
    co_return it->is_boolean() ? it->get<bool>() : true;
}
