/*
 * Turns the state of one PartDetailsBloc into a page of info tiles above a table of pieces, either
 * for a product or for a delivery, and that mode is read once while the widgets are built. User
 * actions mostly travel as events to the bloc; its stateChanged signal then leads to onState,
 * which redraws tiles and table from the new state and reacts to an error, a deletion or a save.
 * The dialogs and routes are coroutines that may outlive a click, so the deletions guard the page
 * with a QPointer before they touch it again. Leaving is only signalled through leaveRequested;
 * whoever built the page has to remove it.
 */
#include "features/parts/screens/part_details_screen.h"

#include <cmath>

#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "cash_register_repository/models/receipt_position.h"
#include "components/container_icon_button.h"
#include "components/custom_app_bar.h"
#include "components/custom_text_field.h"
#include "components/dialog_service.h"
#include "components/discard_from_layout.h"
#include "components/flush_bar.h"
#include "components/form_fields.h"
#include "components/form_heading.h"
#include "components/hover_price_box.h"
#include "components/icons.h"
#include "components/loading_overlay.h"
#include "components/page_scroll_area.h"
#include "components/plain_label.h"
#include "components/style.h"
#include "components/theme.h"
#include "core/utils/german_date.h"
#include "core/utils/text_helpers.h"
#include "features/parts/blocs/part_details_bloc.h"
#include "features/parts/dialogs/product_dialog.h"
#include "features/store/blocs/store_bloc.h"
#include "navigation/entry_points.h"

using namespace store;

