#include "features/jobs/screens/add_job_screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QTransform>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWheelEvent>

#include "components/container_icon_button.h"
#include "components/custom_app_bar.h"
#include "components/custom_data_cell.h"
#include "components/custom_dialog.h"
#include "components/custom_text_field.h"
#include "components/dialog_service.h"
#include "components/flush_bar.h"
#include "components/hover_price_box.h"
#include "components/loading_overlay.h"
#include "components/page_stack.h"
#include "components/style.h"
#include "components/theme.h"
#include "components/unsaved_changes.h"
#include "condition_repository/condition_repository.h"
#include "core/bloc/text_controller.h"
#include "core/local_cache.h"
#include "core/logging/logger.h"
#include "core/utils/german_number.h"
#include "customer_repository/customer_repository.h"
#include "device_repository/device_repository.h"
#include "error_repository/error_repository.h"
#include "features/authentication/blocs/my_user_bloc.h"
#include "features/jobs/blocs/add_job_bloc.h"
#include "features/jobs/blocs/custom_field_controller.h"
#include "features/jobs/dialogs/external_kva_dialog.h"
#include "features/jobs/dialogs/kva_dialog.h"
#include "features/jobs/dialogs/kva_select_option_dialog.h"
#include "features/jobs/dialogs/kva_selection_dialog.h"
#include "features/jobs/screens/checklist.h"
#include "features/jobs/screens/secondary_actions.h"
#include "features/store/blocs/store_bloc.h"
#include "history_components/history_row.h"
#include "media_components/image_dialog.h"
#include "navigation/entry_points.h"
#include "navigation/home/home_bloc.h"
#include "process_repository/process_repository.h"
#include "record_helpers/money_sums.h"
#include "status_repository/status_repository.h"
#include "storage_place_repository/storage_place_repository.h"

using namespace home;

namespace jobs {

namespace jobscreen {

template <typename Record> SuggestionResult suggestionsOf(const std::pair<qint64, QList<Record>> &page)
{
    SuggestionResult result;
    result.totalCount = static_cast<int>(page.first);
    for (const Record &record : page.second)
        result.records.append(SuggestionItem{record.toString(), QVariant::fromValue(record)});
    return result;
}

template <typename Record> std::optional<SuggestionItem> itemOf(const std::optional<Record> &record)
{
    if (!record)
        return std::nullopt;
    return SuggestionItem{record->toString(), QVariant::fromValue(*record)};
}

QWidget *hBox(QWidget *parent, std::initializer_list<QWidget *> widgets, int spacing = 20)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget *widget : widgets)
        layout->addWidget(widget, 1);
    return row;
}

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(scaledFont(label->font(), 1.3, QFont::Bold));
    return label;
}

QLabel *greyLine(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(themeColors().muted.name()));
    label->setWordWrap(true);
    return label;
}

QToolButton *iconButton(IconKind icon, const QString &tooltip, const QString &name, QWidget *parent, QColor color = {})
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setToolTip(tooltip);
    button->setIcon(kitIcon(icon, color.isValid() ? color : themeColors().primary));
    button->setIconSize(QSize(24, 24));
    return button;
}

QLabel *badge(IconKind icon, const QString &tooltip, QWidget *parent, QColor color = {})
{
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("selectionBadge"));
    label->setPixmap(kitPixmap(icon, color.isValid() ? color : themeColors().primary, 20));
    label->setToolTip(tooltip);
    return label;
}

// "12,50": the amount as the release and money inputs show it after editing.
QString amountText(double amount)
{
    return formatDecimal(amount);
}

// Fires a screen coroutine that nobody awaits; its failures are logged by the logger of the caller.
void launch(QCoro::Task<void> task)
{
    QCoro::connect(std::move(task), qApp, [] {});
}

// The history rows' changes, as events of the editor's holder.
class BlocHistoryEditor : public JobHistoryEditor {
public:
    // `edited` learns of a row's own change first, so that the rows are not rebuilt under the user.
    BlocHistoryEditor(AddJobBloc *bloc, std::function<void(const JobHistory &, int)> edited)
        : m_bloc(bloc)
        , m_edited(std::move(edited))
    {
    }
    void editHistory(const JobHistory &entry, int index) override
    {
        if (m_edited)
            m_edited(entry, index);
        if (m_bloc)
            m_bloc->add(EditHistory{entry, index});
    }
    void removeHistory(int index) override
    {
        if (m_bloc)
            m_bloc->add(RemoveHistory{index});
    }
    void downloadImages(const JobHistory &entry) override
    {
        if (m_bloc)
            m_bloc->add(DownloadImages{entry});
    }
    void sendJobHistoryNotification(const JobHistory &entry) override
    {
        if (m_bloc)
            m_bloc->add(SendJobHistoryNotification{entry});
    }

private:
    QPointer<AddJobBloc> m_bloc;
    std::function<void(const JobHistory &, int)> m_edited;
};

// The round badge with the number of a customer's parent customers.
QLabel *parentCountBadge(int count, QWidget *parent)
{
    auto *label = new QLabel(QString::number(count), parent);
    label->setObjectName(QStringLiteral("parentCountBadge"));
    label->setAlignment(Qt::AlignCenter);
    label->setFixedSize(20, 20);
    label->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 10px; font-size: 11px;")
                             .arg(themeColors().primary.name(), themeColors().onPrimary.name()));
    label->setToolTip(QString::number(count) + QStringLiteral(" Übergeordnete\nKunden"));
    return label;
}

} // namespace jobscreen

using jobscreen::itemOf;
using jobscreen::suggestionsOf;

AddJobScreen::AddJobScreen(AddJobBloc *bloc, bool existingJob, AddJobScreenServices services, QWidget *parent)
    : QWidget(parent)
    , m_bloc(bloc)
    , m_existingJob(existingJob)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("addJobScreen"));
    bloc->setParent(this);
    if (!m_services.signatureDialog)
        m_services.signatureDialog = [](QWidget *, JobToSign) -> QCoro::Task<std::optional<QByteArray>> {
            co_return std::nullopt;
        };
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildAppBar();
    layout->addWidget(m_appBar);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("addJobScrollArea"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->viewport()->installEventFilter(this);
    m_historyEditor = std::make_shared<jobscreen::BlocHistoryEditor>(bloc, [this](const JobHistory &entry, int index) {
        if (index >= 0 && index < m_shownHistory.size())
            m_shownHistory[index] = entry;
    });
    m_form = buildForm();
    m_scroll->setWidget(m_form);
    layout->addWidget(m_scroll, 1);

    m_waitingCards = buildWaitingCards();
    m_waitingCards->setParent(this);
    m_waitingCards->hide();

    connect(m_bloc, &BlocBase::stateChanged, this, &AddJobScreen::onStateChanged);
    applyState(m_bloc->state());
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this,
                           [this](QWidget *, QWidget *now) { scrollFocusedIntoView(now); });
    // Whatever the user types is unsaved until the job was saved, including text that has not become a
    // selection yet (a device typed but not chosen).
    for (CustomTextField *field : m_form->findChildren<CustomTextField *>())
        connect(field, &CustomTextField::changed, this, [this] {
            if (m_bloc)
                m_bloc->markUnsavedChanges();
        });
    // Every suggestion list takes the wheel while the pointer is over it.
    for (CustomTextField *field : m_form->findChildren<CustomTextField *>()) {
        if (field->options().suggestions)
            connect(field, &CustomTextField::suggestionsHover, this, &AddJobScreen::blockScroll);
    }

    if (!existingJob) {
        // After the first frame: a new job starts at the customer, or at the device when one came along.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!m_bloc)
                    return;
                if (m_bloc->state().quickMode)
                    m_firstName->focusInput();
                else if (m_bloc->state().customer)
                    m_device->focusInput();
                else
                    m_customer->focusInput();
            },
            Qt::QueuedConnection);
    }
}

AddJobScreen::~AddJobScreen()
{
    // ~QWidget deletes the fields after this screen's members are gone, and the field that had the
    // focus hands it on then; ~QObject would drop this connection only after that.
    disconnect(m_focusWatch);
    if (m_bloc)
        m_bloc->close();
}

Shop AddJobScreen::shop() const
{
    if (m_services.store && m_services.store->state().store)
        return *m_services.store->state().store;
    return m_bloc ? m_bloc->shop() : Shop();
}

QString AddJobScreen::userLastName() const
{
    if (m_services.myUser && m_services.myUser->state().user)
        return m_services.myUser->state().user->lastName;
    return m_bloc ? m_bloc->state().currentUser.lastName : QString();
}

bool AddJobScreen::mobileMode() const
{
    return m_services.store && m_services.store->state().mobileMode;
}

void AddJobScreen::notice(const QString &message, const QString &title, bool error)
{
    generateCustomFlushBar(this, message, title, error)->show();
}

// ---- building

void AddJobScreen::buildAppBar()
{
    m_appBar = new CustomAppBar(QStringLiteral("Auftrag anlegen"), this);
    m_appBar->setObjectName(QStringLiteral("addJobAppBar"));
    connect(m_appBar, &CustomAppBar::backRequested, this,
            [this] { leaveAfterConfirmation(this, [this] { Q_EMIT closeRequested(); }); });
    if (!mobileMode()) {
        m_topSaveButton = new ContainerIconButton({.text = QStringLiteral("Speichern"), .saveIcon = true}, m_appBar);
        m_topSaveButton->setObjectName(QStringLiteral("topSaveButton"));
        connect(m_topSaveButton, &QAbstractButton::clicked, this, [this] { saveJob(); });
        m_appBar->setButton(m_topSaveButton);
    }
    const bool letterhead = shop().shopFiles && shop().shopFiles->pdf;
    const auto action = [this](IconKind icon, const QString &tooltip, const QString &name, auto onClick,
                               QColor color = {}) {
        QToolButton *button =
            jobscreen::iconButton(icon, tooltip, name, m_appBar, color.isValid() ? color : themeColors().onPrimary);
        connect(button, &QToolButton::clicked, this, onClick);
        m_appBar->addAction(button);
        m_jobActions.append(button);
    };
    if (!mobileMode() || letterhead)
        action(IconKind::print, QStringLiteral("Auftrag drucken"), QStringLiteral("printJobButton"),
               [this] { m_bloc->add(GenerateJobPdf{false}); });
    if (letterhead)
        action(IconKind::print, QStringLiteral("Auftrag auf\nBriefpapier drucken"),
               QStringLiteral("printJobLetterheadButton"), [this] { m_bloc->add(GenerateJobPdf{true}); });
    if (!mobileMode()) {
        action(IconKind::receipt, QStringLiteral("Etikett drucken"), QStringLiteral("printLabelButton"),
               [this] { m_bloc->add(GenerateJobLabels{false}); });
        action(IconKind::receipt, QStringLiteral("Etiketten + Abholschein\ndrucken"),
               QStringLiteral("printLabelsCombinedButton"), [this] { m_bloc->add(GenerateJobLabels{true}); });
    }
    action(
        IconKind::deleteForever, QStringLiteral("Auftrag löschen"), QStringLiteral("deleteJobButton"),
        [this] { jobscreen::launch(deleteJob()); }, themeColors().error);
}

