#include "features/bought_devices/screens/add_bought_device_screen.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/busy_indicator.h"
#include "components/container_icon_button.h"
#include "components/custom_app_bar.h"
#include "components/dialog_service.h"
#include "components/discard_from_layout.h"
#include "components/editor_page.h"
#include "components/flow_layout.h"
#include "components/flush_bar.h"
#include "components/form_fields.h"
#include "components/form_heading.h"
#include "components/hover_price_box.h"
#include "components/icons.h"
#include "components/loading_overlay.h"
#include "components/style.h"
#include "components/theme.h"
#include "core/utils/german_number.h"
#include "core/utils/shown_error.h"
#include "customer_repository/customer_repository.h"
#include "device_repository/device_repository.h"
#include "extra_field_components/extra_field_input.h"
#include "features/bought_devices/blocs/add_bought_device_bloc.h"
#include "features/bought_devices/blocs/bought_device_invoice.h"
#include "features/bought_devices/screens/purchase_page_parts.h"
#include "features/master_data/screens/master_data_widgets.h"
#include "media_components/image_pager_dialog.h"
#include "media_components/picture_cache.h"
#include "navigation/entry_points.h"
#include "platform/picture_bytes.h"

using namespace master_data;
using namespace pos;

namespace bought_devices {

namespace {

QWidget *purchaseSummaryTile(IconKind icon, const QString &title, QWidget *value, const QString &name)
{
    const PurchaseTile made = purchaseTile(icon, title, name);
    made.tile->setMinimumSize(160, 120);
    made.tile->setMaximumWidth(220);
    made.layout->addWidget(value);
    made.layout->addStretch();
    return made.tile;
}

} // namespace

ReceiptPosition purchaseTillLine(const BoughtDevice &device)
{
    ReceiptPosition line;
    line.quantity = 1;
    line.name = QStringLiteral("Geräteankauf: ") + device.device.toString();
    line.unitPrice = -device.purchasePrice;
    line.totalPrice = -device.purchasePrice;
    line.taxRate = 0;
    line.reference = device.imei;
    line.referenceDomain = ReferenceDomain::other;
    return line;
}

AddBoughtDeviceScreen::AddBoughtDeviceScreen(AddBoughtDeviceBloc &bloc, PurchasePageServices services, QWidget *parent)
    : EditorPage(
          EditorPageOptions{.title = QStringLiteral("Gerät ankaufen"), .appBarName = QStringLiteral("purchaseAppBar")},
          parent)
    , m_bloc(bloc)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("addBoughtDeviceScreen"));
    m_actions = new QWidget();
    auto *actionRow = new QHBoxLayout(m_actions);
    actionRow->setContentsMargins(0, 0, 0, 0);
    appBar()->addAction(m_actions);
    buildSoldPart();
    buildCustomerSection();
    buildDeviceSection();
    buildExtraFields();
    buildPaymentSection();
    buildResaleSection();
    watchInputs();

    connect(&m_bloc, &BlocBase::stateChanged, this, &AddBoughtDeviceScreen::onState);
    connect(&m_bloc, &AddBoughtDeviceBloc::deleted, this, &AddBoughtDeviceScreen::leaveRequested);
    fillOnce();
    render();
}

AddBoughtDeviceScreen::~AddBoughtDeviceScreen()
{
    m_bloc.close();
}

void AddBoughtDeviceScreen::buildSoldPart()
{
    QVBoxLayout *layout = form();
    m_soldPart = new QWidget();
    auto *sold = new QVBoxLayout(m_soldPart);
    sold->setContentsMargins(0, 0, 0, 0);
    m_summary = new QWidget();
    new QVBoxLayout(m_summary);
    m_summary->layout()->setContentsMargins(0, 0, 0, 0);
    sold->addWidget(m_summary);
    auto *soldButtons = new QHBoxLayout();
    auto *reactivate = new ContainerIconButton(
        ContainerIconButton::Options{.text = QStringLiteral("Ankauf reaktivieren"), .icon = IconKind::update});
    reactivate->setObjectName(QStringLiteral("reactivateButton"));
    connect(reactivate, &QAbstractButton::clicked, this, [this] { confirmReactivate(); });
    auto *invoiceButton = new ContainerIconButton(
        ContainerIconButton::Options{.text = QStringLiteral("Rechnung erstellen"), .icon = IconKind::receipt});
    invoiceButton->setObjectName(QStringLiteral("invoiceButton"));
    connect(invoiceButton, &QAbstractButton::clicked, this, [this] { invoice(); });
    soldButtons->addWidget(reactivate);
    soldButtons->addWidget(invoiceButton);
    soldButtons->addStretch();
    sold->addLayout(soldButtons);
    layout->addWidget(m_soldPart);
}