namespace parts {

namespace {

// An invalid time, such as an order date that was never set, becomes a dash instead of an empty
// cell.
QString detailsDate(const QDateTime &time)
{
    return time.isValid() ? germanLocalDate(time) : QStringLiteral("-");
}

// QString::number ignores the system locale and sets no thousands separator, so swapping the point
// is enough: 1234.5 becomes "1234.50" and then "1234,50€".
QString detailsMoney(double amount)
{
    return QString::number(amount, 'f', 2).replace(u'.', u',') + QStringLiteral("€");
}

// The order is the order on screen and has to match the header labels in buildPiecesTable.
// deleteColumn has to stay last, because the table's column count is taken from it.
enum DetailsColumn {
    statusColumn,
    idColumn,
    priceColumn,
    numberColumn,
    nameColumn,
    supplierColumn,
    noteColumn,
    orderedColumn,
    deliveredColumn,
    usedColumn,
    labelColumn,
    deleteColumn
};

} // namespace

// The bloc is held by reference and has to live as long as the page. The store may be null, and
// since it is kept in a QPointer it may also vanish later, so each use checks it first.
PartDetailsScreen::PartDetailsScreen(PartDetailsBloc &bloc, std::shared_ptr<DialogService> dialogs, StoreBloc *store,
                                     QWidget *parent)
    : QWidget(parent)
    , m_bloc(bloc)
    , m_dialogs(std::move(dialogs))
    , m_store(store)
{
    setObjectName(QStringLiteral("partDetailsScreen"));
    const bool delivery = m_bloc.state().delivery;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_appBar = new CustomAppBar(delivery ? QStringLiteral("Lieferung Details") : QStringLiteral("Produkt Details"));
    m_appBar->setObjectName(QStringLiteral("partDetailsAppBar"));
    connect(m_appBar, &CustomAppBar::backRequested, this, &PartDetailsScreen::leaveRequested);
    // Only a product can be edited or deleted from the bar; a delivery gets nothing but the back
    // button.
    if (!delivery) {
        auto *edit = new ContainerIconButton(
            {.text = QStringLiteral("Bearbeiten"), .icon = IconKind::edit, .small = true, .horizontalPadding = 15});
        edit->setObjectName(QStringLiteral("editPartButton"));
        // The returned task is dropped on purpose: a QCoro task starts at once and runs to its end
        // without being awaited.
        connect(edit, &ContainerIconButton::clicked, this, [this] { editProduct(); });
        m_appBar->addAction(edit);
        auto *remove = iconToolButton(kitIcon(IconKind::deleteForever, themeColors().error),
                                      QStringLiteral("deletePartButton"), QStringLiteral("Produkt löschen"), 22);
        connect(remove, &QToolButton::clicked, this, [this] { deleteProduct(); });
        m_appBar->addAction(remove);
    }
    outer->addWidget(m_appBar);

    // The tiles stack on a narrow page and stand two or more abreast on a wide one, with the pieces below
    // them: the page scrolls where the window is too low for that, rather than growing past the screen.
    m_scroll = framelessScrollArea(this, QStringLiteral("partDetailsScrollArea"));
    // The content has to fit the width of the viewport, which is what lets tileColumns decide from
    // the content width how many tiles stand side by side.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_content = new QWidget(m_scroll);
    auto *layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(20, 10, 20, 20);
    m_scroll->setWidget(m_content);
    outer->addWidget(m_scroll, 1);

    m_tiles = new QWidget(m_content);
    m_tiles->setObjectName(QStringLiteral("tilesPanel"));
    m_tileGrid = new QGridLayout(m_tiles);
    m_tileGrid->setContentsMargins(0, 0, 0, 0);
    m_tileGrid->setSpacing(15);
    layout->addWidget(m_tiles);

    m_pieces = new QWidget(m_content);
    auto *pieces = new QVBoxLayout(m_pieces);
    pieces->setContentsMargins(0, 15, 0, 0);
    buildPiecesToolbar(pieces);
    buildPiecesTable(pieces);
    layout->addWidget(m_pieces, 1);

    // The signal only reports later changes, so the state the bloc already holds is drawn by hand
    // right after connecting. Both rebuilds need the widgets created above, which is why they come
    // last.
    connect(&m_bloc, &BlocBase::stateChanged, this, &PartDetailsScreen::onState);
    rebuildTiles();
    rebuildTable();
}

// Builds the row above the table. The archive switch and the search exist for a product only; for
// a delivery m_archiveButton and m_search stay null, so code that uses them has to check.
void PartDetailsScreen::buildPiecesToolbar(QVBoxLayout *pieces)
{
    auto *toolbar = new QHBoxLayout();
    if (!m_bloc.state().delivery) {
        m_archiveButton = iconToolButton(kitIcon(IconKind::inventory, themeColors().primary),
                                         QStringLiteral("archiveButton"), QString(), 22);
        // The button only asks for the switch. Its tooltip, the heading and the visible columns
        // follow in rebuildTable once the bloc has changed its state.
        connect(m_archiveButton, &QToolButton::clicked, this, [this] { m_bloc.add(SwitchArchive{}); });
        toolbar->addWidget(m_archiveButton);
        m_search = new CustomTextField({.label = QStringLiteral("Suche"),
                                        .topSpacing = 0,
                                        .width = 200,
                                        .isDense = true,
                                        .hintText = QStringLiteral("Suchtext eingeben"),
                                        .showLabel = false},
                                       m_pieces);
        m_search->setObjectName(QStringLiteral("searchField"));
        // Each change of the text asks the bloc for the pieces again with the new query; nothing
        // is filtered in the table itself.
        connect(m_search, &CustomTextField::changed, this,
                [this] { m_bloc.add(LoadIndividualParts{.query = m_search->text()}); });
        toolbar->addWidget(m_search);
        toolbar->addSpacing(15);
    }
    m_heading = formHeading(QString(), {.scale = 1.2, .objectName = QStringLiteral("piecesHeadingLabel")}, m_pieces);
    toolbar->addWidget(m_heading);
    toolbar->addStretch();
    auto *back = iconToolButton(kitIcon(IconKind::chevronLeft, themeColors().onSurface),
                                QStringLiteral("previousPageButton"), QString(), 22);
    // The offset is read from the state at the moment of the click, so the step starts from the
    // page the bloc holds then and not from the one shown when the button was made.
    connect(back, &QToolButton::clicked, this,
            [this] { m_bloc.add(LoadIndividualParts{.offset = m_bloc.state().offset - listPageSize}); });
    m_pageButton = new QToolButton(m_pieces);
    m_pageButton->setObjectName(QStringLiteral("pageButton"));
    m_pageButton->setAutoRaise(true);
    // The label between the arrows doubles as a button that returns to the first page.
    connect(m_pageButton, &QToolButton::clicked, this, [this] { m_bloc.add(LoadIndividualParts{.offset = 0}); });
    auto *forward = iconToolButton(kitIcon(IconKind::chevronRight, themeColors().onSurface),
                                   QStringLiteral("nextPageButton"), QString(), 22);
    connect(forward, &QToolButton::clicked, this,
            [this] { m_bloc.add(LoadIndividualParts{.offset = m_bloc.state().offset + listPageSize}); });
    toolbar->addWidget(back);
    toolbar->addWidget(m_pageButton);
    toolbar->addWidget(forward);
    // Icons drawn in a colour of the theme follow a change between light and dark.
    connect(&Theme::instance(), &Theme::changed, this, [this, back, forward] {
        // The arrows are created once and not by a rebuild, so they need fresh icons here. Tiles
        // and rows pick their colours while being built and are therefore rebuilt as a whole.
        back->setIcon(kitIcon(IconKind::chevronLeft, themeColors().onSurface));
        forward->setIcon(kitIcon(IconKind::chevronRight, themeColors().onSurface));
        rebuildTiles();
        rebuildTable();
    });
    pieces->addLayout(toolbar);
}

// Sets up the empty table, its column sizes and the click handling; rebuildTable fills in the rows
// and decides which columns are visible.
void PartDetailsScreen::buildPiecesTable(QVBoxLayout *pieces)
{
    m_table = new QTableWidget(0, deleteColumn + 1, m_pieces);
    m_table->setObjectName(QStringLiteral("piecesTable"));
    markKitTable(m_table);
    // One label per DetailsColumn entry, in the same order. The status, label and delete columns
    // carry only an icon or a button and have an empty title.
    m_table->setHorizontalHeaderLabels({QString(), QStringLiteral("Produkt-ID"), QStringLiteral("Einkaufspreis"),
                                        QStringLiteral("Produktnummer"), QStringLiteral("Produktbezeichnung"),
                                        QStringLiteral("Lieferant"), QStringLiteral("Lieferscheinnummer"),
                                        QStringLiteral("Bestellt am"), QStringLiteral("Geliefert am"),
                                        QStringLiteral("Genutzt in"), QString(), QString()});
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setMouseTracking(true);
    m_table->setShowGrid(false);
    m_table->verticalHeader()->setDefaultSectionSize(44);
    auto *header = m_table->horizontalHeader();
    // Where the page scrolls, the table still shows a few pieces at a time.
    m_table->setMinimumHeight(header->sizeHint().height() + 3 * m_table->verticalHeader()->defaultSectionSize());
    header->setSectionResizeMode(QHeaderView::Stretch);
    // The three icon columns keep 50 pixels, and the stretching columns share what is left. This
    // has to follow the call that sets every section to Stretch, which would otherwise override
    // it.
    for (int column : {int(statusColumn), int(labelColumn), int(deleteColumn)}) {
        header->setSectionResizeMode(column, QHeaderView::Fixed);
        header->resizeSection(column, 50);
    }
    header->model()->setHeaderData(priceColumn, Qt::Horizontal, int(Qt::AlignCenter), Qt::TextAlignmentRole);
    // Clicks on the ID, the delivery note number and the usage act like links; other cells do
    // nothing. The row number is used as an index into the state's list, which works because
    // rebuildTable writes the pieces in list order.
    connect(m_table, &QTableWidget::cellClicked, this, [this](int row, int column) {
        const auto &list = m_bloc.state().individualParts;
        if (!list || row < 0 || row >= list->size())
            return;
        // A copy, because the handlers below may cause a reload that replaces the list while they
        // still need the piece.
        const IndividualPart piece = list->at(row);
        if (column == idColumn)
            copyShortId(piece.shortId);
        else if (column == noteColumn)
            openDeliveryNoteOf(piece);
        else if (column == usedColumn)
            openUsedIn(piece);
    });
    pieces->addWidget(m_table, 1);
    m_empty = new QLabel(m_pieces);
    m_empty->setObjectName(QStringLiteral("emptyLabel"));
    m_empty->setAlignment(Qt::AlignCenter);
    pieces->addWidget(m_empty);
}

// Whole-number division drops the rest: 1499 gives 2 columns, 1500 gives 3, and 499 gives 0, which
// is raised to 1. rebuildTiles divides by the result, so it must never be 0.
int PartDetailsScreen::tileColumns(int width)
{
    return std::max(1, width / 500);
}

// The offset counts pieces, not pages, and the page number starts at 1. If listPageSize were 20,
// offset 20 with 35 pieces would give page 20 / 20 + 1 = 2 of 35 / 20 rounded up = 2, shown as "2
// / 2".
QString PartDetailsScreen::pageLabel(int offset, qint64 documentCount)
{
    const int page = int(std::ceil(double(offset) / listPageSize)) + 1;
    const int pages = int(std::ceil(double(documentCount) / listPageSize));
    return QString::number(page) + QStringLiteral(" / ") + QString::number(pages);
}

// The first filled number wins, in the order job, invoice, receipt; a number that is present but
// empty counts as missing. openUsedIn checks job and invoice in the same order, so a click opens
// what the cell names.
QString PartDetailsScreen::usedInText(const IndividualPart &piece)
{
    if (piece.jobNumber && !piece.jobNumber->isEmpty())
        return QStringLiteral("Auftrag #") + *piece.jobNumber;
    if (piece.invoiceNumber && !piece.invoiceNumber->isEmpty())
        return QStringLiteral("Rechnung #") + *piece.invoiceNumber;
    if (piece.receiptPosition && !piece.receiptPosition->receiptNumber.isEmpty())
        return QStringLiteral("Beleg #") + piece.receiptPosition->receiptNumber;
    return QStringLiteral("-");
}

// Rebuilding recreates every tile, so it is done only when the number of columns changes: going
// from 1100 to 1300 keeps 2 columns and leaves the tiles alone, while going to 1600 gives 3 and
// lays them out anew.
void PartDetailsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (tileColumns(m_content->width()) != m_tileColumns)
        rebuildTiles();
}