QWidget *AddJobScreen::buildForm()
{
    auto *form = new QWidget();
    form->setObjectName(QStringLiteral("addJobForm"));
    auto *outer = new QVBoxLayout(form);
    outer->setContentsMargins(30, 10, 30, 60);
    outer->setSpacing(0);
    buildQuickCustomerSection(outer, form);
    buildCustomerSection(outer, form);
    buildDeviceSection(outer, form);
    buildErrorSection(outer, form);
    buildHandlingSection(outer, form);
    outer->addStretch();
    return form;
}

void AddJobScreen::buildQuickCustomerSection(QVBoxLayout *layout, QWidget *form)
{
    m_quickCustomer = new QWidget(form);
    m_quickCustomer->setObjectName(QStringLiteral("quickCustomerSection"));
    auto *quick = new QVBoxLayout(m_quickCustomer);
    quick->setContentsMargins(0, 15, 0, 0);
    quick->addWidget(jobscreen::heading(QStringLiteral("Kundendaten"), m_quickCustomer));
    quick->addWidget(jobscreen::greyLine(QStringLiteral("Vermerken Sie schnell die wichtigsten Daten zu einem Kunden"),
                                         m_quickCustomer));
    const auto input = [this](const QString &label, const QString &name, bool required = false) {
        auto *field = new CustomTextField({.label = label, .required = required}, m_quickCustomer);
        field->setObjectName(name);
        return field;
    };
    m_firstName = input(QStringLiteral("Vorname"), QStringLiteral("quickFirstNameField"));
    m_lastName = input(QStringLiteral("Nachname"), QStringLiteral("quickLastNameField"), true);
    m_street = input(QStringLiteral("Straße"), QStringLiteral("quickStreetField"));
    m_plz = input(QStringLiteral("Plz"), QStringLiteral("quickPlzField"));
    m_city = input(QStringLiteral("Ort"), QStringLiteral("quickCityField"));
    m_telephone = input(QStringLiteral("Telefon"), QStringLiteral("quickTelephoneField"));
    m_email = input(QStringLiteral("Email"), QStringLiteral("quickEmailField"));
    quick->addWidget(jobscreen::hBox(m_quickCustomer, {m_firstName, m_lastName}));
    quick->addWidget(m_street);
    quick->addWidget(jobscreen::hBox(m_quickCustomer, {m_plz, m_city}));
    quick->addWidget(jobscreen::hBox(m_quickCustomer, {m_telephone, m_email}));
    for (CustomTextField *field : {m_firstName, m_lastName, m_street, m_plz, m_city, m_telephone, m_email})
        connect(field, &CustomTextField::changed, this, [this] { m_bloc->markUnsavedChanges(); });
    layout->addWidget(m_quickCustomer);
}

