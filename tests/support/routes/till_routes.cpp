// The till's routes: registration and POS login by Ed25519-signed challenge (checked with libsodium),
// POS tokens with a real "exp", fiscal transactions, drawer sessions, closings, drawer events, fiscal
// exports with a tar download, and the "cash_register_client" topic.

#include "support/routes/till_routes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <sodium.h>

#include <QHash>
#include <QMap>
#include <QRandomGenerator>
#include <QUuid>

#include "support/route_helpers.h"

namespace {

const QString tillsCollection = QStringLiteral("cash-register-clients");
const QString tssCollection = QStringLiteral("tss");
const QString receiptsCollection = QStringLiteral("receipts");
const QString sessionsCollection = QStringLiteral("cash-drawer-sessions");
const QString closingsCollection = QStringLiteral("daily-closings");
const QString drawerEventsCollection = QStringLiteral("drawer-events");
const QString exportsCollection = QStringLiteral("dsfinvk-exports");
const QString posSubjectPrefix = QStringLiteral("pos:");

struct TillChallenge {
    QString deviceIdentifier;
    QString nonce;
    qint64 timestamp = 0;
};

struct TillBackendState {
    QMap<QString, TillChallenge> challenges; // one use each
    int nextReceipt = 1;
    int nextMovement = 1;
    qint64 signatureCounter = 0;
};

QString tillText(const Json &value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString::fromStdString(value.dump());
}

std::string tillNowUtc()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
}

std::optional<Json> tillFindBy(const std::vector<Json> &records, const char *key, const QString &value)
{
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        if (it->contains(key) && tillText((*it)[key]) == value)
            return *it;
    }
    return std::nullopt;
}

// The till a POS token was handed out for; none for a worker's token.
std::optional<QString> tillOfRequest(const BackendRequest &request)
{
    if (!request.userEmail.startsWith(posSubjectPrefix))
        return std::nullopt;
    return request.userEmail.mid(posSubjectPrefix.size());
}

bool tillVerify(const QString &publicKeyText, const QString &signatureText, const QByteArray &message)
{
    const auto decode = [](const QString &text) {
        return QByteArray::fromBase64Encoding(text.toLatin1(),
                                              QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    };
    const auto key = decode(publicKeyText);
    const auto signature = decode(signatureText);
    if (!key || !signature || key.decoded.size() != crypto_sign_PUBLICKEYBYTES ||
        signature.decoded.size() != crypto_sign_BYTES || sodium_init() < 0)
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.decoded.constData()),
                                       reinterpret_cast<const unsigned char *>(message.constData()),
                                       static_cast<unsigned long long>(message.size()),
                                       reinterpret_cast<const unsigned char *>(key.decoded.constData())) == 0;
}

// A ustar archive with one file, as the export download delivers it.
QByteArray tillTarArchive(const QByteArray &name, const QByteArray &content)
{
    QByteArray header(512, '\0');
    header.replace(0, name.size(), name);
    header.replace(100, 7, "0000644");
    header.replace(108, 7, "0000000");
    header.replace(116, 7, "0000000");
    header.replace(124, 11, QByteArray::number(content.size(), 8).rightJustified(11, '0'));
    header.replace(136, 11, "00000000000");
    header[156] = '0';
    header.replace(257, 5, "ustar");
    header.replace(148, 8, "        ");
    int sum = 0;
    for (const char c : header)
        sum += static_cast<unsigned char>(c);
    header.replace(148, 6, QByteArray::number(sum, 8).rightJustified(6, '0'));
    header[154] = '\0';
    QByteArray body = content;
    body.append(QByteArray((512 - content.size() % 512) % 512, '\0'));
    return header + body + QByteArray(1024, '\0');
}

std::optional<Json> tillOpenSession(TestBackend &backend, const QString &tillId)
{
    for (const Json &session : backend.records(sessionsCollection)) {
        if (tillText(session["cash_register_id"]) == tillId && session.value("closed_at", Json()).is_null())
            return session;
    }
    return std::nullopt;
}

