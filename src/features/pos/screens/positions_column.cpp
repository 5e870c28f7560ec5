#include "features/pos/screens/positions_column.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/breaking_label.h"
#include "components/display_elements.h"
#include "components/flush_bar.h"
#include "components/hover_price_box.h"
#include "components/icons.h"
#include "components/style.h"
#include "components/theme.h"
#include "core/utils/german_number.h"
#include "core/utils/next_emission.h"
#include "core/utils/percent_text.h"
#include "core/utils/unchanged_ends.h"
#include "features/pos/blocs/pos_bloc.h"
#include "features/pos/blocs/till_amounts.h"
#include "features/pos/blocs/till_screen_logic.h"
#include "features/pos/screens/pos_ui.h"
#include "features/pos/screens/position_row_stack.h"
#include "record_helpers/job_texts.h"

namespace pos {

namespace pos_positions_column {

QWidget *priceBlock(double amount, double rate, const QString &name, QWidget *parent)
{
    auto *block = new QWidget(parent);
    block->setObjectName(name);
    auto *layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(priceBox(amount, {}, block));
    auto *rateLabel = pos_ui::mutedLabel(percentText(rate), block);
    rateLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(rateLabel);
    return block;
}

ReceiptPayment columnPayment(const QString &receiptNumber, const QString &type, qint64 cents)
{
    ReceiptPaymentData payment;
    payment.receiptNumber = receiptNumber;
    payment.paymentType = type;
    payment.amount = till_amounts::toEuros(cents);
    return ReceiptPayment(payment);
}

// Sends the card's part of a split to `bloc` and answers whether the till took it: a card dialog
// opened for a part the till refused would wait for a payment that never went to the terminal. A till
// that goes meanwhile took nothing.
QCoro::Task<bool> splitCardPartTaken(PosBloc *bloc, double euros)
{
    bool answered = false;
    bool taken = false;
    QTimer heard;
    heard.setSingleShot(true);
    QObject::connect(bloc, &PosBloc::splitCardPartAnswered, &heard, [&](bool answer) {
        if (answered)
            return;
        answered = true;
        taken = answer;
        heard.start(0);
    });
    QObject::connect(bloc, &QObject::destroyed, &heard, [&] {
        answered = true;
        heard.start(0);
    });
    bloc->add(StartCardPayment{euros, true});
    co_await untilHeard(heard, answered);
    co_return taken;
}

// A delete key: a press removes one piece, holding it 500 ms the whole line.
class DeleteKey : public QToolButton {
public:
    DeleteKey(std::function<void(bool removeAll)> remove, QWidget *parent)
        : QToolButton(parent)
        , m_remove(std::move(remove))
    {
        setObjectName(QStringLiteral("deleteButton"));
        setAutoRaise(true);
        setToolTip(QStringLiteral("Entfernen"));
        setIcon(kitIcon(IconKind::deleteForever, pos_ui::red));
        setIconSize(QSize(26, 26));
        m_hold.setSingleShot(true);
        m_hold.setInterval(500);
        connect(&m_hold, &QTimer::timeout, this, [this] {
            m_held = true;
            m_remove(true);
        });
        connect(this, &QToolButton::pressed, this, [this] {
            m_held = false;
            m_hold.start();
        });
        connect(this, &QToolButton::released, this, [this] {
            m_hold.stop();
            if (!m_held)
                m_remove(false);
        });
    }

private:
    std::function<void(bool)> m_remove;
    QTimer m_hold;
    bool m_held = false;
};

// The cart's sum. It asks for the room of an empty cart's sum only, so that a growing sum never widens
// the column at the catalogue's cost; it takes what its line leaves, and a sum wider than that is drawn
// smaller, whole.
class SumLabel : public QLabel {
public:
    explicit SumLabel(QWidget *parent)
        : QLabel(parent)
    {
    }

