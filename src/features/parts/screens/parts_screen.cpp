/*
 * Shows the shop's products as a table and turns clicks into bloc events or pushed pages. Data
 * flows one way: buttons add events such as LoadPart to the bloc, the bloc's new state comes back
 * through stateArrived and stateShown, and these recolour the filters, open a page or write the
 * export. cells, dataColumns, columnWidth and columnHidePriority describe the same ten columns by
 * index and must change together. Pages and file writing are reached through PartsScreenActions,
 * whose functions may be unset. The coroutines that use the page after an await hold it in a
 * QPointer, since it can be deleted while they wait.
 */
#include "features/parts/screens/parts_screen.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/container_icon_button.h"
#include "components/cover_painting.h"
#include "components/custom_data_table.h"
#include "components/dialog_service.h"
#include "components/flush_bar.h"
#include "components/hover_price_box.h"
#include "components/icons.h"
#include "components/theme.h"
#include "core/utils/shown_error.h"
#include "features/parts/blocs/part_bloc.h"
#include "navigation/home/home_bloc.h"

using namespace home;

namespace parts {

namespace {

// The button has an icon and no text, so the tooltip doubles as its accessible name.
QToolButton *partsIconButton(IconKind icon, const QColor &color, const QString &tooltip, const QString &name,
                             QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(kitIcon(icon, color));
    // A 50 wide column keeps 30 inside the table's cell margins.
    button->setIconSize(QSize(20, 20));
    // 28 fits the 30 that the column leaves and still surrounds the 20 wide icon.
    button->setFixedSize(28, 28);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    return button;
}

// The pixmap is rendered for the parent's pixel ratio so that it stays sharp on scaled screens;
// without a parent it falls back to 1.0.
QWidget *partsIconCell(IconKind icon, const QColor &color, const QString &tooltip, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("availabilityIcon"));
    label->setPixmap(kitPixmap(icon, color, 22, parent ? parent->devicePixelRatioF() : 1.0));
    label->setToolTip(tooltip);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// The sign as the label above shows it, drawn by the table without a label of its own.
void paintPartsIcon(QPainter *painter, const QRect &rect, IconKind icon, const QColor &color)
{
    drawCentred(*painter, rect, kitPixmap(icon, color, 22, painter->device()->devicePixelRatioF()));
}

// Makes `cell` show a sign in `color` (read each time it is shown, so that a theme change reaches
// it): a label in the narrow layout's cards, drawn by the table otherwise.
void showPartsIcon(TableCell &cell, IconKind icon, std::function<QColor()> color, const QString &tooltip)
{
    // The lambdas outlive this call, so they capture the icon, the colour function and the tooltip
    // by value. They call `color()` only when they build or paint, which is what lets a new theme
    // show without new cells.
    cell.toolTip = tooltip;
    cell.widget = [icon, color, tooltip](QWidget *parent) {
        return partsIconCell(icon, color(), tooltip, parent);
    };
    cell.paint = [icon, color](QPainter *painter, const QRect &rect) {
        paintPartsIcon(painter, rect, icon, color());
    };
    cell.paintSize = QSize(22, 22);
    cell.paintShrinks = true;
}

// Opens the product's details, or without one the goods-in of a delivery, with the page's actions.
QCoro::Task<void> partsOpenEditor(PartsScreenActions actions, QWidget *from, std::optional<Part> part)
{
    // `actions` is taken by value, so the coroutine's own frame keeps the functions alive while
    // the opened page is up. An unset action ends the task without opening anything.
    if (part) {
        if (!actions.openDetails)
            co_return;
        QCoro::Task<void> opened = actions.openDetails(from, std::move(*part));
        co_await std::move(opened);
    } else if (actions.openGoodsIn) {
        // Without a product this is the add button "Lieferung", hence `true` for a supplier
        // delivery; the header button for new products passes false through openGoodsIn instead.
        QCoro::Task<void> opened = actions.openGoodsIn(from, true);
        co_await std::move(opened);
    }
}

} // namespace

// The body only emits signals and closes nothing itself. Whoever puts it into a dialog must
// connect confirmed and dismissed, as askToHide does, or the buttons have no effect.
ToggleVisibilityDialog::ToggleVisibilityDialog(QWidget *parent)
    : ConfirmationBody(
          QStringLiteral("Produkt wirklich ausblenden?"),
          QStringLiteral("Wenn Sie das Produkt ausblenden wird es standardmäßig nicht mehr in der Übersicht "
                         "angezeigt. Wird das Produkt wieder geliefert, wird es automatisch wieder "
                         "eingeblendet."),
          500, parent)
{
    setObjectName(QStringLiteral("toggleVisibilityDialog"));
    auto *hide = new ContainerIconButton(QStringLiteral("Ausblenden"));
    hide->setObjectName(QStringLiteral("hideButton"));
    auto *cancel = new ContainerIconButton(
        {.text = QStringLiteral("Abbrechen"), .background = themeColors().error, .foreground = Qt::white});
    cancel->setObjectName(QStringLiteral("cancelButton"));
    addButton(hide);
    addButton(cancel);
    connect(hide, &ContainerIconButton::clicked, this, &ToggleVisibilityDialog::confirmed);
    connect(cancel, &ContainerIconButton::clicked, this, &ToggleVisibilityDialog::dismissed);
    // The frame's cancel icon counts as "Abbrechen", so both ways out end in the same signal.
    connect(this, &ConfirmationBody::cancelIconPressed, this, &ToggleVisibilityDialog::dismissed);
}

// The base class is initialised before the members, so the lambda has copied `actions` by the time
// m_actions moves from it. `home` may be null; the page then takes no hand-overs.
PartsScreen::PartsScreen(PartBloc &bloc, HomeBloc *home, std::shared_ptr<DialogService> dialogs,
                         PartsScreenActions actions, bool admin, bool narrow, QWidget *parent)
    : RecordListScreen(
          bloc,
          [actions](QWidget *from, std::optional<Part> part) -> QCoro::Task<void> {
              // partsOpenEditor receives its own copy of the actions, so nothing captured here is
              // needed once it has started.
              co_await partsOpenEditor(actions, from, std::move(part));
          },
          {.noun = {.gender = GermanNoun::Gender::neuter,
                    .singular = QStringLiteral("Produkt"),
                    .plural = QStringLiteral("Produkte")},
           .title = QStringLiteral("Warenwirtschaft"),
           .addText = QStringLiteral("Lieferung"),
           .admin = admin,
           .narrowLayout = narrow},
          QStringLiteral("partsScreen"), QStringLiteral("partsTable"), parent)
    , m_home(home)
    , m_dialogs(std::move(dialogs))
    , m_actions(std::move(actions))
{
    buildTable();
    // Must run before restyleFilters, which dereferences both filter buttons without a null check.
    addButtons();
    if (m_home)
        connect(m_home, &BlocBase::stateChanged, this, &PartsScreen::takeHandOver);
    // The filter backgrounds are set as plain colours and would keep the old theme's values; the
    // table is refreshed so that its cells ask for their colours again.
    connect(&Theme::instance(), &Theme::changed, this, [this] {
        restyleFilters();
        table()->refresh();
    });
    restyleFilters();
    // After the home screen placed the page: what the hand-over opens is pushed above it.
    QTimer::singleShot(0, this, &PartsScreen::takeHandOver);
}

void PartsScreen::addButtons()
{
    m_availableButton = addTableButton(TableButtonPlace::filters, QStringLiteral("showNotAvailableButton"),
                                       IconKind::inventory, QStringLiteral("Nicht verfügbare\nProdukte anzeigen"));
    // The state is read at the click, so each click asks for the opposite of what is in force
    // then. The button's colour follows only when the new state arrives, in stateArrived.
    connect(m_availableButton, &ContainerIconButton::clicked, this,
            [this] { bloc().add(LoadPart{.showOnlyAvailable = !bloc().state().showOnlyAvailable}); });
    m_hiddenButton = addTableButton(TableButtonPlace::filters, QStringLiteral("showHiddenButton"), IconKind::visibility,
                                    QStringLiteral("Ausgeblendete\nProdukte anzeigen"));
    connect(m_hiddenButton, &ContainerIconButton::clicked, this,
            [this] { bloc().add(LoadPart{.showHidden = !bloc().state().showHidden}); });
    connect(addTableButton(TableButtonPlace::header, QStringLiteral("inventoryCsvButton"), IconKind::inventory,
                           QStringLiteral("CSV für Inventur")),
            &ContainerIconButton::clicked, this, [this] { bloc().add(ExportCsvInventory{}); });
    connect(addTableButton(TableButtonPlace::header, QStringLiteral("newProductsButton"), IconKind::add,
                           QStringLiteral("Neue Produkte\nanlegen")),
            &ContainerIconButton::clicked, this, [this] { openGoodsIn(false); });
}

void PartsScreen::takeHandOver()
{
    // A page that was left (its holder closed, the page not yet deleted) must not take the target
    // meant for the page that replaces it.
    if (!m_home || bloc().isClosed())
        return;
    const auto &home = m_home->state();
    // Clearing the ids changes the home state, which calls this method again; that second call
    // finds both ids empty and ends here.
    if (!home.deliveryNoteNumber && !home.individualPartId)
        return;
    const OpenDeliveryNote open{home.deliveryNoteNumber, home.individualPartId};
    // Clearing the ids first makes the hand-over happen once, also when the page is built again.
    m_home->add(OpenedTarget{});
    // Nothing is opened directly: the page opens in stateShown, once the bloc's state has the
    // status openDeliveryNote or openPart.
    bloc().add(open);
}

void PartsScreen::restyleFilters()
{
    const ThemeColors &colors = themeColors();
    const PartState &state = bloc().state();
    // The button offers the unavailable products, so it is lit when the filter is off:
    // showOnlyAvailable true gives the disabled colour, and a click that turns it to false gives
    // the primary one. The hidden filter needs no such inversion.
    m_availableButton->setBackground(!state.showOnlyAvailable ? colors.primary : colors.disabled);
    m_hiddenButton->setBackground(state.showHidden ? colors.primary : colors.disabled);
}

RecordListFrame::Outcome PartsScreen::outcome() const
{
    // The page writes the product export's files and reports them itself.
    if (bloc().state().status == PartStatus::csvSuccess)
        return Outcome::none;
    return RecordListScreen::outcome();
}

void PartsScreen::stateArrived()
{
    restyleFilters();
}

void PartsScreen::stateShown()
{
    const PartState &state = bloc().state();
    // There is no default branch, so a compiler that warns about unhandled enum values can point
    // here when a status is added.
    switch (state.status) {
    case PartStatus::openDeliveryNote:
        openDeliveryNote(state.deliveryNoteNumber);
        break;
    case PartStatus::openPart:
        // A status without a target product opens nothing.
        if (state.targetPart)
            openEditor(*state.targetPart);
        break;
    case PartStatus::csvSuccess:
        // writeExport takes the first table without checking, so an empty list must not reach it.
        // A success without tables has nothing left to write and is reported at once.
        if (state.csvData && !state.csvData->isEmpty())
            writeExport(*state.csvData);
        else
            generateCustomFlushBar(this, QStringLiteral("Die CSV Dateien wurden im Downloads Ordner gespeichert"),
                                   QStringLiteral("Exportiert"))
                ->show();
        break;
    case PartStatus::error:
    case PartStatus::loading:
    case PartStatus::loaded:
        break;
    }
}

// `files` holds the products' rows first and, if there is a second table, the rows of the single
// pieces. It is taken by value because the bloc's state may be replaced while a file is being
// written.
QCoro::Task<void> PartsScreen::writeExport(QList<QList<QVariantList>> files)
{
    QPointer<PartsScreen> self(this);
    // Copied into the coroutine so that the function outlives the page if that is deleted during a
    // write.
    const auto write = m_actions.writeCsv;
    try {
        // Success is reported only once the files are written.
        if (write) {
            const QString products = QStringLiteral("Produkte");
            const QList<QVariantList> productRows = files.first();
            co_await write(products, productRows);
            // With one table only "Produkte" is written. The second file is also skipped when the
            // page went away during the first write.
            if (self && files.size() > 1) {
                const QString pieces = QStringLiteral("Produkte_Einzelteile");
                const QList<QVariantList> pieceRows = files.at(1);
                co_await write(pieces, pieceRows);
            }
        }
        if (self)
            generateCustomFlushBar(self, QStringLiteral("Die CSV Dateien wurden im Downloads Ordner gespeichert"),
                                   QStringLiteral("Exportiert"))
                ->show();
    } catch (const std::exception &error) {
        // A failure in either write lands here and skips the success message. Both bars are placed
        // on the page, so neither is shown once it is gone.
        if (self)
            generateCustomFlushBar(
                self, QStringLiteral("CSV Datei konnte nicht erstellt werden (") + shownErrorText(error) + u')',
                QStringLiteral("Fehler"), true)
                ->show();
    }
}

QStringList PartsScreen::dataColumns() const
{
    // The order is the contract for the other column methods: 0 is the availability sign, 8 the
    // visibility button and 9 the edit button, which have no heading.
    return {QString(),
            QStringLiteral("Nummer"),
            QStringLiteral("Bezeichnung"),
            QStringLiteral("Farbe"),
            QStringLiteral("B2B (Netto)"),
            QStringLiteral("B2C (Brutto)"),
            QStringLiteral("Verfügbar"),
            QStringLiteral("Lager"),
            QString(),
            QString()};
}

int PartsScreen::columnWidth(int column) const
{
    // The sign and button columns, the prices and the count have fixed widths; the text columns 1,
    // 2, 3 and 7 fall through to 0.
    switch (column) {
    case 0:
    case 8:
    case 9:
        return 50;
    case 4:
    case 5:
        return 130; // a price box of four digits and cents
    case 6:
        return 100;
    default:
        return 0;
    }
}

int PartsScreen::columnHidePriority(int column) const
{
    // On a narrow till screen the colour goes first, then the storage place and the B2B price; number,
    // name, the B2C price and the count stay.
    static const QList<int> ranks{0, 0, 0, 3, 1, 0, 0, 2, 0, 0};
    // A higher rank is hidden earlier: colour 3, storage 2, B2B price 1, while 0 stays. `value`
    // also gives 0 for a column beyond the list.
    return ranks.value(column);
}

QList<TableCell> PartsScreen::cells(int record) const
{
    const Part &part = records().at(record);
    // The method is const, but the visibility button must later call the non-const
    // toggleVisibility, hence the cast. The QPointer turns a click into nothing once the page is
    // gone.
    QPointer<PartsScreen> self(const_cast<PartsScreen *>(this));

    // The signs and the price boxes are only looked at: the table draws them (the narrow layout's cards
    // build them), as their widgets show in the room the cell gives them.
    TableCell availability;
    switch (part.partStatus) {
    case PartAvailabilityStatus::available:
        showPartsIcon(
            availability, IconKind::check, [] { return QColor(0x4C, 0xAF, 0x50); },
            QStringLiteral("Genügend Teile\nauf Lager"));
        break;
    case PartAvailabilityStatus::warning:
        showPartsIcon(
            availability, IconKind::warning, [] { return QColor(0xFF, 0xC1, 0x07); },
            QStringLiteral("Nicht genügend Teile\nauf Lager"));
        break;
    case PartAvailabilityStatus::notAvailable:
        showPartsIcon(
            availability, IconKind::close, [] { return themeColors().error; },
            QStringLiteral("Keine Teile\nauf Lager"));
        break;
    }

    const QFont tableFont = font();
    // Capturing the font by reference is enough, as the helper is only called within this method;
    // the stored lambdas capture the amount by value.
    const auto price = [&tableFont](double amount) {
        TableCell cell;
        // Two decimals with a comma and no thousands separator: 1234.5 becomes "1234,50 €".
        cell.text = QString::number(amount, 'f', 2).replace(u'.', u',') + QStringLiteral(" €");
        cell.alignment = Qt::AlignCenter;
        cell.widget = [amount](QWidget *parent) {
            return priceBox(amount, {}, parent);
        };
        cell.paint = [amount](QPainter *painter, const QRect &rect) {
            HoverPriceBox::paintAtRest(painter, rect, amount, {});
        };
        cell.paintSize = HoverPriceBox::sizeFor(amount, {}, tableFont);
        cell.paintShrinks = true;
        return cell;
    };

    TableCell count;
    count.alignment = Qt::AlignCenter;
    // A service is not counted, so it gets a sign and its cell text stays empty.
    if (part.service) {
        showPartsIcon(
            count, IconKind::build, [] { return themeColors().onSurface; }, QStringLiteral("Dienstleistung"));
    } else {
        count.text = QString::number(part.availableCount);
    }

    TableCell visibility;
    visibility.alignment = Qt::AlignCenter;
    // Only a product out of stock can be hidden or shown here; for the others the cell stays
    // empty.
    if (part.partStatus == PartAvailabilityStatus::notAvailable) {
        // `part` is captured as a copy although it is a reference here, so the button does not
        // depend on the record list staying unchanged.
        visibility.widget = [self, part](QWidget *parent) {
            auto *button = partsIconButton(
                part.hidden ? IconKind::visibilityOff : IconKind::visibility, themeColors().onSurface,
                part.hidden ? QStringLiteral("Produkt einblenden") : QStringLiteral("Produkt ausblenden"),
                QStringLiteral("visibilityButton"), parent);
            QObject::connect(button, &QToolButton::clicked, button, [self, part] {
                if (self)
                    self->toggleVisibility(part);
            });
            return button;
        };
    }

    TableCell edit = editCell(record, {.size = 28});
    edit.alignment = Qt::AlignCenter;

    return {availability,
            {.text = part.partNumber},
            {.text = part.name},
            {.text = part.color && !part.color->isEmpty() ? *part.color : QStringLiteral("-")},
            price(part.priceNettoB2B),
            price(part.priceBruttoB2C),
            count,
            {.text = part.storage},
            visibility,
            edit};
}

void PartsScreen::toggleVisibility(const Part &part)
{
    // Both directions send the same event with the product as it was shown, its `hidden` flag not
    // yet flipped.
    if (part.hidden)
        bloc().add(ToggleVisibility{part});
    else
        askToHide(part);
}

// The product is taken by value: the caller's reference may belong to a table button that is gone
// before the dialog is answered.
QCoro::Task<void> PartsScreen::askToHide(Part part)
{
    QPointer<PartsScreen> self(this);
    auto *body = new ToggleVisibilityDialog();
    auto *dialog = new CustomDialog(body, window());
    dialog->setObjectName(QStringLiteral("toggleVisibilityFrame"));
    // Connected before the dialog is shown, these translate the body's signals into the result
    // that is checked below.
    connect(body, &ToggleVisibilityDialog::confirmed, dialog, &QDialog::accept);
    connect(body, &ToggleVisibilityDialog::dismissed, dialog, &QDialog::reject);
    const int result = co_await m_dialogs->showDialog(dialog);
    // Any result other than Accepted leaves the product as it is.
    if (self && result == QDialog::Accepted)
        self->bloc().add(ToggleVisibility{part});
}

QCoro::Task<void> PartsScreen::openGoodsIn(bool delivery)
{
    if (!m_actions.openGoodsIn)
        co_return;
    QPointer<PartsScreen> self(this);
    // Resumes when the goods-in page was left, whether or not something was booked, so the list is
    // then loaded again to take in new stock.
    co_await m_actions.openGoodsIn(this, delivery);
    if (self)
        self->bloc().add(LoadPart{});
}

QCoro::Task<void> PartsScreen::openDeliveryNote(std::optional<QString> number)
{
    if (!m_actions.openDeliveryNote)
        co_return;
    // The page is not touched after the await, so no QPointer is needed here. The number may be
    // empty and is handed on as it is.
    QCoro::Task<void> opened = m_actions.openDeliveryNote(this, std::move(number));
    co_await std::move(opened);
}

} // namespace parts
