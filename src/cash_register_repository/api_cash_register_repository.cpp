#include "cash_register_repository/api_cash_register_repository.h"

#include <stdexcept>

#include <QUuid>

#include "api_repository/api_error.h"
#include "api_repository/entity_reader.h"
#include "api_repository/record_parsing.h"
#include "api_repository/web_socket_topic_subscription.h"
#include "cash_register_repository/device_keys.h"
#include "cash_register_repository/entities/cash_drawer_session_entity.h"
#include "cash_register_repository/entities/cash_register_client_entity.h"
#include "cash_register_repository/entities/daily_closing_entity.h"
#include "cash_register_repository/entities/drawer_event_entity.h"
#include "cash_register_repository/entities/receipt_entity.h"
#include "cash_register_repository/entities/receipt_payment_entity.h"
#include "cash_register_repository/entities/receipt_position_entity.h"
#include "cash_register_repository/entities/tss_entity.h"
#include "core/json/wire_as_held.h"
#include "core/logging/logger.h"
#include "core/utils/file_helpers.h"
#include "core/utils/german_number.h"
#include "core/utils/pending_work.h"

using wire::Json;

namespace {

const QString receiptDataText = QStringLiteral("Failed to parse receipt data: ");
const QString sessionDataText = QStringLiteral("Failed to parse cashDrawerSession data: ");
const QString lastClosingDataText = QStringLiteral("Failed to parse last closing amount data: ");
const QString expectedClosingDataText = QStringLiteral("Failed to parse expectedClosing data: ");
const QString dailyClosingDataText = QStringLiteral("Failed to parse DailyClosing data: ");
const QString drawerEventDataText = QStringLiteral("Failed to parse drawerEvent data: ");
const QString exportsDataText = QStringLiteral("Failed to parse dsfinvk exports data: ");
const QString exportDownloadText = QStringLiteral("Failed to download dsfinvk export: ");
const QString tillDataText = QStringLiteral("Failed to parse cashRegisterClient data: ");
const QString tssDataText = QStringLiteral("Failed to parse tss data: ");

// Once per run: a transaction left open by an earlier run is cancelled at the first sign-in only, so
// a second till opened later in the same run never cancels the first one's transaction.
bool tillInterruptedTransactionChecked = false;

constexpr auto tillRead = &readThroughEntity<CashRegisterClient, CashRegisterClientEntity>;

constexpr auto tillReadReceipt = &readThroughEntity<Receipt, ReceiptEntity>;

constexpr auto tillReadSession = &readThroughEntity<CashDrawerSession, CashDrawerSessionEntity>;

// The single record an answer must be: a non-empty JSON object.
Json tillSingleObject(const RawResponse &response)
{
    Json value;
    if (!response.body.trimmed().isEmpty())
        value = wire::parse(response.body);
    if (value.is_object() && value.contains("entities"))
        value = value["entities"];
    if (!value.is_object() || value.empty())
        throw NoResponseError(
            QStringLiteral("Expected a single entity response, but got an empty or invalid response"));
    return value;
}

// A challenge value as it is signed: a text as it stands, a number in its decimal digits.
QString tillChallengeValue(const Json &value)
{
    return value.is_string() ? wire::toQString(value.get<std::string>()) : wire::toQString(value.dump());
}

// The token and till of a login answer; a missing or mistyped key fails the login.
std::pair<QString, CashRegisterClient> tillReadLogin(const Json &answer)
{
    const auto token = answer.find("access_token");
    const auto client = answer.find("cash_register_client");
    if (token == answer.end() || !token->is_string())
        throw std::runtime_error("type error: access_token is not a text");
    if (client == answer.end() || !client->is_object())
        throw std::runtime_error("type error: cash_register_client is not an object");
    return {wire::toQString(token->get<std::string>()), parseRecord(tillDataText, [&] { return tillRead(*client); })};
}

// The till as the workstation keeps it: the storage form, with its TSS and creation time.
QString tillStorageText(const CashRegisterClient &till)
{
    return QString::fromUtf8(wire::dump(till.toEntity().toJson(true)));
}

// Braced JSON built outside the coroutines: GCC 12 miscompiles string literals in braced lists there.
Json tillChallengeBody(const QString &deviceIdentifier)
{
    return Json{{"device_id", wire::toStd(deviceIdentifier)}};
}

Json tillLoginBody(const Json &challengeId, const QString &signature)
{
    return Json{{"challenge_id", challengeId}, {"signature", wire::toStd(signature)}};
}

// Of a line's catalogue part, what booking the line needs: which stock pieces it takes.
Json tillNotedPart(const std::optional<Part> &part)
{
    if (!part)
        return Json(nullptr);
    return Json{{"part_number", wire::toStd(part->partNumber)},
                {"service", part->service},
                {"use_fractions", part->useFractions},
                {"use_serial", part->useSerial}};
}

// The note of an open transaction the card terminal charged for: the transaction as the backend keeps
// it, and under "held_sale" the cart it was charged for (each line with the catalogue part it sells, so
// that its stock pieces are still taken when it is booked) and the charges with the terminal's numbers.
// Lines and charges have no ids yet, so they are kept in a form of their own.
Json tillHeldSaleNote(const Receipt &sale)
{
    Receipt::Changes bare;
    bare.payments = QList<ReceiptPayment>();
    bare.positions = QList<ReceiptPosition>();
    Json note = sale.copyWith(bare).toEntity().toJson();
    Json lines = Json::array();
    for (const ReceiptPosition &position : sale.positions)
        lines.push_back(Json{{"line", position.toEntity().toJson()}, {"part", tillNotedPart(position.part)}});
    Json charges = Json::array();
    for (const ReceiptPayment &payment : sale.payments)
        charges.push_back(
            Json{{"amount", payment.amount},
                 {"reference", payment.reference ? Json(wire::toStd(*payment.reference)) : Json(nullptr)}});
    note["held_sale"] = Json{{"positions", lines}, {"payments", charges}};
    return note;
}

// A note as tillHeldSaleNote writes it, or the transaction as the backend sent it.
Receipt tillReadNote(const Json &note)
{
    Receipt transaction = tillReadReceipt(note);
    const auto held = note.find("held_sale");
    if (held == note.end() || !held->is_object())
        return transaction;
    QList<ReceiptPosition> cart;
    for (const Json &entry : held->value("positions", Json::array())) {
        Json line = entry.at("line");
        line["receipt_position_id"] = line.value("receipt_position_id", "");
        line["receipt_number"] = line.value("receipt_number", "");
        ReceiptPosition position = ReceiptPosition::fromEntity(ReceiptPositionEntity::fromJson(line));
        if (entry.contains("part") && entry["part"].is_object()) {
            const Json &noted = entry["part"];
            PartData part;
            part.partNumber = wire::toQString(noted.at("part_number").get<std::string>());
            part.name = position.name;
            part.service = noted.at("service").get<bool>();
            part.useFractions = noted.at("use_fractions").get<bool>();
            part.useSerial = noted.at("use_serial").get<bool>();
            position.part = Part(part);
        }
        cart << position;
    }
    QList<ReceiptPayment> charged;
    for (const Json &entry : held->value("payments", Json::array())) {
        ReceiptPaymentData payment;
        payment.receiptNumber = transaction.receiptNumber;
        payment.paymentType = ReceiptPayment::nonCash;
        payment.amount = entry.at("amount").get<double>();
        if (entry.contains("reference") && entry["reference"].is_string())
            payment.reference = wire::toQString(entry["reference"].get<std::string>());
        charged << ReceiptPayment(payment);
    }
    Receipt::Changes sale;
    sale.positions = cart;
    sale.payments = charged;
    return transaction.copyWith(sale);
}

// Whether a note holds a card charge; one that cannot be read is taken to, as nothing is lost by that.
bool tillNoteCarriesCharge(const QString &note)
{
    if (!note.contains(QStringLiteral("\"held_sale\"")))
        return false;
    try {
        const Json held = wire::parse(note.toUtf8()).at("held_sale");
        return !held.value("payments", Json::array()).empty();
    } catch (const std::exception &) {
        return true;
    }
}

// The cents the card terminal charged for a noted transaction.
qint64 tillChargedCents(const Receipt &noted)
{
    qint64 cents = 0;
    for (const ReceiptPayment &payment : noted.payments)
        if (payment.paymentType == ReceiptPayment::nonCash)
            cents += qRound64(payment.amount * 100);
    return cents;
}

QString tillEncode(const QString &value)
{
    return encodeQueryValue(value);
}

ApiRequestOptions tillPosOptions(const QString &token, std::optional<Json> body)
{
    ApiRequestOptions options;
    options.body = std::move(body);
    options.ignore401 = true;
    options.accessTokenOverride = token;
    return options;
}

ApiRequestOptions tillUserOptions(std::optional<Json> body, bool ignore401)
{
    ApiRequestOptions options;
    options.body = std::move(body);
    options.ignore401 = ignore401;
    return options;
}

} // namespace

