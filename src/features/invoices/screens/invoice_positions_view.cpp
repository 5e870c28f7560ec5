#include "features/invoices/screens/invoice_positions_view.h"

#include <algorithm>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/form_fields.h"
#include "components/hover_price_box.h"
#include "components/icons.h"
#include "components/plain_label.h"
#include "components/theme.h"
#include "core/utils/german_number.h"
#include "core/utils/text_helpers.h"
#include "core/utils/unchanged_ends.h"
#include "features/invoices/blocs/invoice_rules.h"
#include "features/invoices/screens/invoice_lines_layout.h"
#include "record_helpers/money_sums.h"

namespace invoices {

namespace {

QString positionsDate(const QDateTime &date)
{
    const QDate day = date.toLocalTime().date();
    return pZ(day.day()) + u'.' + pZ(day.month()) + u'.' + QString::number(day.year());
}

double positionsUnitPrice(const InvoicePosition &position, bool b2b)
{
    return b2b ? position.priceB2bNet : position.priceB2cGross;
}

QLabel *positionsLabel(const QString &text, QWidget *parent, bool bold = false)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (bold)
        makeBold(label);
    return label;
}

// A price cell: white on green when the unit price is not 0.
QLabel *positionsPriceCell(const QString &text, bool highlighted, QWidget *parent)
{
    auto *label = positionsLabel(text, parent);
    label->setContentsMargins(6, 4, 6, 4);
    if (highlighted) {
        label->setAutoFillBackground(true);
        label->setStyleSheet(
            QStringLiteral("background: %1; color: white; border-radius: 4px;").arg(themeColors().success.name()));
    }
    return label;
}

QToolButton *positionsIconButton(IconKind icon, const QColor &color, const QString &name, QWidget *parent)
{
    auto *button = iconToolButton(kitIcon(icon, color), name, QString(), 20, parent);
    button->setFixedSize(30, 30);
    return button;
}

InvoiceLinesLayout *linesLayout(QWidget *block)
{
    return static_cast<InvoiceLinesLayout *>(block->layout());
}

// `widget` made as tall as its layout asks at its width, where that is taller; whether it grew.
bool growToLayout(QWidget *widget)
{
    QLayout *layout = widget->layout();
    const int height =
        layout->hasHeightForWidth() ? layout->totalHeightForWidth(widget->width()) : layout->totalSizeHint().height();
    if (height <= widget->height())
        return false;
    widget->resize(widget->width(), height);
    return true;
}

// Each cell shown in a visible table would lay out its block, the table and the page above it at once
// (Qt brings a shown widget's parents' layouts up to date): while this lives, the table's layout and
// those of the blocks held are held, and each is laid out once for all the cells shown meanwhile.
// Cells of a table not shown yet come with it.
class LinesShownTogether {
public:
    explicit LinesShownTogether(QWidget *table)
        : m_layout(table->isVisible() ? table->layout() : nullptr)
    {
        if (m_layout)
            m_layout->setEnabled(false);
    }
    ~LinesShownTogether()
    {
        if (!m_layout)
            return;
        for (QLayout *held : std::as_const(m_held))
            held->setEnabled(true);
        m_layout->setEnabled(true);
        // The table grows to the height of its lines first: laid out in its old height, every line
        // would be squeezed in and moved, then moved back once the page above has made room.
        QWidget *table = m_layout->parentWidget();
        growToLayout(table);
        m_layout->activate();
        // A block whose size stayed is laid out here, the others were as they were resized.
        for (QLayout *held : std::as_const(m_held))
            held->activate();
        // The widgets around the table grow too, up to the scroll area's page, each once the one
        // inside it has told it its new height: laid out in its old height (the scroll area makes
        // room only after the page has laid itself out), each would squeeze the table, and every
        // block of lines would be laid out squeezed and then again in its own height.
        for (QWidget *around = table->parentWidget(); around && !around->isWindow() && around->layout();
             around = around->parentWidget()) {
            if (!growToLayout(around))
                break;
        }
    }
    LinesShownTogether(const LinesShownTogether &) = delete;
    LinesShownTogether &operator=(const LinesShownTogether &) = delete;