// Builds one box from a head line, a line per name and value pair, and a stretch at the end that
// keeps the lines at the top when a neighbour in the grid is taller. The head is item 0 of the
// layout, which the PDF tile in rebuildTiles relies on when it inserts its own widgets.
QWidget *PartDetailsScreen::tile(const QString &title, int icon, const QColor &colour,
                                 const QList<QPair<QString, QString>> &rows)
{
    auto *box = new ShadowBox();
    box->setObjectName(QStringLiteral("tile"));
    box->setPadding(15);
    box->setAccessibleName(title);
    auto *layout = new QVBoxLayout(box);
    auto *head = new QHBoxLayout();
    auto *iconLabel = new QLabel(box);
    iconLabel->setPixmap(kitPixmap(IconKind(icon), colour, 24, devicePixelRatioF()));
    head->addWidget(iconLabel);
    auto *titleLabel = new QLabel(title, box);
    makeBold(titleLabel);
    head->addWidget(titleLabel, 1);
    layout->addLayout(head);
    for (const auto &[name, value] : rows) {
        auto *row = new QHBoxLayout();
        auto *nameLabel = new QLabel(name, box);
        QPalette grey = nameLabel->palette();
        grey.setColor(QPalette::WindowText, themeColors().muted);
        nameLabel->setPalette(grey);
        row->addWidget(nameLabel);
        auto *valueLabel = new QLabel(box);
        valueLabel->setObjectName(QStringLiteral("tileValueLabel"));
        // The value labels share one object name; the accessible name, taken from the row's title,
        // tells them apart.
        valueLabel->setAccessibleName(name);
        // A long value is cut to 260 pixels with an ellipsis, so it cannot push the tile wider
        // than its column. The tooltip carries the full text.
        const QString shown = valueLabel->fontMetrics().elidedText(value, Qt::ElideRight, 260);
        valueLabel->setText(shown);
        valueLabel->setToolTip(value);
        valueLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(valueLabel, 1);
        layout->addLayout(row);
    }
    layout->addStretch();
    return box;
}