QString ApiCashRegisterRepository::posLoginSigningText(const QString &deviceIdentifier, const Json &challenge)
{
    return QStringLiteral("v1|") + deviceIdentifier + QStringLiteral("|") +
           tillChallengeValue(challenge.value("challenge_id", Json())) + QStringLiteral("|") +
           tillChallengeValue(challenge.value("nonce", Json())) + QStringLiteral("|") +
           tillChallengeValue(challenge.value("timestamp", Json()));
}

ApiCashRegisterRepository::ApiCashRegisterRepository(std::shared_ptr<ExpressApiRepository> api, Clock clock)
    : m_api(std::move(api))
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
    , m_subscription(WebSocketTopicSubscription::forRecords<CashRegisterClient>(
          m_api, QStringLiteral("cash_register_client"), QStringLiteral("cash register client"), tillRead))
{
}

ApiCashRegisterRepository::~ApiCashRegisterRepository() = default;

void ApiCashRegisterRepository::resetInterruptedTransactionCheckForTests()
{
    tillInterruptedTransactionChecked = false;
}

QString ApiCashRegisterRepository::dsfinvkArchiveName(const QByteArray &contentDisposition, const QString &exportId)
{
    if (contentDisposition.isEmpty())
        return QStringLiteral("export-") + safeFileName(exportId) + QStringLiteral(".tar");
    const QString header = QString::fromUtf8(contentDisposition);
    const QString marker = QStringLiteral("filename=");
    const qsizetype at = header.indexOf(marker);
    if (at < 0)
        throw std::runtime_error("no file name in the content-disposition header");
    QString name = header.mid(at + marker.size());
    const qsizetype next = name.indexOf(marker);
    if (next >= 0)
        name.truncate(next);
    // The name comes from outside: no quotes, no folders, nothing Windows refuses, and it stays an
    // archive.
    name.remove(u'"').remove(u'\'');
    return safeFileName(name.trimmed(), QStringLiteral(".tar"));
}

