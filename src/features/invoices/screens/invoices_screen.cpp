/*
 * Shows the invoice list as a table with statistic cards, and leads from a row to the editor or to
 * a dialog about its customer. The base class draws the table from the column and cell overrides
 * here, which have to agree on one column order; the narrow layout drops the leading status column
 * and shows plain texts. Clicks go to the bloc or to entryPoints(), and what the bloc answers
 * comes back through stateShown, which refreshes the cards and opens the customer dialog. The
 * helpers at the top give a status or an invoice kind the same look as a widget and as painted
 * cell content.
 */
#include "features/invoices/screens/invoices_screen.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/cell_link_button.h"
#include "components/container_icon_button.h"
#include "components/cover_painting.h"
#include "components/custom_data_table.h"
#include "components/display_elements.h"
#include "components/flush_bar.h"
#include "components/hover_price_box.h"
#include "components/icons.h"
#include "components/theme.h"
#include "core/utils/german_number.h"
#include "core/utils/text_helpers.h"
#include "features/authentication/blocs/partner_bloc.h"
#include "features/invoices/blocs/invoice_bloc.h"
#include "features/invoices/dialogs/print_multiple_invoices.h"
#include "features/store/blocs/store_bloc.h"
#include "record_helpers/money_sums.h"

namespace invoices {

namespace {

const char *const invoicesClockDrawing = R"(<circle cx="12" cy="12" r="8.5"/><path d="M12 7.5V12l3 2"/>)";
const char *const invoicesPersonDrawing =
    R"(<circle cx="12" cy="8" r="3.6"/><path d="M5 20c.6-3.8 3.4-6 7-6s6.4 2.2 7 6"/>)";

// Converts to local time before taking the date, since the day can differ: 23:30 UTC on 31
// December is already 1 January at UTC+1.
QString invoicesDay(const QDateTime &date)
{
    const QDate day = date.toLocalTime().date();
    return pZ(day.day()) + u'.' + pZ(day.month()) + u'.' + QString::number(day.year());
}

// Shared by the badge widget and the table's painted badge, so that a cell keeps its look when one
// takes the other's place.
constexpr QSize invoicesBadgeSize(60, 30);

// The status's colour and white sign; "Offen" unless cancelled or paid.
struct InvoicesStatusLook {
    QColor fill;
    QPixmap icon;
    QString tip;
};

// Compares the whole status text, so a status that merely contains one of the two words counts as
// open. `ratio` is the device pixel ratio of the target, which keeps the 20 pixel icons sharp on
// scaled displays.
InvoicesStatusLook invoicesStatusLook(const QString &status, qreal ratio)
{
    const ThemeColors &colors = themeColors();
    if (status == Invoice::stornoStatus)
        return {colors.error, kitPixmap(IconKind::cancel, Qt::white, 20, ratio), QStringLiteral("Storniert")};
    if (status == Invoice::paidStatus)
        return {colors.success, kitPixmap(IconKind::check, Qt::white, 20, ratio), QStringLiteral("Bezahlt")};
    return {colors.primary, lineDrawingPixmap(invoicesClockDrawing, colors.onPrimary, 20, ratio),
            QStringLiteral("Offen")};
}

QWidget *invoicesStatusBadge(QWidget *parent, const QString &status)
{
    // The pixmap is made once for the pixel ratio the parent has now; the label does not ask for a
    // new one later.
    const InvoicesStatusLook look = invoicesStatusLook(status, parent->devicePixelRatioF());
    auto *badge = new QLabel(parent);
    badge->setObjectName(QStringLiteral("invoiceStatusBadge"));
    badge->setFixedSize(invoicesBadgeSize);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(look.icon);
    badge->setToolTip(look.tip);
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(look.fill.name()));
    return badge;
}

// The badge above as the table draws it, without a widget and a style sheet of its own per row.
void paintInvoicesStatusBadge(QPainter *painter, const QRect &rect, const QString &status)
{
    const InvoicesStatusLook look = invoicesStatusLook(status, painter->device()->devicePixelRatioF());
    painter->setRenderHint(QPainter::Antialiasing);
    // Without this the current pen would draw an outline around the badge that the widget version
    // does not have.
    painter->setPen(Qt::NoPen);
    painter->setBrush(look.fill);
    painter->drawRoundedRect(QRectF(rect), 4, 4);
    // The rectangle is in logical pixels, whatever the icon's pixel ratio: in a 60 by 30 badge the
    // 20 by 20 icon starts 20 from the left and 5 from the top.
    painter->drawPixmap(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, QSize(20, 20), rect), look.icon);
}