// Throws the old tiles away and creates new ones from the state. Runs on each state change, on a
// theme change and when the width calls for another number of columns.
void PartDetailsScreen::rebuildTiles()
{
    // A tile's own button may be what triggered this rebuild.
    discardLayoutItems(m_tileGrid);
    // Stored before the tiles are placed, because the grid positions below are computed from it
    // and resizeEvent compares against it.
    m_tileColumns = tileColumns(m_content->width());
    const PartDetailsState &state = m_bloc.state();
    // Each link of the chain may be missing: the store bloc, its loaded store, or the shop
    // details. The coloured tile icons are used then, as if the setting were off.
    const bool reduced = m_store && m_store->state().store && m_store->state().store->shopDetails &&
                         m_store->state().store->shopDetails->reducedColor;
    const auto colour = [reduced](const QColor &own) {
        return reduced ? QColor(Qt::gray) : own;
    };
    QList<QWidget *> tiles;
    if (state.delivery) {
        // The delivery's data comes from its first piece, as the state holds no separate note
        // here. While no pieces are loaded, or the list is empty, the tile still appears but with
        // blank values.
        std::optional<PartDeliveryNote> note;
        if (state.individualParts && !state.individualParts->isEmpty())
            note = state.individualParts->first().deliveryNote;
        tiles << tile(QStringLiteral("Lieferdaten"), int(IconKind::receipt), colour(QColor(0x67, 0x3A, 0xB7)),
                      {{QStringLiteral("Lieferant"), note ? note->supplier : QString()},
                       {QStringLiteral("Lieferscheinnummer"), note ? note->partDeliveryNoteNumber : QString()},
                       {QStringLiteral("Bestellt am"), note ? detailsDate(note->orderedOn) : QString()},
                       {QStringLiteral("Geliefert am"), note ? detailsDate(note->deliveredOn) : QString()}});
        if (note && note->pdfFileUrl && !note->pdfFileUrl->isEmpty()) {
            auto *box = tile(QStringLiteral("Lieferschein"), int(IconKind::download), themeColors().primary, {});
            auto *layout = qobject_cast<QVBoxLayout *>(box->layout());
            auto *found = new QLabel(QStringLiteral("Es wurde ein hochgeladener Lieferschein gefunden"), box);
            QPalette grey = found->palette();
            grey.setColor(QPalette::WindowText, themeColors().muted);
            found->setPalette(grey);
            // Index 1 is the place right after the head and before the stretch that tile()
            // appended. The button then goes to index 2, so the order becomes head, text, button,
            // stretch.
            layout->insertWidget(1, found);
            auto *download = new ContainerIconButton(
                {.text = QStringLiteral("Herunterladen"), .icon = IconKind::download, .small = true}, box);
            download->setObjectName(QStringLiteral("downloadNoteButton"));
            connect(download, &ContainerIconButton::clicked, this, [this] { m_bloc.add(DownloadDeliveryNote{}); });
            layout->insertWidget(2, download, 0, Qt::AlignLeft);
            tiles << box;
        }
    } else if (state.part) {
        const Part &part = *state.part;
        QStringList models;
        for (const Device &device : part.devices)
            models << device.model;
        // A service has no stock, so its four storage values are shown as a dash rather than as
        // zeros.
        const bool service = part.service;
        const QString dash = QStringLiteral("-");
        tiles << tile(QStringLiteral("Produktdetails"), int(IconKind::info), colour(QColor(0xFF, 0xC1, 0x07)),
                      {{QStringLiteral("Produktnummer"), part.partNumber},
                       {QStringLiteral("Produktbezeichnung"), part.name},
                       {QStringLiteral("Geräte"), models.join(QStringLiteral(", "))},
                       {QStringLiteral("Farbe"), part.color && !part.color->isEmpty() ? *part.color : dash},
                       {QStringLiteral("Qualität"), part.quality},
                       {QStringLiteral("Typ"), service ? QStringLiteral("Dienstleistung") : QStringLiteral("Teil")}});
        tiles << tile(QStringLiteral("Lagerinformationen"), int(IconKind::inventory), colour(QColor(0xE9, 0x1E, 0x63)),
                      {{QStringLiteral("Lager"), service ? dash : part.storage},
                       {QStringLiteral("Warnen bei"), service ? dash : QString::number(part.warnAt)},
                       {QStringLiteral("Verfügbar"), service ? dash : QString::number(part.availableCount)},
                       {QStringLiteral("Insgesamt"), service ? dash : QString::number(state.totalCount)}});
        tiles << tile(QStringLiteral("Preisinformationen"), int(IconKind::euro), colour(QColor(0x4C, 0xAF, 0x50)),
                      {{QStringLiteral("B2B (Netto)"), detailsMoney(part.priceNettoB2B)},
                       {QStringLiteral("B2C (Brutto)"), detailsMoney(part.priceBruttoB2C)},
                       {QStringLiteral("Steuersatz"),
                        (part.tax ? QString::number(part.tax->taxRate, 'f', 2).replace(u'.', u',') : dash) +
                            QStringLiteral(" %")}});
    }
    // Fills the grid row by row. With 2 columns, the tile with i = 2 lands in row 2 / 2 = 1 and
    // column 2 % 2 = 0.
    for (int i = 0; i < tiles.size(); ++i)
        m_tileGrid->addWidget(tiles.at(i), i / m_tileColumns, i % m_tileColumns);
    // With neither a delivery nor a loaded product there is nothing to show, and the empty panel
    // is hidden.
    m_tiles->setVisible(!tiles.isEmpty());
}