void AddJobScreen::buildCustomerSection(QVBoxLayout *layout, QWidget *form)
{
    m_customerBlock = new QWidget(form);
    auto *block = new QVBoxLayout(m_customerBlock);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(0);
    const AddJobRepositories repositories = m_bloc->repositories();
    m_appointments = new QWidget(m_customerBlock);
    m_appointments->setObjectName(QStringLiteral("appointmentCards"));
    auto *appointments = new QVBoxLayout(m_appointments);
    appointments->setContentsMargins(0, 10, 0, 0);
    appointments->setSpacing(8);
    block->addWidget(m_appointments);

    // A picker: typing clears the selection at once; leaving takes the highlighted match (the best one
    // unless the user moved the highlight). Without a match the selection stays empty but the typed
    // text stays too, with the field's offer to create the record. A selection that is still there when
    // the input is left was not typed over, and stays.
    const auto focusLost = [this](CustomTextField **field, std::function<bool()> hasSelection,
                                  std::function<void(std::optional<SuggestionItem>)> choose, bool mayClear) {
        return [this, field, hasSelection, choose, mayClear](std::optional<SuggestionResult> result, int highlighted) {
            if (!result || !m_bloc || m_bloc->state().status == AddJobStatus::awaitingSignature || hasSelection())
                return;
            if (highlighted >= 0 && highlighted < result->records.size()) {
                const SuggestionItem item = result->records.at(highlighted);
                (*field)->setText(item.text);
                choose(item);
            } else if (mayClear) {
                choose(std::nullopt);
            }
        };
    };

    m_customer = new CustomTextField(
        {.label = QStringLiteral("Kunde"),
         .required = true,
         .allowNone = true,
         .suggestions = [customers = repositories.customer](QString text) -> QCoro::Task<SuggestionResult> {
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
         .onFocusLost = focusLost(
             &m_customer, [this] { return m_bloc->state().customer.has_value(); },
             [this](std::optional<SuggestionItem> item) {
                 m_bloc->add(ChangeData{.customer = item ? OptionalChange<Customer>(item->value.value<Customer>())
                                                         : OptionalChange<Customer>(cleared)});
             },
             true),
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
        m_customerBlock);
    m_customer->setObjectName(QStringLiteral("customerField"));
    connect(m_customer, &CustomTextField::changed, this, [this] {
        if (m_bloc->state().customer)
            m_bloc->add(ChangeData{.customer = cleared});
    });
    connect(m_customer, &CustomTextField::selected, this, [this](std::optional<SuggestionItem> item) {
        m_bloc->add(ChangeData{.customer = item ? OptionalChange<Customer>(item->value.value<Customer>())
                                                : OptionalChange<Customer>(cleared)});
        m_status->focusInput();
    });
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
    m_editCustomerButton = new ContainerIconButton({.text = mobileMode() ? QString() : QStringLiteral("Bearbeiten"),
                                                    .tooltip = QStringLiteral("Bearbeiten Sie den\nausgewählten Kunde"),
                                                    .icon = mobileMode() ? std::optional(IconKind::edit) : std::nullopt,
                                                    .small = true},
                                                   m_customerBlock);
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
    block->addWidget(m_customer);

    m_status =
        new CustomTextField({.label = QStringLiteral("Status"),
                             .required = true,
                             .suggestions = [this](QString text) { return statusSuggestions(std::move(text)); },
                             // Only the shop's statuses: leaving takes the highlighted one, else the one whose name was
                             // typed, else the status before typing comes back and the typed text is refused.
                             .onFocusLost =
                                 [this](std::optional<SuggestionResult> result, int highlighted) {
                                     if (!m_bloc || m_bloc->state().status == AddJobStatus::awaitingSignature ||
                                         m_bloc->state().statusElement)
                                         return;
                                     // A source may answer with every status; the highlighted one counts only when it
                                     // reads as what was typed.
                                     const QString typed = m_status->text().trimmed();
                                     if (result && highlighted >= 0 && highlighted < result->records.size() &&
                                         result->records.at(highlighted).text.contains(typed, Qt::CaseInsensitive)) {
                                         const SuggestionItem item = result->records.at(highlighted);
                                         m_status->setText(item.text);
                                         m_bloc->add(ChangeData{.status = item.value.value<Status>()});
                                         return;
                                     }
                                     jobscreen::launch(settleTypedStatus(m_status->text()));
                                 }},
                            m_customerBlock);
    m_status->setObjectName(QStringLiteral("statusField"));
    m_status->setSuffix(
        jobscreen::badge(IconKind::checkBox, QStringLiteral("Es ist ein\nStatus ausgewählt"), m_status));
    connect(m_status, &CustomTextField::changed, this, [this] {
        if (const std::optional<Status> before = m_bloc->state().statusElement) {
            m_statusBeforeTyping = before;
            m_bloc->add(ChangeData{.status = cleared});
        }
        m_status->showMessage(std::nullopt);
    });
    connect(m_status, &CustomTextField::selected, this, [this](std::optional<SuggestionItem> item) {
        if (item)
            m_bloc->add(ChangeData{.status = item->value.value<Status>()});
        m_notes->focusInput();
    });
    m_notifyButton =
        new ContainerIconButton({.text = QStringLiteral("Benachrichtigen"), .small = true}, m_customerBlock);
    m_notifyButton->setObjectName(QStringLiteral("notifyButton"));
    connect(m_notifyButton, &QAbstractButton::clicked, this, [this] {
        const AddJobState &state = m_bloc->state();
        if (state.job && state.job->status && state.statusElement &&
            state.job->status->statusIndex == state.statusElement->statusIndex)
            m_bloc->add(NotifyCustomer{shop(), state.currentUser.lastName});
    });
    m_status->setTooltipWidget(m_notifyButton);
    block->addWidget(m_status);

    m_storage = new CustomTextField(
        {.label = QStringLiteral("Lagerfach"),
         .allowNone = true,
         .suggestions = [this, places = repositories.storagePlace](QString text) -> QCoro::Task<SuggestionResult> {
             StoragePlaceQuery query{.showOnlyFree = true};
             if (m_bloc && m_bloc->state().device)
                 query.specificGroup = m_bloc->state().device->group;
             co_return suggestionsOf(co_await places->queryStoragePlaces(text, query));
         },
         .onFocusLost = focusLost(
             &m_storage, [this] { return m_bloc->state().storagePlace.has_value(); },
             [this](std::optional<SuggestionItem> item) {
                 m_bloc->add(
                     ChangeData{.storagePlace = item ? OptionalChange<StoragePlace>(item->value.value<StoragePlace>())
                                                     : OptionalChange<StoragePlace>(cleared)});
             },
             true)},
        m_customerBlock);
    m_storage->setObjectName(QStringLiteral("storageField"));
    m_storage->setSuffix(
        jobscreen::badge(IconKind::inventory, QStringLiteral("Es ist ein\nLagerfach ausgewählt"), m_storage));
    connect(m_storage, &CustomTextField::changed, this, [this] {
        if (m_bloc->state().storagePlace)
            m_bloc->add(ChangeData{.storagePlace = cleared});
    });
    connect(m_storage, &CustomTextField::selected, this, [this](std::optional<SuggestionItem> item) {
        m_bloc->add(ChangeData{.storagePlace = item ? OptionalChange<StoragePlace>(item->value.value<StoragePlace>())
                                                    : OptionalChange<StoragePlace>(cleared)});
        m_notes->focusInput();
    });
    block->addWidget(m_storage);

    m_notes = new CustomTextField(
        {.label = QStringLiteral("Notizen"), .keyboardType = CustomKeyboardType::multiline, .maxLength = 1000},
        m_customerBlock);
    m_notes->setObjectName(QStringLiteral("notesField"));
    block->addWidget(m_notes);
    m_reference =
        new CustomTextField({.label = QStringLiteral("Referenz"),
                             .keyboardType = CustomKeyboardType::multiline,
                             .description = QStringLiteral("Nach diesem Feld kann im Kundenfrontend gesucht werden."),
                             .maxLength = 300},
                            m_customerBlock);
    m_reference->setObjectName(QStringLiteral("referenceField"));
    block->addWidget(m_reference);
    for (CustomTextField *field : {m_notes, m_reference})
        connect(field, &CustomTextField::changed, this, [this] { m_bloc->markUnsavedChanges(); });
    layout->addWidget(m_customerBlock);
}

void AddJobScreen::buildDeviceSection(QVBoxLayout *layout, QWidget *form)
{
    const AddJobRepositories repositories = m_bloc->repositories();
    m_quickDeviceHeading = new QWidget(form);
    auto *headingLayout = new QVBoxLayout(m_quickDeviceHeading);
    headingLayout->setContentsMargins(0, 25, 0, 0);
    headingLayout->addWidget(jobscreen::heading(QStringLiteral("Gerätedaten"), m_quickDeviceHeading));
    headingLayout->addWidget(jobscreen::greyLine(
        QStringLiteral("Vermerken Sie schnell die wichtigsten Daten zu einem Gerät"), m_quickDeviceHeading));
    layout->addWidget(m_quickDeviceHeading);

    const auto chooseDevice = [this](std::optional<SuggestionItem> item) {
        m_bloc->add(ChangeData{.device = item ? OptionalChange<Device>(item->value.value<Device>())
                                              : OptionalChange<Device>(cleared)});
    };
    m_device = new CustomTextField(
        {.label = QStringLiteral("Gerät"),
         .required = true,
         .allowNone = true,
         .suggestions = [devices = repositories.device](QString text) -> QCoro::Task<SuggestionResult> {
             co_return suggestionsOf(co_await devices->queryDevices(text));
         },
         .onCreate = [this] { jobscreen::launch(createDevice()); },
         .onFocusLost =
             [this, chooseDevice](std::optional<SuggestionResult> result, int highlighted) {
                 if (!result || m_bloc->state().status == AddJobStatus::awaitingSignature || m_bloc->state().device)
                     return;
                 // Without a match the typed text stays, with the offer to create the device.
                 if (highlighted >= 0 && highlighted < result->records.size()) {
                     m_device->setText(result->records.at(highlighted).text);
                     chooseDevice(result->records.at(highlighted));
                 }
             }},
        form);
    m_device->setObjectName(QStringLiteral("deviceField"));
    m_device->setSuffix(jobscreen::badge(IconKind::build, QStringLiteral("Es ist ein\nGerät ausgewählt"), m_device));
    connect(m_device, &CustomTextField::changed, this, [this] {
        if (m_bloc->state().device)
            m_bloc->add(ChangeData{.device = cleared});
    });
    connect(m_device, &CustomTextField::selected, this, [this, chooseDevice](std::optional<SuggestionItem> item) {
        chooseDevice(item);
        (m_bloc->state().quickMode ? m_serial : m_color)->focusInput();
    });
    layout->addWidget(m_device);

    m_color = new CustomTextField({.label = QStringLiteral("Farbe")}, form);
    m_color->setObjectName(QStringLiteral("colorField"));
    layout->addWidget(m_color);
    m_notInQuickMode.append(m_color);

    m_serial = new CustomTextField(
        {.label = shop().showImeiLabel ? QStringLiteral("IMEI / Seriennummer") : QStringLiteral("Seriennummer"),
         .required = !m_bloc->state().quickMode},
        form);
    m_serial->setObjectName(QStringLiteral("serialField"));
    TextController *serial = m_bloc->state().serialNumberController;
    m_serial->setText(serial->text());
    connect(m_serial, &CustomTextField::changed, this, [this, serial] { serial->setText(m_serial->text()); });
    connect(serial, &TextController::textChanged, this, [this](const QString &text) {
        if (m_serial->text() != text)
            m_serial->setText(text);
    });
    layout->addWidget(m_serial);

    m_additions = new CustomTextField({.label = QStringLiteral("Zubehör")}, form);
    m_additions->setObjectName(QStringLiteral("additionsField"));
    layout->addWidget(m_additions);
    m_notInQuickMode.append(m_additions);

    const auto chooseCondition = [this](std::optional<SuggestionItem> item) {
        m_bloc->add(ChangeData{.condition = item ? OptionalChange<Condition>(item->value.value<Condition>())
                                                 : OptionalChange<Condition>(cleared)});
    };
    m_condition = new CustomTextField(
        {.label = QStringLiteral("Zustand"),
         .allowNone = true,
         .suggestions = [conditions = repositories.condition](QString text) -> QCoro::Task<SuggestionResult> {
             co_return suggestionsOf(co_await conditions->queryConditions(text));
         },
         .onFocusLost =
             [this, chooseCondition](std::optional<SuggestionResult> result, int highlighted) {
                 if (!result || m_bloc->state().status == AddJobStatus::awaitingSignature || m_bloc->state().condition)
                     return;
                 if (highlighted >= 0 && highlighted < result->records.size()) {
                     m_condition->setText(result->records.at(highlighted).text);
                     chooseCondition(result->records.at(highlighted));
                 }
             }},
        form);
    m_condition->setObjectName(QStringLiteral("conditionField"));
    m_condition->setSuffix(
        jobscreen::badge(IconKind::warning, QStringLiteral("Es ist ein\nZustand ausgewählt"), m_condition));
    connect(m_condition, &CustomTextField::changed, this, [this] {
        if (m_bloc->state().condition)
            m_bloc->add(ChangeData{.condition = cleared});
    });
    connect(m_condition, &CustomTextField::selected, this, [this, chooseCondition](std::optional<SuggestionItem> item) {
        chooseCondition(item);
        m_conditionNotes->focusInput();
    });
    layout->addWidget(m_condition);
    m_notInQuickMode.append(m_condition);

    m_conditionNotes = new CustomTextField(
        {.label = QStringLiteral("Zustand Ergänzung"), .keyboardType = CustomKeyboardType::multiline, .maxLength = 500},
        form);
    m_conditionNotes->setObjectName(QStringLiteral("conditionNotesField"));
    layout->addWidget(m_conditionNotes);
    m_notInQuickMode.append(m_conditionNotes);

    m_code = new CustomTextField({.label = QStringLiteral("Sperrcode"), .obscureText = true}, form);
    m_code->setObjectName(QStringLiteral("codeField"));
    m_codeEye = jobscreen::iconButton(IconKind::visibilityOff, QString(), QStringLiteral("codeVisibilityButton"),
                                      m_code, themeColors().muted);
    m_codeEye->setFocusPolicy(Qt::NoFocus);
    connect(m_codeEye, &QToolButton::clicked, this, [this] {
        m_codeHidden = !m_codeHidden;
        m_code->setObscureText(m_codeHidden);
        m_codeEye->setIcon(kitIcon(m_codeHidden ? IconKind::visibilityOff : IconKind::visibility,
                                   m_codeHidden ? themeColors().muted : themeColors().primary));
    });
    m_code->setSuffix(m_codeEye);
    auto *codeButtons = new QWidget(m_code);
    auto *codeButtonsLayout = new QHBoxLayout(codeButtons);
    codeButtonsLayout->setContentsMargins(0, 0, 0, 0);
    QToolButton *padCode = jobscreen::iconButton(
        IconKind::settings, QStringLiteral("Lassen Sie den Kunden\nsein Passwort auf dem\nUnterschriftenpad eingeben"),
        QStringLiteral("requestCodeButton"), codeButtons);
    connect(padCode, &QToolButton::clicked, this, [this] { m_bloc->add(RequestCode{shop(), userLastName()}); });
    m_codeOnlineButton =
        jobscreen::iconButton(IconKind::upload, QStringLiteral("Lassen Sie den Kunden\nsein Passwort online eingeben"),
                              QStringLiteral("sendCodeRequestButton"), codeButtons);
    connect(m_codeOnlineButton, &QToolButton::clicked, this, [this] { m_bloc->add(SendCodeRequest{}); });
    codeButtonsLayout->addWidget(padCode);
    codeButtonsLayout->addWidget(m_codeOnlineButton);
    m_code->setLeading(codeButtons);
    layout->addWidget(m_code);

    for (CustomTextField *field : {m_color, m_additions, m_conditionNotes, m_code})
        connect(field, &CustomTextField::changed, this, [this] { m_bloc->markUnsavedChanges(); });
}

void AddJobScreen::buildErrorSection(QVBoxLayout *layout, QWidget *form)
{
    const AddJobRepositories repositories = m_bloc->repositories();
    m_priceCell = new QLabel(form);
    m_priceCell->setObjectName(QStringLiteral("priceCell"));
    m_priceCell->setFixedWidth(75);
    m_priceCell->setAlignment(Qt::AlignCenter);
    m_priceCell->setCursor(Qt::PointingHandCursor);
    m_priceCell->installEventFilter(this);
    m_errors = new CustomTextField(
        {.label = QStringLiteral("Fehler"),
         .required = true,
         .fillOnSelect = false,
         .multiSelect = true,
         .suggestions = [this, errors = repositories.error](QString text) -> QCoro::Task<SuggestionResult> {
             ErrorQuery query;
             if (m_bloc && m_bloc->state().device)
                 query.errorPrices = m_bloc->state().device->errorPrices;
             co_return suggestionsOf(co_await errors->queryErrors(text, query));
         },
         .onCreate = [this] { jobscreen::launch(createError()); },
         .onFocusLost =
             [this](std::optional<SuggestionResult>, int) {
                 if (m_bloc->state().status != AddJobStatus::awaitingSignature)
                     m_errors->setText(QString());
             },
         .trailingBuilder = [this](const SuggestionItem &chip) -> QWidget * {
             const AddJobState &state = m_bloc->state();
             if (!state.device)
                 return nullptr;
             const Error error = chip.value.value<Error>();
             const bool b2b = state.customer && state.customer->b2bCode;
             for (const ErrorPrice &price : state.device->errorPrices) {
                 if (price.error == error) {
                     const double amount = (b2b ? price.priceB2b : price.priceB2c).value_or(0);
                     if (amount != 0)
                         return priceBox(amount, {.horizontalPadding = 5, .minWidth = 0, .verticalPadding = 1});
                 }
             }
             return nullptr;
         }},
        form);
    m_errors->setObjectName(QStringLiteral("errorsField"));
    m_errors->setLeading(m_priceCell);
    connect(m_errors, &CustomTextField::selected, this, [this](std::optional<SuggestionItem> item) {
        if (!item)
            return;
        m_bloc->add(AddErrorToList{item->value.value<Error>()});
        m_errors->setText(QString());
    });
    auto *errorRow = new QWidget(form);
    auto *errorRowLayout = new QHBoxLayout(errorRow);
    errorRowLayout->setContentsMargins(0, 0, 0, 0);
    errorRowLayout->addWidget(m_errors, 1);
    m_partsButton = jobscreen::iconButton(IconKind::inventory, QStringLiteral("Verwendete Teile"),
                                          QStringLiteral("usedPartsButton"), errorRow);
    m_partsButton->setFocusPolicy(Qt::NoFocus);
    m_partsButton->setIconSize(QSize(30, 30));
    connect(m_partsButton, &QToolButton::clicked, this, [this] { jobscreen::launch(editUsedParts()); });
    errorRowLayout->addWidget(m_partsButton, 0, Qt::AlignBottom);
    layout->addWidget(errorRow);

    m_errorNotes = new CustomTextField(
        {.label = QStringLiteral("Fehler Ergänzung"), .keyboardType = CustomKeyboardType::multiline, .maxLength = 500},
        form);
    m_errorNotes->setObjectName(QStringLiteral("errorNotesField"));
    layout->addWidget(m_errorNotes);

    m_kvaFrom = new CustomTextField(
        {.label = QStringLiteral("Reparaturfreigabe bis (in €)"), .keyboardType = CustomKeyboardType::decimal}, form);
    m_kvaFrom->setObjectName(QStringLiteral("kvaFromField"));
    connect(m_kvaFrom, &CustomTextField::finished, this, &AddJobScreen::finishReleaseInput);
    m_kvaFrom->inputWidget()->installEventFilter(this); // leaving the input ends the editing too
    connect(m_kvaFrom, &CustomTextField::changed, this, [this] {
        m_bloc->markUnsavedChanges();
        updatePrice(m_bloc->state());
    });
    layout->addWidget(m_kvaFrom);
    connect(m_errorNotes, &CustomTextField::changed, this, [this] { m_bloc->markUnsavedChanges(); });
}

void AddJobScreen::finishReleaseInput()
{
    // Input that is no number stays as typed, so that validation names it instead of a silent 0,00.
    const QString text = m_kvaFrom->text();
    if (text.trimmed().isEmpty())
        return;
    if (const std::optional<double> amount = addjobform::readAmount(text))
        m_kvaFrom->setText(jobscreen::amountText(*amount));
    updatePrice(m_bloc->state());
}

void AddJobScreen::buildHandlingSection(QVBoxLayout *layout, QWidget *form)
{
    const AddJobRepositories repositories = m_bloc->repositories();
    const auto chooseProcess = [this](const SuggestionItem &item) {
        m_bloc->add(ChangeData{.process = item.value.value<Process>()});
    };
    m_process = new CustomTextField(
        {.label = QStringLiteral("Auftragsabwicklung"),
         .required = true,
         .suggestions = [processes = repositories.process](QString text) -> QCoro::Task<SuggestionResult> {
             co_return suggestionsOf(co_await processes->queryProcesses(text));
         },
         .onFocusLost =
             [this, chooseProcess](std::optional<SuggestionResult> result, int highlighted) {
                 if (!result || m_bloc->state().status == AddJobStatus::awaitingSignature || m_bloc->state().process)
                     return;
                 if (highlighted >= 0 && highlighted < result->records.size()) {
                     m_process->setText(result->records.at(highlighted).text);
                     chooseProcess(result->records.at(highlighted));
                 }
             }},
        form);
    m_process->setObjectName(QStringLiteral("processField"));
    m_process->setSuffix(
        jobscreen::badge(IconKind::inventory, QStringLiteral("Es ist eine\nAuftragsabwicklung ausgewählt"), m_process));
    connect(m_process, &CustomTextField::changed, this, [this] {
        if (m_bloc->state().process)
            m_bloc->add(ChangeData{.process = cleared});
    });
    connect(m_process, &CustomTextField::selected, this, [chooseProcess](std::optional<SuggestionItem> item) {
        if (item)
            chooseProcess(*item);
    });
    layout->addWidget(m_process);
    m_notInQuickMode.append(m_process);

    // The shop's extra fields for jobs, each on the input the holder keeps for it.
    m_extraFields = new QWidget(form);
    auto *extraLayout = new QVBoxLayout(m_extraFields);
    extraLayout->setContentsMargins(0, 0, 0, 0);
    ExtraFieldControllers *controllers = m_bloc->state().extraFieldControllers;
    for (const ExtraField &field : shop().extraFields) {
        if (field.domain != QStringLiteral("job") || !controllers || !controllers->find(field))
            continue;
        const CustomFieldController input = *controllers->find(field);
        if (field.category == ExtraFieldCategory::toggle) {
            auto *box = new QCheckBox(field.fieldName, m_extraFields);
            box->setObjectName(QStringLiteral("extraFieldCheckBox"));
            const bool *flag = input.value ? std::get_if<bool>(&*input.value) : nullptr;
            box->setChecked(flag && *flag);
            box->setToolTip(field.description.value_or(QString()));
            connect(box, &QCheckBox::toggled, this, [this, controllers, field](bool checked) {
                if (const auto current = controllers->find(field))
                    controllers->replace(
                        field, current->copyWith(OptionalChange<CustomFieldValue>(CustomFieldValue(checked))));
                m_bloc->markUnsavedChanges();
            });
            extraLayout->addWidget(box);
            continue;
        }
        CustomTextField::Options options{
            .label = field.fieldName, .required = field.required, .description = field.description.value_or(QString())};
        if (field.category == ExtraFieldCategory::multiline)
            options.keyboardType = CustomKeyboardType::multiline;
        if (field.category == ExtraFieldCategory::money)
            options.keyboardType = CustomKeyboardType::decimal;
        if (field.category == ExtraFieldCategory::select) {
            const QStringList choices = field.options.value_or(QStringList());
            options.suggestions = [choices](QString text) -> QCoro::Task<SuggestionResult> {
                SuggestionResult result;
                for (const QString &choice : choices) {
                    if (choice.contains(text, Qt::CaseInsensitive))
                        result.records.append(SuggestionItem{choice, choice});
                }
                result.totalCount = static_cast<int>(result.records.size());
                co_return result;
            };
        }
        auto *text = new CustomTextField(options, m_extraFields);
        text->setObjectName(QStringLiteral("extraField"));
        text->setText(input.controller->text());
        if (field.category == ExtraFieldCategory::select) {
            if (input.value)
                text->setSelectedValue(SuggestionItem{input.controller->text(), input.controller->text()});
            connect(text, &CustomTextField::selected, this,
                    [this, controllers, field, text](std::optional<SuggestionItem> item) {
                        const auto current = controllers->find(field);
                        if (!current)
                            return;
                        current->controller->setText(item ? item->text : QString());
                        text->setSelectedValue(item);
                        controllers->replace(
                            field,
                            current->copyWith(item ? OptionalChange<CustomFieldValue>(CustomFieldValue(item->text))
                                                   : OptionalChange<CustomFieldValue>(cleared)));
                        m_bloc->markUnsavedChanges();
                    });
        }
        connect(text, &CustomTextField::changed, this, [this, controllers, field, text] {
            const auto current = controllers->find(field);
            if (!current)
                return;
            current->controller->setText(text->text());
            if (field.category == ExtraFieldCategory::select) {
                text->setSelectedValue(std::nullopt);
                controllers->replace(field, current->copyWith(cleared));
            }
            m_bloc->markUnsavedChanges();
        });
        extraLayout->addWidget(text);
    }
    layout->addWidget(m_extraFields);
    m_notInQuickMode.append(m_extraFields);

    m_workerBlock = new QWidget(form);
    auto *workerLayout = new QVBoxLayout(m_workerBlock);
    workerLayout->setContentsMargins(0, 15, 0, 0);
    workerLayout->addWidget(new QLabel(QStringLiteral("Mitarbeiter:"), m_workerBlock));
    m_worker = new QComboBox(m_workerBlock);
    m_worker->setObjectName(QStringLiteral("workerComboBox"));
    m_worker->setPlaceholderText(QStringLiteral("Mitarbeiter zuteilen"));
    m_worker->addItem(QStringLiteral("Kein Mitarbeiter"));
    if (m_services.store && m_services.store->state().users) {
        for (const User &user : *m_services.store->state().users)
            m_worker->addItem(user.firstName + u' ' + user.lastName, QVariant::fromValue(user));
    }
    connect(m_worker, &QComboBox::activated, this, [this](int index) {
        const QVariant data = m_worker->itemData(index);
        m_bloc->add(ChangeData{.user = data.isValid() ? OptionalChange<User>(data.value<User>())
                                                      : OptionalChange<User>(cleared)});
    });
    workerLayout->addWidget(m_worker);
    layout->addWidget(m_workerBlock);

    m_billingBlock = new QWidget(form);
    auto *billingLayout = new QVBoxLayout(m_billingBlock);
    billingLayout->setContentsMargins(0, 15, 0, 0);
    layout->addWidget(m_billingBlock);

    auto *actionRow = new QWidget(form);
    auto *actionLayout = new QHBoxLayout(actionRow);
    actionLayout->setContentsMargins(0, 25, 0, 0);
    auto *save = new ContainerIconButton(
        {.text = QStringLiteral("Auftrag"), .saveIcon = true, .saveSuffix = true, .expand = true}, actionRow);
    save->setObjectName(QStringLiteral("saveJobButton"));
    connect(save, &QAbstractButton::clicked, this, [this] { saveJob(); });
    actionLayout->addWidget(save, 1);
    m_cardButton = jobscreen::iconButton(IconKind::creditCard, QStringLiteral("Abholkarte scannen"),
                                         QStringLiteral("returnCardButton"), actionRow);
    connect(m_cardButton, &QToolButton::clicked, this, [this] { m_bloc->add(RequestReturnCard{}); });
    actionLayout->addWidget(m_cardButton);
    layout->addWidget(actionRow);

    // The job's tools; rebuilt whenever the saved job changes (see updateSecondaryActions).
    m_secondaryActions = new QWidget(form);
    m_secondaryActions->setObjectName(QStringLiteral("secondaryActions"));
    auto *actionsLayout = new QVBoxLayout(m_secondaryActions);
    actionsLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_secondaryActions);

    auto *historyHead = new QWidget(form);
    auto *historyHeadLayout = new QHBoxLayout(historyHead);
    historyHeadLayout->setContentsMargins(0, 30, 0, 0);
    m_historyToggle = new QToolButton(historyHead);
    m_historyToggle->setObjectName(QStringLiteral("historyToggleButton"));
    m_historyToggle->setText(QStringLiteral("Historie:"));
    m_historyToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_historyToggle->setLayoutDirection(Qt::RightToLeft);
    m_historyToggle->setAutoRaise(true);
    connect(m_historyToggle, &QToolButton::clicked, this, [this] { m_bloc->add(ToggleHistory{}); });
    historyHeadLayout->addWidget(m_historyToggle);
    historyHeadLayout->addStretch();
    layout->addWidget(historyHead);
    m_historyButtons = new QWidget(form);
    auto *historyButtonsLayout = new QHBoxLayout(m_historyButtons);
    historyButtonsLayout->setContentsMargins(0, 0, 0, 0);
    QToolButton *addEntry =
        jobscreen::iconButton(IconKind::add, QString(), QStringLiteral("addHistoryButton"), m_historyButtons);
    connect(addEntry, &QToolButton::clicked, this, [this] {
        JobHistory entry = JobHistory::empty();
        entry.creator = m_bloc->state().currentUser.lastName;
        const Shop current = shop();
        entry.isPublic = current.shopDetails ? current.shopDetails->defaultToPublicHistory : true;
        m_bloc->add(AddHistory{entry});
    });
    QToolButton *printHistory = jobscreen::iconButton(IconKind::print, QStringLiteral("Historie drucken"),
                                                      QStringLiteral("printHistoryButton"), m_historyButtons);
    connect(printHistory, &QToolButton::clicked, this, [this] { m_bloc->add(GenerateHistoryPdf{false}); });
    QToolButton *printHistoryLetterhead =
        jobscreen::iconButton(IconKind::print, QStringLiteral("Historie auf\nBriefpapier drucken"),
                              QStringLiteral("printHistoryLetterheadButton"), m_historyButtons);
    connect(printHistoryLetterhead, &QToolButton::clicked, this, [this] { m_bloc->add(GenerateHistoryPdf{true}); });
    historyButtonsLayout->addWidget(addEntry);
    historyButtonsLayout->addWidget(printHistory);
    historyButtonsLayout->addWidget(printHistoryLetterhead);
    historyButtonsLayout->addStretch();
    layout->addWidget(m_historyButtons);
    m_historyRows = new QWidget(form);
    m_historyRows->setObjectName(QStringLiteral("historyRows"));
    auto *rowsLayout = new QVBoxLayout(m_historyRows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_historyRows);
}

QWidget *AddJobScreen::buildWaitingCards()
{
    auto *cards = new QWidget();
    cards->setObjectName(QStringLiteral("waitingCards"));
    auto *row = new QHBoxLayout(cards);
    row->setSpacing(30);
    const ThemeColors &colors = themeColors();
    const auto card = [&](const QString &name) {
        auto *box = new QFrame(cards);
        box->setObjectName(name);
        box->setFixedSize(300, 350);
        box->setStyleSheet(
            QStringLiteral("QFrame#%1 { background: %2; border-radius: 10px; }").arg(name, colors.surface.name()));
        return box;
    };

    m_returnCardCard = card(QStringLiteral("returnCardCard"));
    auto *cardLayout = new QVBoxLayout(m_returnCardCard);
    cardLayout->setContentsMargins(20, 10, 10, 20);
    m_returnCardClose = new QToolButton(m_returnCardCard);
    m_returnCardClose->setObjectName(QStringLiteral("returnCardCloseButton"));
    m_returnCardClose->setAutoRaise(true);
    m_returnCardClose->setIcon(kitIcon(IconKind::close, colors.onSurface));
    connect(m_returnCardClose, &QToolButton::clicked, this, [this] { m_bloc->add(LoadedJob{}); });
    cardLayout->addWidget(m_returnCardClose, 0, Qt::AlignRight);
    auto *cardIcon = new QLabel(m_returnCardCard);
    cardIcon->setPixmap(kitPixmap(IconKind::creditCard, colors.primary, 60));
    cardLayout->addWidget(cardIcon, 0, Qt::AlignHCenter);
    cardLayout->addWidget(jobscreen::heading(QStringLiteral("Abholkarte scannen"), m_returnCardCard), 0,
                          Qt::AlignHCenter);
    m_returnCard = new CustomTextField({.label = QStringLiteral("Abholkarte"), .showLabel = false}, m_returnCardCard);
    m_returnCard->setObjectName(QStringLiteral("returnCardField"));
    connect(m_returnCard, &CustomTextField::changed, this,
            [this] { m_bloc->add(UpdateScannedReturnCard{m_returnCard->text()}); });
    cardLayout->addWidget(m_returnCard);
    m_returnCardSave =
        new ContainerIconButton({.text = QStringLiteral("Speichern"), .saveIcon = true}, m_returnCardCard);
    m_returnCardSave->setObjectName(QStringLiteral("returnCardSaveButton"));
    connect(m_returnCardSave, &QAbstractButton::clicked, this, [this] { saveJob(); });
    cardLayout->addWidget(m_returnCardSave);
    cardLayout->addStretch();
    row->addWidget(m_returnCardCard);

    m_signatureCard = card(QStringLiteral("signatureCard"));
    m_signatureCard->setFocusPolicy(Qt::StrongFocus);
    m_signatureCard->installEventFilter(this);
    auto *signLayout = new QVBoxLayout(m_signatureCard);
    signLayout->setContentsMargins(20, 20, 20, 20);
    signLayout->setSpacing(12);
    auto *pen = new QLabel(m_signatureCard);
    pen->setPixmap(kitPixmap(IconKind::edit, colors.primary, 90));
    signLayout->addWidget(pen, 0, Qt::AlignHCenter);
    signLayout->addWidget(jobscreen::heading(QStringLiteral("Warten auf Unterschrift"), m_signatureCard), 0,
                          Qt::AlignHCenter);
    auto *help = new QLabel(QStringLiteral("<a href=\"#\">Wie kann ich den Kunden<br>unterschreiben lassen?</a>"),
                            m_signatureCard);
    help->setObjectName(QStringLiteral("signatureHelpLink"));
    help->setAlignment(Qt::AlignCenter);
    help->setStyleSheet(QStringLiteral("color: %1;").arg(colors.muted.name()));
    connect(help, &QLabel::linkActivated, this, [this] { jobscreen::launch(showHelpDialog()); });
    signLayout->addWidget(help);
    signLayout->addStretch();
    m_signHereButton = new ContainerIconButton({.text = QStringLiteral("Hier unterschreiben"),
                                                .tooltip = QStringLiteral("Auf diesem Gerät\nunterschreiben"),
                                                .icon = IconKind::edit,
                                                .small = true,
                                                .horizontalPadding = 10,
                                                .expand = true},
                                               m_signatureCard);
    m_signHereButton->setObjectName(QStringLiteral("signHereButton"));
    connect(m_signHereButton, &QAbstractButton::clicked, this, [this] { jobscreen::launch(signHere()); });
    signLayout->addWidget(m_signHereButton);
    auto *skip = new ContainerIconButton({.text = QStringLiteral("Keine Unterschrift"),
                                          .icon = IconKind::cancel,
                                          .background = colors.error,
                                          .foreground = colors.onError,
                                          .small = true,
                                          .horizontalPadding = 10,
                                          .expand = true},
                                         m_signatureCard);
    skip->setObjectName(QStringLiteral("skipSignatureButton"));
    connect(skip, &QAbstractButton::clicked, this, &AddJobScreen::skipSignatureRequest);
    signLayout->addWidget(skip);
    row->addWidget(m_signatureCard);
    return cards;
}

bool AddJobScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_signatureCard && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        skipSignatureRequest();
        return true;
    }
    if (m_kvaFrom && watched == m_kvaFrom->inputWidget() && event->type() == QEvent::FocusOut)
        finishReleaseInput();
    if (watched == m_priceCell && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        jobscreen::launch(editJobSum());
        return true;
    }
    if (m_scroll && watched == m_scroll->viewport() && event->type() == QEvent::Wheel && m_scrollBlocked)
        return true;
    return QWidget::eventFilter(watched, event);
}

void AddJobScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    QMetaObject::invokeMethod(
        this, [this] { updateOverlays(m_bloc->state()); }, Qt::QueuedConnection);
}

// ---- states

void AddJobScreen::onStateChanged()
{
    if (!m_bloc)
        return;
    const AddJobState state = m_bloc->state();
    if (state.status != AddJobStatus::loading)
        m_saveSent = false;
    applyState(state);
    // The holder emits again with the same status when another field changes (the estimates loaded
    // after a save): that is no second save, notice or dialog.
    const bool repeated =
        m_lastReacted && m_lastReacted->status == state.status && m_lastReacted->message == state.message;
    const bool newRemoteChange = state.remoteChange && !(m_lastReacted && m_lastReacted->remoteChange);
    m_lastReacted = state;
    if (!repeated)
        react(state);
    if (newRemoteChange)
        jobscreen::launch(askBeforeReload());
}

void AddJobScreen::applyState(const AddJobState &state)
{
    fillTexts(state);
    updateAppBar(state);
    const bool quick = state.quickMode;
    const Shop current = shop();
    m_quickCustomer->setVisible(quick);
    m_quickDeviceHeading->setVisible(quick);
    m_customerBlock->setVisible(!quick);
    for (QWidget *widget : std::as_const(m_notInQuickMode))
        widget->setVisible(!quick);
    m_storage->setVisible(current.shopDetails && current.shopDetails->useStoragePlaces);

    m_customer->setSelectedValue(itemOf(state.customer));
    m_status->setSelectedValue(itemOf(state.statusElement));
    m_storage->setSelectedValue(itemOf(state.storagePlace));
    m_device->setSelectedValue(itemOf(state.device));
    m_condition->setSelectedValue(itemOf(state.condition));
    m_process->setSelectedValue(itemOf(state.process));
    for (QLabel *badge : m_status->findChildren<QLabel *>(QStringLiteral("selectionBadge")))
        badge->setVisible(state.statusElement.has_value());
    for (QLabel *badge : m_storage->findChildren<QLabel *>(QStringLiteral("selectionBadge")))
        badge->setVisible(state.storagePlace.has_value());
    for (QLabel *badge : m_device->findChildren<QLabel *>(QStringLiteral("selectionBadge")))
        badge->setVisible(state.device.has_value());
    for (QLabel *badge : m_condition->findChildren<QLabel *>(QStringLiteral("selectionBadge")))
        badge->setVisible(state.condition.has_value());
    for (QLabel *badge : m_process->findChildren<QLabel *>(QStringLiteral("selectionBadge")))
        badge->setVisible(state.process.has_value());

    const ThemeColors &colors = themeColors();
    updateCustomerBadges(state);
    updateAppointments(state);
    m_editCustomerButton->setVisible(state.customer.has_value());

    const bool canNotify = state.job && state.customer && !state.customer->email.isEmpty();
    m_notifyButton->setVisible(canNotify);
    if (canNotify) {
        const bool same = state.job->status && state.statusElement &&
                          state.job->status->statusIndex == state.statusElement->statusIndex;
        m_notifyButton->setBackground(same ? colors.primary : colors.disabled);
        m_notifyButton->setToolTip(same ? QStringLiteral("Benachrichtigen Sie den\nKunden über den aktuellen Status")
                                        : QStringLiteral("Speichern Sie den Auftrag,\ndamit Sie den Kunden\n"
                                                         "benachrichtigen können"));
    }
    m_codeOnlineButton->setVisible(state.job.has_value());
    m_partsButton->setVisible(state.job.has_value());
    m_cardButton->setVisible(state.job.has_value());
    updateSecondaryActions(state);

    QList<SuggestionItem> chips;
    for (const Error &error : state.errors)
        chips.append(SuggestionItem{error.toString(), QVariant::fromValue(error)});
    if (chips != m_errors->chips())
        m_errors->setChips(chips);
    const bool b2b = state.customer && state.customer->b2bCode;
    m_errors->setHintText(QString());
    m_errors->setToolTip(QStringLiteral("Die angezeigten Preise gelten für ") +
                         (b2b ? QStringLiteral("B2B") : QStringLiteral("B2C")) +
                         QStringLiteral(" Kunden, da ein entsprechender Kunde ausgewählt wurde."));
    updatePrice(state);

    m_workerBlock->setVisible(state.currentUser.admin);
    int workerIndex = -1;
    if (!state.user) {
        workerIndex = -1;
    } else {
        for (int i = 1; i < m_worker->count(); ++i) {
            if (m_worker->itemData(i).value<User>().email == state.user->email)
                workerIndex = i;
        }
    }
    m_worker->setCurrentIndex(workerIndex);

    const User signedIn =
        m_services.myUser && m_services.myUser->state().user ? *m_services.myUser->state().user : state.currentUser;
    const bool billing = state.job && current.shopDetails && current.shopDetails->useBillingStatus &&
                         signedIn.can(QStringLiteral("job.set_billing_status"));
    m_billingBlock->setVisible(billing);
    if (billing) {
        auto *billingLayout = static_cast<QVBoxLayout *>(m_billingBlock->layout());
        while (QLayoutItem *item = billingLayout->takeAt(0)) {
            if (item->widget())
                item->widget()->deleteLater();
            delete item;
        }
        const int value = state.billingStatus.value_or(state.job->billingStatus);
        const bool changed = state.billingStatus && *state.billingStatus != state.job->billingStatus;
        billingLayout->addWidget(entryPoints().billingStatusSelector(
            m_billingBlock, BillingStatusSelectorRequest{value, changed, [this](int chosen) {
                                                             m_bloc->add(SetBillingStatus{chosen});
                                                         }}));
    }

    // The arrow points down while the history is open and up while it is closed.
    const QPixmap chevron = kitPixmap(IconKind::chevronRight, colors.onSurface, 24, devicePixelRatioF());
    m_historyToggle->setIcon(QIcon(chevron.transformed(QTransform().rotate(state.showHistory ? 90 : -90))));
    m_historyButtons->setVisible(state.showHistory);
    m_historyRows->setVisible(state.showHistory);
    updateHistory(state);
    updateOverlays(state);
}