    QSize sizeHint() const override
    {
        // As a label measures its plain text on one line.
        const QFontMetrics metrics(font());
        const auto width = [&metrics](const QString &text) {
            return metrics.boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignRight, text).width();
        };
        QSize hint = QLabel::sizeHint();
        hint.rwidth() += width(formatAmount(0)) - width(text());
        return hint;
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        const QRect room = contentsRect();
        const int needed = fontMetrics().horizontalAdvance(text());
        if (needed <= room.width() || room.width() <= 0) {
            QLabel::paintEvent(event);
            return;
        }
        QFont smaller = font();
        const double scale = double(room.width()) / needed;
        if (smaller.pointSizeF() > 0)
            smaller.setPointSizeF(smaller.pointSizeF() * scale);
        else
            smaller.setPixelSize(std::max(1, int(smaller.pixelSize() * scale)));
        QPainter painter(this);
        painter.setFont(smaller);
        style()->drawItemText(&painter, room, int(alignment()), palette(), isEnabled(), text(), foregroundRole());
    }
};

// What the transaction chip says, widest first: without a transaction, with one, and for a cancellation.
const QStringList &chipTexts()
{
    static const QStringList texts{QStringLiteral("Keine Transaktion aktiv"), QStringLiteral("Transaktion aktiv"),
                                   QStringLiteral("Storno aktiv")};
    return texts;
}

// Holds the transaction chip at its left and keeps the room of its widest text, so that the column's
// width stays as a sale starts and ends.
class ChipRoom : public QWidget {
public:
    explicit ChipRoom(QWidget *parent)
        : QWidget(parent)
        , m_chip(new QLabel(this))
    {
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_chip);
        layout->addStretch();
    }

    QLabel *chip() const { return m_chip; }

    QSize sizeHint() const override { return widened(QWidget::sizeHint()); }
    QSize minimumSizeHint() const override { return widened(QWidget::minimumSizeHint()); }

private:
    // As a label measures its plain text on one line.
    QSize widened(QSize hint) const
    {
        const QFontMetrics metrics(m_chip->font());
        const QMargins margins = m_chip->contentsMargins();
        int widest = 0;
        for (const QString &text : chipTexts())
            widest = std::max(widest, metrics.boundingRect(QRect(0, 0, 2000, 2000), Qt::AlignLeft, text).width());
        hint.setWidth(std::max(hint.width(), widest + margins.left() + margins.right() + 2 * m_chip->margin()));
        return hint;
    }

    QLabel *m_chip;
};

} // namespace pos_positions_column

using namespace pos_positions_column;

PositionsColumn::PositionsColumn(PosBloc &bloc, PosScreenServices services, QWidget *parent)
    : QWidget(parent)
    , m_bloc(&bloc)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("positionsColumn"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pos_ui::headingLabel(QStringLiteral("Positionen"), this));
    // As a scrolled list: 10 free on the right for the scroll bar, the rows from the top.
    m_rows = new PositionRowStack(10);
    m_scroll = new pos_ui::FittingScrollArea(Qt::Vertical, QStringLiteral("positionsScroll"), m_rows, this, true);
    {
        // From the first line on the column keeps the width a line of several pieces at ordinary amounts
        // needs: the lines after it leave it as it is.
        ReceiptPosition sample;
        sample.quantity = 2;
        sample.name = QStringLiteral("Position");
        sample.taxRate = 19;
        const std::unique_ptr<QWidget> probe(buildRow(sample));
        probe->ensurePolished();
        m_rows->setLeastRowWidth(probe->minimumSizeHint().width());
    }
    layout->addWidget(m_scroll, 1);
    // The lines give up room to a notice; the sum and the payment buttons stay where they are.
    m_notices = new NoticeArea(this);
    layout->addWidget(m_notices);
    NoticeArea::serve(this, m_notices);

    auto *panel = new pos_ui::Panel(this);
    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(12, 12, 12, 12);
    auto *chipRoom = new ChipRoom(panel);
    m_chip = chipRoom->chip();
    m_chip->setObjectName(QStringLiteral("transactionChip"));
    m_chip->setContentsMargins(10, 4, 10, 4);
    panelLayout->addWidget(chipRoom);
    auto *payRow = new QHBoxLayout;
    const auto payButton = [this, panel, payRow](IconKind icon, const QString &label, const QString &name,
                                                 void (PositionsColumn::*action)()) {
        auto *button = new PosPaymentButton(icon, label, panel);
        button->setObjectName(name);
        // Reached with Tab and pressed with Enter or Space; a click leaves the keys with the till.
        button->setFocusPolicy(Qt::TabFocus);
        connect(button, &PosPaymentButton::clicked, this, action);
        payRow->addWidget(button);
    };
    payButton(IconKind::cash, QStringLiteral("Bar bezahlen"), QStringLiteral("payCashButton"),
              &PositionsColumn::payCash);
    payButton(IconKind::creditCard, QStringLiteral("Mit Karte bezahlen"), QStringLiteral("payCardButton"),
              &PositionsColumn::payCard);
    payButton(IconKind::euro, QStringLiteral("Bezahlung splitten"), QStringLiteral("paySplitButton"),
              &PositionsColumn::paySplit);
    payRow->addStretch();
    // The sum on a line of its own above the payment buttons, so that a large sum never widens the
    // column beyond its share of the till.
    auto *sumRow = new QHBoxLayout;
    sumRow->addWidget(new QLabel(QStringLiteral("Summe:"), panel));
    m_sum = new SumLabel(panel);
    m_sum->setObjectName(QStringLiteral("sumLabel"));
    m_sum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_sum->setFont(scaledFont(font(), 2.0, QFont::Bold));
    sumRow->addWidget(m_sum, 1);
    panelLayout->addLayout(sumRow);
    panelLayout->addLayout(payRow);
    layout->addWidget(panel);
    connect(&bloc, &PosBloc::stateChanged, this, [this] {
        if (m_bloc)
            setState(m_bloc->state());
    });
    setState(bloc.state());
}

