/*
 * Turns each till state into what the cashier sees and sends the cashier's choices back to the
 * till as events. PosDialog runs its state handler on each change: it renders the banner for
 * charged cards, puts either the login screen or the positions column on the stack, then hands the
 * state to posListener, which opens the requested dialog and shows notices. Questions and dialogs
 * run as coroutines, so widgets and the till can be gone when an answer arrives; guarded pointers
 * are checked before use. Closing the till asks first whether a booking is running, then whether a
 * charged card still waits for its receipt.
 */
#include "features/pos/screens/pos_listener.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "components/answering_dialog.h"
#include "components/busy_indicator.h"
#include "components/container_icon_button.h"
#include "components/delete_dialog.h"
#include "components/dialog_service.h"
#include "components/flush_bar.h"
#include "components/icons.h"
#include "core/utils/german_number.h"
#include "features/pos/blocs/pos_bloc.h"
#include "features/pos/blocs/till_amounts.h"
#include "features/pos/screens/pos_ui.h"
#include "features/pos/screens/positions_column.h"
#include "navigation/entry_points.h"

namespace pos {

namespace pos_listener_parts {

// The parameters are taken by value because the coroutine outlives the call: references to the
// request or the services could dangle once it suspends.
QCoro::Task<void> routeInvoiceFromReceipt(QPointer<QWidget> context, InvoiceFromReceipt request,
                                          PosScreenServices services)
{
    InvoiceRouteRequest route;
    route.positions = request.positions;
    route.payments = request.payments;
    // A route set in the services takes precedence over the application-wide entry point.
    if (services.routeToInvoice)
        co_await services.routeToInvoice(context, route);
    else
        co_await entryPoints().routeToInvoice(context, route);
}

} // namespace pos_listener_parts

// Answers at most one request per state and then, independently, its notice. The dialogs pointer
// is used unchecked, so the services must carry one whenever a dialog is requested. A request
// without a branch here, such as PaymentCompleted, is consumed and opens nothing.
void posListener(QWidget *context, PosBloc &bloc, const PosState &state, const PosScreenServices &services)
{
    const QPointer<QWidget> screen(context);
    PosBloc *till = &bloc;
    TillDialogs *dialogs = services.dialogs.get();
    if (const PosUiEventPtr request = state.uiEvent) {
        // Consumed before a dialog opens, because this function runs again for later states: one
        // that still carried the request would open the same dialog a second time.
        bloc.add(ConsumeUiEvent{});
        const auto done = [] {
        };
        if (std::holds_alternative<ShowAnnulationDialog>(*request)) {
            QCoro::connect(dialogs->showAnnulationEventDialog(context, till), context, done);
        } else if (std::holds_alternative<ShowExportDialog>(*request)) {
            QCoro::connect(dialogs->showDsfinVkExportDialog(context, till), context, done);
        } else if (const auto *invoice = std::get_if<InvoiceFromReceipt>(request.get())) {
            QCoro::connect(pos_listener_parts::routeInvoiceFromReceipt(screen, *invoice, services), context, done);
        } else if (const auto *closing = std::get_if<ShowDailyClosingDialog>(request.get())) {
            // Without a user source the closing dialog gets a default PosUser.
            const PosUser user = services.user ? services.user() : PosUser{};
            QCoro::connect(
                dialogs->showDailyClosingDialog(context, till, closing->openingCash, closing->expectedCash, user),
                context, [](std::optional<DailyClosingResult>) {});
        } else if (const auto *opening = std::get_if<ShowCashDrawerOpeningDialog>(request.get())) {
            QCoro::connect(dialogs->showCashDrawerOpeningDialog(context, till, opening->lastClosingCash), context,
                           done);
        } else if (const auto *card = std::get_if<ShowCardDialog>(request.get())) {
            // The till books the card payment itself when the terminal (or "Abschließen") confirms it;
            // the dialog only follows it, so its result books nothing more here.
            QCoro::connect(dialogs->showCardPaymentDialog(context, till, card->amount), context,
                           [](std::optional<CardPaymentResult>) {});
        } else if (std::holds_alternative<ShowPositionDialog>(*request)) {
            QCoro::connect(dialogs->showPositionNameDialog(context, till), context, done);
        } else if (const auto *payout = std::get_if<ConfirmCashPayout>(request.get())) {
            // The booking was held back; only the cashier's yes sends it again.
            const QPointer<PosBloc> asking(till);
            // The callback runs when the cashier has answered, long after this call returned, so
            // it holds its own copy of the booking and guarded pointers to till and screen.
            QCoro::connect(dialogs->showPayoutConfirmation(context, payout->payout, payout->expectedCash), context,
                           [asking, screen, booking = payout->booking](bool confirmed) {
                               // A no, or a till or screen that has gone meanwhile, drops the held
                               // booking: nothing is added.
                               if (!confirmed || !asking || !screen)
                                   return;
                               // The booking is a variant of events. The lambda takes the held one
                               // by value, marks that copy as confirmed and adds it with its own
                               // type, so each alternative needs a payoutConfirmed member to
                               // compile.
                               std::visit(
                                   [&asking](auto event) {
                                       event.payoutConfirmed = true;
                                       asking->add(event);
                                   },
                                   booking);
                           });
        }
    }
    // A missing and an empty message both fall back to the general text, so the bar is never
    // blank.
    if (state.raisesNotice && screen) {
        const QString message = state.message && !state.message->isEmpty()
                                    ? *state.message
                                    : QStringLiteral("Ein unbekannter Fehler ist aufgetreten");
        generateCustomFlushBar(context, message, QStringLiteral("Fehler"), true)->show();
    }
}

bool posShowsLoadingScreen(const PosState &state)
{
    return state.status == PosStatus::unauthenticatedLoading || state.status == PosStatus::unauthenticated;
}

// Returns true when the login screen is on top. On false the stack is left as it is, and the
// caller has to bring its own page to the front.
bool TillLoadingScreen::show(PosBloc &bloc, const PosState &state, QStackedLayout *stack, QWidget *owner)
{
    if (!posShowsLoadingScreen(state)) {
        // Forgetting the last key makes the next login phase build a fresh screen, even with the
        // same status and message as before.
        m_shown.reset();
        return false;
    }
    const std::pair<PosStatus, QString> shown{state.status, state.message.value_or(QString())};
    // Rebuilds only when status or message differ. Two states in a row with unauthenticated and
    // "A" share one screen; a third with "B" replaces it. An empty m_shown differs from any pair,
    // so the first call builds.
    if (m_shown != shown) {
        m_shown = shown;
        // Deleted later, not at once: the state change may come from a click on the retry button
        // of this very screen, whose handler must finish first.
        if (m_screen)
            m_screen->deleteLater();
        m_screen = posLoadingScreen(bloc, state, owner);
        stack->addWidget(m_screen);
    }
    stack->setCurrentWidget(m_screen);
    return true;
}

// Builds a busy indicator while the login runs, otherwise a text that explains the missing login.
// Any other status gives null; the parent owns what is returned.
QWidget *posLoadingScreen(PosBloc &bloc, const PosState &state, QWidget *parent)
{
    if (!posShowsLoadingScreen(state))
        return nullptr;
    auto *screen = new QWidget(parent);
    screen->setObjectName(QStringLiteral("posLoadingScreen"));
    auto *layout = new QVBoxLayout(screen);
    layout->setAlignment(Qt::AlignCenter);
    if (state.status == PosStatus::unauthenticatedLoading) {
        layout->addWidget(new BusyIndicator(40, screen), 0, Qt::AlignCenter);
        return screen;
    }
    auto *heading = pos_ui::headingLabel(QStringLiteral("Kasse nicht eingeloggt"), screen);
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);
    const QString message = state.message.value_or(QString());
    // The message alone picks the variant: with one, the error and a retry button appear; null or
    // empty means the PC is not registered, where the text points to the settings and no retry is
    // offered.
    if (!message.isEmpty()) {
        auto *intro = new QLabel(QStringLiteral("Beim Login ist ein Fehler aufgetreten:"), screen);
        intro->setAlignment(Qt::AlignCenter);
        layout->addWidget(intro);
        auto *error = new QLabel(message, screen);
        error->setObjectName(QStringLiteral("loginErrorLabel"));
        // Plain text keeps a message with angle brackets from being rendered as rich text, which
        // QLabel would otherwise detect by itself.
        error->setTextFormat(Qt::PlainText);
        error->setWordWrap(true);
        error->setAlignment(Qt::AlignCenter);
        pos_ui::setTextColor(error, pos_ui::red);
        layout->addWidget(error);
        auto *retry = new ContainerIconButton(
            {.text = QStringLiteral("Login erneut versuchen"), .icon = IconKind::update}, screen);
        retry->setObjectName(QStringLiteral("retryLoginButton"));
        const QPointer<PosBloc> till(&bloc);
        QObject::connect(retry, &ContainerIconButton::clicked, screen, [till] {
            if (till)
                till->add(PosLogin{});
        });
        layout->addWidget(retry, 0, Qt::AlignCenter);
    } else {
        auto *text = new QLabel(QStringLiteral("Der aktuelle PC ist nicht als Kasse registriert!\nRegistrieren Sie "
                                               "diesen PC zuerst in den Einstellungen unter \"Kassen\"."),
                                screen);
        text->setObjectName(QStringLiteral("notRegisteredLabel"));
        text->setAlignment(Qt::AlignCenter);
        layout->addWidget(text);
    }
    return screen;
}