// The size of 22 matches the `paintSize` of the B2B cell; change both together.
QPixmap invoicesKindIcon(bool b2b, qreal ratio)
{
    return b2b ? kitPixmap(IconKind::store, themeColors().onSurface, 22, ratio)
               : lineDrawingPixmap(invoicesPersonDrawing, themeColors().onSurface, 22, ratio);
}

} // namespace

// `services.store` is read for the base class before `services` is moved into `m_services`,
// because bases are constructed before members. The row callback keeps a reference to `bloc`, so
// the bloc has to live as long as the page; buildInvoicesPage sees to that by making it the page's
// child.
InvoicesScreen::InvoicesScreen(InvoiceBloc &bloc, InvoiceServices services, QWidget *parent)
    : RecordListScreen(
          bloc,
          [&bloc](QWidget *from, std::optional<Invoice> invoice) -> QCoro::Task<void> {
              // `bloc` is read before the first suspension only. A coroutine lambda's captures
              // live in the lambda object and not in the coroutine's frame, so reading them after
              // the await would depend on that object still being there. Passing the list's own
              // repositories keeps the editor from making new ones; an empty `invoice` opens a new
              // invoice.
              InvoiceRouteRequest request;
              request.invoice = std::move(invoice);
              request.customers = bloc.customerRepository();
              request.invoices = bloc.invoiceRepository();
              request.jobRepository = bloc.jobRepository();
              co_await entryPoints().routeToInvoice(from, std::move(request));
          },
          {.noun = {.gender = GermanNoun::Gender::feminine,
                    .singular = QStringLiteral("Rechnung"),
                    .plural = QStringLiteral("Rechnungen")},
           .hideCsvActions = true,
           .narrowLayout = store::inMobileMode(services.store)},
          QStringLiteral("invoicesScreen"), QStringLiteral("invoicesTable"), parent)
    , m_services(std::move(services))
{
    // These steps run here because the overrides and `m_services` are in place only after the base
    // constructor has finished. The table comes first: the print button and the cards are added to
    // it.
    buildTable();
    if (!mobile())
        addPrintButton();
    addStatistics();
}

void InvoicesScreen::addPrintButton()
{
    auto *print = new ContainerIconButton({.tooltip = QStringLiteral("Zeitraum\ndrucken"),
                                           .icon = IconKind::print,
                                           .verticalPadding = 8,
                                           .horizontalPadding = 10});
    print->setObjectName(QStringLiteral("printRangeButton"));
    // The dialog is a coroutine, so the click returns at once. The empty continuation is tied to
    // this page, as nothing has to happen once the dialog is done.
    connect(print, &ContainerIconButton::clicked, this,
            [this] { QCoro::connect(showPrintMultipleInvoicesDialog(this, bloc(), m_services), this, [] {}); });
    table()->addExtraButton(print);
}