// The receipts finished while `session` was open; each is marked with its session when it is finished.
std::vector<Json> tillSessionReceipts(TestBackend &backend, const Json &session)
{
    std::vector<Json> finished;
    for (const Json &receipt : backend.records(receiptsCollection)) {
        if (receipt.value("transaction_state", "") == "FINISHED" &&
            receipt.value("cash_drawer_session_id", Json()) == session["cash_drawer_session_id"])
            finished.push_back(receipt);
    }
    return finished;
}

double tillCents(double euros)
{
    return std::round(euros * 100) / 100;
}

// The fiscal export data of a closing as the till's report reads it: the cash statement's business
// cases, the opening cash first, then the session's sales per VAT id (19 % is id 11, 7 % id 12, any
// other rate the tax-free id 6), summed from the receipts' tax lines.
Json tillClosingExportData(TestBackend &backend, const Json &session, const Json &takings)
{
    std::vector<std::pair<double, std::array<double, 3>>> rates; // rate → incl, excl, vat
    for (const Json &receipt : tillSessionReceipts(backend, session)) {
        for (const Json &tax : receipt.value("taxes", Json::array())) {
            const double rate = tax.value("tax_rate", 0.0);
            auto line =
                std::find_if(rates.begin(), rates.end(), [rate](const auto &entry) { return entry.first == rate; });
            if (line == rates.end())
                line = rates.insert(rates.end(), {rate, {0, 0, 0}});
            line->second[0] += tax.value("gross_amount", 0.0);
            line->second[1] += tax.value("net_amount", 0.0);
            line->second[2] += tax.value("tax_amount", 0.0);
        }
    }
    Json sales = Json::array();
    for (const auto &[rate, sums] : rates) {
        const int vatId = rate == 19 ? 11 : rate == 7 ? 12 : 6;
        sales.push_back({{"vat_definition_export_id", vatId},
                         {"incl_vat", tillCents(sums[0])},
                         {"excl_vat", tillCents(sums[1])},
                         {"vat", tillCents(sums[2])}});
    }
    const double opening = session.value("opening_cash", 0.0);
    const Json openingCash =
        Json::array({{{"vat_definition_export_id", 5}, {"incl_vat", opening}, {"excl_vat", opening}, {"vat", 0.0}}});
    const double cash = takings["total_sales_cash"].get<double>();
    const double card = takings["total_sales_card"].get<double>();
    return {{"cash_statement",
             {{"business_cases", Json::array({{{"type", "Anfangsbestand"}, {"amounts_per_vat_id", openingCash}},
                                              {{"type", "Umsatz"}, {"amounts_per_vat_id", sales}}})},
              {"payment", {{"full_amount", tillCents(cash + card)}, {"cash_amount", tillCents(cash)}}}}}};
}

// Cash and card takings of the session's receipts and the cash movements since it opened.
Json tillTakings(TestBackend &backend, const QString &tillId, const Json &session)
{
    double cash = 0;
    double card = 0;
    double movements = 0;
    const QString since = tillText(session["opened_at"]);
    for (const Json &receipt : tillSessionReceipts(backend, session)) {
        for (const Json &payment : receipt.value("payments", Json::array())) {
            (payment.value("payment_type", "") == "CASH" ? cash : card) += payment.value("amount", 0.0);
        }
    }
    for (const Json &event : backend.records(drawerEventsCollection)) {
        if (tillText(event["cash_register_id"]) == tillId && event["cash_movement"].is_object() &&
            tillText(event["created_at"]) >= since)
            movements += event["cash_movement"].value("amount", 0.0);
    }
    const double opening = session.value("opening_cash", 0.0);
    return Json{
        {"expected_closing_cash", opening + cash + movements}, {"total_sales_cash", cash}, {"total_sales_card", card}};
}