void AddBoughtDeviceScreen::buildCustomerSection()
{
    QVBoxLayout *layout = form();
    m_customerHeading = addSection(QStringLiteral("Kundendaten"),
                                   QStringLiteral("Vermerken Sie schnell die wichtigsten Daten zu einem Kunden"));
    // The chosen seller lives in the holder; the row shows the stored purchase's seller.
    FieldRow customerRow = purchaseCustomerOptions(
        m_bloc.customerRepository(), [this] { createCustomer(); },
        [this](std::optional<Customer> customer) {
            showPurchaseCustomer(m_customer, customer);
            m_bloc.add(purchase_editor::ChangeData{.customer = OptionalChange<Customer>(customer)});
        });
    customerRow.objectName = QStringLiteral("customerField");
    customerRow.keep = &m_customer;
    customerRow.bind = m_draft.show([](const BoughtDevice &device) { return device.seller.toString(); });
    auto *customerLine = new QHBoxLayout();
    addFields({customerRow}, customerLine);
    customerLine->setStretchFactor(m_customer, 1);
    connect(m_customer, &CustomTextField::changed, this, [this] {
        m_customer->setSelectedValue(std::nullopt);
        m_bloc.add(purchase_editor::ChangeData{.customer = OptionalChange<Customer>(cleared)});
    });
    connect(m_customer, &CustomTextField::selected, this, [this](std::optional<SuggestionItem> item) {
        if (!item || !item->value.canConvert<Customer>()) {
            m_bloc.add(purchase_editor::ChangeData{.customer = OptionalChange<Customer>(cleared)});
            return;
        }
        const Customer customer = item->value.value<Customer>();
        m_customer->setSelectedValue(item);
        if (m_idType->text().isEmpty() && customer.idType && !customer.idType->isEmpty())
            m_idType->setText(*customer.idType);
        if (m_idNumber->text().isEmpty() && customer.idNumber && !customer.idNumber->isEmpty())
            m_idNumber->setText(*customer.idNumber);
        m_bloc.add(purchase_editor::ChangeData{.customer = OptionalChange<Customer>(customer)});
        m_idType->focusInput();
    });
    m_customerSigns = new QWidget();
    m_customerSigns->setObjectName(QStringLiteral("customerSigns"));
    new QHBoxLayout(m_customerSigns);
    m_customerSigns->layout()->setContentsMargins(0, 0, 0, 0);
    m_customer->setSuffix(m_customerSigns);
    m_editCustomer = new QToolButton();
    m_editCustomer->setObjectName(QStringLiteral("editCustomerButton"));
    m_editCustomer->setText(m_services.mobileMode ? QString() : QStringLiteral("Bearbeiten"));
    m_editCustomer->setIcon(kitIcon(IconKind::edit, themeColors().primary));
    m_editCustomer->setToolButtonStyle(m_services.mobileMode ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    m_editCustomer->setToolTip(QStringLiteral("Bearbeiten Sie den\nausgewählten Kunden"));
    connect(m_editCustomer, &QToolButton::clicked, this, [this] { editCustomer(); });
    customerLine->addWidget(m_editCustomer, 0, Qt::AlignBottom);
    layout->addLayout(customerLine);
    addFields({{.label = QStringLiteral("Ausweis Art"),
                .objectName = QStringLiteral("idTypeField"),
                .keep = &m_idType,
                .required = true,
                .bind = m_draft.bind(&BoughtDevice::idType)},
               {.label = QStringLiteral("Ausweis Nummer"),
                .objectName = QStringLiteral("idNumberField"),
                .keep = &m_idNumber,
                .required = true,
                .bind = m_draft.bind(&BoughtDevice::idNumber)}},
              layout);
}

void AddBoughtDeviceScreen::buildDeviceSection()
{
    QVBoxLayout *layout = form();
    addSection(QStringLiteral("Gerätedaten"),
               QStringLiteral("Vermerken Sie schnell die wichtigsten Daten zu einem Gerät"));
    // The chosen device lives in the holder; the row shows the stored purchase's device.
    FieldRow deviceOptions;
    deviceOptions.label = QStringLiteral("Gerät");
    deviceOptions.objectName = QStringLiteral("deviceField");
    deviceOptions.keep = &m_device;
    deviceOptions.bind = m_draft.show([](const BoughtDevice &device) { return device.device.toString(); });
    deviceOptions.required = true;
    deviceOptions.allowNone = true;
    // A failed lookup offers no suggestions (the field logs it).
    deviceOptions.suggestions = recordSuggestions<Device>(
        [repository = m_bloc.deviceRepository()](const QString &text) { return repository->queryDevices(text); });
    deviceOptions.onCreate = [this] {
        createDevice();
    };
    deviceOptions.onFocusLost = [this](std::optional<SuggestionResult> result, int highlighted) {
        if (!result || result->records.isEmpty())
            return;
        if (highlighted >= 0 && highlighted < result->records.size()) {
            const Device device = result->records.at(highlighted).value.value<Device>();
            m_device->setText(device.toString());
            m_device->setSelectedValue(recordItem(device));
            m_bloc.add(purchase_editor::ChangeData{.device = OptionalChange<Device>(device)});
        } else {
            m_device->setText(QString());
            m_device->setSelectedValue(std::nullopt);
            m_bloc.add(purchase_editor::ChangeData{.device = OptionalChange<Device>(cleared)});
        }
    };
    addFields({deviceOptions}, layout);
    connect(m_device, &CustomTextField::changed, this, [this] {
        m_device->setSelectedValue(std::nullopt);
        m_bloc.add(purchase_editor::ChangeData{.device = OptionalChange<Device>(cleared)});
    });
    connect(m_device, &CustomTextField::selected, this, [this](std::optional<SuggestionItem> item) {
        if (!item || !item->value.canConvert<Device>()) {
            m_bloc.add(purchase_editor::ChangeData{.device = OptionalChange<Device>(cleared)});
            return;
        }
        m_device->setSelectedValue(item);
        m_bloc.add(purchase_editor::ChangeData{.device = OptionalChange<Device>(item->value.value<Device>())});
        m_imei->focusInput();
    });
    m_deviceSign = new QLabel();
    m_deviceSign->setObjectName(QStringLiteral("deviceChosenSign"));
    m_deviceSign->setPixmap(masterDataPixmap(MasterDataIcon::smartphone, themeColors().primary, 20));
    m_deviceSign->setToolTip(QStringLiteral("Es ist ein\nGerät ausgewählt"));
    m_device->setSuffix(m_deviceSign);
    addFields({{.label = QStringLiteral("IMEI / Seriennummer"),
                .objectName = QStringLiteral("imeiField"),
                .keep = &m_imei,
                .required = true,
                .bind = m_draft.bind(&BoughtDevice::imei)},
               {.label = QStringLiteral("Mitgeliefertes Zubehör"),
                .objectName = QStringLiteral("additionsField"),
                .bind = m_draft.bindAlways(&BoughtDevice::additions)},
               {.label = QStringLiteral("Schäden / sonstige Mängel"),
                .objectName = QStringLiteral("defectsField"),
                .bind = m_draft.bindAlways(&BoughtDevice::otherDefects)}},
              layout);

    m_used = new QCheckBox();
    m_used->setObjectName(QStringLiteral("usedSwitch"));
    m_used->setFont(scaledFont(m_used->font(), 1.0, QFont::Bold));
    connect(m_used, &QCheckBox::toggled, this, [this](bool on) {
        if (on != m_bloc.state().usedDevice)
            m_bloc.add(purchase_editor::ChangeData{.usedDevice = on});
    });
    m_usedHint = new QLabel();
    layout->addSpacing(10);
    layout->addWidget(m_used);
    layout->addWidget(m_usedHint);

    layout->addSpacing(10);
    layout->addWidget(formHeading(QStringLiteral("Bilder:")));
    auto *imageScroll = new QScrollArea();
    imageScroll->setWidgetResizable(true);
    imageScroll->setFrameShape(QFrame::NoFrame);
    imageScroll->setFixedHeight(120);
    m_images = new QWidget();
    new QHBoxLayout(m_images);
    imageScroll->setWidget(m_images);
    layout->addWidget(imageScroll);
}

void AddBoughtDeviceScreen::buildExtraFields()
{
    QVBoxLayout *layout = form();
    const std::optional<Shop> shop = m_services.shop ? m_services.shop() : std::nullopt;
    const std::shared_ptr<BoughtDeviceExtraFieldInputs> inputs = m_bloc.state().extraFieldControllers;
    QList<ExtraField> shown;
    for (const ExtraField &field : shop ? shop->extraFields : QList<ExtraField>())
        if (field.domain == u"bought_device" && inputs->find(field.extraFieldId))
            shown << field;
    if (shown.isEmpty())
        return;
    addSection(QStringLiteral("Zusatzfelder"), QStringLiteral("Weitere Informationen zum angekauften Gerät"));
    for (const ExtraField &field : shown) {
        // The holder keeps the values until the save reads them; the map and its entries stay put.
        BoughtDeviceExtraFieldInput *entry = inputs->find(field.extraFieldId);
        const ExtraFieldStore store{.text = entry->text.get(),
                                    .read = [entry] { return extraFieldChoiceOf(entry->value); },
                                    .write =
                                        [entry](const ExtraFieldChoice &choice) {
                                            std::visit([entry](const auto &held) { entry->value = held; }, choice);
                                        },
                                    .frozen = {}};
        auto *input = new ExtraFieldInput(field, store);
        layout->addWidget(input);
        // Checked and enabled with the form's other text fields.
        if (input->textField())
            fieldTable()->adopt(input->textField());
        m_extraInputs << input;
    }
}

void AddBoughtDeviceScreen::buildPaymentSection()
{
    QVBoxLayout *layout = form();
    addSection(QStringLiteral("Ankaufsdaten"),
               QStringLiteral("Vermerken Sie schnell die wichtigsten Daten zum Finanziellen"));
    addFields({{.label = QStringLiteral("Ankaufspreis"),
                .objectName = QStringLiteral("purchasePriceField"),
                .keyboardType = CustomKeyboardType::decimal,
                .amount = true,
                .required = true,
                .bind = m_draft.bind(&BoughtDevice::purchasePrice)}},
              layout);
    m_b2b = new QCheckBox();
    m_b2b->setObjectName(QStringLiteral("b2bSwitch"));
    m_b2b->setFont(scaledFont(m_b2b->font(), 1.0, QFont::Bold));
    connect(m_b2b, &QCheckBox::toggled, this, [this](bool on) {
        if (on != m_bloc.state().b2b)
            m_bloc.add(purchase_editor::ChangeData{.b2b = on});
    });
    m_b2bHint = new QLabel();
    layout->addSpacing(10);
    layout->addWidget(m_b2b);
    layout->addWidget(m_b2bHint);
    auto *paymentCaption = new QLabel(
        QStringLiteral("Auszahlungsmethode: <span style=\"color:%1\"> *</span>").arg(themeColors().error.name()));
    layout->addSpacing(10);
    layout->addWidget(paymentCaption);
    auto *tiles = new QHBoxLayout();
    const QList<std::pair<QString, IconKind>> methods{{QStringLiteral("Barzahlung"), IconKind::cash},
                                                      {QStringLiteral("Überweisung"), IconKind::store},
                                                      {QStringLiteral("PayPal"), IconKind::euro},
                                                      {QStringLiteral("Gutschein"), IconKind::receipt}};
    for (const auto &[title, icon] : methods) {
        auto *tile = new QPushButton(kitIcon(icon, themeColors().primary), title);
        tile->setObjectName(QStringLiteral("paymentTile"));
        tile->setMinimumSize(130, 60);
        const QString method = title;
        connect(tile, &QPushButton::clicked, this, [this, method] {
            if (!(m_bloc.state().boughtDevice && m_bloc.state().boughtDevice->soldDevice))
                m_bloc.add(purchase_editor::ChangeData{.paymentMethod = method});
        });
        tiles->addWidget(tile);
        m_paymentTiles << tile;
    }
    tiles->addStretch();
    layout->addLayout(tiles);
}

void AddBoughtDeviceScreen::buildResaleSection()
{
    QVBoxLayout *layout = form();
    addSection(QStringLiteral("Wiederverkaufsdaten"),
               QStringLiteral("Vermerken Sie Informationen die für den Wiederkauf relevant sind (Diese können auch "
                              "später noch jederzeit bearbeitet / hinzugefügt werden)."));
    addFields({{.label = QStringLiteral("Verkaufspreis"),
                .objectName = QStringLiteral("salePriceField"),
                .keyboardType = CustomKeyboardType::decimal,
                .amount = true,
                .description = QStringLiteral("Der angestrebte Wiederverkaufspreis. Dieser ist nicht bindend und kann "
                                              "auch beim Verkauf noch geändert werden."),
                .bind = m_draft.bind(&BoughtDevice::projectedSalePrice)},
               {.label = QStringLiteral("Hinweise"),
                .objectName = QStringLiteral("notesField"),
                .description = QStringLiteral(
                    "Hinweise, die für den Wiederverkauf Relevant sind. Diese werden auch auf den Etiketten "
                    "angezeigt, daher empfiehlt es sich die Informationen kurz zu halten."),
                .maxLength = 60,
                .bind = m_draft.bind(&BoughtDevice::saleNotes)}},
              layout);

    auto *buttons = new QHBoxLayout();
    m_saveButton = new ContainerIconButton(ContainerIconButton::Options{
        .text = QStringLiteral("Angekauftes Gerät"), .saveIcon = true, .saveSuffix = true});
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    connect(m_saveButton, &QAbstractButton::clicked, this, [this] { submitBoughtDevice(false); });
    m_nextButton = new ContainerIconButton(ContainerIconButton::Options{
        .text = QStringLiteral("Speichern & weiteres Gerät ankaufen"),
        .tooltip = QStringLiteral("Dieses Gerät speichern und direkt\nein weiteres Gerät vom selben Kunden ankaufen"),
        .icon = IconKind::store});
    m_nextButton->setObjectName(QStringLiteral("saveAndNextButton"));
    connect(m_nextButton, &QAbstractButton::clicked, this, [this] { submitBoughtDevice(true); });
    buttons->addWidget(m_saveButton);
    buttons->addWidget(m_nextButton);
    buttons->addStretch();
    layout->addSpacing(20);
    layout->addLayout(buttons);
    layout->addStretch();
}

void AddBoughtDeviceScreen::fillOnce()
{
    if (m_filled || m_bloc.state().status != AddBoughtDeviceStatus::initial)
        return;
    m_filled = true;
    const AddBoughtDeviceState &state = m_bloc.state();
    if (const std::optional<BoughtDevice> &stored = state.boughtDevice) {
        m_draft.load(*stored);
    } else if (state.customer) {
        // A further purchase from the same seller: a new record whose seller and ID the page carries over.
        m_customer->setText(state.customer->toString());
        m_idType->setText(state.initialIdType);
        m_idNumber->setText(state.initialIdNumber);
    }
}

void AddBoughtDeviceScreen::render()
{
    const AddBoughtDeviceState &state = m_bloc.state();
    const bool stored = state.boughtDevice.has_value();
    const bool sold = stored && state.boughtDevice->soldDevice.has_value();
    appBar()->setTitle(stored ? QStringLiteral("Angekauftes Gerät ") +
                                    state.boughtDevice->number.value_or(QStringLiteral("-")) +
                                    QStringLiteral(" bearbeiten")
                              : QStringLiteral("Gerät ankaufen"));
    m_customer->setSelectedValue(state.customer ? std::optional(recordItem(*state.customer)) : std::nullopt);
    m_device->setSelectedValue(state.device ? std::optional(recordItem(*state.device)) : std::nullopt);
    m_editCustomer->setVisible(state.customer.has_value());
    m_deviceSign->setVisible(state.device.has_value());
    QLayout *signs = m_customerSigns->layout();
    clearLayout(signs);
    if (state.customer) {
        if (!state.customer->parentCustomers.isEmpty()) {
            const int parents = int(state.customer->parentCustomers.size());
            auto *badge = new QLabel(QString::number(parents));
            badge->setObjectName(QStringLiteral("parentBadge"));
            badge->setAlignment(Qt::AlignCenter);
            badge->setFixedSize(20, 20);
            badge->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 10px;")
                                     .arg(themeColors().primary.name(), themeColors().onPrimary.name()));
            badge->setToolTip(QString::number(parents) + QStringLiteral(" Übergeordnete\nKunden"));
            signs->addWidget(badge);
        }
        if (state.customer->notice) {
            auto *notice = new QLabel();
            notice->setObjectName(QStringLiteral("noticeSign"));
            notice->setPixmap(kitPixmap(IconKind::warning, themeColors().error, 20));
            notice->setToolTip(*state.customer->notice);
            signs->addWidget(notice);
        }
        auto *kind = new QLabel();
        kind->setObjectName(QStringLiteral("customerChosenSign"));
        showCustomerKind(kind, state.customer->b2bCode.has_value(), themeColors().primary);
        signs->addWidget(kind);
    }
    m_customerHeading->setText(sold ? QStringLiteral("Kundendaten (Ankauf)") : QStringLiteral("Kundendaten"));
    for (CustomTextField *field : fieldTable()->fields())
        field->setFieldEnabled(!sold);
    for (ExtraFieldInput *input : std::as_const(m_extraInputs))
        input->setInputEnabled(!sold);
    {
        const QSignalBlocker usedBlocker(m_used);
        m_used->setChecked(state.usedDevice);
    }
    m_used->setEnabled(!sold);
    m_used->setText(state.usedDevice ? QStringLiteral("Gebrauchtgerät") : QStringLiteral("Neugerät"));
    m_usedHint->setText(state.usedDevice ? QStringLiteral("Das Gerät ist gebraucht")
                                         : QStringLiteral("Das Gerät ist neu"));
    {
        const QSignalBlocker b2bBlocker(m_b2b);
        m_b2b->setChecked(state.b2b);
    }
    m_b2b->setEnabled(!sold);
    m_b2b->setText(state.b2b ? QStringLiteral("Verkauf B2B") : QStringLiteral("Verkauf B2C"));
    m_b2bHint->setText(state.b2b ? QStringLiteral("Umsatzsteuer 19%")
                                 : QStringLiteral("Umsatzsteuer 0% (Steuerfreie Produkte)"));
    const ThemeColors colors = themeColors();
    for (QPushButton *tile : m_paymentTiles) {
        const bool chosen = tile->text() == state.paymentMethod;
        tile->setEnabled(!sold);
        tile->setStyleSheet(QStringLiteral("QPushButton { border: 2px solid %1; border-radius: 10px; background: %2; "
                                           "color: %3; padding: 8px; }")
                                .arg(chosen ? colors.primary.name() : colors.outline.name(), colors.panel.name(),
                                     colors.onSurface.name()));
    }
    m_saveButton->setEnabled(!sold);
    m_nextButton->setVisible(!stored);
    m_soldPart->setVisible(sold);
    rebuildSummary();
    rebuildImages();
    rebuildActions();

    updateOverlay();
}