void InvoicesScreen::addStatistics()
{
    // What the figures count is the backend's; the page says where they come from.
    const QString basis = QStringLiteral("Aus der Statistik des laufenden Jahres, neu geladen bei jeder Änderung "
                                         "einer Rechnung");
    m_openCountCard = new StatisticsCard({.title = QStringLiteral("Offene Rechnungen"),
                                          .wholeNumber = true,
                                          .color = themeColors().error,
                                          .icon = IconKind::receipt,
                                          .tooltip = basis});
    m_openCountCard->setObjectName(QStringLiteral("openInvoicesCard"));
    m_openSumCard = new StatisticsCard({.title = QStringLiteral("Offener Betrag"),
                                        .euro = true,
                                        .color = QColor(0xff, 0xa0, 0x00),
                                        .icon = IconKind::euro,
                                        .tooltip = basis});
    m_openSumCard->setObjectName(QStringLiteral("openSumCard"));
    table()->addStatisticWidget(m_openCountCard);
    table()->addStatisticWidget(m_openSumCard);
    // With a Lexware Office connection there is no turnover card and `m_turnoverCard` stays null,
    // which updateStatistics has to check before using it.
    if (!authentication::lexwareOfficeConnected(m_services.partner)) {
        m_turnoverCard = new StatisticsCard({.title = QStringLiteral("Umsatz diesen Monat"),
                                             .euro = true,
                                             .color = themeColors().success,
                                             .icon = IconKind::euro,
                                             .tooltip = basis});
        m_turnoverCard->setObjectName(QStringLiteral("turnoverCard"));
        table()->addStatisticWidget(m_turnoverCard);
    }
    // States shown while the cards did not exist yet were skipped, so the cards take over the
    // current figures here.
    updateStatistics();
}

// dataColumns, cells, columnWidth and columnHidePriority ask this to learn whether the status
// column exists. A column added to or removed from one of them needs the same change in the other
// three.
bool InvoicesScreen::mobile() const
{
    return store::inMobileMode(m_services.store);
}

// Used both for the cell's content and for measuring its column in columnWidth, so the width fits
// the amount that is really drawn.
double InvoicesScreen::openAmountOf(const Invoice &invoice)
{
    return invoiceOpenAmount(invoice);
}

double InvoicesScreen::turnoverThisMonth() const
{
    const std::optional<StatisticDocument> &figures = bloc().state().figures;
    if (!figures)
        return 0;
    // QDate counts months from 1, so in March the entry whose `month` is 3 is taken. The date is
    // the local one of this computer.
    const int month = QDate::currentDate().month();
    for (const MonthlyIncome &income : figures->monthlyIncome) {
        if (income.month == month)
            return income.value;
    }
    return 0;
}

void InvoicesScreen::updateStatistics()
{
    // `m_openCountCard` stands for the sum card too, because addStatistics makes both before it
    // calls this method.
    if (!m_openCountCard)
        return; // the first state is drawn before the cards are made
    const std::optional<StatisticDocument> &figures = bloc().state().figures;
    // Without figures the cards keep their former values, and the table is told that they are not
    // available; a later state with figures turns them on again.
    table()->setStatisticsAvailable(figures.has_value());
    if (!figures)
        return;
    m_openCountCard->setValue(figures->openInvoicesCount);
    m_openSumCard->setValue(figures->openInvoicesSum);
    if (m_turnoverCard)
        m_turnoverCard->setValue(turnoverThisMonth());
}

// The customer click in cells() ends here: it sends the bloc an event, and the dialog opens on a
// state that has both the dialog status and the customer.
void InvoicesScreen::stateShown()
{
    updateStatistics();
    const InvoiceState &state = bloc().state();
    // The customer is passed by value, so the open dialog keeps its own copy when later states
    // replace the bloc's.
    if (state.status == InvoiceStatus::openCustomerDialog && state.customerDialogData)
        QCoro::connect(openCustomerDialog(*state.customerDialogData), this, [] {});
}

// The two blank headings belong to the status badge and the edit button. That makes eight columns
// on the wide layout and seven on the narrow one, and cells() has to return as many cells in the
// same order.
QStringList InvoicesScreen::dataColumns() const
{
    QStringList columns;
    if (!mobile())
        columns << QString();
    columns << QStringLiteral("Datum") << QStringLiteral("Nummer") << QStringLiteral("Kunde") << QStringLiteral("B2B")
            << QStringLiteral("Summe") << QStringLiteral("Offen") << QString();
    return columns;
}

