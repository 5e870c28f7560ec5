#include "features/parts/screens/add_part_screen.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/container_icon_button.h"
#include "components/custom_app_bar.h"
#include "components/custom_text_field.h"
#include "components/date_time_pickers.h"
#include "components/dialog_service.h"
#include "components/flush_bar.h"
#include "components/form_fields.h"
#include "components/hover_price_box.h"
#include "components/icons.h"
#include "components/loading_overlay.h"
#include "components/theme.h"
#include "core/utils/text_helpers.h"
#include "features/parts/blocs/add_part_bloc.h"
#include "features/parts/dialogs/product_dialog.h"

namespace parts {

namespace {

QString addPartDate(const QDateTime &time)
{
    return time.toString(QStringLiteral("dd.MM.yyyy"));
}

QLabel *addPartBold(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

} // namespace

AddPartScreen::AddPartScreen(AddPartBloc &bloc, std::shared_ptr<DialogService> dialogs,
                             std::shared_ptr<DateTimePickers> pickers, QList<Tax> taxes, QWidget *parent)
    : QWidget(parent)
    , m_bloc(bloc)
    , m_dialogs(std::move(dialogs))
    , m_pickers(std::move(pickers))
    , m_taxes(std::move(taxes))
{
    setObjectName(QStringLiteral("addPartScreen"));
    const bool delivery = m_bloc.state().isDelivery;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_appBar = new CustomAppBar(noun() + QStringLiteral(" anlegen"));
    m_appBar->setObjectName(QStringLiteral("addPartAppBar"));
    connect(m_appBar, &CustomAppBar::backRequested, this, &AddPartScreen::leaveRequested);
    outer->addWidget(m_appBar);

    m_content = new QWidget(this);
    auto *layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(30, 10, 30, 20);
    outer->addWidget(m_content, 1);

    m_form = new QWidget(m_content);
    auto *form = new QVBoxLayout(m_form);
    form->setContentsMargins(0, 0, 0, 0);
    if (delivery) {
        m_supplier = new CustomTextField({.label = QStringLiteral("Lieferant"), .required = true}, m_form);
        m_supplier->setObjectName(QStringLiteral("supplierField"));
        m_number = new CustomTextField({.label = QStringLiteral("Lieferscheinnummer"), .required = true}, m_form);
        m_number->setObjectName(QStringLiteral("deliveryNoteNumberField"));
        form->addWidget(m_supplier);
        form->addWidget(m_number);
        form->addSpacing(15);

        auto *dates = new QHBoxLayout();
        const QColor primary = themeColors().primary;
        auto *orderButton = iconToolButton(kitIcon(IconKind::calendar, primary), QStringLiteral("orderDateButton"),
                                           QStringLiteral("Bestelldatum\nfestlegen"), 24, m_form);
        connect(orderButton, &QToolButton::clicked, this, [this] { pickOrderDate(); });
        auto *orderColumn = new QVBoxLayout();
        orderColumn->addWidget(addPartBold(QStringLiteral("Bestellt am:"), m_form));
        m_orderedLabel = new QLabel(m_form);
        m_orderedLabel->setObjectName(QStringLiteral("orderedOnLabel"));
        orderColumn->addWidget(m_orderedLabel);
        dates->addWidget(orderButton);
        dates->addLayout(orderColumn);
        dates->addSpacing(40);
        auto *deliveryButton =
            iconToolButton(kitIcon(IconKind::calendar, primary), QStringLiteral("deliveryDateButton"),
                           QStringLiteral("Lieferdatum\nfestlegen"), 24, m_form);
        connect(deliveryButton, &QToolButton::clicked, this, [this] { pickDeliveryDate(); });
        auto *deliveryColumn = new QVBoxLayout();
        deliveryColumn->addWidget(addPartBold(QStringLiteral("Geliefert am:"), m_form));
        m_deliveredLabel = new QLabel(m_form);
        m_deliveredLabel->setObjectName(QStringLiteral("deliveredOnLabel"));
        deliveryColumn->addWidget(m_deliveredLabel);
        dates->addWidget(deliveryButton);
        dates->addLayout(deliveryColumn);
        dates->addStretch();
        form->addLayout(dates);
        form->addSpacing(15);

        auto *pdfRow = new QHBoxLayout();
        auto *upload = iconToolButton(kitIcon(IconKind::upload, primary), QStringLiteral("uploadPdfButton"),
                                      QStringLiteral("Lieferschein hochladen"), 24, m_form);
        connect(upload, &QToolButton::clicked, this, [this] { pickPdf(); });
        auto *pdfColumn = new QVBoxLayout();
        pdfColumn->addWidget(addPartBold(QStringLiteral("Lieferschein:"), m_form));
        auto *hint =
            new QLabel(QStringLiteral("Laden Sie hier eine PDF-Version des Lieferscheins hoch\nund sichern Sie "
                                      "diesen für einen Garantiefall (max. 1 MB)"),
                       m_form);
        QPalette grey = hint->palette();
        grey.setColor(QPalette::WindowText, themeColors().muted);
        hint->setPalette(grey);
        pdfColumn->addWidget(hint);
        m_pdfChosen = new QLabel(QStringLiteral("Lieferschein ausgewählt"), m_form);
        m_pdfChosen->setObjectName(QStringLiteral("pdfChosenLabel"));
        QPalette green = m_pdfChosen->palette();
        green.setColor(QPalette::WindowText, QColor(0x4C, 0xAF, 0x50));
        m_pdfChosen->setPalette(green);
        pdfColumn->addWidget(m_pdfChosen);
        pdfRow->addWidget(upload, 0, Qt::AlignTop);
        pdfRow->addLayout(pdfColumn);
        pdfRow->addStretch();
        form->addLayout(pdfRow);
        form->addSpacing(15);
    }
    layout->addWidget(m_form);

    auto *heading = new QHBoxLayout();
    auto *add = iconToolButton(kitIcon(IconKind::add, themeColors().primary), QStringLiteral("addPositionButton"),
                               QString(), 24, m_content);
    connect(add, &QToolButton::clicked, this, [this] { openPosition(std::nullopt); });
    heading->addWidget(add);
    heading->addWidget(addPartBold(delivery ? QStringLiteral("Produkte in der Lieferung:")
                                            : QStringLiteral("Produkte die hinzugefügt werden sollen:"),
                                   m_content));
    heading->addStretch();
    layout->addLayout(heading);

    m_table = new QTableWidget(0, 7, m_content);
    m_table->setObjectName(QStringLiteral("positionsTable"));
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
    connect(m_table, &QTableWidget::cellClicked, this, [this](int row, int) { openPosition(row); });
    layout->addWidget(m_table, 1);

    auto *saveButton = new ContainerIconButton({.text = noun(), .saveIcon = true, .saveSuffix = true}, m_content);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    connect(saveButton, &ContainerIconButton::clicked, this, &AddPartScreen::save);
    layout->addSpacing(10);
    layout->addWidget(saveButton, 0, Qt::AlignHCenter);

    connect(&m_bloc, &BlocBase::stateChanged, this, &AddPartScreen::onState);
    connect(&Theme::instance(), &Theme::changed, this, &AddPartScreen::rebuildRows);
    rebuildRows();
}

QString AddPartScreen::noun() const
{
    return m_bloc.state().isDelivery ? QStringLiteral("Lieferung") : QStringLiteral("Produkte");
}

void AddPartScreen::rebuildRows()
{
    const AddPartState &state = m_bloc.state();
    if (m_orderedLabel)
        m_orderedLabel->setText(addPartDate(state.orderedOn));
    if (m_deliveredLabel)
        m_deliveredLabel->setText(addPartDate(state.deliveredOn.value_or(m_bloc.now())));
    if (m_pdfChosen)
        m_pdfChosen->setVisible(state.deliveryNoteBytes.has_value());

    const bool loading = state.status == AddPartStatus::loading;
    const int rows = loading ? 0 : state.positionCount();
    m_table->setRowCount(rows);
    const QColor onSurface = themeColors().onSurface;
    for (int row = 0; row < rows; ++row) {
        const Part &part = state.parts->at(row);
        m_table->setItem(row, 0, new QTableWidgetItem(part.partNumber));
        m_table->setItem(row, 1, new QTableWidgetItem(part.name));
        m_table->setItem(row, 2, new QTableWidgetItem(part.service ? QStringLiteral("-") : part.quality));
        if (part.service) {
            auto *icon = new QLabel();
            icon->setPixmap(kitPixmap(IconKind::build, onSurface, 22, devicePixelRatioF()));
            icon->setToolTip(QStringLiteral("Dienstleistung"));
            m_table->setCellWidget(row, 3, icon);
            m_table->setItem(row, 3, new QTableWidgetItem());
        } else {
            m_table->removeCellWidget(row, 3);
            m_table->setItem(row, 3, new QTableWidgetItem(QString::number(state.partsCount->at(row))));
        }
        m_table->setCellWidget(row, 4, priceBox(state.purchasePrices->at(row)));
        auto *edit = new QLabel();
        edit->setPixmap(kitPixmap(IconKind::edit, onSurface, 20, devicePixelRatioF()));
        edit->setAlignment(Qt::AlignCenter);
        m_table->setCellWidget(row, 5, edit);
        auto *remove = iconToolButton(kitIcon(IconKind::deleteForever, themeColors().error),
                                      QStringLiteral("removePositionButton"),
                                      QStringLiteral("Produkt aus der Lieferung/\nBestellung löschen"), 24, nullptr);
        connect(remove, &QToolButton::clicked, this, [this, row] { m_bloc.add(RemovePartFromDelivery{row}); });
        m_table->setCellWidget(row, 6, remove);
    }

    if (loading && !m_overlay) {
        m_overlay = new LoadingOverlay(m_content);
        m_overlay->show();
    } else if (!loading && m_overlay) {
        m_overlay->deleteLater();
        m_overlay = nullptr;
    }
}

void AddPartScreen::onState()
{
    rebuildRows();
    const AddPartState &state = m_bloc.state();
    if (state.status == AddPartStatus::error) {
        const QString text = state.messageOverride
                                 ? state.message.value_or(QString())
                                 : generateErrorMessage(noun(), state.message, false, QStringLiteral("der"));
        generateCustomFlushBar(this, text, QStringLiteral("Fehler"), true)->show();
    } else if (state.status == AddPartStatus::saved) {
        generateCustomFlushBar(this,
                               (state.isDelivery ? QStringLiteral("die Lieferung") : QStringLiteral("die Produkte")) +
                                   QStringLiteral(" wurde erfolgreich gespeichert"),
                               QStringLiteral("Gespeichert"))
            ->show();
    }
}

QCoro::Task<void> AddPartScreen::openPosition(std::optional<int> index)
{
    QPointer<AddPartScreen> self(this);
    co_await showPartInfoDialog(this, m_bloc, index, m_taxes, m_dialogs);
    Q_UNUSED(self);
}

QCoro::Task<void> AddPartScreen::pickOrderDate()
{
    QPointer<AddPartScreen> self(this);
    const QDate initial = m_bloc.state().orderedOn.date();
    const QDate first(2023, 1, 1);
    const QDate last(2100, 1, 1);
    const std::optional<QDate> day = co_await m_pickers->pickDate(this, initial, first, last);
    if (self && day)
        self->m_bloc.add(ChangeData{QDateTime(*day, QTime(0, 0)), std::nullopt});
}

QCoro::Task<void> AddPartScreen::pickDeliveryDate()
{
    QPointer<AddPartScreen> self(this);
    // The picker opens on the order date, also when a delivery date was picked before.
    const QDate initial = m_bloc.state().orderedOn.date();
    const QDate first(2023, 1, 1);
    const QDate last(2100, 1, 1);
    const std::optional<QDate> day = co_await m_pickers->pickDate(this, initial, first, last);
    if (self && day)
        self->m_bloc.add(ChangeData{std::nullopt, QDateTime(*day, QTime(0, 0))});
}

QCoro::Task<void> AddPartScreen::pickPdf()
{
    QPointer<AddPartScreen> self(this);
    const QString caption = QStringLiteral("Lieferschein auswählen");
    const QString filter = QStringLiteral("PDF-Dateien (*.pdf)");
    const QString path = co_await m_dialogs->pickOpenFile(this, caption, filter);
    if (!self)
        co_return;
    self->m_bloc.add(ChangedDeliveryNotePdf{path.isEmpty() ? std::nullopt : std::optional<QString>(path)});
}

void AddPartScreen::save()
{
    if (m_supplier && !validateForm(m_form))
        return;
    m_bloc.add(AddDelivery{m_supplier ? m_supplier->text() : QString(), m_number ? m_number->text() : QString()});
}

} // namespace parts