void AddJobScreen::fillTexts(const AddJobState &state)
{
    const auto set = [](CustomTextField *field, const QString &text) {
        if (field->text() != text)
            field->setText(text);
    };
    const std::optional<Job> &job = state.job;
    if (state.status == AddJobStatus::initial) {
        set(m_serial, job ? job->serialNumber : QString());
        set(m_color, job ? job->color.value_or(QString()) : QString());
    }
    if (state.status == AddJobStatus::initial || state.status == AddJobStatus::copy) {
        QString notes = job ? job->notes.value_or(QString()) : QString();
        if (notes.isEmpty() && state.status == AddJobStatus::copy && state.referencedJob)
            notes = QStringLiteral("Auftragsreferenz: ") + state.referencedJob->jobNumber;
        set(m_notes, notes);
        set(m_reference, job ? job->reference.value_or(QString()) : QString());
        set(m_additions, job ? job->additions.value_or(QString()) : QString());
        set(m_conditionNotes, job ? job->conditionNotes.value_or(QString()) : QString());
        set(m_code, job ? job->code.value_or(QString()) : QString());
        set(m_errorNotes, job ? job->errorNotes.value_or(QString()) : QString());
        set(m_returnCard, job ? job->returnCard.value_or(QString()) : QString());
        set(m_kvaFrom, job && job->kvaFrom ? jobscreen::amountText(*job->kvaFrom) : QString());
    }
    if (state.customer)
        set(m_customer, state.customer->toString());
    if (state.statusElement)
        set(m_status, state.statusElement->name);
    set(m_storage, state.storagePlace ? state.storagePlace->name : QString());
    if (state.device)
        set(m_device, state.device->toString());
    if (state.condition)
        set(m_condition, state.condition->name);
    if (state.process)
        set(m_process, state.process->name);
}

