/*
 * Turns an HTTP status into a typed exception, and an exception into the German sentence a worker
 * reads. mapError picks the class by status and returns it as an exception_ptr, so the caller
 * decides when to throw. An ApiError keeps two texts apart: what() for the log and shown() for the
 * screen, the latter built by apiErrorSentence from type first, code second.
 */
#include "api_repository/api_error.h"

#include <nlohmann/json.hpp>

#include "core/utils/shown_error.h"

// m_text reads m_errors because the parameter is already moved from; this relies on m_errors being
// declared before m_text. Only the pointer `kind` is kept, so it must outlive the error, as a
// string literal does.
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
        // A backend 500 lands here too, not in NoResponseError, so its own words still reach the
        // worker.
        return std::make_exception_ptr(UnknownError(status, errors, std::move(context)));
    }
}

QString apiErrorSentence(const ApiError &error)
{
    // The client's own "no usable answer": its text is the client's, not the backend's.
    if (dynamic_cast<const NoResponseError *>(&error))
        return QStringLiteral("Die Antwort des Servers konnte nicht gelesen werden");
    QString sentence;
    switch (error.code()) {
    case 400:
        sentence = QStringLiteral("Der Server hat die Anfrage abgelehnt");
        break;
    case 401:
        sentence = QStringLiteral("Die Anmeldung am Server ist nicht mehr gültig");
        break;
    case 403:
        sentence = QStringLiteral("Ihnen fehlt die Berechtigung dafür");
        break;
    case 404:
        sentence = QStringLiteral("Der Server hat den Eintrag nicht gefunden");
        break;
    case 409:
        sentence = QStringLiteral("Der Server meldet einen Konflikt mit dem gespeicherten Stand");
        break;
    case 429:
        sentence = QStringLiteral("Der Server nimmt gerade zu viele Anfragen an; bitte gleich noch einmal versuchen");
        break;
    default:
        sentence = QStringLiteral("Der Server meldet einen Fehler (Status %1)").arg(error.code());
        break;
    }
    // Whitespace-only errors give the sentence alone; a 404 with " Job not found " ends in ": Job
    // not found".
    const QString said = error.errors().trimmed();
    return said.isEmpty() ? sentence : sentence + QStringLiteral(": ") + said;
}

QString ApiError::shown() const
{
    return apiErrorSentence(*this);
}

// Replaces the base's default sentence, which invites a retry: repeating a write that was stored
// could store it twice.
AnswerLostError::AnswerLostError(const std::string &logged)
    : NetworkError(logged, QStringLiteral("Die Verbindung zum Server brach ab, bevor er antwortete. Ob gespeichert "
                                          "wurde, ist nicht bekannt: Bitte sehen Sie in der Liste nach, bevor Sie "
                                          "erneut speichern."))
{
}

QString FormatError::shown() const
{
    // The text in what() is left out here and stays available for the log.
    return QStringLiteral("Die Antwort des Servers konnte nicht gelesen werden");
}

QString shownFailureText(const std::exception &error)
{
    return shownErrorText(error);
}
