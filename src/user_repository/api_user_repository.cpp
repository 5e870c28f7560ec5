/*
 * Talks to the backend about workers: sign-in and sign-out, the current user, user records,
 * terminal PINs, the permission catalog and work contracts. Signing in puts an access and a
 * refresh token into the app storage, and signing out removes both. User records go through the
 * base class with the route, error text and reader given in the constructor. Requests with a
 * special body or answer are built here and sent through the API client directly.
 */
#include "user_repository/api_user_repository.h"

#include <stdexcept>

#include "api_repository/api_error.h"
#include "api_repository/entity_reader.h"
#include "api_repository/express_api_repository.h"
#include "api_repository/record_parsing.h"
#include "api_repository/web_socket_topic_subscription.h"
#include "api_repository/whole_save.h"
#include "core/json/wire.h"
#include "user_repository/entities/user_entity.h"
#include "user_repository/entities/work_contract_entity.h"

namespace {

const QString userDataText = QStringLiteral("Failed to parse user data: ");
const QString catalogDataText = QStringLiteral("Failed to parse permission catalog: ");

// What the worker reads when the backend answered a sign-in without the session it should carry.
const QString incompleteSignInAnswer =
    QStringLiteral("Die Anmeldung ist fehlgeschlagen: Die Antwort des Servers war unvollständig. Bitte versuchen "
                   "Sie es erneut.");

constexpr auto readUser = &readThroughEntity<User, UserEntity>;

// Shared body of create and update. The password key exists only when a password is given, so an
// ordinary edit sends none; a given but empty password is still sent.
nlohmann::ordered_json userBody(const User &user, const std::optional<QString> &password, bool includePermissions)
{
    nlohmann::ordered_json body = user.toEntity().toJson(includePermissions);
    if (password)
        body["password"] = wire::toJson(*password);
    return body;
}

// A token of the sign-in answer: a non-empty text, else none.
std::optional<QString> tokenOf(const nlohmann::ordered_json &answer, const char *key)
{
    const auto it = answer.find(key);
    // The type check has to come before get_ref, which throws when the value is not a string. A
    // missing, null or empty token therefore ends as none, and signIn reports it.
    if (it == answer.end() || !it->is_string() || it->get_ref<const std::string &>().empty())
        return std::nullopt;
    return wire::toQString(it->get_ref<const std::string &>());
}

} // namespace

ApiUserRepository::ApiUserRepository(std::shared_ptr<ExpressApiRepository> api)
    : ApiRecordRepository(std::move(api), {QStringLiteral("/users"), QStringLiteral("users"), QStringLiteral("user"),
                                           userDataText, readUser})
{
}

QCoro::Task<void> ApiUserRepository::signIn(QString email, QString password)
{
    nlohmann::ordered_json credentials = nlohmann::ordered_json::object();
    credentials["email"] = wire::toJson(email);
    credentials["password"] = wire::toJson(password);
    const nlohmann::ordered_json answer = co_await m_api->apiRequestSingle(
        RequestType::post, QStringLiteral("/auth/login"), withBody(std::move(credentials)));
    // Both tokens are checked before either is written, so an answer that lacks one leaves the
    // stored session as it was.
    const std::optional<QString> accessToken = tokenOf(answer, "access_token");
    if (!accessToken)
        throw ShownError("Sign-in failed: Access token is missing in the response", incompleteSignInAnswer);
    const std::optional<QString> refreshToken = tokenOf(answer, "refresh_token");
    if (!refreshToken)
        throw ShownError("Sign-in failed: Refresh token is missing in the response", incompleteSignInAnswer);
    co_await m_storage.write(AppStorage::accessTokenKey, *accessToken);
    co_await m_storage.write(AppStorage::refreshTokenKey, *refreshToken);
}