    // `block` shown, its layout held until the cells shown in it are in.
    void hold(QWidget *block)
    {
        if (!m_layout || m_held.contains(block->layout()))
            return;
        // Shown where it was made, in the table's top left corner, it would have the lines there drawn
        // again once it is laid out in its place.
        block->move(0, m_layout->parentWidget()->height());
        block->show();
        block->layout()->setEnabled(false);
        m_held << block->layout();
    }

    // The cells of a line shown and measured for the table's width, so that the time they take
    // counts where the line is built, not after the slice.
    void show(const QList<QWidget *> &cells) const
    {
        if (!m_layout || cells.isEmpty())
            return;
        for (QWidget *cell : cells)
            cell->show();
        InvoiceLinesLayout *lines = linesLayout(cells.first()->parentWidget());
        lines->measureRow(lines->rowOf(cells.first()), m_layout->parentWidget()->width());
    }

private:
    QLayout *m_layout;
    QList<QLayout *> m_held;
};

QEvent::Type nextSliceEvent()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

// A widget built now joins its window's focus chain at the end: the focusable cells of a line built
// later than the one before it (a slice of a later turn, a changed line) are moved behind that one,
// so that Tab goes from line to line in their order.
void chainAfter(QWidget *before, const QList<QWidget *> &cells)
{
    for (QWidget *cell : cells) {
        if (cell->focusPolicy() == Qt::NoFocus)
            continue;
        if (before)
            QWidget::setTabOrder(before, cell);
        before = cell;
    }
}

QWidget *lastFocusable(const QList<QWidget *> &cells)
{
    const auto found =
        std::find_if(cells.rbegin(), cells.rend(), [](QWidget *cell) { return cell->focusPolicy() != Qt::NoFocus; });
    return found == cells.rend() ? nullptr : *found;
}

// The cell is let go of later: it may be the one whose click removed its line, still in its own handler.
void dropCell(QWidget *cell)
{
    cell->hide();
    cell->deleteLater();
}

} // namespace

PositionProductCell::PositionProductCell(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::RichText);
    setWordWrap(true);
}

void PositionProductCell::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    if (rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

InvoiceRedrawnPart::InvoiceRedrawnPart(const QString &objectName, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(objectName);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 10, 0, 10);
}

void InvoiceRedrawnPart::redraw(const std::function<QWidget *()> &draw)
{
    if (m_content)
        delete m_content;
    m_content = draw();
    m_layout->addWidget(m_content);
}

InvoicePositionsView::InvoicePositionsView(QWidget *parent)
    : InvoiceRedrawnPart(QStringLiteral("invoicePositionsView"), parent)
{
    // It and its table grow at their foot as the lines come in and draw nothing of their own: only
    // the room they gain is drawn, not every line in view again.
    setAttribute(Qt::WA_StaticContents);
}

QString InvoicePositionsView::netLine(const AddInvoiceState &state)
{
    const double net = state.invoice ? state.invoice->sumNet : calculateInvoiceSumNetto(state.b2b, state.positions);
    return QStringLiteral("Nettobetrag:   ") + formatAmount(net);
}

QString InvoicePositionsView::grossLine(const AddInvoiceState &state)
{
    const double gross =
        state.invoice ? state.invoice->sumGross : calculateInvoiceSumBrutto(state.b2b, state.positions);
    return QStringLiteral("Summe:   ") + formatAmount(gross);
}

void InvoicePositionsView::setContent(const AddInvoiceState &state, bool mobile)
{
    InvoicePositionsShown next{.positions = state.positions,
                               .b2b = state.b2b,
                               .editable = !state.invoice,
                               .mobile = mobile,
                               .storedNet = state.invoice ? std::optional<double>(state.invoice->sumNet) : std::nullopt,
                               .storedGross =
                                   state.invoice ? std::optional<double>(state.invoice->sumGross) : std::nullopt};
    if (m_shown == next)
        return; // every other change of the editor (saving, the PDF, a field) leaves the lines as they are
    const std::optional<InvoicePositionsShown> shown = std::exchange(m_shown, next);
    if (!mobile && m_desktop && shown && !shown->mobile && shown->b2b == next.b2b && shown->editable == next.editable) {
        // A line added, changed or removed: the lines before and after it stay; a line that moved up or
        // down is built anew at its new place.
        const QList<InvoicePosition> &before = shown->positions;
        const QList<InvoicePosition> &after = next.positions;
        const auto [head, tail] = unchangedEnds(before, after);
        // Lines not built yet (an opening still under way) are built later from the new positions.
        const qsizetype built = m_lines.size();
        if (before.size() == after.size()) {
            const qsizetype end = std::min(after.size() - tail, built);
            for (qsizetype at = head; at < end; ++at)
                replaceDesktopLine(after.at(at), at, next.b2b, next.editable);
            showDesktopLines(head, end);
        } else {
            buildDesktopLines(std::min(head, built));
        }
        replaceSums(state);
        return;
    }
    m_desktop = nullptr;
    m_blocks = nullptr;
    m_addButton = nullptr;
    m_below = nullptr;
    m_sums = nullptr;
    m_lines.clear();
    redraw([&] { return mobile ? buildMobile(state) : buildDesktop(state); });
    if (!mobile)
        buildPendingDesktopLines();
}

