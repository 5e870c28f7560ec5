/*
 * Answers the till's calls from plain containers and flags that a test sets, so sign-in, cart and
 * card handling run without a backend or devices. A scripted call awaits its step first and then
 * reads or changes the fake's state; lookups with an unknown key throw NotFoundError after that
 * step. Overrides outside this scope throw std::logic_error and leave no script entry. The fakes
 * hold references to the script, which therefore has to outlive them and their pending calls.
 */
#pragma once

// In-memory fakes of what the till talks to: its backend, the parts and bought devices, the card
// terminal and the printer probe. Every call is recorded in one shared script, so tests can check
// the order of calls across them, and each can be made to fail or stall.

#include <stdexcept>

#include <QMap>

#include "api_repository/api_error.h"
#include "bought_device_repository/bought_device_repository.h"
#include "cash_register_repository/cash_register_repository.h"
#include "features/pos/blocs/printer_probe.h"
#include "features/pos/blocs/zvt_service.h"
#include "part_repository/part_repository.h"
#include "support/call_script.h"

// An override whose body only calls this contains no co_await or co_return, so it is an ordinary
// function: the exception leaves at the call itself, before a task exists. The noreturn attribute
// is what lets such bodies omit a return value without a compiler warning.
[[noreturn]] inline void fakeTillNotUsed()
{
    throw std::logic_error("not used by the till's tests");
}

// Keeps one optional session and a transaction counter as its changing state. Receipts it hands
// out are not stored, so a test that wants getReceipt to find one has to put it into the map
// itself.
class FakeCashRegisterRepository : public CashRegisterRepository {
public:
    explicit FakeCashRegisterRepository(CallScript &script)
        : m_script(script)
    {
    }

    std::optional<CashRegisterClient> till;
    // Empty means no open session. Opening fills it and getCashRegisterSession reads it; a test
    // may also preset it to begin with an open drawer.
    std::optional<CashDrawerSession> session;
    double lastClosingAmount = 0;
    QMap<QString, Receipt> receipts; // for getReceipt
    int startedTransactions = 0;