void PositionsColumn::placeAboveLines(QWidget *widget)
{
    auto *column = static_cast<QVBoxLayout *>(layout());
    column->insertWidget(column->indexOf(m_scroll), widget);
}

void PositionsColumn::setState(const PosState &state)
{
    renderRows(state.receiptPositions);
    double sum = 0;
    for (const ReceiptPosition &position : state.receiptPositions)
        sum += position.totalPrice;
    m_sum->setText(formatAmount(sum));

    QColor fill = themeColors().panel;
    QColor text = themeColors().onSurface;
    QString label = chipTexts().at(0);
    QString tooltip = label;
    if (state.activeTransaction) {
        fill = state.activeTransaction->isAnnulation() ? pos_ui::red : pos_ui::green;
        text = Qt::white;
        label = state.activeTransaction->isAnnulation() ? chipTexts().at(2) : chipTexts().at(1);
        tooltip = QStringLiteral("Transaktion aktiv seit ") +
                  till_screen::transactionTime(state.activeTransaction->timeStart);
    }
    m_chip->setText(label);
    m_chip->setToolTip(tooltip);
    // Every change of the till (each page of its catalogue, each key on the keypad) comes here; a style
    // sheet set again, even the same one, restyles the chip from scratch.
    const QString sheet = QStringLiteral("QLabel { background: %1; color: %2; border-radius: 12px; }")
                              .arg(fill.name(QColor::HexArgb), text.name(QColor::HexArgb));
    if (m_chip->styleSheet() != sheet)
        m_chip->setStyleSheet(sheet);
}

void PositionsColumn::renderRows(const QList<ReceiptPosition> &positions)
{
    // A change keeps the lines before and after it: only the rows between the two go and come. Each
    // row acts on the position it shows, found again by its value, so that a kept row stays right.
    const QList<ReceiptPosition> &shown = m_shownPositions;
    // The same list the rows were built from, as after most changes of the till: nothing to compare.
    // Otherwise the comparison of the ends finds the change; a first comparison of the whole lists
    // would compare the lines before it twice.
    if (shown.size() == positions.size() && shown.constData() == positions.constData())
        return;
    const auto [head, tail] = unchangedEnds(shown, positions);
    if (head == shown.size() && head == positions.size()) {
        m_shownPositions = positions;
        return;
    }
    for (qsizetype at = shown.size() - tail - 1; at >= head; --at) {
        QWidget *row = m_rows->takeRow(at);
        row->hide();
        row->deleteLater();
    }
    for (qsizetype at = head; at < positions.size() - tail; ++at)
        m_rows->insertRow(at, buildRow(positions.at(at)));
    m_shownPositions = positions;
}

