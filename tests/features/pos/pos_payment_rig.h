#pragma once

// A signed-in till with an open drawer session on the paying fakes, shared by the tests of paying,
// the drawer, the daily closing, copies and exports.

#include <QTest>

#include "core/local_cache.h"
#include "features/pos/blocs/pos_bloc.h"
#include "features/pos/fake_till_payment.h"
#include "support/run_until_idle.h"

struct PosPaymentRig {
    std::unique_ptr<CallScript> script = std::make_unique<CallScript>();
    std::shared_ptr<FakePayingCashRegisterRepository> cash =
        std::make_shared<FakePayingCashRegisterRepository>(*script);
    std::shared_ptr<FakePayingPartRepository> parts = std::make_shared<FakePayingPartRepository>(*script);
    std::shared_ptr<FakeTillBoughtDeviceRepository> devices = std::make_shared<FakeTillBoughtDeviceRepository>(*script);
    std::shared_ptr<FakePrinterProbe> probe = std::make_shared<FakePrinterProbe>();
    std::shared_ptr<FakeReceiptPrinter> printer = std::make_shared<FakeReceiptPrinter>(*script);
    std::shared_ptr<RecordingFileOpener> opener = std::make_shared<RecordingFileOpener>();
    std::shared_ptr<FakeZvtService> terminal;
    Shop shop;
    std::unique_ptr<pos::PosBloc> bloc;

    // `withTerminal`: the till has a card terminal, registered at sign-in.
    explicit PosPaymentRig(bool withTerminal = false, bool withSession = true)
    {
        cache().clear();
        CashRegisterClient till;
        till.cashRegisterId = QStringLiteral("kasse-1");
        till.printerAddress = QStringLiteral("10.0.0.5");
        till.printerPort = 9100;
        if (withTerminal) {
            till.zvtAddress = QStringLiteral("10.0.0.9");
            till.zvtPort = 5577;
        }
        cash->till = till;
        if (withSession) {
            CashDrawerSession open;
            open.cashDrawerSessionId = QStringLiteral("s-1");
            open.openingCash = 100;
            cash->session = open;
            cash->expectedCash = open.openingCash; // nothing sold yet
        }
    }
    ~PosPaymentRig()
    {
        script->release();
        bloc.reset();
        runUntilIdle(); // calls still running resume and end before the fakes go
    }

    const pos::PosState &state() const { return bloc->state(); }

    bool signIn()
    {
        pos::PosBlocEnvironment environment;
        environment.printerProbe = probe;
        environment.receiptPrinter = printer;
        environment.fileOpener = opener;
        environment.exportSettleDelay = std::chrono::milliseconds(1);
        environment.zvtServiceFactory = [this](const QString &, int, pos::ZvtCallbacks callbacks) {
            terminal = std::make_shared<FakeZvtService>(*script, std::move(callbacks));
            return terminal;
        };
        bloc = std::make_unique<pos::PosBloc>(devices, cash, parts, shop, environment);
        bloc->add(pos::PosLogin{});
        const bool withTerminal = cash->till && cash->till->zvtAddress;
        return QTest::qWaitFor([&] {
            return state().status == pos::PosStatus::loaded && state().parts.has_value() &&
                   state().printerAvailable.has_value() &&
                   (!withTerminal || state().zvtStatus == pos::ZvtStatus::registered);
        });
    }

    static ReceiptPosition line(const QString &name, double price, double taxRate, double quantity = 1)
    {
        ReceiptPosition position;
        position.quantity = quantity;
        position.name = name;
        position.unitPrice = price;
        position.totalPrice = price * quantity;
        position.taxRate = taxRate;
        return position;
    }

    // Adds the lines and waits until the cart holds them in one open transaction.
    bool fill(const QList<ReceiptPosition> &lines)
    {
        for (const ReceiptPosition &position : lines)
            bloc->add(pos::AddReceiptPosition{position, std::nullopt});
        return QTest::qWaitFor(
            [&] { return state().receiptPositions.size() == lines.size() && state().activeTransaction.has_value(); });
    }

    // Signs in, rings up one battery at 30 € and starts a card payment; waits until the terminal waits
    // for the card or, without a terminal, until the till asks for the card dialog.
    bool startCardSale(bool unattended = false)
    {
        if (!signIn() || !fill({line(QStringLiteral("Akku"), 30, 19)}))
            return false;
        bloc->add(pos::StartCardPayment{std::nullopt, unattended});
        if (terminal)
            return QTest::qWaitFor([&] { return state().zvtStatus == pos::ZvtStatus::waiting; });
        return QTest::qWaitFor([&] { return state().request<pos::ShowCardDialog>() != nullptr; });
    }

    int count(const QString &prefix) const
    {
        int found = 0;
        for (const QString &call : std::as_const(script->calls))
            found += call.startsWith(prefix) ? 1 : 0;
        return found;
    }

    static ReceiptPayment payment(const QString &type, double amount)
    {
        ReceiptPaymentData data;
        data.paymentType = type;
        data.amount = amount;
        return ReceiptPayment(data);
    }
};