void InvoicePositionsView::replaceSums(const AddInvoiceState &state)
{
    QWidget *sums = buildSums(state);
    delete m_below->replaceWidget(m_sums, sums);
    delete m_sums;
    m_sums = sums;
}

QWidget *InvoicePositionsView::buildAddButton(bool enabled)
{
    auto *button = new QToolButton;
    button->setObjectName(QStringLiteral("addPositionButton"));
    button->setToolTip(QStringLiteral("Position hinzufügen"));
    button->setIcon(kitIcon(IconKind::add, enabled ? themeColors().primary : themeColors().disabled));
    button->setIconSize(QSize(26, 26));
    button->setAutoRaise(true);
    button->setEnabled(enabled);
    connect(button, &QToolButton::clicked, this, [this] { Q_EMIT editRequested(std::nullopt); });
    return button;
}

QWidget *InvoicePositionsView::buildSums(const AddInvoiceState &state)
{
    auto *sums = new QWidget;
    sums->setObjectName(QStringLiteral("invoiceSumsBlock"));
    sums->setMinimumWidth(250);
    sums->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    sums->setAttribute(Qt::WA_StyledBackground);
    sums->setStyleSheet(QStringLiteral("QWidget#invoiceSumsBlock { background: %1; border-radius: 8px; } "
                                       "QLabel { color: white; }")
                            .arg(themeColors().success.name()));
    auto *layout = new QVBoxLayout(sums);
    layout->setContentsMargins(15, 10, 15, 10);
    auto *net = positionsLabel(netLine(state), sums);
    net->setObjectName(QStringLiteral("netSumLabel"));
    layout->addWidget(net);
    QString taxes = generateTaxText(state.b2b, state.positions);
    if (taxes.endsWith(u'\n'))
        taxes.chop(1);
    auto *tax = positionsLabel(taxes, sums);
    tax->setWordWrap(false);
    tax->setObjectName(QStringLiteral("taxLinesLabel"));
    tax->setVisible(!taxes.isEmpty());
    layout->addWidget(tax);
    auto *gross = positionsLabel(grossLine(state), sums, true);
    gross->setObjectName(QStringLiteral("grossSumLabel"));
    layout->addWidget(gross);
    return sums;
}

QWidget *InvoicePositionsView::buildDesktop(const AddInvoiceState &state)
{
    auto *content = new QWidget;
    content->setAttribute(Qt::WA_StaticContents);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto *blocks = new QVBoxLayout;
    blocks->setSpacing(InvoiceLinesLayout::rowSpacing);
    column->addLayout(blocks);
    m_desktop = content;
    m_blocks = blocks;
    m_lines.clear();
    QWidget *headings = addLinesBlock();
    headings->setObjectName(QStringLiteral("invoiceHeadingsBlock"));
    QList<QWidget *> cells;
    for (const QString &heading :
         {QStringLiteral("Pos"), QStringLiteral("Nummer"), QStringLiteral("Produkt"), QStringLiteral("Anzahl"),
          QStringLiteral("Steuersatz (%)"), QStringLiteral("Einzelpreis (€)"), QStringLiteral("Gesamtpreis (€)")})
        cells << positionsLabel(heading, headings, true);
    linesLayout(headings)->addRow(cells);
    const bool editable = !state.invoice;
    auto *below = new QHBoxLayout;
    m_addButton = buildAddButton(editable);
    below->addWidget(m_addButton, 0, Qt::AlignTop);
    below->addStretch();
    m_sums = buildSums(state);
    below->addWidget(m_sums);
    m_below = below;
    column->addLayout(below);
    return content;
}

