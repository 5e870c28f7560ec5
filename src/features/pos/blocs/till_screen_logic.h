#pragma once

#include <optional>

#include <QDateTime>
#include <QList>
#include <QString>

#include "bought_device_repository/models/bought_device.h"
#include "cash_register_repository/models/receipt_position.h"
#include "cash_register_repository/models/split_payment_result.h"
#include "features/pos/blocs/pos_state.h"
#include "features/pos/blocs/zvt_service.h"
#include "part_repository/models/individual_part.h"
#include "part_repository/models/part.h"

namespace pos {

// What the till's screens compute, kept apart from the widgets so that it is tested on its own. Money
// is in whole cents.
namespace till_screen {

// Tells a hand scanner from a person at the keyboard by the gap between key-down events: a scanner
// types every character within 100 ms of the previous one and ends with Enter.
class ScannerKeyBuffer {
public:
    enum class Key { digit, minus, backspace, enter, other };

    struct Outcome {
        std::optional<QString> numpadKey;   // sent as PosNumpadAction
        std::optional<QString> scannedCode; // sent as ScannerInput (then no numpad key)
        bool operator==(const Outcome &) const = default;
    };

    // `digit` is the digit of a digit key (main block or numeric keypad); `text` is the character the
    // event carries. Keys of the numeric keypad other than digits are `other`.
    Outcome keyDown(Key key, const QString &digit, const QString &text, const QDateTime &now);
    QString buffer() const { return m_buffer; }

    static constexpr qint64 maxGapMs = 100;
    static constexpr int minCodeLength = 4;

private:
    QString m_buffer;
    std::optional<QDateTime> m_lastKey;
};

// The numpad entry as an amount: "-0012" shows "-0,12 €", "" shows "0,00 €"; no limit on digits.
QString renderPrice(const QString &price);
// The numpad entry as euros: "1234" is 12.34, "-5" is -0.05; none when it is not a number or beyond
// the till's limit (till_amounts::maxAmountCents).
std::optional<double> priceOfEntry(const QString &price);
// How the numpad entry reads: no amount, within the till's limit, or beyond it.
enum class EntryReading { notAnAmount, zero, amount, beyondLimit };
EntryReading readEntry(const QString &price);
// A payment dialog's entry of digits in cents; 0 when empty, not a whole number or too long.
qint64 entryCents(const QString &digits);
// A payment dialog's entry with `key` (a digit) appended, or with `euros` added (the note chips); none
// when the result would exceed the till's limit, which the dialog then refuses with its message.
std::optional<QString> appendedEntry(const QString &digits, const QString &key);
std::optional<QString> entryPlusEuros(const QString &digits, qint64 euros);
// The digits of `cents`, no leading zeros ("" stays the empty entry only when asked for 0 digits).
QString centsEntry(qint64 cents);

// What of a part is left to sell: its available count less the pieces of it in the cart (counted by
// part number, whole pieces); the cart is not counted during an annulation.
int partAvailability(const Part &part, const QList<ReceiptPosition> &cart, bool annulation);
enum class AvailabilityLevel { plenty, low, none };
AvailabilityLevel availabilityLevel(const Part &part, int available);

// Cash dialog: the change of a sale (given − amount) or, for a pay-out (negative amount), what is still
// to be paid out, −(given + amount); none when that leaves 64 bits. These sums and differences refuse
// instead of wrapping; the dialogs' entries stay within the till's limit, so none never shows there.
std::optional<qint64> cashChangeCents(qint64 amountCents, qint64 givenCents);
// A sale's cash is confirmed only when it covers the amount; a pay-out only when it was paid out.
bool cashConfirmable(qint64 amountCents, qint64 givenCents);

// Split dialog.
std::optional<qint64> splitRemainingCents(qint64 totalCents, qint64 cashCents, qint64 cardCents);
std::optional<qint64> fillRemainingCents(qint64 totalCents, qint64 otherCents);
enum class SplitRefusal { none, notCovered, cardAboveTotal, beyondLimit };
SplitRefusal splitRefusal(qint64 totalCents, qint64 cashCents, qint64 cardCents);

// The cash of a split booked as cash: the total less the card share; what the customer hands over
// beyond it is change.
std::optional<qint64> splitCashBookedCents(qint64 totalCents, qint64 cardCents);

// Daily closing: the denominations in cents, largest first, and the counted total of their counts
// (texts; an unreadable or overlong count counts 0).
const QList<qint64> &denominationCents();
qint64 countedCents(const QList<QString> &counts);
// The label of a denomination: "500 €" ... "1 €", "50 ct" ... "1 ct".
QString denominationLabel(qint64 cents);
// A difference beyond 0.009 € needs a reason.
bool differenceNeedsReason(double difference);

// "2026-03-05 14:07:09.120" in local time.
QString transactionTime(const QDateTime &time);

// A part's tax rate in percent; 19 for a part without one.
double partTaxRate(const Part &part);
// The sale's line for one of `part` at its gross consumer price, with the serial-numbered `pieces` it
// sells and the `reference` it is booked under.
ReceiptPosition partPosition(const Part &part, QList<IndividualPart> pieces, std::optional<QString> reference);
// The sale's line for a bought device at its projected sale price, booked under its IMEI: taxed at 19 %
// when it was bought from a business, else under the margin scheme at 0 %, however it was added.
ReceiptPosition boughtDevicePosition(const BoughtDevice &device);

// What "Tagesabschluss (EC)" tells the cashier: a notice on the page, an error when it did not happen.
struct TerminalDayNotice {
    QString title;
    QString text;
    bool failure = false;
    bool operator==(const TerminalDayNotice &) const = default;
};
// Why the terminal's end-of-day cannot start now (no terminal connected, a card payment still open at
// it); none when it can.
std::optional<TerminalDayNotice> terminalDayRefusal(const std::shared_ptr<ZvtService> &terminal,
                                                    std::optional<ZvtStatus> status);
// How the terminal ended its day.
TerminalDayNotice terminalDayNotice(const ZvtDayClosing &closing);
// The end-of-day did not happen: `reason` as the terminal client or its error code says it (empty: none
// given).
TerminalDayNotice terminalDayFailure(const QString &reason);
// Shown while the terminal closes its day.
inline const QString terminalDayRunning = QStringLiteral("Tagesabschluss am EC-Terminal läuft …");

} // namespace till_screen

} // namespace pos