void AddJobScreen::updateAppBar(const AddJobState &state)
{
    QString title = QStringLiteral("Auftrag ");
    if (state.job && !mobileMode())
        title += state.job->jobNumber + u' ';
    title += state.job ? QStringLiteral("bearbeiten") : QStringLiteral("anlegen");
    m_appBar->setTitle(title);
    for (QWidget *action : std::as_const(m_jobActions))
        action->setVisible(state.job.has_value());
}

double AddJobScreen::jobPrice(const AddJobState &state) const
{
    if (state.jobSum)
        return *state.jobSum;
    if (!state.device)
        return 0;
    return calculateJobSum(*state.device, state.errors, state.customer && state.customer->b2bCode);
}

double AddJobScreen::releaseLimit() const
{
    return addjobform::readAmount(m_kvaFrom->text()).value_or(0);
}

void AddJobScreen::updatePrice(const AddJobState &state)
{
    const double price = jobPrice(state);
    const double limit = releaseLimit();
    const ThemeColors &colors = themeColors();
    m_priceCell->setText(formatAmount(price));
    QString tooltip = QStringLiteral("Preis der Reparatur. (Klicken um zu bearbeiten)\nPreis wird auf dem Auftrag und "
                                     "online angezeigt\n\n");
    if (price > 0) {
        const bool above = price > limit;
        tooltip += above ? QStringLiteral("Der aktuelle Preis ist höher als die Freigabe")
                         : QStringLiteral("Der aktuelle Preis ist unter der Freigabe");
        m_priceCell->setProperty("priceColor", above ? QStringLiteral("red") : QStringLiteral("green"));
        m_priceCell->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 5px; padding: 4px;")
                                       .arg(above ? colors.error.name() : colors.success.name()));
    } else {
        m_priceCell->setProperty("priceColor", QString());
        m_priceCell->setStyleSheet(QStringLiteral("padding: 4px;"));
    }
    m_priceCell->setToolTip(tooltip);
}

void AddJobScreen::updateOverlays(const AddJobState &state)
{
    const bool signature = state.status == AddJobStatus::awaitingSignature;
    const bool waiting = isVisible() && (signature || state.status == AddJobStatus::awaitingCard);
    m_form->setAttribute(Qt::WA_TransparentForMouseEvents, signature);
    // The overlays take a picture of the page when they come up, so they exist only while shown, and
    // only on a page that is on screen: a page not yet laid out resizes while it is pictured.
    const bool onScreen = isVisible();
    const bool busy = onScreen && state.status == AddJobStatus::loading;
    if (busy && !m_busy) {
        m_busy = new LoadingOverlay(this);
        m_busy->setObjectName(QStringLiteral("addJobBusyOverlay"));
        m_busy->show();
    } else if (!busy && m_busy) {
        m_busy->hide();
        m_busy->deleteLater();
        m_busy = nullptr;
    }
    m_signatureCard->setVisible(signature);
    m_returnCardClose->setVisible(!signature);
    m_returnCardSave->setVisible(state.status == AddJobStatus::awaitingCard);
    m_signHereButton->setVisible(state.jobToSign.has_value());
    if (waiting && !m_waiting) {
        m_waitingCards->show();
        m_waiting = new LoadingOverlay(this, {}, m_waitingCards);
        m_waiting->setObjectName(QStringLiteral("addJobWaitingOverlay"));
        m_waiting->show();
    } else if (!waiting && m_waiting) {
        // The cards outlive the overlay: they keep the return-card input.
        m_waitingCards->hide();
        m_waitingCards->setParent(this);
        m_waiting->hide();
        m_waiting->deleteLater();
        m_waiting = nullptr;
    }
    if (m_waiting)
        m_waiting->raise();
    if (m_busy)
        m_busy->raise();
}

void AddJobScreen::react(const AddJobState &state)
{
    switch (state.status) {
    case AddJobStatus::error: {
        QString message = state.message.value_or(QString());
        if (!state.messageOverride) {
            message = QStringLiteral("beim Speichern des Auftrags ist ein Fehler aufgetreten") +
                      (message.isEmpty() ? QString() : QStringLiteral(" (") + message + u')');
        }
        notice(message, QStringLiteral("Fehler"), true);
        break;
    }
    case AddJobStatus::saved:
        notice(QStringLiteral("der Auftrag wurde erfolgreich gespeichert"), QStringLiteral("Gespeichert"));
        break;
    case AddJobStatus::created:
        notice(QStringLiteral("der Auftrag wurde erfolgreich erstellt"), QStringLiteral("Erstellt"));
        break;
    case AddJobStatus::emailSuccess:
        notice(QStringLiteral("die Statusbenachrichtigung wurde erfolgreich versendet"), QStringLiteral("Versendet"));
        break;
    case AddJobStatus::downloadedImages:
        notice(QStringLiteral("die Bilder wurden erfolgreich heruntergeladen"), QStringLiteral("Heruntergeladen"));
        break;
    case AddJobStatus::requestSave:
    case AddJobStatus::gotTrackingDetails:
        saveJob();
        break;
    case AddJobStatus::gotCode:
        m_code->setText(state.code.value_or(QString()));
        notice(QStringLiteral("der vom Kunden eingegebene Code wurde vermerkt"), QStringLiteral("Code angegeben"));
        break;
    case AddJobStatus::awaitingSignature:
        m_returnCard->setText(QString());
        m_returnCard->focusInput();
        break;
    case AddJobStatus::awaitingCard:
        m_returnCard->setText(state.job ? state.job->returnCard.value_or(QString()) : QString());
        m_returnCard->focusInput();
        break;
    case AddJobStatus::awaitingTrackingDetails: {
        const auto confirm = [bloc = m_bloc](const QString &number, const QString &service) {
            if (bloc)
                bloc->add(GotTrackingData{number, service, true});
        };
        jobscreen::launch([](QWidget *from, TrackingDialogRequest request) -> QCoro::Task<void> {
            co_await entryPoints().showTrackingDialog(from, request);
        }(this, TrackingDialogRequest{state.trackingNumber.value_or(QString()),
                                      state.deliveryService.value_or(QString()), confirm}));
        break;
    }
    case AddJobStatus::loanerNotReturned:
        jobscreen::launch(askLoanerReturned(state));
        break;
    case AddJobStatus::showInvoiceDialog:
        if (state.job && state.invoices && !state.invoices->isEmpty()) {
            const Shop current = shop();
            InvoiceSelectionRequest request{
                .invoices = *state.invoices,
                .job = *state.job,
                .customer = state.invoiceCustomer ? state.invoiceCustomer : state.customer,
                .showImeiLabel = current.showImeiLabel,
                .tax = current.taxRates.isEmpty() ? std::nullopt : std::optional<Tax>(current.taxRates.first()),
                .customers = m_bloc->repositories().customer,
                .jobs = m_bloc->repositories().job,
                .parts = m_bloc->repositories().part};
            jobscreen::launch([](QWidget *from, InvoiceSelectionRequest selection) -> QCoro::Task<void> {
                co_await entryPoints().showInvoiceSelectionDialog(from, selection);
            }(this, request));
        } else if (state.job) {
            jobscreen::launch([](QWidget *from, InvoiceRouteRequest request) -> QCoro::Task<void> {
                co_await entryPoints().routeToInvoice(from, request);
            }(this, InvoiceRouteRequest{.customer = state.invoiceCustomer ? state.invoiceCustomer : state.customer,
                                        .jobs = {*state.job},
                                        .positions = state.positions.value_or(QList<InvoicePosition>()),
                                        .payments = state.payments.value_or(QList<InvoicePayment>()),
                                        .customers = m_bloc->repositories().customer,
                                        .jobRepository = m_bloc->repositories().job,
                                        .parts = m_bloc->repositories().part}));
        }
        break;
    case AddJobStatus::showKvaDialog:
        jobscreen::launch(openEstimates(state));
        break;
    case AddJobStatus::deleted:
        Q_EMIT closeRequested();
        break;
    default:
        break;
    }
    // The states no reaction above handled first offer an outside workshop's estimate, once.
    const bool other = state.status == AddJobStatus::initial || state.status == AddJobStatus::loading ||
                       state.status == AddJobStatus::loaded || state.status == AddJobStatus::copy ||
                       state.status == AddJobStatus::kvaSelectOptions;
    if (!other)
        return;
    if (state.externalKva && state.askForExternalKva) {
        jobscreen::launch(offerExternalKva());
        return;
    }
    if (state.status == AddJobStatus::copy) {
        m_scroll->verticalScrollBar()->setValue(0);
        m_customer->focusInput();
    } else if (state.status == AddJobStatus::kvaSelectOptions) {
        jobscreen::launch(chooseEstimateOptions(state));
    }
}

