#include <limits>

#include <QSignalSpy>
#include <QTest>

#include "core/local_cache.h"
#include "features/pos/blocs/pos_bloc.h"
#include "features/pos/blocs/receipt_positions_collector.h"
#include "features/pos/blocs/till_amounts.h"
#include "features/pos/fake_till_repositories.h"
#include "support/run_until_idle.h"
#include "support/state_recorder.h"
#include "support/test_main.h"

using namespace pos;

namespace {

Part posTestPart(const QString &number, const QString &name, double price, int stock, bool serial = false,
                 bool service = false)
{
    Part part;
    part.partNumber = number;
    part.name = name;
    part.priceBruttoB2C = price;
    part.availableCount = stock;
    part.useSerial = serial;
    part.service = service;
    part.tax = Tax{7, QStringLiteral("tax-7")};
    return part;
}

IndividualPart posTestPiece(const Part &part, const QString &shortId)
{
    IndividualPart piece;
    piece.part = part;
    piece.shortId = shortId;
    piece.individualPartId = QStringLiteral("ip-") + shortId;
    return piece;
}

ReceiptPosition posTestLine(const QString &name, double price)
{
    ReceiptPosition line;
    line.quantity = 1;
    line.name = name;
    line.unitPrice = price;
    line.totalPrice = price;
    line.taxRate = 19;
    return line;
}

CashRegisterClient posTestTill(std::optional<QString> terminal = std::nullopt)
{
    CashRegisterClient till;
    till.cashRegisterId = QStringLiteral("kasse-1");
    till.printerAddress = QStringLiteral("10.0.0.5");
    till.printerPort = 9100;
    till.zvtAddress = std::move(terminal);
    till.zvtPort = 5577;
    return till;
}

} // namespace

class PosBlocTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CallScript> m_script;
    std::vector<std::unique_ptr<CallScript>> m_retired;
    std::shared_ptr<FakeCashRegisterRepository> m_cash;
    std::shared_ptr<FakeTillPartRepository> m_parts;
    std::shared_ptr<FakeTillBoughtDeviceRepository> m_devices;
    std::shared_ptr<FakePrinterProbe> m_probe;
    std::shared_ptr<FakeZvtService> m_terminal;
    PosBlocEnvironment m_environment;
    std::unique_ptr<PosBloc> m_bloc;
    Part m_cable;
    Part m_display;

    PosBloc &bloc()
    {
        if (!m_bloc)
            m_bloc = std::make_unique<PosBloc>(m_devices, m_cash, m_parts, Shop{}, m_environment);
        return *m_bloc;
    }
    const PosState &state() { return bloc().state(); }
    int callCount(const QString &prefix) const
    {
        int count = 0;
        for (const QString &call : std::as_const(m_script->calls))
            count += call.startsWith(prefix) ? 1 : 0;
        return count;
    }
    // Signs in with an open session and waits until the catalogue and the printer probe are in.
    bool signIn()
    {
        bloc().add(PosLogin{});
        return QTest::qWaitFor([&] {
            return state().status == PosStatus::loaded && state().parts.has_value() &&
                   state().printerAvailable.has_value();
        });
    }
    void scan(const QString &code) { bloc().add(ScannerInput{code}); }