// Builds label and buttons once and stays hidden; render decides from each state whether the
// banner and each button show.
HeldCardBanner::HeldCardBanner(PosBloc &bloc, QWidget *parent)
    : QWidget(parent)
    , m_bloc(&bloc)
{
    setObjectName(QStringLiteral("heldCardBanner"));
    // A QWidget subclass paints no style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#heldCardBanner { background: %1; border-radius: 8px; }"
                                 " #heldCardBanner QLabel { color: white; font-weight: bold; }")
                      .arg(pos_ui::orange.name()));
    // The text above its buttons, whose labels wrap where the column is narrow: the banner stands in
    // the receipt's column and takes its width, never more.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->setSpacing(6);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("heldCardLabel"));
    m_label->setWordWrap(true);
    layout->addWidget(m_label);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    const auto button = [this, buttons](const QString &text, const QString &name, auto clicked) {
        auto *made = new ContainerIconButton({.text = text, .small = true, .narrowLayout = true}, this);
        made->setObjectName(name);
        connect(made, &QAbstractButton::clicked, this, clicked);
        buttons->addWidget(made);
        return made;
    };
    // Books the receipt with the charged card; with more of the cart to pay, the card or cash pays the rest.
    m_book = button(QStringLiteral("Beleg erneut buchen"), QStringLiteral("bookHeldCardButton"), [this] {
        // The empty payment adds no money: the button shows only when the held cards cover the
        // total exactly. Without an active transaction the click does nothing.
        if (m_bloc && m_bloc->state().activeTransaction)
            m_bloc->add(PayReceipt{{}, 0});
    });
    m_reverse = button(QStringLiteral("Stornieren"), QStringLiteral("reverseHeldCardButton"), [this] {
        if (m_bloc)
            m_bloc->add(ReverseCardPayment{});
    });
    m_reversedByHand = button(QStringLiteral("Am Terminal storniert"), QStringLiteral("reversedByHandButton"),
                              [this] { QCoro::connect(confirmReversedByHand(), this, [] {}); });
    hide();
}