// The busy overlay while the holder works, or the signature panel while the seller signs on the pad.
void AddBoughtDeviceScreen::updateOverlay()
{
    const AddBoughtDeviceState &state = m_bloc.state();
    int kind = 0;
    if (state.status == AddBoughtDeviceStatus::loading)
        kind = 1;
    else if (state.status == AddBoughtDeviceStatus::awaitingSignature)
        kind = 2;
    if (kind != m_overlayKind) {
        if (m_overlay) {
            m_overlay->deleteLater();
            m_overlay = nullptr;
            m_signaturePanel = nullptr;
        }
        m_overlayKind = 0;
        if (kind != 0 && scrollArea()->isVisible()) {
            if (kind == 2)
                m_signaturePanel = buildSignaturePanel();
            m_overlay = new LoadingOverlay(scrollArea(), QString(), m_signaturePanel);
            m_overlay->show();
            if (m_signaturePanel)
                m_signaturePanel->setFocus();
            m_overlayKind = kind;
        }
    }
}

QWidget *AddBoughtDeviceScreen::buildSignaturePanel()
{
    const AddBoughtDeviceState &state = m_bloc.state();
    const ThemeColors colors = themeColors();
    auto *panelWidget = new QWidget();
    panelWidget->setObjectName(QStringLiteral("signaturePanel"));
    panelWidget->setFocusPolicy(Qt::StrongFocus);
    panelWidget->installEventFilter(this);
    auto *panel = new QVBoxLayout(panelWidget);
    panel->setAlignment(Qt::AlignCenter);
    // Our own waiting animation in place of a vector animation.
    panel->addWidget(new BusyIndicator(64), 0, Qt::AlignHCenter);
    panel->addWidget(formHeading(QStringLiteral("Warten auf Unterschrift"), 1.5), 0, Qt::AlignHCenter);
    panel->addWidget(new QLabel(QStringLiteral("Bitte lassen Sie den Kunden auf dem Unterschriftenpad "
                                               "unterschreiben.")),
                     0, Qt::AlignHCenter);
    if (state.jobToSign) {
        auto *here = new ContainerIconButton(
            ContainerIconButton::Options{.text = QStringLiteral("Hier unterschreiben"),
                                         .tooltip = QStringLiteral("Auf diesem Gerät\nunterschreiben"),
                                         .icon = IconKind::edit});
        here->setObjectName(QStringLiteral("signHereButton"));
        connect(here, &QAbstractButton::clicked, this, [this] { signHere(); });
        panel->addWidget(here, 0, Qt::AlignHCenter);
    }
    auto *skip = new ContainerIconButton(ContainerIconButton::Options{
        .text = QStringLiteral("Keine Unterschrift"), .background = colors.error, .foreground = colors.onError});
    skip->setObjectName(QStringLiteral("noSignatureButton"));
    connect(skip, &QAbstractButton::clicked, this, &AddBoughtDeviceScreen::skipSignatureRequest);
    panel->addWidget(skip, 0, Qt::AlignHCenter);
    return panelWidget;
}