// What is wrong with a finished receipt's figures, or none: its totals and tax lines must be those its
// lines give, as a backend that checks them computes them: gross = the sum of the lines' total_price,
// net = the sum of each total_price / (1 + tax_rate / 100), tax = gross - net, none of them rounded; one
// tax line per rate in the order each rate first occurs, its gross the rate's total_prices summed and
// rounded to cents, its net that gross / (1 + rate / 100), its tax gross - net.
std::optional<QString> tillFiguresProblem(const Json &receipt)
{
    const auto number = [](const Json &object, const char *key) -> std::optional<double> {
        const auto found = object.find(key);
        if (found == object.end() || !found->is_number())
            return std::nullopt;
        return found->get<double>();
    };
    const auto differs = [](double sent, double expected) {
        return std::abs(sent - expected) > 1e-6;
    };
    double gross = 0;
    double net = 0;
    std::vector<std::pair<double, double>> rates; // rate, summed line totals
    for (const Json &line : receipt.value("positions", Json::array())) {
        const std::optional<double> total = line.is_object() ? number(line, "total_price") : std::nullopt;
        const std::optional<double> rate = line.is_object() ? number(line, "tax_rate") : std::nullopt;
        if (!total || !rate)
            return QStringLiteral("a position without total_price or tax_rate");
        gross += *total;
        net += *total / (1 + *rate / 100);
        auto entry = std::find_if(rates.begin(), rates.end(), [&](const auto &known) { return known.first == *rate; });
        if (entry == rates.end())
            entry = rates.insert(rates.end(), {*rate, 0.0});
        entry->second += *total;
    }
    const std::array<std::pair<const char *, double>, 3> totals{
        {{"gross_total", gross}, {"net_total", net}, {"tax_total", gross - net}}};
    for (const auto &[key, expected] : totals) {
        const std::optional<double> sent = number(receipt, key);
        if (!sent || differs(*sent, expected))
            return QStringLiteral("%1 %2 does not match the lines (%3)")
                .arg(QString::fromLatin1(key), sent ? QString::number(*sent, 'g', 12) : QStringLiteral("missing"),
                     QString::number(expected, 'g', 12));
    }
    const Json taxes = receipt.value("taxes", Json::array());
    if (!taxes.is_array() || taxes.size() != rates.size())
        return QStringLiteral("%1 tax lines for %2 tax rates").arg(taxes.size()).arg(rates.size());
    for (std::size_t i = 0; i < rates.size(); ++i) {
        const double rate = rates[i].first;
        const double rateGross = std::round(rates[i].second * 100) / 100;
        const double rateNet = rateGross / (1 + rate / 100);
        const std::array<std::pair<const char *, double>, 4> expected{{{"tax_rate", rate},
                                                                       {"gross_amount", rateGross},
                                                                       {"net_amount", rateNet},
                                                                       {"tax_amount", rateGross - rateNet}}};
        for (const auto &[key, value] : expected) {
            const std::optional<double> sent = taxes[i].is_object() ? number(taxes[i], key) : std::nullopt;
            if (!sent || differs(*sent, value))
                return QStringLiteral("tax line %1: %2 %3 does not match the lines (%4)")
                    .arg(i + 1)
                    .arg(QString::fromLatin1(key), sent ? QString::number(*sent, 'g', 12) : QStringLiteral("missing"),
                         QString::number(value, 'g', 12));
        }
    }
    return std::nullopt;
}

BackendResponse tillPosRequired()
{
    return BackendResponse::error(401, QStringLiteral("POS token required"));
}

} // namespace

Json seedTillTss(TestBackend &backend, const QString &tssId)
{
    if (auto stored = backend.record(tssCollection, tssId))
        return *stored;
    Json branch = backend.record(QStringLiteral("branches"), QStringLiteral("1"))
                      .value_or(Json{{"branch_number", 1},
                                     {"name", "Filiale Mitte"},
                                     {"street", "Torstraße 112"},
                                     {"plz", "10119"},
                                     {"city", "Berlin"},
                                     {"email", "mitte@example.de"},
                                     {"telephone_number", "030 1"}});
    if (!branch.contains("users"))
        branch["users"] = Json::array();
    return backend.seed(tssCollection, {{"tss_id", tssId.toStdString()},
                                        {"branch", branch},
                                        {"state", "INITIALIZED"},
                                        {"revoked_at", nullptr},
                                        {"created_at", "2026-01-05T09:00:00.000Z"}});
}

