/*
 * Shows one product form in two modes: position mode enters a line of an order or delivery, editor
 * mode changes an existing product. The constructor builds the fields, fills them from the setup,
 * then applies the lock and the switches. Bound texts live in m_draft, while devices, switch
 * values and the chosen product are members that the widgets mirror. submit() checks the input,
 * joins both into a ProductDialogResult and calls onSubmit. The two functions at the end wrap the
 * form in a dialog, forward the result to a bloc as an event and answer whether the dialog was
 * accepted.
 */
#include "features/parts/dialogs/product_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/container_icon_button.h"
#include "components/custom_dialog.h"
#include "components/dialog_service.h"
#include "components/editor_page.h"
#include "components/flush_bar.h"
#include "components/form_fields.h"
#include "components/form_heading.h"
#include "components/icons.h"
#include "components/theme.h"
#include "core/utils/german_number.h"
#include "core/utils/percent_text.h"
#include "device_repository/device_repository.h"
#include "features/parts/blocs/add_part_bloc.h"
#include "features/parts/blocs/part_details_bloc.h"
#include "navigation/entry_points.h"
#include "part_repository/part_repository.h"

namespace parts {

namespace {

QLabel *productDialogRed(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    setTextColor(label, themeColors().error);
    return label;
}

// Empty text and text that parseGermanAmount() cannot read both count as 0, so no error is raised
// here.
double productDialogAmount(const QString &text)
{
    return text.trimmed().isEmpty() ? 0 : parseGermanAmount(text).value_or(0);
}

} // namespace

// The order matters: the build steps look up the layout through form->layout(), fill() writes into
// widgets of all three steps, and applyLock() depends on the product that fill() may have marked
// as chosen.
ProductDialogBody::ProductDialogBody(Setup setup, QWidget *parent)
    : QWidget(parent)
    , m_setup(std::move(setup))
{
    const bool editor = m_setup.mode == Mode::editor;
    setObjectName(editor ? QStringLiteral("editPartDialog") : QStringLiteral("partInfoDialog"));
    // One column: the heading first, the submit button last. Where the screen is too low, the dialog
    // frame scrolls the fields between them and keeps both in view.
    QWidget *form = this;
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(30, 20, 30, 30);

    auto *header = new QHBoxLayout();
    auto *titles = new QVBoxLayout();
    QLabel *title = formHeading(editor ? QStringLiteral("Produkt bearbeiten") : QStringLiteral("Produkt hinzufügen"),
                                HeadingLook{.scale = 1.5, .objectName = QStringLiteral("dialogTitleLabel")}, form);
    titles->addWidget(title);
    titles->addWidget(formExplanation(editor ? QStringLiteral("Bearbeiten Sie ein bestehendes Produkt")
                                             : QStringLiteral("Fügen Sie der Bestellung / dem Lieferschein ein "
                                                              "Produkt hinzu"),
                                      form));
    header->addLayout(titles, 1);
    auto *close =
        iconToolButton(kitIcon(IconKind::cancel, themeColors().onSurface), QStringLiteral("closeButton"), {}, 26, form);
    // The cross only asks to be closed; the functions that show the dialog connect the signal to
    // its rejection.
    connect(close, &QToolButton::clicked, this, &ProductDialogBody::closeRequested);
    // The icon is drawn in a fixed colour, so it has to be drawn again after a theme change.
    // Naming the button as context ends the connection with it.
    connect(&Theme::instance(), &Theme::changed, close,
            [close] { close->setIcon(kitIcon(IconKind::cancel, themeColors().onSurface)); });
    header->addWidget(close, 0, Qt::AlignTop);
    layout->addLayout(header);

    buildNameField(form);
    buildProductFields(form);
    buildTaxAndSwitches(form);

    layout->addSpacing(20);
    auto *submitButton = new ContainerIconButton(
        editor ? ContainerIconButton::Options{.text = QStringLiteral("Produkt"),
                                              .tooltip = QStringLiteral("Das Produkt wird bearbeitet"),
                                              .saveIcon = true,
                                              .saveSuffix = true}
               : ContainerIconButton::Options{.text = QStringLiteral("Hinzufügen"),
                                              .tooltip = QStringLiteral("Das Produkt wird\nder Bestellung / dem "
                                                                        "Lieferschein\nhinzugefügt")},
        form);
    submitButton->setObjectName(editor ? QStringLiteral("saveButton") : QStringLiteral("addButton"));
    connect(submitButton, &ContainerIconButton::clicked, this, [this] { submit(); });
    layout->addWidget(submitButton, 0, Qt::AlignHCenter);

    // While the pointer is over a suggestion list, the wheel scrolls the list and not the dialog.
    for (CustomTextField *field : {m_name, m_deviceSearch})
        holdScrollingOverSuggestions(field);

    // fill() dereferences the source in editor mode, hence the check; without a source the fields
    // stay empty.
    if (editor) {
        if (m_setup.source)
            fill(m_setup.source);
    } else {
        // A position is filled from itself; it always has a number, so its product counts as chosen.
        fill(std::nullopt);
    }
    // After fill(), because the lock follows m_chosen, which fill() sets.
    applyLock();
    syncSwitches();
    setMinimumWidth(560);
    // Delayed until the event loop runs again, when the constructor has returned and the form can
    // be put on screen. With m_name as context the call is dropped if the field is gone by then.
    if (!editor)
        QTimer::singleShot(0, m_name, [name = m_name] { name->focusInput(); });
}

// In the editor this is a plain text field. In position mode with a part repository it is also a
// product search: picking a suggestion fills the form, and typing on turns the entry back into a
// new product.
void ProductDialogBody::buildNameField(QWidget *form)
{
    const bool editor = m_setup.mode == Mode::editor;
    auto *layout = static_cast<QVBoxLayout *>(form->layout());
    FieldRow nameOptions{.label = QStringLiteral("Produktbezeichnung"),
                         .noun = {.gender = GermanNoun::Gender::feminine},
                         .objectName = QStringLiteral("nameField"),
                         .keep = &m_name,
                         .required = true,
                         .bind = m_draft.bind(&Part::name)};
    nameOptions.allowFreeText = true; // a new product is typed, not chosen
    if (!editor && m_setup.parts) {
        nameOptions.allowNone = true;
        nameOptions.suggestions = [parts = m_setup.parts, this](QString text) -> QCoro::Task<SuggestionResult> {
            // The dialog may be closed while the query runs. What follows the wait reaches the
            // form only through this pointer, which is null once the form is destroyed.
            QPointer<ProductDialogBody> self(this);
            PartQuery query;
            query.noService = true;
            const auto [count, page] = co_await parts->queryParts(text, query);
            SuggestionResult result;
            result.totalCount = int(count);
            // The chosen product leads the list as long as the field still shows the text searched
            // for. The loop below skips its number, so it does not appear twice when the page
            // contains it too.
            if (self && self->m_chosen && text == self->m_name->text())
                result.records.append({self->m_chosen->toString(), QVariant::fromValue(*self->m_chosen)});
            for (const Part &part : page) {
                if (self && self->m_chosen && part.partNumber == self->m_chosen->partNumber)
                    continue;
                result.records.append({part.toString(), QVariant::fromValue(part)});
            }
            co_return result;
        };
        // Leaving the field settles what the text means. A highlighted row is taken as if it had
        // been selected; with suggestions but no highlighted row the text names a new product;
        // without suggestions nothing changes.
        nameOptions.onFocusLost = [this](std::optional<SuggestionResult> result, int highlighted) {
            if (!result || result->records.isEmpty())
                return;
            if (highlighted >= 0 && highlighted < result->records.size()) {
                chooseProduct(result->records.at(highlighted).value.value<Part>());
            } else {
                // The devices came with the earlier product or choice, so they go as well. The
                // other filled texts stay and can be edited again.
                m_chosen.reset();
                m_devices.clear();
                m_deviceSearch->setChips({});
                applyLock();
            }
        };
    }
    m_table->add(layout, {nameOptions});
    // m_name is set by the table through `keep`, so the badge can be made only after the row was
    // added.
    m_chosenBadge = new QLabel(m_name);
    m_chosenBadge->setObjectName(QStringLiteral("chosenProductBadge"));
    m_chosenBadge->setPixmap(kitPixmap(IconKind::inventory, themeColors().primary, 20, devicePixelRatioF()));
    m_chosenBadge->setToolTip(QStringLiteral("Es ist ein bestehendes\nProdukt ausgewählt"));
    m_name->setSuffix(m_chosenBadge);
    if (!editor) {
        // The row for no choice carries no Part and ends in chooseProduct(std::nullopt).
        connect(m_name, &CustomTextField::selected, this, [this](std::optional<SuggestionItem> item) {
            if (item && item->value.canConvert<Part>())
                chooseProduct(item->value.value<Part>());
            else
                chooseProduct(std::nullopt);
        });
        connect(m_name, &CustomTextField::changed, this, [this] {
            // Typing makes it a new product: the filled values stay, the locked fields open.
            if (m_chosen) {
                m_chosen.reset();
                applyLock();
            }
        });
    }
}

// Quality, colour, storage, warning level and count sit in a container of their own, because
// syncSwitches() hides them together for a service. Number, description, devices and prices stay
// visible.
void ProductDialogBody::buildProductFields(QWidget *form)
{
    const bool editor = m_setup.mode == Mode::editor;
    auto *layout = static_cast<QVBoxLayout *>(form->layout());
    m_table->add(layout, {{.label = QStringLiteral("Produktnummer"),
                           .objectName = QStringLiteral("numberField"),
                           .keep = &m_number,
                           .description = QStringLiteral("Lassen Sie das Feld leer, um eine SKU generieren zu lassen"),
                           .bind = m_draft.bind(&Part::partNumber)},
                          {.label = QStringLiteral("Produktbeschreibung"),
                           .objectName = QStringLiteral("descriptionField"),
                           .keep = &m_description,
                           .keyboardType = CustomKeyboardType::multiline,
                           .minHeight = 80,
                           .maxLength = 1000,
                           .bind = m_draft.bind(&Part::description)}});

    // The devices are chosen as chips, not typed: the search is no text of the product's.
    FieldRow deviceOptions{.label = QStringLiteral("Geräte"),
                           .noun = {.gender = GermanNoun::Gender::neuter, .singular = QStringLiteral("Gerät")},
                           .objectName = QStringLiteral("devicesField"),
                           .keep = &m_deviceSearch};
    deviceOptions.fillOnSelect = false;
    deviceOptions.multiSelect = true;
    // Without a device repository the field offers neither suggestions nor the creation of a
    // device.
    if (m_setup.devicesRepository) {
        deviceOptions.suggestions = recordSuggestions<Device>(
            [devices = m_setup.devicesRepository](const QString &text) { return devices->queryDevices(text, 0); });
        deviceOptions.onCreate = [this] {
            createDevice();
        };
    }
    // Leftover search text is removed on leaving, as it would look like a chosen device.
    deviceOptions.onFocusLost = [this](std::optional<SuggestionResult>, int) {
        m_deviceSearch->setText(QString());
    };
    makeField(deviceOptions, form);
    // Selecting a device that is already a chip removes it again, see toggleDevice().
    connect(m_deviceSearch, &CustomTextField::selected, this, [this](std::optional<SuggestionItem> item) {
        if (item && item->value.canConvert<Device>())
            toggleDevice(item->value.value<Device>());
    });
    layout->addWidget(m_deviceSearch);

    m_productOnly = new QWidget(form);
    auto *productLayout = new QVBoxLayout(m_productOnly);
    productLayout->setContentsMargins(0, 0, 0, 0);
    // price and takePrice build the reading and writing half of a binding for one double member of
    // Part, so both sales prices share the same conversion. Unreadable text is written as 0.
    const auto price = [](double Part::*member) {
        return [member](const Part &part) {
            return formatDecimal(part.*member);
        };
    };
    const auto takePrice = [](double Part::*member) {
        return [member](Part &part, const QString &text) {
            part.*member = productDialogAmount(text);
        };
    };
    m_table->add(productLayout,
                 {{.label = QStringLiteral("Qualität"),
                   .objectName = QStringLiteral("qualityField"),
                   .keep = &m_quality,
                   .bind = m_draft.bind(&Part::quality)},
                  {.label = QStringLiteral("Farbe"),
                   .objectName = QStringLiteral("colourField"),
                   .keep = &m_colour,
                   .bind = m_draft.bindAlways(&Part::color)},
                  {.label = QStringLiteral("Lagerfach"),
                   .objectName = QStringLiteral("storageField"),
                   .keep = &m_storage,
                   .bind = m_draft.bind(&Part::storage)},
                  {.label = QStringLiteral("Warnen bei"),
                   .objectName = QStringLiteral("warnField"),
                   .keep = &m_warn,
                   .keyboardType = CustomKeyboardType::integer,
                   .description = QStringLiteral("Sinkt die Anzahl verfügbarer Produkte unter dieses Level, wird "
                                                 "eine Warnung angezeigt"),
                   .bind = m_draft.bind(&Part::warnAt)}});
    // Count and purchase price belong to the position and not to the Part, so they have no
    // binding; fill() and submit() handle them by hand. The editor does not create them, which is
    // why both methods test the pointers first.
    if (!editor) {
        m_table->add(productLayout,
                     {{.label = QStringLiteral("Anzahl"),
                       .objectName = QStringLiteral("countField"),
                       .keep = &m_count,
                       .keyboardType = CustomKeyboardType::integer,
                       .required = true,
                       .description = QStringLiteral("Anzahl dieses Produkts in der Bestellung / Lieferung")}});
    }
    layout->addWidget(m_productOnly);

    if (!editor) {
        m_table->add(layout, {{.label = QStringLiteral("Einkaufspreis"),
                               .objectName = QStringLiteral("purchasePriceField"),
                               .keep = &m_purchase,
                               .keyboardType = CustomKeyboardType::decimal,
                               .amount = true}});
    }
    auto *prices = new QHBoxLayout();
    m_table->add(prices, {{.label = QStringLiteral("Preis B2B (Netto)"),
                           .objectName = QStringLiteral("b2bPriceField"),
                           .keyboardType = CustomKeyboardType::decimal,
                           .amount = true,
                           .bind = m_draft.bind(price(&Part::priceNettoB2B), takePrice(&Part::priceNettoB2B))},
                          {.label = QStringLiteral("Preis B2C (Brutto)"),
                           .objectName = QStringLiteral("b2cPriceField"),
                           .keyboardType = CustomKeyboardType::decimal,
                           .amount = true,
                           .bind = m_draft.bind(price(&Part::priceBruttoB2C), takePrice(&Part::priceBruttoB2C))}});
    // Index 1 lies behind the first price, so the gap can be inserted only after the row has been
    // filled.
    prices->insertSpacing(1, 20);
    layout->addLayout(prices);
}

// The tax box and the switches are not part of the field table: chosenTax() reads the box, and the
// switches write to members through setSwitch().
void ProductDialogBody::buildTaxAndSwitches(QWidget *form)
{
    const bool editor = m_setup.mode == Mode::editor;
    auto *layout = static_cast<QVBoxLayout *>(form->layout());
    layout->addSpacing(15);
    auto *taxLabel =
        new QLabel(QStringLiteral("Steuersatz:<span style='color:%1'> *</span>").arg(themeColors().error.name()), form);
    taxLabel->setTextFormat(Qt::RichText);
    layout->addWidget(taxLabel);
    layout->addWidget(formExplanation(
        QStringLiteral(
            "Legen Sie mögliche Steuersätze unter\nEinstellungen > Allgemeine Einstellungen > Steuersätze an"),
        form));
    m_tax = new QComboBox(form);
    m_tax->setObjectName(QStringLiteral("taxComboBox"));
    m_tax->setPlaceholderText(QStringLiteral("Steuersatz"));
    // This row exists in the editor only and shifts the rates down by one. With two rates the
    // editor has rows 0 to 2, where rows 1 and 2 carry the data 0 and 1. The row itself carries an
    // invalid value, which chosenTax() reads as no tax.
    if (editor)
        m_tax->addItem(QStringLiteral("Kein Steuersatz"), QVariant());
    // The data is the index into m_setup.taxes, so reading the choice does not depend on the extra
    // row.
    for (int i = 0; i < m_setup.taxes.size(); ++i)
        m_tax->addItem(percentText(m_setup.taxes.at(i).taxRate), i);
    // Nothing is selected until fill() picks a row.
    m_tax->setCurrentIndex(-1);
    layout->addWidget(m_tax);

    layout->addSpacing(15);
    m_serviceBox = new QCheckBox(QStringLiteral("Dienstleistung"), form);
    m_serviceBox->setObjectName(QStringLiteral("serviceSwitch"));
    layout->addWidget(m_serviceBox);
    m_serialBox = new QCheckBox(QStringLiteral("Seriennummer nutzen"), form);
    m_serialBox->setObjectName(QStringLiteral("serialSwitch"));
    layout->addWidget(m_serialBox);
    layout->addWidget(formExplanation(QStringLiteral("Jedem Teil wird eine individuelle Seriennummer zugeordnet,\nmit "
                                                     "der das Teil später genau verfolgt werden kann"),
                                      form));
    m_serialWarning = productDialogRed(editor ? QStringLiteral("Kann nach dem Speichern nicht mehr aktiviert werden!")
                                              : QStringLiteral("Kann nach dem Anlegen nicht mehr aktiviert werden!"),
                                       form);
    m_serialWarning->setObjectName(QStringLiteral("serialWarningLabel"));
    layout->addWidget(m_serialWarning);
    m_fractionsBox = new QCheckBox(QStringLiteral("Anteilige Stückzahlen"), form);
    m_fractionsBox->setObjectName(QStringLiteral("fractionsSwitch"));
    layout->addWidget(m_fractionsBox);
    layout->addWidget(formExplanation(QStringLiteral("Nur verfügbar, wenn das Produkt eine Dienstleistung ist"), form));
    // clicked is emitted for user actions but not for setChecked(), so syncSwitches() does not
    // lead back into setSwitch().
    connect(m_serviceBox, &QCheckBox::clicked, this, [this](bool value) { setSwitch(serviceSwitch, value); });
    connect(m_serialBox, &QCheckBox::clicked, this, [this](bool value) { setSwitch(serialSwitch, value); });
    connect(m_fractionsBox, &QCheckBox::clicked, this, [this](bool value) { setSwitch(fractionsSwitch, value); });
}

// Returns nothing when no row is selected, when the row for no tax is selected, or when the index
// lies outside the list. submit() refuses all three alike.
std::optional<Tax> ProductDialogBody::chosenTax() const
{
    const QVariant data = m_tax->currentData();
    if (m_tax->currentIndex() < 0 || !data.isValid())
        return std::nullopt;
    const int index = data.toInt();
    if (index < 0 || index >= m_setup.taxes.size())
        return std::nullopt;
    return m_setup.taxes.at(index);
}

// Editor mode ignores the argument and reads the setup's source, which must be set. Position mode
// takes the given product, else the position being edited, else it only preselects the first tax
// rate. Callers have to run applyLock() afterwards.
void ProductDialogBody::fill(const std::optional<Part> &product)
{
    const bool editor = m_setup.mode == Mode::editor;
    if (editor) {
        const Part &source = *m_setup.source;
        m_draft.load(source);
        // Devices given in the setup win over those stored in the product, even if the given list
        // is empty.
        m_devices = m_setup.devices.value_or(source.devices);
        m_service = source.service;
        m_fractions = source.useFractions;
        m_serial = source.useSerial;
        // Rate i stands in row i + 1: a match at taxes[1] selects row 2. Index 0 therefore also
        // means that nothing has been found yet.
        int index = 0; // "Kein Steuersatz"
        for (int i = 0; i < m_setup.taxes.size(); ++i) {
            if (source.tax && m_setup.taxes.at(i) == *source.tax)
                index = i + 1;
        }
        // If no equal tax record exists, one with the same rate is accepted. qFuzzyCompare() is
        // unsuitable for values at zero, so 1 is added to both sides: two rates of 0 are compared
        // as 1 and 1. Without any match the row for no tax stays selected, and submit() asks for a
        // choice.
        if (source.tax && index == 0) {
            for (int i = 0; i < m_setup.taxes.size(); ++i)
                if (qFuzzyCompare(m_setup.taxes.at(i).taxRate + 1, source.tax->taxRate + 1))
                    index = i + 1;
        }
        m_tax->setCurrentIndex(index);
        m_deviceSearch->setChips([this] {
            QList<SuggestionItem> chips;
            for (const Device &device : m_devices)
                chips << recordItem(device);
            return chips;
        }());
        return;
    }

    // True when the form is filled from the position being edited, false when a product was picked
    // from the suggestions.
    const bool position = !product && m_setup.source;
    if (!product && !position) {
        m_tax->setCurrentIndex(m_setup.taxes.isEmpty() ? -1 : 0);
        return;
    }
    const Part source = product ? *product : *m_setup.source;
    int count = 1;
    // An edited position brings its own count and devices. A picked product keeps the count
    // already typed: 5 stays 5, while an empty or unreadable count becomes 1.
    if (position) {
        count = m_setup.count.value_or(1);
        m_devices = m_setup.devices.value_or(source.devices);
    } else {
        bool ok = false;
        const int typed = m_count ? m_count->text().toInt(&ok) : 1;
        count = ok ? typed : 1;
        m_devices = source.devices;
    }
    m_draft.load(source);
    if (m_count)
        m_count->setText(QString::number(count));
    // Filled only from an edited position; after picking a product, a purchase price already typed
    // stays.
    if (position && m_purchase)
        m_purchase->setText(formatDecimal(m_setup.purchasePrice.value_or(0)));
    m_service = source.service;
    m_fractions = source.useFractions;
    m_serial = source.useSerial;
    int taxIndex = m_setup.taxes.isEmpty() ? -1 : 0;
    if (source.tax) {
        // An equal record wins over one that merely has the same rate. If taxes[0] shares the rate
        // and taxes[1] is the equal record, the loop first takes 0 and then replaces it with 1. A
        // match by rate counts only while nothing has been found.
        taxIndex = -1;
        for (int i = 0; i < m_setup.taxes.size(); ++i)
            if (m_setup.taxes.at(i) == *source.tax ||
                (taxIndex < 0 && qFuzzyCompare(m_setup.taxes.at(i).taxRate + 1, source.tax->taxRate + 1)))
                taxIndex = i;
        // Unlike the editor, a position falls back to the first rate when nothing matches.
        if (taxIndex < 0 && !m_setup.taxes.isEmpty())
            taxIndex = 0;
    }
    m_tax->setCurrentIndex(taxIndex);
    QList<SuggestionItem> chips;
    for (const Device &device : m_devices)
        chips << recordItem(device);
    m_deviceSearch->setChips(chips);
    // Set after the texts have been written, so a change signal raised by filling cannot undo the
    // choice. A product without a number is not marked and its fields stay open.
    if (!source.partNumber.isEmpty())
        m_chosen = source;
    syncSwitches();
}

// Called for a selected suggestion, for the row highlighted on leaving the name field, and with no
// product for the empty choice.
void ProductDialogBody::chooseProduct(const std::optional<Part> &product)
{
    if (product) {
        // Cleared first, so that a product without a number does not inherit the mark of the one
        // chosen before.
        m_chosen.reset();
        fill(product);
        applyLock();
        m_number->focusInput(Qt::TabFocusReason);
        return;
    }
    // The empty-choice row: a new position starts over with the shop's first rate, a position is
    // filled from itself again.
    m_chosen.reset();
    m_name->setText(QString());
    if (m_setup.source) {
        fill(std::nullopt);
    } else {
        m_tax->setCurrentIndex(m_setup.taxes.isEmpty() ? -1 : 0);
    }
    applyLock();
}

// A chosen product already exists, so its own data is closed to changes here. Name, count,
// purchase price, sales prices and tax stay open, as they may differ for the position. The editor
// is never locked.
void ProductDialogBody::applyLock()
{
    const bool locked = m_setup.mode == Mode::position && m_chosen.has_value();
    m_chosenBadge->setVisible(locked);
    for (CustomTextField *field : {m_number, m_description, m_deviceSearch, m_quality, m_colour, m_storage, m_warn})
        field->setFieldEnabled(!locked);
    m_serviceBox->setEnabled(!locked);
    m_serialBox->setEnabled(!locked);
    m_fractionsBox->setEnabled(!locked);
}

// Keeps the three values consistent: serial numbers exclude a service, and fractions require one.
// A refused click changes no value, but the final syncSwitches() sets the box back to what the
// members say.
void ProductDialogBody::setSwitch(int which, bool value)
{
    const bool locked = m_setup.mode == Mode::position && m_chosen.has_value();
    // In the editor serial numbers cannot be switched on for a product stored without them. If the
    // source has them, they may be switched off and on again before saving.
    const bool serialRefused =
        m_setup.mode == Mode::editor && which == serialSwitch && value && m_setup.source && !m_setup.source->useSerial;
    if (!locked && !serialRefused) {
        switch (which) {
        case serviceSwitch:
            m_service = value;
            // Switching the service off takes the fractions with it; switching it on leaves them
            // as they are.
            m_fractions = value ? m_fractions : false;
            m_serial = false;
            break;
        case serialSwitch:
            m_service = false;
            m_fractions = false;
            m_serial = value;
            break;
        case fractionsSwitch:
            // Set for both directions: turning fractions on makes the product a service, and
            // turning them off leaves it one. With serial numbers on, a click on fractions gives
            // service on, fractions on, serial off.
            m_service = true;
            m_fractions = value;
            m_serial = false;
            break;
        default:
            break;
        }
    }
    syncSwitches();
}

// The members hold the truth and the boxes only display it. The signals are blocked so that
// setting the boxes cannot trigger anything listening to them. The visibility of the warning and
// of the product-only fields follows from the same values.
void ProductDialogBody::syncSwitches()
{
    const QSignalBlocker a(m_serviceBox);
    const QSignalBlocker b(m_serialBox);
    const QSignalBlocker c(m_fractionsBox);
    m_serviceBox->setChecked(m_service);
    m_serialBox->setChecked(m_serial);
    m_fractionsBox->setChecked(m_fractions);
    m_serialWarning->setVisible(!m_serial);
    m_productOnly->setVisible(!m_service);
}

// Adds the device, or removes it if it is already in m_devices. The chips are rebuilt from that
// list each time, so list and display cannot drift apart. With a chosen product the call has no
// effect.
void ProductDialogBody::toggleDevice(const Device &device)
{
    if (m_setup.mode == Mode::position && m_chosen)
        return;
    const qsizetype at = m_devices.indexOf(device);
    if (at >= 0)
        m_devices.removeAt(at);
    else
        m_devices.append(device);
    m_deviceSearch->setText(QString());
    QList<SuggestionItem> chips;
    for (const Device &chosen : m_devices)
        chips << recordItem(chosen);
    m_deviceSearch->setChips(chips);
}

QCoro::Task<void> ProductDialogBody::createDevice()
{
    // The form can be closed while the device editor is open, so members are used after the wait
    // only if this pointer is still set.
    QPointer<ProductDialogBody> self(this);
    DeviceRouteRequest request;
    request.devices = m_setup.devicesRepository;
    request.closeOnSave = true;
    const std::optional<Device> created = co_await navigation::createDeviceThroughEditor(this, std::move(request));
    if (!self)
        co_return;
    // The check is needed because toggleDevice() would remove a device that is already in the
    // list. If no device was created, only the search field is cleared and focused.
    if (created && !self->m_devices.contains(*created))
        self->toggleDevice(*created);
    self->m_deviceSearch->setText(QString());
    self->m_deviceSearch->focusInput();
}

void ProductDialogBody::showError(const QString &message)
{
    generateCustomFlushBar(this, message, QStringLiteral("Fehler"), true)->show();
}

// Returns false if a check failed and nothing was handed over. The field table is checked first
// and the tax separately, since the box does not belong to the table.
bool ProductDialogBody::submit()
{
    // Hidden fields keep their texts but are not asked for.
    if (!m_table->validate(this))
        return false;
    const std::optional<Tax> tax = chosenTax();
    if (!tax) {
        showError(QStringLiteral("Es muss ein Steuersatz für das Produkt ausgewählt werden"));
        return false;
    }
    Part part = m_draft.typed();
    // From here on the values without a text field are added to what m_draft collected.
    part.devices = m_devices;
    part.tax = tax;
    part.service = m_service;
    part.useFractions = m_fractions;
    part.useSerial = m_serial;
    // The form does not show these values. When an existing product is edited,
    // PartDetailsBloc::prepareRecord() puts the stored favourite and hidden marks back.
    part.favorite = false;
    part.hidden = false;
    part.availableCount = 0;
    part.partStatus = PartAvailabilityStatus::available;

    ProductDialogResult result;
    result.part = part;
    result.devices = m_devices;
    // An unreadable count becomes 1. For a service the field is hidden, but its text is still
    // read.
    if (m_count) {
        bool ok = false;
        const int count = m_count->text().toInt(&ok);
        result.count = ok ? count : 1;
    }
    if (m_purchase)
        result.purchasePrice = productDialogAmount(m_purchase->text());
    // Comes last, because the callback closes the dialog; no member is used after it.
    if (onSubmit)
        onSubmit(result);
    return true;
}

// Without an index, or with one outside the list, the form starts as a new position. The answer is
// true only if the dialog was accepted, so closing it with the cross gives false.
QCoro::Task<bool> showPartInfoDialog(QWidget *from, AddPartBloc &bloc, std::optional<int> index, QList<Tax> taxes,
                                     std::shared_ptr<DialogService> dialogs)
{
    ProductDialogBody::Setup setup;
    setup.mode = ProductDialogBody::Mode::position;
    setup.taxes = std::move(taxes);
    setup.parts = bloc.partRepository();
    setup.devicesRepository = bloc.deviceRepository();
    setup.dialogs = dialogs;
    const AddPartState &state = bloc.state();
    if (index && *index >= 0 && *index < state.positionCount()) {
        // The four lists run in parallel: the same index gives product, count, purchase price and
        // devices of one position.
        setup.source = state.parts->at(*index);
        setup.count = state.partsCount->at(*index);
        setup.purchasePrice = state.purchasePrices->at(*index);
        setup.devices = state.devices->at(*index);
    }
    auto *body = new ProductDialogBody(setup);
    auto *dialog = new CustomDialog(body, from ? from->window() : nullptr);
    // The bloc may be destroyed while the dialog is open. The entry is then dropped, but the
    // dialog still closes.
    QPointer<AddPartBloc> holder(&bloc);
    body->onSubmit = [holder, index, dialog](ProductDialogResult result) {
        if (holder)
            holder->add(PartChanged{result.part, result.count, result.purchasePrice, result.devices, index});
        dialog->accept();
    };
    QObject::connect(body, &ProductDialogBody::closeRequested, dialog, &QDialog::reject);
    const int result = co_await dialogs->showDialog(dialog);
    co_return result == QDialog::Accepted;
}

// Without a loaded product it answers false and shows nothing. The setup gets no part repository,
// since the editor offers no product search.
QCoro::Task<bool> showEditPartDialog(QWidget *from, PartDetailsBloc &bloc, QList<Tax> taxes,
                                     std::shared_ptr<DialogService> dialogs)
{
    if (!bloc.state().part)
        co_return false;
    ProductDialogBody::Setup setup;
    setup.mode = ProductDialogBody::Mode::editor;
    setup.taxes = std::move(taxes);
    setup.source = bloc.state().part;
    setup.devices = bloc.state().part->devices;
    setup.devicesRepository = bloc.deviceRepository();
    setup.dialogs = dialogs;
    auto *body = new ProductDialogBody(setup);
    auto *dialog = new CustomDialog(body, from ? from->window() : nullptr);
    QPointer<PartDetailsBloc> holder(&bloc);
    // Only the product is forwarded; its devices are already in it, and count and purchase price
    // have no meaning here. Accepting the dialog says that the edit was handed over, while the
    // result of saving appears in the bloc's state.
    body->onSubmit = [holder, dialog](ProductDialogResult result) {
        if (holder)
            holder->add(EditPart{result.part});
        dialog->accept();
    };
    QObject::connect(body, &ProductDialogBody::closeRequested, dialog, &QDialog::reject);
    const int result = co_await dialogs->showDialog(dialog);
    co_return result == QDialog::Accepted;
}

} // namespace parts