QWidget *InvoicePositionsView::addLinesBlock()
{
    auto *block = new QWidget(m_desktop);
    block->setObjectName(QStringLiteral("invoiceLinesBlock"));
    new InvoiceLinesLayout(block);
    m_blocks->addWidget(block);
    return block;
}

void InvoicePositionsView::buildPendingDesktopLines(qint64 turnNs)
{
    // A long invoice's lines are built a few milliseconds' worth a turn of the event loop, the first
    // screenful at once, so that the editor answers while the rest come in; the sums are whole at once.
    // The slice counts the styling of each line as it is shown, which costs more than building it.
    // Each slice is a block of its own, which alone is laid out and painted after it; what the turn
    // after a slice costs besides (the page above laid out again) goes over the blocks, not the lines:
    // a slice builds at least as long as that turn took, so that it costs no more than the building in
    // all; up to 6 ms, which keeps a turn near a frame. A slice holds a screenful of lines at least, so
    // that the blocks stay few where a line is slow to build (a loaded machine, an unoptimised build).
    constexpr qsizetype sliceLines = 12;
    constexpr qint64 sliceNs = 3'000'000;
    constexpr qint64 longestSliceNs = 6'000'000;
    if (!m_desktop || !m_shown || m_shown->mobile)
        return;
    const QList<InvoicePosition> &positions = m_shown->positions;
    if (m_lines.size() >= positions.size())
        return;
    const qint64 budgetNs = std::clamp(turnNs, sliceNs, longestSliceNs);
    QElapsedTimer slice;
    slice.start();
    QElapsedTimer built;
    {
        LinesShownTogether together(m_desktop);
        QWidget *block = addLinesBlock();
        together.hold(block);
        const qsizetype first = m_lines.size();
        while (m_lines.size() < positions.size()) {
            m_lines.append(DesktopLine{.block = block, .cells = {}});
            replaceDesktopLine(positions.at(m_lines.size() - 1), m_lines.size() - 1, m_shown->b2b, m_shown->editable);
            together.show(m_lines.last().cells);
            if (m_lines.size() - first >= sliceLines && slice.nsecsElapsed() > budgetNs)
                break;
        }
        built.start();
    }
    if (m_lines.size() == positions.size() || m_linesPending)
        return;
    m_linesPending = true;
    m_sinceSlice = built;
    // The next slice comes in a turn of its own, after the one that lays out and paints this slice:
    // Qt posts its paint requests at low priority, behind every other event, and this request, posted
    // the same way after them, comes last in that turn and asks for the slice in the next.
    QCoreApplication::postEvent(this, new QEvent(nextSliceEvent()), Qt::LowEventPriority);
}

bool InvoicePositionsView::event(QEvent *event)
{
    if (event->type() != nextSliceEvent())
        return InvoiceRedrawnPart::event(event);
    QTimer::singleShot(0, this, [this] {
        m_linesPending = false;
        buildPendingDesktopLines(m_sinceSlice.nsecsElapsed());
    });
    return true;
}

void InvoicePositionsView::dropDesktopLine(qsizetype index)
{
    const DesktopLine line = m_lines.takeAt(index);
    InvoiceLinesLayout *layout = linesLayout(line.block);
    layout->removeRow(layout->rowOf(line.cells.first()));
    for (QWidget *cell : line.cells)
        dropCell(cell);
    if (layout->rowCount() == 0) {
        m_blocks->removeWidget(line.block);
        dropCell(line.block);
    }
}

void InvoicePositionsView::buildDesktopLines(qsizetype from)
{
    while (m_lines.size() > from)
        dropDesktopLine(m_lines.size() - 1);
    buildPendingDesktopLines();
}