// ---- saving

AddJobFormSnapshot AddJobScreen::formSnapshot() const
{
    AddJobFormSnapshot form;
    form.notes = m_notes->text();
    form.reference = m_reference->text();
    form.color = m_color->text();
    form.additions = m_additions->text();
    form.conditionNotes = m_conditionNotes->text();
    form.code = m_code->text();
    form.errorNotes = m_errorNotes->text();
    form.kvaFrom = m_kvaFrom->text();
    form.returnCard = m_returnCard->text();
    form.firstName = m_firstName->text();
    form.lastName = m_lastName->text();
    form.street = m_street->text();
    form.plz = m_plz->text();
    form.city = m_city->text();
    form.telephone = m_telephone->text();
    form.email = m_email->text();
    return form;
}

bool AddJobScreen::saveJob(bool overrideLoaner)
{
    if (!m_bloc || m_saveSent)
        return false;
    // A history entry being typed reports its text when it loses the focus; the save must carry it.
    if (QWidget *focused = QApplication::focusWidget(); focused && m_historyRows->isAncestorOf(focused))
        focused->clearFocus();
    if (!validateShownInputs())
        return false;
    const AddJobState state = m_bloc->state();
    const AddJobFormSnapshot form = formSnapshot();
    const std::optional<Customer> quick = addjobform::quickModeCustomer(state, form);
    const Shop current = shop();
    const Job job = addjobform::buildJob(state, form, quick, current);
    // One save at a time: a second press before the holder answered would send the job twice.
    m_saveSent = true;
    if (!state.job)
        m_bloc->add(RequestSignature{job, quick, SignatureType::jobCreated, current, userLastName(), false});
    else
        m_bloc->add(EditJob{job, current, userLastName(), false, overrideLoaner});
    if (m_bloc && m_bloc->state().status != AddJobStatus::loading)
        m_saveSent = false;
    return true;
}

bool AddJobScreen::hasUnsavedChanges() const
{
    return m_bloc && m_bloc->hasUnsavedChanges();
}

bool AddJobScreen::validateShownInputs()
{
    // Inputs of the other mode (quick intake or full form) are hidden and take no part. The first invalid
    // one is scrolled into view and takes the focus, wherever the page stood.
    QList<CustomTextField *> fields = m_form->findChildren<CustomTextField *>();
    fields.removeIf([this](CustomTextField *field) { return !field->isVisibleTo(m_form); });
    return validateFields(fields);
}

QCoro::Task<SuggestionResult> AddJobScreen::statusSuggestions(QString text)
{
    QList<Status> blocked;
    if (m_services.myUser && m_services.myUser->state().user)
        blocked = m_services.myUser->state().user->blockedStatuses;
    auto page = co_await m_bloc->repositories().status->queryStatus(text);
    const qsizetype before = page.second.size();
    page.second.removeIf([&](const Status &status) {
        return std::any_of(blocked.begin(), blocked.end(),
                           [&](const Status &b) { return b.statusIndex == status.statusIndex; });
    });
    page.first -= before - page.second.size();
    co_return suggestionsOf(page);
}

QCoro::Task<void> AddJobScreen::settleTypedStatus(QString typed)
{
    QPointer<AddJobScreen> self(this);
    std::optional<Status> match;
    const QString wanted = typed.trimmed();
    if (!wanted.isEmpty()) {
        try {
            const SuggestionResult result = co_await statusSuggestions(wanted);
            for (const SuggestionItem &item : result.records) {
                if (item.text.trimmed().compare(wanted, Qt::CaseInsensitive) == 0) {
                    match = item.value.value<Status>();
                    break;
                }
            }
        } catch (const std::exception &error) {
            logger().error(QStringLiteral("Fehler beim Prüfen des eingegebenen Status ") +
                               QString::fromUtf8(error.what()),
                           QString::fromUtf8(error.what()), currentStackTrace());
        }
    }
    // Typing again or choosing meanwhile decides instead.
    if (!self || !m_bloc || m_bloc->state().statusElement || m_status->text() != typed)
        co_return;
    if (match) {
        m_status->setText(match->toString());
        m_bloc->add(ChangeData{.status = *match});
        co_return;
    }
    const std::optional<Status> before = m_statusBeforeTyping;
    m_status->setText(before ? before->toString() : QString());
    if (before)
        m_bloc->add(ChangeData{.status = *before});
    if (!wanted.isEmpty())
        m_status->showMessage(before ? QStringLiteral("„%1“ ist kein Status dieses Shops, der Status bleibt „%2“.")
                                           .arg(wanted, before->toString())
                                     : QStringLiteral("„%1“ ist kein Status dieses Shops.").arg(wanted));
}

void AddJobScreen::skipSignatureRequest()
{
    if (!m_bloc || m_bloc->state().status != AddJobStatus::awaitingSignature)
        return; // "Keine Unterschrift" pressed twice: the first one is under way
    const QString card = m_returnCard->text();
    m_bloc->add(SkipRequestSignature{addjobform::quickModeCustomer(m_bloc->state(), formSnapshot()),
                                     card.isEmpty() ? std::nullopt : std::optional(card), shop(), userLastName(),
                                     true});
}

QCoro::Task<void> AddJobScreen::signHere()
{
    if (!m_bloc || !m_bloc->state().jobToSign)
        co_return;
    const JobToSign request = *m_bloc->state().jobToSign;
    QPointer<AddJobScreen> self(this);
    const std::optional<QByteArray> image = co_await m_services.signatureDialog(this, request);
    if (!self || !m_bloc || !image)
        co_return;
    m_bloc->add(ProcessSignature{request, request.requestType, std::nullopt, shop(), userLastName(), true, image});
}

QCoro::Task<void> AddJobScreen::deleteJob()
{
    if (!m_bloc || !m_bloc->state().job || !m_services.dialogs)
        co_return;
    QPointer<AddJobScreen> self(this);
    const DeleteDialogRequest request{QStringLiteral("Auftrag"), QStringLiteral("der")};
    const bool confirmed = co_await m_services.dialogs->showDeleteDialog(this, request);
    // The page closes once the backend confirmed the deletion (the holder's `deleted`).
    if (confirmed && self && m_bloc && m_bloc->state().job)
        m_bloc->add(DeleteJob{*m_bloc->state().job});
}

QCoro::Task<void> AddJobScreen::createCustomer()
{
    QPointer<AddJobScreen> self(this);
    CustomerRouteRequest request;
    request.customerRepository = m_bloc->repositories().customer;
    request.jobRepository = m_bloc->repositories().job;
    request.closeOnSave = true;
    const std::optional<Customer> created = co_await navigation::createCustomerThroughEditor(this, std::move(request));
    if (!self || !m_bloc)
        co_return;
    if (created)
        m_bloc->add(ChangeData{.customer = *created});
    m_customer->focusInput();
}

QCoro::Task<void> AddJobScreen::createDevice()
{
    QPointer<AddJobScreen> self(this);
    DeviceRouteRequest request;
    request.devices = m_bloc->repositories().device;
    request.errors = m_bloc->repositories().error;
    request.closeOnSave = true;
    const std::optional<Device> created = co_await navigation::createDeviceThroughEditor(this, std::move(request));
    if (!self || !m_bloc)
        co_return;
    if (created)
        m_bloc->add(ChangeData{.device = *created});
    m_device->focusInput();
}

QCoro::Task<void> AddJobScreen::createError()
{
    QPointer<AddJobScreen> self(this);
    ErrorRouteRequest request;
    request.errors = m_bloc->repositories().error;
    request.closeOnSave = true;
    const std::optional<Error> created = co_await navigation::createErrorThroughEditor(this, std::move(request));
    if (!self || !m_bloc)
        co_return;
    if (created) {
        m_bloc->add(AddErrorToList{*created});
        m_errors->setText(QString());
    }
    m_errors->focusInput();
}

QString AddJobScreen::serialText() const
{
    return m_serial ? m_serial->text() : QString();
}

void AddJobScreen::updateSecondaryActions(const AddJobState &state)
{
    // The buttons capture the saved job as it is now, so they are built again whenever it changes.
    if (m_secondaryActionsBuilt && m_secondaryActionsJob == state.job)
        return;
    m_secondaryActionsBuilt = true;
    m_secondaryActionsJob = state.job;
    auto *layout = static_cast<QVBoxLayout *>(m_secondaryActions->layout());
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *old = item->widget()) {
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    const Shop current = shop();
    const bool reduced = current.shopDetails && current.shopDetails->reducedColor;
    layout->addWidget(
        buildSecondaryActionsGrid(generateSecondaryActions(this, state.job), reduced, m_secondaryActions));
}

void AddJobScreen::openChecklist()
{
    PageStack *stack = PageStack::of(this);
    if (!stack)
        return;
    auto *page = new Checklist(m_bloc->state().checklistItems);
    QPointer<PageStack> guardedStack(stack);
    connect(page, &Checklist::left, this, [this, page, guardedStack](const QList<JobChecklist> &items) {
        m_bloc->add(EditChecklist{items});
        if (m_bloc->state().job)
            m_bloc->add(RequestSave{});
        if (guardedStack)
            guardedStack->pop(page);
    });
    stack->push(page);
}

