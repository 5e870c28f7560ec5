#include "features/invoices/dialogs/invoice_position_dialog.h"

#include <cmath>

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValidator>

#include "components/container_icon_button.h"
#include "components/custom_dialog.h"
#include "components/custom_text_field.h"
#include "components/dialog_service.h"
#include "components/editor_page.h"
#include "components/flush_bar.h"
#include "components/form_dialog_column.h"
#include "components/form_fields.h"
#include "components/hover_price_box.h"
#include "components/icons.h"
#include "components/theme.h"
#include "core/logging/logger.h"
#include "core/utils/german_number.h"
#include "core/utils/percent_text.h"
#include "core/utils/shown_error.h"
#include "features/invoices/blocs/add_invoice_bloc.h"
#include "features/invoices/blocs/invoice_rules.h"
#include "features/store/blocs/store_bloc.h"
#include "part_repository/part_repository.h"

namespace invoices {

using invoice_rules::grossOf;
using invoice_rules::netOf;

// Drops what a count may not hold: digits only for a product without fractions, else digits, points
// and commas.
class PositionCountFilter : public QValidator {
public:
    using QValidator::QValidator;
    bool digitsOnly = false;
    // Separators of a count typed before digits-only began; they stay, no new ones come in.
    qsizetype separatorsKept = 0;

    static qsizetype separatorsIn(const QString &text) { return text.count(u',') + text.count(u'.'); }

