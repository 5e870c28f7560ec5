#pragma once

#include <functional>
#include <memory>

#include "api_repository/express_api_repository.h"
#include "cash_register_repository/cash_register_repository.h"

class WebSocketTopicSubscription;
struct RawResponse;

// The till's backend client. POS operations carry the till's own access token ("posAccessToken")
// instead of the worker's: a 401 to one of them drops that token, signs the till in again and
// resends once; it never touches or ends the worker's session.
class ApiCashRegisterRepository : public CashRegisterRepository {
public:
    using Clock = std::function<QDateTime()>;

    // `clock` gives the local time a new drawer session opens at; the system clock when empty.
    explicit ApiCashRegisterRepository(std::shared_ptr<ExpressApiRepository> api, Clock clock = {});
    ~ApiCashRegisterRepository() override;

    // Workstation values of the till in AppStorage.
    static inline const QString posAccessTokenKey = QStringLiteral("posAccessToken");
    static inline const QString posCashRegisterClientKey = QStringLiteral("posCashRegisterClient");
    static inline const QString deviceIdentifierKey = QStringLiteral("deviceIdentifier");
    static inline const QString activeTransactionKey = QStringLiteral("activeTransaction");

    // Test seam: the next cancelInterruptedTransaction acts again, as at a program start.
    static void resetInterruptedTransactionCheckForTests();
    // The name an export archive is saved under: the header's "filename=" value reduced to a safe base
    // name with ".tar" forced, else "export-<id>.tar". Throws when the header names no file.
    static QString dsfinvkArchiveName(const QByteArray &contentDisposition, const QString &exportId);

    // "v1|<device>|<challenge_id>|<nonce>|<timestamp>": texts as they stand, numbers in their digits.
    static QString posLoginSigningText(const QString &deviceIdentifier, const nlohmann::ordered_json &challenge);

    QCoro::Task<std::optional<CashRegisterClient>> posLogin() override;
    QCoro::Task<std::optional<Receipt>> cancelInterruptedTransaction() override;
    QCoro::Task<void> noteHeldCardPayments(Receipt sale) override;

    QCoro::Task<Receipt> startTransaction(std::optional<QString> annulatedReceiptNumber = std::nullopt) override;
    QCoro::Task<Receipt> endTransaction(Receipt receipt) override;
    QCoro::Task<Receipt> cancelTransaction(Receipt receipt) override;
    QCoro::Task<Receipt> getReceipt(QString receiptNumber) override;
    QCoro::Task<std::optional<Receipt>> getLastReceipt() override;
    QCoro::Task<std::optional<QString>> getReceiptsPdf(QDateTime from, QDateTime to) override;

    QCoro::Task<CashDrawerSession> openCashRegisterSession(double openingCash) override;
    QCoro::Task<std::optional<CashDrawerSession>> getCashRegisterSession() override;
    QCoro::Task<double> getLastClosingAmount() override;
    QCoro::Task<ExpectedClosing> getExpectedClosing() override;
    QCoro::Task<DailyClosing> closeRegisterSession(QString userName, std::optional<QString> reason,
                                                   double countedCash) override;
    QCoro::Task<DrawerEvent> createDrawerEvent(DrawerEvent event) override;

    QCoro::Task<void> triggerDsfinvkExport(QDateTime start, QDateTime end) override;
    QCoro::Task<QList<DsfinvkExport>> listDsfinvkExports() override;
    QCoro::Task<QString> downloadDsfinvkExport(QString exportId) override;

    QCoro::Task<std::pair<qint64, QList<CashRegisterClient>>> queryCashRegisterClients(QString search,
                                                                                       int offset) override;
    QCoro::Task<std::pair<qint64, QList<Tss>>> queryTss(QString search) override;
    QCoro::Task<CashRegisterClient> createCashRegisterClient(CashRegisterClient till) override;
    QCoro::Task<CashRegisterClient> updateCashRegisterClient(CashRegisterClient stored,
                                                             CashRegisterClient changed) override;
    QCoro::Task<CashRegisterClient> deactivateCashRegisterClient(CashRegisterClient till) override;

    TopicStream *cashRegisterClient() override;
    QCoro::Task<void> cancelCashRegisterClientSubscription() override;

private:
    // Signs in as needed and sends with the POS token; on a 401 signs in afresh and resends once.
    QCoro::Task<RawResponse> posRequest(RequestType method, QString path,
                                        std::optional<nlohmann::ordered_json> body = std::nullopt);
    QCoro::Task<nlohmann::ordered_json> posRequestSingle(RequestType method, QString path,
                                                         std::optional<nlohmann::ordered_json> body = std::nullopt);
    // As posRequest, but a 404 is an answer of its own: none.
    QCoro::Task<std::optional<RawResponse>> posRequestIfFound(RequestType method, QString path);
    QCoro::Task<CashRegisterClient> requireTill();
    QCoro::Task<std::optional<CashRegisterClient>> signInWithChallenge();
    QCoro::Task<void> forgetActiveTransaction(QString transactionId);
    QCoro::Task<void> noteStartedTransaction(QString transaction);
    // A noted transaction the terminal charged for: none once the backend booked or cancelled it.
    QCoro::Task<std::optional<Receipt>> keptChargedTransaction(Receipt sale);

    std::shared_ptr<ExpressApiRepository> m_api;
    Clock m_clock;
    AppStorage m_storage;
    std::unique_ptr<WebSocketTopicSubscription> m_subscription;
};