QCoro::Task<std::optional<CashRegisterClient>> ApiCashRegisterRepository::posLogin()
{
    const std::optional<QString> token = co_await m_storage.read(posAccessTokenKey);
    bool valid = false;
    if (token) {
        try {
            valid = !ExpressApiRepository::isTokenExpired(*token);
        } catch (const std::exception &) {
            valid = false; // not a token we can read: sign in afresh
        }
    }
    if (!valid)
        co_return co_await signInWithChallenge();

    logger().debug(QStringLiteral("Access token is still valid"));
    const std::optional<QString> stored = co_await m_storage.read(posCashRegisterClientKey);
    if (!stored)
        co_return std::nullopt;
    try {
        co_return tillRead(wire::parse(stored->toUtf8()));
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<CashRegisterClient>> ApiCashRegisterRepository::signInWithChallenge()
{
    const std::optional<QString> deviceIdentifier = co_await m_storage.read(deviceIdentifierKey);
    if (!deviceIdentifier)
        throw std::runtime_error("No device identifier found");

    const Json challenge = co_await m_api->authenticatedApiRequestSingle(
        RequestType::post, QStringLiteral("/cash-register-clients/pos-login-challenge"),
        tillUserOptions(tillChallengeBody(*deviceIdentifier), true));
    const Json challengeId = challenge.value("challenge_id", Json());
    const QString signature = co_await DeviceKeys::signToBase64Url(posLoginSigningText(*deviceIdentifier, challenge));

    const Json answer = co_await m_api->authenticatedApiRequestSingle(
        RequestType::post, QStringLiteral("/cash-register-clients/pos-login"),
        tillUserOptions(tillLoginBody(challengeId, signature), true));
    const std::pair<QString, CashRegisterClient> login = tillReadLogin(answer);
    const CashRegisterClient &till = login.second;
    co_await m_storage.write(posAccessTokenKey, login.first);
    co_await m_storage.write(posCashRegisterClientKey, tillStorageText(till));
    co_return till;
}

QCoro::Task<RawResponse> ApiCashRegisterRepository::posRequest(RequestType method, QString path,
                                                               std::optional<Json> body)
{
    co_await posLogin();
    std::optional<QString> token = co_await m_storage.read(posAccessTokenKey);
    bool refused = false;
    try {
        RawResponse response =
            co_await m_api->authenticatedApiRequestRaw(method, path, tillPosOptions(token.value_or(QString()), body));
        co_return response;
    } catch (const UnauthorizedError &) {
        // The backend no longer takes the till's token (revoked, backend restarted) although its
        // own expiry has not come: the worker's session is not at fault and stays.
        refused = true;
    }
    Q_ASSERT(refused);
    co_await m_storage.remove(posAccessTokenKey);
    co_await posLogin();
    token = co_await m_storage.read(posAccessTokenKey);
    RawResponse response =
        co_await m_api->authenticatedApiRequestRaw(method, path, tillPosOptions(token.value_or(QString()), body));
    co_return response;
}

QCoro::Task<Json> ApiCashRegisterRepository::posRequestSingle(RequestType method, QString path,
                                                              std::optional<Json> body)
{
    const RawResponse response = co_await posRequest(method, std::move(path), std::move(body));
    co_return tillSingleObject(response);
}

QCoro::Task<std::optional<RawResponse>> ApiCashRegisterRepository::posRequestIfFound(RequestType method, QString path)
{
    std::optional<RawResponse> response;
    try {
        response = co_await posRequest(method, std::move(path));
    } catch (const NotFoundError &) {
        // Nothing there: the answer stays none.
    }
    co_return response;
}

QCoro::Task<CashRegisterClient> ApiCashRegisterRepository::requireTill()
{
    const std::optional<CashRegisterClient> till = co_await posLogin();
    if (!till)
        throw std::runtime_error("Diese Kasse ist nicht angemeldet.");
    co_return *till;
}

QCoro::Task<std::optional<Receipt>> ApiCashRegisterRepository::cancelInterruptedTransaction()
{
    // A charged transaction is taken up by any later sign-in too: the till that held it went (the
    // session ended, the worker signed out) without booking it, and no other till holds one.
    const bool firstCheck = !tillInterruptedTransactionChecked;
    tillInterruptedTransactionChecked = true;
    std::optional<Receipt> interrupted;
    try {
        const std::optional<QString> stored = co_await m_storage.read(activeTransactionKey);
        if (!stored)
            co_return std::nullopt;
        try {
            interrupted = tillReadNote(wire::parse(stored->toUtf8()));
        } catch (const std::exception &error) {
            if (firstCheck)
                logger().error(QStringLiteral("Fehler beim Lesen der offenen Transaktion: ") + wire::what(error));
            // A note of a charge is never dropped, even when it cannot be read: it is what the terminal's
            // charge is found by.
            if (stored->contains(QStringLiteral("\"held_sale\"")))
                co_return std::nullopt;
        }
        if (interrupted && tillChargedCents(*interrupted) > 0)
            co_return co_await keptChargedTransaction(*interrupted);
        if (!firstCheck)
            co_return std::nullopt;
        if (!interrupted) {
            co_await m_storage.remove(activeTransactionKey);
            co_return std::nullopt;
        }
        // The run may have ended while the transaction's booking was on its way: what the backend booked
        // (or cancelled) meanwhile is left as it is. A booked one comes back for the till to tell that its
        // receipt never printed (the note goes only once the booking's answer is taken in, before the print).
        const Receipt onBackend = co_await getReceipt(interrupted->receiptNumber);
        if (onBackend.transactionState == QStringLiteral("FINISHED")) {
            logger().info(QStringLiteral("Receipt of an earlier run was booked: ") + onBackend.receiptNumber);
            co_await m_storage.remove(activeTransactionKey);
            co_return onBackend;
        }
        if (onBackend.transactionState != QStringLiteral("ACTIVE")) {
            logger().info(QStringLiteral("Transaction left by an earlier run is ") + onBackend.transactionState +
                          QStringLiteral(" already: ") + interrupted->transactionId);
            interrupted.reset();
        } else {
            logger().warning(QStringLiteral("Cancelling transaction left open by an earlier run: ") +
                             interrupted->transactionId);
            co_await cancelTransaction(*interrupted);
        }
    } catch (const ApiError &error) {
        // The backend answered and will not cancel it (already finished or cancelled): nothing is left
        // to retry.
        logger().error(QStringLiteral("Fehler beim Stornieren der offenen Transaktion: ") + wire::what(error));
        interrupted.reset();
    } catch (const std::exception &error) {
        // No answer: the note stays and the next run tries again.
        logger().error(QStringLiteral("Fehler beim Stornieren der offenen Transaktion: ") + wire::what(error));
        co_return std::nullopt;
    }
    if (!interrupted)
        co_await m_storage.remove(activeTransactionKey);
    co_return std::nullopt;
}

QCoro::Task<std::optional<Receipt>> ApiCashRegisterRepository::keptChargedTransaction(Receipt sale)
{
    const QString charged = formatAmount(double(tillChargedCents(sale)) / 100);
    // The run may have ended after the backend booked the receipt and before the note's removal (the
    // booking's answer lost or not yet taken in), and so before its print: the backend says whether the
    // receipt is booked. Without its answer the charge is held, as nothing is lost by that.
    std::optional<Receipt> kept;
    std::optional<QString> onBackend;
    try {
        kept = co_await getReceipt(sale.receiptNumber);
        onBackend = kept->transactionState;
    } catch (const std::exception &error) {
        logger().error(QStringLiteral("Fehler beim Lesen des Belegs mit belasteter Karte: ") + wire::what(error));
    }
    if (onBackend == QStringLiteral("FINISHED")) {
        logger().info(QStringLiteral("Receipt with a charged card of an earlier run was booked: ") +
                      sale.receiptNumber);
        co_await forgetActiveTransaction(sale.transactionId);
        co_return kept;
    }
    if (onBackend == QStringLiteral("CANCELLED")) {
        // Nothing can be booked on it any more; the terminal's charge must be reversed there.
        logger().error(QStringLiteral("Die Karte wurde mit ") + charged +
                       QStringLiteral(" belastet, die Transaktion wurde aber storniert: ") + sale.transactionId);
        co_await forgetActiveTransaction(sale.transactionId);
        co_return std::nullopt;
    }
    logger().warning(QStringLiteral("Transaction left open by an earlier run carries a card charge of ") + charged +
                     QStringLiteral(", kept: ") + sale.transactionId);
    co_return sale;
}

QCoro::Task<void> ApiCashRegisterRepository::noteHeldCardPayments(Receipt sale)
{
    // Written whatever the note held: a charge outweighs the note of any other transaction, and a note
    // of a receipt booked meanwhile is cleared at the next start once the backend says it is booked.
    // Built outside the awaited expression: GCC 12 destroys temporaries of a co_await expression twice.
    const QString note = QString::fromUtf8(wire::dump(tillHeldSaleNote(sale)));
    co_await m_storage.write(activeTransactionKey, note);
}

QCoro::Task<void> ApiCashRegisterRepository::forgetActiveTransaction(QString transactionId)
{
    const std::optional<QString> stored = co_await m_storage.read(activeTransactionKey);
    if (!stored)
        co_return;
    bool same = false;
    try {
        same = wire::requireString(wire::parse(stored->toUtf8()), "transaction_id") == transactionId;
    } catch (const std::exception &) {
        same = true; // an unreadable note is worth nothing
    }
    if (same)
        co_await m_storage.remove(activeTransactionKey);
}

QCoro::Task<Receipt> ApiCashRegisterRepository::startTransaction(std::optional<QString> annulatedReceiptNumber)
{
    QString path = QStringLiteral("/receipts/transactions");
    if (annulatedReceiptNumber)
        path += QStringLiteral("?annulated_receipt_number=") + tillEncode(*annulatedReceiptNumber);
    // The start and its note are one write: a program that ended between the backend's answer and the
    // note (a round trip to the desktop's key store) would leave the transaction open unnoted. Named as
    // the request's own write, so that the window waiting for both names one.
    const PendingWork::Ticket starting =
        PendingWork::instance().begin(PendingKind::write, QStringLiteral("Kassenvorgang wird begonnen"));
    const RawResponse response = co_await posRequest(RequestType::post, path);
    const Json json = tillSingleObject(response);
    // Kept until the transaction ends, so that a crash in between leaves a note to cancel it by.
    co_await noteStartedTransaction(QString::fromUtf8(response.body));
    co_return parseRecord(receiptDataText, [&] { return tillReadReceipt(json); });
}

QCoro::Task<void> ApiCashRegisterRepository::noteStartedTransaction(QString transaction)
{
    // A note that carries a card charge is never replaced (another till's sale, one an earlier run
    // left): the charge is found by it, while a transaction without a note at worst stays open.
    const std::optional<QString> noted = co_await m_storage.read(activeTransactionKey);
    if (noted && tillNoteCarriesCharge(*noted)) {
        logger().warning(QStringLiteral("Transaction not noted: the note carries a card charge"));
        co_return;
    }
    co_await m_storage.write(activeTransactionKey, transaction);
}

QCoro::Task<Receipt> ApiCashRegisterRepository::endTransaction(Receipt receipt)
{
    const Json json = co_await posRequestSingle(
        RequestType::put, QStringLiteral("/receipts/transactions?state=FINISHED"), receipt.toEntity().toJson());
    co_await forgetActiveTransaction(receipt.transactionId);
    co_return parseRecord(receiptDataText, [&] { return tillReadReceipt(json); });
}

QCoro::Task<Receipt> ApiCashRegisterRepository::cancelTransaction(Receipt receipt)
{
    const Json json = co_await posRequestSingle(
        RequestType::put, QStringLiteral("/receipts/transactions?state=CANCELLED"), receipt.toEntity().toJson());
    co_await forgetActiveTransaction(receipt.transactionId);
    co_return parseRecord(receiptDataText, [&] { return tillReadReceipt(json); });
}

QCoro::Task<Receipt> ApiCashRegisterRepository::getReceipt(QString receiptNumber)
{
    const Json json =
        co_await posRequestSingle(RequestType::get, QStringLiteral("/receipts/") + tillEncode(receiptNumber));
    co_return parseRecord(receiptDataText, [&] { return tillReadReceipt(json); });
}

QCoro::Task<std::optional<Receipt>> ApiCashRegisterRepository::getLastReceipt()
{
    const std::optional<RawResponse> response =
        co_await posRequestIfFound(RequestType::get, QStringLiteral("/receipts/last"));
    if (!response)
        co_return std::nullopt;
    const Json json = tillSingleObject(*response);
    co_return parseRecord(receiptDataText, [&] { return tillReadReceipt(json); });
}

QCoro::Task<std::optional<QString>> ApiCashRegisterRepository::getReceiptsPdf(QDateTime from, QDateTime to)
{
    const QString path = QStringLiteral("/receipts/receipt-pdf/date-range?after=") +
                         tillEncode(wire::formatDateTimeAsHeld(from)) + QStringLiteral("&before=") +
                         tillEncode(wire::formatDateTimeAsHeld(to));
    const std::optional<RawResponse> response = co_await posRequestIfFound(RequestType::get, path);
    if (!response)
        co_return std::nullopt;
    const QString fileName = ExpressApiRepository::pdfFileName(response->header("content-disposition"));
    QString saved = co_await saveDocument(response->body, fileName, false);
    co_return saved;
}

QCoro::Task<CashDrawerSession> ApiCashRegisterRepository::openCashRegisterSession(double openingCash)
{
    const CashRegisterClient till = co_await requireTill();
    CashDrawerSession session;
    session.cashRegisterId = till.cashRegisterId;
    session.openingCash = openingCash;
    session.openedAt = m_clock();
    const Json json = co_await posRequestSingle(RequestType::post, QStringLiteral("/cash-drawer-sessions"),
                                                session.toEntity().toJson());
    co_return parseRecord(sessionDataText, [&] { return tillReadSession(json); });
}

QCoro::Task<std::optional<CashDrawerSession>> ApiCashRegisterRepository::getCashRegisterSession()
{
    const std::optional<RawResponse> response =
        co_await posRequestIfFound(RequestType::get, QStringLiteral("/cash-drawer-sessions/current"));
    if (!response)
        co_return std::nullopt;
    co_return tillReadSession(tillSingleObject(*response));
}

QCoro::Task<double> ApiCashRegisterRepository::getLastClosingAmount()
{
    co_await requireTill();
    const Json json = co_await posRequestSingle(RequestType::get, QStringLiteral("/daily-closings/last-closing-cash"));
    co_return parseRecord(lastClosingDataText, [&] { return wire::doubleOr(json, "last_closing_amount", 0); });
}

QCoro::Task<ExpectedClosing> ApiCashRegisterRepository::getExpectedClosing()
{
    co_await requireTill();
    const Json json = co_await posRequestSingle(RequestType::get, QStringLiteral("/daily-closings/closing-cash"));
    co_return parseRecord(expectedClosingDataText, [&] { return ExpectedClosing::fromJson(json); });
}

QCoro::Task<DailyClosing>
ApiCashRegisterRepository::closeRegisterSession(QString userName, std::optional<QString> reason, double countedCash)
{
    co_await requireTill();
    Json body = Json::object();
    body["counted_cash"] = countedCash;
    body["user_name"] = wire::toStd(userName);
    body["reason"] = wire::toJson(reason);
    const Json json = co_await posRequestSingle(RequestType::post, QStringLiteral("/daily-closings"), body);
    co_return parseRecord(dailyClosingDataText,
                          [&] { return DailyClosing::fromEntity(DailyClosingEntity::fromJson(json)); });
}

QCoro::Task<DrawerEvent> ApiCashRegisterRepository::createDrawerEvent(DrawerEvent event)
{
    const Json json = co_await m_api->authenticatedApiRequestSingle(RequestType::post, QStringLiteral("/drawer-events"),
                                                                    withBody(event.toEntity().toJson()));
    co_return parseRecord(drawerEventDataText,
                          [&] { return DrawerEvent::fromEntity(DrawerEventEntity::fromJson(json)); });
}

QCoro::Task<void> ApiCashRegisterRepository::triggerDsfinvkExport(QDateTime start, QDateTime end)
{
    Json body = Json::object();
    body["start"] = wire::toStd(wire::formatDateTimeAsHeld(start));
    body["end"] = wire::toStd(wire::formatDateTimeAsHeld(end));
    co_await posRequestSingle(RequestType::post, QStringLiteral("/dsfinvk-exports"), body);
}

QCoro::Task<QList<DsfinvkExport>> ApiCashRegisterRepository::listDsfinvkExports()
{
    const RawResponse response = co_await posRequest(RequestType::get, QStringLiteral("/dsfinvk-exports"));
    const ListResponse list = ListResponse::fromBody(response.body, response.header("content-type"));
    co_return parseRecordList<DsfinvkExport>(list, exportsDataText, &DsfinvkExport::fromJson).second;
}

QCoro::Task<QString> ApiCashRegisterRepository::downloadDsfinvkExport(QString exportId)
{
    const RawResponse response =
        co_await posRequest(RequestType::get, QStringLiteral("/dsfinvk-exports/export/") + tillEncode(exportId) +
                                                  QStringLiteral("/download"));
    QString fileName;
    try {
        fileName = dsfinvkArchiveName(response.header("content-disposition"), exportId);
    } catch (const std::exception &error) {
        throw std::runtime_error(QString(exportDownloadText + wire::what(error)).toStdString());
    }
    QString saved;
    std::optional<QString> failure;
    try {
        saved = co_await saveBytesToFile(response.body, fileName);
    } catch (const std::exception &error) {
        failure = wire::what(error);
    }
    if (failure)
        throw std::runtime_error(QString(exportDownloadText + *failure).toStdString());
    co_return saved;
}

QCoro::Task<std::pair<qint64, QList<CashRegisterClient>>>
ApiCashRegisterRepository::queryCashRegisterClients(QString search, int offset)
{
    const ListResponse response = co_await m_api->authenticatedApiRequestList(
        QStringLiteral("/cash-register-clients?take=25&skip=") + QString::number(offset) + QStringLiteral("&all=") +
        tillEncode(search));
    co_return parseRecordList<CashRegisterClient>(response, tillDataText, tillRead);
}

QCoro::Task<std::pair<qint64, QList<Tss>>> ApiCashRegisterRepository::queryTss(QString search)
{
    const ListResponse response =
        co_await m_api->authenticatedApiRequestList(QStringLiteral("/tss?take=25&skip=0&all=") + tillEncode(search));
    co_return parseRecordList<Tss>(response, tssDataText, &readThroughEntity<Tss, TssEntity>);
}

QCoro::Task<CashRegisterClient> ApiCashRegisterRepository::createCashRegisterClient(CashRegisterClient till)
{
    std::optional<QString> deviceIdentifier = co_await m_storage.read(deviceIdentifierKey);
    if (!deviceIdentifier) {
        deviceIdentifier = QUuid::createUuid().toString(QUuid::WithoutBraces);
        co_await m_storage.write(deviceIdentifierKey, *deviceIdentifier);
    }
    // The new pair is stored only once the backend took its public key: a refused registration must
    // not cost the workstation the pair its registered till signs in with.
    const NewDeviceKeys keys = DeviceKeys::generateKeyPair();
    CashRegisterClient::Changes changes;
    changes.deviceIdentifier = *deviceIdentifier;
    changes.devicePublicKey = keys.publicKey;
    const Json json =
        co_await m_api->authenticatedApiRequestSingle(RequestType::post, QStringLiteral("/cash-register-clients"),
                                                      withBody(till.copyWith(changes).toEntity().toJson()));
    const CashRegisterClient created = parseRecord(tillDataText, [&] { return tillRead(json); });
    co_await DeviceKeys::storeKeyPair(keys);
    co_return created;
}

QCoro::Task<CashRegisterClient> ApiCashRegisterRepository::updateCashRegisterClient(CashRegisterClient stored,
                                                                                    CashRegisterClient changed)
{
    const Json json = co_await m_api->authenticatedApiRequestSingle(
        RequestType::put, QStringLiteral("/cash-register-clients/") + tillEncode(stored.cashRegisterId),
        withBody(changed.toEntity().toJson()));
    const CashRegisterClient updated = parseRecord(tillDataText, [&] { return tillRead(json); });
    // The till of this workstation signs in with its kept copy while its token lasts: a new printer or
    // terminal must reach the next sale, not the next sign-in after the token expired.
    const std::optional<QString> deviceIdentifier = co_await m_storage.read(deviceIdentifierKey);
    if (deviceIdentifier && *deviceIdentifier == updated.deviceIdentifier)
        co_await m_storage.write(posCashRegisterClientKey, tillStorageText(updated));
    co_return updated;
}

QCoro::Task<CashRegisterClient> ApiCashRegisterRepository::deactivateCashRegisterClient(CashRegisterClient till)
{
    const RawResponse response = co_await m_api->authenticatedApiRequestRaw(
        RequestType::delete_, QStringLiteral("/cash-register-clients/") + tillEncode(till.cashRegisterId),
        withBody(Json::object()));
    const CashRegisterClient deactivated = parseRecord(tillDataText, [&] {
        const Json json = wire::parse(response.body);
        if (!json.is_object())
            throw wire::ReadError(std::string("expected an object, got ") + json.type_name());
        return tillRead(json);
    });
    const std::optional<QString> deviceIdentifier = co_await m_storage.read(deviceIdentifierKey);
    if (deviceIdentifier && *deviceIdentifier == deactivated.deviceIdentifier) {
        co_await m_storage.remove(posAccessTokenKey);
        co_await DeviceKeys::removeDeviceKeys();
    }
    co_return deactivated;
}

TopicStream *ApiCashRegisterRepository::cashRegisterClient()
{
    return m_subscription->stream();
}

QCoro::Task<void> ApiCashRegisterRepository::cancelCashRegisterClientSubscription()
{
    co_await m_subscription->cancel();
}
