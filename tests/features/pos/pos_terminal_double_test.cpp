#include <functional>

#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include "bought_device_repository/api_bought_device_repository.h"
#include "cash_register_repository/api_cash_register_repository.h"
#include "cash_register_repository/device_keys.h"
#include "components/container_icon_button.h"
#include "core/local_cache.h"
#include "core/storage/in_memory_key_store.h"
#include "features/pos/blocs/pos_bloc.h"
#include "features/pos/blocs/tcp_zvt_service.h"
#include "features/pos/dialogs/payment_dialogs.h"
#include "features/pos/fake_till_repositories.h"
#include "features/pos/till_backend_rig.h"
#include "part_repository/api_part_repository.h"
#include "support/api_test_environment.h"
#include "support/await.h"
#include "support/demo_data.h"
#include "support/routes/till_routes.h"
#include "support/run_until_idle.h"
#include "support/test_main.h"
#include "support/zvt_test_terminal.h"

using namespace pos;

using namespace Qt::StringLiterals;

// The till with the real terminal client against the card terminal double on loopback: what the
// terminal answers decides what the backend books, and nothing else does. The card dialog is opened
// whenever the till asks for it, as the till page opens it.
class PosTerminalDoubleTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ApiTestEnvironment> m_env;
    std::unique_ptr<ZvtTestTerminal> m_terminal;
    std::unique_ptr<PosBloc> m_bloc;
    // Every change of the terminal status the till went through, with the message it carried.
    QList<std::pair<ZvtStatus, QString>> m_shown;

    TestBackend &backend() { return m_env->backend(); }
    const PosState &state() const { return m_bloc->state(); }

    QList<BackendRequest> finishes() const { return finishedTransactions(m_env->backend()); }
    int commandsSent(const char *hexPrefix) const
    {
        const QByteArray prefix = ZvtTestTerminal::hex(hexPrefix);
        int count = 0;
        for (const QByteArray &frame : std::as_const(m_terminal->received))
            count += frame.startsWith(prefix) ? 1 : 0;
        return count;
    }

    // The card dialog now open, the status texts it showed (each change once) and its result.
    QPointer<CardPaymentDialog> m_dialog;
    QStringList m_dialogTexts;
    std::optional<std::optional<CardPaymentResult>> m_dialogResult;

    QString dialogText(const QString &label) const
    {
        const auto *shown = m_dialog ? m_dialog->findChild<QLabel *>(label) : nullptr;
        return shown ? shown->text() : QString();
    }
    bool dialogButtonShown(const QString &button) const
    {
        const auto *shown = m_dialog ? m_dialog->findChild<QWidget *>(button) : nullptr;
        return shown && shown->isVisible();
    }
    void recordDialogText()
    {
        const QString text = dialogText(QStringLiteral("statusLabel"));
        if (m_dialogTexts.isEmpty() || m_dialogTexts.last() != text)
            m_dialogTexts << text;
    }
    // Opens the card dialog on each request of the till, as its listener does.
    void openCardDialogsOnRequest()
    {
        QObject::connect(m_bloc.get(), &PosBloc::stateChanged, m_bloc.get(), [this] {
            const ShowCardDialog *card = state().request<ShowCardDialog>();
            if (!card)
                return;
            const double amount = card->amount;
            m_bloc->add(ConsumeUiEvent{});
            auto *dialog = new CardPaymentDialog(*m_bloc, amount, std::chrono::milliseconds(300));
            m_dialog = dialog;
            m_dialogResult.reset();
            // Connected after the dialog's own handler: reads what each state left on show.
            QObject::connect(m_bloc.get(), &PosBloc::stateChanged, dialog, [this] { recordDialogText(); });
            QObject::connect(dialog, &CardPaymentDialog::finished, dialog, [this, dialog](auto result) {
                m_dialogResult = result;
                dialog->deleteLater();
            });
            dialog->show();
            recordDialogText();
        });
    }
    int signIns() const
    {
        return int(m_env->backend().requests("POST", QStringLiteral("/cash-register-clients/pos-login")).size());
    }

    // A till paired with the double, its day opened, two lines (15.00 €) in the cart.
    void openTillWithCart(std::chrono::milliseconds completionLimit = std::chrono::milliseconds(2000))
    {
        backend().updateRecord(QStringLiteral("cash-register-clients"), QStringLiteral("kasse-1"),
                               Json{{"zvt_address", "127.0.0.1"}, {"zvt_port", m_terminal->serverPort()}});
        PosBlocEnvironment environment;
        environment.printerProbe = std::make_shared<FakePrinterProbe>();
        ZvtClientOptions options;
        options.password = []() -> QCoro::Task<QString> {
            co_return QStringLiteral("000000");
        };
        // The terminal's limits scaled down (5 s for an acknowledgement, 120 s for the completion).
        options.answerLimit = std::chrono::milliseconds(1000);
        options.completionLimit = completionLimit;
        options.interByteLimit = std::chrono::milliseconds(500);
        environment.zvtServiceFactory = tcpZvtServiceFactory(options);
        m_bloc = std::make_unique<PosBloc>(std::make_shared<ApiBoughtDeviceRepository>(m_env->api()),
                                           std::make_shared<ApiCashRegisterRepository>(m_env->api()),
                                           std::make_shared<ApiPartRepository>(m_env->api()), Shop{}, environment);
        m_shown.clear();
        QObject::connect(m_bloc.get(), &PosBloc::stateChanged, m_bloc.get(), [this] {
            const PosState &now = m_bloc->state();
            if (now.zvtStatus && (m_shown.isEmpty() || m_shown.last().first != *now.zvtStatus))
                m_shown.append({*now.zvtStatus, now.message.value_or(QString())});
        });
        m_bloc->add(PosLogin{});
        QTRY_COMPARE(state().status, PosStatus::loaded);
        m_bloc->add(OpenSession{100});
        QTRY_VERIFY(state().cashDrawerSession.has_value());
        QTRY_COMPARE_WITH_TIMEOUT(state().zvtStatus, std::optional<ZvtStatus>(ZvtStatus::registered), 10000);
        for (const auto &[name, price, rate] :
             {std::tuple{"Ladekabel", 10.0, 19.0}, std::tuple{"Handbuch", 5.0, 7.0}}) {
            ReceiptPosition line;
            line.quantity = 1;
            line.name = QString::fromUtf8(name);
            line.unitPrice = line.totalPrice = price;
            line.taxRate = rate;
            m_bloc->add(AddReceiptPosition{line, std::nullopt});
        }
        QTRY_COMPARE(state().receiptPositions.size(), 2);
        QTRY_VERIFY(state().activeTransaction.has_value());
    }

