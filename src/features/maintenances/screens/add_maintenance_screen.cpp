#include "features/maintenances/screens/add_maintenance_screen.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/container_icon_button.h"
#include "components/custom_app_bar.h"
#include "components/date_time_pickers.h"
#include "components/dialog_service.h"
#include "components/discard_from_layout.h"
#include "components/editor_page.h"
#include "components/field_table.h"
#include "components/flush_bar.h"
#include "components/form_fields.h"
#include "components/form_heading.h"
#include "components/icons.h"
#include "components/loading_overlay.h"
#include "components/style.h"
#include "components/theme.h"
#include "core/utils/german_date.h"
#include "core/utils/text_helpers.h"
#include "customer_repository/customer_repository.h"
#include "device_repository/device_repository.h"
#include "features/maintenances/blocs/add_maintenance_bloc.h"
#include "features/store/blocs/store_bloc.h"
#include "history_components/history_row.h"
#include "navigation/entry_points.h"

using namespace store;

namespace maintenances {

namespace {

// Typing in the field of a record forgets the chosen record; choosing one of the offered records takes
// it, any other choice forgets it.
template <typename Record>
void followRecordField(QObject *context, AddMaintenanceBloc &bloc, CustomTextField *field,
                       std::optional<Record> AddMaintenanceState::*chosen,
                       OptionalChange<Record> maintenance_editor::ChangeData::*change)
{
    const auto send = [&bloc, change](OptionalChange<Record> value) {
        maintenance_editor::ChangeData data;
        data.*change = std::move(value);
        bloc.add(data);
    };
    QObject::connect(field, &CustomTextField::changed, context, [&bloc, chosen, send] {
        if (bloc.state().*chosen)
            send(OptionalChange<Record>(cleared));
    });
    QObject::connect(field, &CustomTextField::selected, context, [send](std::optional<SuggestionItem> item) {
        if (item && item->value.canConvert<Record>())
            send(OptionalChange<Record>(item->value.value<Record>()));
        else
            send(OptionalChange<Record>(cleared));
    });
}

} // namespace

AddMaintenanceScreen::AddMaintenanceScreen(AddMaintenanceBloc &bloc, std::shared_ptr<DialogService> dialogs,
                                           std::shared_ptr<DateTimePickers> pickers, StoreBloc *store, QWidget *parent)
    : EditorPage(EditorPageOptions{.title = QStringLiteral("Wartung anlegen"),
                                   .appBarName = QStringLiteral("maintenanceAppBar"),
                                   .saveText = QStringLiteral("Wartung")},
                 parent)
    , m_bloc(bloc)
    , m_dialogs(std::move(dialogs))
    , m_pickers(std::move(pickers))
    , m_store(store)
{
    setObjectName(QStringLiteral("addMaintenanceScreen"));
    m_labelButton = appBarAction(IconKind::print, QStringLiteral("Etikett drucken"), QStringLiteral("labelButton"),
                                 themeColors().onSurface);
    connect(m_labelButton, &QToolButton::clicked, this, [this] { m_bloc.add(GenerateMaintenanceLable{}); });
    appBar()->addAction(m_labelButton);
    connect(addDeleteAction(QStringLiteral("Wartung löschen")), &QToolButton::clicked, this,
            [this] { confirmDelete(); });

    const AddMaintenanceState &state = m_bloc.state();
    // The holder keeps the typed texts; the chosen customer and device must be records.
    addFields(
        {{.label = QStringLiteral("Kunde"),
          .objectName = QStringLiteral("customerField"),
          .keep = &m_customer,
          .required = true,
          .suggestions =
              recordSuggestions<Customer>([repository = m_bloc.repositories().customers](const QString &text) {
                  return repository->queryCustomers(text);
              }),
          .onCreate = [this] { createCustomer(); },
          .validator = [this]() -> std::optional<QString> {
              if (m_bloc.state().customer)
                  return std::nullopt;
              return QStringLiteral("Es muss ein Kunde ausgewählt werden");
          },
          .controller = state.inputs.customer.get()},
         {.label = QStringLiteral("Gerät"),
          .objectName = QStringLiteral("deviceField"),
          .keep = &m_device,
          .required = true,
          .allowNone = true,
          .suggestions = recordSuggestions<Device>([repository = m_bloc.repositories().devices](const QString &text) {
              return repository->queryDevices(text);
          }),
          .validator = [this]() -> std::optional<QString> {
              if (m_bloc.state().device)
                  return std::nullopt;
              return QStringLiteral("Es muss ein Gerät ausgewählt werden");
          },
          .controller = state.inputs.device.get()},
         {.label = m_store && m_store->state().store && m_store->state().store->showImeiLabel
                       ? QStringLiteral("IMEI / Seriennummer")
                       : QStringLiteral("Seriennummer"),
          .objectName = QStringLiteral("serialNumberField"),
          .keep = &m_serial,
          .required = true,
          .controller = state.inputs.serialNumber.get()}});
    decorateCustomerField();
    decorateDeviceField();
    buildDates();
    buildNotify();
    form()->addWidget(saveButton(), 0, Qt::AlignLeft);
    connect(this, &EditorPage::saveRequested, this, &AddMaintenanceScreen::save);
    buildActions();
    buildHistory();
    form()->addStretch();

    connect(&m_bloc, &BlocBase::stateChanged, this, &AddMaintenanceScreen::onState);
    connect(&m_bloc, &AddMaintenanceBloc::deleted, this, &AddMaintenanceScreen::leaveRequested);
    relayoutActions();
    render();
    watchInputs();
}

void AddMaintenanceScreen::decorateCustomerField()
{
    auto *customerBadges = new QWidget(m_customer);
    auto *customerBadgesLayout = new QHBoxLayout(customerBadges);
    customerBadgesLayout->setContentsMargins(0, 0, 0, 0);
    customerBadgesLayout->setSpacing(6);
    m_noticeBadge = new QLabel(customerBadges);
    m_noticeBadge->setObjectName(QStringLiteral("customerNoticeBadge"));
    m_customerBadge = new QLabel(customerBadges);
    m_customerBadge->setObjectName(QStringLiteral("customerBadge"));
    customerBadgesLayout->addWidget(m_noticeBadge);
    customerBadgesLayout->addWidget(m_customerBadge);
    m_customer->setSuffix(customerBadges);
    m_editCustomerButton =
        new ContainerIconButton({.text = QStringLiteral("Bearbeiten"),
                                 .tooltip = QStringLiteral("Bearbeiten Sie den\nausgewählten Kunden"),
                                 .small = true});
    m_editCustomerButton->setObjectName(QStringLiteral("editCustomerButton"));
    connect(m_editCustomerButton, &QAbstractButton::clicked, this, [this] {
        const std::optional<Customer> customer = m_bloc.state().customer;
        if (!customer)
            return;
        entryPoints().routeToCustomer(this, CustomerRouteRequest{.customerRepository = m_bloc.repositories().customers,
                                                                 .jobRepository = m_bloc.repositories().jobs,
                                                                 .customer = *customer,
                                                                 .closeOnSave = true});
    });
    m_customer->setTooltipWidget(m_editCustomerButton);
    followRecordField(this, m_bloc, m_customer, &AddMaintenanceState::customer,
                      &maintenance_editor::ChangeData::customer);
}

void AddMaintenanceScreen::decorateDeviceField()
{
    m_deviceBadge = new QLabel(m_device);
    m_deviceBadge->setObjectName(QStringLiteral("deviceBadge"));
    m_deviceBadge->setToolTip(QStringLiteral("Es ist ein\nGerät ausgewählt"));
    m_device->setSuffix(m_deviceBadge);
    followRecordField(this, m_bloc, m_device, &AddMaintenanceState::device, &maintenance_editor::ChangeData::device);
}

void AddMaintenanceScreen::buildDates()
{
    QVBoxLayout *layout = form();
    auto dateRow = [&](const QString &caption, const QString &name, QLabel **label, bool last) {
        auto *row = new QHBoxLayout();
        auto *text = new QLabel(caption);
        *label = new QLabel();
        (*label)->setObjectName(name + QStringLiteral("Label"));
        (*label)->setFont(scaledFont((*label)->font(), 1.0, QFont::Bold));
        auto *button =
            iconToolButton(kitIcon(IconKind::calendar, themeColors().primary), name + QStringLiteral("Button"));
        connect(button, &QToolButton::clicked, this, [this, last] { pickDate(last); });
        row->addWidget(text);
        row->addWidget(*label);
        row->addWidget(button);
        return row;
    };
    auto *lastRow =
        dateRow(QStringLiteral("Letzte Wartung am:"), QStringLiteral("lastMaintenance"), &m_lastLabel, true);
    lastRow->addStretch();
    layout->addLayout(lastRow);
    auto *nextRow =
        dateRow(QStringLiteral("Nächste Wartung am:"), QStringLiteral("nextMaintenance"), &m_nextLabel, false);
    nextRow->addSpacing(30);
    addFields({{.label = QStringLiteral("Wartungszyklus (in Tagen)"),
                .objectName = QStringLiteral("cycleField"),
                .keep = &m_cycle,
                .keyboardType = CustomKeyboardType::integer,
                .required = true,
                .controller = m_bloc.state().inputs.cycle.get()}},
              nextRow);
    nextRow->setStretchFactor(m_cycle, 1);
    connect(m_cycle, &CustomTextField::changed, this, [this] {
        bool ok = false;
        const int cycle = m_cycle->text().toInt(&ok);
        if (ok)
            m_bloc.add(maintenance_editor::ChangeData{.cycle = cycle});
    });
    layout->addLayout(nextRow);
}

void AddMaintenanceScreen::buildNotify()
{
    m_notify = new QCheckBox(QStringLiteral("Kunde automatisch benachrichtigen"));
    m_notify->setObjectName(QStringLiteral("notifyCheckBox"));
    m_notify->setFont(scaledFont(m_notify->font(), 1.0, QFont::Bold));
    connect(m_notify, &QCheckBox::toggled, this, [this](bool on) {
        if (on != m_bloc.state().notifyCustomer)
            m_bloc.add(maintenance_editor::ChangeData{.notifyCustomer = on});
    });
    form()->addWidget(m_notify);
    auto *notifyHint = new QLabel(QStringLiteral("Der Kunde wird ca. 4 Wochen vor der nächsten Wartung automatisch per "
                                                 "E-Mail an die Wartung erinnert."));
    notifyHint->setWordWrap(true);
    form()->addWidget(notifyHint);
}

void AddMaintenanceScreen::buildActions()
{
    m_actions = new QWidget();
    m_actionsGrid = new QGridLayout(m_actions);
    m_actionsGrid->setContentsMargins(0, 10, 0, 10);
    auto *notifyNow = new ContainerIconButton(ContainerIconButton::Options{
        .text = QStringLiteral("Kunde benachrichtigen"),
        .tooltip =
            QStringLiteral("Das manuelle versenden einer\nBenachrichtigung hat keine\nAuswirkung auf die\nautomatische "
                           "Benachrichtigung"),
        .icon = IconKind::upload});
    notifyNow->setObjectName(QStringLiteral("notifyCustomerButton"));
    connect(notifyNow, &QAbstractButton::clicked, this, [this] {
        if (m_store && m_store->state().store)
            m_bloc.add(SendMaintenanceEmail{*m_store->state().store});
        else
            m_bloc.add(SendMaintenanceEmail{Shop{}});
    });
    auto *repeat = new ContainerIconButton(
        ContainerIconButton::Options{.text = QStringLiteral("Wartung durchführen"),
                                     .tooltip = QStringLiteral("Es wird ein neuer Auftrag\naus der Wartung erstellt"),
                                     .icon = IconKind::update});
    repeat->setObjectName(QStringLiteral("performMaintenanceButton"));
    connect(repeat, &QAbstractButton::clicked, this, [this] {
        const std::optional<Maintenance> contract = m_bloc.state().maintenance;
        if (!contract)
            return;
        JobRouteRequest request;
        request.jobs = m_bloc.repositories().jobs;
        request.customers = m_bloc.repositories().customers;
        request.devices = m_bloc.repositories().devices;
        request.maintenance = *contract;
        entryPoints().routeToJob(this, std::move(request));
    });
    m_actionButtons = {notifyNow, repeat};
    form()->addWidget(m_actions);
}

void AddMaintenanceScreen::buildHistory()
{
    m_history = new QWidget();
    auto *historyLayout = new QVBoxLayout(m_history);
    historyLayout->setContentsMargins(0, 0, 0, 0);
    auto *historyHead = new QHBoxLayout();
    auto *toggle = new QToolButton();
    toggle->setObjectName(QStringLiteral("historyToggleButton"));
    toggle->setAutoRaise(true);
    m_historyHeader = formHeading(QStringLiteral("Historie:"), 1.3);
    connect(toggle, &QToolButton::clicked, this, [this] { m_bloc.add(ToggleMaintenanceJobHistory{}); });
    historyHead->addWidget(m_historyHeader);
    historyHead->addWidget(toggle);
    historyHead->addStretch();
    m_historyPager = new QWidget();
    auto *pager = new QHBoxLayout(m_historyPager);
    pager->setContentsMargins(0, 0, 0, 0);
    auto *back =
        iconToolButton(kitIcon(IconKind::chevronLeft, themeColors().onSurface), QStringLiteral("historyBackButton"));
    connect(back, &QToolButton::clicked, this,
            [this] { m_bloc.add(LoadMaintenanceJobHistory{m_bloc.state().offset - 25}); });
    // The page indicator goes back to the first page when tapped.
    m_pageButton = new QToolButton();
    m_pageButton->setObjectName(QStringLiteral("historyPageButton"));
    m_pageButton->setAutoRaise(true);
    m_pageButton->setToolTip(QStringLiteral("Zur ersten Seite"));
    connect(m_pageButton, &QToolButton::clicked, this, [this] { m_bloc.add(LoadMaintenanceJobHistory{0}); });
    auto *forward = iconToolButton(kitIcon(IconKind::chevronRight, themeColors().onSurface),
                                   QStringLiteral("historyForwardButton"));
    connect(forward, &QToolButton::clicked, this,
            [this] { m_bloc.add(LoadMaintenanceJobHistory{m_bloc.state().offset + 25}); });
    pager->addWidget(back);
    pager->addWidget(m_pageButton);
    pager->addWidget(forward);
    historyHead->addWidget(m_historyPager);
    historyLayout->addLayout(historyHead);
    m_historyRows = new QVBoxLayout();
    historyLayout->addLayout(m_historyRows);
    form()->addWidget(m_history);
}

void AddMaintenanceScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayoutActions();
}

