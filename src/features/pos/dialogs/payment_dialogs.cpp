#include "features/pos/dialogs/payment_dialogs.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/busy_indicator.h"
#include "components/container_icon_button.h"
#include "components/icons.h"
#include "components/style.h"
#include "components/theme.h"
#include "core/utils/german_number.h"
#include "features/pos/blocs/pos_bloc.h"
#include "features/pos/blocs/till_amounts.h"
#include "features/pos/blocs/till_screen_logic.h"
#include "features/pos/screens/pos_numpad.h"
#include "features/pos/screens/pos_ui.h"

namespace pos {

using namespace till_screen;

namespace pos_payment_dialogs {

// A payment entry shown like the till's price display, without a sign.
QString renderEntry(const QString &digits)
{
    return renderPrice(digits);
}

QString centsText(qint64 cents)
{
    return formatAmount(till_amounts::toEuros(cents));
}

bool isDigitKey(const QKeyEvent *event)
{
    return event->text().size() == 1 && event->text().at(0).isDigit();
}

// Shown while a typed digit or a chip was refused because the amount would exceed the till's limit.
QLabel *limitLabel(QWidget *dialog)
{
    auto *label = new QLabel(till_amounts::amountLimitMessage(), dialog);
    label->setObjectName(QStringLiteral("limitLabel"));
    label->setWordWrap(true);
    pos_ui::setTextColor(label, pos_ui::red);
    label->hide();
    return label;
}

} // namespace pos_payment_dialogs

using namespace pos_payment_dialogs;

// --- typing an amount ---------------------------------------------------------------------------------

void AmountEntryDialog::take(const std::optional<QString> &entry)
{
    m_limitLabel->setVisible(!entry);
    if (entry)
        typedEntry() = *entry;
    render();
}

void AmountEntryDialog::press(const QString &key)
{
    if (key == QStringLiteral("clear"))
        return take(QString());
    if (key == QStringLiteral("save"))
        return confirm();
    take(appendedEntry(typedEntry(), key));
}

void AmountEntryDialog::keyPressEvent(QKeyEvent *event)
{
    if (isDigitKey(event)) {
        take(appendedEntry(typedEntry(), event->text()));
    } else if (event->key() == Qt::Key_Backspace) {
        take(typedEntry().chopped(std::min<qsizetype>(1, typedEntry().size())));
    } else if (event->key() == Qt::Key_Delete) {
        take(QString());
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        confirm();
    } else if (event->key() == Qt::Key_Escape) {
        cancel();
    } else {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void AmountEntryDialog::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
}

// --- cash ---------------------------------------------------------------------------------------------

CashPaymentDialog::CashPaymentDialog(double amount, QWidget *parent)
    : AmountEntryDialog(parent)
    , m_amountCents(till_amounts::toCents(amount))
{
    setObjectName(QStringLiteral("cashPaymentDialog"));
    setFocusPolicy(Qt::StrongFocus);
    QVBoxLayout *layout =
        pos_ui::dialogColumn(this, 450, 12, QStringLiteral("Barzahlung"), [this] { Q_EMIT finished(std::nullopt); });
    const bool sale = m_amountCents >= 0;
    auto *amountLine = new QLabel((sale ? QStringLiteral("Zu zahlender") : QStringLiteral("Auszuzahlender")) +
                                      QStringLiteral(" Betrag: ") + centsText(std::abs(m_amountCents)),
                                  this);
    amountLine->setObjectName(QStringLiteral("amountLineLabel"));
    layout->addWidget(amountLine);
    QLabel *hint = pos_ui::mutedLabel(sale ? QStringLiteral("Geben Sie den vom Kunden erhaltenen Betrag ein.")
                                           : QStringLiteral("Geben Sie den an den Kunden ausgezahlten Betrag ein."),
                                      this);
    hint->setObjectName(QStringLiteral("entryHintLabel"));
    layout->addWidget(hint);
    layout->addWidget(pos_ui::amountPanel(&m_entryLabel, this));
    m_entryLabel->setObjectName(QStringLiteral("entryLabel"));

    auto *change = new pos_ui::Panel(this);
    auto *changeLayout = new QHBoxLayout(change);
    changeLayout->setContentsMargins(20, 12, 20, 12);
    m_changeTitle = new QLabel(sale ? QStringLiteral("Rückgeld:") : QStringLiteral("Ausstehend:"), change);
    m_changeTitle->setObjectName(QStringLiteral("changeTitleLabel"));
    m_changeLabel = new QLabel(change);
    m_changeLabel->setObjectName(QStringLiteral("changeLabel"));
    m_changeLabel->setFont(scaledFont(font(), 1.2, QFont::Bold));
    changeLayout->addWidget(m_changeTitle);
    changeLayout->addStretch();
    changeLayout->addWidget(m_changeLabel);
    layout->addWidget(change);

    auto *numpad = new PosNumpad([this](const QString &key) { press(key); }, false, this);
    numpad->setMinimumHeight(260);
    layout->addWidget(numpad);

    auto *chips = new QHBoxLayout;
    for (const int euros : {5, 10, 20, 50, 100}) {
        auto *chip = new QPushButton(QString::number(euros) + QStringLiteral(" €"), this);
        chip->setObjectName(QStringLiteral("chip") + QString::number(euros) + QStringLiteral("Button"));
        chip->setFocusPolicy(Qt::NoFocus);
        connect(chip, &QPushButton::clicked, this, [this, euros] { take(entryPlusEuros(m_entry, euros)); });
        chips->addWidget(chip);
    }
    layout->addLayout(chips);
    m_limitLabel = pos_payment_dialogs::limitLabel(this);
    layout->addWidget(m_limitLabel);
    render();
}

void CashPaymentDialog::confirm()
{
    const qint64 given = entryCents(m_entry);
    // Booking less cash than the sale's amount would leave the drawer short of its record.
    if (!cashConfirmable(m_amountCents, given))
        return;
    Q_EMIT finished(till_amounts::toEuros(given));
}

void CashPaymentDialog::render()
{
    m_entryLabel->setText(renderEntry(m_entry));
    // Entry and amount stay within the till's limit, so their difference always exists.
    const qint64 change = cashChangeCents(m_amountCents, entryCents(m_entry)).value_or(0);
    m_changeLabel->setText(centsText(change));
    const bool shortfall = m_amountCents >= 0 ? change < 0 : change > 0;
    pos_ui::setTextColor(m_changeLabel, shortfall ? pos_ui::red : QColor());
}

// --- split --------------------------------------------------------------------------------------------

SplitPaymentDialog::SplitPaymentDialog(double total, QWidget *parent)
    : AmountEntryDialog(parent)
    , m_totalCents(till_amounts::toCents(total))
{
    setObjectName(QStringLiteral("splitPaymentDialog"));
    setFocusPolicy(Qt::StrongFocus);
    QVBoxLayout *layout = pos_ui::dialogColumn(this, 500, 12, QStringLiteral("Bezahlung splitten"),
                                               [this] { Q_EMIT finished(std::nullopt); });
    auto *totalLine = new QLabel(QStringLiteral("Gesamtbetrag: ") + centsText(m_totalCents), this);
    totalLine->setObjectName(QStringLiteral("totalLabel"));
    layout->addWidget(totalLine);
    layout->addWidget(
        pos_ui::mutedLabel(QStringLiteral("Teilen Sie den Betrag auf Bar- und Kartenzahlung auf."), this));

    const auto row = [this, layout](Field field, IconKind icon, const QString &title, QLabel **entry) {
        auto *panel = new pos_ui::Panel(this);
        panel->setObjectName(field == Field::cash ? QStringLiteral("cashRow") : QStringLiteral("cardRow"));
        panel->setFixedHeight(70);
        panel->installEventFilter(this);
        auto *rowLayout = new QHBoxLayout(panel);
        rowLayout->setContentsMargins(15, 0, 15, 0);
        auto *iconLabel = new QLabel(panel);
        iconLabel->setPixmap(kitPixmap(icon, pos_ui::green, 26, devicePixelRatioF()));
        rowLayout->addWidget(iconLabel);
        rowLayout->addWidget(new QLabel(title, panel));
        auto *fill = new QToolButton(panel);
        fill->setObjectName(field == Field::cash ? QStringLiteral("fillCashButton") : QStringLiteral("fillCardButton"));
        fill->setAutoRaise(true);
        fill->setFocusPolicy(Qt::NoFocus);
        fill->setToolTip(QStringLiteral("Restbetrag ausfüllen"));
        fill->setIcon(kitIcon(IconKind::euro, themeColors().onSurface));
        connect(fill, &QToolButton::clicked, this, [this, field] { fillRemaining(field); });
        rowLayout->addWidget(fill);
        rowLayout->addStretch();
        auto *label = new QLabel(panel);
        label->setObjectName(field == Field::cash ? QStringLiteral("cashEntryLabel")
                                                  : QStringLiteral("cardEntryLabel"));
        label->setFont(scaledFont(font(), 1.5, QFont::Bold));
        rowLayout->addWidget(label);
        *entry = label;
        layout->addWidget(panel);
        return panel;
    };
    m_cashRow = row(Field::cash, IconKind::cash, QStringLiteral("Bar"), &m_cashLabel);
    m_cardRow = row(Field::card, IconKind::creditCard, QStringLiteral("Karte"), &m_cardLabel);

    auto *remaining = new pos_ui::Panel(this);
    auto *remainingLayout = new QHBoxLayout(remaining);
    remainingLayout->setContentsMargins(20, 12, 20, 12);
    m_remainingTitle = new QLabel(remaining);
    m_remainingTitle->setObjectName(QStringLiteral("remainingTitleLabel"));
    m_remainingLabel = new QLabel(remaining);
    m_remainingLabel->setObjectName(QStringLiteral("remainingLabel"));
    QFont remainingFont = font();
    remainingFont.setPixelSize(20);
    remainingFont.setBold(true);
    m_remainingLabel->setFont(remainingFont);
    remainingLayout->addWidget(m_remainingTitle);
    remainingLayout->addStretch();
    remainingLayout->addWidget(m_remainingLabel);
    layout->addWidget(remaining);
    m_refusalLabel = new QLabel(QStringLiteral("Der Kartenanteil darf den Gesamtbetrag nicht übersteigen."), this);
    m_refusalLabel->setObjectName(QStringLiteral("refusalLabel"));
    pos_ui::setTextColor(m_refusalLabel, pos_ui::red);
    m_refusalLabel->hide();
    layout->addWidget(m_refusalLabel);
    m_limitLabel = pos_payment_dialogs::limitLabel(this);
    layout->addWidget(m_limitLabel);

    auto *numpad = new PosNumpad([this](const QString &key) { press(key); }, false, this);
    numpad->setMinimumHeight(260);
    layout->addWidget(numpad);
    render();
}

void SplitPaymentDialog::fillRemaining(Field field)
{
    const qint64 other = entryCents(field == Field::cash ? m_card : m_cash);
    // Both lie within the till's limit, so the rest always exists.
    (field == Field::cash ? m_cash : m_card) = QString::number(fillRemainingCents(m_totalCents, other).value_or(0));
    render();
}

void SplitPaymentDialog::setActiveField(Field field)
{
    m_active = field;
    render();
}

void SplitPaymentDialog::confirm()
{
    const qint64 cash = entryCents(m_cash);
    const qint64 card = entryCents(m_card);
    if (splitRefusal(m_totalCents, cash, card) != SplitRefusal::none)
        return;
    Q_EMIT finished(SplitPaymentResult{till_amounts::toEuros(cash), till_amounts::toEuros(card)});
}

void SplitPaymentDialog::render()
{
    const qint64 cash = entryCents(m_cash);
    const qint64 card = entryCents(m_card);
    m_cashLabel->setText(renderEntry(m_cash));
    m_cardLabel->setText(renderEntry(m_card));
    const QString framed =
        QStringLiteral("border: 2px solid %1; border-radius: 10px;").arg(themeColors().primary.name());
    m_cashRow->setStyleSheet(m_active == Field::cash ? QStringLiteral("#cashRow {") + framed + u'}' : QString());
    m_cardRow->setStyleSheet(m_active == Field::card ? QStringLiteral("#cardRow {") + framed + u'}' : QString());
    m_cashRow->setProperty("active", m_active == Field::cash);
    m_cardRow->setProperty("active", m_active == Field::card);

    const qint64 remaining = splitRemainingCents(m_totalCents, cash, card).value_or(0);
    m_remainingTitle->setText(remaining > 0 ? QStringLiteral("Verbleibend:") : QStringLiteral("Rückgeld:"));
    m_remainingLabel->setText(centsText(remaining > 0 ? remaining : -remaining));
    QColor color;
    if (remaining == 0)
        color = pos_ui::green;
    else if (remaining < 0)
        color = pos_ui::red;
    pos_ui::setTextColor(m_remainingLabel, color);
    m_refusalLabel->setVisible(splitRefusal(m_totalCents, cash, card) == SplitRefusal::cardAboveTotal);
}

void SplitPaymentDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab)
        return AmountEntryDialog::keyPressEvent(event);
    setActiveField(m_active == Field::cash ? Field::card : Field::cash);
    event->accept();
}