// Brings the heading, page label, column visibility, rows and loading overlay in line with the
// state. It may run at any time after construction, since it derives everything from the state and
// keeps no record of what was shown before.
void PartDetailsScreen::rebuildTable()
{
    const PartDetailsState &state = m_bloc.state();
    const bool delivery = state.delivery;
    const std::optional<Part> &part = state.part;
    // A service shown as a product has no pieces to list, so the whole lower part disappears,
    // toolbar included. A delivery keeps it in any case.
    m_pieces->setVisible(!(part && part->service && !delivery));
    if (m_archiveButton)
        m_archiveButton->setToolTip(state.archive ? QStringLiteral("Verfügbare Produkte\nanzeigen")
                                                  : QStringLiteral("Verwendete Produkte\nanzeigen"));
    m_heading->setText(delivery        ? QStringLiteral("Produkte in der Lieferung")
                       : state.archive ? QStringLiteral("Verwendete Produkte")
                                       : QStringLiteral("Verfügbare Produkte"));
    m_pageButton->setText(pageLabel(state.offset, state.documentCount));

    // Hidden only when a product is loaded that does not use serials and this is not a delivery.
    // Until a product is known, the column stays visible.
    m_table->setColumnHidden(idColumn, !(!part || part->useSerial || delivery));
    m_table->setColumnHidden(priceColumn, !(!part || !part->service || delivery));
    m_table->setColumnHidden(numberColumn, !delivery);
    m_table->setColumnHidden(nameColumn, !delivery);
    // In a delivery these four values are the same for the whole page and already stand in the
    // tile, so the columns are shown only for a product.
    for (int column : {int(supplierColumn), int(noteColumn), int(orderedColumn), int(deliveredColumn)})
        m_table->setColumnHidden(column, delivery);
    m_table->setColumnHidden(usedColumn, !(state.archive || delivery));

    // While pieces are being fetched the table is emptied, so no old row can be clicked or deleted
    // in the meantime.
    const bool loading =
        state.status == PartDetailsStatus::loading || state.status == PartDetailsStatus::loadingIndividualParts;
    const QList<IndividualPart> pieces =
        loading ? QList<IndividualPart>() : state.individualParts.value_or(QList<IndividualPart>());
    // Shrinking removes surplus rows together with their widgets, but rows that remain keep their
    // old contents. The loop therefore has to set or clear every cell it is responsible for.
    m_table->setRowCount(int(pieces.size()));
    const ThemeColors &colors = themeColors();
    for (int row = 0; row < pieces.size(); ++row) {
        const IndividualPart &piece = pieces.at(row);
        auto *status = new QLabel();
        status->setAlignment(Qt::AlignCenter);
        status->setPixmap(kitPixmap(piece.used ? IconKind::close : IconKind::check,
                                    piece.used ? colors.error : QColor(0x4C, 0xAF, 0x50), 20, devicePixelRatioF()));
        m_table->setCellWidget(row, statusColumn, status);
        auto *id = new QTableWidgetItem(kitIcon(IconKind::receipt, colors.muted), piece.shortId);
        id->setToolTip(QStringLiteral("Kopieren"));
        m_table->setItem(row, idColumn, id);
        // The row may have held a different piece before, so a price box that no longer applies is
        // removed explicitly.
        if (!piece.part.service || delivery)
            m_table->setCellWidget(row, priceColumn, priceBox(piece.purchasePrice));
        else
            m_table->removeCellWidget(row, priceColumn);
        m_table->setItem(row, numberColumn, new QTableWidgetItem(piece.part.partNumber));
        m_table->setItem(row, nameColumn, new QTableWidgetItem(piece.part.name));
        const auto &note = piece.deliveryNote;
        const QString dash = QStringLiteral("-");
        m_table->setItem(row, supplierColumn, new QTableWidgetItem(note ? note->supplier : dash));
        auto *number = new QTableWidgetItem(note ? note->partDeliveryNoteNumber : dash);
        // The link colour marks the number as clickable. Without a note the dash stays plain, and
        // openDeliveryNoteOf returns at once for such a piece.
        if (note)
            number->setForeground(colors.primary);
        m_table->setItem(row, noteColumn, number);
        m_table->setItem(row, orderedColumn, new QTableWidgetItem(note ? detailsDate(note->orderedOn) : dash));
        m_table->setItem(row, deliveredColumn, new QTableWidgetItem(note ? detailsDate(note->deliveredOn) : dash));
        m_table->setItem(row, usedColumn, new QTableWidgetItem(usedInText(piece)));
        auto *label = iconToolButton(kitIcon(IconKind::print, colors.primary), QStringLiteral("labelButton"),
                                     QStringLiteral("Etikett ausdrucken"), 22);
        // The piece is captured by value, so the button still refers to the right one after the
        // state's list has been replaced.
        connect(label, &QToolButton::clicked, this, [this, piece] { m_bloc.add(GeneratePartLabelPdf{{piece}}); });
        m_table->setCellWidget(row, labelColumn, label);
        auto *remove = iconToolButton(kitIcon(IconKind::deleteForever, colors.error),
                                      QStringLiteral("deletePieceButton"), QStringLiteral("Exemplar löschen"), 22);
        connect(remove, &QToolButton::clicked, this, [this, piece] { deletePiece(piece); });
        m_table->setCellWidget(row, deleteColumn, remove);
    }
    m_empty->setVisible(pieces.isEmpty());
    m_empty->setText(state.status == PartDetailsStatus::loadingIndividualParts ? QStringLiteral("Wird geladen …")
                                                                               : QStringLiteral("Keine Produkte"));

    // The overlay covers the page only during a full load; fetching pieces alone is announced by
    // the text in m_empty. It is created once per load, and the pointer is cleared right away so
    // that the next load gets a new one even if the old widget has not been destroyed yet.
    const bool busy = state.status == PartDetailsStatus::loading;
    if (busy && !m_overlay) {
        m_overlay = new LoadingOverlay(m_scroll);
        m_overlay->show();
    } else if (!busy && m_overlay) {
        m_overlay->deleteLater();
        m_overlay = nullptr;
    }
}