    QCoro::Task<std::optional<CashRegisterClient>> posLogin() override
    {
        co_await m_script.step(QStringLiteral("posLogin"));
        co_return till;
    }
    QCoro::Task<std::optional<Receipt>> cancelInterruptedTransaction() override
    {
        co_await m_script.step(QStringLiteral("cancelInterruptedTransaction"));
        co_return std::nullopt;
    }
    QCoro::Task<void> noteHeldCardPayments(Receipt sale) override
    {
        co_await m_script.step(QStringLiteral("noteHeldCardPayments ") + sale.receiptNumber);
    }
    // Numbers the receipts from the counter: the first success gives "R-1" with "tx-1", the second
    // "R-2" with "tx-2". Passing a receipt number makes the new receipt an annulation that refers
    // to it.
    QCoro::Task<Receipt> startTransaction(std::optional<QString> annulatedReceiptNumber = std::nullopt) override
    {
        co_await m_script.step(QStringLiteral("startTransaction ") + annulatedReceiptNumber.value_or(QString()));
        // Counted after the step, so a start that fails there uses up no number and the next
        // success still gets the expected one.
        ++startedTransactions;
        Receipt receipt;
        receipt.receiptNumber = QStringLiteral("R-%1").arg(startedTransactions);
        receipt.transactionId = QStringLiteral("tx-%1").arg(startedTransactions);
        receipt.transactionState = QStringLiteral("ACTIVE");
        receipt.receiptType = annulatedReceiptNumber ? Receipt::annulationType : QStringLiteral("RECEIPT");
        receipt.annulationReference = annulatedReceiptNumber;
        co_return receipt;
    }
    QCoro::Task<Receipt> endTransaction(Receipt) override { fakeTillNotUsed(); }
    // Changes and returns its own copy of the receipt; the counter stays as it is, so a cancelled
    // number is not given out again.
    QCoro::Task<Receipt> cancelTransaction(Receipt receipt) override
    {
        co_await m_script.step(QStringLiteral("cancelTransaction ") + receipt.receiptNumber);
        receipt.transactionState = QStringLiteral("CANCELLED");
        co_return receipt;
    }
    QCoro::Task<Receipt> getReceipt(QString receiptNumber) override
    {
        co_await m_script.step(QStringLiteral("getReceipt ") + receiptNumber);
        // The check is needed because QMap::value would return a default-constructed receipt for a
        // missing key, hiding the not-found case from the handler.
        if (!receipts.contains(receiptNumber))
            throw NotFoundError(QStringLiteral("Receipt not found"));
        co_return receipts.value(receiptNumber);
    }
    QCoro::Task<std::optional<Receipt>> getLastReceipt() override { fakeTillNotUsed(); }
    QCoro::Task<std::optional<QString>> getReceiptsPdf(QDateTime, QDateTime) override { fakeTillNotUsed(); }
    QCoro::Task<CashDrawerSession> openCashRegisterSession(double openingCash) override
    {
        // The default number format drops trailing zeros, so 100.0 is recorded as "100" and 12.5
        // as "12.5", unlike the two fixed decimals used for payments.
        co_await m_script.step(QStringLiteral("openCashRegisterSession ") + QString::number(openingCash));
        CashDrawerSession opened;
        // The id is the same for each opening, and a second opening simply replaces the stored
        // session.
        opened.cashDrawerSessionId = QStringLiteral("s-1");
        opened.openingCash = openingCash;
        session = opened;
        co_return opened;
    }
    QCoro::Task<std::optional<CashDrawerSession>> getCashRegisterSession() override
    {
        co_await m_script.step(QStringLiteral("getCashRegisterSession"));
        co_return session;
    }
    // Returns the preset amount. Neither opening nor closing a session changes it, so a test for
    // the next day's opening cash must set it.
    QCoro::Task<double> getLastClosingAmount() override
    {
        co_await m_script.step(QStringLiteral("getLastClosingAmount"));
        co_return lastClosingAmount;
    }
    QCoro::Task<ExpectedClosing> getExpectedClosing() override { fakeTillNotUsed(); }
    QCoro::Task<DailyClosing> closeRegisterSession(QString, std::optional<QString>, double) override
    {
        fakeTillNotUsed();
    }
    QCoro::Task<DrawerEvent> createDrawerEvent(DrawerEvent) override { fakeTillNotUsed(); }
    QCoro::Task<void> triggerDsfinvkExport(QDateTime, QDateTime) override { fakeTillNotUsed(); }
    QCoro::Task<QList<DsfinvkExport>> listDsfinvkExports() override { fakeTillNotUsed(); }
    QCoro::Task<QString> downloadDsfinvkExport(QString) override { fakeTillNotUsed(); }
    QCoro::Task<std::pair<qint64, QList<CashRegisterClient>>> queryCashRegisterClients(QString, int) override
    {
        fakeTillNotUsed();
    }
    QCoro::Task<std::pair<qint64, QList<Tss>>> queryTss(QString) override { fakeTillNotUsed(); }
    QCoro::Task<CashRegisterClient> createCashRegisterClient(CashRegisterClient) override { fakeTillNotUsed(); }
    QCoro::Task<CashRegisterClient> updateCashRegisterClient(CashRegisterClient, CashRegisterClient) override
    {
        fakeTillNotUsed();
    }
    QCoro::Task<CashRegisterClient> deactivateCashRegisterClient(CashRegisterClient) override { fakeTillNotUsed(); }
    // The stream belongs to the fake, so the pointer is valid only while the fake lives. Neither
    // this call nor the cancelling one below is scripted.
    TopicStream *cashRegisterClient() override { return &m_stream; }
    QCoro::Task<void> cancelCashRegisterClientSubscription() override { co_return; }

private:
    CallScript &m_script;
    TopicStream m_stream;
};

// Searches and lookups read three independent containers: a part in the catalogue is not found by
// resolvePartNumber unless its code is also entered in codes.
class FakeTillPartRepository : public PartRepository {
public:
    explicit FakeTillPartRepository(CallScript &script)
        : m_script(script)
    {
    }

    QList<Part> catalogue;
    QMap<QString, IndividualPart> pieces; // by short id
    QMap<QString, ResolvedPart> codes;    // for resolvePartNumber