// Asks for no more than the minimum width, so a long text wraps instead of widening the column;
// the height stays the layout's own.
QSize HeldCardBanner::sizeHint() const
{
    return {minimumSizeHint().width(), QWidget::sizeHint().height()};
}

void HeldCardBanner::render(const PosState &state)
{
    const std::optional<QString> held = state.heldCardBanner();
    if (!held) {
        hide();
        return;
    }
    // What the cart still costs beyond the charged cards, in cents. Cart 2500 and cards 2500 give
    // 0: book. A cart grown to 3000 gives 500: neither booking nor reversal by hand. A cart cut to
    // 2000 gives -500: the card was charged too much, so reversal by hand is offered.
    const qint64 rest = till_amounts::receiptTotals(state.receiptPositions).gross - state.heldCardCents();
    bool numbered = false;
    // One payment with a terminal reference is enough to offer the reversal, provided the state
    // also has a ZVT service.
    for (const ReceiptPayment &payment : state.heldCardPayments)
        numbered = numbered || payment.reference.has_value();
    m_label->setText(*held);
    m_book->setVisible(rest == 0);
    m_reverse->setVisible(numbered && state.zvtService);
    m_reversedByHand->setVisible(rest < 0);
    show();
}

// Asks about the last held payment and, after a yes, tells the till that it was reversed at the
// terminal. Nothing is sent to the terminal from here.
QCoro::Task<void> HeldCardBanner::confirmReversedByHand()
{
    // One question at a time: m_asking stays set until the answer, so a second click is ignored.
    // The empty check also guards last() below, which needs an element.
    if (!m_bloc || m_asking || m_bloc->state().heldCardPayments.isEmpty())
        co_return;
    const ReceiptPayment last = m_bloc->state().heldCardPayments.last();
    // With the reference 0042 the amount is followed by " (Beleg-Nr. am Terminal: 0042)"; without
    // a reference the amount stands alone.
    const QString charge =
        formatAmount(last.amount) +
        (last.reference ? QStringLiteral(" (Beleg-Nr. am Terminal: ") + *last.reference + u')' : QString());
    m_asking = true;
    const QPointer<HeldCardBanner> self(this);
    // Built outside the awaited expression: GCC 12 destroys temporaries of a co_await expression twice.
    auto *question = new ConfirmOrCancelBody(QStringLiteral("Am Terminal storniert?"),
                                             QStringLiteral("Wurde die Kartenzahlung über ") + charge +
                                                 QStringLiteral(" am Terminal storniert? Sie wird dann nicht mehr mit "
                                                                "dem Beleg gebucht."),
                                             480, {.text = QStringLiteral("Storniert")});
    const bool reversed = co_await askInDialog(this, question);
    // The banner can be destroyed while the question is open. No member may be touched before this
    // check, not even m_asking.
    if (!self)
        co_return;
    m_asking = false;
    if (reversed && m_bloc)
        m_bloc->add(HeldCardReversedByHand{});
}