// The widgets are redrawn first, so a message appears over a page that already shows the new
// state.
void PartDetailsScreen::onState()
{
    rebuildTiles();
    rebuildTable();
    const PartDetailsState &state = m_bloc.state();
    if (state.status == PartDetailsStatus::error) {
        // A delivery without a number has nothing to show or to load again, so the page is left.
        // The return keeps the message from being opened on a page that is going away.
        if (state.delivery && (!state.deliveryNoteNumber || state.deliveryNoteNumber->isEmpty())) {
            Q_EMIT leaveRequested();
            return;
        }
        // With messageOverride the bloc's text is shown as it is; otherwise it is passed through
        // the common error sentence about the product.
        const QString text = state.messageOverride ? state.message.value_or(QString())
                                                   : generateErrorMessage(QStringLiteral("Produktes"), state.message,
                                                                          false, QStringLiteral("des"));
        generateCustomFlushBar(this, text, QStringLiteral("Fehler"), true)->show();
    } else if (state.status == PartDetailsStatus::deleted) {
        Q_EMIT leaveRequested();
    } else if (state.status == PartDetailsStatus::saved) {
        generateCustomFlushBar(this, QStringLiteral("das Produkt wurde erfolgreich gespeichert"),
                               QStringLiteral("Gespeichert"))
            ->show();
    }
}

