/*
 * Stands in for the cash register backend, the part stock and the receipt printer while tests take
 * a sale through payment, printing and closing. Results come from public fields that a test fills
 * beforehand, and what the handlers send is collected in public lists for checking afterwards. The
 * scripted calls first await a step on the CallScript given to the constructor and only then store
 * or return anything, so a call that fails at its step leaves those lists untouched. Both
 * repositories inherit the remaining calls and their state, including the session that closing
 * clears.
 */
#pragma once

// Fakes of what paying, the drawer, the daily closing and the exports need beyond the till's sign-in
// and cart: they extend the till's fakes with the calls those handlers make.

#include <QFile>
#include <QTemporaryDir>

#include "features/pos/blocs/receipt_printer.h"
#include "features/pos/fake_till_repositories.h"
#include "support/fakes/recording_file_opener.h"

// Replaces overrides that throw in the base fake with working ones, while startTransaction,
// getReceipt and the session calls run as inherited. Base and subclass are given the same script,
// so their entries stay in one order.
class FakePayingCashRegisterRepository : public FakeCashRegisterRepository {
public:
    explicit FakePayingCashRegisterRepository(CallScript &script)
        : FakeCashRegisterRepository(script)
        , m_script(script)
    {
    }

    QList<Receipt> ended;
    QList<DrawerEvent> drawerEvents;
    // Set by the test alone: endTransaction doesn't update it, so ending a sale doesn't change
    // what getLastReceipt returns.
    std::optional<Receipt> lastReceipt;
    std::optional<QString> receiptsPdf;
    QString exportPath;
    double expectedCash = 0;
    QList<DsfinvkExport> exports;
    QString closedBy;

    QCoro::Task<Receipt> endTransaction(Receipt receipt) override
    {
        co_await m_script.step(QStringLiteral("endTransaction ") + receipt.receiptNumber);
        // The receipt is copied before it is changed, so the list shows what the caller sent,
        // while the returned one carries the finished state and a signature.
        ended << receipt;
        receipt.transactionState = QStringLiteral("FINISHED");
        receipt.signatureValue = QStringLiteral("sig");
        co_return receipt;
    }
    QCoro::Task<std::optional<Receipt>> getLastReceipt() override
    {
        co_await m_script.step(QStringLiteral("getLastReceipt"));
        co_return lastReceipt;
    }
    QCoro::Task<std::optional<QString>> getReceiptsPdf(QDateTime, QDateTime) override
    {
        co_await m_script.step(QStringLiteral("getReceiptsPdf"));
        co_return receiptsPdf;
    }
    QCoro::Task<ExpectedClosing> getExpectedClosing() override
    {
        co_await m_script.step(QStringLiteral("getExpectedClosing"));
        ExpectedClosing expected;
        expected.expectedClosingCash = expectedCash;
        co_return expected;
    }
    // The middle argument is ignored; the returned closing carries just the user name and the
    // counted cash, with no comparison against expectedCash.
    QCoro::Task<DailyClosing> closeRegisterSession(QString userName, std::optional<QString>,
                                                   double countedCash) override
    {
        // Two fixed decimals keep the entry predictable: 150 is recorded as "closeRegisterSession
        // 150.00".
        co_await m_script.step(QStringLiteral("closeRegisterSession ") + QString::number(countedCash, 'f', 2));
        closedBy = userName;
        DailyClosing closing;
        closing.countedCash = countedCash;
        closing.userName = userName;
        // Clears the session held by the base fake, so getCashRegisterSession returns nothing
        // until a new one is opened. As this follows the step, a closing that fails there leaves
        // the session open.
        session.reset();
        co_return closing;
    }
    QCoro::Task<DrawerEvent> createDrawerEvent(DrawerEvent event) override
    {
        co_await m_script.step(QStringLiteral("createDrawerEvent ") + event.eventType);
        drawerEvents << event;
        co_return event;
    }
    QCoro::Task<void> triggerDsfinvkExport(QDateTime, QDateTime) override
    {
        co_await m_script.step(QStringLiteral("triggerDsfinvkExport"));
    }
    QCoro::Task<QList<DsfinvkExport>> listDsfinvkExports() override
    {
        co_await m_script.step(QStringLiteral("listDsfinvkExports"));
        co_return exports;
    }
    QCoro::Task<QString> downloadDsfinvkExport(QString exportId) override
    {
        co_await m_script.step(QStringLiteral("downloadDsfinvkExport ") + exportId);
        co_return exportPath;
    }

private:
    // The base keeps its own reference private, so the overrides here need a second one to the
    // same script. The script must outlive the fake.
    CallScript &m_script;
};

// Parts whose unused pieces are counted per part number.
class FakePayingPartRepository : public FakeTillPartRepository {
public:
    explicit FakePayingPartRepository(CallScript &script)
        : FakeTillPartRepository(script)
        , m_script(script)
    {
    }

    QMap<QString, int> unusedPieces;

    // Invents pieces from the count in unusedPieces instead of storing them. The used filter
    // affects the script entry alone, not the result: just an explicit false is written as
    // "unused", while true and no value both become "any".
    QCoro::Task<std::pair<qint64, QList<IndividualPart>>> listIndividualParts(std::optional<QString> partNumber,
                                                                              std::optional<bool> used,
                                                                              IndividualPartQuery query = {}) override
    {
        co_await m_script.step(QStringLiteral("listIndividualParts %1 %2 %3")
                                   .arg(partNumber.value_or(QString()))
                                   .arg(used && !*used ? QStringLiteral("unused") : QStringLiteral("any"))
                                   .arg(query.count));
        const int stock = unusedPieces.value(partNumber.value_or(QString()));
        QList<IndividualPart> pieces;
        // The count caps the list but not the total: with a stock of 5 for part "A" and a count of
        // 2, the result is a total of 5 with the pieces "A-1" and "A-2". An unknown part number
        // has a stock of 0 and gives an empty list.
        for (int i = 0; i < std::min(stock, query.count); ++i) {
            IndividualPart piece;
            piece.shortId = QStringLiteral("%1-%2").arg(partNumber.value_or(QString())).arg(i + 1);
            pieces << piece;
        }
        co_return std::pair<qint64, QList<IndividualPart>>{stock, pieces};
    }

private:
    CallScript &m_script;
};

class FakeReceiptPrinter : public pos::ReceiptPrinter {
public:
    explicit FakeReceiptPrinter(CallScript &script)
        : m_script(script)
    {
    }

    QList<Receipt> printed;

    QCoro::Task<void> printReceipt(Receipt receipt, QString, int, Shop, bool kickDrawer, bool copy) override
    {
        // Flags appear only when set: receipt R-1 gives "printReceipt R-1", or "printReceipt R-1
        // kick copy" with both. Address, port and shop are not recorded.
        co_await m_script.step(QStringLiteral("printReceipt %1%2%3")
                                   .arg(receipt.receiptNumber, kickDrawer ? QStringLiteral(" kick") : QString(),
                                        copy ? QStringLiteral(" copy") : QString()));
        // Reached only if the step succeeds, so a failed print appears in the script but not in
        // this list.
        printed << receipt;
    }
    QCoro::Task<void> printDailyClosing(DailyClosing, QString, int) override
    {
        co_await m_script.step(QStringLiteral("printDailyClosing"));
    }
    QCoro::Task<void> openDrawer(QString address, int port) override
    {
        co_await m_script.step(QStringLiteral("openDrawer %1:%2").arg(address).arg(port));
    }

private:
    CallScript &m_script;
};