int InvoicesScreen::columnWidth(int column) const
{
    // The cases are numbered for the wide layout. On the narrow one, column 0 is the date: 0 + 1
    // gives case 1 and a width of 120.
    const int shift = mobile() ? 1 : 0;
    // The cells' own space (10 on each side) comes on top of what the badge and the price boxes need.
    switch (column + shift) {
    case 0:
        return 90;
    case 1:
        return 120; // the date
    case 2:
        return 140; // the number; the customer takes the rest
    case 4:
        return 60;
    case 5:
    case 6: {
        // The sum and the open amount: wide enough for the widest box of the page, so that a large
        // amount ("2368,10 €") shows whole.
        int widest = 105;
        for (const Invoice &invoice : records()) {
            // Case 5 is the sum and case 6 the open amount, each measured over the loaded records.
            // If the widest box needs 130, the column gets 130 + 20 = 150; with small amounts or
            // no records it gets 105 + 20 = 125.
            const double amount = column + shift == 5 ? invoice.sumGross : openAmountOf(invoice);
            widest = qMax(widest, HoverPriceBox::sizeFor(amount, {}, font()).width());
        }
        return widest + 20;
    }
    case 7:
        return 60;
    default:
        return 0;
    }
}

int InvoicesScreen::columnHidePriority(int column) const
{
    // On a narrow screen the customer keeps its number and name: the B2B mark goes first, then the date,
    // the sum (the open amount stays) and the state badge (the open amount tells a paid invoice too).
    static const QList<int> ranks{1, 3, 0, 0, 4, 2, 0, 0};
    // A higher rank is hidden earlier, and 0 marks a column that stays. The list follows the wide
    // layout, so a narrow column is shifted by one: column 3, the B2B mark, reads rank 4. An index
    // outside the list gives 0.
    return ranks.value(column + (mobile() ? 1 : 0));
}

std::optional<QColor> InvoicesScreen::rowColor(int record) const
{
    // Only the narrow layout colours rows, because it has no status badge. A record outside the
    // loaded range gets no colour.
    if (!mobile() || record < 0 || record >= recordCount())
        return std::nullopt;
    const Invoice &invoice = records().at(record);
    // The cancellation is checked first, so a cancelled invoice that also has the paid status
    // shows as cancelled.
    if (invoice.stornoDate)
        return themeColors().error;
    if (invoice.status.contains(Invoice::paidStatus))
        return themeColors().success;
    return std::nullopt;
}