QCoro::Task<void> AddJobScreen::showHelpDialog()
{
    auto *body = new QWidget();
    body->setObjectName(QStringLiteral("signatureHelpDialog"));
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(30, 30, 30, 30);
    auto *title = new QLabel(QStringLiteral("Wie funktioniert\ndas Unterschriftenpad?"), body);
    title->setFont(scaledFont(title->font(), 1.8, QFont::Bold));
    layout->addWidget(title);
    for (const QString &line :
         {QStringLiteral("Morvantis bietet ein integriertes Unterschriftenpad."),
          QStringLiteral("Nehmen Sie sich ein beliebiges Gerät und installieren Sie Morvantis\num das Gerät als "
                         "Unterschriftenpad zu nutzen."),
          QStringLiteral("Gehen Sie dann auf dem Gerät auf Einstellungen und Unterschriftenpad."),
          QStringLiteral("Legen Sie jetzt einen Auftrag an oder schließen Sie einen ab,\nwird auf dem "
                         "Unterschriftenpad ein Unterschriftenfeld angezeigt.")})
        layout->addWidget(new QLabel(line, body));
    auto *dialog = new CustomDialog(body, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    co_await dialogFinished(dialog);
}

// ---- estimates, questions and tools

KvaDialogContext AddJobScreen::kvaContext() const
{
    return KvaDialogContext{m_bloc, shop(), m_services.dialogs};
}

QCoro::Task<void> AddJobScreen::openEstimates(AddJobState state)
{
    QPointer<AddJobScreen> self(this);
    const KvaDialogContext context = kvaContext();
    bool changed = false;
    if (!state.job || state.job->kvas.isEmpty()) {
        const std::optional<Kva> pending = m_bloc->state().kvaData;
        changed = co_await showKVADialog(this, context, pending);
    } else {
        changed = co_await showKVASelectionDialog(this, context);
    }
    if (changed && state.job && self && m_bloc)
        m_bloc->add(RequestSave{});
}

QCoro::Task<void> AddJobScreen::chooseEstimateOptions(AddJobState state)
{
    QPointer<AddJobScreen> self(this);
    const KvaDialogContext context = kvaContext();
    const bool chosen = co_await showKvaSelectOptionDialog(this, context);
    if (!self || !m_bloc)
        co_return;
    if (chosen) {
        Q_UNUSED(state)
        saveJob();
    } else {
        m_bloc->add(ResetKvaOptionSelection{});
    }
}

QCoro::Task<void> AddJobScreen::offerExternalKva()
{
    // The holder reports several states before it stops offering; one dialog at a time.
    if (m_offeringExternalKva)
        co_return;
    m_offeringExternalKva = true;
    QPointer<AddJobScreen> self(this);
    const KvaDialogContext context = kvaContext();
    co_await showExternalKVADialog(this, context);
    if (self)
        m_offeringExternalKva = false;
}

QCoro::Task<void> AddJobScreen::askBeforeReload()
{
    if (m_askingReload || !m_services.dialogs)
        co_return;
    m_askingReload = true;
    QPointer<AddJobScreen> self(this);
    auto *body = new ConfirmationBody(
        QStringLiteral("Auftrag wurde geändert"),
        QStringLiteral("Der Auftrag wurde an anderer Stelle geändert. Möchten Sie ihn neu laden? Ihre nicht "
                       "gespeicherten Änderungen gehen dabei verloren."),
        600);
    auto *dialog = new CustomDialog(body, window());
    dialog->setObjectName(QStringLiteral("reloadJobDialog"));
    auto *reload =
        new ContainerIconButton({.text = QStringLiteral("Neu laden"), .icon = IconKind::update, .small = true}, body);
    reload->setObjectName(QStringLiteral("reloadJobButton"));
    connect(reload, &QAbstractButton::clicked, dialog, &QDialog::accept);
    auto *keep = new ContainerIconButton({.text = QStringLiteral("Weiter bearbeiten"),
                                          .background = themeColors().panel,
                                          .foreground = themeColors().onSurface,
                                          .small = true},
                                         body);
    keep->setObjectName(QStringLiteral("keepEditingButton"));
    connect(keep, &QAbstractButton::clicked, dialog, &QDialog::reject);
    connect(body, &ConfirmationBody::cancelIconPressed, dialog, &QDialog::reject);
    body->addButton(reload);
    body->addButton(keep);
    const int result = co_await m_services.dialogs->showDialog(dialog);
    if (!self || !m_bloc)
        co_return;
    m_askingReload = false;
    if (result == QDialog::Accepted)
        m_bloc->add(LoadData{std::nullopt, true, false});
}

QCoro::Task<void> AddJobScreen::askLoanerReturned(AddJobState state)
{
    Q_UNUSED(state)
    QPointer<AddJobScreen> self(this);
    const JobEditorDialogRequest request{m_bloc};
    const bool returned = co_await entryPoints().showLoanerNotReturnedDialog(this, request);
    if (returned && self && m_bloc)
        saveJob(true);
}

QCoro::Task<void> AddJobScreen::editJobSum()
{
    QPointer<AddJobScreen> self(this);
    const JobEditorDialogRequest request{m_bloc};
    co_await entryPoints().showJobSumDialog(this, request);
    if (self && m_bloc && m_bloc->state().job)
        m_bloc->add(RequestSave{});
}

QCoro::Task<void> AddJobScreen::editUsedParts()
{
    QPointer<AddJobScreen> self(this);
    const JobEditorDialogRequest request{m_bloc};
    const bool booked = co_await entryPoints().showPartDialog(this, request);
    if (booked && self && m_bloc && m_bloc->state().job)
        m_bloc->add(RequestSave{});
}

void AddJobScreen::blockScroll(bool blocked)
{
    m_scrollBlocked = blocked;
}

void AddJobScreen::scrollFocusedIntoView(QWidget *focused)
{
    if (!focused || !m_scroll || !m_form->isAncestorOf(focused) || !focused->isVisible())
        return;
    m_scrollTarget = focused;
    QMetaObject::invokeMethod(
        this,
        [this] {
            const QPointer<QWidget> target = m_scrollTarget;
            if (!target || !target->isVisible() || QApplication::focusWidget() != target)
                return;
            const int wanted = centredScrollValue(target);
            QScrollBar *bar = m_scroll->verticalScrollBar();
            if (wanted == bar->value())
                return;
            if (!m_scrollAnimation) {
                m_scrollAnimation = new QVariantAnimation(this);
                m_scrollAnimation->setDuration(300);
                m_scrollAnimation->setEasingCurve(QEasingCurve::InOutCubic);
                connect(m_scrollAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
                    m_scroll->verticalScrollBar()->setValue(value.toInt());
                    // The form may still change above the input (a closing suggestion list): follow it.
                    if (m_scrollTarget && m_scrollTarget->isVisible()) {
                        const int end = centredScrollValue(m_scrollTarget);
                        if (end != m_scrollAnimation->endValue().toInt())
                            m_scrollAnimation->setEndValue(end);
                    }
                });
            }
            m_scrollAnimation->stop();
            m_scrollAnimation->setStartValue(bar->value());
            m_scrollAnimation->setEndValue(wanted);
            m_scrollAnimation->start();
        },
        Qt::QueuedConnection);
}

int AddJobScreen::centredScrollValue(QWidget *target) const
{
    QScrollBar *bar = m_scroll->verticalScrollBar();
    const int centre = target->mapTo(m_form, target->rect().center()).y();
    return qBound(bar->minimum(), centre - m_scroll->viewport()->height() / 2, bar->maximum());
}

void AddJobScreen::updateCustomerBadges(const AddJobState &state)
{
    const ThemeColors &colors = themeColors();
    const std::optional<Customer> &customer = state.customer;
    if (customer) {
        const bool b2b = customer->b2bCode.has_value();
        m_customerBadge->setPixmap(kitPixmap(b2b ? IconKind::store : IconKind::people, colors.primary, 20));
        m_customerBadge->setToolTip(QStringLiteral("Es ist ein\n") + (b2b ? QStringLiteral("B2B ") : QString()) +
                                    QStringLiteral("Kunde ausgewählt"));
        const int parents = static_cast<int>(customer->parentCustomers.size());
        m_parentCountBadge->setText(QString::number(parents));
        m_parentCountBadge->setToolTip(QString::number(parents) + QStringLiteral(" Übergeordnete\nKunden"));
        m_noticeBadge->setToolTip(customer->notice.value_or(QString()));
    }
    m_customerBadge->setVisible(customer.has_value());
    m_parentCountBadge->setVisible(customer && !customer->parentCustomers.isEmpty());
    m_noticeBadge->setVisible(customer && customer->notice && !customer->notice->isEmpty());
}

void AddJobScreen::updateAppointments(const AddJobState &state)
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
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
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
            jobscreen::greyLine(event.startTime.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" von ") +
                                    event.startTime.toString(QStringLiteral("HH:mm")) + QStringLiteral(" bis ") +
                                    event.endTime.toString(QStringLiteral("HH:mm")),
                                content);
        when->setWordWrap(false);
        texts->addWidget(when);
        row->addLayout(texts, 1);
        auto *card = new CustomDataCell(content, m_appointments);
        card->setObjectName(QStringLiteral("appointmentCard"));
        card->setPadding(8);
        connect(card, &CustomDataCell::tapped, this, [this, event] {
            if (m_services.home)
                m_services.home->add(HomeChangeMenu{.status = HomeStatus::calendar,
                                                    .calendarNavigationDate = event.startTime,
                                                    .calendarHighlightEventId = event.calendarEventId});
            Q_EMIT closeRequested();
        });
        layout->addWidget(card);
    }
}

void AddJobScreen::updateHistory(const AddJobState &state)
{
    if (state.jobHistory == m_shownHistory && state.job == m_historyJob)
        return;
    m_shownHistory = state.jobHistory;
    m_historyJob = state.job;
    auto *rows = static_cast<QVBoxLayout *>(m_historyRows->layout());
    while (QLayoutItem *item = rows->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // A row may be in the middle of reporting its change: it goes once that is done.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    HistoryRowOptions options;
    options.mobileMode = mobileMode();
    DialogService *dialogs = m_services.dialogs.get();
    options.collectImages = [dialogs](QWidget *context) -> QCoro::Task<QList<QByteArray>> {
        const ImageSources sources{.dialogs = dialogs};
        co_return co_await showImageDialog(context, sources);
    };
    const Job *stored = m_historyJob ? &*m_historyJob : nullptr;
    for (int i = 0; i < m_shownHistory.size(); ++i) {
        auto *row = new HistoryRow(stored, m_shownHistory.at(i), i, m_historyEditor, options, m_historyRows);
        row->setObjectName(QStringLiteral("historyRow"));
        rows->addWidget(row);
    }
}

} // namespace jobs
