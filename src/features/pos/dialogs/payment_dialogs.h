#pragma once

#include <chrono>
#include <optional>
#include <utility>

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "cash_register_repository/models/split_payment_result.h"
#include "features/pos/blocs/pos_state.h"
#include "features/pos/screens/till_dialogs.h"

class QLabel;
class QHBoxLayout;
class ContainerIconButton;

namespace pos {

class PosBloc;

// What the cash and split dialogs share: an amount typed on the on-screen pad or the keyboard. Digits
// are typed onto the entry, Backspace takes the last one back, Delete and the pad's "clear" empty it,
// Enter and the pad's "save" confirm, Escape cancels. A digit the till's limit refuses shows the
// limit's message instead.
class AmountEntryDialog : public QWidget {
    Q_OBJECT

public:
    void press(const QString &key); // a keypad key's text
    virtual void confirm() = 0;

protected:
    using QWidget::QWidget;

    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // Takes the new entry, or refuses (none) with the limit's message.
    void take(const std::optional<QString> &entry);
    // The entry the keys edit.
    virtual QString &typedEntry() = 0;
    virtual void cancel() = 0;
    virtual void render() = 0;

    QLabel *m_limitLabel = nullptr;
};

// Asks how much cash the customer handed over for `amount` (negative: a pay-out) and shows the change.
// Confirms only when the cash covers the amount.
class CashPaymentDialog : public AmountEntryDialog {
    Q_OBJECT

public:
    explicit CashPaymentDialog(double amount, QWidget *parent = nullptr);

    QString entry() const { return m_entry; }
    void confirm() override;

Q_SIGNALS:
    void finished(std::optional<double> given);

private:
    QString &typedEntry() override { return m_entry; }
    void cancel() override { Q_EMIT finished(std::nullopt); }
    void render() override;

    qint64 m_amountCents;
    QString m_entry;
    QLabel *m_entryLabel = nullptr;
    QLabel *m_changeTitle = nullptr;
    QLabel *m_changeLabel = nullptr;
};

// Divides a total into a cash and a card share. The card share never exceeds the total.
class SplitPaymentDialog : public AmountEntryDialog {
    Q_OBJECT

public:
    enum class Field { cash, card };

    explicit SplitPaymentDialog(double total, QWidget *parent = nullptr);

    QString cashEntry() const { return m_cash; }
    QString cardEntry() const { return m_card; }
    Field activeField() const { return m_active; }
    void fillRemaining(Field field);
    void setActiveField(Field field);
    void confirm() override;

Q_SIGNALS:
    void finished(std::optional<SplitPaymentResult> result);

protected:
    // Tab also switches between the shares.
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Tab switches between the shares instead of moving the focus.
    bool focusNextPrevChild(bool) override { return false; }

private:
    // The active share.
    QString &typedEntry() override { return m_active == Field::cash ? m_cash : m_card; }
    void cancel() override { Q_EMIT finished(std::nullopt); }
    void render() override;

    qint64 m_totalCents;
    QString m_cash;
    QString m_card;
    Field m_active = Field::cash;
    QWidget *m_cashRow = nullptr;
    QWidget *m_cardRow = nullptr;
    QLabel *m_cashLabel = nullptr;
    QLabel *m_cardLabel = nullptr;
    QLabel *m_remainingTitle = nullptr;
    QLabel *m_remainingLabel = nullptr;
    QLabel *m_refusalLabel = nullptr;
};

// The check mark played once when a card payment went through: drawn, not loaded.
class PaymentCheckMark : public QWidget {
    Q_OBJECT

public:
    explicit PaymentCheckMark(QWidget *parent = nullptr);
    void play();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_progress = 1.0;
    QTimer m_timer;
};

// Follows a card payment at the terminal through the till's state and closes itself 2 s after its
// outcome. Finishing by hand is offered only without a working terminal; with one, cancelling asks the
// terminal and the dialog closes on its answer.
class CardPaymentDialog : public QWidget {
    Q_OBJECT

public:
    CardPaymentDialog(PosBloc &bloc, double amount, std::chrono::milliseconds closeDelay = std::chrono::seconds(2),
                      QWidget *parent = nullptr);

    void finishByHand(); // "Abschließen"
    void cancel();       // "Abbrechen" and Escape
    void closeIcon();
    // Only while the outcome is unknown: the terminal's receipt again, and the cashier's answer that
    // it shows no charge.
    void repeatReceipt(); // "Beleg wiederholen"
    void notCharged();    // "Nicht belastet"
    void keepCharge();    // "Betrag übernehmen"
    void reverseCharge(); // "Stornieren"

Q_SIGNALS:
    void finished(std::optional<CardPaymentResult> result);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void onState(const PosState &state);
    void render(const PosState &state);
    void finish(std::optional<CardPaymentResult> result);

    QPointer<PosBloc> m_bloc;
    std::chrono::milliseconds m_closeDelay;
    std::optional<ZvtStatus> m_lastStatus;
    bool m_cancelRequested = false;
    bool m_sawChange = false; // a status seen at opening may be left from an earlier payment
    // The outcome this dialog closes with, and its message, shown from then on.
    std::optional<std::pair<ZvtStatus, std::optional<QString>>> m_outcome;
    bool m_done = false;
    QLabel *m_icon = nullptr;
    QWidget *m_waiting = nullptr;
    PaymentCheckMark *m_check = nullptr;
    QLabel *m_statusLabel = nullptr;
    QLabel *m_subLabel = nullptr;
    QWidget *m_buttonRow = nullptr;
    ContainerIconButton *m_finishButton = nullptr;
    ContainerIconButton *m_cancelButton = nullptr;
    ContainerIconButton *m_repeatReceiptButton = nullptr;
    ContainerIconButton *m_notChargedButton = nullptr;
    ContainerIconButton *m_keepButton = nullptr;
    ContainerIconButton *m_reverseButton = nullptr;
    QWidget *m_closeButton = nullptr;
};

} // namespace pos