// Builds one row in the order of dataColumns. `record` has to be a valid index, since it is not
// checked here. The lambdas capture plain values instead of the record, because the table may call
// them after the records have changed.
QList<TableCell> InvoicesScreen::cells(int record) const
{
    const Invoice invoice = records().at(record);
    // A cell's button can outlive the page's own part of the destruction; the pointer is null by
    // then and the click does nothing.
    QPointer<const InvoicesScreen> self(this);
    QList<TableCell> row;
    if (!mobile()) {
        const QString status = invoice.status;
        // The tooltip is chosen by the same comparisons as in invoicesStatusLook, so the wording
        // has to be kept in step with the badge's own.
        row << TableCell{.toolTip = status == Invoice::stornoStatus ? QStringLiteral("Storniert")
                                    : status == Invoice::paidStatus ? QStringLiteral("Bezahlt")
                                                                    : QStringLiteral("Offen"),
                         .alignment = Qt::AlignCenter,
                         .widget = [status](QWidget *parent) { return invoicesStatusBadge(parent, status); },
                         .paint = [status](QPainter *painter,
                                           const QRect &rect) { paintInvoicesStatusBadge(painter, rect, status); },
                         .paintSize = invoicesBadgeSize};
    }
    row << TableCell{.text = invoicesDay(invoice.date), .alignment = Qt::AlignCenter};
    row << TableCell{.text = invoice.invoiceNumber};
    TableCell customer{.text = invoice.customer ? invoice.customer->toShortString() : QStringLiteral("Kein Kunde")};
    // The narrow layout's cards show the cells' texts; a card's tap opens the invoice.
    const bool cards = mobile();
    // The link needs a customer number, because the event that asks for the dialog carries only
    // that. A customer without one is shown as plain text.
    if (invoice.customer && invoice.customer->customerNumber && !cards) {
        const QString number = *invoice.customer->customerNumber;
        const QString text = customer.text;
        customer.widget = [self, number, text](QWidget *parent) -> QWidget * {
            auto *button = new CellLinkButton(text, CellLinkButton::Look::plain, parent);
            button->setObjectName(QStringLiteral("invoiceCustomerCellButton"));
            QObject::connect(button, &QPushButton::clicked, button, [self, number] {
                if (self)
                    self->bloc().add(InvoiceLoadCustomerDialog{number});
            });
            return button;
        };
    }
    row << customer;
    const bool b2b = invoice.b2b;
    if (cards) {
        // A card's line does not wrap: a long customer text is cut so the card keeps its edit icon.
        if (row.last().text.size() > 30)
            row.last().text = row.last().text.left(29) + QStringLiteral("…");
        // Cards get unformatted cells without widgets. The empty last cell takes the place of the
        // edit button and keeps the count at seven.
        row << TableCell{.text = b2b ? QStringLiteral("ja") : QStringLiteral("nein")}
            << TableCell{.text = formatAmount(invoice.sumGross)}
            << TableCell{.text = formatAmount(openAmountOf(invoice))} << TableCell{};
        return row;
    }
    row << TableCell{.text = b2b ? QStringLiteral("B2B") : QString(),
                     .toolTip = b2b ? QStringLiteral("B2B Rechnung") : QStringLiteral("B2C Rechnung"),
                     .alignment = Qt::AlignCenter,
                     .widget = [b2b](QWidget *parent) -> QWidget * {
                         auto *label = new QLabel(parent);
                         label->setPixmap(invoicesKindIcon(b2b, parent->devicePixelRatioF()));
                         label->setAlignment(Qt::AlignCenter);
                         return label;
                     },
                     // The kind and the sum are only looked at: the table draws them as their widgets
                     // show in the room the cell gives them.
                     .paint =
                         [b2b](QPainter *painter, const QRect &rect) {
                             drawCentred(*painter, rect, invoicesKindIcon(b2b, painter->device()->devicePixelRatioF()));
                         },
                     .paintSize = QSize(22, 22),
                     .paintShrinks = true};
    const double gross = invoice.sumGross;
    row << TableCell{.text = formatAmount(gross),
                     .alignment = Qt::AlignCenter,
                     .widget = [gross](QWidget *parent) -> QWidget * {
                         auto *box = priceBox(gross, {}, parent);
                         box->setObjectName(QStringLiteral("invoiceSumBox"));
                         return box;
                     },
                     .paint = [gross](QPainter *painter,
                                      const QRect &rect) { HoverPriceBox::paintAtRest(painter, rect, gross, {}); },
                     .paintSize = HoverPriceBox::sizeFor(gross, {}, font()),
                     .paintShrinks = true};
    // This cell has a widget but no paint function, unlike the sum beside it, so the table has to
    // make a real price box for it.
    const double open = openAmountOf(invoice);
    row << TableCell{
        .text = formatAmount(open), .alignment = Qt::AlignCenter, .widget = [open](QWidget *parent) -> QWidget * {
            auto *box = priceBox(open, {.activeColor = themeColors().error}, parent);
            box->setObjectName(QStringLiteral("invoiceOpenBox"));
            return box;
        }};
    row << editCell(record, {.objectName = QStringLiteral("editInvoiceButton"), .primaryColour = true, .size = 32});
    return row;
}

// Takes the customer by value because a coroutine's reference parameters could dangle after the
// first suspension. The dialog works on the repositories of this page's bloc, and nothing after
// the await reads the page.
QCoro::Task<void> InvoicesScreen::openCustomerDialog(Customer customer)
{
    CustomerDialogRequest request;
    request.customer = std::move(customer);
    request.customers = bloc().customerRepository();
    request.jobs = bloc().jobRepository();
    request.dialogs = m_services.dialogs;
    co_await entryPoints().showCustomerDialog(this, std::move(request));
}

} // namespace invoices