QWidget *PositionsColumn::buildRow(const ReceiptPosition &position)
{
    auto *row = new pos_ui::Panel(m_rows);
    row->setObjectName(QStringLiteral("positionRow"));
    auto *rowLayout = new QVBoxLayout(row);
    rowLayout->setContentsMargins(12, 8, 8, 8);
    rowLayout->setSpacing(4);
    auto *line = new QHBoxLayout;
    rowLayout->addLayout(line);
    // Several pieces: their count and unit price go on a line of their own below the name and the
    // total, so that a row is never wider than the column beside the catalogue.
    QHBoxLayout *prices = nullptr;
    if (position.quantity != 1) {
        prices = new QHBoxLayout;
        prices->addStretch();
        rowLayout->addLayout(prices);
    }
    auto *texts = new QVBoxLayout;
    auto *name = new BreakingLabel(position.name, row);
    name->setObjectName(QStringLiteral("positionNameLabel"));
    texts->addWidget(name);
    if (position.reference) {
        // A serial number is one long word: it breaks rather than widen the row.
        auto *reference = new BreakingLabel(renderReferenceDomain(position.referenceDomain) + *position.reference, row);
        setTextColor(reference, themeColors().muted);
        reference->setObjectName(QStringLiteral("referenceLabel"));
        texts->addWidget(reference);
    }
    line->addLayout(texts, 1);
    const QPointer<PositionsColumn> self(this);
    const auto editPrice = [self, position] {
        if (self && self->m_bloc)
            QCoro::connect(self->m_services.dialogs->showPositionPriceDialog(self, self->m_bloc, position), self.data(),
                           [] {});
    };
    if (position.quantity != 1) {
        auto *quantity = new QLabel(formatDecimal(position.quantity) + QStringLiteral(" x"), row);
        quantity->setObjectName(QStringLiteral("quantityLabel"));
        quantity->setFont(scaledFont(font(), 1.5));
        pos_ui::onLeftClick(quantity, [self, position] {
            // Serial-numbered pieces change only by adding or removing pieces.
            if (!self || !self->m_bloc || (position.part && position.part->useSerial))
                return;
            QCoro::connect(self->m_services.dialogs->showPositionQuantityDialog(self, self->m_bloc, position),
                           self.data(), [] {});
        });
        prices->addWidget(quantity);
        QWidget *unit = priceBlock(position.unitPrice, position.taxRate, QStringLiteral("unitPriceBlock"), row);
        pos_ui::onLeftClick(unit, editPrice);
        prices->addWidget(unit);
    }
    QWidget *total = priceBlock(position.totalPrice, position.taxRate, QStringLiteral("totalPriceBlock"), row);
    pos_ui::onLeftClick(total, editPrice);
    line->addWidget(total);
    line->addWidget(new DeleteKey(
        [self, position](bool removeAll) {
            if (!self || !self->m_bloc)
                return;
            const int at = int(self->m_bloc->state().receiptPositions.indexOf(position));
            if (at >= 0)
                self->m_bloc->add(RemoveReceiptPosition{at, removeAll});
        },
        row));
    return row;
}

bool PositionsColumn::canPayInCash() const
{
    if (m_paying || !m_bloc)
        return false;
    const PosState &state = m_bloc->state();
    return state.activeTransaction && !state.receiptPositions.isEmpty();
}

qint64 PositionsColumn::openCents(const PosState &state)
{
    return till_amounts::receiptTotals(state.receiptPositions).gross - state.heldCardCents();
}

void PositionsColumn::payCash()
{
    if (canPayInCash())
        QCoro::connect(cashFlow(), this, [] {});
}

void PositionsColumn::payCard()
{
    if (m_paying || !m_bloc)
        return;
    const PosState &state = m_bloc->state();
    // A payment already at the terminal is not started twice.
    if (!state.activeTransaction || state.zvtStatus == ZvtStatus::waiting)
        return;
    m_bloc->add(StartCardPayment{std::nullopt, false});
}

