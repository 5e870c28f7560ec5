#pragma once

#include <optional>

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include "cash_register_repository/models/split_payment_result.h"
#include "features/pos/blocs/pos_state.h"
#include "features/pos/screens/pos_services.h"

class QKeyEvent;
class QLabel;
class QStackedLayout;

namespace pos {

class PosBloc;
class PositionsColumn;

// How a till screen reacts to an emitted state: carries out the one-shot request (after consuming it)
// and shows an error notice for a state that raised an error.
void posListener(QWidget *context, PosBloc &bloc, const PosState &state, const PosScreenServices &services);

// What the till shows while it signs in or when it is not signed in; null for any other status.
QWidget *posLoadingScreen(PosBloc &bloc, const PosState &state, QWidget *parent = nullptr);
// Whether posLoadingScreen has something to show for `state`.
bool posShowsLoadingScreen(const PosState &state);

// The loading screen in a till page's stack. It is built again only when the status or message it
// shows changed, so that each new state does not replace it.
class TillLoadingScreen {
public:
    // Shows the loading screen for `state` in `stack` (its widgets are `owner`'s) and returns true;
    // false when the state has none to show.
    bool show(PosBloc &bloc, const PosState &state, QStackedLayout *stack, QWidget *owner);

private:
    QWidget *m_screen = nullptr;
    std::optional<std::pair<PosStatus, QString>> m_shown;
};

// While a confirmed payment's receipt is being booked the till is neither left nor closed: closing it
// would cancel the sale the customer paid, and its page would learn that nothing was paid. Tells the
// cashier so over `context` and returns true; false while no booking runs. `leaving` ends the sentence
// ("die Kasse verlassen").
bool refusedWhileBooking(const PosBloc &bloc, QWidget *context, const QString &leaving);

// The banner over a till while a charged card waits for its receipt: the charge, what is left to pay
// and the terminal's numbers, with what settles it. "Beleg erneut buchen" while the charge pays the
// cart; "Stornieren" for a charge the terminal can reverse by its number; "Am Terminal storniert" for a
// charge beyond the cart, which only a reversal settles, once the cashier confirmed that it was reversed
// at the terminal by hand. Hidden while nothing is held.
class HeldCardBanner : public QWidget {
    Q_OBJECT

public:
    HeldCardBanner(PosBloc &bloc, QWidget *parent);
    void render(const PosState &state);
    // As wide as its widest button: it takes the width of the column it stands in rather than widen it.
    QSize sizeHint() const override;
    // What closing the till does while a charge is held: books the receipt the charge pays (the till
    // closes once it is booked) and returns true, or tells the reason over `context` and returns true;
    // false while nothing is held.
    static bool heldOnClosing(PosBloc &bloc, QWidget *context, const QString &leaving);

private:
    QCoro::Task<void> confirmReversedByHand();

    QPointer<PosBloc> m_bloc;
    QLabel *m_label = nullptr;
    QWidget *m_book = nullptr;
    QWidget *m_reverse = nullptr;
    QWidget *m_reversedByHand = nullptr;
    bool m_asking = false;
};

// A whole till as a dialog's content: the loading screen or the positions column. Emits `paid` with
// the receipt's result once it is booked: the dialog closes then, and a print that fails afterwards is
// told on the window.
class PosDialog : public QWidget {
    Q_OBJECT

public:
    PosDialog(PosBloc &bloc, PosScreenServices services, QWidget *parent = nullptr);
    PositionsColumn *column() const { return m_column; }

Q_SIGNALS:
    void paid(PosDialogResult result);
    void closeRequested();

protected:
    // Escape closes the till as its close control does, asking the till first.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void onState();
    bool m_paid = false;

    QPointer<PosBloc> m_bloc;
    PosScreenServices m_services;
    PositionsColumn *m_column = nullptr;
    HeldCardBanner *m_heldCard = nullptr;
    TillLoadingScreen m_loading;
    QStackedLayout *m_stack = nullptr;
};

// Opens a till of its own as a dialog with `positions` and completes with the paid receipt's result,
// or none when it was closed otherwise. The lines go to this till only.
QCoro::Task<std::optional<PosDialogResult>> showPosDialog(QWidget *context, QList<ReceiptPosition> positions,
                                                          PosScreenServices services);

} // namespace pos