    TopicStream *parts() override { return &m_stream; }
    QCoro::Task<void> cancelSubscription() override { co_return; }
    // Matches the name alone, ignoring case, and an empty search matches the whole catalogue.
    // Other criteria in the query have no effect here besides the offset.
    QCoro::Task<std::pair<qint64, QList<Part>>> queryParts(QString search, PartQuery query = {}) override
    {
        co_await m_script.step(QStringLiteral("queryParts %1 %2").arg(search).arg(query.offset));
        QList<Part> matching;
        for (const Part &part : std::as_const(catalogue))
            if (part.name.contains(search, Qt::CaseInsensitive))
                matching << part;
        // The total counts the matches before paging, and a page holds at most 25. With 30 matches
        // and offset 25 the result is a total of 30 and 5 parts; an offset past the end gives an
        // empty page with the same total.
        co_return std::pair<qint64, QList<Part>>{matching.size(), matching.mid(query.offset, 25)};
    }
    // Echoes the changed part without writing it to the catalogue, so a later queryParts still
    // returns the old data.
    QCoro::Task<Part> updatePart(Part, Part changed) override
    {
        co_await m_script.step(QStringLiteral("updatePart ") + changed.partNumber);
        co_return changed;
    }
    QCoro::Task<void> deletePart(Part) override { fakeTillNotUsed(); }
    QCoro::Task<void> downloadInventoryCsv() override { fakeTillNotUsed(); }
    QCoro::Task<IndividualPart> resolveShort(QString shortId) override
    {
        co_await m_script.step(QStringLiteral("resolveShort ") + shortId);
        if (!pieces.contains(shortId))
            throw NotFoundError(QStringLiteral("Kein Einzelteil mit dieser ID"));
        co_return pieces.value(shortId);
    }
    QCoro::Task<ResolvedPart> resolvePartNumber(QString code) override
    {
        co_await m_script.step(QStringLiteral("resolvePartNumber ") + code);
        if (!codes.contains(code))
            throw NotFoundError(QStringLiteral("Unbekannter Code"));
        co_return codes.value(code);
    }
    // Throws here; a test whose handler lists single pieces needs a subclass that overrides it.
    QCoro::Task<std::pair<qint64, QList<IndividualPart>>>
    listIndividualParts(std::optional<QString>, std::optional<bool>, IndividualPartQuery = {}) override
    {
        fakeTillNotUsed();
    }
    QCoro::Task<IndividualPart> getIndividualPartByPart(Part) override { fakeTillNotUsed(); }
    QCoro::Task<IndividualPart> getIndividualPartByShort(QString) override { fakeTillNotUsed(); }
    QCoro::Task<std::optional<IndividualPart>> validateIndividualPartId(QString, QString) override
    {
        fakeTillNotUsed();
    }
    QCoro::Task<void> deleteIndividualPart(IndividualPart) override { fakeTillNotUsed(); }
    QCoro::Task<QString> getLabelPdf(std::optional<QStringList>, std::optional<QString> = {}) override
    {
        fakeTillNotUsed();
    }
    QCoro::Task<std::optional<PartDeliveryNote>> createDelivery(QList<Part>, QList<int>, QList<double>,
                                                                std::optional<PartDeliveryNote>,
                                                                std::optional<QByteArray>) override
    {
        fakeTillNotUsed();
    }

private:
    CallScript &m_script;
    TopicStream m_stream;
};

class FakeTillBoughtDeviceRepository : public BoughtDeviceRepository {
public:
    explicit FakeTillBoughtDeviceRepository(CallScript &script)
        : m_script(script)
    {
    }

    QMap<QString, BoughtDevice> byNumber;

    // The search text is recorded but does not filter: the result pages through the whole map in
    // key order, 25 at a time, and the total is the size of the map.
    QCoro::Task<std::pair<qint64, QList<BoughtDevice>>> queryBoughtDevices(QString search, int offset,
                                                                           bool = false) override
    {
        co_await m_script.step(QStringLiteral("queryBoughtDevices %1 %2").arg(search).arg(offset));
        co_return std::pair<qint64, QList<BoughtDevice>>{byNumber.size(), byNumber.values().mid(offset, 25)};
    }
    QCoro::Task<BoughtDevice> getBoughtDeviceById(QString) override { fakeTillNotUsed(); }
    QCoro::Task<BoughtDevice> createBoughtDevice(BoughtDevice) override { fakeTillNotUsed(); }
    QCoro::Task<BoughtDevice> updateBoughtDevice(BoughtDevice, BoughtDevice) override { fakeTillNotUsed(); }
    QCoro::Task<void> deleteBoughtDevice(BoughtDevice) override { fakeTillNotUsed(); }
    QCoro::Task<BoughtDevice> reactivateBoughtDevice(QString) override { fakeTillNotUsed(); }
    // Needs the exact number used as key in the map; there is no trimming or case folding.
    QCoro::Task<BoughtDevice> resolveBoughtDeviceNumber(QString number) override
    {
        co_await m_script.step(QStringLiteral("resolveBoughtDeviceNumber ") + number);
        if (!byNumber.contains(number))
            throw NotFoundError(QStringLiteral("Not found"));
        co_return byNumber.value(number);
    }
    QCoro::Task<void> sendCreditNote(QString) override { fakeTillNotUsed(); }
    QCoro::Task<QString> getLabelPdf(QString) override { fakeTillNotUsed(); }
    QCoro::Task<QString> getCreditNotePdf(QString, bool) override { fakeTillNotUsed(); }
    QCoro::Task<void> downloadCsv(BoughtDeviceExportFilter, std::optional<QDateTime> = std::nullopt,
                                  std::optional<QDateTime> = std::nullopt) override
    {
        fakeTillNotUsed();
    }
    TopicStream *boughtDevice() override { return &m_stream; }
    QCoro::Task<void> cancelSubscription() override { co_return; }

private:
    CallScript &m_script;
    TopicStream m_stream;
};