Json seedTill(TestBackend &backend, const QString &deviceIdentifier, const QString &publicKey,
              const QString &cashRegisterId)
{
    const Json tss = seedTillTss(backend);
    return backend.seed(tillsCollection, {{"cash_register_id", cashRegisterId.toStdString()},
                                          {"tss_id", tss["tss_id"]},
                                          {"tss", tss},
                                          {"revoked_at", nullptr},
                                          {"revoked_reason", nullptr},
                                          {"printer_address", "127.0.0.1"},
                                          {"printer_port", 9100},
                                          {"zvt_address", nullptr},
                                          {"zvt_port", nullptr},
                                          {"name", "Kasse Theke"},
                                          {"fiskaly_client_id", "fc-" + cashRegisterId.toStdString()},
                                          {"device_identifier", deviceIdentifier.toStdString()},
                                          {"serial_number", "SN-" + cashRegisterId.toStdString()},
                                          {"device_public_key", publicKey.toStdString()},
                                          {"created_at", "2026-01-05T10:00:00.000Z"}});
}

QString makePosToken(TestBackend &backend, const QString &cashRegisterId, qint64 seconds)
{
    return backend.makeAccessToken(posSubjectPrefix + cashRegisterId, QDateTime::currentDateTimeUtc().addSecs(seconds));
}

Json openTillTransaction(const QString &receiptNumber, const QString &cashRegisterId)
{
    return Json{{"receipt_number", receiptNumber.toStdString()},
                {"cash_register_id", cashRegisterId.toStdString()},
                {"transaction_id", "tx-" + receiptNumber.toStdString()},
                {"transaction_state", "ACTIVE"},
                {"receipt_type", "RECEIPT"},
                {"currency", "EUR"},
                {"gross_total", 0},
                {"net_total", 0},
                {"tax_total", 0},
                {"time_start", tillNowUtc()},
                {"time_end", nullptr},
                {"tse_serial_number", "TSE-1"},
                {"signature_counter", 0},
                {"signature_value", ""},
                {"qr_code_data", ""},
                {"revision", 1},
                {"annulation_reference", nullptr},
                {"payments", Json::array()},
                {"taxes", Json::array()},
                {"positions", Json::array()},
                {"cash_movements", Json::array()},
                {"given", nullptr}};
}

std::optional<std::string> bookedTransactionSentCancelled(const TestBackend &backend, const QSet<std::string> &booked)
{
    const QList<BackendRequest> changes = backend.requests("PUT", QStringLiteral("/receipts/transactions"));
    QHash<std::string, qsizetype> lastFinishing;
    for (qsizetype at = 0; at < changes.size(); ++at)
        if (changes.at(at).queryValue(QStringLiteral("state")) == QStringLiteral("FINISHED"))
            lastFinishing[changes.at(at).json().value("transaction_id", "")] = at;
    for (qsizetype at = 0; at < changes.size(); ++at) {
        const std::string transaction = changes.at(at).json().value("transaction_id", "");
        if (changes.at(at).queryValue(QStringLiteral("state")) == QStringLiteral("CANCELLED") &&
            booked.contains(transaction) && lastFinishing.value(transaction, changes.size()) < at)
            return transaction;
    }
    return std::nullopt;
}

