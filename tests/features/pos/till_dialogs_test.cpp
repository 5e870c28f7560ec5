// The till's position, serial-number, drawer, daily-closing, annulation, range and export dialogs on a
// signed-in till with fake backend: what each sends, and what each refuses.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "components/container_icon_button.h"
#include "components/custom_text_field.h"
#include "components/flush_bar.h"
#include "components/theme.h"
#include "features/pos/blocs/till_screen_logic.h"
#include "features/pos/dialogs/drawer_dialogs.h"
#include "features/pos/dialogs/position_dialogs.h"
#include "features/pos/dialogs/receipt_dialogs.h"
#include "features/pos/till_screen_rig.h"
#include "support/drawn_texts.h"
#include "support/scripted_date_time_pickers.h"
#include "support/test_main.h"

using namespace pos;

using namespace Qt::StringLiterals;

namespace {

// Searches from the dialog's top-level window, so a bar parented beside the dialog is found as
// well as one inside it. The callers compare the result with a one-element list, so a second bar
// with the same message would fail them too. An empty list means no bar exists.
QStringList tillDialogBars(QWidget *dialog)
{
    QStringList texts;
    for (FlushBar *bar : dialog->window()->findChildren<FlushBar *>())
        texts << bar->message();
    return texts;
}

// Records the range the receipts were asked for.
class TillRangeCashRegister : public FakePayingCashRegisterRepository {
public:
    using FakePayingCashRegisterRepository::FakePayingCashRegisterRepository;
    // One entry per call, in call order. The range test reads entry 0 for the untouched dates and
    // entry 1 for the picked ones.
    QList<std::pair<QDateTime, QDateTime>> ranges;
    // Notes the range before answering with no document, so the request counts as made although no
    // PDF comes back. The test therefore depends only on what was asked for.
    QCoro::Task<std::optional<QString>> getReceiptsPdf(QDateTime after, QDateTime before) override
    {
        ranges << std::pair{after, before};
        co_return std::nullopt;
    }
};

} // namespace