private Q_SLOTS:
    void init()
    {
        m_terminal = std::make_unique<ZvtTestTerminal>();
        m_terminal->paymentDelayMs = 200;
        QVERIFY(m_terminal->listenOnLoopback());
        m_env = std::make_unique<ApiTestEnvironment>();
        seedWorkstationTill(*m_env);
    }
    void cleanup()
    {
        QVERIFY2(m_terminal->faults.isEmpty(), qPrintable(m_terminal->faults.join(u'|')));
        delete m_dialog;
        m_dialogTexts.clear();
        m_bloc.reset();
        runUntilIdle();
        m_env.reset();
        m_terminal.reset();
    }

    void anApprovedCardIsBookedOnceAsCard()
    {
        openTillWithCart();
        // Two presses before the terminal answers: one authorisation, one booking.
        m_bloc->add(StartCardPayment{});
        m_bloc->add(StartCardPayment{});
        QTRY_COMPARE_WITH_TIMEOUT(finishes().size(), 1, 10000);
        QTRY_VERIFY(state().receiptPositions.isEmpty());
        // Absence check against the terminal: a second booking would follow the terminal's later frames;
        // they have had the time to arrive.
        QTest::qWait(300);
        QCOMPARE(finishes().size(), 1);
        QCOMPARE(commandsSent("06 01"), 1);
        const Json sent = finishes().first().json();
        QCOMPARE(sent["payments"].size(), std::size_t(1));
        QCOMPARE(sent["payments"][0]["payment_type"].get<std::string>(), std::string("NON_CASH"));
        QCOMPARE(sent["payments"][0]["amount"].get<double>(), 15.0);
    }

    // The terminal as real ones behave: whatever it does, the till books exactly what it approved.
    void booksExactlyWhatTheTerminalApproved_data()
    {
        QTest::addColumn<std::function<void(ZvtTestTerminal &)>>("behaviour");
        QTest::addColumn<ZvtStatus>("shown");
        QTest::addColumn<QString>("message");
        using T = ZvtTestTerminal;
        const QString approvedNote =
            QStringLiteral("Das Terminal hat die Zahlung genehmigt; der Abschluss kam nicht mehr an.");
        QTest::newRow("well-behaved") << std::function<void(T &)>([](T &) {}) << ZvtStatus::paymentSuccessful
                                      << QString();
        QTest::newRow("slow acknowledgement, abort confirmed")
            << std::function<void(T &)>([](T &t) { t.acknowledgeDelayMs = 1500; }) << ZvtStatus::paymentCancelled
            << QString();
        QTest::newRow("slow acknowledgement, card already read") << std::function<void(T &)>([](T &t) {
            t.acknowledgeDelayMs = 1500;
            t.refuseAbort = true;
        }) << ZvtStatus::paymentSuccessful << QString();
        QTest::newRow("silent after approving")
            << std::function<void(T &)>([](T &t) { t.afterApproval = T::AfterApproval::silence; })
            << ZvtStatus::paymentSuccessful << approvedNote;
        QTest::newRow("connection dropped after approving")
            << std::function<void(T &)>([](T &t) { t.afterApproval = T::AfterApproval::drop; })
            << ZvtStatus::paymentSuccessful << approvedNote;
        QTest::newRow("stray bytes between frames")
            << std::function<void(T &)>([](T &t) { t.strayBytes = T::hex("DE AD BE EF"); })
            << ZvtStatus::paymentSuccessful << QString();
        QTest::newRow("acknowledges with 84 00 00")
            << std::function<void(T &)>([](T &t) { t.acknowledgeWith84 = true; }) << ZvtStatus::paymentSuccessful
            << QString();
        QTest::newRow("abort without an error code")
            << std::function<void(T &)>([](T &t) { t.declineWith = T::hex("06 1E 00"); }) << ZvtStatus::paymentFailed
            << QStringLiteral("Unbekannter Fehler.");
    }

    void booksExactlyWhatTheTerminalApproved()
    {
        QFETCH(std::function<void(ZvtTestTerminal &)>, behaviour);
        QFETCH(ZvtStatus, shown);
        QFETCH(QString, message);
        openTillWithCart();
        behaviour(*m_terminal);
        m_bloc->add(StartCardPayment{});
        // What the cashier is shown: waiting, then the outcome with its message.
        QTRY_VERIFY_WITH_TIMEOUT(m_shown.size() >= 3, 10000);
        QCOMPARE(m_shown.at(1).first, ZvtStatus::waiting);
        QCOMPARE(m_shown.at(2).first, shown);
        QCOMPARE(m_shown.at(2).second, message);
        const bool approved = !m_terminal->approvedCents.isEmpty();
        QCOMPARE(approved, shown == ZvtStatus::paymentSuccessful);
        if (approved) {
            QCOMPARE(m_terminal->approvedCents, QList<qint64>{1500});
            QTRY_COMPARE_WITH_TIMEOUT(finishes().size(), 1, 10000);
            QTRY_VERIFY(state().receiptPositions.isEmpty());
            const Json sent = finishes().first().json();
            QCOMPARE(sent["payments"][0]["payment_type"].get<std::string>(), std::string("NON_CASH"));
            QCOMPARE(sent["payments"][0]["amount"].get<double>(), 15.0);
        }
        // Nothing more comes: no second booking, no second charge.
        QTest::qWait(300);
        QCOMPARE(finishes().size(), approved ? 1 : 0);
        QCOMPARE(commandsSent("06 01"), 1);
        QCOMPARE(state().receiptPositions.size(), approved ? 0 : 2);
    }

    // Endings in which the card may be charged, though not as asked or not said, and answers that came
    // garbled: the cashier is told what the terminal said, never "failed", and only a payment the terminal
    // approved as asked is booked. Each ends well before the completion limit.
    void theCashierIsToldHowThePaymentEnded_data()
    {
        QTest::addColumn<std::function<void(ZvtTestTerminal &)>>("behaviour");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("told");
        QTest::addColumn<QList<qint64>>("approved");
        using T = ZvtTestTerminal;
        const QString unknown = u"Zahlungsergebnis unbekannt"_s;
        QTest::newRow("another amount approved")
            << std::function<void(T &)>([](T &t) { t.approveCents = 1200; }) << u"Anderer Betrag belastet"_s
            << u"Das Terminal hat 12,00 € genehmigt statt 15,00 €."_s << QList<qint64>{1200};
        QTest::newRow("approved, then aborted")
            << std::function<void(T &)>([](T &t) { t.afterApproval = T::AfterApproval::abort; }) << unknown
            << u"Das Terminal hat die Zahlung über 15,00 € genehmigt. Danach hat es die Zahlung abgebrochen."_s
            << QList<qint64>{1500};
        QTest::newRow("completed without any status")
            << std::function<void(T &)>([](T &t) { t.approveWithoutStatus = true; }) << unknown
            << u"Das Terminal hat die Zahlung ohne Ergebnis abgeschlossen."_s << QList<qint64>{1500};
        QTest::newRow("approved, its completion garbled") << std::function<void(T &)>([](T &t) {
            t.onTheWire = [](const QByteArray &frame) {
                return frame == T::hex("06 0F 00") ? T::hex("06 0F 03 00") : frame; // its length never comes
            };
        }) << u"Zahlung erfolgreich!"_s << u"Das Terminal hat die Zahlung genehmigt; der Abschluss kam nicht mehr an."_s
                                                          << QList<qint64>{1500};
        QTest::newRow("approved, its completion read as a status") << std::function<void(T &)>([](T &t) {
            t.onTheWire = [](const QByteArray &frame) {
                return frame == T::hex("06 0F 00") ? T::hex("04 0F 00") : frame; // its class byte garbled
            };
        }) << u"Zahlung erfolgreich!"_s << u"Das Terminal hat die Zahlung genehmigt; der Abschluss kam nicht mehr an."_s
                                                                   << QList<qint64>{1500};
        QTest::newRow("declined, its abort garbled") << std::function<void(T &)>([](T &t) {
            t.declineWith = T::hex("06 1E 01 05");
            t.onTheWire = [](const QByteArray &frame) {
                return frame == T::hex("06 1E 01 05") ? T::hex("06 1E 03 05") : frame; // its length never comes
            };
        }) << unknown << u"Das Terminal hat nicht rechtzeitig geantwortet."_s
                                                     << QList<qint64>();
        QTest::newRow("refusal garbled, nothing to abort") << std::function<void(T &)>([](T &t) {
            t.refusePaymentWith = T::hex("84 83 00");
            t.nothingToAbortWith = T::hex("84 83 00");
            auto garbled = std::make_shared<bool>(false);
            t.onTheWire = [garbled](const QByteArray &frame) {
                if (*garbled || frame != T::hex("84 83 00"))
                    return frame;
                *garbled = true;
                return frame.mid(1); // its first byte lost
            };
        }) << unknown << u"Das Terminal hat die Zahlung nicht bestätigt und meldet keine laufende Zahlung."_s
                                                           << QList<qint64>();
    }

    void theCashierIsToldHowThePaymentEnded()
    {
        QFETCH(std::function<void(ZvtTestTerminal &)>, behaviour);
        QFETCH(QString, status);
        QFETCH(QString, told);
        QFETCH(QList<qint64>, approved);
        openTillWithCart(std::chrono::seconds(30));
        openCardDialogsOnRequest();
        behaviour(*m_terminal);
        m_bloc->add(StartCardPayment{});
        // Within the answer and inter-byte limits (1 s, 0.5 s), far from the completion limit.
        QTRY_VERIFY_WITH_TIMEOUT(m_dialogTexts.contains(status), 4000);
        QVERIFY2(dialogText(u"subtextLabel"_s).startsWith(told), qPrintable(dialogText(u"subtextLabel"_s)));
        QCOMPARE(m_terminal->approvedCents, approved);
        for (const QString &text : std::as_const(m_dialogTexts))
            QVERIFY2(!text.startsWith(u"Zahlung fehlgeschlagen"_s), qPrintable(m_dialogTexts.join(u" | "_s)));
        if (status == u"Zahlung erfolgreich!"_s) {
            QTRY_COMPARE_WITH_TIMEOUT(finishes().size(), 1, 5000);
            const Json sent = finishes().first().json();
            QCOMPARE(sent["payments"][0]["payment_type"].get<std::string>(), std::string("NON_CASH"));
            QCOMPARE(sent["payments"][0]["amount"].get<double>(), 15.0);
            QTRY_VERIFY(state().receiptPositions.isEmpty());
            return;
        }
        if (status == u"Anderer Betrag belastet"_s) {
            // Charged as the terminal says, not as asked: kept as that, or reversed; never finished as asked.
            QVERIFY(dialogButtonShown(u"keepChargeButton"_s));
            QVERIFY(dialogButtonShown(u"reverseChargeButton"_s));
            QVERIFY(!dialogButtonShown(u"finishButton"_s));
        } else {
            // The cashier settles it from the terminal's receipt; until then nothing is booked or charged again.
            QVERIFY(dialogButtonShown(u"finishButton"_s));
            QVERIFY(dialogButtonShown(u"notChargedButton"_s));
            QVERIFY(dialogButtonShown(u"repeatReceiptButton"_s));
        }
        QTest::qWait(300); // absence check: a booking would follow the terminal's last frame
        QVERIFY(finishes().isEmpty());
        QCOMPARE(state().receiptPositions.size(), 2);
        QCOMPARE(commandsSent("06 01"), 1);
    }

    // Between the terminal's approval and its completion the card is charged: the cashier must not be
    // told to present it again.
    void theApprovalIsShownWhileItsCompletionIsAwaited()
    {
        openTillWithCart(std::chrono::seconds(2));
        openCardDialogsOnRequest();
        m_terminal->afterApproval = ZvtTestTerminal::AfterApproval::silence;
        m_bloc->add(StartCardPayment{});
        QTRY_COMPARE(m_terminal->approvedCents, QList<qint64>{1500});
        QTRY_COMPARE(dialogText(u"statusLabel"_s), u"Warte auf den Abschluss des Terminals..."_s);
        QCOMPARE(dialogText(u"subtextLabel"_s),
                 u"Das Terminal hat die Zahlung genehmigt; die Kasse wartet auf seinen Abschluss."_s);
        QCOMPARE(m_dialogTexts,
                 QStringList({u"Warte auf Kartenzahlung..."_s, u"Warte auf den Abschluss des Terminals..."_s}));
        QVERIFY(finishes().isEmpty());
        // The completion never comes: paid, at the completion limit, and booked once.
        QTRY_COMPARE_WITH_TIMEOUT(dialogText(u"statusLabel"_s), u"Zahlung erfolgreich!"_s, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(finishes().size(), 1, 5000);
        // The next payment asks for the card again (one that is never read).
        m_terminal->paymentDelayMs = 60000;
        QTRY_VERIFY(!m_dialog);
        ReceiptPosition line;
        line.quantity = 1;
        line.name = u"Ladekabel"_s;
        line.unitPrice = line.totalPrice = 10.0;
        line.taxRate = 19.0;
        m_bloc->add(AddReceiptPosition{line, std::nullopt});
        QTRY_VERIFY(state().activeTransaction.has_value());
        m_bloc->add(StartCardPayment{});
        QTRY_VERIFY(m_dialog);
        QTRY_COMPARE(dialogText(u"subtextLabel"_s), u"Bitte Karte am Terminal vorhalten oder einstecken."_s);
        QCOMPARE(dialogText(u"statusLabel"_s), u"Warte auf Kartenzahlung..."_s);
    }

    // No outcome seen (connection dropped, or silence past the limit, while the card was read): the
    // till neither books nor starts a second payment until the cashier settled the first.
    void anUnknownOutcomeWaitsForTheCashier_data()
    {
        QTest::addColumn<bool>("drop");
        QTest::addColumn<bool>("charged");
        QTest::addColumn<QString>("message");
        const QString dropped = QStringLiteral("Die Verbindung zum Terminal ist während der Zahlung abgebrochen.");
        QTest::newRow("dropped, charged per receipt") << true << true << dropped;
        QTest::newRow("dropped, not charged") << true << false << dropped;
        QTest::newRow("silent, charged per receipt") << false << true << TcpZvtService::timeoutMessage;
        QTest::newRow("silent, not charged") << false << false << TcpZvtService::timeoutMessage;
    }

    void anUnknownOutcomeWaitsForTheCashier()
    {
        QFETCH(bool, drop);
        QFETCH(bool, charged);
        QFETCH(QString, message);
        openTillWithCart();
        m_terminal->paymentDelayMs = 60000; // the card is never read
        if (!drop) // a terminal that hangs: not even the abort is answered beyond its acknowledgement
            m_terminal->script(ZvtTestTerminal::hex("06 01"),
                               {.frames = {ZvtTestTerminal::hex("80 00 00"), ZvtTestTerminal::hex("04 FF 01 0A")}});
        m_bloc->add(StartCardPayment{});
        QTRY_COMPARE_WITH_TIMEOUT(state().zvtStatus, std::optional<ZvtStatus>(ZvtStatus::waiting), 10000);
        if (drop)
            m_terminal->dropConnections();
        QTRY_COMPARE_WITH_TIMEOUT(state().zvtStatus, std::optional<ZvtStatus>(ZvtStatus::paymentUnknown), 10000);
        QCOMPARE(state().message, std::optional<QString>(message));
        QCOMPARE(state().zvtService != nullptr, !drop);

        // Paying by card again only shows the question again.
        m_bloc->add(StartCardPayment{});
        QTRY_VERIFY(state().request<ShowCardDialog>());
        QCOMPARE(commandsSent("06 01"), 1);
        if (!drop) {
            // "Beleg wiederholen": the terminal prints its last receipt.
            m_bloc->add(ReceiptCopy{ReceiptCopyKind::card});
            QTRY_COMPARE_WITH_TIMEOUT(commandsSent("06 20"), 1, 10000);
        }
        if (charged) {
            m_bloc->add(CardPaymentSuccess{true});
            QTRY_COMPARE_WITH_TIMEOUT(finishes().size(), 1, 10000);
            QTRY_VERIFY(state().receiptPositions.isEmpty());
            QTest::qWait(300);
            QCOMPARE(finishes().size(), 1);
        } else {
            m_bloc->add(CardPaymentNotCharged{});
            QTRY_COMPARE(state().zvtStatus, std::optional<ZvtStatus>(ZvtStatus::paymentCancelled));
            QVERIFY(finishes().isEmpty());
            if (!drop) {
                // Now a new payment may start.
                m_terminal->paymentDelayMs = 50;
                m_terminal->clearScripts();
                m_bloc->add(StartCardPayment{});
                QTRY_COMPARE_WITH_TIMEOUT(finishes().size(), 1, 10000);
                QCOMPARE(commandsSent("06 01"), 2);
            }
        }
        if (!drop)
            QCOMPARE(m_terminal->count(ZvtTestTerminal::hex("06 B0 00")), 1); // asked to abort at the limit
    }

    // A byte that can start a frame, on the line before the approval, before the acknowledgement or
    // inside the approval: the card was charged each time; the till books it when it read the approval
    // and leaves it to the cashier when it could not, and never says that the payment failed.
    void aStrayByteNeverTurnsAnApprovalIntoAFailure_data()
    {
        QTest::addColumn<QByteArray>("stray");
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("booked");
        for (const char *byte : {"06", "04", "80", "84"}) {
            const QByteArray stray = ZvtTestTerminal::hex(byte);
            for (const auto &[where, booked] :
                 {std::pair{"before the approval", true}, std::pair{"before the acknowledgement", true},
                  std::pair{"inside the approval", false}})
                QTest::addRow("%s %s", byte, where) << stray << QString::fromUtf8(where) << booked;
        }
    }

    void aStrayByteNeverTurnsAnApprovalIntoAFailure()
    {
        QFETCH(QByteArray, stray);
        QFETCH(QString, where);
        QFETCH(bool, booked);
        openTillWithCart();
        openCardDialogsOnRequest();
        m_terminal->onTheWire = [stray, where](const QByteArray &frame) -> QByteArray {
            const bool approval = frame.startsWith(ZvtTestTerminal::hex("04 0F"));
            if (approval && where == u"before the approval"_s)
                return stray + frame;
            if (frame == ZvtTestTerminal::hex("80 00 00") && where == u"before the acknowledgement"_s)
                return stray + frame;
            QByteArray sent = frame;
            if (approval && where == u"inside the approval"_s) // within the result field
                sent.insert(frame.indexOf(ZvtTestTerminal::hex("27 00"), 3) + 1, stray);
            return sent;
        };
        m_bloc->add(StartCardPayment{});
        const QString outcome = booked ? u"Zahlung erfolgreich!"_s : u"Zahlungsergebnis unbekannt"_s;
        QTRY_VERIFY_WITH_TIMEOUT(m_dialogTexts.contains(outcome), 10000);
        QCOMPARE(m_terminal->approvedCents, QList<qint64>{1500});
        if (booked) {
            QTRY_COMPARE_WITH_TIMEOUT(finishes().size(), 1, 10000);
            const Json sent = finishes().first().json();
            QCOMPARE(sent["payments"][0]["payment_type"].get<std::string>(), std::string("NON_CASH"));
            QCOMPARE(sent["payments"][0]["amount"].get<double>(), 15.0);
            QTRY_VERIFY(m_dialogResult.has_value());
            QCOMPARE(*m_dialogResult, std::optional(CardPaymentResult::success));
            QCOMPARE(m_dialogTexts.last(), u"Zahlung erfolgreich!"_s); // until it closed
        } else {
            // The cashier settles it from the terminal's receipt.
            QVERIFY2(dialogText(QStringLiteral("subtextLabel")).startsWith(TcpZvtService::garbledMessage),
                     qPrintable(dialogText(QStringLiteral("subtextLabel"))));
            QVERIFY(dialogButtonShown(QStringLiteral("finishButton")));
            QVERIFY(dialogButtonShown(QStringLiteral("notChargedButton")));
            QVERIFY(finishes().isEmpty());
            QCOMPARE(state().receiptPositions.size(), 2);
        }
        for (const QString &text : std::as_const(m_dialogTexts))
            QVERIFY2(!text.startsWith(u"Zahlung fehlgeschlagen"_s), qPrintable(m_dialogTexts.join(u" | "_s)));
    }

    // The terminal restarts: the next card payment connects to it again, without a new sign-in of the
    // till; a payment the restart cut off stays unknown until the cashier settled it.
    void aRestartedTerminalIsConnectedAgainOnTheNextPayment_data()
    {
        QTest::addColumn<bool>("duringPayment");
        QTest::newRow("restarted while idle") << false;
        QTest::newRow("restarted during a payment") << true;
    }

    void aRestartedTerminalIsConnectedAgainOnTheNextPayment()
    {
        QFETCH(bool, duringPayment);
        openTillWithCart();
        openCardDialogsOnRequest();
        const int signedIn = signIns();
        if (duringPayment) {
            m_terminal->paymentDelayMs = 60000; // the card is still being read when the terminal goes
            m_bloc->add(StartCardPayment{});
            QTRY_COMPARE_WITH_TIMEOUT(dialogText(QStringLiteral("statusLabel")), u"Warte auf Kartenzahlung..."_s,
                                      10000);
            m_terminal->dropConnections();
            QTRY_COMPARE_WITH_TIMEOUT(dialogText(QStringLiteral("statusLabel")), u"Zahlungsergebnis unbekannt"_s,
                                      10000);
            QTest::mouseClick(m_dialog->findChild<QToolButton *>(QStringLiteral("closeButton")), Qt::LeftButton);
            QTRY_VERIFY(!m_dialog);

            // Paying by card again asks the question again, and neither connects nor charges.
            m_bloc->add(StartCardPayment{});
            QTRY_VERIFY(m_dialog);
            QCOMPARE(dialogText(QStringLiteral("statusLabel")), u"Zahlungsergebnis unbekannt"_s);
            QCOMPARE(m_terminal->connections, 1);
            QCOMPARE(commandsSent("06 01"), 1);
            // The terminal's receipt shows no charge.
            QTest::mouseClick(m_dialog->findChild<ContainerIconButton *>(QStringLiteral("notChargedButton")),
                              Qt::LeftButton);
            QTRY_VERIFY(!m_dialog);
            QCOMPARE(*m_dialogResult, std::optional(CardPaymentResult::cancelled));
            m_terminal->paymentDelayMs = 200;
        } else {
            m_terminal->dropConnections();
            QTRY_COMPARE(state().zvtStatus, std::optional(ZvtStatus::unavailable));
        }
        m_dialogTexts.clear();
        m_bloc->add(StartCardPayment{});
        QTRY_COMPARE_WITH_TIMEOUT(finishes().size(), 1, 10000);
        QCOMPARE(m_terminal->connections, 2);
        QCOMPARE(commandsSent("06 00"), 2); // registered again on the new connection
        QCOMPARE(commandsSent("06 01"), duringPayment ? 2 : 1);
        QCOMPARE(m_terminal->approvedCents, QList<qint64>{1500});
        QCOMPARE(signIns(), signedIn);
        const Json sent = finishes().first().json();
        QCOMPARE(sent["payments"][0]["payment_type"].get<std::string>(), std::string("NON_CASH"));
        QCOMPARE(sent["payments"][0]["amount"].get<double>(), 15.0);
        // The terminal took the payment: no finishing by hand was offered.
        QTRY_VERIFY(m_dialogResult.has_value());
        QCOMPARE(m_dialogTexts.first(), u"Warte auf Kartenzahlung..."_s);
        QVERIFY(m_dialogTexts.contains(u"Zahlung erfolgreich!"_s));
        QVERIFY(!m_dialogTexts.contains(u"Kein ZVT Terminal verbunden"_s));
    }

    void aDeclinedCardShowsItsReasonAndBooksNothing()
    {
        openTillWithCart();
        m_terminal->script(ZvtTestTerminal::hex("06 01"),
                           {.frames = {ZvtTestTerminal::hex("80 00 00"), ZvtTestTerminal::hex("06 1E 01 05")}});
        m_bloc->add(StartCardPayment{});
        QTRY_COMPARE_WITH_TIMEOUT(state().zvtStatus, std::optional<ZvtStatus>(ZvtStatus::paymentFailed), 10000);
        QCOMPARE(state().message, std::optional<QString>(QStringLiteral("Die Karte wurde abgelehnt.")));
        // Absence check against the terminal: a booking would follow the decline; it has had the time to come.
        QTest::qWait(200);
        QVERIFY(finishes().isEmpty());
        QCOMPARE(state().receiptPositions.size(), 2);
    }

    void aTerminalReceiptCopyWithAFullCartBooksNothing()
    {
        openTillWithCart();
        // "Belegkopie (EC-Terminal)": Repeat Receipt, whose completion is no payment.
        m_bloc->add(ReceiptCopy{ReceiptCopyKind::card});
        QTRY_COMPARE_WITH_TIMEOUT(commandsSent("06 20"), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(m_terminal->count(ZvtTestTerminal::hex("80 00 00")) >= 1, 5000);
        // Absence check against the terminal: the copy's completion books nothing; a booking has had the
        // time to come.
        QTest::qWait(400);
        QVERIFY(finishes().isEmpty());
        QCOMPARE(state().receiptPositions.size(), 2);
        QVERIFY(state().zvtStatus != std::optional<ZvtStatus>(ZvtStatus::paymentSuccessful));
    }
};

MORVANTIS_TEST(PosTerminalDoubleTest)
#include "pos_terminal_double_test.moc"