void AddBoughtDeviceScreen::rebuildActions()
{
    QLayout *row = m_actions->layout();
    clearLayout(row);
    const AddBoughtDeviceState &state = m_bloc.state();
    if (!state.boughtDevice)
        return;
    const bool sold = state.boughtDevice->soldDevice.has_value();
    const std::optional<Shop> shop = m_services.shop ? m_services.shop() : std::nullopt;
    const bool letterhead = shop && shop->shopFiles && shop->shopFiles->pdf && !shop->shopFiles->pdf->isEmpty();
    auto add = [this, row](QToolButton *button, std::function<void()> action) {
        connect(button, &QToolButton::clicked, this, std::move(action));
        row->addWidget(button);
    };
    if (!sold)
        add(appBarAction(IconKind::euro, QStringLiteral("Gerät verkaufen"), QStringLiteral("sellAction")),
            [this] { sell(); });
    if (!state.boughtDevice->seller.email.isEmpty())
        add(appBarAction(IconKind::upload, QStringLiteral("Gutschrift versenden"),
                         QStringLiteral("sendCreditNoteAction")),
            [this] { m_bloc.add(SendCreditNote{}); });
    if (!m_services.mobileMode || letterhead)
        add(appBarAction(IconKind::print, QStringLiteral("Gutschrift drucken"), QStringLiteral("creditNoteAction")),
            [this] { m_bloc.add(GenerateCreditNotePdf{false}); });
    if (letterhead)
        add(appBarAction(IconKind::receipt, QStringLiteral("Gutschrift auf\nBriefpapier drucken"),
                         QStringLiteral("creditNoteLetterheadAction")),
            [this] { m_bloc.add(GenerateCreditNotePdf{true}); });
    add(appBarAction(IconKind::inventory, QStringLiteral("Etikett drucken"), QStringLiteral("labelAction")),
        [this] { m_bloc.add(GenerateBoughtDeviceLabel{}); });
    add(appBarAction(IconKind::deleteForever, QStringLiteral("Angekauftes Gerät löschen"),
                     QStringLiteral("deleteAction"), themeColors().error),
        [this] { confirmDelete(); });
}