// Answers commands from preset flags and never calls the callbacks itself. A test that needs a
// terminal event has to invoke the matching callback.
class FakeZvtService : public pos::ZvtService {
public:
    // The parameter hides the member of the same name, so the inner name in the initializer is the
    // argument being moved from.
    FakeZvtService(CallScript &script, pos::ZvtCallbacks callbacks)
        : callbacks(std::move(callbacks))
        , m_script(script)
    {
    }

    // Public so that a test can reach the handlers the code under test has registered.
    pos::ZvtCallbacks callbacks;
    bool acceptsRegistration = true;

    QCoro::Task<void> connect() override { co_await m_script.step(QStringLiteral("zvtConnect")); }
    QCoro::Task<bool> registerWithoutPassword() override
    {
        co_await m_script.step(QStringLiteral("zvtRegister"));
        co_return acceptsRegistration;
    }
    QCoro::Task<void> close() override { co_await m_script.step(QStringLiteral("zvtClose")); }
    // Only the direct answer to the payment command; setting it to false lets a test take the path
    // where the command returns false without an exception.
    bool acknowledgesPayment = true;
    QCoro::Task<bool> payment(qint64 cents) override
    {
        // Dividing by 100.0 keeps the cents: 1999 is recorded as "zvtPayment 19.99", where integer
        // division would give "19.00".
        co_await m_script.step(QStringLiteral("zvtPayment ") + QString::number(cents / 100.0, 'f', 2));
        co_return acknowledgesPayment;
    }
    QCoro::Task<bool> cancel() override
    {
        co_await m_script.step(QStringLiteral("zvtCancel"));
        co_return true;
    }
    QCoro::Task<bool> receiptCopy() override
    {
        co_await m_script.step(QStringLiteral("zvtReceiptCopy"));
        co_return true;
    }
    bool reversesPayments = true;
    // The receipt number is only recorded, not checked against earlier payments, so the flag alone
    // decides the result.
    QCoro::Task<bool> reversal(qint64 receiptNumber) override
    {
        co_await m_script.step(QStringLiteral("zvtReversal ") + QString::number(receiptNumber));
        co_return reversesPayments;
    }
    // How the fake terminal ends its day.
    pos::ZvtDayClosing dayClosing{
        .completed = true, .refused = false, .errorCode = std::nullopt, .totalCents = std::nullopt};
    // Returns the preset result after the step. A refused or incomplete closing is thus an
    // ordinary return value, while an exception has to come from the script.
    QCoro::Task<pos::ZvtDayClosing> closeDay() override
    {
        co_await m_script.step(QStringLiteral("zvtCloseDay"));
        co_return dayClosing;
    }

private:
    CallScript &m_script;
};

// Works without the script, so probes don't show up in the recorded call order; tests read the
// counter instead.
class FakePrinterProbe : public pos::PrinterProbe {
public:
    bool reachable = true;
    int probes = 0;

    QCoro::Task<void> probe(QString, int, std::chrono::milliseconds) override
    {
        // Counted before the reachability check, so failed probes are included.
        ++probes;
        if (!reachable)
            throw std::runtime_error("Connection refused");
        // This statement makes the function a coroutine, so the exception above is kept in the
        // task and surfaces when the caller awaits it.
        co_return;
    }
};
