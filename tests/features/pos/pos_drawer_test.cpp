/*
 * Drives the till's bloc through cash drawer openings, daily closing, receipt copies, invoices
 * from the last receipt, file downloads and export requests, and checks what reaches the scripted
 * back end. Each test builds a fresh rig, sets up its fakes, signs in, adds one event and then
 * waits on the emitted state or on the log of recorded calls. Waiting comes in two kinds: the QTRY
 * macros wait until something expected has happened, and runUntilIdle lets outstanding work finish
 * before a test claims that nothing more happened. Tests interested in a state that may soon be
 * replaced record the emitted states instead of reading only the current one.
 */
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "features/pos/pos_payment_rig.h"
#include "support/run_until_idle.h"
#include "support/state_recorder.h"
#include "support/test_main.h"

using namespace pos;

namespace {

// Finds the event type by its exact name, so a test can build an OpenDrawer event from the same
// list the application offers. The result is a reference, not a copy.
const DrawerEventType &posDrawerType(const QString &name)
{
    for (const DrawerEventType &type : drawerEventTypes())
        if (type.name == name)
            return type;
    // qFatal ends the whole test run, which is why no return follows. A misspelt name in a data
    // row stops here instead of testing some other type.
    qFatal("no drawer event type %s", qPrintable(name));
}

// Puts the bytes into a file inside the caller's temporary directory. The QFile closes when the
// function returns, so the content is flushed before anyone opens the path; the directory must
// outlive every use of it.
QString posDrawerWrite(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

// Builds the smallest archive these tests need: one 512-byte header block and one block of zeros,
// 1024 bytes in all.
QByteArray posDrawerTarBytes()
{
    QByteArray header(512, '\0');
    // Both replacements swap as many bytes as they insert, 9 for the name and 5 for the magic, so
    // the header keeps its 512 bytes and the magic stays at offset 257, where the tar format
    // expects it.
    header.replace(0, 9, "kasse.csv");
    header.replace(257, 5, "ustar");
    return header + QByteArray(512, '\0');
}

} // namespace

// Qt Test runs every private slot as a test, except those ending in _data, which supply the rows
// for the slot of the same name. That slot runs once per row, and the values of a row must follow
// the order and types of the addColumn calls.
class PosDrawerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void drawerOpenings_data()
    {
        QTest::addColumn<bool>("session");
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("error");
        QTest::addColumn<std::optional<double>>("movement");
        // Without a session the deciding point is whether cash moves: the withdrawal of 20 is
        // turned down, while the cleaning in the next row, with amount 0, opens the drawer and
        // records no movement.
        QTest::newRow("withdrawal without session")
            << false << "Privatentnahme" << -20.0 << "Bargeldbestandsänderungen ohne aktive Session nicht erlaubt"
            << std::optional<double>();
        QTest::newRow("cleaning without session") << false << "Reinigung" << 0.0 << "" << std::optional<double>();
        // The third decimal is there on purpose: -20.004 must be recorded as -20.00, so the
        // movement is rounded to cents.
        QTest::newRow("withdrawal in a session")
            << true << "Privatentnahme" << -20.004 << "" << std::optional<double>(-20.0);
    }
    void drawerOpenings()
    {
        QFETCH(bool, session);
        QFETCH(QString, type);
        QFETCH(double, amount);
        QFETCH(QString, error);
        QFETCH(std::optional<double>, movement);
        PosPaymentRig rig(false, session);
        QVERIFY(rig.signIn());
        rig.bloc->add(OpenDrawer{posDrawerType(type), QStringLiteral("Grund"), amount, QStringLiteral("Erika Muster")});
        if (!error.isEmpty()) {
            QTRY_COMPARE(rig.state().status, PosStatus::error);
            QCOMPARE(rig.state().message, error);
            // Counting right after the error would miss a call still on its way, so the queue is
            // drained before both counts are expected to be zero.
            runUntilIdle();
            QCOMPARE(rig.count(QStringLiteral("createDrawerEvent")), 0);
            QCOMPARE(rig.count(QStringLiteral("openDrawer")), 0);
            return;
        }
        QTRY_COMPARE(rig.count(QStringLiteral("openDrawer 10.0.0.5:9100")), 1);
        QCOMPARE(rig.cash->drawerEvents.size(), 1);
        const DrawerEvent &recorded = rig.cash->drawerEvents.first();
        QCOMPARE(recorded.eventType, type);
        QCOMPARE(recorded.cashRegisterId, QStringLiteral("kasse-1"));
        QCOMPARE(recorded.userName, QStringLiteral("Erika Muster"));
        // Presence is compared before the amount, so the dereference below happens only when both
        // sides hold a movement.
        QCOMPARE(recorded.cashMovement.has_value(), movement.has_value());
        if (movement)
            QCOMPARE(recorded.cashMovement->amount, *movement);
    }