void AddMaintenanceScreen::relayoutActions()
{
    if (!m_actionsGrid)
        return;
    const int columns = std::clamp(width() / 430, 1, int(m_actionButtons.size()));
    for (ContainerIconButton *button : m_actionButtons)
        m_actionsGrid->removeWidget(button);
    for (int i = 0; i < m_actionButtons.size(); ++i)
        m_actionsGrid->addWidget(m_actionButtons[i], i / columns, i % columns);
}

void AddMaintenanceScreen::render()
{
    const AddMaintenanceState &state = m_bloc.state();
    const bool stored = state.maintenance.has_value();
    setRecordTitle(QStringLiteral("Wartung"), stored);
    m_labelButton->setVisible(stored);
    m_actions->setVisible(stored);
    m_history->setVisible(stored);
    // The fields know the chosen records too: a field with suggestions is valid only with a choice.
    m_customer->setSelectedValue(state.customer ? std::optional<SuggestionItem>(SuggestionItem{
                                                      state.customer->toString(), QVariant::fromValue(*state.customer)})
                                                : std::nullopt);
    m_device->setSelectedValue(state.device ? std::optional<SuggestionItem>(SuggestionItem{
                                                  state.device->toString(), QVariant::fromValue(*state.device)})
                                            : std::nullopt);
    m_lastLabel->setText(germanDate(state.lastMaintenance));
    m_nextLabel->setText(germanDate(state.nextMaintenance));
    if (m_notify->isChecked() != state.notifyCustomer) {
        const QSignalBlocker blocker(m_notify);
        m_notify->setChecked(state.notifyCustomer);
    }
    auto *toggle = m_history->findChild<QToolButton *>(QStringLiteral("historyToggleButton"));
    toggle->setArrowType(state.showHistory ? Qt::DownArrow : Qt::UpArrow);
    m_historyPager->setVisible(state.showHistory);
    const int page = int(std::ceil(state.offset / 25.0)) + 1;
    const int pages = int(std::ceil(state.documentCount / 25.0));
    m_pageButton->setText(QString::number(page) + QStringLiteral(" / ") + QString::number(pages));
    deleteLayoutItems(m_historyRows);
    if (state.showHistory && state.maintenanceJobHistory) {
        for (const Job &job : *state.maintenanceJobHistory) {
            auto *row = new JobHistoryOverviewRow(job);
            connect(row, &JobHistoryOverviewRow::openJobRequested, this, [this](const QString &jobNumber) {
                JobRouteRequest request;
                request.jobNumber = jobNumber;
                request.jobs = m_bloc.repositories().jobs;
                entryPoints().routeToJob(this, std::move(request));
            });
            m_historyRows->addWidget(row);
        }
    }
    updateBadges();
    setBusy(state.status == AddMaintenanceStatus::loading);
}