bool SplitPaymentDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == m_cashRow)
            setActiveField(Field::cash);
        else if (watched == m_cardRow)
            setActiveField(Field::card);
    }
    return QWidget::eventFilter(watched, event);
}

// --- card ---------------------------------------------------------------------------------------------

PaymentCheckMark::PaymentCheckMark(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(100, 100);
    m_timer.setInterval(16);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_progress = std::min<qreal>(1.0, m_progress + 0.05);
        if (m_progress >= 1.0)
            m_timer.stop();
        update();
    });
}

void PaymentCheckMark::play()
{
    m_progress = 0;
    m_timer.start();
}

void PaymentCheckMark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal circle = std::min<qreal>(1.0, m_progress * 2);
    painter.setPen(QPen(pos_ui::green, 6, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(QRectF(8, 8, 84, 84), 90 * 16, int(-360 * 16 * circle));
    const qreal tick = std::max<qreal>(0.0, m_progress * 2 - 1);
    if (tick <= 0)
        return;
    QPainterPath path;
    path.moveTo(30, 52);
    path.lineTo(44, 66);
    path.lineTo(72, 36);
    const qreal length = path.length() * tick;
    QPainterPath shown;
    shown.moveTo(path.pointAtPercent(0));
    for (int i = 1; i <= 40; ++i) {
        const qreal at = path.percentAtLength(length * i / 40.0);
        shown.lineTo(path.pointAtPercent(at));
    }
    painter.drawPath(shown);
}

CardPaymentDialog::CardPaymentDialog(PosBloc &bloc, double amount, std::chrono::milliseconds closeDelay,
                                     QWidget *parent)
    : QWidget(parent)
    , m_bloc(&bloc)
    , m_closeDelay(closeDelay)
    , m_lastStatus(bloc.state().zvtStatus)
{
    setObjectName(QStringLiteral("cardPaymentDialog"));
    setFocusPolicy(Qt::StrongFocus);
    QVBoxLayout *layout = pos_ui::dialogColumn(this, 450, 12, QStringLiteral("Kartenzahlung"), [this] { closeIcon(); });
    m_closeButton = findChild<QToolButton *>(QStringLiteral("closeButton"));
    QLabel *amountLabel = nullptr;
    layout->addWidget(pos_ui::amountPanel(&amountLabel, this));
    amountLabel->setText(formatAmount(amount));

    auto *status = new pos_ui::Panel(this);
    auto *statusLayout = new QVBoxLayout(status);
    statusLayout->setContentsMargins(20, 20, 20, 20);
    m_icon = new QLabel(status);
    m_icon->setAlignment(Qt::AlignCenter);
    m_waiting = new BusyIndicator(30, status);
    m_check = new PaymentCheckMark(status);
    statusLayout->addWidget(m_icon, 0, Qt::AlignHCenter);
    statusLayout->addWidget(m_waiting, 0, Qt::AlignHCenter);
    statusLayout->addWidget(m_check, 0, Qt::AlignHCenter);
    m_statusLabel = new QLabel(status);
    m_statusLabel->setObjectName(QStringLiteral("statusLabel"));
    m_statusLabel->setAlignment(Qt::AlignCenter);
    m_statusLabel->setWordWrap(true); // a terminal's message can be long
    m_statusLabel->setMinimumHeight(50);
    QFont statusFont = font();
    statusFont.setPixelSize(18);
    statusFont.setWeight(QFont::DemiBold);
    m_statusLabel->setFont(statusFont);
    m_subLabel = pos_ui::mutedLabel(QString(), status);
    m_subLabel->setObjectName(QStringLiteral("subtextLabel"));
    m_subLabel->setAlignment(Qt::AlignCenter);
    QFont subFont = font();
    subFont.setPixelSize(13);
    m_subLabel->setFont(subFont);
    // The dialog is fixed in size; wrapped texts need their height reserved.
    m_subLabel->setMinimumHeight(40);
    status->setMinimumHeight(220);
    statusLayout->addWidget(m_statusLabel);
    statusLayout->addWidget(m_subLabel);
    layout->addWidget(status);

    m_buttonRow = new QWidget(this);
    // Two buttons share the dialog's fixed width: less padding, and a label that wraps rather than being
    // cut off where the font is larger.
    constexpr int rowPadding = 16;
    auto *buttons = new QHBoxLayout(m_buttonRow);
    buttons->setContentsMargins(0, 0, 0, 0);
    m_finishButton = new ContainerIconButton({.text = QStringLiteral("Abschließen"),
                                              .tooltip = QStringLiteral("Die Kartenzahlung wird als bezahlt beendet"),
                                              .background = pos_ui::green,
                                              .foreground = Qt::white},
                                             m_buttonRow);
    m_finishButton->setObjectName(QStringLiteral("finishButton"));
    m_cancelButton = new ContainerIconButton({.text = QStringLiteral("Abbrechen"),
                                              .tooltip = QStringLiteral("Die Kartenzahlung wird abgebrochen"),
                                              .background = pos_ui::red,
                                              .foreground = Qt::white,
                                              .expand = true},
                                             m_buttonRow);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_repeatReceiptButton =
        new ContainerIconButton({.text = QStringLiteral("Beleg wiederholen"),
                                 .tooltip = QStringLiteral("Das Terminal druckt den Beleg der letzten Zahlung erneut"),
                                 .expand = true},
                                this);
    m_repeatReceiptButton->setObjectName(QStringLiteral("repeatReceiptButton"));
    m_notChargedButton = new ContainerIconButton(
        {.text = QStringLiteral("Nicht belastet"),
         .tooltip =
             QStringLiteral("Der Beleg des Terminals zeigt keine Belastung; die Zahlung kann neu gestartet werden"),
         .background = pos_ui::orange,
         .foreground = Qt::white},
        m_buttonRow);
    m_notChargedButton->setObjectName(QStringLiteral("notChargedButton"));
    // A charge of another amount than asked: kept as the card payment, or reversed at the terminal.
    m_keepButton = new ContainerIconButton(
        {.text = QStringLiteral("Betrag übernehmen"),
         .tooltip = QStringLiteral("Der belastete Betrag wird als Kartenzahlung gebucht; der Rest bleibt zu zahlen"),
         .background = pos_ui::green,
         .foreground = Qt::white,
         .horizontalPadding = rowPadding,
         .narrowLayout = true},
        m_buttonRow);
    m_keepButton->setObjectName(QStringLiteral("keepChargeButton"));
    m_reverseButton =
        new ContainerIconButton({.text = QStringLiteral("Stornieren"),
                                 .tooltip = QStringLiteral("Das Terminal bucht den belasteten Betrag zurück"),
                                 .background = pos_ui::red,
                                 .foreground = Qt::white,
                                 .horizontalPadding = rowPadding,
                                 .expand = true,
                                 .narrowLayout = true},
                                m_buttonRow);
    m_reverseButton->setObjectName(QStringLiteral("reverseChargeButton"));
    buttons->addWidget(m_finishButton);
    buttons->addWidget(m_notChargedButton);
    buttons->addWidget(m_keepButton);
    buttons->addWidget(m_cancelButton, 1);
    buttons->addWidget(m_reverseButton, 1);
    connect(m_keepButton, &ContainerIconButton::clicked, this, [this] { keepCharge(); });
    connect(m_reverseButton, &ContainerIconButton::clicked, this, [this] { reverseCharge(); });
    connect(m_finishButton, &ContainerIconButton::clicked, this, [this] { finishByHand(); });
    connect(m_cancelButton, &ContainerIconButton::clicked, this, [this] { cancel(); });
    connect(m_repeatReceiptButton, &ContainerIconButton::clicked, this, [this] { repeatReceipt(); });
    connect(m_notChargedButton, &ContainerIconButton::clicked, this, [this] { notCharged(); });
    layout->addWidget(m_repeatReceiptButton); // a row of its own: three buttons do not fit one
    layout->addWidget(m_buttonRow);

    connect(&bloc, &PosBloc::stateChanged, this, [this] {
        if (m_bloc)
            onState(m_bloc->state());
    });
    render(bloc.state());
}

namespace {

bool cardOutcome(std::optional<ZvtStatus> status)
{
    return status == ZvtStatus::paymentSuccessful || status == ZvtStatus::paymentFailed ||
           status == ZvtStatus::paymentCancelled;
}

CardPaymentResult cardResultOf(ZvtStatus status)
{
    if (status == ZvtStatus::paymentSuccessful)
        return CardPaymentResult::success;
    if (status == ZvtStatus::paymentFailed)
        return CardPaymentResult::failed;
    return CardPaymentResult::cancelled;
}

// A working terminal confirms its own payments; only without one is a payment finished by hand.
bool cardHasTerminal(const PosState &state)
{
    return state.zvtService != nullptr;
}

} // namespace

void CardPaymentDialog::onState(const PosState &state)
{
    const std::optional<ZvtStatus> status = state.zvtStatus;
    const bool changed = status != m_lastStatus;
    m_lastStatus = status;
    m_sawChange = m_sawChange || changed;
    if (m_outcome) {
        // The outcome stays on show until the dialog closes: once the sale is booked the till's terminal
        // is ready again, which would read as no terminal at all and have the money taken again.
        PosState shown = state;
        shown.zvtStatus = m_outcome->first;
        shown.message = m_outcome->second;
        render(shown);
        return;
    }
    render(state);
    if (!changed || !cardOutcome(status) || m_done)
        return;
    m_outcome = {*status, state.message};
    const CardPaymentResult result = cardResultOf(*status);
    if (result == CardPaymentResult::success)
        m_check->play();
    if (m_cancelRequested) {
        finish(result); // the terminal answered the cancel request
        return;
    }
    QTimer::singleShot(m_closeDelay, this, [this, result] { finish(result); });
}

void CardPaymentDialog::render(const PosState &state)
{
    const std::optional<ZvtStatus> status = state.zvtStatus;
    m_waiting->setVisible(status == ZvtStatus::waiting);
    m_check->setVisible(status == ZvtStatus::paymentSuccessful);
    m_icon->setVisible(status != ZvtStatus::waiting && status != ZvtStatus::paymentSuccessful);
    QColor color;
    if (status == ZvtStatus::waiting && state.cardApproved) {
        // The card was read and charged: asking for it again would have the customer pay twice.
        m_statusLabel->setText(QStringLiteral("Warte auf den Abschluss des Terminals..."));
        m_subLabel->setText(
            QStringLiteral("Das Terminal hat die Zahlung genehmigt; die Kasse wartet auf seinen Abschluss."));
    } else if (status == ZvtStatus::waiting) {
        m_statusLabel->setText(QStringLiteral("Warte auf Kartenzahlung..."));
        m_subLabel->setText(QStringLiteral("Bitte Karte am Terminal vorhalten oder einstecken."));
    } else if (status == ZvtStatus::paymentSuccessful) {
        color = pos_ui::green;
        m_statusLabel->setText(QStringLiteral("Zahlung erfolgreich!"));
        // The terminal may have approved without completing; the cashier is told so.
        const QString note = state.message.value_or(QString());
        m_subLabel->setText(note.isEmpty() ? QStringLiteral("Die Kartenzahlung wurde erfolgreich durchgeführt.")
                                           : note);
    } else if (status == ZvtStatus::paymentFailed) {
        color = pos_ui::red;
        m_icon->setPixmap(kitPixmap(IconKind::warning, pos_ui::red, 48, devicePixelRatioF()));
        m_statusLabel->setText(QStringLiteral("Zahlung fehlgeschlagen (") + state.message.value_or(QString()) +
                               QStringLiteral(")"));
        m_subLabel->setText(
            QStringLiteral("Die Zahlung konnte nicht abgeschlossen werden. Bitte versuchen Sie es erneut."));
    } else if (status == ZvtStatus::paymentUnknown) {
        color = pos_ui::orange;
        m_icon->setPixmap(kitPixmap(IconKind::warning, pos_ui::orange, 48, devicePixelRatioF()));
        m_statusLabel->setText(QStringLiteral("Zahlungsergebnis unbekannt"));
        const QString reason = state.message.value_or(QString());
        m_subLabel->setText((reason.isEmpty() ? QString() : reason + u' ') +
                            QStringLiteral("Bitte prüfen Sie den Beleg des Terminals, ob die Karte belastet wurde."));
    } else if (status == ZvtStatus::paymentOtherAmount) {
        color = pos_ui::orange;
        m_icon->setPixmap(kitPixmap(IconKind::warning, pos_ui::orange, 48, devicePixelRatioF()));
        m_statusLabel->setText(QStringLiteral("Anderer Betrag belastet"));
        const QString reason = state.message.value_or(QString());
        // Beyond the cart the charge cannot be its payment: the reversal alone is offered.
        const bool beyondCart = state.heldCardCents() > till_amounts::receiptTotals(state.receiptPositions).gross;
        m_subLabel->setText((reason.isEmpty() ? QString() : reason + u' ') +
                            (beyondCart ? QStringLiteral("Der Betrag übersteigt den Warenkorb; stornieren Sie ihn am "
                                                         "Terminal.")
                                        : QStringLiteral("Übernehmen Sie ihn als Kartenzahlung oder stornieren Sie "
                                                         "ihn am Terminal.")));
    } else if (status == ZvtStatus::paymentCancelled) {
        color = pos_ui::orange;
        m_icon->setPixmap(kitPixmap(IconKind::cancel, pos_ui::orange, 48, devicePixelRatioF()));
        m_statusLabel->setText(QStringLiteral("Zahlung abgebrochen"));
        m_subLabel->setText(QStringLiteral("Die Zahlung wurde abgebrochen."));
    } else {
        color = themeColors().muted;
        m_icon->setPixmap(kitPixmap(IconKind::help, themeColors().muted, 48, devicePixelRatioF()));
        m_statusLabel->setText(QStringLiteral("Kein ZVT Terminal verbunden"));
        m_subLabel->setText(QStringLiteral("Schließen Sie die Zahlung manuell ab."));
    }
    pos_ui::setTextColor(m_statusLabel, color);

    const bool terminal = cardHasTerminal(state);
    const bool settled = m_sawChange && cardOutcome(status);
    const bool unknown = status == ZvtStatus::paymentUnknown;
    // With the outcome unknown the cashier settles the payment from the terminal's receipt: charged
    // ("Abschließen") or not; a new payment only after "Nicht belastet".
    m_finishButton->setVisible((!terminal || unknown) && !settled);
    m_cancelButton->setVisible((status == ZvtStatus::waiting || !terminal) && !settled && !unknown);
    m_repeatReceiptButton->setVisible(unknown && terminal);
    m_notChargedButton->setVisible(unknown);
    const bool otherAmount = status == ZvtStatus::paymentOtherAmount;
    // A charge beyond the cart cannot be its payment; only the reversal is offered then.
    m_keepButton->setVisible(otherAmount &&
                             state.heldCardCents() <= till_amounts::receiptTotals(state.receiptPositions).gross);
    m_reverseButton->setVisible(otherAmount && terminal);
    m_buttonRow->setVisible(m_finishButton->isVisibleTo(m_buttonRow) || m_cancelButton->isVisibleTo(m_buttonRow) ||
                            m_notChargedButton->isVisibleTo(m_buttonRow) || m_keepButton->isVisibleTo(m_buttonRow) ||
                            m_reverseButton->isVisibleTo(m_buttonRow));
    if (m_closeButton)
        m_closeButton->setVisible(status != ZvtStatus::waiting);
}

void CardPaymentDialog::finishByHand()
{
    if (!m_bloc || m_done)
        return;
    const PosState &state = m_bloc->state();
    if (cardHasTerminal(state) && state.zvtStatus != ZvtStatus::paymentUnknown)
        return;
    m_bloc->add(CardPaymentSuccess{true});
}

void CardPaymentDialog::repeatReceipt()
{
    if (m_bloc && !m_done && m_bloc->state().zvtStatus == ZvtStatus::paymentUnknown)
        m_bloc->add(ReceiptCopy{ReceiptCopyKind::card});
}

void CardPaymentDialog::notCharged()
{
    if (m_bloc && !m_done && m_bloc->state().zvtStatus == ZvtStatus::paymentUnknown)
        m_bloc->add(CardPaymentNotCharged{});
}

void CardPaymentDialog::keepCharge()
{
    if (!m_bloc || m_done || m_bloc->state().zvtStatus != ZvtStatus::paymentOtherAmount)
        return;
    m_bloc->add(KeepCardPayment{});
    // Not a success of the amount asked: whoever opened the dialog books nothing of its own.
    finish(std::nullopt);
}

void CardPaymentDialog::reverseCharge()
{
    if (m_bloc && !m_done && m_bloc->state().zvtStatus == ZvtStatus::paymentOtherAmount)
        m_bloc->add(ReverseCardPayment{});
}

void CardPaymentDialog::cancel()
{
    if (!m_bloc || m_done)
        return;
    const PosState &state = m_bloc->state();
    if (state.zvtStatus == ZvtStatus::paymentUnknown || state.zvtStatus == ZvtStatus::paymentOtherAmount) {
        // Nothing to abort: the payment stays unknown until the cashier settles it.
        finish(std::nullopt);
        return;
    }
    if (m_sawChange && cardOutcome(state.zvtStatus)) {
        // The terminal has answered: paid is paid, however the dialog is left.
        finish(cardResultOf(*state.zvtStatus));
        return;
    }
    m_bloc->add(CancelCardPayment{});
    if (cardHasTerminal(state) && state.zvtStatus == ZvtStatus::waiting) {
        // The terminal may still complete the payment; its answer decides and closes the dialog.
        m_cancelRequested = true;
        return;
    }
    finish(CardPaymentResult::cancelled);
}

void CardPaymentDialog::closeIcon()
{
    if (m_bloc && m_sawChange && m_bloc->state().zvtStatus == ZvtStatus::paymentSuccessful)
        finish(CardPaymentResult::success);
    else
        finish(std::nullopt);
}

void CardPaymentDialog::finish(std::optional<CardPaymentResult> result)
{
    if (m_done)
        return;
    m_done = true;
    Q_EMIT finished(result);
}

void CardPaymentDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        cancel();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CardPaymentDialog::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
}

} // namespace pos
