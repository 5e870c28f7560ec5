/*
 * Lets tests drive the till's screens without opening real dialogs or a backend. A test fills the
 * queues of the scripted dialogs, hands them to tillScreenServices, and afterwards reads `calls`
 * to see which dialogs were asked for, in what order and with what values. The free helpers cover
 * the other side: they type and click in a widget through simulated input, and read back the
 * notices it holds. The queues and hooks belong to the test, so fill them before the step that
 * opens the dialog.
 */
#pragma once

// The till's screens on the paying fakes: a signed-in till (PosPaymentRig), a part repository that
// checks serial numbers, and dialogs that answer with scripted results and record what was asked.

#include <QAbstractButton>
#include <QCoro/QCoroTimer>
#include <QLineEdit>
#include <QQueue>
#include <QStringList>

#include "components/custom_text_field.h"
#include "components/flush_bar.h"
#include "features/pos/pos_payment_rig.h"
#include "features/pos/screens/pos_services.h"
#include "features/pos/screens/till_dialogs.h"

class ScriptedTillDialogs : public pos::TillDialogs {
public:
    // One entry per dialog opened, in opening order. Amounts are written with two decimals, so
    // 12.5 in the cash dialog is recorded as "cash 12.50"; expected texts must match that form
    // exactly.
    QStringList calls;
    // Answers are taken in order, one per opening. An empty queue answers std::nullopt, so queue
    // an explicit std::nullopt only when a later opening must still get a result.
    QQueue<std::optional<double>> cash;
    QQueue<std::optional<pos::CardPaymentResult>> card;
    QQueue<std::optional<pos::SplitPaymentResult>> split;
    QQueue<std::optional<IndividualPart>> serial;
    // Called when the card dialog opens, e.g. to let the terminal answer.
    std::function<void(pos::PosBloc *)> onCardDialog;
    // How long the cash dialog stays open before it answers.
    std::chrono::milliseconds cashDelay{0};

    QCoro::Task<std::optional<double>> showCashPaymentDialog(QWidget *, double amount) override
    {
        // Recorded before the delay, so a test can see that the dialog is open while its answer is
        // still pending.
        calls << QStringLiteral("cash ") + QString::number(amount, 'f', 2);
        // With no delay there is no suspension, and the answer is ready without a turn of the
        // event loop.
        if (cashDelay.count() > 0)
            co_await QCoro::sleepFor(cashDelay);
        // The queue is read after the delay, so a result added while the dialog is open still
        // counts. The empty check is needed because dequeue requires an element.
        co_return cash.isEmpty() ? std::nullopt : cash.dequeue();
    }
    QCoro::Task<std::optional<pos::CardPaymentResult>> showCardPaymentDialog(QWidget *, pos::PosBloc *bloc,
                                                                             double amount) override
    {
        calls << QStringLiteral("card ") + QString::number(amount, 'f', 2);
        // The hook runs before the queue is read, so it may itself add the card result. Calling an
        // unset std::function would throw, hence the check.
        if (onCardDialog)
            onCardDialog(bloc);
        co_return card.isEmpty() ? std::nullopt : card.dequeue();
    }
    QCoro::Task<std::optional<pos::SplitPaymentResult>> showSplitPaymentDialog(QWidget *, double total) override
    {
        calls << QStringLiteral("split ") + QString::number(total, 'f', 2);
        co_return split.isEmpty() ? std::nullopt : split.dequeue();
    }
    QCoro::Task<void> showPositionNameDialog(QWidget *, pos::PosBloc *) override
    {
        calls << QStringLiteral("name");
        co_return;
    }
    QCoro::Task<void> showPositionPriceDialog(QWidget *, pos::PosBloc *, ReceiptPosition position) override
    {
        calls << QStringLiteral("price ") + position.name;
        co_return;
    }
    QCoro::Task<void> showPositionQuantityDialog(QWidget *, pos::PosBloc *, ReceiptPosition position) override
    {
        calls << QStringLiteral("quantity ") + position.name;
        co_return;
    }
    QCoro::Task<std::optional<IndividualPart>> showReceiptPositionPositionSerialDialog(QWidget *, pos::PosBloc *,
                                                                                       Part part) override
    {
        calls << QStringLiteral("serial ") + part.partNumber;
        co_return serial.isEmpty() ? std::nullopt : serial.dequeue();
    }
    QCoro::Task<void> showCashDrawerOpeningDialog(QWidget *, pos::PosBloc *, double amount) override
    {
        calls << QStringLiteral("opening ") + QString::number(amount, 'f', 2);
        co_return;
    }
    QCoro::Task<void> showDrawerEventDialog(QWidget *, pos::PosBloc *, pos::PosUser user) override
    {
        calls << QStringLiteral("drawer ") + user.fullName();
        co_return;
    }
    QCoro::Task<std::optional<pos::DailyClosingResult>>
    showDailyClosingDialog(QWidget *, pos::PosBloc *, double opening, double expected, pos::PosUser) override
    {
        // Chained arg calls fill %1 and then %2: an opening of 100 and an expected 250.5 are
        // recorded as "closing 100.00 250.50".
        calls << QStringLiteral("closing %1 %2").arg(opening, 0, 'f', 2).arg(expected, 0, 'f', 2);
        // No queue feeds this dialog, so a daily closing started through these dialogs gets no
        // result.
        co_return std::nullopt;
    }
    QCoro::Task<void> showAnnulationEventDialog(QWidget *, pos::PosBloc *) override
    {
        calls << QStringLiteral("annulation");
        co_return;
    }
    QCoro::Task<void> showPrintMultipleReceiptsDialog(QWidget *, pos::PosBloc *) override
    {
        calls << QStringLiteral("range");
        co_return;
    }
    QCoro::Task<void> showDsfinVkExportDialog(QWidget *, pos::PosBloc *) override
    {
        calls << QStringLiteral("export");
        co_return;
    }
    // Answers no.
    QCoro::Task<bool> showPayoutConfirmation(QWidget *, double payout, double expectedCash) override
    {
        calls << QStringLiteral("payout %1 of %2").arg(payout, 0, 'f', 2).arg(expectedCash, 0, 'f', 2);
        co_return false;
    }
};