void AddMaintenanceScreen::updateBadges()
{
    const AddMaintenanceState &state = m_bloc.state();
    const ThemeColors &colors = themeColors();
    const std::optional<Customer> &customer = state.customer;
    if (customer) {
        showCustomerKind(m_customerBadge, customer->b2bCode.has_value(), colors.primary);
        m_noticeBadge->setPixmap(kitPixmap(IconKind::warning, QColor(0xFFFFC107u), 20));
        m_noticeBadge->setToolTip(customer->notice.value_or(QString()));
    }
    m_customerBadge->setVisible(customer.has_value());
    m_noticeBadge->setVisible(customer && customer->notice && !customer->notice->isEmpty());
    m_editCustomerButton->setVisible(customer.has_value());
    if (state.device)
        m_deviceBadge->setPixmap(kitPixmap(IconKind::devices, colors.primary, 20));
    m_deviceBadge->setVisible(state.device.has_value());
}

QCoro::Task<void> AddMaintenanceScreen::createCustomer()
{
    CustomerRouteRequest request;
    request.customerRepository = m_bloc.repositories().customers;
    request.jobRepository = m_bloc.repositories().jobs;
    request.closeOnSave = true;
    request.prefillCustomer = navigation::customerTypedInto(m_customer);
    return takeCreatedRecord<Customer>(
        this, m_customer, navigation::createCustomerThroughEditor(this, std::move(request)),
        [this](const Customer &created) {
            m_bloc.add(maintenance_editor::ChangeData{.customer = OptionalChange<Customer>(created)});
        });
}

