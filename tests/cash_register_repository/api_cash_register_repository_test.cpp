#include <QDir>
#include <QFile>
#include <QTest>

#include "../account_support/json_printing.h"
#include "api_repository/api_error.h"
#include "api_repository/record_parsing.h"
#include "cash_register_repository/api_cash_register_repository.h"
#include "cash_register_repository/device_keys.h"
#include "cash_register_repository/entities/cash_register_client_entity.h"
#include "core/json/wire.h"
#include "core/storage/in_memory_key_store.h"
#include "core/utils/pending_work.h"
#include "support/api_test_environment.h"
#include "support/demo_data.h"
#include "support/repository_test_helpers.h"
#include "support/routes/till_routes.h"
#include "support/test_main.h"

namespace {

const QString tillRepoDevice = QStringLiteral("3f0c1f9e-0d3a-4b53-9a55-2c1e0c7f1a11");

} // namespace

class ApiCashRegisterRepositoryTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ApiTestEnvironment> m_env;
    std::unique_ptr<ApiCashRegisterRepository> m_repository;
    TestBackend::Tokens m_userTokens;
    QString m_publicKey;

    TestBackend &backend() { return m_env->backend(); }
    QMap<QString, QString> stored() const { return m_env->keyStore().values(); }
    void store(const QString &key, const QString &value) { QCoro::waitFor(m_env->keyStore().write(key, value)); }
    void storeValidPosToken()
    {
        store(ApiCashRegisterRepository::posAccessTokenKey, makePosToken(backend(), QStringLiteral("kasse-1")));
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        m_userTokens = m_env->signIn();
        m_publicKey = await(DeviceKeys::createPublicKey());
        store(ApiCashRegisterRepository::deviceIdentifierKey, tillRepoDevice);
        seedTill(backend(), tillRepoDevice, m_publicKey);
        ApiCashRegisterRepository::resetInterruptedTransactionCheckForTests();
        m_repository = std::make_unique<ApiCashRegisterRepository>(
            m_env->api(), [] { return QDateTime(QDate(2026, 3, 2), QTime(8, 30)); });
        backend().clearRequests();
    }
    void cleanup()
    {
        m_repository.reset();
        m_env.reset();
    }

    void signingTextJoinsTheChallenge()
    {
        const Json challenge = {{"challenge_id", "C"}, {"nonce", "N"}, {"timestamp", 42}};
        QCOMPARE(ApiCashRegisterRepository::posLoginSigningText(QStringLiteral("D"), challenge),
                 QStringLiteral("v1|D|C|N|42"));
    }

    void loginSignsTheChallengeAndKeepsTheTill()
    {
        const std::optional<CashRegisterClient> till = await(m_repository->posLogin());
        QVERIFY(till);
        QCOMPARE(till->cashRegisterId, QStringLiteral("kasse-1"));
        QCOMPARE(till->tss.tssId, QStringLiteral("tss-1"));
        const Json challengeBody =
            onlyRequest(backend(), "POST", QStringLiteral("/cash-register-clients/pos-login-challenge")).json();
        COMPARE_JSON(challengeBody, Json({{"device_id", tillRepoDevice.toStdString()}}));
        QVERIFY(stored().contains(ApiCashRegisterRepository::posAccessTokenKey));
        const Json kept = wire::parse(stored().value(ApiCashRegisterRepository::posCashRegisterClientKey).toUtf8());
        QVERIFY(kept.contains("tss") && kept.contains("created_at"));

        // Signed in: the stored token and till serve without a request.
        backend().clearRequests();
        const std::optional<CashRegisterClient> again = await(m_repository->posLogin());
        QVERIFY(again);
        QCOMPARE(*again, *till); // the serial number included
        QVERIFY(backend().requests().isEmpty());

        // Nothing secret reaches the log.
        const QString log = m_env->logText();
        QVERIFY(log.contains(QStringLiteral("Access token is still valid")));
        for (const QString &secret : {stored().value(ApiCashRegisterRepository::posAccessTokenKey),
                                      stored().value(DeviceKeys::privateKeyEntry), m_userTokens.accessToken})
            QVERIFY(!log.contains(secret));
    }

    void loginFailures_data()
    {
        QTest::addColumn<int>("setup");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("requestCount");
        QTest::newRow("no device identifier") << 0 << QStringLiteral("No device identifier found") << 0;
        QTest::newRow("no key pair") << 1 << QStringLiteral("Device keypair not initialized") << 1;
        QTest::newRow("unknown device") << 2 << QStringLiteral("Device not registered") << 1;
        QTest::newRow("foreign key") << 3 << QStringLiteral("Invalid signature") << 2;
    }
    void loginFailures()
    {
        QFETCH(int, setup);
        QFETCH(QString, expected);
        QFETCH(int, requestCount);
        if (setup == 0)
            QCoro::waitFor(m_env->keyStore().remove(ApiCashRegisterRepository::deviceIdentifierKey));
        else if (setup == 1)
            await(DeviceKeys::removeDeviceKeys());
        else if (setup == 2)
            store(ApiCashRegisterRepository::deviceIdentifierKey, QStringLiteral("unbekannt"));
        else
            await(DeviceKeys::createPublicKey());
        QVERIFY(failureText(m_repository->posLogin()).contains(expected));
        QCOMPARE(backend().requests().size(), requestCount);
        QVERIFY(!stored().contains(ApiCashRegisterRepository::posAccessTokenKey));
    }

    void validTokenWithoutTillGivesNoneAndTillOperationsStop()
    {
        storeValidPosToken();
        QCOMPARE(await(m_repository->posLogin()), std::nullopt);
        store(ApiCashRegisterRepository::posCashRegisterClientKey, QStringLiteral("{kaputt"));
        QCOMPARE(await(m_repository->posLogin()), std::nullopt);
        QCOMPARE(failureText(m_repository->openCashRegisterSession(50)),
                 QStringLiteral("Diese Kasse ist nicht angemeldet."));
        QVERIFY(backend().requests().isEmpty());
    }

    void expiredTokenSignsInAgain()
    {
        store(ApiCashRegisterRepository::posAccessTokenKey, makePosToken(backend(), QStringLiteral("kasse-1"), -60));
        await(m_repository->getCashRegisterSession());
        QCOMPARE(backend().requestCount("POST", QStringLiteral("/cash-register-clients/pos-login")), 1);
    }

    void refusedPosTokenSignsInAgainAndResendsOnce()
    {
        await(m_repository->posLogin());
        const QString firstToken = stored().value(ApiCashRegisterRepository::posAccessTokenKey);
        backend().clearRequests();
        backend().respond("GET", QStringLiteral("/cash-drawer-sessions/current"),
                          BackendResponse::error(401, QStringLiteral("Token revoked")), 1);
        QCOMPARE(await(m_repository->getCashRegisterSession()), std::nullopt);
        QCOMPARE(backend().requestCount("POST", QStringLiteral("/cash-register-clients/pos-login")), 1);
        QCOMPARE(backend().requestCount("GET", QStringLiteral("/cash-drawer-sessions/current")), 2);
        QCOMPARE(backend().requestCount("POST", QStringLiteral("/auth/refresh")), 0);
        QVERIFY(stored().value(ApiCashRegisterRepository::posAccessTokenKey) != firstToken);
        QCOMPARE(m_env->storedAccessToken(), m_userTokens.accessToken);

        // A second refusal reaches the caller; the worker stays signed in.
        backend().respond("GET", QStringLiteral("/cash-drawer-sessions/current"),
                          BackendResponse::error(401, QStringLiteral("Token revoked")), 2);
        QVERIFY_THROWS_EXCEPTION(UnauthorizedError, await(m_repository->getCashRegisterSession()));
        QCOMPARE(m_env->storedAccessToken(), m_userTokens.accessToken);
        QCOMPARE(m_env->storedRefreshToken(), m_userTokens.refreshToken);
    }

    void refusedDownloadKeepsTheWorkersSession()
    {
        await(m_repository->triggerDsfinvkExport(QDateTime(QDate(2026, 3, 1), QTime(0, 0)),
                                                 QDateTime(QDate(2026, 3, 2), QTime(0, 0))));
        const QString exportId = await(m_repository->listDsfinvkExports()).value(0).exportId;
        backend().respond("GET", QStringLiteral("/dsfinvk-exports/export/:id/download"),
                          BackendResponse::error(401, QStringLiteral("Token revoked")), 2);
        QVERIFY_THROWS_EXCEPTION(UnauthorizedError, await(m_repository->downloadDsfinvkExport(exportId)));
        QCOMPARE(m_env->storedAccessToken(), m_userTokens.accessToken);
        QCOMPARE(backend().requestCount("POST", QStringLiteral("/auth/refresh")), 0);
    }

    void transactionsAreNotedUntilTheyEnd()
    {
        const Receipt open = await(m_repository->startTransaction());
        const BackendRequest started = onlyRequest(backend(), "POST", QStringLiteral("/receipts/transactions"));
        QCOMPARE(sentQuery(started), QString());
        QVERIFY(stored().value(ApiCashRegisterRepository::activeTransactionKey).contains(open.transactionId));

        const Receipt cancelled = await(m_repository->cancelTransaction(open));
        QCOMPARE(cancelled.transactionState, QStringLiteral("CANCELLED"));
        QCOMPARE(sentQuery(onlyRequest(backend(), "PUT", QStringLiteral("/receipts/transactions"))),
                 QStringLiteral("state=CANCELLED"));
        QVERIFY(!stored().contains(ApiCashRegisterRepository::activeTransactionKey));
    }

    // The backend's answer and the note of the open transaction in the key store are one write: a
    // window's close between the two waits for the note, which the next start would need to cancel it.
    void startingATransactionIsOneWriteWithItsNote()
    {
        // The request's own write and the start's, both under the name the window shows.
        const auto starting = [] {
            int found = 0;
            for (const PendingEntry &entry : PendingWork::instance().running())
                found +=
                    entry.kind == PendingKind::write && entry.what == QStringLiteral("Kassenvorgang wird begonnen");
            return found;
        };
        int ended = 0;
        QObject watching;
        connect(&PendingWork::instance(), &PendingWork::ended, &watching, [&ended](const PendingEntry &entry) {
            ended += entry.what == QStringLiteral("Kassenvorgang wird begonnen") ? 1 : 0;
        });
        backend().delayRoute("POST", QStringLiteral("/receipts/transactions"), std::chrono::milliseconds(300), 1);
        std::optional<Receipt> open;
        QCoro::connect(m_repository->startTransaction(), this, [&open](const Receipt &receipt) { open = receipt; });
        QTRY_COMPARE(backend().requests("POST", QStringLiteral("/receipts/transactions")).size(), 1);
        // The key store answers slowly, as the desktop's does over its message bus.
        m_env->keyStore().holdAnswers();
        // The backend's answer arrives: its request's own write ends, the note is left.
        QTRY_COMPARE_WITH_TIMEOUT(ended, 1, 5000);
        QCOMPARE(starting(), 1);
        QVERIFY(!open);
        m_env->keyStore().releaseAnswers();
        QTRY_VERIFY(open);
        QCOMPARE(starting(), 0);
        QVERIFY(stored().value(ApiCashRegisterRepository::activeTransactionKey).contains(open->transactionId));
    }

    void finishedTransactionIsTheLastReceipt()
    {
        const Receipt open = await(m_repository->startTransaction());
        ReceiptPayment cash;
        cash.paymentType = ReceiptPayment::cash;
        cash.amount = 9.99;
        // One line free of tax, so that the totals and the tax line the backend checks are plain.
        ReceiptPosition line;
        line.quantity = 1;
        line.name = QStringLiteral("Gutschein");
        line.unitPrice = line.totalPrice = 9.99;
        line.taxRate = 0;
        ReceiptTaxData tax;
        tax.taxRate = 0;
        tax.grossAmount = tax.netAmount = 9.99;
        Receipt::Changes paid;
        paid.payments = QList<ReceiptPayment>{cash};
        paid.positions = QList<ReceiptPosition>{line};
        paid.taxes = QList<ReceiptTax>{ReceiptTax(tax)};
        paid.grossTotal = 9.99;
        paid.netTotal = 9.99;
        paid.taxTotal = 0;
        const Receipt finished = await(m_repository->endTransaction(open.copyWith(paid)));
        QCOMPARE(finished.transactionState, QStringLiteral("FINISHED"));
        QCOMPARE(sentQuery(onlyRequest(backend(), "PUT", QStringLiteral("/receipts/transactions"))),
                 QStringLiteral("state=FINISHED"));
        QVERIFY(!stored().contains(ApiCashRegisterRepository::activeTransactionKey));
        const std::optional<Receipt> last = await(m_repository->getLastReceipt());
        QVERIFY(last);
        QCOMPARE(last->receiptNumber, open.receiptNumber);
        QCOMPARE(last->payments.value(0).amount, 9.99);
    }

    // The backend books a receipt only with the totals and tax lines its lines give, unrounded; the same
    // sale in cents is refused with the figure that does not match.
    void finishingChecksTheFiguresAgainstTheLines_data()
    {
        QTest::addColumn<bool>("inCents");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("figures of the lines") << false << QString();
        QTest::newRow("figures in cents")
            << true
            << QStringLiteral("BadRequestError(code: 400): Invalid receipt: net_total 0.1 "
                              "does not match the lines (0.0906306447813)");
    }
    void finishingChecksTheFiguresAgainstTheLines()
    {
        QFETCH(bool, inCents);
        QFETCH(QString, refusal);
        const Receipt open = await(m_repository->startTransaction());
        QList<ReceiptPosition> lines;
        QList<ReceiptTax> taxes;
        for (const auto &[name, price, rate, centsTax] :
             {std::tuple{"Schraube", 0.03, 19.0, 0.0}, std::tuple{"Unterlegscheibe", 0.07, 7.0, 0.0}}) {
            ReceiptPosition line;
            line.quantity = 1;
            line.name = QString::fromUtf8(name);
            line.unitPrice = line.totalPrice = price;
            line.taxRate = rate;
            lines << line;
            ReceiptTaxData tax;
            tax.taxRate = rate;
            tax.grossAmount = price;
            tax.netAmount = inCents ? price - centsTax : price / (1 + rate / 100);
            tax.taxAmount = tax.grossAmount - tax.netAmount;
            taxes << ReceiptTax(tax);
        }
        ReceiptPayment cash;
        cash.paymentType = ReceiptPayment::cash;
        cash.amount = 0.1;
        Receipt::Changes paid;
        paid.payments = QList<ReceiptPayment>{cash};
        paid.positions = lines;
        paid.taxes = taxes;
        paid.grossTotal = 0.1;
        paid.netTotal = inCents ? 0.1 : 0.03 / 1.19 + 0.07 / 1.07;
        paid.taxTotal = 0.1 - *paid.netTotal;
        if (!inCents) {
            QCOMPARE(await(m_repository->endTransaction(open.copyWith(paid))).transactionState,
                     QStringLiteral("FINISHED"));
            return;
        }
        QCOMPARE(failureText<BadRequestError>(m_repository->endTransaction(open.copyWith(paid))), refusal);
        COMPARE_JSON(backend().record(QStringLiteral("receipts"), open.receiptNumber).value()["transaction_state"],
                     "ACTIVE");
    }

    void annulmentNamesTheReceiptInTheQuery()
    {
        backend().seed(QStringLiteral("receipts"), openTillTransaction(QStringLiteral("R-7")));
        const Receipt annulment = await(m_repository->startTransaction(QStringLiteral("R-7")));
        QCOMPARE(annulment.receiptType, QStringLiteral("ANNULATION"));
        QCOMPARE(sentQuery(onlyRequest(backend(), "POST", QStringLiteral("/receipts/transactions"))),
                 QStringLiteral("annulated_receipt_number=R-7"));
    }

    void transactionLeftByAnEarlierRunIsCancelledOnce()
    {
        const Receipt open = await(m_repository->startTransaction());
        ApiCashRegisterRepository::resetInterruptedTransactionCheckForTests();
        await(m_repository->cancelInterruptedTransaction());
        COMPARE_JSON(backend().record(QStringLiteral("receipts"), open.receiptNumber).value()["transaction_state"],
                     "CANCELLED");
        QVERIFY(!stored().contains(ApiCashRegisterRepository::activeTransactionKey));

        // Later sign-ins of the same run leave a new transaction alone.
        await(m_repository->startTransaction());
        await(m_repository->cancelInterruptedTransaction());
        QCOMPARE(backend().requestCount("PUT", QStringLiteral("/receipts/transactions")), 1);
    }

    // A run that ended while its booking was on its way left the note of a transaction the backend
    // booked, or cancelled, meanwhile: the next start cancels nothing and forgets the note.
    void transactionEndedMeanwhileIsNeverCancelled_data()
    {
        QTest::addColumn<QString>("onBackend");
        QTest::newRow("booked") << QStringLiteral("FINISHED");
        QTest::newRow("cancelled") << QStringLiteral("CANCELLED");
    }
    void transactionEndedMeanwhileIsNeverCancelled()
    {
        QFETCH(QString, onBackend);
        const Receipt open = await(m_repository->startTransaction());
        backend().updateRecord(QStringLiteral("receipts"), open.receiptNumber,
                               Json{{"transaction_state", onBackend.toStdString()}});
        backend().clearRequests();
        ApiCashRegisterRepository::resetInterruptedTransactionCheckForTests();
        // A booked one comes back, for the till to tell that it never printed; a cancelled one is gone.
        const std::optional<Receipt> handedBack = await(m_repository->cancelInterruptedTransaction());
        QCOMPARE(handedBack.has_value(), onBackend == QStringLiteral("FINISHED"));
        if (handedBack) {
            QCOMPARE(handedBack->receiptNumber, open.receiptNumber);
            QCOMPARE(handedBack->transactionState, onBackend);
        }
        QCOMPARE(backend().requestCount("PUT", QStringLiteral("/receipts/transactions")), 0);
        COMPARE_JSON(backend().record(QStringLiteral("receipts"), open.receiptNumber).value()["transaction_state"],
                     onBackend.toStdString());
        QVERIFY(!stored().contains(ApiCashRegisterRepository::activeTransactionKey));
    }

    // A transaction noted with a card charge is never cancelled at the next start: it comes back with
    // its cart and charge while the backend holds it open; once the backend says it was booked after all
    // (the run ended before it took in the booking's answer) its note goes and it comes back as booked,
    // for the till to tell that its receipt never printed.
    void chargedTransactionLeftByAnEarlierRunIsKept_data()
    {
        QTest::addColumn<bool>("bookedMeanwhile");
        QTest::newRow("still open") << false;
        QTest::newRow("booked meanwhile") << true;
    }
    void chargedTransactionLeftByAnEarlierRunIsKept()
    {
        QFETCH(bool, bookedMeanwhile);
        const Receipt open = await(m_repository->startTransaction());
        ReceiptPosition line;
        line.quantity = 1;
        line.name = QStringLiteral("Gutschein");
        line.unitPrice = line.totalPrice = 15;
        ReceiptPaymentData card;
        card.receiptNumber = open.receiptNumber;
        card.paymentType = ReceiptPayment::nonCash;
        card.amount = 15;
        card.reference = QStringLiteral("17");
        Receipt::Changes sale;
        sale.positions = QList<ReceiptPosition>{line};
        sale.payments = QList<ReceiptPayment>{ReceiptPayment(card)};
        await(m_repository->noteHeldCardPayments(open.copyWith(sale)));
        if (bookedMeanwhile)
            backend().updateRecord(QStringLiteral("receipts"), open.receiptNumber,
                                   Json{{"transaction_state", "FINISHED"}});
        backend().clearRequests();

        ApiCashRegisterRepository::resetInterruptedTransactionCheckForTests();
        const std::optional<Receipt> kept = await(m_repository->cancelInterruptedTransaction());
        QCOMPARE(backend().requestCount("PUT", QStringLiteral("/receipts/transactions")), 0);
        if (bookedMeanwhile) {
            QVERIFY(kept);
            QCOMPARE(kept->receiptNumber, open.receiptNumber);
            QCOMPARE(kept->transactionState, QStringLiteral("FINISHED"));
            QVERIFY(!stored().contains(ApiCashRegisterRepository::activeTransactionKey));
            return;
        }
        QVERIFY(kept);
        QCOMPARE(kept->transactionId, open.transactionId);
        QCOMPARE(kept->positions.value(0).name, QStringLiteral("Gutschein"));
        QCOMPARE(kept->payments, sale.payments.value());
        QVERIFY(stored().contains(ApiCashRegisterRepository::activeTransactionKey));
        COMPARE_JSON(backend().record(QStringLiteral("receipts"), open.receiptNumber).value()["transaction_state"],
                     "ACTIVE");
    }

    void lastReceiptIsNoneOnlyForNotFound()
    {
        QCOMPARE(await(m_repository->getLastReceipt()), std::nullopt);
        backend().respond("GET", QStringLiteral("/receipts/last"),
                          BackendResponse::error(500, QStringLiteral("kaputt")));
        QVERIFY(failureText<ApiError>(m_repository->getLastReceipt()).contains(QStringLiteral("kaputt")));
    }

    // A receipt's movements as the till writes them name their event by id only; they read back.
    void receiptWithMovementNamingItsEventByIdReads()
    {
        Json receipt = openTillTransaction(QStringLiteral("R-9"));
        receipt["cash_movements"] =
            Json::array({{{"cash_movement_id", "c1"}, {"amount", 5}, {"drawer_event_id", "d1"}}});
        backend().seed(QStringLiteral("receipts"), receipt);
        const Receipt read = await(m_repository->getReceipt(QStringLiteral("R-9")));
        QCOMPARE(read.cashMovements.size(), 1);
        QCOMPARE(read.cashMovements.at(0).drawerEventId, QStringLiteral("d1"));
        QCOMPARE(read.cashMovements.at(0).drawerEvent, nullptr);
    }

    // A backend that stores a drawer event as sent answers with it and its new id; the movement in it is
    // still as the till wrote it (no id, no nested event) and reads back.
    void drawerEventAnswerEchoingTheRequestReads()
    {
        backend().route("POST", QStringLiteral("/drawer-events"), [](const BackendRequest &request) {
            Json stored = request.json();
            stored["drawer_event_id"] = "d-echo";
            return BackendResponse::json(stored, 201);
        });
        DrawerEvent deposit;
        deposit.cashRegisterId = QStringLiteral("kasse-1");
        deposit.userName = QStringLiteral("Lena Brandt");
        deposit.eventType = QStringLiteral("Wechselgeld-Einlage");
        deposit.reason = QStringLiteral("Kleingeld");
        deposit.createdAt = QDateTime(QDate(2026, 3, 2), QTime(8, 30));
        CashMovement movement;
        movement.amount = 25.5;
        deposit.cashMovement = movement;
        const DrawerEvent recorded = await(m_repository->createDrawerEvent(deposit));
        QCOMPARE(recorded.drawerEventId, QStringLiteral("d-echo"));
        QVERIFY(recorded.cashMovement.has_value());
        QCOMPARE(recorded.cashMovement->amount, 25.5);
        QCOMPARE(recorded.cashMovement->drawerEvent, nullptr);
    }

    void sessionsAndClosings()
    {
        QCOMPARE(await(m_repository->getCashRegisterSession()), std::nullopt);
        QCOMPARE(await(m_repository->getLastClosingAmount()), 0.0);
        const CashDrawerSession session = await(m_repository->openCashRegisterSession(150));
        const Json sent = onlyRequest(backend(), "POST", QStringLiteral("/cash-drawer-sessions")).json();
        COMPARE_JSON(sent, Json::parse(R"({"cash_register_id": "kasse-1", "opening_cash": 150.0,
            "opened_at": "2026-03-02T08:30:00.000", "closed_at": null, "daily_closings": []})"));
        QCOMPARE(await(m_repository->getCashRegisterSession()), session);
        QCOMPARE(await(m_repository->getExpectedClosing()).expectedClosingCash, 150.0);
        const DailyClosing closing = await(m_repository->closeRegisterSession(QStringLiteral("Lena Brandt"), {}, 150));
        QCOMPARE(closing.countedCash, 150.0);
        QCOMPARE(await(m_repository->getLastClosingAmount()), 150.0);
    }

    void exportArchiveNames_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << QByteArray("attachment; filename=kasse.tar") << QStringLiteral("kasse.tar");
        QTest::newRow("quoted") << QByteArray("attachment; filename=\"kasse.tar\"") << QStringLiteral("kasse.tar");
        QTest::newRow("climbing out") << QByteArray("attachment; filename=../../x") << QStringLiteral("x.tar");
        QTest::newRow("no header") << QByteArray() << QStringLiteral("export-e1.tar");
    }
    void exportArchiveNames()
    {
        QFETCH(QByteArray, header);
        QFETCH(QString, expected);
        QCOMPARE(ApiCashRegisterRepository::dsfinvkArchiveName(header, QStringLiteral("e1")), expected);
    }

    void exportDownloadStaysInDownloads()
    {
        backend().seed(QStringLiteral("dsfinvk-exports"),
                       {{"export_id", "e1"}, {"created_at", "2026-03-01T10:00:00.000Z"}, {"status", "COMPLETED"}});
        backend().respond("GET", QStringLiteral("/dsfinvk-exports/export/e1/download"),
                          BackendResponse::raw(200, "tar", "application/x-tar")
                              .withHeader("Content-Disposition", "attachment; filename=../../x"));
        const QString path = await(m_repository->downloadDsfinvkExport(QStringLiteral("e1")));
        QCOMPARE(path, QDir(m_env->downloadsFolder()).filePath(QStringLiteral("x.tar")));
        QVERIFY(QFile::exists(path));

        backend().respond("GET", QStringLiteral("/dsfinvk-exports/export/e1/download"),
                          BackendResponse::raw(200, "tar").withHeader("Content-Disposition", "attachment"));
        QVERIFY(failureText(m_repository->downloadDsfinvkExport(QStringLiteral("e1")))
                    .startsWith(QStringLiteral("Failed to download dsfinvk export: ")));
    }

    void registrationReplacesThePairOnlyWhenAccepted()
    {
        CashRegisterClient till;
        till.tssId = QStringLiteral("tss-1");
        till.name = QStringLiteral("Kasse 2");
        till.printerAddress = QStringLiteral("10.0.0.5");
        till.printerPort = 9100;

        backend().respond("POST", QStringLiteral("/cash-register-clients"),
                          BackendResponse::error(400, QStringLiteral("abgelehnt")), 1);
        QVERIFY_THROWS_EXCEPTION(BadRequestError, await(m_repository->createCashRegisterClient(till)));
        QCOMPARE(stored().value(DeviceKeys::publicKeyEntry), m_publicKey);
        QVERIFY(await(m_repository->posLogin()).has_value()); // the old pair still signs in

        const CashRegisterClient created = await(m_repository->createCashRegisterClient(till));
        QCOMPARE(created.deviceIdentifier, tillRepoDevice);
        QVERIFY(created.devicePublicKey != m_publicKey);
        QCOMPARE(stored().value(DeviceKeys::publicKeyEntry), created.devicePublicKey);
    }

    void registrationOnANewWorkstationMakesItsIdentifier()
    {
        QCoro::waitFor(m_env->keyStore().remove(ApiCashRegisterRepository::deviceIdentifierKey));
        CashRegisterClient till;
        till.tssId = QStringLiteral("tss-1");
        const CashRegisterClient created = await(m_repository->createCashRegisterClient(till));
        QCOMPARE(created.deviceIdentifier.size(), 36);
        QCOMPARE(stored().value(ApiCashRegisterRepository::deviceIdentifierKey), created.deviceIdentifier);
    }

    // A till saved in the till management reaches this workstation's till at once: the kept copy it signs
    // in with while its token lasts is this workstation's saved till, never another's.
    void savingThisWorkstationsTillRenewsTheKeptCopy()
    {
        seedTill(backend(), QStringLiteral("anderer-pc"), m_publicKey, QStringLiteral("kasse-2"));
        QCOMPARE(await(m_repository->posLogin())->zvtAddress, std::optional<QString>());
        const auto tills = await(m_repository->queryCashRegisterClients(QString(), 0)).second;
        CashRegisterClient::Changes terminal;
        terminal.zvtAddress = std::make_optional<std::optional<QString>>(QStringLiteral("192.168.1.80"));
        terminal.zvtPort = std::make_optional<std::optional<int>>(5578);
        terminal.printerAddress = QStringLiteral("192.168.1.81");
        terminal.printerPort = 9101;

        await(m_repository->updateCashRegisterClient(tills.at(1), tills.at(1).copyWith(terminal)));
        QCOMPARE(await(m_repository->posLogin())->zvtAddress, std::optional<QString>());
        QCOMPARE(await(m_repository->posLogin())->printerPort, 9100);

        await(m_repository->updateCashRegisterClient(tills.at(0), tills.at(0).copyWith(terminal)));
        backend().clearRequests();
        const std::optional<CashRegisterClient> kept = await(m_repository->posLogin());
        QVERIFY(backend().requests().isEmpty()); // the token still lasts
        QCOMPARE(kept->zvtAddress, std::optional<QString>(QStringLiteral("192.168.1.80")));
        QCOMPARE(kept->zvtPort, std::optional<int>(5578));
        QCOMPARE(kept->printerAddress, QStringLiteral("192.168.1.81"));
        QCOMPARE(kept->printerPort, 9101);
        QCOMPARE(kept->tss.tssId, QStringLiteral("tss-1"));
    }

    void deactivationForgetsOnlyThisWorkstationsSecrets()
    {
        seedTill(backend(), QStringLiteral("anderer-pc"), m_publicKey, QStringLiteral("kasse-2"));
        await(m_repository->posLogin());
        const auto tills = await(m_repository->queryCashRegisterClients(QString(), 0)).second;
        QCOMPARE(tills.size(), 2);

        await(m_repository->deactivateCashRegisterClient(tills.at(1)));
        QVERIFY(stored().contains(ApiCashRegisterRepository::posAccessTokenKey));
        QVERIFY(await(DeviceKeys::checkPosAvailable()));

        const CashRegisterClient mine = await(m_repository->deactivateCashRegisterClient(tills.at(0)));
        QVERIFY(mine.revokedAt.has_value());
        QVERIFY(!stored().contains(ApiCashRegisterRepository::posAccessTokenKey));
        QVERIFY(!await(DeviceKeys::checkPosAvailable()));
        QVERIFY(stored().contains(ApiCashRegisterRepository::deviceIdentifierKey));
        QVERIFY(stored().contains(ApiCashRegisterRepository::posCashRegisterClientKey));
    }

    void demoShopHasATssAndStockToSell()
    {
        seedDemoData(backend(), QStringLiteral("Werkstatt!2024"));
        const auto [count, tss] = await(m_repository->queryTss(QString()));
        QCOMPARE(count, 2);
        QCOMPARE(tss.at(1).toString(), QStringLiteral("Filiale: Filiale Mitte - tss-mitte"));
        int stocked = 0;
        for (const Json &part : backend().records(QStringLiteral("parts")))
            stocked += part["available_count"].get<int>() > 0 ? 1 : 0;
        QVERIFY(stocked >= 3);
        // Every stocked piece is there to be sold: the serial-numbered display's three and one per
        // counted piece of the parts without serial numbers (other pages' demo adds pieces of its own).
        std::map<std::string, int> unused;
        for (const Json &piece : backend().records(QStringLiteral("individual-parts")))
            unused[piece["part_number"].get<std::string>()] += piece["used"].get<bool>() ? 0 : 1;
        for (const Json &part : backend().records(QStringLiteral("parts"))) {
            if (!part["service"].get<bool>())
                QVERIFY2(unused[part["part_number"].get<std::string>()] >= part["available_count"].get<int>(),
                         part["part_number"].get<std::string>().c_str());
        }
        QVERIFY(!backend().records(QStringLiteral("bought-devices")).empty());
    }

    void liveUpdatesDropUnreadableTills()
    {
        const Json readable =
            backend().record(QStringLiteral("cash-register-clients"), QStringLiteral("kasse-1")).value();
        const TopicMessage message =
            expectLiveRecord(*m_env, m_repository->cashRegisterClient(), QStringLiteral("cash_register_client"),
                             readable, QStringLiteral("Failed to parse cash register client update"));
        QCOMPARE(message.record<CashRegisterClient>().cashRegisterId, QStringLiteral("kasse-1"));
    }
};

MORVANTIS_GUILESS_TEST(ApiCashRegisterRepositoryTest)
#include "api_cash_register_repository_test.moc"