// Each test builds its own rig and signs in, so no state passes from one to the next. The rig is
// declared before the dialog, which holds a reference to the rig's bloc and must be destroyed
// first. Fields and buttons are reached by object name, and outcomes are read from the finished
// signal, the field errors, the bloc's state and the fakes. QTRY macros run the event loop where a
// result arrives later; a plain QCOMPARE demands it at once. Qt Test runs a slot once per row of
// its _data partner, and Q_OBJECT in a .cpp needs the .moc include at the end.
class TillDialogsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The keys build the unit price in cents and the quantity is typed with a decimal comma. The
    // total is their product: 4, 0, 0 gives 400 cents, or 4.00, and times 2.5 that makes 10.00.
    void nameDialogAddsAFreeLineAtTheNumpadPrice_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<double>("unitPrice");
        QTest::addColumn<double>("total");
        QTest::newRow("7 cents") << QStringList{u"7"_s} << u"1,00"_s << 0.07 << 0.07;
        // The minus key comes after the digit and flips the sign of what was entered, so 5
        // followed by minus is -0.05.
        QTest::newRow("minus 5 cents") << QStringList{u"5"_s, u"-"_s} << u"1,00"_s << -0.05 << -0.05;
        QTest::newRow("2,5 at 4 euros") << QStringList{u"4"_s, u"0"_s, u"0"_s} << u"2,5"_s << 4.0 << 10.0;
    }
    void nameDialogAddsAFreeLineAtTheNumpadPrice()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, quantity);
        QFETCH(double, unitPrice);
        QFETCH(double, total);
        PosPaymentRig rig;
        QVERIFY(rig.signIn());
        // The price is entered before the dialog exists, because the test types only a name and a
        // quantity into the dialog itself. The expected unit price can come only from these keys.
        for (const QString &key : keys)
            rig.bloc->add(PosNumpadAction{key});
        PositionNameDialog dialog(*rig.bloc);
        dialog.show();
        // A spy records only what is emitted after its construction, so it has to exist before the
        // button is clicked.
        QSignalSpy finished(&dialog, &PositionNameDialog::finished);
        tillDialogType(&dialog, u"nameField"_s, u"Reinigung "_s);
        tillDialogType(&dialog, u"quantityField"_s, quantity);
        tillDialogClick(&dialog, u"addButton"_s);
        QCOMPARE(finished.size(), 1);
        // The dialog has already reported finished at this point, but the new line may reach the
        // state only once the event loop runs, hence the wait.
        QTRY_COMPARE(rig.state().receiptPositions.size(), 1);
        const ReceiptPosition line = rig.state().receiptPositions.first();
        // The trailing blank typed above must survive: the name is stored as typed, not trimmed.
        QCOMPARE(line.name, u"Reinigung "_s);
        QCOMPARE(line.unitPrice, unitPrice);
        QCOMPARE(line.totalPrice, total);
        // No part stands behind a free line, so it gets the 19 % rate and carries no reference
        // domain.
        QCOMPARE(line.taxRate, 19.0);
        QVERIFY(!line.referenceDomain);
    }

    // Goes through three refusals in one dialog: no name, then a name without a quantity, then a
    // negative quantity. Each step mends the previous fault, so the error that is read belongs to
    // the fault just made.
    void nameDialogRequiresBothFields()
    {
        PosPaymentRig rig;
        QVERIFY(rig.signIn());
        rig.bloc->add(PosNumpadAction{u"7"_s});
        PositionNameDialog dialog(*rig.bloc);
        dialog.show();
        QSignalSpy finished(&dialog, &PositionNameDialog::finished);
        tillDialogClick(&dialog, u"addButton"_s);
        QCOMPARE(dialog.findChild<CustomTextField *>(u"nameField"_s)->errorText(),
                 u"Bezeichnung kann nicht leer sein"_s);
        tillDialogType(&dialog, u"nameField"_s, u"X"_s);
        // The quantity has to be cleared explicitly; the first click was made with the field as
        // the dialog filled it, and only the name's error was read then.
        tillDialogType(&dialog, u"quantityField"_s, QString());
        tillDialogClick(&dialog, u"addButton"_s);
        QCOMPARE(dialog.findChild<CustomTextField *>(u"quantityField"_s)->errorText(), u"Menge kann nicht leer sein"_s);
        // A minus sign stays as typed and is refused, never dropped into another quantity.
        tillDialogType(&dialog, u"quantityField"_s, u"-2"_s);
        tillDialogClick(&dialog, u"addButton"_s);
        QCOMPARE(dialog.findChild<CustomTextField *>(u"quantityField"_s)->text(), u"-2"_s);
        QCOMPARE(dialog.findChild<CustomTextField *>(u"quantityField"_s)->errorText(),
                 u"Bitte keinen negativen Wert eingeben"_s);
        // One spy covers all three clicks, so a zero here means that none of them closed the
        // dialog.
        QCOMPARE(finished.size(), 0);
        QVERIFY(rig.state().receiptPositions.isEmpty());
    }

    // An absent optional marks a refusal. No number could do that here, since both 0 and negative
    // prices are legitimate results.
    void priceDialogSavesOnTheFirstEqualLine_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::optional<double>>("saved");
        QTest::newRow("empty is 0") << QString() << std::optional<double>(0.0);
        QTest::newRow("negative") << u"-3,5"_s << std::optional<double>(-3.5);
        // Two commas make the text unreadable as a number. It must be refused rather than cut down
        // to 1,2 or taken as 0, which is what an empty field gives.
        QTest::newRow("unreadable is refused") << u"1,2,3"_s << std::optional<double>();
    }
    void priceDialogSavesOnTheFirstEqualLine()
    {
        QFETCH(QString, typed);
        QFETCH(std::optional<double>, saved);
        PosPaymentRig rig;
        QVERIFY(rig.signIn());
        // The dialog receives a line and no index, so two equal lines cannot be told apart. The
        // rule is that the first match changes and the second keeps its 5.00.
        const ReceiptPosition twin = PosPaymentRig::line(u"Kabel"_s, 5, 19);
        QVERIFY(rig.fill({twin, twin}));
        PositionPriceDialog dialog(*rig.bloc, twin);
        dialog.show();
        QSignalSpy finished(&dialog, &PositionPriceDialog::finished);
        // The current price is filled in with two decimals and a comma, so 5 appears as "5,00".
        QCOMPARE(dialog.findChild<CustomTextField *>(u"priceField"_s)->text(), u"5,00"_s);
        tillDialogType(&dialog, u"priceField"_s, typed);
        tillDialogClick(&dialog, u"saveButton"_s);
        if (!saved) {
            QCOMPARE(finished.size(), 0);
            QCOMPARE(rig.state().receiptPositions.first().unitPrice, 5.0);
            return;
        }
        QCOMPARE(finished.size(), 1);
        QCOMPARE(rig.state().receiptPositions.at(0).unitPrice, *saved);
        QCOMPARE(rig.state().receiptPositions.at(1).unitPrice, 5.0);
    }

    // Covers three rules: a part without fractions is cut to whole pieces, a part that is no
    // service is held to its stock, and a line without a part is bound by neither.
    void quantityDialogKeepsToWholePiecesAndStock_data()
    {
        QTest::addColumn<bool>("withPart");
        QTest::addColumn<bool>("fractions");
        QTest::addColumn<bool>("service");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("saved"); // -1: refused for stock
        // Cut off, not rounded: 3,7 becomes 3 where rounding would give 4. The part is marked as a
        // service so that the stock of 2 does not refuse the 3 first.
        QTest::newRow("3,7 of a whole part") << true << false << true << u"3,7"_s << 3.0;
        // Cutting 0,4 leaves 0, which is saved as a quantity; the line stays in the receipt and
        // the dialog closes normally.
        QTest::newRow("0,4 of a whole part") << true << false << true << u"0,4"_s << 0.0;
        // The stock limit is inclusive. With 2 in stock, 3 is refused here, and the next row lets
        // 2 through.
        QTest::newRow("3 of 2 in stock") << true << true << false << u"3"_s << -1.0;
        QTest::newRow("2 of 2 in stock") << true << true << false << u"2"_s << 2.0;
        // The stock is still 2, so 30 passes only because the part is a service.
        QTest::newRow("a service ignores stock") << true << true << true << u"30"_s << 30.0;
        QTest::newRow("a free line keeps fractions") << false << false << false << u"2,5"_s << 2.5;
    }
    void quantityDialogKeepsToWholePiecesAndStock()
    {
        QFETCH(bool, withPart);
        QFETCH(bool, fractions);
        QFETCH(bool, service);
        QFETCH(QString, typed);
        QFETCH(double, saved);
        PosPaymentRig rig;
        QVERIFY(rig.signIn());
        ReceiptPosition line = PosPaymentRig::line(u"Akku"_s, 10, 19);
        if (withPart) {
            // The last argument is the stock the rows refer to. Fractions and service are then set
            // from the row, so the rows differ only in the rule under test.
            Part part = tillScreenPart(u"100"_s, u"Akku"_s, 10, 2);
            part.useFractions = fractions;
            part.service = service;
            line.part = part;
        }
        QVERIFY(rig.fill({line}));
        PositionQuantityDialog dialog(*rig.bloc, line);
        dialog.show();
        QSignalSpy finished(&dialog, &PositionQuantityDialog::finished);
        tillDialogType(&dialog, u"quantityField"_s, typed);
        tillDialogClick(&dialog, u"saveButton"_s);
        // A refusal shows exactly one bar, keeps the dialog open and leaves the line at its
        // original quantity of 1.
        if (saved < 0) {
            QCOMPARE(finished.size(), 0);
            QCOMPARE(tillDialogBars(&dialog), QStringList{u"Es sind nicht mehr genug Teile verfügbar."_s});
            QCOMPARE(rig.state().receiptPositions.first().quantity, 1.0);
            return;
        }
        QCOMPARE(finished.size(), 1);
        QCOMPARE(rig.state().receiptPositions.first().quantity, saved);
    }

    void serialDialogReturnsOnlyAPieceOfThePart()
    {
        PosPaymentRig rig;
        // The fake is put into the rig before signing in, as the range test also does with its
        // cash register. The local pointer keeps its own type, so the test can fill its maps and
        // read its checks.
        auto parts = std::make_shared<FakeSerialPartRepository>(*rig.script);
        rig.parts = parts;
        QVERIFY(rig.signIn());
        IndividualPart piece;
        piece.shortId = u"A7K2"_s;
        // The two maps share the short id as key: one holds the piece, the other the number of the
        // part it belongs to.
        parts->serials.insert(piece.shortId, piece);
        parts->partNumbers.insert(piece.shortId, u"100200300"_s);
        // This piece exists but belongs to part 999. The refusal below thus proves that the part
        // number is compared, not merely that the serial is known.
        IndividualPart foreign;
        foreign.shortId = u"B111"_s;
        parts->serials.insert(foreign.shortId, foreign);
        parts->partNumbers.insert(foreign.shortId, u"999"_s);

        ReceiptPositionPositionSerialDialog dialog(*rig.bloc, tillScreenPart(u"100200300"_s, u"Display"_s, 90, 3));
        dialog.show();
        QSignalSpy finished(&dialog, &ReceiptPositionPositionSerialDialog::finished);
        tillDialogType(&dialog, u"serialField"_s, u"B111"_s);
        tillDialogClick(&dialog, u"addButton"_s);
        // The lookup answers later, so the test waits for the refusal before typing the next
        // serial. Otherwise the two lookups could overlap.
        QTRY_VERIFY(dialog.notFound());
        QVERIFY(dialog.findChild<QLabel *>(u"notFoundLabel"_s)->text().endsWith(u"Artikelnummer 100200300"_s));
        QCOMPARE(finished.size(), 0);
        tillDialogType(&dialog, u"serialField"_s, u"A7K2"_s);
        tillDialogClick(&dialog, u"addButton"_s);
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).value<std::optional<IndividualPart>>()->shortId, u"A7K2"_s);
        // Each click sends one check made of the part's number and the typed serial, in the order
        // of the clicks. The refused serial was asked for as well, so the answer comes from the
        // repository.
        QCOMPARE(parts->checks, (QStringList{u"100200300 B111"_s, u"100200300 A7K2"_s}));
    }

    void openingDialogStartsTheDay()
    {
        // The test waits below for a drawer session to appear, which proves something only if
        // there is none at the start. The opening rows of amountFieldsTakeWholeCents pass false in
        // the same place.
        PosPaymentRig rig(false, false);
        QVERIFY(rig.signIn());
        // A suggestion of 0 counts as no suggestion: the field stays empty and the sentence about
        // the last closing is left out. The worker has to enter an amount, because saving the
        // empty field is refused.
        CashDrawerOpeningDialog zero(*rig.bloc, 0);
        QCOMPARE(zero.findChild<CustomTextField *>(u"openingCashField"_s)->text(), QString());
        QVERIFY(!zero.findChild<QLabel *>(u"explanationLabel"_s)->text().contains(u"Standardmäßig"_s));
        QSignalSpy zeroFinished(&zero, &CashDrawerOpeningDialog::finished);
        tillDialogClick(&zero, u"saveButton"_s);
        QCOMPARE(zero.findChild<CustomTextField *>(u"openingCashField"_s)->errorText(),
                 u"Bargeldbestand kann nicht leer sein"_s);
        QCOMPARE(zeroFinished.size(), 0);

        // A suggestion other than 0 is filled in as "250,50" with the explaining sentence, and can
        // be saved without typing anything.
        CashDrawerOpeningDialog dialog(*rig.bloc, 250.5);
        QCOMPARE(dialog.findChild<CustomTextField *>(u"openingCashField"_s)->text(), u"250,50"_s);
        QVERIFY(dialog.findChild<QLabel *>(u"explanationLabel"_s)
                    ->text()
                    .endsWith(u" Standardmäßig wird der Betrag des letzten Tagesabschlusses verwendet."_s));
        tillDialogClick(&dialog, u"saveButton"_s);
        QTRY_VERIFY(rig.state().cashDrawerSession.has_value());
        // The request carries the number itself, 250.5, not the text with the comma shown in the
        // field.
        QCOMPARE(rig.count(u"openCashRegisterSession 250.5"_s), 1);
    }

    // The till takes money in whole cents, read as the worker meant it: each amount field refuses a
    // fraction of a cent, text that is no number ("1e3" is not taken as 13) and the drawer's amounts
    // beyond the till's limit, under the field, and sends nothing; two decimals (and zeros past them) go
    // through. A point before a group with a leading zero is a decimal point ("0.500" is 0,50 €); before
    // a group of three digits otherwise it separates thousands.
    void amountFieldsTakeWholeCents_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("sent");     // NaN: refused
        QTest::addColumn<QString>("message"); // under the field when refused
        // NaN marks a refusal because it can never be an amount. It is unequal even to itself, so
        // the test has to ask std::isnan instead of comparing.
        const double refused = std::numeric_limits<double>::quiet_NaN();
        const QString cents = u"Bitte einen Betrag mit höchstens zwei Nachkommastellen eingeben"_s;
        const QString noNumber = u"Bitte eine gültige Dezimalzahl eingeben"_s;
        const QString limit = u"Beträge über 999.999,99 € sind an der Kasse nicht möglich."_s;
        QTest::newRow("opening cash beyond cents") << u"openingCashField"_s << u"100,006334131"_s << refused << cents;
        QTest::newRow("opening cash in cents") << u"openingCashField"_s << u"100,50"_s << 100.5 << QString();
        // Three decimals are allowed here because the last is a zero: 100,500 is exactly 100.50,
        // while 100,006334131 has value beyond the cents.
        QTest::newRow("opening cash with zeros past the cents")
            << u"openingCashField"_s << u"100,500"_s << 100.5 << QString();
        QTest::newRow("opening cash: half a euro with a point")
            << u"openingCashField"_s << u"0.500"_s << 0.5 << QString();
        // Without the rule on leading zeros this would be read as 80000. The group before the
        // point starts with 0, so the point is decimal and the amount is 80.00.
        QTest::newRow("opening cash: a leading zero is no thousands group")
            << u"openingCashField"_s << u"080.000"_s << 80.0 << QString();
        QTest::newRow("opening cash: thousands") << u"openingCashField"_s << u"1.500"_s << 1500.0 << QString();
        QTest::newRow("opening cash: an exponent") << u"openingCashField"_s << u"1e3"_s << refused << noNumber;
        // The limit itself is allowed. The next row's 1.000.000 lies one cent above it and is
        // refused.
        QTest::newRow("opening cash at the limit")
            << u"openingCashField"_s << u"999.999,99"_s << 999999.99 << QString();
        QTest::newRow("opening cash beyond the limit") << u"openingCashField"_s << u"1.000.000"_s << refused << limit;
        QTest::newRow("opening cash far beyond the limit")
            << u"openingCashField"_s << u"99999999999,99"_s << refused << limit;
        QTest::newRow("drawer deposit beyond cents") << u"amountField"_s << u"20,005"_s << refused << cents;
        QTest::newRow("drawer deposit in cents") << u"amountField"_s << u"20,05"_s << 20.05 << QString();
        QTest::newRow("drawer deposit: five cents with a point") << u"amountField"_s << u"0.050"_s << 0.05 << QString();
        // The leading zero makes this 0.001, a tenth of a cent, so it is refused for its decimals
        // and not read as one euro.
        QTest::newRow("drawer deposit: a tenth of a cent with a point")
            << u"amountField"_s << u"0.001"_s << refused << cents;
        QTest::newRow("drawer deposit: an exponent") << u"amountField"_s << u"1e3"_s << refused << noNumber;
        QTest::newRow("drawer deposit beyond the limit") << u"amountField"_s << u"1000000"_s << refused << limit;
        // Refused, not rounded. Rounding would give 5,00, the price the line already has, so the
        // error text is what tells the two apart.
        QTest::newRow("unit price beyond cents") << u"priceField"_s << u"4,999"_s << refused << cents;
        QTest::newRow("unit price in cents") << u"priceField"_s << u"4,99"_s << 4.99 << QString();
        QTest::newRow("unit price: half a euro with a point") << u"priceField"_s << u"0.500"_s << 0.5 << QString();
        QTest::newRow("unit price: an exponent") << u"priceField"_s << u"1e3"_s << refused << noNumber;
    }
    // The field's name decides everything else: which dialog is built, which button is pressed and
    // where the result is looked up. One body can thus hold all three dialogs to the same reading
    // of amounts.
    void amountFieldsTakeWholeCents()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(double, sent);
        QFETCH(QString, message);
        const bool opening = field == u"openingCashField"_s;
        // Only the opening rows start without a drawer session; the deposit and price rows run on
        // a till whose day is already open.
        PosPaymentRig rig(false, !opening);
        QVERIFY(rig.signIn());
        const ReceiptPosition line = PosPaymentRig::line(u"Kabel"_s, 5, 19);
        // The price dialog changes a line of the receipt, so that line must be there first. The
        // other two dialogs need none.
        if (field == u"priceField"_s)
            QVERIFY(rig.fill({line}));
        // Declared after the rig so that it is destroyed before the bloc it refers to. The base
        // type is enough, since fields and buttons are found by name.
        std::unique_ptr<QWidget> dialog;
        if (opening)
            dialog = std::make_unique<CashDrawerOpeningDialog>(*rig.bloc, 0);
        else if (field == u"amountField"_s)
            dialog = std::make_unique<DrawerEventDialog>(*rig.bloc, PosUser{u"Lena"_s, u"Berger"_s});
        else
            dialog = std::make_unique<PositionPriceDialog>(*rig.bloc, line);
        dialog->show();
        // The cast gives null for the other two dialogs. A drawer event needs its reason before
        // the amount is typed, because the reason decides whether an amount is wanted and which
        // sign it must have.
        if (auto *drawer = qobject_cast<DrawerEventDialog *>(dialog.get()))
            drawer->chooseReason(2); // "Wechselgeld-Einlage"
        tillDialogType(dialog.get(), field, typed);
        auto *input = dialog->findChild<CustomTextField *>(field);
        QCOMPARE(input->text(), typed); // nothing typed is dropped
        const QString button = field == u"amountField"_s ? u"openButton"_s : u"saveButton"_s;
        tillDialogClick(dialog.get(), button);
        // A refusal has three signs: the message under the field, the dialog still open, and
        // nothing changed at the target. The request is counted by name alone, so one with any
        // amount would be noticed.
        if (std::isnan(sent)) {
            QCOMPARE(input->errorText(), message);
            QVERIFY(dialog->isVisible());
            if (opening)
                QCOMPARE(rig.count(u"openCashRegisterSession"_s), 0);
            else if (field == u"amountField"_s)
                QVERIFY(rig.cash->drawerEvents.isEmpty());
            else
                QCOMPARE(rig.state().receiptPositions.first().unitPrice, 5.0);
            return;
        }
        QCOMPARE(input->errorText(), QString());
        if (opening) {
            // The session in the state is awaited first; only then is the fake's session sure to
            // be there to read the opening cash from.
            QTRY_VERIFY(rig.state().cashDrawerSession.has_value());
            QCOMPARE(rig.count(u"openCashRegisterSession"_s), 1);
            QCOMPARE(rig.cash->session->openingCash, sent);
        } else if (field == u"amountField"_s) {
            QTRY_COMPARE(rig.cash->drawerEvents.size(), 1);
            QCOMPARE(rig.cash->drawerEvents.first().cashMovement->amount, sent);
        } else {
            QCOMPARE(rig.state().receiptPositions.first().unitPrice, sent);
            // The line's quantity is 1, so its total must follow the new unit price exactly.
            QCOMPARE(rig.state().receiptPositions.first().totalPrice, sent);
        }
    }

    // The reason is an index into drawerEventTypes(). The warning appears under the amount while
    // typing, the bar only after the click, and the two are expected separately.
    void drawerEventChecksTheAmountsSign_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("bar");
        QTest::addColumn<double>("booked"); // NaN: nothing sent
        const double none = std::numeric_limits<double>::quiet_NaN();
        const QString negative = u"Um eine Entnahme von Geld zu signalisieren, muss ein negativer Betrag angegeben "
                                 "werden."_s;
        const QString positive = u"Um eine Einnahme von Geld zu signalisieren, muss ein positiver Betrag angegeben "
                                 "werden."_s;
        const QString invalid = u"Die angegebene Betragsänderung ist ungültig."_s;
        // No amount is typed here. The check at the end reads a missing cash movement as 0.0, so
        // this row accepts an event without one.
        QTest::newRow("at once") << 0 << QString() << QString() << QString() << 0.0;
        // A withdrawal has to be entered as a negative amount: -50 is booked as it stands, while
        // 50 in the next row draws the warning and is refused.
        QTest::newRow("private withdrawal -50") << 3 << u"-50"_s << QString() << QString() << -50.0;
        QTest::newRow("private withdrawal 50") << 3 << u"50"_s << negative << invalid << none;
        QTest::newRow("change deposit -20") << 2 << u"-20"_s << positive << invalid << none;
        QTest::newRow("change deposit 20,00") << 2 << u"20,00"_s << QString() << QString() << 20.0;
        // Zero has no wrong sign, so no warning appears, yet the click is refused because nothing
        // would move.
        QTest::newRow("zero") << 2 << u"0,00"_s << QString() << invalid << none;
        QTest::newRow("pay-out keeps its wire name") << 4 << u"-12,5"_s << QString() << QString() << -12.5;
    }
    void drawerEventChecksTheAmountsSign()
    {
        QFETCH(int, reason);
        QFETCH(QString, amount);
        QFETCH(QString, warning);
        QFETCH(QString, bar);
        QFETCH(double, booked);
        PosPaymentRig rig;
        QVERIFY(rig.signIn());
        DrawerEventDialog dialog(*rig.bloc, PosUser{u"Lena"_s, u"Berger"_s});
        dialog.show();
        QSignalSpy finished(&dialog, &DrawerEventDialog::finished);
        dialog.chooseReason(reason);
        if (!amount.isEmpty())
            tillDialogType(&dialog, u"amountField"_s, amount);
        // Read before the click: the warning must already follow from the reason and the typed
        // amount.
        QCOMPARE(dialog.findChild<QLabel *>(u"signWarningLabel"_s)->isVisibleTo(&dialog), !warning.isEmpty());
        if (!warning.isEmpty())
            QCOMPARE(dialog.findChild<QLabel *>(u"signWarningLabel"_s)->text(), warning);
        tillDialogClick(&dialog, u"openButton"_s);
        if (std::isnan(booked)) {
            QCOMPARE(finished.size(), 0);
            QCOMPARE(tillDialogBars(&dialog), QStringList{bar});
            return;
        }
        QCOMPARE(finished.size(), 1);
        QTRY_COMPARE(rig.cash->drawerEvents.size(), 1);
        const DrawerEvent event = rig.cash->drawerEvents.first();
        // The type sent is the name from the table, not the text in the reason list, which for
        // index 4 reads "Auszahlung".
        QCOMPARE(event.eventType, drawerEventTypes().at(reason).name);
        QCOMPARE(event.userName, u"Lena Berger"_s);
        // An absent reason and an empty one count as the same here, since the test types no
        // description.
        QCOMPARE(event.reason.value_or(QString()), QString());
        QCOMPARE(event.cashMovement ? event.cashMovement->amount : 0.0, booked);
    }

    void drawerEventWithoutCashHidesTheAmount()
    {
        PosPaymentRig rig;
        QVERIFY(rig.signIn());
        DrawerEventDialog dialog(*rig.bloc, PosUser{u"Lena"_s, u"Berger"_s});
        dialog.show();
        QSignalSpy finished(&dialog, &DrawerEventDialog::finished);
        QCOMPARE(dialog.findChild<QComboBox *>(u"reasonCombo"_s)->itemText(4), u"Auszahlung"_s);
        dialog.chooseReason(7); // "Reinigung"
        QVERIFY(!dialog.findChild<CustomTextField *>(u"amountField"_s)->isVisible());
        Q_EMIT dialog.findChild<CustomTextField *>(u"descriptionField"_s)->submitted();
        QCOMPARE(finished.size(), 0); // Enter opens only for reasons that move cash
        // Types 20 under a reason that moves cash, then switches to one that does not. The hidden
        // amount must not travel along, so the event has to arrive without a cash movement.
        dialog.chooseReason(2);
        tillDialogType(&dialog, u"amountField"_s, u"20"_s);
        dialog.chooseReason(7);
        tillDialogClick(&dialog, u"openButton"_s);
        QTRY_COMPARE(rig.cash->drawerEvents.size(), 1);
        QVERIFY(!rig.cash->drawerEvents.first().cashMovement);
    }

    void dailyClosingCountsAndDemandsAReason()
    {
        PosPaymentRig rig;
        QVERIFY(rig.signIn());
        // The expected cash is 100 €. With nothing counted yet the difference is not zero, so the
        // reason field shows from the start.
        DailyClosingDialog dialog(*rig.bloc, 100, 100, PosUser{u"Lena"_s, u"Berger"_s});
        dialog.show();
        QSignalSpy finished(&dialog, &DailyClosingDialog::finished);
        QCOMPARE(dialog.findChild<QLabel *>(u"countedLabel"_s)->text(), u"0,00 €"_s);
        QVERIFY(dialog.findChild<CustomTextField *>(u"reasonField"_s)->isVisible());
        // The field names give the value in cents: two pieces of 5000 are 2 × 50 € = 100 €. The
        // difference falls to zero and the reason field disappears.
        tillDialogType(&dialog, u"count5000Field"_s, u"2"_s);
        QCOMPARE(dialog.findChild<QLabel *>(u"differenceLabel"_s)->text(), u"0,00 €"_s);
        QVERIFY(!dialog.findChild<CustomTextField *>(u"reasonField"_s)->isVisible());

        tillDialogType(&dialog, u"count100Field"_s, u"1"_s); // 1 € more than expected
        // Blanks alone do not count as a reason, so the closing is refused with a bar and no
        // request is sent.
        tillDialogType(&dialog, u"reasonField"_s, u"   "_s);
        tillDialogClick(&dialog, u"closeDayButton"_s);
        QCOMPARE(tillDialogBars(&dialog), QStringList{u"Bitte geben Sie einen Grund für die Differenz an."_s});
        QCOMPARE(finished.size(), 0);
        QCOMPARE(rig.count(u"closeRegisterSession"_s), 0);

        tillDialogType(&dialog, u"reasonField"_s, u"Trinkgeld"_s);
        // Emptying the field takes the extra euro back, which leaves 100 € counted and the
        // difference at zero again.
        tillDialogType(&dialog, u"count100Field"_s, QString()); // corrected: the reason is not sent
        tillDialogClick(&dialog, u"closeDayButton"_s);
        QCOMPARE(finished.size(), 1);
        QTRY_COMPARE(rig.count(u"closeRegisterSession 100.00"_s), 1);
        // The closing is recorded under the last name alone, unlike a drawer event, which carries
        // "Lena Berger".
        QTRY_COMPARE(rig.cash->closedBy, u"Berger"_s);
    }

    // The cashier counts by the pictures: each note's value is drawn whole inside it, clear of the note's
    // emblem, in type tall enough to read; each coin's inside the coin. In the program's type (14 pixels)
    // and in a larger one, as a desktop with a wider font or larger text gives.
    void everyDenominationShowsItsValueWhole_data()
    {
        QTest::addColumn<int>("pixels");
        QTest::newRow("the program's type") << 14;
        QTest::newRow("larger type") << 18;
    }
    void everyDenominationShowsItsValueWhole()
    {
        QFETCH(int, pixels);
        PosPaymentRig rig;
        QVERIFY(rig.signIn());
        DailyClosingDialog dialog(*rig.bloc, 100, 100, PosUser{u"Lena"_s, u"Berger"_s});
        // The size is set before the dialog is shown, so both layout and drawing use it. The same
        // font is later the base for the comparison text.
        QFont type = dialog.font();
        type.setPixelSize(pixels);
        dialog.setFont(type);
        dialog.show();
        const QList<DenominationPicture *> pictures = dialog.findChildren<DenominationPicture *>();
        // Guards the loop below: with no pictures found it would run zero times and the test would
        // pass without checking anything.
        QCOMPARE(pictures.size(), 15);
        const QColor ink(0x22, 0x22, 0x22);
        for (DenominationPicture *picture : pictures) {
            const QImage drawn = picture->grab().toImage();
            const QRect whole = drawn.rect();
            // The value is the near-black ink; a note's emblem is its fill under white at 150 of 255, inside
            // the note's outline.
            QRect value;
            // Both rectangles start null, and uniting a null rectangle with a pixel gives that
            // pixel, so each grows into the bounds of its colour. If no ink is found, the value
            // stays null and fails the checks below.
            QRect emblem;
            const QColor fill = groundColour(drawn, whole);
            const QColor emblemColour = Theme::mix(fill, Qt::white, 150.0 / 255);
            for (int y = 0; y < drawn.height(); ++y) {
                for (int x = 0; x < drawn.width(); ++x) {
                    const QColor pixel = drawn.pixelColor(x, y);
                    // Contrast 1 means the same colour, so the 1.3 also takes in slightly lighter
                    // ink at the edges of the digits. Ink is tested first and therefore never
                    // counts as emblem. The margin of 3 pixels keeps the outline out, and the
                    // contrast above 1.1 keeps out the plain fill.
                    if (contrastRatio(pixel, ink) < 1.3)
                        value |= QRect(x, y, 1, 1);
                    else if (whole.adjusted(3, 3, -3, -3).contains(x, y) && contrastRatio(pixel, emblemColour) < 1.03 &&
                             contrastRatio(pixel, fill) > 1.1)
                        emblem |= QRect(x, y, 1, 1);
                }
            }
            const QString where = u"%1: value at %2..%3 (%4 high), emblem at %5..%6"_s.arg(picture->objectName())
                                      .arg(value.left())
                                      .arg(value.right())
                                      .arg(value.height())
                                      .arg(emblem.left())
                                      .arg(emblem.right());
            // Ink in the outermost row or column would mean that a digit runs into the edge, so
            // one pixel must stay free all round.
            QVERIFY2(whole.adjusted(1, 1, -1, -1).contains(value), qPrintable(where));
            QVERIFY2(value.height() >= 7, qPrintable(where));
            // As wide as the value drawn plainly in type of the same height: no digit cut off at an edge.
            const qint64 cents = picture->objectName().remove(u"denomination"_s).remove(u"Picture"_s).toLongLong();
            QFont bold = type;
            bold.setBold(true);
            QSize plain;
            // Enlarges plain bold text from 6 pixels until its ink is as tall as the value in the
            // picture, stopping at 40. A default QSize has height -1, so at least one size is
            // measured.
            for (int size = 6; size <= 40 && plain.height() < value.height(); ++size) {
                bold.setPixelSize(size);
                plain = plainInkSize(ShownText{.text = till_screen::denominationLabel(cents),
                                               .area = {},
                                               .font = bold,
                                               .wrapWidth = 0,
                                               .where = {}});
            }
            // At equal height a value with a digit cut off is narrower than the plain text. Two
            // pixels are allowed for differences in drawing.
            QVERIFY2(value.width() >= plain.width() - 2,
                     qPrintable(where + u", drawn plainly %1×%2"_s.arg(plain.width()).arg(plain.height())));
        }
    }

    void annulationSendsTheNumberAsTyped()
    {
        PosPaymentRig rig;
        QVERIFY(rig.signIn());
        AnnulationDialog dialog(*rig.bloc);
        dialog.show();
        QSignalSpy finished(&dialog, &AnnulationDialog::finished);
        // Nothing has been typed: the dialog neither refuses the empty number nor replaces it, but
        // finishes and passes it on.
        tillDialogClick(&dialog, u"annulateButton"_s);
        QCOMPARE(finished.size(), 1);
        QTRY_COMPARE(rig.count(u"getReceipt "_s), 1); // an empty number, as typed
    }

    void rangeDialogIncludesTheEndDay()
    {
        PosPaymentRig rig;
        auto cash = std::make_shared<TillRangeCashRegister>(*rig.script);
        // The replacement takes over the till and session the rig had prepared, so that signing in
        // meets the same till as in the other tests.
        cash->till = rig.cash->till;
        cash->session = rig.cash->session;
        rig.cash = cash;
        QVERIFY(rig.signIn());
        auto pickers = std::make_shared<ScriptedDateTimePickers>();
        // A fixed moment keeps the expected dates independent of the clock and of the month in
        // which the test runs.
        const QDateTime now(QDate(2025, 3, 17), QTime(10, 30));
        {
            // Left untouched, the range runs from the first of the month to now. The dialog is
            // gone before the request is awaited, so the printing must not depend on it.
            PrintMultipleReceipts dialog(*rig.bloc, pickers, now);
            QCOMPARE(dialog.findChild<QLabel *>(u"startLabel"_s)->text(), u"01.03.2025"_s);
            QCOMPARE(dialog.findChild<QLabel *>(u"endLabel"_s)->text(), u"17.03.2025"_s);
            tillDialogClick(&dialog, u"printButton"_s);
        }
        QTRY_COMPARE(cash->ranges.size(), 1);
        QCOMPARE(cash->ranges.at(0).first, QDateTime(QDate(2025, 3, 1), QTime(0, 0)));
        // An untouched end stays at the given moment, 10:30, and is not stretched to the end of
        // the day.
        QCOMPARE(cash->ranges.at(0).second, now);

        PrintMultipleReceipts dialog(*rig.bloc, pickers, now);
        QSignalSpy finished(&dialog, &PrintMultipleReceipts::finished);
        // The scripted pickers answer from this queue, so the date has to be queued before the
        // picker is opened.
        pickers->dates.enqueue(QDate(2025, 3, 20));
        dialog.range()->pickEnd();
        QTRY_COMPARE(dialog.findChild<QLabel *>(u"endLabel"_s)->text(), u"20.03.2025"_s);
        // Puts the start on the 21st, one day after the end on the 20th, to provoke the refusal.
        pickers->dates.enqueue(QDate(2025, 3, 21));
        dialog.range()->pickStart();
        QTRY_COMPARE(dialog.findChild<QLabel *>(u"startLabel"_s)->text(), u"21.03.2025"_s);
        tillDialogClick(&dialog, u"printButton"_s);
        QCOMPARE(finished.size(), 0); // a start after the end is refused
        // This dialog is never shown, so isVisible would be false in any case; isVisibleTo asks
        // whether the label would appear together with it.
        QVERIFY(dialog.findChild<QLabel *>(u"rangeErrorLabel"_s)->isVisibleTo(&dialog));
        pickers->dates.enqueue(QDate(2025, 3, 20));
        dialog.range()->pickStart();
        QTRY_COMPARE(dialog.findChild<QLabel *>(u"startLabel"_s)->text(), u"20.03.2025"_s);
        tillDialogClick(&dialog, u"printButton"_s);
        QCOMPARE(finished.size(), 1);
        QTRY_COMPARE(cash->ranges.size(), 2);
        // Start and end on the same day are allowed and cover all of it, from midnight to its last
        // millisecond. Had the refused click sent a request, this entry would start on the 21st.
        QCOMPARE(cash->ranges.at(1).first, QDateTime(QDate(2025, 3, 20), QTime(0, 0)));
        QCOMPARE(cash->ranges.at(1).second, QDateTime(QDate(2025, 3, 20), QTime(23, 59, 59, 999)));
    }

    void exportDialogListsAndStaysOpen()
    {
        PosPaymentRig rig;
        QVERIFY(rig.signIn());
        DsfinvkExport odd;
        odd.exportId = u"e-9"_s;
        // The rig's cash register lists just this one export, so the single status label and
        // download button found below belong to it.
        odd.createdAt = QDateTime(QDate(2025, 3, 1), QTime(14, 3, 22));
        odd.status = u"CANCELLED"_s;
        rig.cash->exports = {odd};
        DsfinVkExportDialog dialog(*rig.bloc, std::make_shared<ScriptedDateTimePickers>(),
                                   QDateTime(QDate(2025, 3, 17), QTime(10, 30)));
        dialog.show();
        QSignalSpy finished(&dialog, &DsfinVkExportDialog::finished);
        // Starting an export also asks for the list, and the dialog stays open to show it.
        tillDialogClick(&dialog, u"startExportButton"_s);
        QTRY_COMPARE(rig.count(u"listDsfinvkExports"_s), 1);
        QTRY_COMPARE(dialog.findChildren<QLabel *>(u"exportStatusLabel"_s).size(), 1);
        // A cancelled export is shown to the worker as failed.
        QCOMPARE(dialog.findChild<QLabel *>(u"exportStatusLabel"_s)->text(), u"Export fehlgeschlagen"_s);
        QCOMPARE(finished.size(), 0);
        // The download button works for the failed export too, and the request names the export by
        // its id.
        QTest::mouseClick(dialog.findChild<QToolButton *>(u"downloadButton"_s), Qt::LeftButton);
        QTRY_COMPARE(rig.count(u"downloadDsfinvkExport e-9"_s), 1);
    }
};

MORVANTIS_TEST(TillDialogsTest)
#include "till_dialogs_test.moc"