// Parts whose serial numbers the backend checks: a piece is valid for its part while unused.
class FakeSerialPartRepository : public FakePayingPartRepository {
public:
    explicit FakeSerialPartRepository(CallScript &script)
        : FakePayingPartRepository(script)
    {
    }

    // A piece needs an entry in both maps. With `serials` alone it is rejected, because the
    // missing part number reads as an empty string.
    QMap<QString, IndividualPart> serials; // by short id, with their part number in `partNumbers`
    QMap<QString, QString> partNumbers;
    QStringList checks;

    QCoro::Task<std::optional<IndividualPart>> validateIndividualPartId(QString partNumber, QString shortId) override
    {
        // Noted before the verdict, so rejected ids appear here too, as "number id".
        checks << partNumber + u' ' + shortId;
        // A known piece is still refused when it belongs to a different part. Removing its entry
        // from `serials` makes the next check fail, which is how a test can play a used piece.
        if (!serials.contains(shortId) || partNumbers.value(shortId) != partNumber)
            co_return std::nullopt;
        co_return serials.value(shortId);
    }
};

inline Part tillScreenPart(const QString &number, const QString &name, double price, int available, int warnAt = 3)
{
    Part part;
    part.partNumber = number;
    part.name = name;
    part.priceBruttoB2C = price;
    part.availableCount = available;
    part.warnAt = warnAt;
    return part;
}

inline pos::PosScreenServices tillScreenServices(std::shared_ptr<pos::TillDialogs> dialogs)
{
    // Fields not set here keep the defaults of PosScreenServices.
    pos::PosScreenServices services;
    services.dialogs = std::move(dialogs);
    // The lambda captures nothing, so it may outlive this function.
    services.user = [] {
        return pos::PosUser{QStringLiteral("Lena"), QStringLiteral("Berger")};
    };
    return services;
}

// Types `text` into the field named `field` of `dialog` as a user does, over what it held.
inline void tillDialogType(QWidget *dialog, const QString &field, const QString &text)
{
    auto *input = dialog->findChild<CustomTextField *>(field);
    // On failure QVERIFY2 returns from this helper alone; the calling test goes on with the
    // failure recorded.
    QVERIFY2(input, qPrintable(field));
    auto *edit = qobject_cast<QLineEdit *>(input->inputWidget());
    // Backspace then deletes the whole old text. Without the selection it would remove one
    // character and the new text would join the rest.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace); // typed, so the field reports the change
    QTest::keyClicks(edit, text);
}

inline void tillDialogClick(QWidget *dialog, const QString &button)
{
    auto *found = dialog->findChild<QAbstractButton *>(button);
    QVERIFY2(found, qPrintable(button));
    // The click is delivered as mouse events rather than by calling a slot, so a disabled button
    // does not react.
    QTest::mouseClick(found, Qt::LeftButton);
}

// The notices shown in `window`, as "title: message".
inline QStringList tillPageBars(QWidget *window)
{
    QStringList texts;
    // Searches the whole widget tree below `window` and does not look at visibility, so a bar
    // counts as long as it exists there.
    for (FlushBar *bar : window->findChildren<FlushBar *>())
        texts << bar->title() + QStringLiteral(": ") + bar->message();
    return texts;
}
