#include "features/master_data/screens/add_device_screen.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/container_icon_button.h"
#include "components/custom_app_bar.h"
#include "components/custom_text_field.h"
#include "components/dialog_service.h"
#include "components/discard_from_layout.h"
#include "components/editor_page.h"
#include "components/flow_layout.h"
#include "components/form_fields.h"
#include "components/form_heading.h"
#include "components/hover_price_box.h"
#include "components/style.h"
#include "components/theme.h"
#include "device_repository/device_repository.h"
#include "features/master_data/blocs/add_device_bloc.h"

namespace master_data {

namespace {

// Cards made per turn of the event loop, so that a catalogue of hundreds of errors never blocks input.
constexpr int addDeviceCardBatch = 12;

} // namespace

QString devicePriceText(double price)
{
    return QString::number(price, 'f', 2).replace(u'.', u',');
}

std::optional<double> readDevicePrice(const QString &text)
{
    QString plain = text.trimmed();
    plain.replace(u',', u'.');
    bool ok = false;
    const double value = plain.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

ErrorPriceCard::ErrorPriceCard(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("errorPriceCard"));
    setFixedWidth(300);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 10);
    auto *top = new QHBoxLayout;
    m_switch = new QCheckBox(this);
    m_switch->setObjectName(QStringLiteral("errorPriceEnabledSwitch"));
    m_switch->setFocusPolicy(Qt::ClickFocus); // Tab goes from price to price
    connect(m_switch, &QCheckBox::toggled, this, &ErrorPriceCard::enabledChanged);
    top->addWidget(m_switch);
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("errorPriceNameLabel"));
    m_name->setFont(scaledFont(m_name->font(), 1.0, QFont::Bold));
    // One line: a wrapping label makes every relayout of hundreds of cards ask each for its height.
    m_name->setMinimumWidth(10);
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    top->addWidget(m_name, 1);
    column->addLayout(top);

    m_boxes = new QWidget(this);
    auto *boxes = new QHBoxLayout(m_boxes);
    boxes->setContentsMargins(0, 0, 0, 0);
    m_b2cBoxSlot = new QWidget(m_boxes);
    m_b2bBoxSlot = new QWidget(m_boxes);
    for (QWidget *slot : {m_b2cBoxSlot, m_b2bBoxSlot}) {
        auto *slotLayout = new QHBoxLayout(slot);
        slotLayout->setContentsMargins(0, 0, 0, 0);
        boxes->addWidget(slot, 1);
    }
    column->addWidget(m_boxes);
}

QLineEdit *ErrorPriceCard::priceInput(const QString &label, const QString &name, bool b2c, QWidget *into)
{
    auto *half = new QVBoxLayout;
    auto *caption = new QLabel(label + u':', into);
    half->addWidget(caption);
    auto *input = new QLineEdit(into);
    input->setObjectName(name);
    input->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), input));

    connect(input, &QLineEdit::editingFinished, this, [this, b2c, input] { Q_EMIT priceCommitted(b2c, input); });
    // A refused price's message goes as soon as both prices read as amounts again.
    connect(input, &QLineEdit::textEdited, this, [this] {
        if (m_inputError && m_inputError->isVisible() && !firstUnreadablePrice())
            m_inputError->hide();
    });
    half->addWidget(input);
    static_cast<QHBoxLayout *>(into->layout())->addLayout(half, 1);
    return input;
}