    // Cash leaving the drawer beyond what it should hold waits for the cashier's yes, a withdrawal and a
    // receipt paid out in cash alike; up to the expected cash, or when that cannot be read, nothing is
    // asked.
    void aPayoutBeyondTheExpectedCashIsAskedFirst_data()
    {
        QTest::addColumn<bool>("receipt"); // a receipt paid out in cash, else a withdrawal from the drawer
        QTest::addColumn<double>("payout");
        QTest::addColumn<bool>("expectedKnown");
        QTest::addColumn<bool>("asked");
        // The limit itself is allowed: with 100.00 expected, paying out 100.00 goes through, and
        // 100.01 in the receipt row is the first cent that asks.
        QTest::newRow("withdrawal of the drawer's cash") << false << 100.0 << true << false;
        QTest::newRow("withdrawal beyond it") << false << 160.52 << true << true;
        QTest::newRow("receipt paying out the drawer's cash") << true << 100.0 << true << false;
        QTest::newRow("receipt paying out a cent more") << true << 100.01 << true << true;
        // 500 is far above the 100 in the drawer, so this row would ask if the expected cash could
        // be read; the failed read must not block the payout.
        QTest::newRow("expected cash unknown") << true << 500.0 << false << false;
    }
    void aPayoutBeyondTheExpectedCashIsAskedFirst()
    {
        QFETCH(bool, receipt);
        QFETCH(double, payout);
        QFETCH(bool, expectedKnown);
        QFETCH(bool, asked);
        PosPaymentRig rig; // 100 € in the drawer, nothing sold yet
        QVERIFY(rig.signIn());
        if (!expectedKnown)
            rig.script->failWith(QStringLiteral("getExpectedClosing"), std::runtime_error("Zeitüberschreitung"));
        // A payout by receipt needs an open transaction first, here with a single line of negative
        // price. The withdrawal needs no preparation.
        if (receipt)
            QVERIFY(rig.fill({PosPaymentRig::line(QStringLiteral("Gerätankauf"), -payout, 0)}));
        // One measure for both paths: a receipt counts as booked when it has ended, a withdrawal
        // when its drawer event is recorded.
        const auto booked = [&] {
            return receipt ? rig.cash->ended.size() : rig.cash->drawerEvents.size();
        };
        std::optional<ConfirmCashPayout> question;
        // Connected before the event is added, so the question can't slip by. It is copied out of
        // the state because a later state need not carry the request any more.
        QObject::connect(rig.bloc.get(), &PosBloc::stateChanged, rig.bloc.get(), [&] {
            if (const auto *request = rig.state().request<ConfirmCashPayout>())
                question = *request;
        });
        if (receipt)
            rig.bloc->add(PayReceipt{{PosPaymentRig::payment(ReceiptPayment::cash, -payout)}, payout});
        else
            rig.bloc->add(OpenDrawer{posDrawerType(QStringLiteral("Auzahlung")), QStringLiteral("Einkauf"), -payout,
                                     QStringLiteral("Erika Muster")});
        if (!asked) {
            QTRY_COMPARE(booked(), 1);
            QVERIFY(!question);
            return;
        }
        QTRY_VERIFY(question);
        QCOMPARE(question->payout, payout);
        QCOMPARE(question->expectedCash, 100.0);
        // Gives a booking that ignores the question time to show up. Until the answer, nothing may
        // be booked, opened or printed.
        runUntilIdle();
        QCOMPARE(booked(), 0);
        QCOMPARE(rig.count(QStringLiteral("openDrawer")) + rig.count(QStringLiteral("printReceipt")), 0);
        // The receipt stays open while the question is pending, so the confirmed booking can still
        // end it. For a withdrawal there is no transaction at any point.
        QVERIFY(rig.state().activeTransaction.has_value() == receipt);
        // The cashier's yes sends the held booking again, confirmed.
        std::visit(
            [&rig](auto booking) {
                booking.payoutConfirmed = true;
                rig.bloc->add(booking);
            },
            question->booking);
        // Exactly one booking may result from the first attempt and the confirmed one together,
        // with the full amount, negative because cash leaves the drawer.
        QTRY_COMPARE(booked(), 1);
        if (receipt)
            QCOMPARE(rig.cash->ended.first().payments.first().amount, -payout);
        else
            QCOMPARE(rig.cash->drawerEvents.first().cashMovement->amount, -payout);
    }