private Q_SLOTS:
    void init()
    {
        cache().clear();
        m_script = std::make_unique<CallScript>();
        m_cash = std::make_shared<FakeCashRegisterRepository>(*m_script);
        m_parts = std::make_shared<FakeTillPartRepository>(*m_script);
        m_devices = std::make_shared<FakeTillBoughtDeviceRepository>(*m_script);
        m_probe = std::make_shared<FakePrinterProbe>();
        m_terminal.reset();
        m_environment = PosBlocEnvironment{};
        m_environment.printerProbe = m_probe;
        m_environment.zvtServiceFactory = [this](const QString &, int, ZvtCallbacks callbacks) {
            m_terminal = std::make_shared<FakeZvtService>(*m_script, std::move(callbacks));
            return m_terminal;
        };
        m_cash->till = posTestTill();
        CashDrawerSession open;
        open.cashDrawerSessionId = QStringLiteral("s-1");
        open.openingCash = 100;
        m_cash->session = open;
        m_cable = posTestPart(QStringLiteral("CBL-1"), QStringLiteral("USB-C Kabel"), 9.99, 2);
        m_display = posTestPart(QStringLiteral("DSP-1"), QStringLiteral("Display"), 149, 3, true);
        m_parts->catalogue = {m_cable, m_display};
        m_parts->codes.insert(QStringLiteral("CBL-1-XXXX"), ResolvedPart{std::nullopt, m_cable});
        m_parts->pieces.insert(QStringLiteral("DSP00001"), posTestPiece(m_display, QStringLiteral("DSP00001")));
        m_parts->pieces.insert(QStringLiteral("DSP00002"), posTestPiece(m_display, QStringLiteral("DSP00002")));
    }
    void cleanup()
    {
        // Let every call still running finish before the fakes go: a fake's call resumes on a later
        // turn of the event loop.
        m_script->resume(QString());
        m_script->release();
        m_bloc.reset();
        runUntilIdle();
        m_retired.push_back(std::move(m_script));
    }

    // --- sign-in ------------------------------------------------------------------------------------------

    void signInFailures_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown device") << "NotFoundError(code: 404): Device not registered"
                                        << "";
        QTest::newRow("no device identifier") << "No device identifier found"
                                              << "";
        QTest::newRow("no key pair") << "Device keypair not initialized"
                                     << "";
        QTest::newRow("backend down") << "Connection refused"
                                      << "Connection refused";
    }
    void signInFailures()
    {
        QFETCH(QString, failure);
        QFETCH(QString, message);
        m_script->failWith(QStringLiteral("posLogin"), std::runtime_error(failure.toStdString()));
        StateRecorder recorder(bloc());
        bloc().add(PosLogin{});
        QTRY_COMPARE(state().status, PosStatus::unauthenticated);
        QCOMPARE(state().message, message);
        QCOMPARE(recorder.states.first().status, PosStatus::unauthenticatedLoading);
        QVERIFY(!state().cashRegisterClient);
    }

    void signInWithoutSessionOffersTheOpeningDialogOnce_data()
    {
        QTest::addColumn<bool>("closingFails");
        QTest::addColumn<double>("offered");
        QTest::newRow("last closing known") << false << 80.5;
        QTest::newRow("last closing fails") << true << 0.0;
    }
    void signInWithoutSessionOffersTheOpeningDialogOnce()
    {
        QFETCH(bool, closingFails);
        QFETCH(double, offered);
        m_cash->session.reset();
        m_cash->lastClosingAmount = 80.5;
        if (closingFails)
            m_script->failWith(QStringLiteral("getLastClosingAmount"), std::runtime_error("kaputt"));
        StateRecorder recorder(bloc());
        QVERIFY(signIn());
        QList<PosState> loaded;
        for (const PosState &emitted : std::as_const(recorder.states))
            if (emitted.status == PosStatus::loaded)
                loaded << emitted;
        QVERIFY(loaded.size() >= 2);
        const auto *request = loaded.at(0).request<ShowCashDrawerOpeningDialog>();
        QVERIFY(request);
        QCOMPARE(request->lastClosingCash, offered);
        QVERIFY(!loaded.at(1).uiEvent);
        QVERIFY(!state().cashDrawerSession);
    }

    void signInTakesHandedOverLinesIntoOneTransaction()
    {
        ReceiptPositionCollector::addReceiptPosition(posTestLine(QStringLiteral("Reparatur"), 89));
        ReceiptPositionCollector::addReceiptPosition(posTestLine(QStringLiteral("Anzahlung"), 20));
        QVERIFY(signIn());
        QCOMPARE(callCount(QStringLiteral("startTransaction")), 1);
        QCOMPARE(state().receiptPositions.size(), 2);
        QCOMPARE(state().receiptPositions.at(0).name, QStringLiteral("Reparatur"));
        QCOMPARE(state().activeTransaction->receiptNumber, QStringLiteral("R-1"));
        QVERIFY(ReceiptPositionCollector::consumeReceiptPositions().isEmpty());
        // An interrupted transaction of an earlier run goes before anything new is opened.
        QCOMPARE(m_script->calls.mid(0, 3),
                 QStringList({QStringLiteral("posLogin"), QStringLiteral("cancelInterruptedTransaction"),
                              QStringLiteral("getCashRegisterSession")}));
    }

    void failedSignInHandsTheLinesBack()
    {
        ReceiptPositionCollector::addReceiptPosition(posTestLine(QStringLiteral("Reparatur"), 89));
        m_script->failWith(QStringLiteral("startTransaction"), std::runtime_error("TSE nicht erreichbar"));
        bloc().add(PosLogin{});
        QTRY_COMPARE(state().status, PosStatus::unauthenticated);
        QCOMPARE(state().message, QStringLiteral("TSE nicht erreichbar"));
        QCOMPARE(ReceiptPositionCollector::consumeReceiptPositions().size(), 1);
    }

    void slowSignInGivesUpAndUndoesWhatArrivesLate()
    {
        m_environment.signInTimeLimit = std::chrono::milliseconds(50);
        ReceiptPositionCollector::addReceiptPosition(posTestLine(QStringLiteral("Reparatur"), 89));
        m_script->stall(QStringLiteral("startTransaction"));
        bloc().add(PosLogin{});
        QTRY_COMPARE(state().status, PosStatus::unauthenticated);
        QCOMPARE(state().message, PosBloc::signInTimeoutMessage);
        const PosState timedOut = state();
        m_script->release(QStringLiteral("startTransaction"));
        QTRY_COMPARE(callCount(QStringLiteral("cancelTransaction R-1")), 1);
        QCOMPARE(state(), timedOut);
        QCOMPARE(ReceiptPositionCollector::consumeReceiptPositions().size(), 1);
    }

    void signInAgainAfterAFailure()
    {
        m_script->failWith(QStringLiteral("posLogin"), std::runtime_error("Connection refused"));
        bloc().add(PosLogin{});
        QTRY_COMPARE(state().status, PosStatus::unauthenticated);
        m_script->succeed(QStringLiteral("posLogin"));
        QVERIFY(signIn());
        QCOMPARE(state().message, QString());
        QCOMPARE(state().cashRegisterClient, posTestTill());
    }

    void openSessionOnlyWhenNoneIsOpen()
    {
        QVERIFY(signIn());
        bloc().add(OpenSession{50});
        runUntilIdle();
        QCOMPARE(callCount(QStringLiteral("openCashRegisterSession")), 0);

        m_cash->session.reset();
        m_bloc.reset();
        QVERIFY(signIn());
        bloc().add(OpenSession{50});
        QTRY_VERIFY(state().cashDrawerSession.has_value());
        QCOMPARE(state().cashDrawerSession->openingCash, 50.0);
    }

    void terminal_data()
    {
        QTest::addColumn<std::optional<QString>>("address");
        QTest::addColumn<bool>("accepts");
        QTest::addColumn<std::optional<ZvtStatus>>("status");
        QTest::newRow("no terminal") << std::optional<QString>() << true << std::optional<ZvtStatus>();
        QTest::newRow("registered") << std::optional<QString>(QStringLiteral("10.0.0.9")) << true
                                    << std::optional<ZvtStatus>(ZvtStatus::registered);
        QTest::newRow("registration refused")
            << std::optional<QString>(QStringLiteral("10.0.0.9")) << false << std::optional<ZvtStatus>();
    }
    void terminal()
    {
        QFETCH(std::optional<QString>, address);
        QFETCH(bool, accepts);
        QFETCH(std::optional<ZvtStatus>, status);
        m_cash->till = posTestTill(address);
        m_environment.zvtServiceFactory = [this, accepts](const QString &, int, ZvtCallbacks callbacks) {
            m_terminal = std::make_shared<FakeZvtService>(*m_script, std::move(callbacks));
            m_terminal->acceptsRegistration = accepts;
            return m_terminal;
        };
        QVERIFY(signIn());
        if (address)
            QTRY_COMPARE(callCount(QStringLiteral("zvtRegister")), 1);
        runUntilIdle();
        QCOMPARE(state().zvtStatus, status);
        QCOMPARE(state().zvtService != nullptr, address.has_value());
    }

    void droppedTerminalIsUnavailable()
    {
        m_cash->till = posTestTill(QStringLiteral("10.0.0.9"));
        QVERIFY(signIn());
        QTRY_COMPARE(state().zvtStatus, ZvtStatus::registered);
        m_terminal->callbacks.onConnectionLost();
        QCOMPARE(state().zvtStatus, ZvtStatus::unavailable);
        QVERIFY(!state().zvtService);
    }

    void printerProbeEmitsOnlyChanges()
    {
        m_environment.printerProbeInterval = std::chrono::milliseconds(20);
        QVERIFY(signIn());
        QCOMPARE(state().printerAvailable, true);
        const quint64 revision = state().revision;
        QTRY_VERIFY(m_probe->probes >= 3);
        QCOMPARE(state().revision, revision);
        m_probe->reachable = false;
        QTRY_COMPARE(state().printerAvailable, false);
    }

    void equalStatesStillNotify()
    {
        QSignalSpy spy(&bloc(), &BlocBase::stateChanged);
        bloc().add(ConsumeUiEvent{});
        bloc().add(ConsumeUiEvent{});
        QCOMPARE(spy.count(), 2);
        QCOMPARE(state().previousPartTab, true);
    }

    void closingCancelsTheTransactionBeforeTheTerminal()
    {
        m_cash->till = posTestTill(QStringLiteral("10.0.0.9"));
        QVERIFY(signIn());
        QTRY_COMPARE(state().zvtStatus, ZvtStatus::registered);
        scan(QStringLiteral("CBL-1-XXXX"));
        QTRY_COMPARE(state().receiptPositions.size(), 1);
        bloc().close();
        QTRY_COMPARE(callCount(QStringLiteral("zvtClose")), 1);
        const qsizetype cancelled = m_script->calls.indexOf(QStringLiteral("cancelTransaction R-1"));
        QVERIFY(cancelled >= 0);
        QVERIFY(cancelled < m_script->calls.indexOf(QStringLiteral("zvtClose")));
    }

    // --- cart ---------------------------------------------------------------------------------------------

    void samePartScannedTwiceIsOneLine()
    {
        QVERIFY(signIn());
        scan(QStringLiteral("CBL-1-XXXX"));
        scan(QStringLiteral("CBL-1-XXXX"));
        QTRY_COMPARE(state().receiptPositions.size(), 1);
        QTRY_COMPARE(state().receiptPositions.at(0).quantity, 2.0);
        QCOMPARE(state().receiptPositions.at(0).totalPrice, 19.98);
        QCOMPARE(state().receiptPositions.at(0).taxRate, 7.0);
        // The two quick scans shared one transaction.
        QCOMPARE(callCount(QStringLiteral("startTransaction")), 1);

        scan(QStringLiteral("CBL-1-XXXX"));
        QTRY_COMPARE(state().status, PosStatus::error);
        QCOMPARE(state().message, QStringLiteral("Dieses Teil ist nicht mehr verfügbar!"));
        QCOMPARE(state().receiptPositions.at(0).quantity, 2.0);
    }

    void aLineTheFiscalUnitCannotOpenATransactionForShowsAnError()
    {
        QVERIFY(signIn());
        m_script->failWith(QStringLiteral("startTransaction"), std::runtime_error("TSE nicht erreichbar"));
        scan(QStringLiteral("CBL-1-XXXX"));
        QTRY_COMPARE(state().status, PosStatus::error);
        QCOMPARE(state().message, QStringLiteral("Die Position konnte nicht hinzugefügt werden: die Transaktion "
                                                 "konnte nicht gestartet werden (TSE nicht erreichbar)"));
        QVERIFY(state().receiptPositions.isEmpty());
        QVERIFY(!state().activeTransaction);
    }

    void servicesAreNeverShortOfStock()
    {
        const Part service = posTestPart(QStringLiteral("SRV-1"), QStringLiteral("Diagnose"), 29, 0, false, true);
        m_parts->codes.insert(QStringLiteral("SRV-1-XXXX"), ResolvedPart{std::nullopt, service});
        QVERIFY(signIn());
        for (int i = 0; i < 3; ++i)
            scan(QStringLiteral("SRV-1-XXXX"));
        QTRY_COMPARE(state().receiptPositions.value(0).quantity, 3.0);
        QCOMPARE(state().status, PosStatus::loaded);
    }

    void firstPieceNeedsNoStockCheck()
    {
        const Part last = posTestPart(QStringLiteral("GLS-1"), QStringLiteral("Panzerglas"), 14.9, 0);
        m_parts->codes.insert(QStringLiteral("GLS-1-XXXX"), ResolvedPart{std::nullopt, last});
        QVERIFY(signIn());
        scan(QStringLiteral("GLS-1-XXXX"));
        QTRY_COMPARE(state().receiptPositions.size(), 1);
        QCOMPARE(state().status, PosStatus::loaded);
    }

    void linesMergeByPartNumberNotName()
    {
        const Part twin = posTestPart(QStringLiteral("CBL-2"), m_cable.name, m_cable.priceBruttoB2C, 5);
        QVERIFY(signIn());
        bloc().add(AddReceiptPosition{
            ReceiptPosition{{}, {}, 1, m_cable.name, 9.99, 9.99, 7, {}, ReferenceDomain::part, m_cable, {}, {}},
            std::nullopt});
        bloc().add(AddReceiptPosition{
            ReceiptPosition{{}, {}, 1, twin.name, 9.99, 9.99, 7, {}, ReferenceDomain::part, twin, {}, {}},
            std::nullopt});
        QTRY_COMPARE(state().receiptPositions.size(), 2);
    }

    void scanCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("resolvedThrough");
        QTest::newRow("8 characters") << "DSP00001"
                                      << "resolveShort DSP00001";
        QTest::newRow("9 characters") << "DSP000012"
                                      << "resolvePartNumber DSP000012";
        QTest::newRow("bought device") << "bd-17-25"
                                       << "resolveBoughtDeviceNumber 17-25";
    }
    void scanCodes()
    {
        QFETCH(QString, code);
        QFETCH(QString, resolvedThrough);
        QVERIFY(signIn());
        scan(code);
        QTRY_VERIFY(m_script->calls.contains(resolvedThrough));
        QCOMPARE(callCount(QStringLiteral("resolve")), 1);
    }

    void serialLabels()
    {
        QVERIFY(signIn());
        scan(QStringLiteral("DSP00001"));
        scan(QStringLiteral("DSP00002"));
        QTRY_COMPARE(state().receiptPositions.size(), 2);
        QCOMPARE(state().receiptPositions.at(0).reference, QStringLiteral("DSP00001"));
        QCOMPARE(state().receiptPositions.at(0).individualParts.size(), 1);
        QVERIFY(m_script->calls.contains(QStringLiteral("resolveShort DSP00001")));

        scan(QStringLiteral("DSP00001"));
        QTRY_COMPARE(state().status, PosStatus::error);
        QCOMPARE(state().message,
                 QStringLiteral("Das Teil mit der ID DSP00001 existiert bereits in der Positionsliste!"));
        QCOMPARE(state().receiptPositions.size(), 2);
    }

    void scanFailures_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("backendText");
        QTest::addColumn<QString>("message");
        QTest::newRow("no piece left") << 0 << "No available individual part"
                                       << "Es sind keine Teile dieses Typs mehr verfügbar.";
        QTest::newRow("unknown") << 0 << "Unbekannt"
                                 << "Es konnte kein Teil mit der ID X-1 gefunden werden.";
        QTest::newRow("serial part")
            << 1 << "Part uses serial numbers"
            << "Das Teil X-1 verwendet Seriennummern. Bitte das Etikett des einzelnen Teils scannen.";
        QTest::newRow("used") << 1 << "Already sold"
                              << "Das Teil mit der ID X-1 wurde bereits verwendet.";
        QTest::newRow("other") << 2 << "Timeout"
                               << "Timeout";
    }
    void scanFailures()
    {
        QFETCH(int, kind);
        QFETCH(QString, backendText);
        QFETCH(QString, message);
        if (kind == 0)
            m_script->failWith(QStringLiteral("resolveShort"), NotFoundError(backendText));
        else if (kind == 1)
            m_script->failWith(QStringLiteral("resolveShort"), ConflictError(backendText));
        else
            m_script->failWith(QStringLiteral("resolveShort"), std::runtime_error(backendText.toStdString()));
        QVERIFY(signIn());
        scan(QStringLiteral("X-1"));
        QTRY_COMPARE(state().status, PosStatus::error);
        QCOMPARE(state().message, message);
    }

    void soldBoughtDeviceAddsNothing()
    {
        BoughtDevice sold;
        sold.boughtDeviceId = QStringLiteral("b1");
        sold.soldDevice = SoldDevice();
        m_devices->byNumber.insert(QStringLiteral("17-25"), sold);
        BoughtDevice available;
        available.boughtDeviceId = QStringLiteral("b2");
        available.imei = QStringLiteral("3567");
        available.projectedSalePrice = 199;
        m_devices->byNumber.insert(QStringLiteral("18-25"), available);
        QVERIFY(signIn());
        scan(QStringLiteral("bd-17-25"));
        scan(QStringLiteral("bd-18-25"));
        QTRY_COMPARE(state().receiptPositions.size(), 1);
        const ReceiptPosition &line = state().receiptPositions.at(0);
        QCOMPARE(line.reference, QStringLiteral("3567"));
        QCOMPARE(line.referenceDomain, ReferenceDomain::device);
        QCOMPARE(line.soldDevice->boughtDeviceId, QStringLiteral("b2"));
        QCOMPARE(line.totalPrice, 199.0);
        // Bought from a private seller: margin scheme, as when the device is added from its tile.
        QCOMPARE(line.taxRate, 0.0);
        QCOMPARE(state().status, PosStatus::loaded);

        BoughtDevice fromBusiness = available;
        fromBusiness.boughtDeviceId = QStringLiteral("b3");
        fromBusiness.imei = QStringLiteral("3568");
        fromBusiness.isB2b = true;
        m_devices->byNumber.insert(QStringLiteral("19-25"), fromBusiness);
        scan(QStringLiteral("bd-19-25"));
        QTRY_COMPARE(state().receiptPositions.size(), 2);
        QCOMPARE(state().receiptPositions.at(1).taxRate, 19.0);
    }

    void removingLines()
    {
        QVERIFY(signIn());
        scan(QStringLiteral("CBL-1-XXXX"));
        scan(QStringLiteral("CBL-1-XXXX"));
        QTRY_COMPARE(state().receiptPositions.value(0).quantity, 2.0);
        bloc().add(RemoveReceiptPosition{0, false});
        QTRY_COMPARE(state().receiptPositions.value(0).quantity, 1.0);
        QCOMPARE(state().receiptPositions.at(0).totalPrice, 9.99);
        QVERIFY(state().activeTransaction);

        bloc().add(RemoveReceiptPosition{0, false});
        QTRY_VERIFY(state().receiptPositions.isEmpty());
        QVERIFY(!state().activeTransaction);
        QCOMPARE(callCount(QStringLiteral("cancelTransaction R-1")), 1);

        // The next line opens a new transaction.
        scan(QStringLiteral("CBL-1-XXXX"));
        QTRY_COMPARE(state().activeTransaction->receiptNumber, QStringLiteral("R-2"));
    }

    void failedCancellationKeepsTheLine()
    {
        QVERIFY(signIn());
        scan(QStringLiteral("CBL-1-XXXX"));
        QTRY_COMPARE(state().receiptPositions.size(), 1);
        m_script->failWith(QStringLiteral("cancelTransaction"), std::runtime_error("offline"));
        bloc().add(RemoveReceiptPosition{0, true});
        QTRY_COMPARE(callCount(QStringLiteral("cancelTransaction")), 1);
        runUntilIdle();
        QCOMPARE(state().receiptPositions.size(), 1);
        QVERIFY(state().activeTransaction);
    }

    void lineTotalsAreWholeCents()
    {
        QVERIFY(signIn());
        bloc().add(AddReceiptPosition{posTestLine(QStringLiteral("Kabel"), 2.01), std::nullopt});
        QTRY_COMPARE(state().receiptPositions.size(), 1);
        ReceiptPosition half = state().receiptPositions.at(0);
        half.quantity = 0.5;
        bloc().add(EditReceiptPosition{0, half});
        QCOMPARE(state().receiptPositions.at(0).totalPrice, 1.01);
    }

    void annulation()
    {
        Receipt earlier;
        earlier.receiptNumber = QStringLiteral("R-0");
        ReceiptPosition line = posTestLine(QStringLiteral("Reparatur"), 89);
        line.receiptPositionId = QStringLiteral("p1");
        earlier.positions = {line, posTestLine(QStringLiteral("Hülle"), 10)};
        m_cash->receipts.insert(earlier.receiptNumber, earlier);
        QVERIFY(signIn());
        bloc().add(StartAnnulation{QStringLiteral("R-0")});
        QTRY_COMPARE(state().receiptPositions.size(), 2);
        QCOMPARE(state().receiptPositions.at(0).unitPrice, -89.0);
        QCOMPARE(state().receiptPositions.at(0).receiptPositionId, QString());
        QVERIFY(state().activeTransaction->isAnnulation());
        QCOMPARE(callCount(QStringLiteral("startTransaction R-0")), 1);

        bloc().add(AddReceiptPosition{posTestLine(QStringLiteral("Kabel"), 5), std::nullopt});
        QTRY_COMPARE(state().status, PosStatus::error);
        QCOMPARE(state().message,
                 QStringLiteral("Zu einer Stornierung können keine neuen Position hinzugefügt werden."));
    }

    void nothingIsSoldWithoutASession()
    {
        m_cash->session.reset();
        QVERIFY(signIn());
        scan(QStringLiteral("CBL-1-XXXX"));
        bloc().add(PosNumpadAction{QStringLiteral("1")});
        runUntilIdle();
        QVERIFY(state().receiptPositions.isEmpty());
        QCOMPARE(state().price, QString());
        QCOMPARE(callCount(QStringLiteral("resolvePartNumber")), 0);
    }

    void numberPad()
    {
        QVERIFY(signIn());
        for (const char *key : {"1", "2", "-"})
            bloc().add(PosNumpadAction{QString::fromLatin1(key)});
        QCOMPARE(state().price, QStringLiteral("-12"));
        bloc().add(PosNumpadAction{QStringLiteral("-")});
        QCOMPARE(state().price, QStringLiteral("12"));
        bloc().add(PosNumpadAction{QStringLiteral("save")});
        QVERIFY(state().request<ShowPositionDialog>());
        QCOMPARE(state().price, QStringLiteral("12"));
        bloc().add(PosNumpadAction{QStringLiteral("remove")});
        QCOMPARE(state().price, QStringLiteral("1"));

        for (const char *price : {"clear", "0"}) {
            bloc().add(PosNumpadAction{QString::fromLatin1(price)});
            const quint64 revision = state().revision;
            bloc().add(PosNumpadAction{QStringLiteral("save")});
            QCOMPARE(state().revision, revision);
        }
    }

    // Amounts beyond 999.999,99 € are refused with the limit's message before they become a line (and
    // before a transaction is started for them), so no receipt total can overflow.
    void amountsBeyondTheLimitAreRefused_data()
    {
        QTest::addColumn<QList<double>>("prices"); // lines added one after the other
        QTest::addColumn<int>("kept");
        QTest::newRow("a line at the limit") << QList<double>{999999.99} << 1;
        QTest::newRow("a return at the limit") << QList<double>{-999999.99} << 1;
        QTest::newRow("a line one cent above") << QList<double>{1000000.0} << 0;
        QTest::newRow("two lines above it together") << QList<double>{600000.0, 400000.0} << 1;
        QTest::newRow("beyond 64 bits") << QList<double>{1e300} << 0;
        QTest::newRow("no number") << QList<double>{std::numeric_limits<double>::infinity()} << 0;
    }
    void amountsBeyondTheLimitAreRefused()
    {
        QFETCH(QList<double>, prices);
        QFETCH(int, kept);
        QVERIFY(signIn());
        for (const double price : std::as_const(prices))
            bloc().add(AddReceiptPosition{posTestLine(QStringLiteral("Reparatur"), price), std::nullopt});
        if (kept < prices.size()) {
            QTRY_COMPARE(state().message, till_amounts::amountLimitMessage());
            QCOMPARE(state().status, PosStatus::error);
        }
        QTRY_COMPARE(state().receiptPositions.size(), kept);
        QCOMPARE(callCount(QStringLiteral("startTransaction")), kept > 0 ? 1 : 0);
    }

    void quantityTakingALineBeyondTheLimitIsRefused()
    {
        QVERIFY(signIn());
        bloc().add(AddReceiptPosition{posTestLine(QStringLiteral("Reparatur"), 600000), std::nullopt});
        QTRY_COMPARE(state().receiptPositions.size(), 1);
        ReceiptPosition twice = state().receiptPositions.at(0);
        twice.quantity = 2;
        bloc().add(EditReceiptPosition{0, twice});
        QCOMPARE(state().message, till_amounts::amountLimitMessage());
        QCOMPARE(state().receiptPositions.at(0).totalPrice, 600000.0);
    }

    // The numpad takes any number of digits (a scanner's code passes through it), but "save" refuses an
    // entry beyond the limit instead of offering it as a line.
    void typedPriceBeyondTheLimitIsRefused_data()
    {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<bool>("offered");
        QTest::newRow("999.999,99 €") << QStringLiteral("99999999") << true;
        QTest::newRow("with leading zeros") << QStringLiteral("00000000099999999") << true;
        QTest::newRow("a negative one at the limit") << QStringLiteral("-99999999") << true;
        QTest::newRow("1.000.000,00 €") << QStringLiteral("100000000") << false;
        QTest::newRow("18 digits") << QStringLiteral("999999999999999999") << false;
        QTest::newRow("23 digits") << QStringLiteral("99999999999999999999999") << false;
    }
    void typedPriceBeyondTheLimitIsRefused()
    {
        QFETCH(QString, digits);
        QFETCH(bool, offered);
        QVERIFY(signIn());
        for (const QChar key : std::as_const(digits))
            bloc().add(PosNumpadAction{QString(key)});
        QCOMPARE(state().price, digits);
        bloc().add(PosNumpadAction{QStringLiteral("save")});
        QCOMPARE(bool(state().request<ShowPositionDialog>()), offered);
        QCOMPARE(state().message == till_amounts::amountLimitMessage(), !offered);
    }

    void catalogueTabsAndPaging()
    {
        m_parts->catalogue.clear();
        for (int i = 0; i < 30; ++i)
            m_parts->catalogue << posTestPart(QStringLiteral("P-%1").arg(i), QStringLiteral("Teil %1").arg(i), 1, 1);
        QVERIFY(signIn());
        QCOMPARE(state().parts->size(), 25);
        QCOMPARE(state().matchingParts, 30);
        bloc().add(PosLoadParts{QString()});
        QTRY_COMPARE(state().parts->size(), 30);
        const int queries = callCount(QStringLiteral("queryParts"));
        bloc().add(PosLoadParts{QString()});
        runUntilIdle();
        QCOMPARE(callCount(QStringLiteral("queryParts")), queries);

        bloc().add(ChangePosTab{true});
        runUntilIdle();
        QCOMPARE(callCount(QStringLiteral("queryBoughtDevices")), 0);
        bloc().add(ChangePosTab{false});
        QCOMPARE(state().previousPartTab, true);
        QCOMPARE(state().partTab, false);
        QTRY_COMPARE(callCount(QStringLiteral("queryBoughtDevices")), 1);
    }

    void favouriteReloadsTheFirstPage()
    {
        QVERIFY(signIn());
        bloc().add(ToggleFavorite{m_cable});
        QTRY_COMPARE(callCount(QStringLiteral("updatePart CBL-1")), 1);
        QTRY_COMPARE(callCount(QStringLiteral("queryParts  0")), 2);
        QTRY_VERIFY(state().parts.has_value());
    }
};

MORVANTIS_GUILESS_TEST(PosBlocTest)
#include "pos_bloc_test.moc"
