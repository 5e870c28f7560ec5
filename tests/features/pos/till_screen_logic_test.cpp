// The till screens' arithmetic and key handling without widgets: scanner bursts, the price display,
// availability, change, split shares and the drawer count.

#include <limits>

#include <QTest>

#include "features/pos/blocs/till_screen_logic.h"
#include "support/test_main.h"

using namespace pos::till_screen;
using namespace Qt::StringLiterals;

namespace {

// "k" keys: a digit, "-", "<" (Backspace), "\n" (Enter), a letter; each with the gap before it in ms.
QStringList tillScannerRun(const QString &keys, const QList<int> &gaps)
{
    // One buffer takes the whole run, because a burst is built up over several keys and a fresh
    // buffer for each key could never complete a scan.
    ScannerKeyBuffer buffer;
    // The clock is a plain value handed to keyDown, so the gaps are exact and no test has to wait.
    QDateTime now(QDate(2025, 3, 17), QTime(10, 0));
    QStringList sent;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // The gap at index i comes before key i, and a missing entry counts as 20 ms. An empty
        // list therefore means a fast, even run.
        now = now.addMSecs(gaps.value(i, 20));
        const QChar key = keys.at(i);
        ScannerKeyBuffer::Outcome outcome;
        if (key.isDigit())
            outcome = buffer.keyDown(ScannerKeyBuffer::Key::digit, QString(key), QString(key), now);
        else if (key == u'-')
            outcome = buffer.keyDown(ScannerKeyBuffer::Key::minus, {}, QStringLiteral("-"), now);
        else if (key == u'<')
            outcome = buffer.keyDown(ScannerKeyBuffer::Key::backspace, {}, {}, now);
        else if (key == u'\n')
            outcome = buffer.keyDown(ScannerKeyBuffer::Key::enter, {}, QStringLiteral("\r"), now);
        else
            outcome = buffer.keyDown(ScannerKeyBuffer::Key::other, {}, QString(key), now);
        // One key can yield a scan, a numpad key or nothing. The "scan " prefix keeps a scanned
        // code apart from typed keys in the one list, which also records their order.
        if (outcome.scannedCode)
            sent << QStringLiteral("scan ") + *outcome.scannedCode;
        if (outcome.numpadKey)
            sent << *outcome.numpadKey;
    }
    return sent;
}

} // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name with _data first to
// fill its rows. Q_OBJECT in a .cpp file needs the generated .moc included at the end, or the
// class does not link.
class TillScreenLogicTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void scannerBurstsBecomeScans_data()
    {
        QTest::addColumn<QString>("keys");
        // Row values must have exactly the column's type, since Qt Test checks it at run time.
        // Hence the spelled-out QList<int>{}, and the int(...), qint64(...) and
        // std::optional<...>(...) in the tables below.
        QTest::addColumn<QList<int>>("gaps");
        QTest::addColumn<QStringList>("sent");
        // Digits go to the numpad at once, before it is known whether a scan is under way. Three
        // characters are too few for one, so Enter falls back to "save".
        QTest::newRow("three digits and Enter are typed")
            << QStringLiteral("123\n") << QList<int>{} << QStringList{u"1"_s, u"2"_s, u"3"_s, u"save"_s};
        // The five digits have already reached the numpad when Enter turns them into a scan. The
        // scan replaces only the "save", so whoever handles it must reckon with the digits typed
        // before.
        QTest::newRow("five fast digits and Enter are a scan")
            << QStringLiteral("40123\n") << QList<int>{}
            << QStringList{u"4"_s, u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"scan 40123"_s};
        // The sixth gap belongs to Enter, the sixth key. The digits themselves came fast enough,
        // but the burst is gone by the time Enter arrives.
        QTest::newRow("a pause of 150 ms before Enter empties the burst")
            << QStringLiteral("40123\n") << QList<int>{20, 20, 20, 20, 20, 150}
            << QStringList{u"4"_s, u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"save"_s};
        // The limit is inclusive and holds between neighbouring keys, not for the whole burst:
        // from the first digit to Enter this run takes 500 ms and is still a scan.
        QTest::newRow("exactly 100 ms keeps the burst")
            << QStringLiteral("40123\n") << QList<int>{100, 100, 100, 100, 100, 100}
            << QStringList{u"4"_s, u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"scan 40123"_s};
        // B and D join the code but are no numpad keys, so nothing is sent for them, while the
        // minus and the digits are sent as usual.
        QTest::newRow("an upper-case code is scanned in lower case")
            << QStringLiteral("BD-0042\n") << QList<int>{}
            << QStringList{u"-"_s, u"0"_s, u"0"_s, u"4"_s, u"2"_s, u"scan bd-0042"_s};
        // Only 23 follows the Backspace, too short for a scan, so Enter saves. Backspace still
        // does its normal work and sends "remove".
        QTest::newRow("Backspace in a burst empties it")
            << QStringLiteral("401<23\n") << QList<int>{}
            << QStringList{u"4"_s, u"0"_s, u"1"_s, u"remove"_s, u"2"_s, u"3"_s, u"save"_s};
    }
    void scannerBurstsBecomeScans()
    {
        QFETCH(QString, keys);
        QFETCH(QList<int>, gaps);
        QFETCH(QStringList, sent);
        QCOMPARE(tillScannerRun(keys, gaps), sent);
    }

    void priceDisplay_data()
    {
        // The entry is a string of cents as typed, with an optional leading minus. The last two
        // digits stand after the comma, so 5 shows as 0,05 € and 123456 as 1234,56 €, without a
        // thousands separator.
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<std::optional<double>>("euros");
        QTest::newRow("empty") << QString() << u"0,00 €"_s << std::optional<double>(0.0);
        QTest::newRow("5") << u"5"_s << u"0,05 €"_s << std::optional<double>(0.05);
        QTest::newRow("0012") << u"0012"_s << u"0,12 €"_s << std::optional<double>(0.12);
        QTest::newRow("123456") << u"123456"_s << u"1234,56 €"_s << std::optional<double>(1234.56);
        // A minus typed before any digit is a valid start of an entry and must show its sign. -0.0
        // equals 0.0 in a comparison, so it is the shown text that pins the sign here.
        QTest::newRow("lone minus") << u"-"_s << u"-0,00 €"_s << std::optional<double>(-0.0);
        QTest::newRow("-0012") << u"-0012"_s << u"-0,12 €"_s << std::optional<double>(-0.12);
        QTest::newRow("-1234") << u"-1234"_s << u"-12,34 €"_s << std::optional<double>(-12.34);
        QTest::newRow("not a number") << u"12a"_s << u"12a,"_s << std::optional<double>();
    }
    void priceDisplay()
    {
        QFETCH(QString, price);
        QFETCH(QString, shown);
        QFETCH(std::optional<double>, euros);
        // The display is compared only for rows that hold an amount. The doubles inside the
        // optionals are compared with ==, without the tolerance QCOMPARE has for plain doubles, so
        // priceOfEntry must hit the nearest double exactly.
        if (euros)
            QCOMPARE(renderPrice(price), shown);
        // An entry that is no amount is refused, never read as 0.
        QCOMPARE(priceOfEntry(price), euros);
    }

    void paymentEntriesInCents()
    {
        // entryCents has no way to refuse: empty, unreadable and oversized entries all come back
        // as 0. Where those cases must be told apart, readEntry and priceOfEntry do it.
        QCOMPARE(entryCents(QString()), 0);
        QCOMPARE(entryCents(u"2000"_s), 2000);
        QCOMPARE(entryCents(u"12x"_s), 0);
        QCOMPARE(entryCents(u"99999999999999999999999"_s), 0); // beyond 64 bits counts 0
    }

    // Entries and chips of the payment dialogs stop at 999.999,99 €: the digit or chip that would pass
    // it is refused (none), so no entry is ever shown as one amount and booked as another.
    void paymentEntriesStopAtTheLimit_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("key"); // a digit, or "+<euros>" for a chip
        QTest::addColumn<std::optional<QString>>("result");
        // 9999999 with a 9 appended is 99999999 cents, exactly the limit, which is still allowed.
        QTest::newRow("a digit up to the limit") << u"9999999"_s << u"9"_s << std::optional<QString>(u"99999999"_s);
        QTest::newRow("a digit beyond it") << u"99999999"_s << u"0"_s << std::optional<QString>();
        // The limit goes by value, not by length: eleven zeros and a 1 make twelve characters but
        // only one cent. The zeros stay in the entry.
        QTest::newRow("leading zeros count nothing")
            << u"00000000000"_s << u"1"_s << std::optional<QString>(u"000000000001"_s);
        // This entry does not fit 64 bits, and entryCents would read it as 0. A limit check
        // resting on that value alone would let the digit through.
        QTest::newRow("a digit after 23 digits") << u"99999999999999999999999"_s << u"9"_s << std::optional<QString>();
        // A chip is worth whole euros, so +100 adds 10000 cents: 99989999 + 10000 = 99999999, just
        // the limit. In the next row 99990000 + 10000 = 100000000 is one cent too many.
        QTest::newRow("a chip up to the limit") << u"99989999"_s << u"+100"_s << std::optional<QString>(u"99999999"_s);
        QTest::newRow("a chip beyond it") << u"99990000"_s << u"+100"_s << std::optional<QString>();
        // An empty entry counts as 0 for a chip, and the result is again an entry in cents: 5
        // euros become 500.
        QTest::newRow("a chip on nothing") << QString() << u"+5"_s << std::optional<QString>(u"500"_s);
    }
    void paymentEntriesStopAtTheLimit()
    {
        QFETCH(QString, entry);
        QFETCH(QString, key);
        QFETCH(std::optional<QString>, result);
        // The plus sign only selects the function under test. mid(1) cuts it off, so
        // entryPlusEuros gets the bare number of euros.
        const std::optional<QString> next =
            key.startsWith(u'+') ? entryPlusEuros(entry, key.mid(1).toLongLong()) : appendedEntry(entry, key);
        QCOMPARE(next, result);
    }

    void priceEntriesAgainstTheLimit_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<int>("reading");
        QTest::addColumn<std::optional<double>>("euros");
        // Empty has a reading of its own but still gives a price of 0.0. Only beyondLimit and
        // notAnAmount lead to no price in this table.
        QTest::newRow("empty") << QString() << int(EntryReading::zero) << std::optional<double>(0.0);
        QTest::newRow("the limit") << u"99999999"_s << int(EntryReading::amount) << std::optional<double>(999999.99);
        QTest::newRow("minus the limit") << u"-99999999"_s << int(EntryReading::amount)
                                         << std::optional<double>(-999999.99);
        QTest::newRow("one cent above") << u"100000000"_s << int(EntryReading::beyondLimit) << std::optional<double>();
        // 18 digits is where a double no longer tells shown from booked.
        QTest::newRow("18 digits") << u"999999999999999999"_s << int(EntryReading::beyondLimit)
                                   << std::optional<double>();
        // Too long for 64 bits, yet it must be reported as beyond the limit and not as unreadable,
        // although a plain number conversion fails for it just as it does for letters.
        QTest::newRow("23 digits") << u"99999999999999999999999"_s << int(EntryReading::beyondLimit)
                                   << std::optional<double>();
        QTest::newRow("letters") << u"12a"_s << int(EntryReading::notAnAmount) << std::optional<double>();
        // These are Arabic-Indic digits, for which QChar::isDigit returns true. The entry must
        // accept only 0 to 9, so a check by isDigit alone would fail this row.
        QTest::newRow("other digits") << u"١٢"_s << int(EntryReading::notAnAmount) << std::optional<double>();
    }
    void priceEntriesAgainstTheLimit()
    {
        QFETCH(QString, price);
        QFETCH(int, reading);
        QFETCH(std::optional<double>, euros);
        QCOMPARE(int(readEntry(price)), reading);
        QCOMPARE(priceOfEntry(price), euros);
    }

    // Sums and differences at the ends of 64 bits refuse (none) instead of wrapping.
    void paymentArithmeticNeverWraps_data()
    {
        constexpr qint64 most = std::numeric_limits<qint64>::max();
        constexpr qint64 least = std::numeric_limits<qint64>::min();
        // The operation decides what a, b and c mean: amount and given for change; total, cash and
        // card for split; the two arguments in order for fill and booked. Only split uses c.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<qint64>("a");
        QTest::addColumn<qint64>("b");
        QTest::addColumn<qint64>("c");
        QTest::addColumn<std::optional<qint64>>("result");
        // most - 1 lies far above the payment limit and is still returned. These functions refuse
        // only what 64 bits cannot hold; the limit is checked elsewhere, as in splitRefusal.
        QTest::newRow("change of a sale")
            << u"change"_s << qint64(1) << most << qint64(0) << std::optional<qint64>(most - 1);
        QTest::newRow("change given far below")
            << u"change"_s << qint64(1) << least << qint64(0) << std::optional<qint64>();
        // For a pay-out the negative amount has to be negated, and the least 64-bit number has no
        // positive counterpart.
        QTest::newRow("pay-out of the least")
            << u"change"_s << least << qint64(0) << qint64(0) << std::optional<qint64>();
        // Cash and card together already exceed 64 bits, though the total is 0.
        QTest::newRow("split cash and card beyond")
            << u"split"_s << qint64(0) << most << qint64(2) << std::optional<qint64>();
        QTest::newRow("split of the least") << u"split"_s << least << qint64(1) << qint64(0) << std::optional<qint64>();
        // 99999999 - 99999999 - 99999999 = -99999999: a negative remainder means more was entered
        // than is due, and it is a valid result.
        QTest::newRow("split at the limit") << u"split"_s << qint64(99999999) << qint64(99999999) << qint64(99999999)
                                            << std::optional<qint64>(-99999999);
        QTest::newRow("fill against the least") << u"fill"_s << most << least << qint64(0) << std::optional<qint64>();
        QTest::newRow("booked cash beyond")
            << u"booked"_s << least << qint64(1) << qint64(0) << std::optional<qint64>();
    }
    void paymentArithmeticNeverWraps()
    {
        QFETCH(QString, operation);
        QFETCH(qint64, a);
        QFETCH(qint64, b);
        QFETCH(qint64, c);
        QFETCH(std::optional<qint64>, result);
        if (operation == u"change")
            QCOMPARE(cashChangeCents(a, b), result);
        else if (operation == u"split")
            QCOMPARE(splitRemainingCents(a, b, c), result);
        else if (operation == u"fill")
            QCOMPARE(fillRemainingCents(a, b), result);
        else
            QCOMPARE(splitCashBookedCents(a, b), result);
    }

    void extremeSplitsAreRefused()
    {
        constexpr qint64 most = std::numeric_limits<qint64>::max();
        // Added with wrapping, the two shares would come to -2 and look like an uncovered total.
        // The refusal has to name the limit instead.
        QCOMPARE(int(splitRefusal(1000, most, most)), int(SplitRefusal::beyondLimit));
        // Cash above the total is normally just change, so the limit must be checked on the share
        // itself, whatever the total.
        QCOMPARE(int(splitRefusal(1000, 100000000, 0)), int(SplitRefusal::beyondLimit));
        QCOMPARE(int(splitRefusal(99999999, 0, 99999999)), int(SplitRefusal::none));
        // Where the change cannot be computed, the payment cannot be confirmed either. The next
        // line shows that a pay-out at the limit still can.
        QVERIFY(!cashConfirmable(std::numeric_limits<qint64>::min(), 0));
        QVERIFY(cashConfirmable(-99999999, 99999999));
    }

    void availabilityCountsTheCartByPartNumber()
    {
        Part part;
        part.partNumber = u"100200300"_s;
        part.name = u"Akku"_s;
        part.availableCount = 3;
        part.warnAt = 5;
        ReceiptPosition same;
        same.name = u"Akku"_s;
        same.quantity = 1;
        same.part = part;
        ReceiptPosition half = same;
        half.quantity = 1.5;
        // Same name but another part number: if this line counted, the cart would hold 3.5 pieces
        // and availability would drop to 0.
        ReceiptPosition otherProductSameName = same;
        Part other = part;
        other.partNumber = u"999"_s;
        otherProductSameName.part = other;
        // A line entered by hand carries no part, so there is no part number to match and the
        // equal name must not count.
        ReceiptPosition freeLineSameName;
        freeLineSameName.name = u"Akku"_s;
        freeLineSameName.quantity = 1;
        const QList<ReceiptPosition> cart{same, half, otherProductSameName, freeLineSameName};
        QCOMPARE(partAvailability(part, cart, false), 1); // 3 − int(2.5)
        QCOMPARE(partAvailability(part, cart, true), 3);  // an annulation gives pieces back
    }

    void availabilityColours_data()
    {
        QTest::addColumn<int>("available");
        QTest::addColumn<int>("level");
        // The table is read against warnAt = 5, set in the test below. The threshold itself
        // already counts as low, so 5 is low and 6 is plenty.
        QTest::newRow("above warn-at") << 6 << int(AvailabilityLevel::plenty);
        QTest::newRow("at warn-at") << 5 << int(AvailabilityLevel::low);
        QTest::newRow("one") << 1 << int(AvailabilityLevel::low);
        QTest::newRow("none") << 0 << int(AvailabilityLevel::none);
    }
    void availabilityColours()
    {
        QFETCH(int, available);
        QFETCH(int, level);
        Part part;
        part.warnAt = 5;
        // The level follows the count passed in, not the part's own availableCount, so the caller
        // can hand over what partAvailability leaves after the cart.
        QCOMPARE(int(availabilityLevel(part, available)), level);
    }

    void cashChange_data()
    {
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<qint64>("given");
        QTest::addColumn<qint64>("change");
        QTest::addColumn<bool>("confirmable");
        // For a sale the change is given minus amount, and a negative value is what is still
        // missing: 0 - 1250 = -1250.
        QTest::newRow("sale, nothing given") << qint64(1250) << qint64(0) << qint64(-1250) << false;
        QTest::newRow("sale, 20 given") << qint64(1250) << qint64(2000) << qint64(750) << true;
        QTest::newRow("sale, 10 given is short") << qint64(1250) << qint64(1000) << qint64(-250) << false;
        QTest::newRow("sale, exact") << qint64(1250) << qint64(1250) << qint64(0) << true;
        // For a pay-out the value is what remains to be handed out, 2000 - 0 = 2000. It is
        // positive and still not confirmable, so the sign of the change alone cannot decide; the
        // sign of the amount matters too.
        QTest::newRow("pay-out, nothing paid") << qint64(-2000) << qint64(0) << qint64(2000) << false;
        QTest::newRow("pay-out, paid") << qint64(-2000) << qint64(2000) << qint64(0) << true;
    }
    void cashChange()
    {
        QFETCH(qint64, amount);
        QFETCH(qint64, given);
        QFETCH(qint64, change);
        QFETCH(bool, confirmable);
        QCOMPARE(cashChangeCents(amount, given), std::optional<qint64>(change));
        QCOMPARE(cashConfirmable(amount, given), confirmable);
    }

    void splitShares_data()
    {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("cash");
        QTest::addColumn<qint64>("card");
        QTest::addColumn<int>("refusal");
        QTest::newRow("21 cents cash and 2 card cover 23")
            << qint64(23) << qint64(21) << qint64(2) << int(SplitRefusal::none);
        QTest::newRow("5 of 10 does not cover")
            << qint64(1000) << qint64(500) << qint64(0) << int(SplitRefusal::notCovered);
        QTest::newRow("cash beyond the total is change")
            << qint64(1000) << qint64(2000) << qint64(0) << int(SplitRefusal::none);
        // A card payment gives no change, so a card share above the total is refused even though
        // it covers the total.
        QTest::newRow("card beyond the total is refused")
            << qint64(1000) << qint64(0) << qint64(2000) << int(SplitRefusal::cardAboveTotal);
        QTest::newRow("nothing of nothing") << qint64(0) << qint64(0) << qint64(0) << int(SplitRefusal::none);
    }
    void splitShares()
    {
        QFETCH(qint64, total);
        QFETCH(qint64, cash);
        QFETCH(qint64, card);
        QFETCH(int, refusal);
        QCOMPARE(int(splitRefusal(total, cash, card)), refusal);
    }

    void splitFillAndBookedCash()
    {
        QCOMPARE(fillRemainingCents(23, 21), std::optional<qint64>(2));
        // 1000 - 2500 is negative, and the fill stops at 0 so that it never proposes a negative
        // share.
        QCOMPARE(fillRemainingCents(1000, 2500), std::optional<qint64>(0));
        // 20 handed over for 10: 10 booked, 10 change
        QCOMPARE(splitCashBookedCents(1000, 0), std::optional<qint64>(1000));
        // Booked cash is the total less the card share, 2300 - 200 = 2100. The cash handed over is
        // no argument, because anything above this is change and does not stay in the drawer.
        QCOMPARE(splitCashBookedCents(2300, 200), std::optional<qint64>(2100));
    }

    void drawerCountInWholeCents()
    {
        // The counts run parallel to denominationCents, one text per denomination at the same
        // index. A new or moved denomination shifts the indexes used below.
        QList<QString> counts(denominationCents().size());
        QCOMPARE(countedCents(counts), 0);
        counts[11] = u"3"_s; // three coins of 0.10
        QCOMPARE(countedCents(counts), 30);
        // Index 3 adds 2 × 5000 = 10000 cents to the 30 already counted, hence 10030.
        counts[3] = u"2"_s; // two notes of 50
        QCOMPARE(countedCents(counts), 10030);
        counts[0] = u"99999999999999999999"_s; // unreadable counts 0
        QCOMPARE(countedCents(counts), 10030);
        // This is the largest 64-bit number: it parses, but adding it to the sum would overflow.
        // Only this field drops to 0, and the other counts stay.
        counts[0] = u"9223372036854775807"_s; // too large to add up counts 0
        QCOMPARE(countedCents(counts), 10030);
        QCOMPARE(denominationLabel(50000), u"500 €"_s);
        QCOMPARE(denominationLabel(5), u"5 ct"_s);
    }

    void differenceReason()
    {
        // The difference is in euros. Half a cent is taken as rounding noise of the doubles, while
        // a full cent in either direction needs a reason.
        QVERIFY(!differenceNeedsReason(0.005));
        QVERIFY(!differenceNeedsReason(-0.005));
        QVERIFY(differenceNeedsReason(0.01));
        QVERIFY(differenceNeedsReason(-1));
    }

    // The line the till adds for a part, from the catalogue tile as from a scan: one piece at the gross
    // consumer price, taxed at the part's rate or 19 % without one, booked under the sold piece.
    void partLines()
    {
        Part part;
        part.name = u"Display"_s;
        part.priceBruttoB2C = 89.9;
        // Without a tax on the part the rate falls back to 19, and without a piece both the
        // reference and the list of pieces stay empty.
        const ReceiptPosition plain = partPosition(part, {}, std::nullopt);
        QCOMPARE(plain.quantity, 1.0);
        QCOMPARE(plain.name, u"Display"_s);
        QCOMPARE(plain.unitPrice, 89.9);
        QCOMPARE(plain.totalPrice, 89.9);
        QCOMPARE(plain.taxRate, 19.0);
        QCOMPARE(plain.referenceDomain, ReferenceDomain::part);
        QCOMPARE(plain.part, std::optional<Part>(part));
        QVERIFY(!plain.reference);
        QVERIFY(plain.individualParts.isEmpty());

        Tax reduced;
        reduced.taxRate = 7;
        part.tax = reduced;
        IndividualPart piece;
        piece.shortId = u"A7K2"_s;
        // The piece is passed twice for two uses: the list records which piece is sold, and its
        // shortId becomes the reference the line is booked under.
        const ReceiptPosition serial = partPosition(part, {piece}, piece.shortId);
        QCOMPARE(serial.taxRate, 7.0);
        QCOMPARE(partTaxRate(part), 7.0);
        QCOMPARE(serial.reference, std::optional<QString>(u"A7K2"_s));
        QCOMPARE(serial.individualParts, QList<IndividualPart>{piece});
    }

    // A bought device is sold as one piece at its projected price, booked under its IMEI with the
    // device it sells; taxed at 19 % only when it was bought from a business (margin scheme otherwise).
    void boughtDeviceLines()
    {
        BoughtDevice device;
        device.boughtDeviceId = u"bd-17"_s;
        device.imei = u"356938035643809"_s;
        device.device.group = u"Smartphone"_s;
        device.device.model = u"X2"_s;
        device.projectedSalePrice = 149;
        const ReceiptPosition line = boughtDevicePosition(device);
        QCOMPARE(line.quantity, 1.0);
        // The expected name is built with the device's own toString, so a change to that format
        // does not break this test; only the prefix is fixed here.
        QCOMPARE(line.name, u"Gebrauchtgerät: "_s + device.device.toString());
        QCOMPARE(line.unitPrice, 149.0);
        QCOMPARE(line.totalPrice, 149.0);
        QCOMPARE(line.taxRate, 0.0);
        QCOMPARE(line.reference, std::optional<QString>(u"356938035643809"_s));
        QCOMPARE(line.referenceDomain, ReferenceDomain::device);
        // QVERIFY leaves the test on failure, so the two lines below never dereference an empty
        // soldDevice.
        QVERIFY(line.soldDevice);
        QCOMPARE(line.soldDevice->boughtDeviceId, u"bd-17"_s);
        QCOMPARE(line.soldDevice->price, 149.0);
        // Only this flag changes between the two calls, so the step from 0 to 19 can come from
        // nothing else.
        device.isB2b = true;
        QCOMPARE(boughtDevicePosition(device).taxRate, 19.0);
    }

    void transactionTimeIsLocal()
    {
        const QDateTime utc(QDate(2026, 3, 5), QTime(13, 7, 9, 120), Qt::UTC);
        // 13:07 UTC becomes 14:07, so the test needs a local zone one hour ahead of UTC on this
        // date, as Central Europe is in winter. The milliseconds are part of the format.
        QCOMPARE(transactionTime(utc), u"2026-03-05 14:07:09.120"_s);
    }
};

MORVANTIS_GUILESS_TEST(TillScreenLogicTest)
#include "till_screen_logic_test.moc"