    void closingTheSessionShowsTheDialogAndOpensTheDrawer()
    {
        PosPaymentRig rig;
        rig.cash->expectedCash = 240.5;
        QVERIFY(rig.signIn());
        // Recording starts after sign-in, so the states searched below come from the closing
        // alone.
        StateRecorder recorder(*rig.bloc);
        rig.bloc->add(CloseSession{QStringLiteral("Erika Muster")});
        QTRY_COMPARE(rig.cash->drawerEvents.size(), 1);
        // Points into the recorder's list, so it stays valid only while that list is unchanged. No
        // event loop runs between the search and the last use.
        const ShowDailyClosingDialog *dialog = nullptr;
        for (const PosState &emitted : std::as_const(recorder.states))
            if (const auto *request = emitted.request<ShowDailyClosingDialog>())
                dialog = request;
        QVERIFY(dialog);
        QCOMPARE(dialog->openingCash, 100.0);
        QCOMPARE(dialog->expectedCash, 240.5);
        const DrawerEvent &recorded = rig.cash->drawerEvents.first();
        QCOMPARE(recorded.eventType, QStringLiteral("Tagesabschluss"));
        QCOMPARE(recorded.reason, QStringLiteral("Öffnen der Kassenschublade für Tagesabschluss"));
        // Opening the drawer to count the cash moves none, so the event carries no movement.
        QVERIFY(!recorded.cashMovement);
    }

    void dailyClosing_data()
    {
        QTest::addColumn<bool>("printer");
        QTest::addColumn<bool>("openCart");
        QTest::newRow("printed") << true << false;
        // A missing printer costs only the printout; the session must close all the same.
        QTest::newRow("printer unavailable") << false << false;
        QTest::newRow("open transaction cancelled first") << true << true;
    }
    void dailyClosing()
    {
        QFETCH(bool, printer);
        QFETCH(bool, openCart);
        PosPaymentRig rig;
        rig.probe->reachable = printer;
        QVERIFY(rig.signIn());
        if (openCart)
            QVERIFY(rig.fill({PosPaymentRig::line(QStringLiteral("Kabel"), 10, 19)}));
        // The counted cash has three decimals so that the rounding shows: 180.555 has to reach the
        // back end as 180.56.
        rig.bloc->add(CreateDailyClosing{180.555, QStringLiteral("Münzen gezählt"), QStringLiteral("Erika Muster")});
        QTRY_VERIFY(!rig.state().cashDrawerSession);
        QCOMPARE(rig.state().status, PosStatus::loaded);
        QCOMPARE(rig.count(QStringLiteral("closeRegisterSession 180.56")), 1);
        QCOMPARE(rig.count(QStringLiteral("printDailyClosing")), printer ? 1 : 0);
        QVERIFY(rig.state().receiptPositions.isEmpty());
        QVERIFY(!rig.state().activeTransaction);
        // Positions in the call log give the order: the open transaction has to be cancelled
        // before its session is closed.
        if (openCart)
            QVERIFY(rig.script->calls.indexOf(QStringLiteral("cancelTransaction R-1")) <
                    rig.script->calls.indexOf(QStringLiteral("closeRegisterSession 180.56")));
    }