bool ErrorPriceCard::display(const ErrorPrice &price, bool editing)
{
    if (m_shown && *m_shown == price && m_shownEditing == editing)
        return false;
    m_name->setText(m_name->fontMetrics().elidedText(price.error.name, Qt::ElideRight, 240));
    m_name->setToolTip(price.error.name);
    {
        const QSignalBlocker blocker(m_switch);
        m_switch->setChecked(price.enabled);
    }
    if (editing && !m_inputs) {
        m_inputs = new QWidget(this);
        auto *row = new QHBoxLayout(m_inputs);
        row->setContentsMargins(0, 0, 0, 0);
        m_b2cInput = priceInput(QStringLiteral("Preis B2C"), QStringLiteral("priceB2cInput"), true, m_inputs);
        m_b2bInput = priceInput(QStringLiteral("Preis B2B"), QStringLiteral("priceB2bInput"), false, m_inputs);
        static_cast<QVBoxLayout *>(layout())->addWidget(m_inputs);
        m_inputError = new QLabel(this);
        m_inputError->setObjectName(QStringLiteral("priceErrorLabel"));
        m_inputError->setStyleSheet(QStringLiteral("color: %1;").arg(themeColors().error.name()));
        m_inputError->hide();
        static_cast<QVBoxLayout *>(layout())->addWidget(m_inputError);
    }
    m_boxes->setVisible(!editing);
    if (m_inputs)
        m_inputs->setVisible(editing);
    if (editing) {
        // The inputs show the state's prices, except one the user is typing in.
        if (!m_b2cInput->hasFocus())
            m_b2cInput->setText(devicePriceText(price.priceB2c.value_or(0.0)));
        if (!m_b2bInput->hasFocus())
            m_b2bInput->setText(devicePriceText(price.priceB2b.value_or(0.0)));
    } else if (!m_shown || m_shownEditing.value_or(true) || *m_shown != price) {
        const auto replaceBox = [&price](QWidget *slot, double amount, const QString &title, const QString &name) {
            deleteLayoutItems(slot->layout());
            HoverPriceBox *box = priceBox(amount, {.enabled = price.enabled, .title = title}, slot);
            box->setObjectName(name);
            slot->layout()->addWidget(box);
        };
        replaceBox(m_b2cBoxSlot, price.priceB2c.value_or(0.0), QStringLiteral("B2C:"), QStringLiteral("b2cPriceBox"));
        replaceBox(m_b2bBoxSlot, price.priceB2b.value_or(0.0), QStringLiteral("B2B:"), QStringLiteral("b2bPriceBox"));
    }
    m_shown = price;
    m_shownEditing = editing;
    return true;
}

void ErrorPriceCard::paintEvent(QPaintEvent *)
{
    // Painted here rather than by a style sheet: hundreds of styled cards make every relayout slow.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(themeColors().panel);
    painter.drawRoundedRect(QRectF(rect()), 10, 10);
}

QString ErrorPriceCard::b2cText() const
{
    return m_b2cInput ? m_b2cInput->text() : QString();
}

QString ErrorPriceCard::b2bText() const
{
    return m_b2bInput ? m_b2bInput->text() : QString();
}

QLineEdit *ErrorPriceCard::firstUnreadablePrice() const
{
    for (QLineEdit *input : {m_b2cInput, m_b2bInput}) {
        if (input && !input->text().trimmed().isEmpty() && !readDevicePrice(input->text()))
            return input;
    }
    return nullptr;
}

bool ErrorPriceCard::validatePrices()
{
    if (!m_inputs || !m_inputs->isVisible())
        return true;
    if (QLineEdit *unreadable = firstUnreadablePrice()) {
        m_inputError->setText(QStringLiteral("Bitte eine gültige Dezimalzahl eingeben"));
        m_inputError->show();
        unreadable->setFocus(Qt::OtherFocusReason);
        return false;
    }
    m_inputError->hide();
    return true;
}

AddDeviceScreen::AddDeviceScreen(AddDeviceBloc &bloc, std::shared_ptr<DialogService> dialogs, bool closeOnSave,
                                 QWidget *parent)
    : EditorPage(masterDataEditorOptions(QStringLiteral("Gerät")), parent)
    , m_bloc(bloc)
    , m_dialogs(std::move(dialogs))
    , m_closeOnSave(closeOnSave)
{
    setObjectName(QStringLiteral("addDeviceScreen"));
    connect(addDeleteAction(QStringLiteral("Gerät löschen")), &QToolButton::clicked, this, [this] { confirmDelete(); });
    QVBoxLayout *layout = form();
    addFields(QList<FieldRow>{copyRow()} + deviceRows());
    connectCopyField();
    connectDeviceFields();
    form()->addSpacing(15);
    form()->addWidget(saveButton());
    connect(this, &EditorPage::saveRequested, this, &AddDeviceScreen::save);

    buildPriceHeading(layout);
    layout->addStretch();

    m_batchTimer = new QTimer(this);
    m_batchTimer->setInterval(0);
    connect(m_batchTimer, &QTimer::timeout, this, &AddDeviceScreen::processCards);

    connect(&m_bloc, &BlocBase::stateChanged, this, &AddDeviceScreen::onState);
    fillFromDevice();
    render();
    if (!m_bloc.state().device) {
        QTimer::singleShot(0, this, [field = QPointer<CustomTextField>(m_copy)] {
            if (field)
                field->focusInput();
        });
    }
}