// The tax rates are read from the store when the dialog opens, so it offers the current ones;
// without a loaded store the list is empty.
QCoro::Task<void> PartDetailsScreen::editProduct()
{
    QList<Tax> taxes;
    if (m_store && m_store->state().store)
        taxes = m_store->state().store->taxRates;
    co_await showEditPartDialog(this, m_bloc, taxes, m_dialogs);
}

// Asks first and then hands the deletion to the bloc; the page itself does not close here.
QCoro::Task<void> PartDetailsScreen::deleteProduct()
{
    QPointer<PartDetailsScreen> self(this);
    DeleteDialogRequest request;
    request.noun = QStringLiteral("Produkt");
    request.article = QStringLiteral("das");
    request.customMessage = QStringLiteral("Wenn Sie dieses Produkt löschen, werden auch alle zugehörigen Einzelteile "
                                           "gelöscht. Diese Aktion kann nicht mehr rückgängig gemacht werden!");
    const bool confirmed = co_await m_dialogs->showDeleteDialog(this, request);
    // The page may have been closed while the dialog was open. self has to be tested first,
    // because m_bloc is reached through it, and the product is checked again since the state may
    // have changed during the wait.
    if (!self || !confirmed || !self->m_bloc.state().part)
        co_return;
    // The page goes once the backend confirmed (status deleted); a failure is shown and it stays.
    self->m_bloc.add(DeletePart{*self->m_bloc.state().part});
}