    void receiptCopies_data()
    {
        QTest::addColumn<bool>("printer");
        QTest::addColumn<bool>("lastReceipt");
        // The enum travels through the table as an int and is cast back when the event is built.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("call");
        QTest::newRow("till copy") << true << true << int(ReceiptCopyKind::cash) << "printReceipt R-9 copy";
        // An empty call means that no copy is expected. The last receipt is still fetched, and the
        // till must end up loaded, not in error.
        QTest::newRow("till copy without printer") << false << true << int(ReceiptCopyKind::cash) << "";
        QTest::newRow("till copy without receipt") << true << false << int(ReceiptCopyKind::cash) << "";
        QTest::newRow("terminal copy") << true << true << int(ReceiptCopyKind::card) << "zvtReceiptCopy";
    }
    void receiptCopies()
    {
        QFETCH(bool, printer);
        QFETCH(bool, lastReceipt);
        QFETCH(int, kind);
        QFETCH(QString, call);
        PosPaymentRig rig(true);
        rig.probe->reachable = printer;
        if (lastReceipt) {
            Receipt last;
            last.receiptNumber = QStringLiteral("R-9");
            rig.cash->lastReceipt = last;
        }
        QVERIFY(rig.signIn());
        rig.bloc->add(ReceiptCopy{ReceiptCopyKind(kind)});
        // The status may already be loaded before the copy is handled, so the fetch is awaited
        // first; otherwise the status check below could pass too early.
        QTRY_COMPARE(rig.count(QStringLiteral("getLastReceipt")), 1);
        if (!call.isEmpty())
            QTRY_COMPARE(rig.count(call), 1);
        QTRY_COMPARE(rig.state().status, PosStatus::loaded);
        runUntilIdle(); // nothing else follows
        // The short name also counts calls logged with arguments, such as "printReceipt R-9 copy",
        // so a copy of a wrong receipt would be noticed as well.
        QCOMPARE(rig.count(QStringLiteral("printReceipt")), call.startsWith(QStringLiteral("print")) ? 1 : 0);
        QCOMPARE(rig.count(QStringLiteral("zvtReceiptCopy")), call == QStringLiteral("zvtReceiptCopy") ? 1 : 0);
        if (!call.isEmpty())
            QCOMPARE(rig.count(call), 1);
    }

    void receiptCopiesNeedASession()
    {
        PosPaymentRig rig(false, false);
        QVERIFY(rig.signIn());
        rig.bloc->add(ReceiptCopy{ReceiptCopyKind::cash});
        // Compared without waiting: the missing session has to be reported before add returns.
        QCOMPARE(rig.state().status, PosStatus::error);
        QCOMPARE(rig.state().message, QStringLiteral("Es muss eine aktive Session existieren!"));
    }