MORVANTIS_TEST_BACKEND_EXTENSION(till, [](TestBackend &backend) {
    auto state = std::make_shared<TillBackendState>();
    backend.configureCollection(tillsCollection, {.idKey = QStringLiteral("cash_register_id"),
                                                  .topic = QStringLiteral("cash_register_client")});
    backend.configureCollection(tssCollection, {.idKey = QStringLiteral("tss_id")});
    backend.configureCollection(receiptsCollection, {.idKey = QStringLiteral("receipt_number")});
    backend.configureCollection(sessionsCollection, {.idKey = QStringLiteral("cash_drawer_session_id")});
    backend.configureCollection(closingsCollection, {.idKey = QStringLiteral("daily_closing_id")});
    backend.configureCollection(drawerEventsCollection, {.idKey = QStringLiteral("drawer_event_id")});
    backend.configureCollection(exportsCollection, {.idKey = QStringLiteral("export_id")});

    // Registration: the backend fills what it owns and embeds the TSS.
    backend.route("POST", QStringLiteral("/cash-register-clients"), [&backend](const BackendRequest &request) {
        Json till = request.json();
        const QString publicKey = tillText(till.value("device_public_key", Json("")));
        const auto key = QByteArray::fromBase64Encoding(
            publicKey.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
        if (!key || key.decoded.size() != crypto_sign_PUBLICKEYBYTES)
            return BackendResponse::error(400, QStringLiteral("Invalid device public key"));
        const auto tss = backend.record(tssCollection, tillText(till.value("tss_id", Json(""))));
        if (!tss)
            return BackendResponse::error(404, QStringLiteral("TSS not found"));
        till["tss"] = *tss;
        till["fiskaly_client_id"] = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
        till["serial_number"] = "SN-" + std::to_string(backend.records(tillsCollection).size() + 1);
        till["created_at"] = tillNowUtc();
        return BackendResponse::json(backend.createRecord(tillsCollection, till), 201);
    });

    backend.route("PUT", QStringLiteral("/cash-register-clients/:id"), [&backend](const BackendRequest &request) {
        Json changes = request.json();
        for (const char *owned : {"cash_register_id", "tss", "created_at", "serial_number", "fiskaly_client_id"})
            changes.erase(owned);
        const auto updated = backend.updateRecord(tillsCollection, request.params.value(QStringLiteral("id")), changes);
        return updated ? BackendResponse::json(*updated) : BackendResponse::error(404, QStringLiteral("Not found"));
    });

    backend.route("DELETE", QStringLiteral("/cash-register-clients/:id"), [&backend](const BackendRequest &request) {
        const auto updated = backend.updateRecord(tillsCollection, request.params.value(QStringLiteral("id")),
                                                  {{"revoked_at", tillNowUtc()}, {"revoked_reason", "Deaktiviert"}});
        return updated ? BackendResponse::json(*updated) : BackendResponse::error(404, QStringLiteral("Not found"));
    });

    backend.route("POST", QStringLiteral("/cash-register-clients/pos-login-challenge"),
                  [&backend, state](const BackendRequest &request) {
                      const QString device = tillText(request.json().value("device_id", Json("")));
                      const auto till = tillFindBy(backend.records(tillsCollection), "device_identifier", device);
                      if (!till || !till->value("revoked_at", Json()).is_null())
                          return BackendResponse::error(404, QStringLiteral("Device not registered"));
                      const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
                      TillChallenge challenge{device, QString::number(QRandomGenerator::system()->generate64(), 16),
                                              QDateTime::currentSecsSinceEpoch()};
                      state->challenges.insert(id, challenge);
                      return BackendResponse::json({{"challenge_id", id.toStdString()},
                                                    {"nonce", challenge.nonce.toStdString()},
                                                    {"timestamp", challenge.timestamp}});
                  });

    backend.route("POST", QStringLiteral("/cash-register-clients/pos-login"),
                  [&backend, state](const BackendRequest &request) {
                      const Json body = request.json();
                      const QString id = tillText(body.value("challenge_id", Json("")));
                      if (!state->challenges.contains(id))
                          return BackendResponse::error(401, QStringLiteral("Unknown challenge"));
                      const TillChallenge challenge = state->challenges.take(id);
                      const auto till =
                          tillFindBy(backend.records(tillsCollection), "device_identifier", challenge.deviceIdentifier);
                      if (!till)
                          return BackendResponse::error(404, QStringLiteral("Device not registered"));
                      const QByteArray signedText = QStringLiteral("v1|%1|%2|%3|%4")
                                                        .arg(challenge.deviceIdentifier, id, challenge.nonce)
                                                        .arg(challenge.timestamp)
                                                        .toUtf8();
                      if (!tillVerify(tillText((*till)["device_public_key"]),
                                      tillText(body.value("signature", Json(""))), signedText))
                          return BackendResponse::error(401, QStringLiteral("Invalid signature"));
                      const QString tillId = tillText((*till)["cash_register_id"]);
                      return BackendResponse::json({{"access_token", makePosToken(backend, tillId).toStdString()},
                                                    {"cash_register_client", *till}});
                  });

    backend.route("POST", QStringLiteral("/receipts/transactions"), [&backend, state](const BackendRequest &request) {
        const auto tillId = tillOfRequest(request);
        if (!tillId)
            return tillPosRequired();
        Json receipt = openTillTransaction(QStringLiteral("R-%1").arg(state->nextReceipt++), *tillId);
        const QString annulated = request.queryValue(QStringLiteral("annulated_receipt_number"));
        if (!annulated.isEmpty()) {
            if (!backend.record(receiptsCollection, annulated))
                return BackendResponse::error(404, QStringLiteral("Receipt not found"));
            receipt["receipt_type"] = "ANNULATION";
            receipt["annulation_reference"] = annulated.toStdString();
        }
        return BackendResponse::json(backend.createRecord(receiptsCollection, receipt), 201);
    });

    backend.route("PUT", QStringLiteral("/receipts/transactions"), [&backend, state](const BackendRequest &request) {
        const auto tillId = tillOfRequest(request);
        if (!tillId)
            return tillPosRequired();
        const QString target = request.queryValue(QStringLiteral("state"));
        Json sent = request.json();
        const auto stored = tillFindBy(backend.records(receiptsCollection), "transaction_id",
                                       tillText(sent.value("transaction_id", Json(""))));
        if (!stored)
            return BackendResponse::error(404, QStringLiteral("Transaction not found"));
        if ((*stored)["transaction_state"] != "ACTIVE")
            return BackendResponse::error(409, QStringLiteral("Transaction is not active"));
        if (target == QStringLiteral("FINISHED")) {
            if (const std::optional<QString> problem = tillFiguresProblem(sent))
                return BackendResponse::error(400, QStringLiteral("Invalid receipt: ") + *problem);
        }
        Json changes = sent;
        for (const char *owned : {"receipt_number", "cash_register_id", "transaction_id", "receipt_type", "time_start",
                                  "tse_serial_number", "annulation_reference"})
            changes.erase(owned);
        changes["transaction_state"] = target.toStdString();
        changes["time_end"] = tillNowUtc();
        changes["revision"] = (*stored).value("revision", 1) + 1;
        if (target == QStringLiteral("FINISHED")) {
            if (const auto session = tillOpenSession(backend, *tillId))
                changes["cash_drawer_session_id"] = (*session)["cash_drawer_session_id"];
            changes["signature_counter"] = ++state->signatureCounter;
            changes["signature_value"] = "c2lnbmF0dXI=";
            changes["qr_code_data"] = "V0;" + tillText((*stored)["receipt_number"]).toStdString();
        }
        const QString number = tillText((*stored)["receipt_number"]);
        // The backend numbers what the till sent without ids.
        for (const auto &[list, idKey] :
             {std::pair{"payments", "receipt_payment_id"}, std::pair{"positions", "receipt_position_id"},
              std::pair{"taxes", "receipt_tax_id"}}) {
            if (!changes.contains(list) || !changes[list].is_array())
                continue;
            for (Json &item : changes[list]) {
                if (!item.contains(idKey))
                    item[idKey] = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
                item["receipt_number"] = number.toStdString();
            }
        }
        // The pieces a booked receipt sells are sold from then on and counted off their products' stock.
        if (target == QStringLiteral("FINISHED") && changes.contains("positions") && changes["positions"].is_array()) {
            for (Json &position : changes["positions"]) {
                if (!position.contains("individual_parts") || !position["individual_parts"].is_array())
                    continue;
                for (Json &piece : position["individual_parts"]) {
                    const QString id = tillText(piece.value("individual_part_id", Json("")));
                    if (const auto sold = sellIndividualPart(backend, id, {{"receipt_number", number.toStdString()}}))
                        piece = *sold;
                }
            }
        }
        return BackendResponse::json(*backend.updateRecord(receiptsCollection, number, changes));
    });

    // Registered before the fixed paths below it, which must win over ":number".
    backend.route("GET", QStringLiteral("/receipts/:number"), [&backend](const BackendRequest &request) {
        if (!tillOfRequest(request))
            return tillPosRequired();
        const auto receipt = backend.record(receiptsCollection, request.params.value(QStringLiteral("number")));
        return receipt ? BackendResponse::json(*receipt)
                       : BackendResponse::error(404, QStringLiteral("Receipt not found"));
    });

    backend.route("GET", QStringLiteral("/receipts/last"), [&backend](const BackendRequest &request) {
        const auto tillId = tillOfRequest(request);
        if (!tillId)
            return tillPosRequired();
        const std::vector<Json> receipts = backend.records(receiptsCollection);
        for (auto it = receipts.rbegin(); it != receipts.rend(); ++it) {
            if (tillText((*it)["cash_register_id"]) == *tillId && (*it)["transaction_state"] == "FINISHED")
                return BackendResponse::json(*it);
        }
        return BackendResponse::error(404, QStringLiteral("No receipt found"));
    });

    backend.route("GET", QStringLiteral("/receipts/receipt-pdf/date-range"), [&backend](const BackendRequest &request) {
        const auto tillId = tillOfRequest(request);
        if (!tillId)
            return tillPosRequired();
        int count = 0;
        for (const Json &receipt : backend.records(receiptsCollection))
            count += receipt["transaction_state"] == "FINISHED" ? 1 : 0;
        if (count == 0)
            return BackendResponse::error(404, QStringLiteral("No receipts in range"));
        return BackendResponse::pdf(TestBackend::minimalPdf(QStringLiteral("Belege")), QStringLiteral("belege.pdf"));
    });

    backend.route("POST", QStringLiteral("/cash-drawer-sessions"), [&backend](const BackendRequest &request) {
        const auto tillId = tillOfRequest(request);
        if (!tillId)
            return tillPosRequired();
        if (tillOpenSession(backend, *tillId))
            return BackendResponse::error(409, QStringLiteral("A session is already open"));
        Json session = request.json();
        session["cash_register_id"] = tillId->toStdString();
        session["closed_at"] = nullptr;
        session["daily_closings"] = Json::array();
        return BackendResponse::json(backend.createRecord(sessionsCollection, session), 201);
    });

    backend.route("GET", QStringLiteral("/cash-drawer-sessions/current"), [&backend](const BackendRequest &request) {
        const auto tillId = tillOfRequest(request);
        if (!tillId)
            return tillPosRequired();
        const auto session = tillOpenSession(backend, *tillId);
        return session ? BackendResponse::json(*session)
                       : BackendResponse::error(404, QStringLiteral("No open session"));
    });

    backend.route(
        "GET", QStringLiteral("/daily-closings/last-closing-cash"), [&backend](const BackendRequest &request) {
            const auto tillId = tillOfRequest(request);
            if (!tillId)
                return tillPosRequired();
            const auto last = tillFindBy(backend.records(closingsCollection), "cash_register_id", *tillId);
            return BackendResponse::json({{"last_closing_amount", last ? (*last)["counted_cash"] : Json(nullptr)}});
        });

    backend.route("GET", QStringLiteral("/daily-closings/closing-cash"), [&backend](const BackendRequest &request) {
        const auto tillId = tillOfRequest(request);
        if (!tillId)
            return tillPosRequired();
        const auto session = tillOpenSession(backend, *tillId);
        if (!session)
            return BackendResponse::error(404, QStringLiteral("No open session"));
        return BackendResponse::json(tillTakings(backend, *tillId, *session));
    });

    backend.route("POST", QStringLiteral("/daily-closings"), [&backend](const BackendRequest &request) {
        const auto tillId = tillOfRequest(request);
        if (!tillId)
            return tillPosRequired();
        const auto session = tillOpenSession(backend, *tillId);
        if (!session)
            return BackendResponse::error(404, QStringLiteral("No open session"));
        const Json body = request.json();
        const Json takings = tillTakings(backend, *tillId, *session);
        const double counted = body.value("counted_cash", 0.0);
        const double expected = takings["expected_closing_cash"].get<double>();
        const Json closing = backend.createRecord(
            closingsCollection, {{"cash_register_id", tillId->toStdString()},
                                 {"cash_drawer_session_id", (*session)["cash_drawer_session_id"]},
                                 {"opening_cash", (*session)["opening_cash"]},
                                 {"expected_cash", expected},
                                 {"counted_cash", counted},
                                 {"difference", counted - expected},
                                 {"reason", body.value("reason", Json())},
                                 {"total_sales_cash", takings["total_sales_cash"]},
                                 {"total_sales_card", takings["total_sales_card"]},
                                 {"user_name", body.value("user_name", Json(""))},
                                 {"opened_at", (*session)["opened_at"]},
                                 {"closed_at", tillNowUtc()},
                                 {"dsfinvk_data", tillClosingExportData(backend, *session, takings)}});
        backend.updateRecord(sessionsCollection, tillText((*session)["cash_drawer_session_id"]),
                             {{"closed_at", tillNowUtc()}});
        return BackendResponse::json(closing, 201);
    });

    // Drawer events are a worker's action: the worker's own token.
    backend.route("POST", QStringLiteral("/drawer-events"), [&backend, state](const BackendRequest &request) {
        Json event = request.json();
        Json stored = backend.createRecord(drawerEventsCollection, event);
        if (stored["cash_movement"].is_object()) {
            Json movement = stored["cash_movement"];
            movement["cash_movement_id"] = "cm-" + std::to_string(state->nextMovement++);
            movement["drawer_event_id"] = stored["drawer_event_id"];
            Json nested = stored;
            nested["cash_movement"] = nullptr;
            movement["drawer_event"] = nested;
            stored = *backend.updateRecord(drawerEventsCollection, tillText(stored["drawer_event_id"]),
                                           {{"cash_movement", movement}});
        }
        return BackendResponse::json(stored, 201);
    });

    backend.route("POST", QStringLiteral("/dsfinvk-exports"), [&backend](const BackendRequest &request) {
        if (!tillOfRequest(request))
            return tillPosRequired();
        const Json body = request.json();
        return BackendResponse::json(backend.createRecord(exportsCollection, {{"created_at", tillNowUtc()},
                                                                              {"status", "COMPLETED"},
                                                                              {"start", body.value("start", Json())},
                                                                              {"end", body.value("end", Json())}}),
                                     201);
    });

    backend.route("GET", QStringLiteral("/dsfinvk-exports"), [&backend](const BackendRequest &request) {
        if (!tillOfRequest(request))
            return tillPosRequired();
        const std::vector<Json> exports = backend.records(exportsCollection);
        return BackendResponse::json({{"entities", exports}, {"count", exports.size()}});
    });

    backend.route("GET", QStringLiteral("/dsfinvk-exports/export/:id/download"),
                  [&backend](const BackendRequest &request) {
                      if (!tillOfRequest(request))
                          return tillPosRequired();
                      const QString id = request.params.value(QStringLiteral("id"));
                      if (!backend.record(exportsCollection, id))
                          return BackendResponse::error(404, QStringLiteral("Export not found"));
                      const QByteArray name = "dsfinvk-" + id.toUtf8() + ".tar";
                      return BackendResponse::raw(200, tillTarArchive("cashpointclosing.csv", "Z_KASSE_ID;Z_NR\n"),
                                                  "application/x-tar")
                          .withHeader("Content-Disposition", "attachment; filename=\"" + name + '"');
                  });
})

QStringList tillReceiptPayments(const Json &receipt)
{
    QStringList payments;
    for (const Json &payment : receipt.value("payments", Json::array()))
        payments << QString::fromStdString(payment.value("payment_type", "")) + u' ' +
                        QString::number(payment.value("amount", 0.0), 'f', 2);
    return payments;
}