void InvoicePositionsView::replaceDesktopLine(const InvoicePosition &position, qsizetype index, bool b2b, bool editable)
{
    QWidget *content = m_lines.at(index).block;
    QList<QWidget *> cells;
    const int i = int(index);
    const double unit = positionsUnitPrice(position, b2b);
    cells << positionsLabel(QString::number(position.invoicePositionIndex), content);
    cells << positionsLabel(position.partNumber.value_or(QString()), content);
    auto *productCell = new PositionProductCell(content);
    productCell->setObjectName(QStringLiteral("positionProductCell"));
    QString html = QStringLiteral("<b>") + position.name.value_or(QString()).toHtmlEscaped() + QStringLiteral("</b>");
    if (!position.description.value_or(QString()).isEmpty())
        html += QStringLiteral("<br>") + position.description->toHtmlEscaped();
    for (const IndividualPart &piece : position.positionParts)
        html += QStringLiteral("<br>- ") + piece.shortId.toHtmlEscaped();
    productCell->setText(html);
    if (editable) {
        productCell->setCursor(Qt::PointingHandCursor);
        connect(productCell, &PositionProductCell::clicked, this, [this, i] { Q_EMIT editRequested(i); });
    }
    cells << productCell;
    cells << positionsLabel(formatDecimal(position.count), content);
    cells << positionsLabel(formatDecimal(invoice_rules::taxRateOf(position.tax)), content);
    auto *unitCell = positionsPriceCell(formatDecimal(unit), unit != 0, content);
    unitCell->setObjectName(QStringLiteral("unitPriceCell"));
    cells << unitCell;
    auto *totalCell = positionsPriceCell(formatDecimal(unit * position.count), unit != 0, content);
    totalCell->setObjectName(QStringLiteral("totalPriceCell"));
    cells << totalCell;
    const auto [edit, remove] = positionButtons(i, editable, content);
    cells << edit << remove;

    DesktopLine &line = m_lines[index];
    InvoiceLinesLayout *layout = linesLayout(line.block);
    if (line.cells.isEmpty()) {
        layout->addRow(cells);
    } else {
        layout->replaceRow(layout->rowOf(line.cells.first()), cells);
        for (QWidget *cell : std::as_const(line.cells))
            dropCell(cell);
    }
    line.cells = cells;
    chainAfter(index > 0 ? lastFocusable(m_lines.at(index - 1).cells) : m_addButton, cells);
}

void InvoicePositionsView::showDesktopLines(qsizetype from, qsizetype to)
{
    LinesShownTogether together(m_desktop);
    for (qsizetype at = from; at < to; ++at) {
        together.hold(m_lines.at(at).block);
        together.show(m_lines.at(at).cells);
    }
}

std::pair<QToolButton *, QToolButton *> InvoicePositionsView::positionButtons(int index, bool editable, QWidget *parent)
{
    const ThemeColors &colors = themeColors();
    auto *edit = positionsIconButton(IconKind::edit, editable ? colors.primary : colors.disabled,
                                     QStringLiteral("editPositionButton"), parent);
    auto *remove = positionsIconButton(IconKind::deleteForever, editable ? colors.error : colors.disabled,
                                       QStringLiteral("removePositionButton"), parent);
    if (editable) {
        connect(edit, &QToolButton::clicked, this, [this, index] { Q_EMIT editRequested(index); });
        connect(remove, &QToolButton::clicked, this, [this, index] { Q_EMIT removeRequested(index); });
    }
    return {edit, remove};
}

QWidget *InvoicePositionsView::buildMobile(const AddInvoiceState &state)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(positionsLabel(QStringLiteral("Positionen:"), content, true));
    const bool editable = !state.invoice;
    const ThemeColors &colors = themeColors();
    for (int i = 0; i < state.positions.size(); ++i) {
        const InvoicePosition &position = state.positions.at(i);
        const double unit = positionsUnitPrice(position, state.b2b);
        auto *card = new QWidget(content);
        card->setObjectName(QStringLiteral("positionCard"));
        card->setAttribute(Qt::WA_StyledBackground);
        card->setStyleSheet(
            QStringLiteral("QWidget#positionCard { background: %1; border-radius: 8px; }").arg(colors.panel.name()));
        auto *lines = new QVBoxLayout(card);
        lines->addWidget(
            positionsLabel(QStringLiteral("Pos:  ") + QString::number(position.invoicePositionIndex), card));
        lines->addWidget(positionsLabel(QStringLiteral("Nummer:  ") + position.partNumber.value_or(QString()), card));
        lines->addWidget(positionsLabel(QStringLiteral("Produkt:  ") + position.name.value_or(QString()), card, true));
        lines->addWidget(positionsLabel(position.description.value_or(QString()), card));
        lines->addWidget(positionsLabel(QStringLiteral("Anzahl:  ") + formatDecimal(position.count), card));
        lines->addWidget(positionsLabel(QStringLiteral("Steuersatz:  ") +
                                            formatDecimal(invoice_rules::taxRateOf(position.tax)) +
                                            QStringLiteral(" %"),
                                        card));
        lines->addWidget(positionsLabel(QStringLiteral("Einzelpreis:  ") + formatAmount(unit), card));
        lines->addWidget(positionsLabel(QStringLiteral("Gesamtpreis:  ") + formatAmount(unit * position.count), card));
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        const auto [edit, remove] = positionButtons(i, editable, card);
        buttons->addWidget(edit);
        buttons->addWidget(remove);
        lines->addLayout(buttons);
        column->addWidget(card);
    }
    column->addWidget(buildAddButton(editable), 0, Qt::AlignLeft);
    column->addWidget(buildSums(state));
    return content;
}