void PositionsColumn::paySplit()
{
    // While a sale is being booked the till takes no card (its card part would never reach the terminal
    // while the card dialog waited for it); the press is ignored as "Mit Karte bezahlen" is.
    if (canPayInCash() && !m_bloc->bookingReceipt())
        QCoro::connect(splitFlow(), this, [] {});
}

QCoro::Task<void> PositionsColumn::cashFlow()
{
    // A card charged already for this cart pays its part; cash pays what is left, and with nothing
    // left the receipt is booked with the card alone.
    const qint64 total = openCents(m_bloc->state());
    // Beyond the cart no cash is paid out on the charge: the till says how it is settled.
    if (total <= 0 && m_bloc->state().heldCardNotice()) {
        m_bloc->add(PayReceipt{{}, 0});
        co_return;
    }
    m_paying = true;
    const QPointer<PositionsColumn> self(this);
    const double amount = till_amounts::toEuros(total);
    const std::optional<double> given = co_await m_services.dialogs->showCashPaymentDialog(this, amount);
    if (!self)
        co_return;
    m_paying = false;
    if (!given || !m_bloc || !m_bloc->state().activeTransaction)
        co_return;
    const QString receiptNumber = m_bloc->state().activeTransaction->receiptNumber;
    m_bloc->add(PayReceipt{{columnPayment(receiptNumber, ReceiptPayment::cash, total)}, *given});
}

QCoro::Task<void> PositionsColumn::splitFlow()
{
    const qint64 total = openCents(m_bloc->state());
    if (total <= 0 && m_bloc->state().heldCardNotice()) {
        m_bloc->add(PayReceipt{{}, 0}); // nothing left to split
        co_return;
    }
    m_paying = true;
    const QPointer<PositionsColumn> self(this);
    const double totalEuros = till_amounts::toEuros(total);
    const std::optional<SplitPaymentResult> split =
        co_await m_services.dialogs->showSplitPaymentDialog(this, totalEuros);
    if (!self)
        co_return;
    if (!split || !m_bloc) {
        m_paying = false;
        co_return;
    }
    const qint64 card = till_amounts::toCents(split->cardAmount);
    QList<ReceiptPayment> payments;
    if (card > 0) {
        const double cardEuros = till_amounts::toEuros(card);
        PosBloc *bloc = m_bloc;
        const bool taken = co_await splitCardPartTaken(bloc, cardEuros);
        if (!self)
            co_return;
        if (!taken || !m_bloc) {
            m_paying = false;
            co_return; // nothing went to the terminal: the sale stays as it was
        }
        const std::optional<CardPaymentResult> result =
            co_await m_services.dialogs->showCardPaymentDialog(this, bloc, cardEuros);
        if (!self)
            co_return;
        if (result != CardPaymentResult::success || !m_bloc || !m_bloc->state().activeTransaction) {
            m_paying = false;
            co_return;
        }
        payments << columnPayment(m_bloc->state().activeTransaction->receiptNumber, ReceiptPayment::nonCash, card);
    }
    // The cash booked is what the card left of the total; more handed over is change.
    // Total and card share lie within the till's limit, so their difference exists.
    const qint64 booked = till_screen::splitCashBookedCents(total, card).value_or(0);
    while (booked > 0) {
        const double bookedEuros = till_amounts::toEuros(booked);
        const std::optional<double> given = co_await m_services.dialogs->showCashPaymentDialog(this, bookedEuros);
        if (!self)
            co_return;
        if (!m_bloc || !m_bloc->state().activeTransaction) {
            m_paying = false;
            co_return;
        }
        if (given) {
            payments << columnPayment(m_bloc->state().activeTransaction->receiptNumber, ReceiptPayment::cash, booked);
            m_paying = false;
            m_bloc->add(PayReceipt{payments, till_amounts::toEuros(card) + *given});
            co_return;
        }
        if (payments.isEmpty()) {
            m_paying = false;
            co_return; // nothing was charged: the sale stays as it was
        }
        // The card share is charged; booking it alone would leave the receipt short. The sale stays
        // open and the cash is asked for again.
    }
    m_paying = false;
    if (!payments.isEmpty())
        m_bloc->add(PayReceipt{payments, till_amounts::toEuros(card)});
}

} // namespace pos