FieldRow AddDeviceScreen::copyRow()
{
    const std::shared_ptr<DeviceRepository> devices = m_bloc.deviceRepository();
    QPointer<AddDeviceScreen> self(this);
    return {.label = QStringLiteral("Kopie von"),
            .noun = {.gender = GermanNoun::Gender::feminine, .singular = QStringLiteral("Kopie")},
            .objectName = QStringLiteral("copyFromField"),
            .keep = &m_copy,
            .description = QStringLiteral("Starten Sie bei Bedarf von einem bereits vorhandenen Gerät, und übernehmen "
                                          "Sie mögliche Fehler, und deren Preise"),
            .allowNone = true,
            .suggestions =
                recordSuggestions<Device>([devices](const QString &text) { return devices->queryDevices(text, 0); }),
            .onFocusLost = [self](std::optional<SuggestionResult> result, int highlighted) {
                // An empty field offers "Kein Kopie von" first: leaving it without typing copies nothing.
                if (!self || !result || self->m_copy->text().isEmpty())
                    return;
                if (highlighted >= 0 && highlighted < result->records.size()) {
                    self->m_copySource = result->records.at(highlighted).value.value<Device>();
                    self->m_copy->setText(self->m_copySource->toString());
                    self->copyDevice();
                } else if (highlighted == result->records.size() && !self->m_copy->text().isEmpty()) {
                    self->m_copySource.reset();
                    self->m_copy->setText(QString());
                    self->copyDevice();
                }
            }};
}

void AddDeviceScreen::connectCopyField()
{
    auto *chosen = new QLabel();
    chosen->setObjectName(QStringLiteral("copyChosenIcon"));
    chosen->setPixmap(masterDataPixmap(MasterDataIcon::smartphone, themeColors().primary, 20, devicePixelRatioF()));
    chosen->setToolTip(QStringLiteral("Es ist ein\nGerät ausgewählt"));
    chosen->hide();
    m_copyChosenIcon = chosen;
    m_copy->setSuffix(chosen);
    connect(m_copy, &CustomTextField::changed, this, [this] {
        m_copySource.reset();
        m_copyChosenIcon->hide();
    });
    connect(m_copy, &CustomTextField::selected, this, [this](std::optional<SuggestionItem> item) {
        m_copySource = item ? std::optional<Device>(item->value.value<Device>()) : std::nullopt;
        m_copy->setText(m_copySource ? m_copySource->toString() : QString());
        copyDevice();
    });
}

