#pragma once

#include <chrono>
#include <optional>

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

// Asks how much cash the customer handed over for `amount` (negative: a pay-out) and shows the change.
// Confirms only when the cash covers the amount.
class CashPaymentDialog : public QWidget {
    Q_OBJECT

public:
    explicit CashPaymentDialog(double amount, QWidget *parent = nullptr);

    QString entry() const { return m_entry; }
    void press(const QString &key); // a keypad key's text
    void confirm();

Q_SIGNALS:
    void finished(std::optional<double> given);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void render();
    // Takes the new entry, or refuses (none) with the limit's message.
    void take(const std::optional<QString> &entry);

    qint64 m_amountCents;
    QString m_entry;
    QLabel *m_limitLabel = nullptr;
    QLabel *m_entryLabel = nullptr;
    QLabel *m_changeTitle = nullptr;
    QLabel *m_changeLabel = nullptr;
};

// Divides a total into a cash and a card share. The card share never exceeds the total.
class SplitPaymentDialog : public QWidget {
    Q_OBJECT

public:
    enum class Field { cash, card };

    explicit SplitPaymentDialog(double total, QWidget *parent = nullptr);

    QString cashEntry() const { return m_cash; }
    QString cardEntry() const { return m_card; }
    Field activeField() const { return m_active; }
    void press(const QString &key);
    void fillRemaining(Field field);
    void setActiveField(Field field);
    void confirm();

Q_SIGNALS:
    void finished(std::optional<SplitPaymentResult> result);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Tab switches between the shares instead of moving the focus.
    bool focusNextPrevChild(bool) override { return false; }

private:
    void render();
    // Takes the new active entry, or refuses (none) with the limit's message.
    void take(const std::optional<QString> &entry);
    QString &activeEntry() { return m_active == Field::cash ? m_cash : m_card; }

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
    QLabel *m_limitLabel = nullptr;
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
    QWidget *m_closeButton = nullptr;
};

} // namespace pos