// True means the caller must not leave. The text in leaving completes the sentence after "bevor
// Sie", for example "die Kasse schließen".
bool refusedWhileBooking(const PosBloc &bloc, QWidget *context, const QString &leaving)
{
    if (!bloc.bookingReceipt())
        return false;
    generateCustomFlushBar(context,
                           QStringLiteral("Der Beleg wird gerade gebucht. Bitte warten Sie, bis er gebucht ist, bevor "
                                          "Sie ") +
                               leaving + u'.',
                           QStringLiteral("Fehler"), true)
        ->show();
    return true;
}

// False when no card is held, so closing may go on. True otherwise: either the receipt is booked
// now or a notice tells the cashier to book it first.
bool HeldCardBanner::heldOnClosing(PosBloc &bloc, QWidget *context, const QString &leaving)
{
    const PosState &state = bloc.state();
    const std::optional<QString> held = state.heldCardNotice();
    if (!held)
        return false;
    // Books by itself only when nothing is left to decide: cards of 2500 against a cart of 2500.
    // With 2000 or 3000 in the cart, or no active transaction, the cashier gets the notice.
    if (state.activeTransaction && state.heldCardCents() == till_amounts::receiptTotals(state.receiptPositions).gross) {
        bloc.add(PayReceipt{{}, 0});
        return true;
    }
    generateCustomFlushBar(context, *held + QStringLiteral(". Bitte buchen Sie den Beleg, bevor Sie ") + leaving + u'.',
                           QStringLiteral("Fehler"), true)
        ->show();
    return true;
}