QList<FieldRow> AddDeviceScreen::deviceRows()
{
    const std::shared_ptr<DeviceRepository> devices = m_bloc.deviceRepository();
    return {// A new group is made by typing its name: leaving keeps what was typed unless the worker took a
            // group, so a new name is never replaced by a group that begins with it.
            {.label = QStringLiteral("Gruppe"),
             .noun = {.gender = GermanNoun::Gender::feminine},
             .objectName = QStringLiteral("groupField"),
             .keep = &m_group,
             .required = true,
             .description =
                 QStringLiteral("Sie können wahlweise eine bestehende Gruppe auswählen oder eine neue erstellen, "
                                "indem Sie einfach den Namen der neuen Gruppe in das Feld eintragen."),
             .allowFreeText = true,
             .typedStands = true,
             .suggestions = [devices](QString text) -> QCoro::Task<SuggestionResult> {
                 const std::optional<QString> query = text;
                 const QStringList names = co_await devices->listDeviceGroups(query);
                 SuggestionResult result{.totalCount = int(names.size())};
                 for (const QString &name : names)
                     result.records << SuggestionItem{name, name};
                 co_return result;
             },
             .bind = m_draft.bind(&Device::group)},
            // The page names the maker only; the backend finds or makes the manufacturer record.
            {.label = QStringLiteral("Marke"),
             .objectName = QStringLiteral("brandField"),
             .keep = &m_brand,
             .required = true,
             .bind = m_draft.bind([](const Device &device) { return device.manufacturer.name; },
                                  [](Device &device, const QString &text) {
                                      device.manufacturer = Manufacturer{
                                          .name = text, .imageUrl = std::nullopt, .manufacturerId = QString()};
                                  })},
            {.label = QStringLiteral("Untergruppen"),
             .objectName = QStringLiteral("tagsField"),
             .keep = &m_tags,
             .description = QStringLiteral(
                 "Sortieren Sie Geräte weiter mit Komma getrennten Unterkategorien (Beispiel: \"S-Serie, Plus\")\n"
                 "Erklärung: Legen Sie z.B. drei Samsung Smartphones an und geben zwei davon die Untergruppe "
                 "\"S-Serie\" wird der Kunde im Kioskmode nach der Auswahl von \"Samsung\" die Möglichkeit haben "
                 "zwischen \"S-Serie\" und \"Sonstige\" zu wählen (Die Untergruppe \"Sonstige\" wird dabei "
                 "automatisch generiert und muss hier nicht eingegeben werden)."),
             .bind = m_draft.bind([](const Device &device) { return device.tagsAsCommaList(); },
                                  [](Device &device, const QString &text) {
                                      device.tags.clear();
                                      for (const QString &tag : text.split(u','))
                                          device.tags << tag.trimmed();
                                  })},
            {.label = QStringLiteral("Modell"),
             .objectName = QStringLiteral("modelField"),
             .keep = &m_model,
             .required = true,
             .bind = m_draft.bind(&Device::model)},
            {.label = QStringLiteral("Bild URL"),
             .objectName = QStringLiteral("imageUrlField"),
             .keep = &m_imageUrl,
             .description = QStringLiteral(
                 "Geben Sie hier die URL eines Bildes des Gerätes ein, das im Kiosk Mode und an anderen Stellen "
                 "angezeigt wird. Bestätigen Sie mit Enter, um das Bild zu laden.\nAchtung: Nicht alle Quellen "
                 "unterstützen die Anzeige der Bilder in der Webversion des Kiosk-Mode!"),
             .bind = m_draft.bindAlways(&Device::imageUrl)}};
}

void AddDeviceScreen::connectDeviceFields()
{
    connect(m_group, &CustomTextField::selected, this, [this](std::optional<SuggestionItem> item) {
        if (item) {
            m_group->setText(item->text);
            m_brand->focusInput();
        }
    });
    m_preview =
        new UrlPicture(QSize(45, 45), MasterDataIcon::picture, MasterDataIcon::brokenPicture, themeColors().error);
    m_preview->setObjectName(QStringLiteral("devicePicturePreview"));
    m_imageUrl->setLeading(m_preview);
    connect(m_imageUrl, &CustomTextField::finished, this, [this] { m_preview->setUrl(m_imageUrl->text()); });
}

void AddDeviceScreen::buildPriceHeading(QVBoxLayout *layout)
{
    auto *heading = new QHBoxLayout;
    heading->addWidget(formHeading(QStringLiteral("Reparaturpreise"), 1.3));
    QToolButton *edit = iconToolButton(kitIcon(IconKind::edit, themeColors().primary),
                                       QStringLiteral("editPricesButton"), QString(), 22);
    edit->setFocusPolicy(Qt::StrongFocus);
    m_editButton = edit;
    connect(edit, &QToolButton::clicked, this, [this, edit] {
        // Taking the focus first commits a price being typed.
        edit->setFocus(Qt::OtherFocusReason);
        m_bloc.add(EditMode{});
    });
    QToolButton *sync =
        iconToolButton(masterDataIcon(MasterDataIcon::sync, themeColors().primary), QStringLiteral("syncPricesButton"),
                       QStringLiteral("Alle B2B Preise\nmit B2C Preisen füllen"), 22);
    connect(sync, &QToolButton::clicked, this, [this] { m_bloc.add(SyncPrices{}); });
    QToolButton *hide =
        iconToolButton(masterDataIcon(MasterDataIcon::hide, themeColors().primary),
                       QStringLiteral("deactivateAllButton"), QStringLiteral("Alle Optionen\ndeaktivieren"), 22);
    connect(hide, &QToolButton::clicked, this, [this] { m_bloc.add(DeactivateAllOptions{}); });
    heading->addWidget(edit);
    heading->addWidget(sync);
    heading->addWidget(hide);
    heading->addStretch();
    layout->addSpacing(20);
    layout->addLayout(heading);
    layout->addWidget(
        formExplanation(QStringLiteral("Reparaturpreise für B2B Kunden werden als Nettopreise gerechnet.")));
    m_cardArea = new QWidget();
    m_cardArea->setObjectName(QStringLiteral("errorPriceCards"));
    // One sheet for all price inputs of the cards.
    m_cardArea->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; "
                       "border-radius: 6px; padding: 4px 6px; }")
            .arg(themeColors().fieldOnPanel.name(), themeColors().onSurface.name(), themeColors().outline.name()));
    m_cardLayout = new FlowLayout(m_cardArea, 7, 7);
    layout->addWidget(m_cardArea);
}

