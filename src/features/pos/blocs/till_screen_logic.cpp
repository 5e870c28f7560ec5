/*
 * Turns key events, entries typed as cent digits, cart lines and terminal answers into the values
 * and German texts the till shows. The numpad functions share one strict parser, entryValue, which
 * tells an unreadable entry from one beyond the limit, while the payment dialogs read theirs
 * through entryCents, where unreadable text counts as 0. Sums of money run through the checked
 * helpers of till_amounts, so a missing result means a refusal and must not be read as 0.
 * ScannerKeyBuffer keeps state between calls and needs its key events in time order; the free
 * functions work from their arguments alone.
 */
#include "features/pos/blocs/till_screen_logic.h"

#include <cmath>

#include "core/utils/german_number.h"
#include "features/pos/blocs/till_amounts.h"

namespace pos {

namespace till_screen {

// A digit goes to the numpad at once and into the buffer as well, since the first characters of a
// scan look just like typing. Only Enter decides: "4006" within the gaps comes back as
// scannedCode, while "400" ends in "save". The caller has therefore already received the digits of
// a scan as numpad keys by the time the code arrives.
ScannerKeyBuffer::Outcome ScannerKeyBuffer::keyDown(Key key, const QString &digit, const QString &text,
                                                    const QDateTime &now)
{
    // Exactly 100 ms still belongs to the same burst.
    if (m_lastKey && m_lastKey->msecsTo(now) > maxGapMs)
        m_buffer.clear();
    // Set for every key, also those that add nothing to the buffer, so the gap is measured between
    // neighbouring key-downs and not between buffered characters.
    m_lastKey = now;

    Outcome outcome;
    switch (key) {
    case Key::digit:
        outcome.numpadKey = digit;
        break;
    case Key::minus:
        outcome.numpadKey = QStringLiteral("-");
        break;
    case Key::backspace:
        m_buffer.clear();
        outcome.numpadKey = QStringLiteral("remove");
        break;
    case Key::enter:
        // The buffer is emptied on both paths, so a second Enter cannot deliver the same code
        // again. The early return leaves numpadKey unset, which keeps a scan from also triggering
        // "save".
        if (m_buffer.size() >= minCodeLength) {
            outcome.scannedCode = m_buffer;
            m_buffer.clear();
            return outcome;
        }
        m_buffer.clear();
        outcome.numpadKey = QStringLiteral("save");
        break;
    case Key::other:
        break;
    }
    if (key == Key::digit)
        m_buffer += digit;
    // Letters are buffered in lower case, so a code scanned as "AB-12" is reported as "ab-12".
    // Digits in the text are not matched here, otherwise a digit key would be buffered twice.
    const QString lower = text.toLower();
    if (lower.size() == 1 && ((lower.at(0) >= u'a' && lower.at(0) <= u'z') || lower.at(0) == u'-'))
        m_buffer += lower;
    return outcome;
}

// Works on the text alone and never parses it, so length cannot overflow. "5" is padded to "005"
// and shows "0,05 €"; the padding to three digits guarantees one euro digit before the last two.
QString renderPrice(const QString &price)
{
    const bool negative = price.startsWith(u'-');
    QString digits = negative ? price.mid(1) : price;
    while (digits.size() < 3)
        digits.prepend(u'0');
    QString euros = digits.left(digits.size() - 2);
    while (euros.size() > 1 && euros.startsWith(u'0'))
        euros.remove(0, 1);
    return (negative ? QStringLiteral("-") : QString()) + euros + u',' + digits.right(2) + QStringLiteral(" €");
}

namespace {

// The entry's cents, exactly; none when it is no amount, beyondLimit set when it is more digits than
// the limit has.
std::optional<qint64> entryValue(const QString &price, bool *beyondLimit)
{
    *beyondLimit = false;
    const bool negative = price.startsWith(u'-');
    QString digits = negative ? price.mid(1) : price;
    for (const QChar c : std::as_const(digits)) {
        if (c.unicode() < u'0' || c.unicode() > u'9')
            return std::nullopt;
    }
    // Leading zeros go before the digits are counted, so "0000000001234" still reads as 1234 cents
    // and is not refused for its length.
    while (digits.size() > 1 && digits.startsWith(u'0'))
        digits.remove(0, 1);
    // Nine digits hold the limit; more never parse, so no digit count can overflow.
    if (digits.size() > 9) {
        *beyondLimit = true;
        return std::nullopt;
    }
    // An empty entry and a lone "-" both end here as 0, not as unreadable. Nine digits can still
    // exceed the limit, such as 100000000, hence the check that follows.
    const qint64 cents = digits.isEmpty() ? 0 : digits.toLongLong();
    if (!till_amounts::withinLimit(cents)) {
        *beyondLimit = true;
        return std::nullopt;
    }
    return negative ? -cents : cents;
}

} // namespace

std::optional<double> priceOfEntry(const QString &price)
{
    bool beyondLimit = false;
    const std::optional<qint64> cents = entryValue(price, &beyondLimit);
    if (!cents)
        return std::nullopt;
    // "-" and "-0" read as minus zero, as the decimal text "-0.00" does.
    if (*cents == 0 && price.startsWith(u'-'))
        return -0.0;
    return till_amounts::toEuros(*cents);
}

EntryReading readEntry(const QString &price)
{
    bool beyondLimit = false;
    const std::optional<qint64> cents = entryValue(price, &beyondLimit);
    // Must be asked before the missing value: entryValue returns none in both cases, and the flag
    // alone separates them.
    if (beyondLimit)
        return EntryReading::beyondLimit;
    if (!cents)
        return EntryReading::notAnAmount;
    return *cents == 0 ? EntryReading::zero : EntryReading::amount;
}

// Only the limit refuses. The entry comes back as typed, so "0" and "5" give "05", and the parsed
// value is deliberately unused.
std::optional<QString> appendedEntry(const QString &digits, const QString &key)
{
    const QString next = digits + key;
    bool beyondLimit = false;
    entryValue(next, &beyondLimit);
    return beyondLimit ? std::nullopt : std::optional<QString>(next);
}

// "1250" plus 50 euros is 1250 + 5000 and gives "6250". An empty or unreadable entry counts 0, so
// the result is then just the added euros.
std::optional<QString> entryPlusEuros(const QString &digits, qint64 euros)
{
    const std::optional<qint64> sum = till_amounts::addCents(entryCents(digits), euros * 100);
    if (!sum || !till_amounts::withinLimit(*sum))
        return std::nullopt;
    return QString::number(*sum);
}

// A minus sign is no digit, so "-5" gives 0 and the result is never negative.
qint64 entryCents(const QString &digits)
{
    if (digits.isEmpty())
        return 0;
    for (const QChar c : digits) {
        if (!c.isDigit())
            return 0;
    }
    bool ok = false;
    const qint64 cents = digits.toLongLong(&ok);
    return ok ? cents : 0;
}

QString centsEntry(qint64 cents)
{
    return QString::number(cents);
}

int partAvailability(const Part &part, const QList<ReceiptPosition> &cart, bool annulation)
{
    if (annulation)
        return part.availableCount;
    double inCart = 0;
    for (const ReceiptPosition &line : cart) {
        // Names repeat across products; the part number is what tells them apart.
        if (line.part && line.part->partNumber == part.partNumber)
            inCart += line.quantity;
    }
    // The quantities are summed as a double and cut to whole pieces once at the end, so two halves
    // count as one piece. The result can be negative when the cart holds more than is available.
    return part.availableCount - int(inCart);
}

// With warnAt 3, 4 left is plenty, 3 and 1 are low, and 0 or less is none.
AvailabilityLevel availabilityLevel(const Part &part, int available)
{
    if (part.warnAt < available)
        return AvailabilityLevel::plenty;
    if (available < 1)
        return AvailabilityLevel::none;
    return AvailabilityLevel::low;
}

// A sale of 1250 with 2000 given returns 750; a negative result means too little was given. A
// pay-out of -1250 with 1000 handed over leaves -250, returned as 250 still to pay.
std::optional<qint64> cashChangeCents(qint64 amountCents, qint64 givenCents)
{
    using namespace till_amounts;
    if (amountCents >= 0)
        return subtractCents(givenCents, amountCents);
    const std::optional<qint64> left = addCents(givenCents, amountCents);
    return left ? subtractCents(0, *left) : std::nullopt;
}

bool cashConfirmable(qint64 amountCents, qint64 givenCents)
{
    if (amountCents >= 0)
        return givenCents >= amountCents;
    // given ≥ −amount, without negating the amount (−INT64_MIN does not exist).
    const std::optional<qint64> left = till_amounts::addCents(givenCents, amountCents);
    return left && *left >= 0;
}

// Total 5000 with 2000 cash and 2500 by card leaves 500. A negative result is the amount paid
// beyond the total.
std::optional<qint64> splitRemainingCents(qint64 totalCents, qint64 cashCents, qint64 cardCents)
{
    const std::optional<qint64> afterCash = till_amounts::subtractCents(totalCents, cashCents);
    return afterCash ? till_amounts::subtractCents(*afterCash, cardCents) : std::nullopt;
}

std::optional<qint64> fillRemainingCents(qint64 totalCents, qint64 otherCents)
{
    const std::optional<qint64> left = till_amounts::subtractCents(totalCents, otherCents);
    return left ? std::optional<qint64>(std::max<qint64>(0, *left)) : std::nullopt;
}

// The order decides which reason the cashier sees: limit, then shortfall, then card share. For a
// total of 5000, card 4500 and cash 1000 pass with 500 over, while card 5500 alone is refused
// although it covers the total.
SplitRefusal splitRefusal(qint64 totalCents, qint64 cashCents, qint64 cardCents)
{
    const std::optional<qint64> remaining = splitRemainingCents(totalCents, cashCents, cardCents);
    if (!remaining || !till_amounts::withinLimit(cashCents) || !till_amounts::withinLimit(cardCents))
        return SplitRefusal::beyondLimit;
    if (*remaining > 0)
        return SplitRefusal::notCovered;
    // A card is charged exactly; change can only come out of cash.
    if (cardCents > totalCents)
        return SplitRefusal::cardAboveTotal;
    return SplitRefusal::none;
}

// Total 5000 with 3000 by card books 2000 in cash, even if the customer hands over 2500.
std::optional<qint64> splitCashBookedCents(qint64 totalCents, qint64 cardCents)
{
    return till_amounts::subtractCents(totalCents, cardCents);
}

const QList<qint64> &denominationCents()
{
    static const QList<qint64> values{50000, 20000, 10000, 5000, 2000, 1000, 500, 200, 100, 50, 20, 10, 5, 2, 1};
    return values;
}

// Counts are matched to denominationCents by position, so both must keep the same order. {"2", "",
// "3"} is 2 × 50000 + 0 + 3 × 10000 = 130000; missing counts add nothing and surplus ones are
// ignored.
qint64 countedCents(const QList<QString> &counts)
{
    const QList<qint64> &values = denominationCents();
    qint64 total = 0;
    for (qsizetype i = 0; i < counts.size() && i < values.size(); ++i) {
        const qint64 count = entryCents(counts.at(i).trimmed());
        qint64 sum = 0;
        qint64 next = 0;
        // A count too large to add up counts 0, as an unreadable one does.
        if (__builtin_mul_overflow(count, values.at(i), &sum) || __builtin_add_overflow(total, sum, &next))
            continue;
        // Taken over only after both checked operations succeed, so a refused count leaves the
        // earlier sum intact.
        total = next;
    }
    return total;
}

QString denominationLabel(qint64 cents)
{
    if (cents >= 100)
        return QString::number(cents / 100) + QStringLiteral(" €");
    return QString::number(cents) + QStringLiteral(" ct");
}

// The threshold lies just under one cent because a difference of doubles can fall short: 10.01 -
// 10.00 is slightly less than 0.01 and must still need a reason.
bool differenceNeedsReason(double difference)
{
    return std::abs(difference) > 0.009;
}

QString transactionTime(const QDateTime &time)
{
    const QDateTime local = time.toLocalTime();
    return local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

double partTaxRate(const Part &part)
{
    return part.tax ? part.tax->taxRate : 19.0;
}

ReceiptPosition partPosition(const Part &part, QList<IndividualPart> pieces, std::optional<QString> reference)
{
    ReceiptPosition position;
    position.quantity = 1;
    position.name = part.name;
    position.unitPrice = part.priceBruttoB2C;
    position.totalPrice = part.priceBruttoB2C;
    position.taxRate = partTaxRate(part);
    position.reference = std::move(reference);
    position.referenceDomain = ReferenceDomain::part;
    // partAvailability finds the line through this part's number; without it the piece would still
    // count as available.
    position.part = part;
    position.individualParts = std::move(pieces);
    return position;
}

ReceiptPosition boughtDevicePosition(const BoughtDevice &device)
{
    ReceiptPosition position;
    position.quantity = 1;
    position.name = QStringLiteral("Gebrauchtgerät: ") + device.device.toString();
    position.unitPrice = device.projectedSalePrice;
    position.totalPrice = device.projectedSalePrice;
    position.taxRate = device.isB2b ? 19 : 0;
    position.reference = device.imei;
    position.referenceDomain = ReferenceDomain::device;
    SoldDevice sale;
    sale.boughtDeviceId = device.boughtDeviceId;
    sale.price = device.projectedSalePrice;
    position.soldDevice = sale;
    return position;
}

// Trailing full stops are dropped because the sentence adds its own: "Timeout." becomes
// "(Timeout).". With nothing left, the brackets are omitted too.
TerminalDayNotice terminalDayFailure(const QString &why)
{
    QString reason = why.trimmed();
    while (reason.endsWith(u'.'))
        reason.chop(1);
    return {QStringLiteral("Fehler"),
            QStringLiteral("Der Tagesabschluss am EC-Terminal ist fehlgeschlagen") +
                (reason.isEmpty() ? QString() : QStringLiteral(" (") + reason + u')') + u'.',
            true};
}

std::optional<TerminalDayNotice> terminalDayRefusal(const std::shared_ptr<ZvtService> &terminal,
                                                    std::optional<ZvtStatus> status)
{
    // Without a registration the terminal takes no command; after a payment's outcome it is idle again.
    const bool idle = status == ZvtStatus::registered || status == ZvtStatus::paymentSuccessful ||
                      status == ZvtStatus::paymentFailed || status == ZvtStatus::paymentCancelled;
    if (terminal && idle)
        return std::nullopt;
    if (terminal && (status == ZvtStatus::waiting || status == ZvtStatus::paymentUnknown ||
                     status == ZvtStatus::paymentOtherAmount))
        return TerminalDayNotice{QStringLiteral("Fehler"),
                                 QStringLiteral("Am EC-Terminal ist noch eine Kartenzahlung offen. Der Tagesabschluss "
                                                "(EC) ist erst danach möglich."),
                                 true};
    // Reached without a terminal, without a status, or in a status neither idle nor waiting on a
    // payment.
    return TerminalDayNotice{
        QStringLiteral("Fehler"),
        QStringLiteral("Kein EC-Terminal verbunden: Der Tagesabschluss (EC) wurde nicht gestartet."), true};
}

TerminalDayNotice terminalDayNotice(const ZvtDayClosing &closing)
{
    if (closing.refused)
        return {QStringLiteral("Fehler"), QStringLiteral("Das EC-Terminal hat den Tagesabschluss abgelehnt."), true};
    // The error code is shown as two upper-case hex digits, so 10 reads "Fehlercode 0A"; without a
    // code the empty reason drops the brackets.
    if (!closing.completed)
        return terminalDayFailure(
            closing.errorCode ? QStringLiteral("Fehlercode ") +
                                    QStringLiteral("%1").arg(*closing.errorCode, 2, 16, QLatin1Char('0')).toUpper()
                              : QString());
    QString text = QStringLiteral("Der Tagesabschluss am EC-Terminal wurde durchgeführt.");
    if (closing.totalCents)
        text +=
            QStringLiteral(" Umsatz laut Terminal: ") + formatAmount(till_amounts::toEuros(*closing.totalCents)) + u'.';
    return {QStringLiteral("Tagesabschluss (EC)"), text, false};
}

} // namespace till_screen

} // namespace pos