InvoicePaymentsView::InvoicePaymentsView(QWidget *parent)
    : InvoiceRedrawnPart(QStringLiteral("invoicePaymentsView"), parent)
{
}

void InvoicePaymentsView::setInvoice(const Invoice &invoice)
{
    redraw([&] {
        auto *content = new QWidget(this);
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        double sum = 0;
        for (const InvoicePayment &payment : invoice.payments)
            sum += payment.amount;
        auto *top = new QHBoxLayout;
        top->addWidget(positionsLabel(QStringLiteral("Zahlungen: "), content, true));
        auto *box = priceBox(sum, {}, content);
        box->setObjectName(QStringLiteral("paymentsSumBox"));
        top->addWidget(box);
        top->addStretch();
        column->addLayout(top);
        auto *grid = new QGridLayout;
        const QStringList headings{QStringLiteral("Datum"), QStringLiteral("Zahlungsmittel"), QStringLiteral("Betrag")};
        for (int i = 0; i < headings.size(); ++i) {
            grid->addWidget(positionsLabel(headings.at(i), content, true), 0, i);
            grid->setColumnStretch(i, 1);
        }
        for (int i = 0; i < invoice.payments.size(); ++i) {
            const InvoicePayment &payment = invoice.payments.at(i);
            grid->addWidget(positionsLabel(positionsDate(payment.date), content), i + 1, 0);
            grid->addWidget(positionsLabel(payment.paymentMethod.value_or(QStringLiteral("-")), content), i + 1, 1);
            auto *amount = positionsLabel(formatAmount(payment.amount), content);
            amount->setObjectName(QStringLiteral("paymentAmountLabel"));
            grid->addWidget(amount, i + 1, 2);
        }
        column->addLayout(grid);
        return content;
    });
}

CenterBadge::CenterBadge(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("centerBadge"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CenterBadge::setInvoice(const Invoice &invoice)
{
    m_date = (!invoice.lexwareInvoiceId && invoice.stornoDate) ? positionsDate(*invoice.stornoDate) : QString();
    update();
}

void CenterBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont big = font();
    big.setBold(true);
    if (big.pointSizeF() > 0)
        big.setPointSizeF(big.pointSizeF() * 2);
    else
        big.setPixelSize(big.pixelSize() * 2);
    const QFontMetrics bigMetrics(big);
    const QFontMetrics smallMetrics(font());
    const QString title = QStringLiteral("Storniert");
    const int textWidth = std::max(bigMetrics.horizontalAdvance(title), smallMetrics.horizontalAdvance(m_date));
    const int textHeight = bigMetrics.height() + (m_date.isEmpty() ? 0 : smallMetrics.height());
    const QRectF box(-textWidth / 2.0 - 60, -textHeight / 2.0 - 8, textWidth + 120, textHeight + 16);
    painter.translate(width() / 2.0, height() / 2.0);
    painter.rotate(-15);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 0, 0, 162));
    painter.drawRect(box);
    painter.setPen(Qt::white);
    painter.setFont(big);
    const QRectF titleRect(box.left(), box.top() + 8, box.width(), bigMetrics.height());
    painter.drawText(titleRect, Qt::AlignCenter, title);
    if (!m_date.isEmpty()) {
        painter.setFont(font());
        painter.drawText(QRectF(box.left(), titleRect.bottom(), box.width(), smallMetrics.height()), Qt::AlignCenter,
                         m_date);
    }
}

} // namespace invoices