bool AddDeviceScreen::cardsComplete() const
{
    return m_built >= m_cardOrder.size() && m_updated >= m_built &&
           m_cardOrder.size() == m_bloc.state().errorPrices.size();
}

void AddDeviceScreen::fillFromDevice()
{
    // The device handed in fills the form at once; the stored device loaded after it fills it again
    // unless the user has begun typing, so that the form never shows an older copy than it saves over.
    const AddDeviceState &state = m_bloc.state();
    if (!state.device || state.device == m_shownDevice || (m_shownDevice && hasUnsavedChanges()))
        return;
    m_shownDevice = state.device;
    m_draft.load(*state.device);
    m_preview->setUrl(m_imageUrl->text());
}

void AddDeviceScreen::render()
{
    const AddDeviceState &state = m_bloc.state();
    setRecordTitle(QStringLiteral("Gerät"), state.device.has_value());
    m_copy->setVisible(!state.device);
    m_copyChosenIcon->setVisible(m_copySource.has_value());
    setBusy(state.status == AddDeviceStatus::loading);
    syncCards();
}

void AddDeviceScreen::syncCards()
{
    const AddDeviceState &state = m_bloc.state();
    QList<int> order;
    order.reserve(state.errorPrices.size());
    for (const ErrorPrice &price : state.errorPrices)
        order << price.error.errorIndex;
    if (order != m_cardOrder) {
        // Another catalogue: the cards are made again.
        m_cardLayout->clear();
        for (ErrorPriceCard *card : std::as_const(m_cards))
            card->deleteLater();
        m_cards.clear();
        m_cardOrder = order;
        m_built = 0;
    }
    // Every card shows the new state, a batch per turn of the event loop, so that switching hundreds of
    // cards to inputs never blocks input.
    m_updated = 0;
    processCards();
}

AddDeviceScreen::~AddDeviceScreen()
{
    // ~QWidget deletes the children after this screen's members are gone, and a price input that has
    // the focus then finishes its editing. ~QObject would drop the connections only after that: from
    // here on nothing a child emits reaches this screen, so no typed price is committed through it.
    for (QObject *child : findChildren<QObject *>())
        disconnect(child, nullptr, this, nullptr);
}

void AddDeviceScreen::processCards()
{
    const AddDeviceState &state = m_bloc.state();
    int budget = addDeviceCardBatch;
    for (; budget > 0 && m_updated < m_built; ++m_updated) {
        const ErrorPrice &price = state.errorPrices.at(m_updated);
        ErrorPriceCard *card = m_cards.value(price.error.errorIndex);
        if (card && card->display(price, state.editing))
            --budget;
    }
    for (; budget > 0 && m_built < m_cardOrder.size(); ++m_built, --budget) {
        const ErrorPrice &price = state.errorPrices.at(m_built);
        const int errorIndex = price.error.errorIndex;
        auto *card = new ErrorPriceCard(m_cardArea);
        connect(card, &ErrorPriceCard::enabledChanged, this,
                [this, errorIndex](bool enabled) { setPriceEnabled(errorIndex, enabled); });
        connect(card, &ErrorPriceCard::priceCommitted, this,
                [this, errorIndex](bool b2c, QLineEdit *input) { commitPrice(errorIndex, b2c, input); });
        card->display(price, state.editing);
        m_cardLayout->addWidget(card);
        m_cards.insert(errorIndex, card);
        m_updated = std::max(m_updated, m_built + 1);
    }
    const bool done = m_built >= m_cardOrder.size() && m_updated >= m_built;
    if (done)
        m_batchTimer->stop();
    else if (!m_batchTimer->isActive())
        m_batchTimer->start();
}