void AddBoughtDeviceScreen::rebuildSummary()
{
    QLayout *layout = m_summary->layout();
    clearLayout(layout);
    const std::optional<BoughtDevice> &stored = m_bloc.state().boughtDevice;
    if (!stored || !stored->soldDevice)
        return;
    const SoldDevice &sale = *stored->soldDevice;
    layout->addWidget(formHeading(QStringLiteral("Verkaufsübersicht"), 1.4));
    auto *hint = new QLabel(QStringLiteral("Alle Informationen zum Verkauf auf einen Blick"));
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(themeColors().muted.name()));
    layout->addWidget(hint);
    auto *tiles = new QWidget();
    auto *flow = new FlowLayout(tiles, 16, 16);
    QString buyer = QStringLiteral("-");
    if (sale.buyer)
        buyer = sale.buyer->toString();
    else if (sale.receiptPosition)
        buyer = QStringLiteral("Beleg #") + sale.receiptPosition->receiptNumber;
    auto *buyerLabel = new QLabel(buyer);
    buyerLabel->setObjectName(QStringLiteral("buyerValue"));
    buyerLabel->setWordWrap(true);
    flow->addWidget(
        purchaseSummaryTile(IconKind::people, QStringLiteral("Verkauft an"), buyerLabel, QStringLiteral("buyerTile")));
    auto *price = priceBox(sale.price, HoverPriceBox::Options{.center = false});
    price->setObjectName(QStringLiteral("salePriceValue"));
    flow->addWidget(
        purchaseSummaryTile(IconKind::euro, QStringLiteral("Verkaufspreis"), price, QStringLiteral("salePriceTile")));
    const double margin = roundToCents(sale.price - stored->purchasePrice);
    auto *marginBox = priceBox(margin, HoverPriceBox::Options{.center = false});
    marginBox->setObjectName(QStringLiteral("marginValue"));
    marginBox->setToolTip(formatAmount(margin));
    flow->addWidget(purchaseSummaryTile(margin >= 0 ? IconKind::update : IconKind::warning, QStringLiteral("Marge"),
                                        marginBox, QStringLiteral("marginTile")));
    layout->addWidget(tiles);
}

