#pragma once

#include <optional>
#include <utility>

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include "cash_register_repository/models/cash_drawer_session.h"
#include "cash_register_repository/models/cash_register_client.h"
#include "cash_register_repository/models/daily_closing.h"
#include "cash_register_repository/models/drawer_event.h"
#include "cash_register_repository/models/dsfinvk_export.h"
#include "cash_register_repository/models/expected_closing.h"
#include "cash_register_repository/models/receipt.h"
#include "cash_register_repository/models/tss.h"
#include "core/topics/topic_stream.h"

// The till's access to the backend: the POS login by signed challenge, fiscal transactions, drawer
// sessions, closings, drawer events, fiscal exports and the management of tills and their TSS.
//
// Failures are thrown: the client's ApiError classes pass unchanged except where a 404 gives none;
// unreadable answers raise RecordParseError with the operation's text ("Failed to parse receipt data:
// ..."). An operation that needs the till fails with "Diese Kasse ist nicht angemeldet." before sending
// anything when the POS login gave none.
class CashRegisterRepository {
public:
    virtual ~CashRegisterRepository() = default;

    // The till of this workstation, or none when a valid stored token comes without a readable till.
    // Throws "No device identifier found", "Device keypair not initialized", or the backend's refusal.
    virtual QCoro::Task<std::optional<CashRegisterClient>> posLogin() = 0;
    // Cancels a transaction an earlier run of the program left open (it crashed or was killed before
    // the transaction ended), unless the card terminal charged for it: that one is never cancelled but
    // handed back, with the cart it was charged for as its positions and the charges as its payments, to
    // be booked or held. One the backend has booked already (the run ended before the booking's answer,
    // so its receipt never printed) is forgotten and handed back as the backend holds it, its state
    // FINISHED. Cancels once per run; a charged transaction left by a till that went comes back to any
    // later call. Never throws.
    virtual QCoro::Task<std::optional<Receipt>> cancelInterruptedTransaction() = 0;
    // Notes with the open transaction the cart it is for (`sale`'s positions) and what the terminal
    // charged for it (its payments, the terminal's receipt number as a payment's reference), so that
    // the charge outlives the program. No payments: the transaction is noted alone again.
    virtual QCoro::Task<void> noteHeldCardPayments(Receipt sale) = 0;

    virtual QCoro::Task<Receipt> startTransaction(std::optional<QString> annulatedReceiptNumber = std::nullopt) = 0;
    virtual QCoro::Task<Receipt> endTransaction(Receipt receipt) = 0;
    virtual QCoro::Task<Receipt> cancelTransaction(Receipt receipt) = 0;
    virtual QCoro::Task<Receipt> getReceipt(QString receiptNumber) = 0;
    virtual QCoro::Task<std::optional<Receipt>> getLastReceipt() = 0;
    // The saved PDF's path, or none when the backend has no receipts in the range.
    virtual QCoro::Task<std::optional<QString>> getReceiptsPdf(QDateTime from, QDateTime to) = 0;

    virtual QCoro::Task<CashDrawerSession> openCashRegisterSession(double openingCash) = 0;
    virtual QCoro::Task<std::optional<CashDrawerSession>> getCashRegisterSession() = 0;
    virtual QCoro::Task<double> getLastClosingAmount() = 0;
    virtual QCoro::Task<ExpectedClosing> getExpectedClosing() = 0;
    virtual QCoro::Task<DailyClosing> closeRegisterSession(QString userName, std::optional<QString> reason,
                                                           double countedCash) = 0;
    virtual QCoro::Task<DrawerEvent> createDrawerEvent(DrawerEvent event) = 0;

    virtual QCoro::Task<void> triggerDsfinvkExport(QDateTime start, QDateTime end) = 0;
    virtual QCoro::Task<QList<DsfinvkExport>> listDsfinvkExports() = 0;
    // The saved archive's path.
    virtual QCoro::Task<QString> downloadDsfinvkExport(QString exportId) = 0;

    virtual QCoro::Task<std::pair<qint64, QList<CashRegisterClient>>> queryCashRegisterClients(QString search,
                                                                                               int offset) = 0;
    virtual QCoro::Task<std::pair<qint64, QList<Tss>>> queryTss(QString search) = 0;
    // Registers this workstation as the till: its device identifier and a new public key go with the
    // record. The new key pair replaces the stored one only once the backend accepted it.
    virtual QCoro::Task<CashRegisterClient> createCashRegisterClient(CashRegisterClient till) = 0;
    virtual QCoro::Task<CashRegisterClient> updateCashRegisterClient(CashRegisterClient stored,
                                                                     CashRegisterClient changed) = 0;
    // Deactivating this workstation's own till also deletes its POS token and key pair.
    virtual QCoro::Task<CashRegisterClient> deactivateCashRegisterClient(CashRegisterClient till) = 0;

    // Live "cash_register_client" topic; connects on first read. Messages carry a CashRegisterClient.
    virtual TopicStream *cashRegisterClient() = 0;
    virtual QCoro::Task<void> cancelCashRegisterClientSubscription() = 0;
};