    State validate(QString &input, int &position) const override
    {
        if (digitsOnly) {
            for (const QChar c : input) {
                if (!c.isDigit() && c != u',' && c != u'.')
                    return Invalid;
            }
            return separatorsIn(input) > separatorsKept ? Invalid : Acceptable;
        }
        QString kept;
        int newPosition = position;
        for (int i = 0; i < input.size(); ++i) {
            const QChar c = input.at(i);
            if (c.isDigit() || (!digitsOnly && (c == u'.' || c == u',')))
                kept.append(c);
            else if (i < position)
                --newPosition;
        }
        input = kept;
        position = std::max(0, newPosition);
        return Acceptable;
    }
};

namespace {

QList<Tax> positionDialogTaxes(const InvoiceServices &services)
{
    if (!services.store || !services.store->state().store)
        return {};
    return services.store->state().store->taxRates;
}

std::function<QCoro::Task<SuggestionResult>(QString)> positionDialogParts(std::shared_ptr<PartRepository> parts)
{
    return [parts](QString text) -> QCoro::Task<SuggestionResult> {
        SuggestionResult result;
        try {
            const auto [total, found] = co_await parts->queryParts(text);
            result.totalCount = static_cast<int>(total);
            for (const Part &part : found)
                result.records << recordItem(part);
        } catch (const std::exception &) {
            // A failing search shows no list.
        }
        co_return result;
    };
}

} // namespace

InvoicePositionDialog::InvoicePositionDialog(AddInvoiceBloc &bloc, InvoiceServices services,
                                             std::optional<InvoicePosition> position, std::optional<int> index,
                                             QDialog *frame)
    : m_bloc(&bloc)
    , m_services(std::move(services))
    , m_position(std::move(position))
    , m_index(index)
    , m_frame(frame)
{
    setObjectName(QStringLiteral("invoicePositionDialog"));
    if (m_position)
        m_pieces = m_position->positionParts;
    chooseInitialTax();

    // The dialog frame scrolls the fields between the heading and "Speichern" where the screen is too low.
    QVBoxLayout *column = formDialogColumn(this, frame, QStringLiteral("Rechnungsposition"),
                                           QStringLiteral("Verwalten Sie die Rechnungsposition"));
    buildProductRow(column, this);
    buildProductBoxes(column, this);
    buildFreeSection(column, this);

    m_countSlot = new QVBoxLayout;
    column->addLayout(m_countSlot);
    buildCountField();
    m_count->setText(formatDecimal(m_position ? m_position->count : 1));

    column->addSpacing(10);
    auto *saveButton =
        new ContainerIconButton({.text = QStringLiteral("Speichern"),
                                 .tooltip = QStringLiteral("Die Position wird ") +
                                            (m_position ? QStringLiteral("bearbeitet") : QStringLiteral("hinzugefügt")),
                                 .saveIcon = true},
                                this);
    saveButton->setObjectName(QStringLiteral("savePositionButton"));
    connect(saveButton, &ContainerIconButton::clicked, this, [this] { QCoro::connect(save(), this, [] {}); });
    column->addWidget(saveButton, 0, Qt::AlignLeft);
    column->addStretch();

    // The wheel over the product suggestions scrolls them, never the form behind them.
    holdScrollingOverSuggestions(m_part);
    showProductState();
}

void InvoicePositionDialog::chooseInitialTax()
{
    const QList<Tax> taxes = positionDialogTaxes(m_services);
    const double givenRate = invoice_rules::taxRateOf(m_position ? m_position->tax : std::nullopt);
    if (!taxes.isEmpty()) {
        m_tax = taxes.first();
        if (m_position && m_position->tax) {
            for (const Tax &tax : taxes) {
                if (tax.taxRate == givenRate) {
                    m_tax = tax;
                    break;
                }
            }
        }
    }
    logger().info(QStringLiteral("Initial tax: ") + (m_tax ? percentText(m_tax->taxRate) : QStringLiteral("null")));
}

void InvoicePositionDialog::buildProductRow(QVBoxLayout *column, QWidget *content)
{
    auto *productRow = new QHBoxLayout;
    // A part or none: a text that names no part stays, unchosen.
    CustomTextField::Options options{.label = QStringLiteral("Produkt"),
                                     .allowNone = true,
                                     .holds = SuggestionInteraction::Holds::record,
                                     .suggestions = positionDialogParts(m_bloc->partRepository())};
    // The dialog holds what the field reports it took; a field passed through reports nothing.
    options.onFocusLost = [this](std::optional<SuggestionResult> result, int highlighted) {
        if (!result)
            return;
        if (highlighted >= 0 && highlighted < result->records.size())
            selectProduct(result->records.at(highlighted).value.value<Part>());
        else if (m_product)
            selectProduct(std::nullopt);
    };
    options.objectName = QStringLiteral("productField");
    m_part = makeField(options, content);
    m_productBadge = new QLabel(m_part);
    m_productBadge->setPixmap(kitPixmap(IconKind::inventory, themeColors().primary, 20));
    m_productBadge->setToolTip(QStringLiteral("Es ist ein\nProdukt ausgewählt"));
    m_part->setSuffix(m_productBadge);
    connect(m_part, &CustomTextField::changed, this, [this] {
        if (m_product)
            selectProduct(std::nullopt);
    });
    connect(m_part, &CustomTextField::selected, this, [this](std::optional<SuggestionItem> item) {
        selectProduct(item ? std::optional<Part>(item->value.value<Part>()) : std::nullopt);
        if (m_count)
            m_count->focusInput();
    });
    productRow->addWidget(m_part, 1);
    auto *drop = iconToolButton(kitIcon(IconKind::cancel, themeColors().error), QStringLiteral("dropProductButton"),
                                QStringLiteral("Produkt abwählen"), 24, content);
    connect(drop, &QToolButton::clicked, this, [this] {
        m_part->setText(QString());
        selectProduct(std::nullopt);
        m_name->focusInput();
    });
    productRow->addWidget(drop, 0, Qt::AlignBottom);
    column->addLayout(productRow);
}

void InvoicePositionDialog::buildProductBoxes(QVBoxLayout *column, QWidget *content)
{
    m_productBoxes = new QWidget(content);
    auto *boxes = new QHBoxLayout(m_productBoxes);
    boxes->setContentsMargins(0, 10, 0, 0);
    m_availableBox = priceBox(0, {.euro = false, .title = QStringLiteral("Verfügbar")}, m_productBoxes);
    m_availableBox->setObjectName(QStringLiteral("availableBox"));
    m_b2bBox = priceBox(0, {.title = QStringLiteral("B2B (Netto)")}, m_productBoxes);
    m_b2cBox = priceBox(0, {.title = QStringLiteral("B2C (Brutto)")}, m_productBoxes);
    boxes->addWidget(m_availableBox);
    boxes->addWidget(m_b2bBox);
    boxes->addWidget(m_b2cBox);
    boxes->addStretch();
    column->addWidget(m_productBoxes);
}

void InvoicePositionDialog::buildFreeSection(QVBoxLayout *column, QWidget *content)
{
    m_free = new QWidget(content);
    auto *free = new QVBoxLayout(m_free);
    free->setContentsMargins(0, 10, 0, 0);
    free->addWidget(formHeading(QStringLiteral("Alternativ: Ohne Produkt fortfahren"), 1.0, m_free));
    m_draft.load(m_position.value_or(InvoicePosition{}));
    m_table->add(free, {{.label = QStringLiteral("Bezeichnung"),
                         .objectName = QStringLiteral("positionNameField"),
                         .keep = &m_name,
                         .bind = m_draft.bindAlways(&InvoicePosition::name)},
                        {.label = QStringLiteral("Beschreibung"),
                         .objectName = QStringLiteral("positionDescriptionField"),
                         .keyboardType = CustomKeyboardType::multiline,
                         .bind = m_draft.bindAlways(&InvoicePosition::description)}});
    buildPriceFields(free);
    column->addWidget(m_free);
}

void InvoicePositionDialog::buildPriceFields(QVBoxLayout *layout)
{
    // The B2B and the B2C price of one kind side by side, labelled "B2B (<kind>)" and named
    // "b2b<Name>Field". The net B2B and the gross B2C price are the line's; the other two follow them
    // at the line's rate.
    const auto amount = [](const QString &label, const QString &name, CustomTextField **keep, FieldBinding bind) {
        return FieldRow{.label = label,
                        .objectName = name,
                        .keep = keep,
                        .keyboardType = CustomKeyboardType::decimal,
                        .bind = std::move(bind)};
    };
    const auto stored = [this](double InvoicePosition::*member) {
        return m_draft.bind([member](const InvoicePosition &line) { return formatDecimal(line.*member); },
                            [member](InvoicePosition &line, const QString &text) {
                                line.*member = parseGermanNumber(text).value_or(0);
                            });
    };
    const auto rateOf = [](const InvoicePosition &line) {
        return invoice_rules::taxRateOf(line.tax);
    };
    auto *net = new QHBoxLayout;
    m_table->add(net, {amount(QStringLiteral("B2B (Netto)"), QStringLiteral("b2bNetField"), &m_b2bNet,
                              stored(&InvoicePosition::priceB2bNet)),
                       amount(QStringLiteral("B2C (Netto)"), QStringLiteral("b2cNetField"), &m_b2cNet,
                              m_draft.show([rateOf](const InvoicePosition &line) {
                                  return formatDecimal(netOf(line.priceB2cGross, rateOf(line)));
                              }))});
    layout->addLayout(net);
    auto *gross = new QHBoxLayout;
    m_table->add(gross, {amount(QStringLiteral("B2B (Brutto)"), QStringLiteral("b2bGrossField"), &m_b2bGross,
                                m_draft.show([rateOf](const InvoicePosition &line) {
                                    return formatDecimal(grossOf(line.priceB2bNet, rateOf(line)));
                                })),
                         amount(QStringLiteral("B2C (Brutto)"), QStringLiteral("b2cGrossField"), &m_b2cGross,
                                stored(&InvoicePosition::priceB2cGross))});
    layout->addLayout(gross);
    connect(m_b2bNet, &CustomTextField::changed, this, [this] { convertPartner(m_b2bNet, m_b2bGross, true); });
    connect(m_b2cNet, &CustomTextField::changed, this, [this] { convertPartner(m_b2cNet, m_b2cGross, true); });
    connect(m_b2bGross, &CustomTextField::changed, this, [this] { convertPartner(m_b2bGross, m_b2bNet, false); });
    connect(m_b2cGross, &CustomTextField::changed, this, [this] { convertPartner(m_b2cGross, m_b2cNet, false); });

    auto *taxLabel = new QLabel(QStringLiteral("Steuersatz: "), m_free);
    layout->addWidget(taxLabel);
    m_taxChoice = new QComboBox(m_free);
    m_taxChoice->setObjectName(QStringLiteral("taxComboBox"));
    m_taxChoice->setPlaceholderText(QStringLiteral("Steuersatz auswählen"));
    const QList<Tax> taxes = positionDialogTaxes(m_services);
    for (const Tax &tax : taxes)
        m_taxChoice->addItem(percentText(tax.taxRate));
    m_taxChoice->setCurrentIndex(m_tax ? static_cast<int>(taxes.indexOf(*m_tax)) : -1);
    connect(m_taxChoice, &QComboBox::activated, this, [this, taxes](int chosen) {
        if (chosen >= 0 && chosen < taxes.size())
            m_tax = taxes.at(chosen);
    });
    layout->addWidget(m_taxChoice, 0, Qt::AlignLeft);
}

void InvoicePositionDialog::buildCountField()
{
    m_count = makeField({.label = QStringLiteral("Anzahl"),
                         .objectName = QStringLiteral("countField"),
                         .keyboardType = CustomKeyboardType::decimal,
                         .required = true,
                         .validator = [this]() -> std::optional<QString> {
                             const double count = parseGermanNumber(m_count->text()).value_or(1);
                             if (m_product && !m_product->service && count > m_product->availableCount)
                                 return QStringLiteral("Die verfügbare Anzahl ist zu klein");
                             return std::nullopt;
                         }},
                        this);
    // Our own filter, so that picking a product without fractions restricts typing to digits while a
    // count typed before stays as it is (and is checked against the stock as typed).
    if (auto *edit = qobject_cast<QLineEdit *>(m_count->inputWidget())) {
        m_countFilter = new PositionCountFilter(edit);
        edit->setValidator(m_countFilter);
    }
    m_countSlot->addWidget(m_count);
}

void InvoicePositionDialog::updateCountFilter()
{
    if (!m_countFilter)
        return;
    m_countFilter->digitsOnly = m_product && !m_product->useFractions;
    m_countFilter->separatorsKept = PositionCountFilter::separatorsIn(m_count->text());
}

double InvoicePositionDialog::rate() const
{
    return invoice_rules::taxRateOf(m_tax);
}

void InvoicePositionDialog::convertPartner(CustomTextField *changed, CustomTextField *partner, bool fromNet)
{
    const std::optional<double> value = parseGermanNumber(changed->text());
    if (!value)
        return;
    partner->setText(formatDecimal(fromNet ? grossOf(*value, rate()) : netOf(*value, rate())));
}

void InvoicePositionDialog::selectProduct(const std::optional<Part> &product)
{
    m_product = product;
    if (product && m_part->text() != product->toString())
        m_part->setText(product->toString());
    m_part->setSelectedValue(product ? std::optional(SuggestionItem{product->toString(), QVariant::fromValue(*product)})
                                     : std::nullopt);
    if (product) {
        // The product's values go into the free fields, where they stay when it is dropped again.
        InvoicePosition shown = m_draft.typed();
        shown.name = product->name;
        shown.description = product->description;
        shown.priceB2bNet = product->priceNettoB2B;
        shown.priceB2cGross = product->priceBruttoB2C;
        shown.tax = product->tax;
        m_draft.load(shown);
        m_tax = product->tax;
        const QList<Tax> taxes = positionDialogTaxes(m_services);
        m_taxChoice->setCurrentIndex(m_tax ? static_cast<int>(taxes.indexOf(*m_tax)) : -1);
    }
    updateCountFilter();
    showProductState();
}

void InvoicePositionDialog::showProductState()
{
    m_productBadge->setVisible(m_product.has_value());
    m_productBoxes->setVisible(m_product.has_value());
    m_free->setVisible(!m_product.has_value());
    if (m_product) {
        m_availableBox->setVisible(!m_product->service);
        m_availableBox->setAmount(m_product->availableCount);
        m_b2bBox->setAmount(m_product->priceNettoB2B);
        m_b2cBox->setAmount(m_product->priceBruttoB2C);
    }
}

QCoro::Task<void> InvoicePositionDialog::save()
{
    if (m_saving)
        co_return;
    if (!validateForm(this))
        co_return;
    QPointer<InvoicePositionDialog> self(this);
    double count = parseGermanNumber(m_count->text()).value_or(1);
    if (m_product && !m_product->service && count > m_product->availableCount)
        co_return;
    if (m_product && !m_product->useFractions) {
        count = std::floor(count);
        m_count->setText(QString::number(static_cast<qint64>(count)));
    }
    m_saving = true;
    const std::optional<QList<IndividualPart>> pieces = co_await collectPieces(count);
    if (!self)
        co_return;
    m_saving = false;
    if (!pieces || !m_bloc || m_bloc->isClosed() || !m_frame)
        co_return;
    m_pieces = *pieces;

    InvoicePosition line = m_draft.typed();
    if (m_product)
        line.name = m_product->name;
    line.partNumber = m_product ? std::optional<QString>(m_product->partNumber) : std::nullopt;
    line.count = count;
    line.tax = m_product ? m_product->tax : m_tax;
    line.invoicePositionIndex =
        m_position ? m_position->invoicePositionIndex : invoice_rules::nextPositionIndex(m_bloc->state().positions);
    line.positionParts = m_pieces;
    m_bloc->add(add_invoice::EditPosition{line, m_index});
    m_frame->accept();
}

QCoro::Task<std::optional<QList<IndividualPart>>> InvoicePositionDialog::collectPieces(double count)
{
    QList<IndividualPart> pieces;
    if (!m_product || (m_product->service && !m_product->useSerial) || !m_bloc)
        co_return pieces;
    QPointer<InvoicePositionDialog> self(this);
    const int units = static_cast<int>(std::floor(std::max(0.0, count)));
    const Part product = *m_product;
    const QStringList onOtherLines = invoice_rules::shortIdsOnLines(m_bloc->state().positions, m_index);
    if (product.useSerial) {
        for (int n = 1; n <= units; ++n) {
            std::optional<IndividualPart> preset;
            if (n - 1 < m_pieces.size())
                preset = m_pieces.at(n - 1);
            QStringList taken = onOtherLines;
            for (const IndividualPart &piece : pieces)
                taken << piece.shortId;
            const std::optional<IndividualPart> piece =
                co_await showInvoicePositionSerialDialog(this, *m_bloc, m_services, product, n, preset, taken);
            if (!self || !m_frame || !m_bloc)
                co_return std::nullopt;
            if (piece)
                pieces << *piece;
        }
        if (pieces.size() < units)
            co_return std::nullopt;
        co_return pieces;
    }
    if (units == 0)
        co_return pieces;
    // One request for all units, asking for as many more as other lines of this invoice already sell.
    const std::shared_ptr<PartRepository> parts = m_bloc->partRepository();
    QString failure;
    try {
        IndividualPartQuery query;
        query.count = units + static_cast<int>(onOtherLines.size());
        const std::optional<QString> partNumber = product.partNumber;
        const std::optional<bool> used = false;
        const auto [total, free] = co_await parts->listIndividualParts(partNumber, used, query);
        Q_UNUSED(total);
        for (const IndividualPart &piece : free) {
            if (pieces.size() < units && !onOtherLines.contains(piece.shortId))
                pieces << piece;
        }
        if (pieces.size() < units)
            failure = QStringLiteral("nur ") + QString::number(pieces.size()) + QStringLiteral(" von ") +
                      QString::number(units) + QStringLiteral(" frei");
    } catch (const std::exception &error) {
        failure = shownErrorText(error);
    }
    if (!self || !m_frame)
        co_return std::nullopt;
    if (!failure.isEmpty()) {
        generateCustomFlushBar(this,
                               QStringLiteral("Es sind keine oder nicht genug verfügbaren Teile für das ausgewählte "
                                              "Produkt vorhanden (") +
                                   failure + u')',
                               QStringLiteral("Fehler"), true)
            ->show();
        co_return std::nullopt;
    }
    co_return pieces;
}

QCoro::Task<bool> showInvoicePositionDialog(QWidget *context, AddInvoiceBloc &bloc, InvoiceServices services,
                                            std::optional<InvoicePosition> position, std::optional<int> index)
{
    auto *dialog = new CustomDialog(new QWidget, context ? context->window() : nullptr);
    auto *body = new InvoicePositionDialog(bloc, services, std::move(position), index, dialog);
    // The frame owns the body it was given; the real body goes in its place.
    auto *holder = dialog->body();
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(body);
    const QSize limits = dialogConstraits(context);
    holder->setMaximumWidth(limits.width());
    holder->setMinimumWidth(std::min(limits.width(), 700));
    dialog->setObjectName(QStringLiteral("invoicePositionDialog"));
    const int result = co_await services.dialogs->showDialog(dialog);
    co_return result == QDialog::Accepted;
}

QCoro::Task<std::optional<IndividualPart>> showInvoicePositionSerialDialog(QWidget *context, AddInvoiceBloc &bloc,
                                                                           InvoiceServices services, Part product,
                                                                           int n, std::optional<IndividualPart> preset,
                                                                           QStringList taken)
{
    const auto [body, dialog, column] =
        makeFormDialog(context, QStringLiteral("invoicePositionSerialDialog"), QStringLiteral("ID"),
                       QStringLiteral("Geben Sie die individuelle ID des ") + QString::number(n) +
                           QStringLiteral(". ") + QStringLiteral("Produkts mit der Artikelnummer ") +
                           product.partNumber + QStringLiteral(" ein,\nwelches Sie verkaufen möchten."));
    body->setMaximumWidth(dialogConstraits(context).width() - 100);
    CustomTextField *field =
        makeField({.label = QStringLiteral("Produkt-ID"), .objectName = QStringLiteral("serialField")}, body);
    field->setText(preset ? preset->shortId : QString());
    column->addWidget(field);
    auto *failed = new QLabel(body);
    failed->setObjectName(QStringLiteral("serialFailedLabel"));
    failed->setWordWrap(true);
    failed->setStyleSheet(QStringLiteral("color: %1;").arg(themeColors().error.name()));
    failed->hide();
    column->addWidget(failed);
    auto *add = new ContainerIconButton(
        {.text = QStringLiteral("Hinzufügen"), .tooltip = QStringLiteral("Die individuelle ID\nwird hinzugefügt")},
        body);
    add->setObjectName(QStringLiteral("addSerialButton"));
    column->addWidget(add, 0, Qt::AlignLeft);

    auto accepted = std::make_shared<std::optional<IndividualPart>>();
    QPointer<QDialog> open(dialog);
    QPointer<AddInvoiceBloc> holder(&bloc);
    const QString partNumber = product.partNumber;
    const auto check = [open, holder, field, failed, partNumber, taken, accepted, add]() -> QCoro::Task<void> {
        const QString shortId = field->text();
        if (taken.contains(shortId)) {
            failed->setText(QStringLiteral("Die individuelle ID ") + shortId +
                            QStringLiteral(" ist auf dieser Rechnung bereits vergeben"));
            failed->show();
            co_return;
        }
        if (!holder)
            co_return;
        add->setBusy(true);
        const std::optional<IndividualPart> piece =
            co_await holder->partRepository()->validateIndividualPartId(partNumber, shortId);
        if (!open)
            co_return;
        add->setBusy(false);
        if (!piece) {
            failed->setText(QStringLiteral("Die eingegebene individuelle ID konnte nicht gefunden werden\noder passt "
                                           "nicht zu dem Produkt mit der Artikelnummer ") +
                            partNumber);
            failed->show();
            co_return;
        }
        *accepted = piece;
        open->accept();
    };
    QObject::connect(add, &ContainerIconButton::clicked, body,
                     [check, body = body] { QCoro::connect(check(), body, [] {}); });
    QObject::connect(field, &CustomTextField::submitted, body,
                     [check, body = body] { QCoro::connect(check(), body, [] {}); });

    co_await services.dialogs->showDialog(dialog);
    co_return *accepted;
}

} // namespace invoices