QCoro::Task<void> ApiUserRepository::logOut()
{
    // Keeps a failed request until the tokens are gone: the local sign-out happens even when the
    // server cannot be reached, and the caller still gets the error afterwards. The removal cannot
    // move into the handler, because co_await is not allowed inside a catch block.
    std::exception_ptr failure;
    try {
        // Without a stored session there is nothing to sign out of, and that answer unwinds nothing.
        co_await m_api->authenticatedApiRequestUnlessSignedOut(RequestType::post, QStringLiteral("/auth/logout"));
    } catch (const UnauthorizedError &) {
        // The session is gone already; that is what a sign-out wants.
    } catch (...) {
        failure = std::current_exception();
    }
    co_await m_storage.remove(AppStorage::accessTokenKey);
    co_await m_storage.remove(AppStorage::refreshTokenKey);
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<User> ApiUserRepository::getCurrentUser()
{
    return fetchRecord(QStringLiteral("/users/current"));
}

QCoro::Task<UserRepository::CurrentUserAnswer> ApiUserRepository::currentUserUnlessSignedOut()
{
    ApiRequestOptions options;
    options.storedTokenWithin = storedSessionWithin;
    ExpressApiRepository::SessionAnswer answer = co_await m_api->authenticatedApiRequestSingleUnlessSignedOut(
        RequestType::get, QStringLiteral("/users/current"), options);
    // A refused session arrives as a value in the answer, not as an exception, and is passed on
    // the same way, so the caller can treat being signed out as an ordinary result.
    if (auto *refusal = std::get_if<UnauthorizedError>(&answer))
        co_return CurrentUserAnswer(std::move(*refusal));
    // Refers into answer, which has to stay alive until parsing is done.
    const nlohmann::ordered_json &json = std::get<nlohmann::ordered_json>(answer);
    co_return CurrentUserAnswer(parseRecord(userDataText, [&json] { return readUser(json); }));
}

TopicStream *ApiUserRepository::user()
{
    return recordStream();
}

QCoro::Task<std::pair<qint64, QList<User>>> ApiUserRepository::queryUsers(std::optional<int> count, int offset)
{
    // Users are listed without a search text, hence the empty string; the count is passed on even
    // when it is none.
    return queryRecords(recordSearchPath(QStringLiteral("/users"), offset, QString(), count));
}

QCoro::Task<User> ApiUserRepository::getUser(QString email)
{
    return fetchRecord(recordPath(email));
}

QCoro::Task<User> ApiUserRepository::createUser(User user, std::optional<QString> password, bool includePermissions)
{
    // Sends a ready-made body, because the password and the choice about permissions are not part
    // of the User itself.
    co_return co_await sendRecordBody(RequestType::post, QStringLiteral("/users"),
                                      userBody(user, password, includePermissions));
}

QCoro::Task<User> ApiUserRepository::updateUser(User previous, User edited, std::optional<QByteArray> picture,
                                                bool includePermissions, std::optional<QString> password)
{
    // This method is no coroutine, so its parameters are gone once it has returned the task. The
    // lambda therefore owns what it needs, moved in, and is mutable so that it can change edited.
    // Only this is a plain pointer: the repository must outlive the task.
    return savedAsOne<User>(
        QStringLiteral("Benutzer wird gespeichert"),
        [this, previous = std::move(previous), edited = std::move(edited), picture = std::move(picture),
         includePermissions, password = std::move(password)]() mutable -> QCoro::Task<User> {
            // The upload comes first because its result becomes the profilePicture that the body
            // carries. If it throws, the user record is not sent; without a picture, edited keeps
            // the value it came with.
            if (picture)
                edited.profilePicture = co_await m_api->uploadImage(QStringLiteral("users"), *picture);
            // The path names the user by the e-mail before the edit and the body holds the new
            // one, so an edit may change the e-mail.
            co_return co_await sendRecordBody(RequestType::put, recordPath(previous.email),
                                              userBody(edited, password, includePermissions));
        });
}

QCoro::Task<void> ApiUserRepository::deleteUser(User user)
{
    return deleteRecord(recordPath(user.email));
}

QCoro::Task<bool> ApiUserRepository::setTerminalPin(QString email, std::optional<QString> pin)
{
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["pin"] = wire::toJson(pin);
    const nlohmann::ordered_json answer = co_await m_api->authenticatedApiRequestSingle(
        RequestType::put, recordPath(email) + QStringLiteral("/terminal-pin"), withBody(std::move(body)));
    // The backend's own flag wins. If it is missing or no boolean, the request decides: a PIN that
    // was sent gives true, none gives false.
    const auto it = answer.find("has_terminal_pin");
    if (it != answer.end() && it->is_boolean())
        co_return it->get<bool>();
    co_return pin.has_value();
}

QCoro::Task<QList<UserPermissionDefinition>> ApiUserRepository::getPermissionCatalog()
{
    // Parsing yields a pair, of which only the list is wanted.
    const ListResponse response = co_await m_api->authenticatedApiRequestList(QStringLiteral("/users/permissions"));
    co_return parseRecordList<UserPermissionDefinition>(response, catalogDataText, userPermissionDefinitionFromJson)
        .second;
}

QCoro::Task<void> ApiUserRepository::createWorkContract(WorkContract contract)
{
    co_await m_api->authenticatedApiRequestSingle(RequestType::post, QStringLiteral("/work-contracts"),
                                                  withBody(contract.toEntity().toJson()));
}

QCoro::Task<void> ApiUserRepository::updateWorkContract(WorkContract contract)
{
    // The contract's own id forms the path, so it must be set: an empty one would leave just
    // "/work-contracts/". As in createWorkContract, the answer is not read, so the caller gets no
    // saved contract back.
    co_await m_api->authenticatedApiRequestSingle(
        RequestType::put, QStringLiteral("/work-contracts/") + encodeQueryValue(contract.workContractId),
        withBody(contract.toEntity().toJson()));
}
