#include "features/jobs/screens/job_customer_section.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "components/container_icon_button.h"
#include "components/custom_data_cell.h"
#include "components/custom_text_field.h"
#include "components/discard_from_layout.h"
#include "components/form_fields.h"
#include "components/plain_label.h"
#include "components/theme.h"
#include "core/logging/logger.h"
#include "core/utils/german_date.h"
#include "customer_repository/customer_repository.h"
#include "features/authentication/blocs/my_user_bloc.h"
#include "features/jobs/blocs/add_job_bloc.h"
#include "features/jobs/screens/job_editor_context.h"
#include "features/jobs/screens/job_editor_parts.h"
#include "features/jobs/screens/job_record_picker.h"
#include "navigation/entry_points.h"
#include "navigation/home/home_bloc.h"
#include "status_repository/status_repository.h"
#include "storage_place_repository/storage_place_repository.h"

namespace jobs {

using jobscreen::suggestionsOf;

JobCustomerSection::JobCustomerSection(std::shared_ptr<JobEditorContext> context, QWidget *parent)
    : QWidget(parent)
    , m_context(std::move(context))
    , m_bloc(m_context->bloc())
{
    auto *block = new QVBoxLayout(this);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(0);
    m_appointments = new QWidget(this);
    m_appointments->setObjectName(QStringLiteral("appointmentCards"));
    auto *appointments = new QVBoxLayout(m_appointments);
    appointments->setContentsMargins(0, 10, 0, 0);
    appointments->setSpacing(8);
    block->addWidget(m_appointments);
    buildCustomerField();
    block->addWidget(m_customer);
    buildStatusField();
    block->addWidget(m_status);
    buildStorageField();
    block->addWidget(m_storage);
    RecordDraft<JobDraft> &draft = m_context->draft();
    m_context->addFields(block,
                         {{.label = QStringLiteral("Notizen"),
                           .objectName = QStringLiteral("notesField"),
                           .keep = &m_notes,
                           .keyboardType = CustomKeyboardType::multiline,
                           .maxLength = 1000,
                           .bind = draft.bindAlways(&JobData::notes)},
                          {.label = QStringLiteral("Referenz"),
                           .objectName = QStringLiteral("referenceField"),
                           .keyboardType = CustomKeyboardType::multiline,
                           .description = QStringLiteral("Nach diesem Feld kann im Kundenfrontend gesucht werden."),
                           .maxLength = 300,
                           .bind = draft.bindAlways(&JobData::reference)}});
    m_context->renderStates(this, [this](const AddJobState &state) { applyState(state); });
}

void JobCustomerSection::buildCustomerField()
{
    const jobscreen::JobRecordPicker<Customer> picker(m_bloc, &ChangeData::customer, &AddJobState::customer);
    m_customer = new CustomTextField(
        {.label = QStringLiteral("Kunde"),
         .required = true,
         .allowNone = true,
         .holds = SuggestionInteraction::Holds::record,
         .suggestions = [customers = m_bloc->repositories().customer](QString text) -> QCoro::Task<SuggestionResult> {
             try {
                 co_return suggestionsOf(co_await customers->queryCustomers(text));
             } catch (const std::exception &error) {
                 logger().error(QStringLiteral("Fehler beim laden der Kunden im Textfeld ") +
                                    QString::fromUtf8(error.what()),
                                QString::fromUtf8(error.what()), currentStackTrace());
                 co_return SuggestionResult{};
             }
         },
         .onCreate = [this] { jobscreen::launch(createCustomer()); },
         .onFocusLost = picker.focusLost(&m_customer),
         .suggestionBuilder = [](const SuggestionItem &item) -> QWidget * {
             const Customer customer = item.value.value<Customer>();
             if (customer.parentCustomers.isEmpty())
                 return nullptr;
             auto *row = new QWidget;
             auto *rowLayout = new QHBoxLayout(row);
             rowLayout->setContentsMargins(0, 0, 0, 0);
             auto *text = new QLabel(row);
             text->setObjectName(QStringLiteral("suggestionText"));
             text->setText(text->fontMetrics().elidedText(item.text, Qt::ElideRight, 10000));
             text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
             rowLayout->addWidget(text, 1);
             rowLayout->addWidget(jobscreen::parentCountBadge(static_cast<int>(customer.parentCustomers.size()), row));
             return row;
         }},
        this);
    m_customer->setObjectName(QStringLiteral("customerField"));
    picker.clearWhenTyped(m_customer, this);
    connect(m_customer, &CustomTextField::selected, this, [this, picker](std::optional<SuggestionItem> item) {
        picker.choose(item);
        m_status->focusInput();
    });
    buildCustomerBadges();
    const bool mobile = m_context->mobileMode();
    m_editCustomerButton =
        new ContainerIconButton({.text = mobile ? QString() : QStringLiteral("Bearbeiten"),
                                 .tooltip = QStringLiteral("Bearbeiten Sie den\nausgewählten Kunden"),
                                 .icon = mobile ? std::optional(IconKind::edit) : std::nullopt,
                                 .small = true},
                                this);
    m_editCustomerButton->setObjectName(QStringLiteral("editCustomerButton"));
    connect(m_editCustomerButton, &QAbstractButton::clicked, this, [this] {
        const std::optional<Customer> customer = m_bloc->state().customer;
        if (!customer)
            return;
        jobscreen::launch(entryPoints().routeToCustomer(
            this, CustomerRouteRequest{.customerRepository = m_bloc->repositories().customer,
                                       .jobRepository = m_bloc->repositories().job,
                                       .customer = *customer}));
    });
    m_customer->setTooltipWidget(m_editCustomerButton);
}

void JobCustomerSection::buildCustomerBadges()
{
    auto *customerBadges = new QWidget(m_customer);
    auto *customerBadgesLayout = new QHBoxLayout(customerBadges);
    customerBadgesLayout->setContentsMargins(0, 0, 0, 0);
    customerBadgesLayout->setSpacing(6);
    m_parentCountBadge = jobscreen::parentCountBadge(0, customerBadges);
    m_noticeBadge = new QLabel(customerBadges);
    m_noticeBadge->setObjectName(QStringLiteral("customerNoticeBadge"));
    m_noticeBadge->setPixmap(kitPixmap(IconKind::warning, QColor(0xFFFFC107u), 20));
    m_customerBadge = new QLabel(customerBadges);
    m_customerBadge->setObjectName(QStringLiteral("customerBadge"));
    customerBadgesLayout->addWidget(m_parentCountBadge);
    customerBadgesLayout->addWidget(m_noticeBadge);
    customerBadgesLayout->addWidget(m_customerBadge);
    m_customer->setSuffix(customerBadges);
}

void JobCustomerSection::buildStatusField()
{
    // The shop's statuses are the field's options: leaving takes one that reads as typed, or none.
    const jobscreen::JobRecordPicker<Status> picker(m_bloc, &ChangeData::status, &AddJobState::statusElement);
    m_status = new CustomTextField({.label = QStringLiteral("Status"),
                                    .required = true,
                                    .holds = SuggestionInteraction::Holds::option,
                                    .suggestions = [this](QString text) { return statusSuggestions(std::move(text)); },
                                    .onFocusLost = picker.focusLost(&m_status)},
                                   this);
    m_status->setObjectName(QStringLiteral("statusField"));
    m_status->setSuffix(
        jobscreen::badge(IconKind::checkBox, QStringLiteral("Es ist ein\nStatus ausgewählt"), m_status));
    picker.clearWhenTyped(m_status, this);
    connect(m_status, &CustomTextField::selected, this, [this, picker](std::optional<SuggestionItem> item) {
        if (item)
            picker.choose(item);
        m_notes->focusInput();
    });
    m_notifyButton = new ContainerIconButton({.text = QStringLiteral("Benachrichtigen"), .small = true}, this);
    m_notifyButton->setObjectName(QStringLiteral("notifyButton"));
    connect(m_notifyButton, &QAbstractButton::clicked, this, [this] {
        const AddJobState &state = m_bloc->state();
        if (state.job && state.job->status && state.statusElement &&
            state.job->status->statusIndex == state.statusElement->statusIndex)
            m_bloc->add(NotifyCustomer{m_context->shop(), state.currentUser.lastName});
    });
    m_status->setTooltipWidget(m_notifyButton);
}

void JobCustomerSection::buildStorageField()
{
    const jobscreen::JobRecordPicker<StoragePlace> picker(m_bloc, &ChangeData::storagePlace,
                                                          &AddJobState::storagePlace);
    m_storage = new CustomTextField({.label = QStringLiteral("Lagerfach"),
                                     .allowNone = true,
                                     .holds = SuggestionInteraction::Holds::record,
                                     .suggestions = [this](QString text) { return storageSuggestions(text); },
                                     .onFocusLost = picker.focusLost(&m_storage)},
                                    this);
    m_storage->setObjectName(QStringLiteral("storageField"));
    m_storage->setSuffix(
        jobscreen::badge(IconKind::inventory, QStringLiteral("Es ist ein\nLagerfach ausgewählt"), m_storage));
    picker.clearWhenTyped(m_storage, this);
    connect(m_storage, &CustomTextField::selected, this, [this, picker](std::optional<SuggestionItem> item) {
        picker.choose(item);
        m_notes->focusInput();
    });
}

void JobCustomerSection::applyState(const AddJobState &state)
{
    const Shop shop = m_context->shop();
    const auto set = [](CustomTextField *field, const QString &text) {
        if (field->text() != text)
            field->setText(text);
    };
    if (state.customer)
        set(m_customer, state.customer->toString());
    if (state.statusElement)
        set(m_status, state.statusElement->name);
    // A place the state lets go of empties the field, unless the user typed over it: typing is what
    // let go of it, and the first letter typed would be wiped.
    const QString place = state.storagePlace ? state.storagePlace->name : QString();
    if (state.storagePlace || m_storage->text() == m_storageShown)
        set(m_storage, place);
    m_storageShown = place;
    setVisible(!state.quickMode);
    m_storage->setVisible(shop.shopDetails && shop.shopDetails->useStoragePlaces);
    m_customer->setSelectedValue(recordItem(state.customer));
    m_status->setSelectedValue(recordItem(state.statusElement));
    m_storage->setSelectedValue(recordItem(state.storagePlace));
    jobscreen::showSelectionBadge(m_status, state.statusElement.has_value());
    jobscreen::showSelectionBadge(m_storage, state.storagePlace.has_value());
    updateCustomerBadges(state);
    updateAppointments(state);
    m_editCustomerButton->setVisible(state.customer.has_value());
    updateNotifyButton(state);
}

void JobCustomerSection::updateNotifyButton(const AddJobState &state)
{
    const bool canNotify = state.job && state.customer && !state.customer->email.isEmpty();
    m_notifyButton->setVisible(canNotify);
    if (!canNotify)
        return;
    const ThemeColors &colors = themeColors();
    const bool same =
        state.job->status && state.statusElement && state.job->status->statusIndex == state.statusElement->statusIndex;
    m_notifyButton->setBackground(same ? colors.primary : colors.disabled);
    m_notifyButton->setToolTip(same ? QStringLiteral("Benachrichtigen Sie den\nKunden über den aktuellen Status")
                                    : QStringLiteral("Speichern Sie den Auftrag,\ndamit Sie den Kunden\n"
                                                     "benachrichtigen können"));
}

void JobCustomerSection::updateCustomerBadges(const AddJobState &state)
{
    const ThemeColors &colors = themeColors();
    const std::optional<Customer> &customer = state.customer;
    if (customer) {
        showCustomerKind(m_customerBadge, customer->b2bCode.has_value(), colors.primary);
        const int parents = static_cast<int>(customer->parentCustomers.size());
        m_parentCountBadge->setText(QString::number(parents));
        m_parentCountBadge->setToolTip(QString::number(parents) + QStringLiteral(" Übergeordnete\nKunden"));
        m_noticeBadge->setToolTip(customer->notice.value_or(QString()));
    }
    m_customerBadge->setVisible(customer.has_value());
    m_parentCountBadge->setVisible(customer && !customer->parentCustomers.isEmpty());
    m_noticeBadge->setVisible(customer && customer->notice && !customer->notice->isEmpty());
}

void JobCustomerSection::updateAppointments(const AddJobState &state)
{
    QList<CalendarEvent> upcoming;
    if (state.job) {
        const QDateTime now = QDateTime::currentDateTime();
        for (const CalendarEvent &event : state.job->calendarEvents) {
            if (event.startTime > now)
                upcoming.append(event);
        }
    }
    m_appointments->setVisible(!upcoming.isEmpty());
    if (upcoming == m_shownAppointments)
        return;
    m_shownAppointments = upcoming;
    auto *layout = static_cast<QVBoxLayout *>(m_appointments->layout());
    clearLayout(layout);
    const ThemeColors &colors = themeColors();
    for (const CalendarEvent &event : std::as_const(m_shownAppointments)) {
        auto *content = new QWidget;
        auto *row = new QHBoxLayout(content);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        auto *icon = new QLabel(content);
        icon->setFixedSize(40, 40);
        icon->setAlignment(Qt::AlignCenter);
        icon->setPixmap(kitPixmap(IconKind::calendar, colors.onPrimary, 24));
        icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 6px;").arg(colors.primary.name()));
        row->addWidget(icon);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(new QLabel(QStringLiteral("Anstehender Termin"), content));
        QLabel *when =
            greyNote(germanDate(event.startTime) + QStringLiteral(" von ") + germanClock(event.startTime.time()) +
                         QStringLiteral(" bis ") + germanClock(event.endTime.time()),
                     content);
        when->setWordWrap(false);
        texts->addWidget(when);
        row->addLayout(texts, 1);
        auto *card = new CustomDataCell(content, m_appointments);
        card->setObjectName(QStringLiteral("appointmentCard"));
        card->setPadding(8);
        connect(card, &CustomDataCell::tapped, this, [this, event] {
            if (home::HomeBloc *home = m_context->services().home)
                home->add(home::HomeChangeMenu{.status = home::HomeStatus::calendar,
                                               .calendarNavigationDate = event.startTime,
                                               .calendarHighlightEventId = event.calendarEventId});
            Q_EMIT closeRequested();
        });
        layout->addWidget(card);
    }
}

QCoro::Task<void> JobCustomerSection::createCustomer()
{
    CustomerRouteRequest request;
    request.customerRepository = m_bloc->repositories().customer;
    request.jobRepository = m_bloc->repositories().job;
    request.closeOnSave = true;
    request.prefillCustomer = navigation::customerTypedInto(m_customer);
    return takeCreatedRecord<Customer>(
        this, m_customer, navigation::createCustomerThroughEditor(this, std::move(request)),
        [this](const Customer &created) { m_bloc->add(ChangeData{.customer = created}); },
        [this] { return !m_bloc.isNull(); });
}

// Only the free places of the job's branch that take the chosen device's group.
QCoro::Task<SuggestionResult> JobCustomerSection::storageSuggestions(QString text)
{
    if (!m_bloc)
        co_return SuggestionResult{};
    const std::optional<Device> device = m_bloc->state().device;
    const std::optional<QString> group = device ? std::optional(device->group) : std::nullopt;
    const QList<StoragePlace> places = co_await m_bloc->freeStoragePlaces(text, group, 25);
    co_return suggestionsOf(std::pair<qint64, QList<StoragePlace>>(places.size(), places));
}

QCoro::Task<SuggestionResult> JobCustomerSection::statusSuggestions(QString text)
{
    QList<Status> blocked;
    const AddJobScreenServices &services = m_context->services();
    if (services.myUser && services.myUser->state().user)
        blocked = services.myUser->state().user->blockedStatuses;
    auto page = co_await m_bloc->repositories().status->queryStatus(text);
    const qsizetype before = page.second.size();
    page.second.removeIf([&](const Status &status) {
        return std::any_of(blocked.begin(), blocked.end(),
                           [&](const Status &b) { return b.statusIndex == status.statusIndex; });
    });
    page.first -= before - page.second.size();
    co_return suggestionsOf(page);
}

} // namespace jobs