void AddDeviceScreen::setPriceEnabled(int errorIndex, bool enabled)
{
    for (const ErrorPrice &price : m_bloc.state().errorPrices) {
        if (price.error.errorIndex == errorIndex) {
            ErrorPrice changed = price;
            changed.enabled = enabled;
            m_bloc.add(UpdateErrorPrice{changed});
            return;
        }
    }
}

void AddDeviceScreen::commitPrice(int errorIndex, bool b2c, QLineEdit *input)
{
    const std::optional<double> value = readDevicePrice(input->text());
    if (!value)
        return;
    input->setText(devicePriceText(*value));
    for (const ErrorPrice &price : m_bloc.state().errorPrices) {
        if (price.error.errorIndex == errorIndex) {
            ErrorPrice changed = price;
            (b2c ? changed.priceB2c : changed.priceB2b) = *value;
            if (changed != price)
                m_bloc.add(UpdateErrorPrice{changed});
            return;
        }
    }
}

void AddDeviceScreen::copyDevice()
{
    m_copyChosenIcon->setVisible(m_copySource.has_value());
    if (m_copySource) {
        const Device &source = *m_copySource;
        m_group->setText(source.group);
        m_brand->setText(source.manufacturer.name);
        m_tags->setText(source.tags.join(QStringLiteral(", ")));
        const QList<ErrorPrice> current = m_bloc.state().errorPrices;
        for (const ErrorPrice &entry : current) {
            std::optional<ErrorPrice> copied;
            for (const ErrorPrice &price : source.errorPrices) {
                if (price.error.errorIndex == entry.error.errorIndex) {
                    copied = price;
                    break;
                }
            }
            if (!copied)
                copied = ErrorPrice{.error = entry.error, .priceB2c = 0.0, .priceB2b = entry.priceB2b, .enabled = true};
            m_bloc.add(ChangeErrorPrice{entry.error, *copied});
        }
        m_model->focusInput();
    } else {
        m_group->focusInput();
    }
}

void AddDeviceScreen::save()
{
    std::optional<Device> device = m_draft.read();
    bool valid = device.has_value();
    for (ErrorPriceCard *card : std::as_const(m_cards)) {
        if (!card->validatePrices())
            valid = false;
    }
    if (!valid)
        return;
    const AddDeviceState &state = m_bloc.state();
    device->errorPrices = state.errorPrices;
    device->deviceId = state.device ? state.device->deviceId : QString();
    if (state.device)
        m_bloc.add(EditDevice{*device});
    else
        m_bloc.add(AddDevice{*device});
}

QCoro::Task<void> AddDeviceScreen::confirmDelete()
{
    QPointer<AddDeviceScreen> self(this);
    DeleteDialogRequest request{QStringLiteral("Gerät"), QStringLiteral("das")};
    const bool confirmed = co_await m_dialogs->showDeleteDialog(this, request);
    // The page closes once the backend confirmed the deletion; a failure shows and nothing is lost.
    if (self && confirmed && self->m_bloc.state().device)
        self->m_bloc.add(DeleteDevice{*self->m_bloc.state().device});
}

void AddDeviceScreen::onState()
{
    fillFromDevice();
    render();
    const AddDeviceState &state = m_bloc.state();
    switch (state.status) {
    case AddDeviceStatus::error:
        showErrorNotice(QStringLiteral("beim Speichern des Geräts ist ein Fehler aufgetreten ") +
                        (state.message ? u'(' + *state.message + u')' : QString()));
        break;
    case AddDeviceStatus::saved:
        if (m_closeOnSave) {
            Q_EMIT leaveRequested();
            return;
        }
        showSavedNotice(QStringLiteral("das Gerät wurde erfolgreich gespeichert"));
        break;
    case AddDeviceStatus::deleted:
        Q_EMIT leaveRequested();
        break;
    default:
        break;
    }
}

} // namespace master_data