PosDialog::PosDialog(PosBloc &bloc, PosScreenServices services, QWidget *parent)
    : QWidget(parent)
    , m_bloc(&bloc)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("posDialog"));
    setMinimumSize(700, 500);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 20, 20, 20);
    outer->addLayout(pos_ui::headingRow(QStringLiteral("Kasse"), this, [this] { Q_EMIT closeRequested(); }));
    m_heldCard = new HeldCardBanner(bloc, this);
    outer->addWidget(m_heldCard);
    m_stack = new QStackedLayout;
    outer->addLayout(m_stack, 1);
    m_column = new PositionsColumn(bloc, m_services, this);
    NoticeArea::serve(this, m_column->noticeArea());
    m_stack->addWidget(m_column);
    connect(&bloc, &PosBloc::stateChanged, this, [this] { onState(); });
    // Called once by hand, since the till's present state raises no change signal for this new
    // dialog.
    onState();
}

void PosDialog::onState()
{
    if (!m_bloc)
        return;
    // Paid: the dialog is closing, and what the till says after that is told by the page that opened it.
    if (m_paid)
        return;
    // A copy, because the events added below can change the till's state while this one is still
    // being read.
    const PosState state = m_bloc->state();
    m_heldCard->render(state);
    // The column returns to the front only when no login screen is needed.
    if (!m_loading.show(*m_bloc, state, m_stack, this))
        m_stack->setCurrentWidget(m_column);
    if (const PaymentCompleted *completed = state.request<PaymentCompleted>()) {
        // Set before anything else: posListener and close() below may raise further states, and
        // those must not report the payment again.
        m_paid = true;
        const PosDialogResult result{completed->splitPaymentResult, completed->receipt};
        // Still called for the paid state, to consume its request and to show a notice that came
        // with it.
        posListener(this, *m_bloc, state, m_services);
        // Its till is done with the booking: what it still tells (a print that failed) goes to the page
        // that opened the dialog.
        m_bloc->close();
        // Emitted last, since the receiver may end the dialog in response.
        Q_EMIT paid(result);
        return;
    }
    posListener(this, *m_bloc, state, m_services);
}

void PosDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Accepted so that Escape does not travel on to the surrounding QDialog, which would
        // reject at once and skip the checks for a running booking or a held card.
        event->accept();
        Q_EMIT closeRequested();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Gives the payment result, or nullopt when the dialog is closed unpaid.
QCoro::Task<std::optional<PosDialogResult>> showPosDialog(QWidget *context, QList<ReceiptPosition> positions,
                                                          PosScreenServices services)
{
    PosBloc *bloc = services.makeBloc(std::optional<QList<ReceiptPosition>>(std::move(positions)));
    auto *body = new PosDialog(*bloc, services);
    bloc->setParent(body); // closing the dialog closes its till, which cancels an open transaction
    const QPointer<QWidget> caller(context);
    // The callback captures the opening page, not the dialog, because it has to work after the
    // dialog is gone; if the page is gone too, the message is dropped.
    bloc->setNoticeWhenGone([caller](const QString &message) {
        if (caller)
            generateCustomFlushBar(caller, message, QStringLiteral("Fehler"), true)->show();
    });
    // The till's own close button ends the dialog unpaid, unless a booking is on its way (the dialog
    // closes paid once it is booked); the sign-in starts once the frame stands, before it opens.
    // A charged card keeps the till open as on the till page: the receipt it pays is booked (the dialog
    // then closes paid), or closing is refused with the reason.
    const std::function<void(QDialog *)> closeAndSignIn = [body, bloc](QDialog *frame) {
        const QPointer<QDialog> dialog(frame);
        const QPointer<PosBloc> till(bloc);
        const QPointer<PosDialog> shown(body);
        QObject::connect(body, &PosDialog::closeRequested, frame, [dialog, till, shown] {
            const QString leaving = QStringLiteral("die Kasse schließen");
            // The order matters: while a booking runs, the first check stops here, so the second
            // cannot add another PayReceipt for the same cart.
            if (till && shown &&
                (refusedWhileBooking(*till, shown, leaving) || HeldCardBanner::heldOnClosing(*till, shown, leaving)))
                return;
            // Rejecting ends the dialog without the paid signal, so the caller receives the unpaid
            // value.
            if (dialog)
                dialog->reject();
        });
        bloc->add(PosLogin{});
    };
    const std::optional<PosDialogResult> unpaid;
    co_return co_await showAnsweringDialog(context, body, &PosDialog::paid, unpaid, closeAndSignIn);
}

} // namespace pos