void AddMaintenanceScreen::onState()
{
    render();
    const AddMaintenanceState &state = m_bloc.state();
    switch (state.status) {
    case AddMaintenanceStatus::error:
        // "Wartung": the noun is spelled right here, whatever older texts said.
        showErrorNotice(generateErrorMessage(QStringLiteral("Wartung"), state.message, state.messageOverride,
                                             QStringLiteral("der")));
        break;
    case AddMaintenanceStatus::saved:
        showSavedNotice(QStringLiteral("die Wartung wurde erfolgreich gespeichert"));
        break;
    case AddMaintenanceStatus::sendEmail:
        generateCustomFlushBar(this, QStringLiteral("der Kunde wurde erfolgreich benachrichtigt"),
                               QStringLiteral("Versendet"))
            ->show();
        break;
    default:
        break;
    }
}

void AddMaintenanceScreen::save()
{
    // Every field shows its message; the first failing one takes the focus.
    if (!fieldTable()->validate())
        return;
    if (m_bloc.state().maintenance)
        m_bloc.add(EditMaintenance{});
    else
        m_bloc.add(AddMaintenance{});
}

QCoro::Task<void> AddMaintenanceScreen::pickDate(bool last)
{
    QPointer<AddMaintenanceScreen> self(this);
    const QDateTime shown = last ? m_bloc.state().lastMaintenance : m_bloc.state().nextMaintenance;
    const std::optional<QDate> picked =
        co_await m_pickers->pickDate(this, shown.date(), QDate(2023, 1, 1), QDate(2100, 1, 1));
    if (!self)
        co_return;
    if (!picked) {
        self->m_bloc.add(maintenance_editor::ChangeData{});
        co_return;
    }
    const QDateTime date(*picked, shown.time());
    if (last)
        self->m_bloc.add(maintenance_editor::ChangeData{.lastMaintenance = date});
    else
        self->m_bloc.add(maintenance_editor::ChangeData{.nextMaintenance = date});
}

QCoro::Task<void> AddMaintenanceScreen::confirmDelete()
{
    QPointer<AddMaintenanceScreen> self(this);
    const DeleteDialogRequest request{QStringLiteral("Wartung"), QStringLiteral("die")};
    const bool confirmed = co_await m_dialogs->showDeleteDialog(this, request);
    if (!self || !confirmed)
        co_return;
    // The page stays until the backend confirmed; a failure shows and the contract is still there.
    self->m_bloc.add(DeleteMaintenance{});
}

} // namespace maintenances
