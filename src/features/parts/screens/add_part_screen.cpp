/*
 * Builds the page for entering either a delivery or a plain list of products, and keeps it in step
 * with the state held by AddPartBloc. User actions become events added to the bloc, directly or
 * after a date, file or position dialog has been awaited. Each state change comes back through
 * onState, which redraws the positions from the state and then shows an error or success notice.
 * Supplier and note number take another path: they stay in the m_delivery draft until save reads
 * them and sends them as one event. The delivery section exists only in delivery mode, so code
 * touching its labels has to allow for null.
 */
#include "features/parts/screens/add_part_screen.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/container_icon_button.h"
#include "components/custom_text_field.h"
#include "components/date_time_pickers.h"
#include "components/dialog_service.h"
#include "components/field_table.h"
#include "components/form_fields.h"
#include "components/hover_price_box.h"
#include "components/icons.h"
#include "components/theme.h"
#include "core/utils/german_date.h"
#include "core/utils/text_helpers.h"
#include "features/parts/blocs/add_part_bloc.h"
#include "features/parts/dialogs/product_dialog.h"

namespace parts {

namespace {

// A free function rather than a member because the constructor needs the noun for the base class
// options, before the screen's own members are initialised.
QString addPartNoun(bool delivery)
{
    return delivery ? QStringLiteral("Lieferung") : QStringLiteral("Produkte");
}

// A date the user picks: the calendar button, a bold caption and the date below it.
QLabel *addPartDateColumn(QHBoxLayout *row, QToolButton *button, const QString &caption, const QString &name,
                          QWidget *parent)
{
    // The date label is returned without text; rebuildRows fills it from the state.
    auto *column = new QVBoxLayout();
    column->addWidget(formHeading(caption, 1.0, parent));
    auto *date = new QLabel(parent);
    date->setObjectName(name);
    column->addWidget(date);
    row->addWidget(button);
    row->addLayout(column);
    return date;
}

} // namespace

// The base class options read the `bloc` parameter, since m_bloc is not yet set when EditorPage is
// constructed. The bloc is not owned here and has to outlive the screen.
AddPartScreen::AddPartScreen(AddPartBloc &bloc, std::shared_ptr<DialogService> dialogs,
                             std::shared_ptr<DateTimePickers> pickers, QList<Tax> taxes, QWidget *parent)
    : EditorPage(EditorPageOptions{.title = addPartNoun(bloc.state().isDelivery) + QStringLiteral(" anlegen"),
                                   .appBarName = QStringLiteral("addPartAppBar"),
                                   .formMargins = QMargins(30, 10, 30, 20),
                                   .saveText = addPartNoun(bloc.state().isDelivery)},
                 parent)
    , m_bloc(bloc)
    , m_dialogs(std::move(dialogs))
    , m_pickers(std::move(pickers))
    , m_taxes(std::move(taxes))
{
    setObjectName(QStringLiteral("addPartScreen"));
    m_form = new QWidget(formWidget());
    auto *delivery = new QVBoxLayout(m_form);
    delivery->setContentsMargins(0, 0, 0, 0);
    // Without a delivery m_form stays empty, and m_orderedLabel, m_deliveredLabel and m_pdfChosen
    // are not created. The mode is decided once here; a later change of isDelivery would not add
    // or remove the section.
    if (m_bloc.state().isDelivery)
        buildDeliverySection(delivery);
    form()->addWidget(m_form);
    buildPositionsTable();
    form()->addSpacing(10);
    form()->addWidget(saveButton(), 0, Qt::AlignHCenter);
    connect(this, &EditorPage::saveRequested, this, &AddPartScreen::save);

    // Connected only after the table exists, because rebuildRows uses m_table unchecked. The
    // direct call at the end draws the state the bloc already has, for which no signal will
    // arrive.
    connect(&m_bloc, &BlocBase::stateChanged, this, &AddPartScreen::onState);
    // The row icons are drawn in the theme's colours, so a theme change needs new ones.
    connect(&Theme::instance(), &Theme::changed, this, &AddPartScreen::rebuildRows);
    rebuildRows();
}

void AddPartScreen::buildDeliverySection(QVBoxLayout *layout)
{
    // The bindings tie both inputs to the m_delivery draft, so typing does not go through the
    // bloc; save picks the values up from there.
    addFields({{.label = QStringLiteral("Lieferant"),
                .objectName = QStringLiteral("supplierField"),
                .required = true,
                .bind = m_delivery.bind(&AddDelivery::supplier)},
               {.label = QStringLiteral("Lieferscheinnummer"),
                .objectName = QStringLiteral("deliveryNoteNumberField"),
                .required = true,
                .bind = m_delivery.bind(&AddDelivery::deliveryNoteNumber)}},
              layout);
    layout->addSpacing(15);

    auto *dates = new QHBoxLayout();
    const QColor primary = themeColors().primary;
    auto *orderButton = iconToolButton(kitIcon(IconKind::calendar, primary), QStringLiteral("orderDateButton"),
                                       QStringLiteral("Bestelldatum\nfestlegen"), 24, m_form);
    connect(orderButton, &QToolButton::clicked, this, [this] { pickOrderDate(); });
    m_orderedLabel =
        addPartDateColumn(dates, orderButton, QStringLiteral("Bestellt am:"), QStringLiteral("orderedOnLabel"), m_form);
    dates->addSpacing(40);
    auto *deliveryButton = iconToolButton(kitIcon(IconKind::calendar, primary), QStringLiteral("deliveryDateButton"),
                                          QStringLiteral("Lieferdatum\nfestlegen"), 24, m_form);
    connect(deliveryButton, &QToolButton::clicked, this, [this] { pickDeliveryDate(); });
    m_deliveredLabel = addPartDateColumn(dates, deliveryButton, QStringLiteral("Geliefert am:"),
                                         QStringLiteral("deliveredOnLabel"), m_form);
    dates->addStretch();
    layout->addLayout(dates);
    layout->addSpacing(15);

    auto *pdfRow = new QHBoxLayout();
    auto *upload = iconToolButton(kitIcon(IconKind::upload, primary), QStringLiteral("uploadPdfButton"),
                                  QStringLiteral("Lieferschein hochladen"), 24, m_form);
    connect(upload, &QToolButton::clicked, this, [this] { pickPdf(); });
    auto *pdfColumn = new QVBoxLayout();
    pdfColumn->addWidget(formHeading(QStringLiteral("Lieferschein:"), 1.0, m_form));
    QLabel *hint = formExplanation(QStringLiteral("Laden Sie hier eine PDF-Version des Lieferscheins hoch\nund sichern "
                                                  "Sie diesen für einen Garantiefall (max. 1 MB)"),
                                   m_form);
    // The text carries its own line break, and wrapping would add further ones.
    hint->setWordWrap(false);
    pdfColumn->addWidget(hint);
    m_pdfChosen = new QLabel(QStringLiteral("Lieferschein ausgewählt"), m_form);
    m_pdfChosen->setObjectName(QStringLiteral("pdfChosenLabel"));
    QPalette green = m_pdfChosen->palette();
    // Only the text colour changes; the rest of the label's palette is kept.
    green.setColor(QPalette::WindowText, QColor(0x4C, 0xAF, 0x50));
    m_pdfChosen->setPalette(green);
    pdfColumn->addWidget(m_pdfChosen);
    pdfRow->addWidget(upload, 0, Qt::AlignTop);
    pdfRow->addLayout(pdfColumn);
    pdfRow->addStretch();
    layout->addLayout(pdfRow);
    layout->addSpacing(15);
}

// Lays out the heading with its add button and the table below. Columns 0 to 3 share the free
// width, while price (140), edit (50) and remove (50) stay fixed. The table starts with no rows;
// rebuildRows supplies them.
void AddPartScreen::buildPositionsTable()
{
    auto *heading = new QHBoxLayout();
    auto *add = iconToolButton(kitIcon(IconKind::add, themeColors().primary), QStringLiteral("addPositionButton"),
                               QString(), 24, formWidget());
    connect(add, &QToolButton::clicked, this, [this] { openPosition(std::nullopt); });
    heading->addWidget(add);
    heading->addWidget(formHeading(m_bloc.state().isDelivery
                                       ? QStringLiteral("Produkte in der Lieferung:")
                                       : QStringLiteral("Produkte, die hinzugefügt werden sollen:"),
                                   1.0, formWidget()));
    heading->addStretch();
    form()->addLayout(heading);

    m_table = new QTableWidget(0, 7, formWidget());
    m_table->setObjectName(QStringLiteral("positionsTable"));
    markKitTable(m_table);
    m_table->setHorizontalHeaderLabels({QStringLiteral("Produktnummer"), QStringLiteral("Produktbezeichnung"),
                                        QStringLiteral("Qualität"), QStringLiteral("Anzahl"),
                                        QStringLiteral("Einkaufspreis"), QString(), QString()});
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setMouseTracking(true);
    m_table->setShowGrid(false);
    auto *header = m_table->horizontalHeader();
    for (int column = 0; column < 4; ++column)
        header->setSectionResizeMode(column, QHeaderView::Stretch);
    header->setSectionResizeMode(4, QHeaderView::Fixed);
    header->resizeSection(4, 140);
    header->setSectionResizeMode(5, QHeaderView::Fixed);
    header->resizeSection(5, 50);
    header->setSectionResizeMode(6, QHeaderView::Fixed);
    header->resizeSection(6, 50);
    header->model()->setHeaderData(4, Qt::Horizontal, int(Qt::AlignCenter), Qt::TextAlignmentRole);
    m_table->verticalHeader()->setDefaultSectionSize(48);
    // A table row number is also the position's index in the bloc's lists, so it can be passed on
    // unchanged. The edit icon in column 5 has no handler of its own and relies on this click.
    connect(m_table, &QTableWidget::cellClicked, this, [this](int row, int) { openPosition(row); });
    form()->addWidget(m_table, 1);
}

QString AddPartScreen::noun() const
{
    return addPartNoun(m_bloc.state().isDelivery);
}

// Redraws everything that depends on the state. It can run at any time after construction and
// repeatedly, because each cell is set anew and nothing is read back from the table.
void AddPartScreen::rebuildRows()
{
    const AddPartState &state = m_bloc.state();
    if (m_orderedLabel)
        m_orderedLabel->setText(germanDate(state.orderedOn));
    // With no delivery date in the state the bloc's current time is displayed; this affects the
    // label only and does not write a date to the state.
    if (m_deliveredLabel)
        m_deliveredLabel->setText(germanDate(state.deliveredOn.value_or(m_bloc.now())));
    if (m_pdfChosen)
        m_pdfChosen->setVisible(state.deliveryNoteBytes.has_value());

    const bool loading = state.status == AddPartStatus::loading;
    // While loading, the table is emptied: three positions give 0 rows, and the next state that
    // isn't loading brings back all three.
    const int rows = loading ? 0 : state.positionCount();
    m_table->setRowCount(rows);
    const QColor onSurface = themeColors().onSurface;
    for (int row = 0; row < rows; ++row) {
        // `parts`, `partsCount` and `purchasePrices` run in parallel: entry `row` of each belongs
        // to the same position. They need the same length, and must be set whenever
        // positionCount() is above 0.
        const Part &part = state.parts->at(row);
        m_table->setItem(row, 0, new QTableWidgetItem(part.partNumber));
        m_table->setItem(row, 1, new QTableWidgetItem(part.name));
        m_table->setItem(row, 2, new QTableWidgetItem(part.service ? QStringLiteral("-") : part.quality));
        if (part.service) {
            auto *icon = new QLabel();
            icon->setPixmap(kitPixmap(IconKind::build, onSurface, 22, devicePixelRatioF()));
            icon->setToolTip(QStringLiteral("Dienstleistung"));
            m_table->setCellWidget(row, 3, icon);
            // The empty item replaces a count left in this cell by an earlier pass. If row 0
            // showed "3" and is removed, a service moving up from row 1 would otherwise have that
            // "3" behind its icon.
            m_table->setItem(row, 3, new QTableWidgetItem());
        } else {
            // The opposite case: setItem leaves cell widgets alone, so the icon of a service
            // formerly in this row would keep covering the count.
            m_table->removeCellWidget(row, 3);
            m_table->setItem(row, 3, new QTableWidgetItem(QString::number(state.partsCount->at(row))));
        }
        m_table->setCellWidget(row, 4, priceBox(state.purchasePrices->at(row)));
        auto *edit = new QLabel();
        edit->setPixmap(kitPixmap(IconKind::edit, onSurface, 20, devicePixelRatioF()));
        edit->setAlignment(Qt::AlignCenter);
        m_table->setCellWidget(row, 5, edit);
        // Created without a parent because setCellWidget hands ownership to the table.
        auto *remove = iconToolButton(kitIcon(IconKind::deleteForever, themeColors().error),
                                      QStringLiteral("removePositionButton"),
                                      QStringLiteral("Produkt aus der Lieferung/\nBestellung löschen"), 24, nullptr);
        // The row is captured by value and goes stale once positions shift. That is why buttons
        // are recreated on each pass: after row 0 is removed, the former row 1 gets a button that
        // sends 0.
        connect(remove, &QToolButton::clicked, this, [this, row] { m_bloc.add(RemovePartFromDelivery{row}); });
        m_table->setCellWidget(row, 6, remove);
    }

    setBusy(loading);
}

void AddPartScreen::onState()
{
    rebuildRows();
    const AddPartState &state = m_bloc.state();
    if (state.status == AddPartStatus::error) {
        // With messageOverride set the message is shown word for word; otherwise it is worked into
        // a general error sentence around the noun.
        const QString text = state.messageOverride
                                 ? state.message.value_or(QString())
                                 : generateErrorMessage(noun(), state.message, false, QStringLiteral("der"));
        showErrorNotice(text);
    } else if (state.status == AddPartStatus::saved) {
        // The verb agrees with the noun: one delivery, several products.
        showSavedNotice(state.isDelivery ? QStringLiteral("die Lieferung wurde erfolgreich gespeichert")
                                         : QStringLiteral("die Produkte wurden erfolgreich gespeichert"));
    }
}

// An empty index adds a position, a number edits that one. The dialog gives its result to the
// bloc, so the returned bool is not needed and the table follows through onState. Nothing touches
// the screen after the await.
QCoro::Task<void> AddPartScreen::openPosition(std::optional<int> index)
{
    QPointer<AddPartScreen> self(this);
    co_await showPartInfoDialog(this, m_bloc, index, m_taxes, m_dialogs);
    Q_UNUSED(self);
}

QCoro::Task<void> AddPartScreen::pickOrderDate()
{
    return pickDate(false);
}

QCoro::Task<void> AddPartScreen::pickDeliveryDate()
{
    return pickDate(true);
}

// Shared by both date buttons; `delivery` selects which date the result is for. Days from 1
// January 2023 to 1 January 2100 are offered.
QCoro::Task<void> AddPartScreen::pickDate(bool delivery)
{
    QPointer<AddPartScreen> self(this);
    // The picker opens on the order date, also for the delivery date and when one was picked before.
    const QDate initial = m_bloc.state().orderedOn.date();
    const QDate first(2023, 1, 1);
    const QDate last(2100, 1, 1);
    const std::optional<QDate> day = co_await m_pickers->pickDate(this, initial, first, last);
    // The screen may have been destroyed while the picker was open, so `self` is tested before any
    // member is used. An empty day means nothing was picked and leaves the state alone.
    if (!self || !day)
        co_return;
    const QDateTime midnight(*day, QTime(0, 0));
    // ChangeData takes the order date first and the delivery date second; only the picked one is
    // filled.
    if (delivery)
        m_bloc.add(ChangeData{std::nullopt, midnight});
    else
        m_bloc.add(ChangeData{midnight, std::nullopt});
}

QCoro::Task<void> AddPartScreen::pickPdf()
{
    QPointer<AddPartScreen> self(this);
    const QString caption = QStringLiteral("Lieferschein auswählen");
    const QString filter = QStringLiteral("PDF-Dateien (*.pdf)");
    const QString path = co_await m_dialogs->pickOpenFile(this, caption, filter);
    if (!self)
        co_return;
    // Unlike in pickDate, an empty result is not dropped: the event is sent with no path, so the
    // bloc also hears of a selection that yielded no file.
    self->m_bloc.add(ChangedDeliveryNotePdf{path.isEmpty() ? std::nullopt : std::optional<QString>(path)});
}

// The draft record is itself the event that starts saving. If read() yields no record, nothing is
// sent and the bloc's state stays as it is.
void AddPartScreen::save()
{
    // Without the delivery section the delivery has no supplier and no note.
    if (const std::optional<AddDelivery> delivery = m_delivery.read())
        m_bloc.add(*delivery);
}

} // namespace parts
