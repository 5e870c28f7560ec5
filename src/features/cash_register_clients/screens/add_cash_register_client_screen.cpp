#include "features/cash_register_clients/screens/add_cash_register_client_screen.h"

#include <stdexcept>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "cash_register_repository/cash_register_repository.h"
#include "components/container_icon_button.h"
#include "components/custom_app_bar.h"
#include "components/custom_text_field.h"
#include "components/dialog_service.h"
#include "components/editor_page.h"
#include "components/form_fields.h"
#include "components/icons.h"
#include "components/page_stack.h"
#include "components/theme.h"
#include "navigation/entry_points.h"

namespace cash_register_clients {

namespace {

QFrame *tillEditorNotice(QWidget *parent, const QString &name, const QColor &colour, QLabel **text)
{
    auto *notice = new QFrame(parent);
    notice->setObjectName(name);
    notice->setStyleSheet(QStringLiteral("QFrame#%1 { background: rgba(%2, %3, %4, 40); border: 1px solid %5; "
                                         "border-radius: 10px; }")
                              .arg(name)
                              .arg(colour.red())
                              .arg(colour.green())
                              .arg(colour.blue())
                              .arg(colour.name()));
    auto *row = new QHBoxLayout(notice);
    row->setContentsMargins(15, 12, 15, 12);
    row->setSpacing(12);
    auto *icon = new QLabel(notice);
    icon->setPixmap(kitPixmap(IconKind::warning, colour, 26, parent->devicePixelRatioF()));
    icon->setAlignment(Qt::AlignTop);
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *label = new QLabel(notice);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(label, 1);
    *text = label;
    return notice;
}

// The printer dialogs open with the printer the editor holds.
PrinterPairingServices withCurrentPrinter(PrinterPairingServices services, const AddCashRegisterClientState &state)
{
    services.currentAddress = state.printerAddress;
    services.currentPort = state.printerPort;
    return services;
}

till_admin::ChangeData tssChange(const std::optional<Tss> &tss)
{
    till_admin::ChangeData change;
    change.tss = std::make_optional(tss);
    return change;
}

} // namespace

AddCashRegisterClientScreen::AddCashRegisterClientScreen(AddCashRegisterClientBloc &bloc, TillScreenServices services,
                                                         QWidget *parent)
    : EditorPage(EditorPageOptions{.appBarName = QStringLiteral("tillAppBar"),
                                   .formName = QStringLiteral("tillForm"),
                                   .formMargins = QMargins(30, 20, 30, 30),
                                   .formSpacing = 6,
                                   .outerSpacing = 0,
                                   .saveText = QStringLiteral("Kasse"),
                                   .overlayName = QStringLiteral("tillLoadingOverlay")},
                 parent)
    , m_bloc(bloc)
    , m_services(std::move(services))
    , m_shown(bloc.state())
{
    setObjectName(QStringLiteral("addCashRegisterClientScreen"));
    QPointer<AddCashRegisterClientBloc> holder(&m_bloc);
    m_services.zvt.chooseTerminal = [holder](const QString &address, int port) {
        if (!holder || holder->isClosed())
            return;
        till_admin::ChangeData change;
        change.zvtAddress = std::make_optional<std::optional<QString>>(address);
        change.zvtPort = std::make_optional<std::optional<int>>(port);
        holder->add(change);
    };
    m_services.printer.choosePrinter = [holder](const QString &address, int port) {
        if (!holder || holder->isClosed())
            return;
        till_admin::ChangeData change;
        change.printerAddress = address;
        change.printerPort = port;
        holder->add(change);
    };
    if (!m_services.pairPrinter) {
        const PrinterPairingServices printer = m_services.printer;
        m_services.pairPrinter = [printer](QWidget *context, AddCashRegisterClientBloc *bloc) -> QCoro::Task<void> {
            PrinterPairingServices services = bloc ? withCurrentPrinter(printer, bloc->state()) : printer;
            co_await showPrinterPairingDialog(context, std::move(services));
        };
    }
    // Terminals are found the way printers are, on the terminal's port.
    if (!m_services.zvt.discoverTerminals)
        m_services.zvt.discoverTerminals = withDefaultPrinterServices({}).discoverPrinters;

    connect(this, &EditorPage::leaveRequested, this, [this] { closePage(); });
    m_deactivateButton = iconToolButton(QIcon(), QStringLiteral("deactivateTillButton"),
                                        QStringLiteral("Kasse deaktivieren"), 26, appBar());
    connect(m_deactivateButton, &QToolButton::clicked, this, [this] { confirmDeactivation(); });
    appBar()->addAction(m_deactivateButton);

    m_form = formWidget();
    buildNotices();
    buildTssFields();
    buildDeviceRows();
    form()->addSpacing(10);
    form()->addWidget(saveButton(), 0, Qt::AlignLeft);
    connect(this, &EditorPage::saveRequested, this, [this] { save(); });
    form()->addStretch();
    fillFromTill();
    connect(&m_bloc, &BlocBase::stateChanged, this, &AddCashRegisterClientScreen::onState);
    render();
}

AddCashRegisterClientScreen::~AddCashRegisterClientScreen() = default;

QString AddCashRegisterClientScreen::deactivatedNotice(const QDateTime &revokedAt)
{
    const QDate day = revokedAt.date();
    return QStringLiteral("Die Kasse wurde am %1.%2.%3 deaktiviert und kann daher aus rechtlichen Gründen weder "
                          "bearbeitet noch reaktiviert werden.")
        .arg(day.day(), 2, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.year());
}

QString AddCashRegisterClientScreen::deviceText(const std::optional<QString> &address, const std::optional<int> &port)
{
    if (!address || address->isEmpty())
        return QStringLiteral("-");
    return port ? *address + u':' + QString::number(*port) : *address;
}

void AddCashRegisterClientScreen::buildNotices()
{
    QLabel *newText = nullptr;
    m_newNotice = tillEditorNotice(m_form, QStringLiteral("newTillNotice"), QColor(0xFF2196F3), &newText);
    newText->setText(QStringLiteral(
        "Aus technischen Gründen kann eine neue Kasse immer nur direkt auf dem Gerät angelegt werden, auf dem sie "
        "später auch genutzt wird. Jedes Gerät erhält dabei eine eindeutige ID, die für die Identifikation und den "
        "ordnungsgemäßen Betrieb zwingend erforderlich ist. Es ist daher nicht möglich, Kassen für mehrere Geräte "
        "zentral oder vorab an einem anderen PC anzulegen und später zu übertragen."));
    form()->addWidget(m_newNotice);
    m_deactivatedNotice =
        tillEditorNotice(m_form, QStringLiteral("deactivatedTillNotice"), themeColors().error, &m_deactivatedText);
    m_deactivatedText->setObjectName(QStringLiteral("deactivatedTillLabel"));
    form()->addWidget(m_deactivatedNotice);
}

void AddCashRegisterClientScreen::buildTssFields()
{
    QPointer<AddCashRegisterClientScreen> self(this);
    // The chosen TSE lives in the holder, which the row shows.
    addFields({{.label = QStringLiteral("Name"),
                .objectName = QStringLiteral("tillNameField"),
                .keep = &m_nameField,
                .required = true,
                .description = QStringLiteral("Die Bezeichnung der Kasse. Diese Bezeichnung ist rein für interne "
                                              "Zwecke und kann daher ein beliebiger Text sein."),
                .bind = m_draft.bind(&CashRegisterClient::name)},
               {.label = QStringLiteral("TSE"),
                .noun = {.gender = GermanNoun::Gender::feminine},
                .objectName = QStringLiteral("tssField"),
                .keep = &m_tssField,
                .required = true,
                .description = QStringLiteral("Wählen Sie eine TSE aus, die die Transaktionen an dieser Kasse "
                                              "signiert. Die TSE muss der selben Filiale wie die Kasse zugeordnet "
                                              "sein."),
                .suggestions = recordSuggestions<Tss>(
                    [repository = m_bloc.repository()](const QString &text) { return repository->queryTss(text); }),
                .onFocusLost = [self](std::optional<SuggestionResult> last, int highlighted) {
                    // Before any suggestion list arrived, leaving keeps whatever the field and the state hold.
                    if (!self || !last)
                        return;
                    if (highlighted >= 0 && highlighted < last->records.size())
                        self->chooseTss(last->records.at(highlighted), false);
                    else
                        self->chooseTss(std::nullopt, false);
                }}});
    m_tssChosenIcon = new QLabel(m_tssField);
    m_tssChosenIcon->setObjectName(QStringLiteral("tssChosenIconLabel"));
    m_tssChosenIcon->setPixmap(kitPixmap(IconKind::receipt, themeColors().primary, 22, devicePixelRatioF()));
    m_tssChosenIcon->setToolTip(QStringLiteral("Es ist eine\nTSE ausgewählt"));
    m_tssField->setSuffix(m_tssChosenIcon);
    connect(m_tssField, &CustomTextField::changed, this, [this] {
        m_tssField->setSelectedValue(std::nullopt);
        m_bloc.add(tssChange(std::nullopt));
    });
    connect(m_tssField, &CustomTextField::selected, this,
            [this](const std::optional<SuggestionItem> &item) { chooseTss(item, true); });
    form()->addSpacing(20);
}

void AddCashRegisterClientScreen::buildDeviceRows()
{
    const auto deviceRow = [this](const QString &name, IconKind icon, const QString &tooltip, const QString &heading,
                                  QLabel **text) {
        auto *row = new QHBoxLayout;
        row->setSpacing(15);
        auto *button = new ContainerIconButton(
            {.tooltip = tooltip, .icon = icon, .verticalPadding = 12, .horizontalPadding = 12}, m_form);
        button->setObjectName(name);
        row->addWidget(button, 0, Qt::AlignVCenter);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(formHeading(heading, 1.0, m_form));
        *text = new QLabel(m_form);
        texts->addWidget(*text);
        row->addLayout(texts, 1);
        form()->addLayout(row);
        form()->addSpacing(10);
        return button;
    };
    m_printerButton = deviceRow(QStringLiteral("pairPrinterButton"), IconKind::print,
                                QStringLiteral("Drucker & Kassenschublade verbinden"),
                                QStringLiteral("Bondrucker / Kassenschublade:"), &m_printerText);
    m_printerText->setObjectName(QStringLiteral("printerLabel"));
    connect(m_printerButton, &ContainerIconButton::clicked, this, [this] { pairPrinter(); });
    m_terminalButton =
        deviceRow(QStringLiteral("pairTerminalButton"), IconKind::creditCard, QStringLiteral("ZVT Terminal verbinden"),
                  QStringLiteral("ZVT Terminal:"), &m_terminalText);
    m_terminalText->setObjectName(QStringLiteral("terminalLabel"));
    connect(m_terminalButton, &ContainerIconButton::clicked, this, [this] { pairTerminal(); });
}

bool AddCashRegisterClientScreen::isNew() const
{
    return !m_bloc.state().cashRegisterClient.has_value();
}

bool AddCashRegisterClientScreen::isDeactivated() const
{
    const auto &till = m_bloc.state().cashRegisterClient;
    return till && till->revokedAt.has_value();
}

void AddCashRegisterClientScreen::fillFromTill()
{
    const AddCashRegisterClientState &state = m_bloc.state();
    if (!state.cashRegisterClient)
        return;
    m_draft.load(*state.cashRegisterClient);
    if (state.tss) {
        const SuggestionItem item{.text = state.tss->toString(), .value = QVariant::fromValue(*state.tss)};
        m_tssField->setText(item.text);
        m_tssField->setSelectedValue(item);
    }
}

void AddCashRegisterClientScreen::chooseTss(const std::optional<SuggestionItem> &item, bool moveFocus)
{
    if (item) {
        m_tssField->setText(item->text);
        m_tssField->setSelectedValue(item);
        m_bloc.add(tssChange(item->value.value<Tss>()));
        if (moveFocus)
            m_printerButton->setFocus(Qt::TabFocusReason);
        return;
    }
    m_tssField->setText(QString());
    m_tssField->setSelectedValue(std::nullopt);
    m_bloc.add(tssChange(std::nullopt));
}

void AddCashRegisterClientScreen::onState()
{
    const AddCashRegisterClientState &state = m_bloc.state();
    const AddCashRegisterClientState previous = std::exchange(m_shown, state);
    if (m_closed)
        return;
    setBusy(state.status == AddCashRegisterClientStatus::loading);
    // Only a till the backend returned refills the form; ChangeData leaves typed text alone.
    if (previous.cashRegisterClient != state.cashRegisterClient)
        fillFromTill();
    render();
    if (previous.status == state.status)
        return;
    if (state.status == AddCashRegisterClientStatus::error) {
        showErrorNotice(QStringLiteral("beim Speichern der Kasse ist ein Fehler aufgetreten ") +
                        (state.message ? u'(' + *state.message + u')' : QString()));
    } else if (state.status == AddCashRegisterClientStatus::saved) {
        showSavedNotice(QStringLiteral("die Kasse wurde erfolgreich gespeichert"));
    }
}

void AddCashRegisterClientScreen::render()
{
    const AddCashRegisterClientState &state = m_bloc.state();
    const bool fresh = isNew();
    const bool deactivated = isDeactivated();
    const ThemeColors &colours = themeColors();
    setRecordTitle(QStringLiteral("Kasse"), !fresh);
    m_deactivateButton->setVisible(!fresh);
    m_deactivateButton->setIcon(kitIcon(IconKind::deleteForever, deactivated ? colours.disabled : colours.error));
    m_newNotice->setVisible(fresh);
    m_deactivatedNotice->setVisible(deactivated);
    if (deactivated)
        m_deactivatedText->setText(deactivatedNotice(*state.cashRegisterClient->revokedAt));
    m_nameField->setFieldEnabled(!deactivated);
    m_tssField->setFieldEnabled(fresh);
    m_tssChosenIcon->setVisible(state.tss.has_value());
    for (ContainerIconButton *button : {m_printerButton, m_terminalButton})
        button->setBackground(deactivated ? colours.disabled : colours.primary);
    m_printerText->setText(deviceText(state.printerAddress, state.printerPort));
    m_terminalText->setText(deviceText(state.zvtAddress, state.zvtPort));
    saveButton()->setEnabled(!deactivated);
}

void AddCashRegisterClientScreen::save()
{
    const AddCashRegisterClientState &state = m_bloc.state();
    if (isDeactivated() || state.status == AddCashRegisterClientStatus::loading)
        return;
    if (!state.printerAddress || !state.printerPort) {
        showErrorNotice(QStringLiteral("Es muss ein Drucker ausgewählt sein."));
        return;
    }
    const std::optional<CashRegisterClient> typed = m_draft.read();
    if (!typed)
        return;
    if (!state.cashRegisterClient) {
        m_bloc.add(AddCashRegisterClient{.name = typed->name});
        return;
    }
    CashRegisterClient::Changes changes;
    changes.name = typed->name;
    changes.printerAddress = state.printerAddress;
    changes.printerPort = state.printerPort;
    // Given as none on purpose, so a removed terminal is removed on the backend too.
    changes.zvtAddress = std::make_optional(state.zvtAddress);
    changes.zvtPort = std::make_optional(state.zvtPort);
    m_bloc.add(EditCashRegisterClient{.cashRegisterClient = state.cashRegisterClient->copyWith(changes)});
}

QCoro::Task<void> AddCashRegisterClientScreen::pairPrinter()
{
    if (isDeactivated())
        co_return;
    QPointer<AddCashRegisterClientBloc> holder(&m_bloc);
    co_await m_services.pairPrinter(this, holder.data());
}

QCoro::Task<void> AddCashRegisterClientScreen::pairTerminal()
{
    if (isDeactivated())
        co_return;
    // Opens with the terminal the editor holds, so a changed port or address is typed over it.
    ZvtPairingServices zvt = m_services.zvt;
    zvt.currentAddress = m_bloc.state().zvtAddress;
    zvt.currentPort = m_bloc.state().zvtPort;
    co_await showZvtTerminalPairingDialog(this, std::move(zvt));
}

QCoro::Task<void> AddCashRegisterClientScreen::confirmDeactivation()
{
    if (isNew() || isDeactivated() || !m_services.dialogs)
        co_return;
    QPointer<AddCashRegisterClientScreen> self(this);
    // Named arguments: GCC 12 destroys temporaries of an awaited call's arguments twice.
    DeleteDialogRequest request{
        .noun = QStringLiteral("Kasse"),
        .article = QStringLiteral("die"),
        .customMessage = QStringLiteral("Die Kasse wird deaktiviert. Diese Aktion kann nicht mehr rückgängig gemacht "
                                        "werden!"),
        .deleteReplacement = QStringLiteral("deaktivieren")};
    const bool confirmed = co_await m_services.dialogs->showDeleteDialog(this, std::move(request));
    if (!self || !confirmed || m_closed)
        co_return;
    m_bloc.add(DeactivateCashRegisterClient{});
}

void AddCashRegisterClientScreen::closePage()
{
    if (m_closed)
        return;
    m_closed = true;
    if (PageStack *stack = PageStack::of(this))
        stack->pop(this);
}

} // namespace cash_register_clients