void AddBoughtDeviceScreen::rebuildImages()
{
    QLayout *row = m_images->layout();
    clearLayout(row);
    const AddBoughtDeviceState &state = m_bloc.state();
    const bool editable = !(state.boughtDevice && state.boughtDevice->soldDevice);
    const QList<BoughtDeviceImage> images = state.images;
    for (int i = 0; i < images.size(); ++i) {
        auto *card = new QLabel();
        card->setObjectName(QStringLiteral("imageCard"));
        card->setFixedSize(120, 90);
        card->setAlignment(Qt::AlignCenter);
        card->setCursor(Qt::PointingHandCursor);
        card->setProperty("imageIndex", i);
        card->installEventFilter(this);
        card->setStyleSheet(
            QStringLiteral("border: 2px dashed %1; border-radius: 8px;").arg(themeColors().outline.name()));
        QPixmap picture;
        if (images[i].bytes && loadPicture(picture, *images[i].bytes)) {
            // The whole picture within the card's border, as a stored one shows: an upright photo
            // filled into the wide card lost its top and bottom.
            const qreal ratio = card->devicePixelRatioF();
            QPixmap fitted = picture.scaled(QSize(116, 86) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            fitted.setDevicePixelRatio(ratio);
            card->setPixmap(fitted);
        } else if (images[i].imageUrl && !images[i].imageUrl->isEmpty()) {
            // Stored pictures load in the background; a failure shows the picture sign.
            auto *stored = new UrlPicture(QSize(116, 86), MasterDataIcon::picture, MasterDataIcon::brokenPicture,
                                          themeColors().muted, card);
            stored->setAttribute(Qt::WA_TransparentForMouseEvents);
            stored->move(2, 2);
            stored->setUrl(*images[i].imageUrl);
        } else {
            card->setPixmap(masterDataPixmap(MasterDataIcon::picture, themeColors().muted, 36));
        }
        if (editable) {
            auto *remove = new QToolButton(card);
            remove->setObjectName(QStringLiteral("removeImageButton"));
            remove->setIcon(kitIcon(IconKind::deleteForever, themeColors().error));
            remove->setAutoRaise(true);
            remove->move(92, 2);
            connect(remove, &QToolButton::clicked, this, [this, images, i] {
                QList<BoughtDeviceImage> copy = images;
                copy.removeAt(i);
                m_bloc.add(purchase_editor::ChangeData{.images = copy});
            });
        }
        row->addWidget(card);
    }
    if (editable) {
        auto *addCard = new QToolButton();
        addCard->setObjectName(QStringLiteral("addImageButton"));
        addCard->setFixedSize(120, 90);
        addCard->setIcon(kitIcon(IconKind::add, themeColors().primary));
        addCard->setIconSize(QSize(32, 32));
        addCard->setStyleSheet(QStringLiteral("QToolButton { border: 2px dashed %1; border-radius: 8px; }")
                                   .arg(themeColors().outline.name()));
        connect(addCard, &QToolButton::clicked, this, [this] { pickPictures(); });
        row->addWidget(addCard);
    }
    static_cast<QHBoxLayout *>(row)->addStretch();
}

void AddBoughtDeviceScreen::onState()
{
    fillOnce();
    render();
    const AddBoughtDeviceState &state = m_bloc.state();
    switch (state.status) {
    case AddBoughtDeviceStatus::error:
        generateCustomFlushBar(
            this,
            state.messageOverride
                ? state.message.value_or(QString())
                : QStringLiteral("beim Speichern des angekauften Gerätes ist ein Fehler aufgetreten ") +
                      (state.message && !state.message->isEmpty() ? u'(' + *state.message + u')' : QString()),
            QStringLiteral("Fehler"), true)
            ->show();
        break;
    case AddBoughtDeviceStatus::saved:
        markSaved();
        generateCustomFlushBar(this, QStringLiteral("das angekaufte Gerät wurde erfolgreich gespeichert"),
                               QStringLiteral("Gespeichert"))
            ->show();
        if (m_nextPurchasePending && state.boughtDevice && (!state.customer || state.customer->email.isEmpty())) {
            m_nextPurchasePending = false;
            Q_EMIT nextPurchaseRequested(state.customer, m_idType->text(), m_idNumber->text());
        }
        break;
    case AddBoughtDeviceStatus::sentEmail:
        generateCustomFlushBar(this, QStringLiteral("die Gutschrift wurde per E-Mail an den Verkäufer gesendet."),
                               QStringLiteral("Versendet"))
            ->show();
        if (m_nextPurchasePending && state.boughtDevice) {
            m_nextPurchasePending = false;
            Q_EMIT nextPurchaseRequested(state.customer, m_idType->text(), m_idNumber->text());
        }
        break;
    default:
        break;
    }
}

bool AddBoughtDeviceScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease && watched->property("imageIndex").isValid()) {
        openViewer(watched->property("imageIndex").toInt());
        return true;
    }
    if (watched == m_signaturePanel && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        skipSignatureRequest();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void AddBoughtDeviceScreen::openViewer(int position)
{
    const QList<BoughtDeviceImage> images = m_bloc.state().images;
    if (images.isEmpty() || position < 0 || position >= images.size())
        return;
    QList<QByteArray> pictures;
    for (const BoughtDeviceImage &image : images) {
        if (image.bytes)
            pictures << *image.bytes;
        else
            pictures << (image.imageUrl ? cachedPicture(*image.imageUrl).value_or(QByteArray()) : QByteArray());
    }
    showImagePager(this, pictures, position);
}

void AddBoughtDeviceScreen::skipSignatureRequest()
{
    m_bloc.add(SkipBoughtDeviceSignature{});
}

std::optional<BoughtDevice> AddBoughtDeviceScreen::purchaseFromForm()
{
    const AddBoughtDeviceState &state = m_bloc.state();
    std::optional<BoughtDevice> typed = m_draft.read();
    if (!typed || !state.customer || !state.device)
        return std::nullopt;
    BoughtDevice device = std::move(*typed);
    // A save carries the form's values and the holder's choices; the number and a sale are not this
    // page's to send. The page does not show the inspection lines, and a save sends the whole record, so
    // a stored purchase's lines go back as they came: an empty list would clear them on the backend.
    device.number = std::nullopt;
    device.checklist = state.boughtDevice ? state.boughtDevice->checklist : QList<BoughtDeviceChecklist>();
    device.soldDevice = std::nullopt;
    device.boughtDeviceId = state.boughtDevice ? state.boughtDevice->boughtDeviceId : QString();
    device.sellerCustomerNumber = state.customer->customerNumber.value_or(QString());
    device.seller = *state.customer;
    device.deviceId = state.device->deviceId;
    device.device = *state.device;
    device.isB2b = state.b2b;
    device.paymentMethod = state.paymentMethod;
    device.usedDevice = state.usedDevice;
    device.deviceImages = state.images;
    device.signatureImage = state.boughtDevice ? state.boughtDevice->signatureImage : std::nullopt;
    device.extraFields = AddBoughtDeviceBloc::extraFieldValues(*state.extraFieldControllers, state.boughtDevice);
    return device;
}

QCoro::Task<void> AddBoughtDeviceScreen::submitBoughtDevice(bool startNext)
{
    if (m_submitting)
        co_return;
    std::optional<BoughtDevice> device = purchaseFromForm();
    if (!device)
        co_return;
    QPointer<AddBoughtDeviceScreen> self(this);
    const bool isNew = !m_bloc.state().boughtDevice;
    if (isNew && device->paymentMethod == u"Barzahlung" && !m_paidOut && m_services.tillAvailable) {
        m_submitting = true;
        const bool till = co_await m_services.tillAvailable();
        if (!self)
            co_return;
        if (till) {
            QList<ReceiptPosition> lines{purchaseTillLine(*device)};
            const std::optional<PosDialogResult> result = co_await entryPoints().showPosDialog(this, std::move(lines));
            if (!self)
                co_return;
            if (!result) {
                m_submitting = false;
                co_return;
            }
            // Cash went out: whatever happens to this save, this page never opens the till again for it.
            m_paidOut = true;
        }
        m_submitting = false;
    }
    if (m_bloc.isClosed())
        co_return;
    m_nextPurchasePending = startNext;
    if (isNew)
        m_bloc.add(AddBoughtDevice{*device, m_paidOut});
    else
        m_bloc.add(EditBoughtDevice{*device});
}

QCoro::Task<void> AddBoughtDeviceScreen::signHere()
{
    const std::optional<JobToSign> request = m_bloc.state().jobToSign;
    if (!request || !m_services.signHere)
        co_return;
    QPointer<AddBoughtDeviceScreen> self(this);
    const std::optional<QByteArray> signature = co_await m_services.signHere(this, *request);
    if (!self || m_bloc.isClosed())
        co_return;
    m_bloc.add(BoughtDeviceSignatureReceived{*request, signature});
}

QCoro::Task<void> AddBoughtDeviceScreen::createCustomer()
{
    return createPurchaseCustomer(this, m_customer, m_bloc.customerRepository(), [this](const Customer &created) {
        m_customer->setText(created.toString());
        m_bloc.add(purchase_editor::ChangeData{.customer = OptionalChange<Customer>(created)});
    });
}

QCoro::Task<void> AddBoughtDeviceScreen::editCustomer()
{
    const std::optional<Customer> customer = m_bloc.state().customer;
    if (!customer)
        co_return;
    CustomerRouteRequest request;
    request.customerRepository = m_bloc.customerRepository();
    request.customer = customer;
    request.closeOnSave = true;
    co_await entryPoints().routeToCustomer(this, std::move(request));
}

QCoro::Task<void> AddBoughtDeviceScreen::createDevice()
{
    DeviceRouteRequest request;
    request.devices = m_bloc.deviceRepository();
    request.closeOnSave = true;
    return takeCreatedRecord<Device>(
        this, m_device, navigation::createDeviceThroughEditor(this, std::move(request)), [this](const Device &created) {
            m_device->setText(created.toString());
            m_bloc.add(purchase_editor::ChangeData{.device = OptionalChange<Device>(created)});
        });
}

QCoro::Task<void> AddBoughtDeviceScreen::pickPictures()
{
    if (!m_services.collectPictures)
        co_return;
    QPointer<AddBoughtDeviceScreen> self(this);
    const QList<BoughtDeviceImage> before = m_bloc.state().images;
    const QList<QByteArray> collected = co_await m_services.collectPictures(this);
    if (!self || collected.isEmpty() || m_bloc.isClosed())
        co_return;
    QList<BoughtDeviceImage> images = before;
    for (const QByteArray &bytes : collected)
        images.append(BoughtDeviceImage{QString(), QString(), QString(), std::nullopt, bytes});
    m_bloc.add(purchase_editor::ChangeData{.images = images});
}

QCoro::Task<void> AddBoughtDeviceScreen::confirmDelete()
{
    const std::optional<BoughtDevice> stored = m_bloc.state().boughtDevice;
    if (!stored || !m_services.dialogs)
        co_return;
    QPointer<AddBoughtDeviceScreen> self(this);
    const DeleteDialogRequest request{QStringLiteral("Angekaufte Gerät"), QStringLiteral("das")};
    const bool confirmed = co_await m_services.dialogs->showDeleteDialog(this, request);
    if (!self || !confirmed || m_bloc.isClosed())
        co_return;
    // The page closes once the backend confirmed (the holder's `deleted`); a failure shows instead.
    m_bloc.add(DeleteBoughtDevice{*stored});
}

QCoro::Task<void> AddBoughtDeviceScreen::confirmReactivate()
{
    const std::optional<BoughtDevice> stored = m_bloc.state().boughtDevice;
    if (!stored || !m_services.dialogs)
        co_return;
    QPointer<AddBoughtDeviceScreen> self(this);
    DeleteDialogRequest request{QStringLiteral("Ankauf ") + stored->number.value_or(QString()), QStringLiteral("der")};
    request.customMessage =
        QStringLiteral("Der Verkauf dieses Ankaufs wird entfernt und das Gerät wird wieder als "
                       "verfügbar markiert. Diese Aktion kann nicht mehr rückgängig gemacht werden!");
    request.deleteReplacement = QStringLiteral("reaktivieren");
    const bool confirmed = co_await m_services.dialogs->showDeleteDialog(this, std::move(request));
    if (!self || !confirmed || m_bloc.isClosed())
        co_return;
    m_bloc.add(ReactivateBoughtDevice{*stored});
}

QCoro::Task<void> AddBoughtDeviceScreen::sell()
{
    const std::optional<BoughtDevice> stored = m_bloc.state().boughtDevice;
    if (!stored || !m_services.sell)
        co_return;
    QPointer<AddBoughtDeviceScreen> self(this);
    const bool sold = co_await m_services.sell(this, *stored);
    if (self && sold && !m_bloc.isClosed())
        m_bloc.add(ReloadBoughtDevice{stored->boughtDeviceId});
}

QCoro::Task<void> AddBoughtDeviceScreen::invoice()
{
    const std::optional<BoughtDevice> stored = m_bloc.state().boughtDevice;
    if (!stored || !stored->soldDevice)
        co_return;
    const std::optional<Shop> shop = m_services.shop ? m_services.shop() : std::nullopt;
    BoughtDeviceInvoice drawn;
    try {
        drawn = boughtDeviceInvoice(*stored, stored->soldDevice->price, shop ? shop->taxRates : QList<Tax>());
    } catch (const std::exception &error) {
        generateCustomFlushBar(this, shownErrorText(error), QStringLiteral("Fehler"), true)->show();
        co_return;
    }
    if (drawn.warning)
        generateCustomFlushBar(this, *drawn.warning, QStringLiteral("Hinweis"))->show();
    InvoiceRouteRequest request;
    request.customer = stored->soldDevice->buyer;
    request.positions = {drawn.position};
    request.invoiceText = drawn.invoiceText;
    co_await entryPoints().routeToInvoice(this, std::move(request));
}

} // namespace bought_devices