// The piece is taken by value, as a coroutine keeps its value parameters across the wait, while a
// reference into the list or a button's lambda could be gone by then.
QCoro::Task<void> PartDetailsScreen::deletePiece(IndividualPart piece)
{
    QPointer<PartDetailsScreen> self(this);
    DeleteDialogRequest request;
    request.noun = QStringLiteral("Exemplar");
    request.article = QStringLiteral("das");
    const bool confirmed = co_await m_dialogs->showDeleteDialog(this, request);
    if (self && confirmed)
        self->m_bloc.add(DeleteIndividualPart{piece});
}

// Opens the job or else the invoice the piece was used in. A piece known only by a receipt, or not
// used at all, opens nothing.
QCoro::Task<void> PartDetailsScreen::openUsedIn(IndividualPart piece)
{
    if (piece.jobNumber && !piece.jobNumber->isEmpty()) {
        JobRouteRequest request;
        request.jobNumber = piece.jobNumber;
        co_await entryPoints().routeToJob(this, std::move(request));
    } else if (piece.invoiceNumber && !piece.invoiceNumber->isEmpty()) {
        InvoiceRouteRequest request;
        request.invoiceId = piece.invoiceNumber;
        co_await entryPoints().routeToInvoice(this, std::move(request));
    }
}

QCoro::Task<void> PartDetailsScreen::openDeliveryNoteOf(IndividualPart piece)
{
    if (!piece.deliveryNote)
        co_return;
    QPointer<PartDetailsScreen> self(this);
    DeliveryNoteRouteRequest request;
    request.deliveryNoteNumber = piece.deliveryNote->partDeliveryNoteNumber;
    request.devices = m_bloc.deviceRepository();
    request.parts = m_bloc.partRepository();
    request.taxes = m_bloc.state().taxes;
    // A QCoro task starts running when it is created, so the route is already under way when the
    // reload is requested on the next line. Only then is the end of the route awaited, and no
    // member is touched after that.
    QCoro::Task<void> opened = entryPoints().routeToDeliveryNote(this, std::move(request));
    m_bloc.add(LoadIndividualParts{});
    co_await std::move(opened);
    Q_UNUSED(self);
}

void PartDetailsScreen::copyShortId(const QString &shortId)
{
    QGuiApplication::clipboard()->setText(shortId);
    generateCustomFlushBar(this, QStringLiteral("Die Produkt-ID wurde in die Zwischenablage kopiert."),
                           QStringLiteral("Kopiert"))
        ->show();
}

} // namespace parts