    void anInvoiceFromTheLastReceiptMatchesTheShopsTaxes()
    {
        PosPaymentRig rig;
        rig.shop.taxRates = {Tax{19, QStringLiteral("tax-19")}, Tax{7, QStringLiteral("tax-7")}};
        Receipt last;
        last.receiptNumber = QStringLiteral("R-9");
        last.timeStart = QDateTime(QDate(2025, 3, 5), QTime(10, 0));
        // Two pieces at 11.90 and one at 10.70 make 34.50, which the payments of 20 and 14.50
        // cover exactly.
        ReceiptPosition part = PosPaymentRig::line(QStringLiteral("Kabel"), 11.9, 19, 2);
        part.reference = QStringLiteral("CBL-1");
        part.referenceDomain = ReferenceDomain::part;
        last.positions = {part, PosPaymentRig::line(QStringLiteral("Buch"), 10.7, 7)};
        last.payments = {PosPaymentRig::payment(ReceiptPayment::cash, 20),
                         PosPaymentRig::payment(ReceiptPayment::nonCash, 14.5)};
        rig.cash->lastReceipt = last;
        QVERIFY(rig.signIn());
        StateRecorder recorder(*rig.bloc);
        rig.bloc->add(ReceiptCopy{ReceiptCopyKind::invoice});
        QTRY_VERIFY(!recorder.states.isEmpty() && recorder.states.last().request<InvoiceFromReceipt>());
        // Copied, so the checks below don't depend on the recorder's list staying as it is.
        const InvoiceFromReceipt invoice = *recorder.states.last().request<InvoiceFromReceipt>();
        QCOMPARE(invoice.positions.size(), 2);
        // Invoice positions are numbered in steps of ten, in the order of the receipt.
        QCOMPARE(invoice.positions.at(0).invoicePositionIndex, 10);
        QCOMPARE(invoice.positions.at(1).invoicePositionIndex, 20);
        QCOMPARE(invoice.positions.at(0).tax->taxId, QStringLiteral("tax-19"));
        QCOMPARE(invoice.positions.at(1).tax->taxId, QStringLiteral("tax-7"));
        // A position that refers to a part is described by its reference, not by its receipt text
        // "Kabel".
        QCOMPARE(invoice.positions.at(0).description, QStringLiteral("Teil: CBL-1"));
        QCOMPARE(invoice.positions.at(0).count, 2.0);
        // The net price is per piece: 11.90 / 1.19 = 10.00. Comparing whole cents, 1000, keeps
        // floating-point noise out.
        QCOMPARE(qRound(invoice.positions.at(0).priceB2bNet * 100), 1000);
        QCOMPARE(invoice.payments.size(), 2);
        QCOMPARE(invoice.payments.at(0).paymentMethod, QStringLiteral("Bar"));
        QCOMPARE(invoice.payments.at(1).paymentMethod, QStringLiteral("Karte"));
        // Receipt payments take the start time of the receipt as their date.
        QCOMPARE(invoice.payments.at(1).date, last.timeStart);
    }

    // Receipts and export archives open only once their bytes are checked. A desktop without an
    // application for them is reported with the place of the file, instead of ending as if it had
    // opened.
    void filesOpenOnlyWhenTheirBytesAreChecked_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("archive");
        QTest::addColumn<bool>("desktopRefuses");
        // Tells whether the desktop is asked to open the file at all, which depends on the bytes
        // alone; whether it then agrees is the separate desktopRefuses column.
        QTest::addColumn<bool>("asked");
        QTest::newRow("receipt PDF") << "belege.pdf" << QByteArray("%PDF-1.7\n...") << false << false << true;
        QTest::newRow("error page saved as PDF")
            << "belege.pdf" << QByteArray("<html>Fehler</html>") << false << false << false;
        QTest::newRow("export archive") << "export-7.tar" << posDrawerTarBytes() << true << false << true;
        QTest::newRow("no archive") << "export-7.tar" << QByteArray("MZ\x90\x00") << true << false << false;
        QTest::newRow("receipt PDF the desktop cannot open")
            << "belege.pdf" << QByteArray("%PDF-1.7\n...") << false << true << true;
        QTest::newRow("export archive the desktop cannot open")
            << "export-7.tar" << posDrawerTarBytes() << true << true << true;
    }
    void filesOpenOnlyWhenTheirBytesAreChecked()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, archive);
        QFETCH(bool, desktopRefuses);
        QFETCH(bool, asked);
        // Declared before the rig and so destroyed after it, which keeps the file in place for as
        // long as the rig exists.
        QTemporaryDir dir;
        PosPaymentRig rig;
        rig.opener->refuseOpening = desktopRefuses;
        const QString path = posDrawerWrite(dir, name, bytes);
        // Both downloads deliver the same file; the event added below decides which of the two is
        // used.
        rig.cash->receiptsPdf = path;
        rig.cash->exportPath = path;
        QVERIFY(rig.signIn());
        if (archive)
            rig.bloc->add(DownloadDsfinvkExport{QStringLiteral("7")});
        else
            rig.bloc->add(PrintReceiptRange{QDateTime::currentDateTime().addDays(-1), QDateTime::currentDateTime()});
        // A loaded status alone could date from before the event, so it counts only together with
        // the download call. An error ends the wait at once.
        QTRY_VERIFY(rig.state().status == PosStatus::error ||
                    (rig.state().status == PosStatus::loaded &&
                     rig.count(archive ? QStringLiteral("downloadDsfinvkExport") : QStringLiteral("getReceiptsPdf"))));
        runUntilIdle();
        // The opener notes the request even when it refuses, so the path is expected here in the
        // refusing rows too.
        QCOMPARE(rig.opener->opened, asked ? QStringList{path} : QStringList{});
        const bool opened = asked && !desktopRefuses;
        QCOMPARE(rig.state().status, opened ? PosStatus::loaded : PosStatus::error);
        if (desktopRefuses) {
            QCOMPARE(rig.state().message,
                     QStringLiteral("Die Datei konnte nicht geöffnet werden. Sie ist gespeichert unter ") +
                         QDir::toNativeSeparators(path));
            // The message sends the user to this path, so the file must survive the failed
            // opening.
            QVERIFY(QFileInfo::exists(path));
        }
    }

    void anEmptyReceiptRangeIsAnError()
    {
        PosPaymentRig rig;
        QVERIFY(rig.signIn());
        // The rig's receiptsPdf is left at its default here, which stands for a range without a
        // document.
        rig.bloc->add(PrintReceiptRange{QDateTime::currentDateTime().addDays(-1), QDateTime::currentDateTime()});
        QTRY_COMPARE(rig.state().status, PosStatus::error);
        QCOMPARE(rig.state().message, QStringLiteral("Fehler beim Erstellen der PDF (Datei ist leer)"));
    }

    void triggeringAnExportReloadsTheListAlsoAfterAFailure_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("accepted") << false;
        QTest::newRow("refused") << true;
    }
    void triggeringAnExportReloadsTheListAlsoAfterAFailure()
    {
        QFETCH(bool, fails);
        PosPaymentRig rig;
        DsfinvkExport done;
        done.exportId = QStringLiteral("7");
        rig.cash->exports = {done};
        if (fails)
            rig.script->failWith(QStringLiteral("triggerDsfinvkExport"), BadRequestError(QStringLiteral("Zeitraum")));
        QVERIFY(rig.signIn());
        StateRecorder recorder(*rig.bloc);
        rig.bloc->add(TriggerDsfinvkExport{QDateTime::currentDateTime().addDays(-7), QDateTime::currentDateTime()});
        // The list appears in the state only once it has been loaded, so its presence marks the
        // end of the reload in both rows.
        QTRY_VERIFY(rig.state().dsfinvkExports.has_value());
        QCOMPARE(rig.state().dsfinvkExports->size(), 1);
        QCOMPARE(rig.count(QStringLiteral("listDsfinvkExports")), 1);
        // The reload follows the failure and may replace the error state, so all recorded states
        // are searched instead of the last one.
        bool errorShown = false;
        for (const PosState &emitted : std::as_const(recorder.states))
            errorShown |= emitted.status == PosStatus::error;
        QCOMPARE(errorShown, fails);
    }
};

// The class with Q_OBJECT lives in this source file, so the moc output has to be included below it
// for the test to link.
MORVANTIS_GUILESS_TEST(PosDrawerTest)
#include "pos_drawer_test.moc"
