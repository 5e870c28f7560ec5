#include "features/customers/screens/add_customer_screen.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "assets/assets.h"
#include "components/container_icon_button.h"
#include "components/custom_app_bar.h"
#include "components/custom_text_field.h"
#include "components/dialog_service.h"
#include "components/discard_from_layout.h"
#include "components/editor_page.h"
#include "components/flow_layout.h"
#include "components/flush_bar.h"
#include "components/form_fields.h"
#include "components/form_heading.h"
#include "components/icons.h"
#include "components/loading_overlay.h"
#include "components/page_stack.h"
#include "components/theme.h"
#include "features/authentication/blocs/my_user_bloc.h"
#include "features/authentication/blocs/partner_bloc.h"
#include "features/customers/blocs/add_customer_bloc.h"
#include "features/customers/dialogs/b2b_registration_dialog.h"
#include "features/customers/dialogs/customer_sync_dialog.h"
#include "features/customers/dialogs/parent_customers_dialog.h"
#include "features/store/blocs/store_bloc.h"
#include "history_components/history_row.h"

namespace customers {

using namespace add_customer;

namespace {

const QStringList salutationSuggestions{QStringLiteral("Herr"), QStringLiteral("Frau")};

QString categoryForSave(const AddCustomerState &state, const QString &firm)
{
    if (state.category == Customer::supplierCategory)
        return QStringLiteral("supplier");
    return firm.isEmpty() ? QStringLiteral("person") : QStringLiteral("company");
}

// A button with the Lexware Office picture, and a label when given.
QToolButton *lexwarePictureButton(QWidget *parent, const QString &text)
{
    auto *button = new QToolButton(parent);
    button->setIcon(QIcon(assetPixmap(QStringLiteral("assets/Lexoffice.png"))));
    button->setIconSize(QSize(28, 28));
    button->setText(text);
    button->setToolButtonStyle(text.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { padding: 6px 12px; border-radius: 10px; }"));
    return button;
}

int customerPagesFor(int count)
{
    return (count + 24) / 25;
}

bool reducedColour(const CustomerServices &services)
{
    if (!services.store)
        return false;
    const std::optional<Shop> &shop = services.store->state().store;
    return shop && shop->shopDetails && shop->shopDetails->reducedColor;
}

} // namespace

AddCustomerScreen::AddCustomerScreen(AddCustomerBloc &bloc, CustomerServices services, AddCustomerScreenOptions options,
                                     QWidget *parent)
    : EditorPage(EditorPageOptions{.title = titleFor(bloc.state()),
                                   .appBarName = QStringLiteral("customerAppBar"),
                                   .scrollName = QStringLiteral("customerFormScroll"),
                                   .formName = QStringLiteral("scrollContents"),
                                   .formSpacing = 4,
                                   .outerSpacing = 0,
                                   .overlayName = QStringLiteral("customerLoadingOverlay")},
                 parent)
    , m_bloc(bloc)
    , m_services(std::move(services))
    , m_options(std::move(options))
    , m_shown(bloc.state())
{
    setObjectName(QStringLiteral("addCustomerScreen"));
    // The frame asks before unsaved edits are dropped (see hasUnsavedChanges).
    connect(this, &EditorPage::leaveRequested, this, [this] { closePage(0); });
    m_deleteButton = addDeleteAction(QStringLiteral("Kunde löschen"), QStringLiteral("deleteCustomerButton"));
    m_deleteButton->setIconSize(QSize(26, 26));
    connect(m_deleteButton, &QToolButton::clicked, this, [this] { confirmDelete(); });

    m_scroll = scrollArea();
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_form = formWidget();
    buildForm(form());
    buildButtons(form());
    buildHistory(form());
    form()->addStretch();

    // A customer handed over by the caller (names, address, contact) fills the form as a stored one
    // does, and is no typing of the user's.
    if (m_bloc.state().customer)
        m_draft.load(*m_bloc.state().customer);
    else if (m_options.prefillCustomer)
        m_draft.load(*m_options.prefillCustomer);
    if (!m_bloc.state().customer)
        QTimer::singleShot(0, this, [this] { m_salutation->focusInput(); });

    // A rejected or focused field scrolls into view.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (!now || !m_form->isAncestorOf(now))
            return;
        QPointer<QWidget> target = now;
        QTimer::singleShot(0, this, [this, target] {
            if (target)
                m_scroll->ensureWidgetVisible(target, 50, m_scroll->viewport()->height() / 2);
        });
    });

    connect(&m_bloc, &BlocBase::stateChanged, this, &AddCustomerScreen::onState);
    updateVisibility();
}

AddCustomerScreen::~AddCustomerScreen()
{
    // ~QWidget deletes the fields after this screen's members are gone, and the field that had the
    // focus hands it on then; ~QObject would drop this connection only after that.
    disconnect(m_focusWatch);
}

QString AddCustomerScreen::titleFor(const AddCustomerState &state)
{
    QString title;
    if (state.customer && state.customer->isB2b())
        title += QStringLiteral("B2B ");
    title += QStringLiteral("Kunde ");
    title += state.customer ? QStringLiteral("bearbeiten") : QStringLiteral("anlegen");
    return title;
}

QString AddCustomerScreen::term(const QString &german) const
{
    return CustomerTranslator::getTranslation(german, m_bloc.state().language);
}

FieldRow AddCustomerScreen::textRow(const QString &name, const QString &label, bool translated, FieldBinding bind,
                                    CustomKeyboardType keyboard)
{
    return {.label = translated ? term(label) : label,
            .objectName = name,
            .keyboardType = keyboard,
            .bind = std::move(bind)};
}

void AddCustomerScreen::buildForm(QVBoxLayout *layout)
{
    // One of its salutations or none: leaving takes the one highlighted ("Fr" is "Frau"), and a text
    // that is none empties the field.
    FieldRow salutation{.label = term(QStringLiteral("Anrede")),
                        .noun = {.gender = GermanNoun::Gender::feminine},
                        .objectName = QStringLiteral("salutationField"),
                        .keep = &m_salutation,
                        .fillOnSelect = true,
                        .holds = SuggestionInteraction::Holds::option,
                        .suggestions = choiceSuggestions(salutationSuggestions),
                        .bind = m_draft.bind(&Customer::salutation)};
    const auto keep = [](FieldRow row, CustomTextField **field) {
        row.keep = field;
        return row;
    };
    using Kind = CustomKeyboardType;
    // The texts a saved customer carries always, empty or not; an empty number is none.
    addFields(
        {{.label = QStringLiteral("Kundennummer"),
          .objectName = QStringLiteral("customerNumberField"),
          .keep = &m_customerNumber,
          .required = true,
          .bind = m_draft.bind(&Customer::customerNumber)},
         salutation,
         keep(textRow(QStringLiteral("firstNameField"), QStringLiteral("Vorname"), true,
                      m_draft.bind(&Customer::firstName)),
              &m_firstName),
         textRow(QStringLiteral("lastNameField"), QStringLiteral("Nachname"), true, m_draft.bind(&Customer::lastName)),
         textRow(QStringLiteral("firmField"), QStringLiteral("Firma"), true, m_draft.bindAlways(&Customer::firm)),
         textRow(QStringLiteral("streetField"), QStringLiteral("Straße und Hausnummer"), true,
                 m_draft.bind(&Customer::street)),
         textRow(QStringLiteral("plzField"), QStringLiteral("Postleitzahl"), true, m_draft.bind(&Customer::plz)),
         textRow(QStringLiteral("cityField"), QStringLiteral("Stadt"), true, m_draft.bind(&Customer::city)),
         keep(textRow(QStringLiteral("emailField"), QStringLiteral("E-Mail-Adresse"), true,
                      m_draft.bind(&Customer::email), Kind::email),
              &m_email),
         textRow(QStringLiteral("mobileField"), QStringLiteral("Mobilnummer"), true, m_draft.bind(&Customer::mobile),
                 Kind::phone),
         textRow(QStringLiteral("telephoneField"), QStringLiteral("Telefonnummer"), true,
                 m_draft.bind(&Customer::telephone), Kind::phone),
         keep(textRow(QStringLiteral("taxNumberField"), QStringLiteral("Steuernummer"), false,
                      m_draft.bindAlways(&Customer::taxNumber)),
              &m_taxNumber),
         keep(textRow(QStringLiteral("idTypeField"), QStringLiteral("Ausweisart"), false,
                      m_draft.bindAlways(&Customer::idType)),
              &m_idType),
         keep(textRow(QStringLiteral("idNumberField"), QStringLiteral("Ausweisnummer"), false,
                      m_draft.bindAlways(&Customer::idNumber)),
              &m_idNumber)},
        layout);
    connect(m_salutation, &CustomTextField::selected, this, [this] { m_firstName->focusInput(); });

    m_categoryBox = new QWidget(m_form);
    auto *categoryLayout = new QVBoxLayout(m_categoryBox);
    categoryLayout->setContentsMargins(0, 15, 0, 0);
    categoryLayout->addWidget(formHeading(QStringLiteral("Kategorie:"), 1.0, m_categoryBox));
    m_category = new QComboBox(m_categoryBox);
    m_category->setObjectName(QStringLiteral("categoryCombo"));
    m_category->setPlaceholderText(QStringLiteral("Kategorie auswählen"));
    m_category->addItems({Customer::customerCategory, Customer::supplierCategory});
    m_category->setCurrentText(m_bloc.state().category);
    connect(m_category, &QComboBox::activated, this, [this] {
        const QString chosen = m_category->currentText();
        m_bloc.add(ChangeCategory{chosen.isEmpty() ? Customer::customerCategory : chosen});
    });
    categoryLayout->addWidget(m_category);
    layout->addWidget(m_categoryBox);

    addFields({{.label = QStringLiteral("Hinweise"),
                .objectName = QStringLiteral("notesField"),
                .keep = &m_notes,
                .keyboardType = CustomKeyboardType::multiline,
                .description = QStringLiteral("vermerken Sie hier kundenspezifische Informationen, auf die Sie beim "
                                              "Anlegen eines Auftrags hingewiesen werden möchten"),
                .maxLength = 1000,
                .bind = m_draft.bindAlways(&Customer::notice)}},
              layout);
}

void AddCustomerScreen::buildButtons(QVBoxLayout *layout)
{
    layout->addSpacing(20);
    auto *row = new QHBoxLayout;
    row->setSpacing(20);
    m_saveButton = new ContainerIconButton({.text = term(QStringLiteral("Kunde speichern")), .saveIcon = true}, m_form);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    connect(m_saveButton, &ContainerIconButton::clicked, this, [this] { saveCustomer(false); });
    row->addWidget(m_saveButton);
    m_saveWithJobButton =
        new ContainerIconButton({.text = QStringLiteral("mit Auftrag speichern"), .icon = IconKind::build}, m_form);
    m_saveWithJobButton->setObjectName(QStringLiteral("saveWithJobButton"));
    connect(m_saveWithJobButton, &ContainerIconButton::clicked, this, [this] { saveCustomer(true); });
    row->addWidget(m_saveWithJobButton);
    m_syncButton = lexwarePictureButton(m_form, QString());
    m_syncButton->setToolTip(QStringLiteral("Synchronisationsfehler beheben /\nmit Lexware Office synchronisieren"));
    m_syncButton->setObjectName(QStringLiteral("lexwareSyncButton"));
    connect(m_syncButton, &QToolButton::clicked, this, [this] { openSyncDialog(); });
    row->addWidget(m_syncButton);
    row->addStretch();
    layout->addLayout(row);

    m_secondRow = new QWidget(m_form);
    // The buttons wrap on a narrow window instead of widening the form.
    auto *second = new FlowLayout(m_secondRow);
    second->setContentsMargins(0, 20, 0, 0);
    const bool grey = reducedColour(m_services);
    const QColor disabled = themeColors().disabled;
    // A coloured action (grey while the shop's plan greys them) that opens `open`.
    const auto addAction = [this, second, grey, disabled](const QString &text, IconKind icon, const QColor &color,
                                                          const QString &name,
                                                          QCoro::Task<void> (AddCustomerScreen::*open)()) {
        auto *button =
            new ContainerIconButton({.text = text, .icon = icon, .background = grey ? disabled : color}, m_secondRow);
        button->setObjectName(name);
        connect(button, &ContainerIconButton::clicked, this, [this, open] { (this->*open)(); });
        second->addWidget(button);
        return button;
    };
    m_b2bButton = addAction(QString(), IconKind::store, QColor(0x43, 0xa0, 0x47), QStringLiteral("b2bButton"),
                            &AddCustomerScreen::openB2bDialog);
    m_parentsButton =
        addAction(QStringLiteral("Übergeordnete Kunden zuordnen"), IconKind::people, QColor(0x1e, 0x88, 0xe5),
                  QStringLiteral("parentsButton"), &AddCustomerScreen::openParentsDialog);
    m_appointmentButton = addAction(QStringLiteral("Termin erstellen"), IconKind::calendar, QColor(0xff, 0xa0, 0x00),
                                    QStringLiteral("appointmentButton"), &AddCustomerScreen::openCalendar);
    layout->addWidget(m_secondRow);

    m_openInLexwareButton = lexwarePictureButton(m_form, QStringLiteral("mit Lexware Office öffnen"));
    m_openInLexwareButton->setObjectName(QStringLiteral("openInLexwareButton"));
    connect(m_openInLexwareButton, &QToolButton::clicked, this, [this] { m_bloc.add(OpenCustomerInLexoffice{}); });
    auto *lexwareRow = new QHBoxLayout;
    lexwareRow->setContentsMargins(0, 20, 0, 0);
    lexwareRow->addWidget(m_openInLexwareButton);
    lexwareRow->addStretch();
    layout->addLayout(lexwareRow);
}

void AddCustomerScreen::buildHistory(QVBoxLayout *layout)
{
    m_historySection = new QWidget(m_form);
    auto *column = new QVBoxLayout(m_historySection);
    column->setContentsMargins(0, 30, 0, 0);
    auto *header = new QHBoxLayout;
    m_historyHeader = new QToolButton(m_historySection);
    m_historyHeader->setObjectName(QStringLiteral("historyHeaderButton"));
    m_historyHeader->setText(QStringLiteral("Historie:"));
    m_historyHeader->setAutoRaise(true);
    m_historyHeader->setFont(scaledFont(font(), 1.3, QFont::Bold));
    connect(m_historyHeader, &QToolButton::clicked, this, [this] { m_bloc.add(ToggleCustomerJobHistory{}); });
    header->addWidget(m_historyHeader);
    header->addStretch();
    m_historyPager = new QWidget(m_historySection);
    auto *pager = new QHBoxLayout(m_historyPager);
    pager->setContentsMargins(0, 0, 0, 0);
    const auto pagerButton = [this, pager](const QString &name) {
        auto *button = new QToolButton(m_historyPager);
        button->setObjectName(name);
        button->setAutoRaise(true);
        pager->addWidget(button);
        return button;
    };
    QToolButton *back = pagerButton(QStringLiteral("historyBackButton"));
    back->setIcon(kitIcon(IconKind::chevronLeft, themeColors().onSurface));
    connect(back, &QToolButton::clicked, this,
            [this] { m_bloc.add(LoadCustomerJobHistory{m_bloc.state().offset - 25}); });
    m_historyPageButton = pagerButton(QStringLiteral("historyPageButton"));
    connect(m_historyPageButton, &QToolButton::clicked, this, [this] { m_bloc.add(LoadCustomerJobHistory{0}); });
    QToolButton *forward = pagerButton(QStringLiteral("historyForwardButton"));
    forward->setIcon(kitIcon(IconKind::chevronRight, themeColors().onSurface));
    connect(forward, &QToolButton::clicked, this,
            [this] { m_bloc.add(LoadCustomerJobHistory{m_bloc.state().offset + 25}); });
    header->addWidget(m_historyPager);
    column->addLayout(header);
    m_historyRows = new QVBoxLayout;
    column->addLayout(m_historyRows);
    layout->addWidget(m_historySection);
}

Customer AddCustomerScreen::customerFromForm() const
{
    const AddCustomerState &state = m_bloc.state();
    Customer customer = m_draft.typed();
    if (!customer.customerNumber && state.customer)
        customer.customerNumber = state.customer->customerNumber;
    customer.category = categoryForSave(state, customer.firm.value_or(QString()));
    // The backend's own fields come from the newest stored customer, never from an older copy.
    customer.lexwareContactId = state.customer ? state.customer->lexwareContactId : std::nullopt;
    customer.version = state.customer ? state.customer->version : std::nullopt;
    customer.b2bCode = state.customer ? state.customer->b2bCode : std::nullopt;
    customer.parentCustomers = state.parents;
    customer.children.clear();
    return customer;
}

bool AddCustomerScreen::hasUnsavedChanges() const
{
    // A new customer is compared with what the form was opened with: a name handed over from the
    // caller's field is no typing of the user's.
    const std::optional<Customer> &stored = m_bloc.state().customer;
    const Customer opened = stored ? *stored : m_options.prefillCustomer.value_or(Customer());
    const Customer form = customerFromForm();
    const auto same = [](const std::optional<QString> &a, const std::optional<QString> &b) {
        return a.value_or(QString()) == b.value_or(QString());
    };
    return form.salutation != opened.salutation || form.firstName != opened.firstName ||
           form.lastName != opened.lastName || !same(form.firm, opened.firm) || form.street != opened.street ||
           form.plz != opened.plz || form.city != opened.city || form.email != opened.email ||
           form.mobile != opened.mobile || form.telephone != opened.telephone ||
           !same(form.taxNumber, opened.taxNumber) || !same(form.notice, opened.notice) ||
           !same(form.idType, opened.idType) || !same(form.idNumber, opened.idNumber) ||
           !same(form.customerNumber, opened.customerNumber) || form.parentCustomers != opened.parentCustomers;
}

void AddCustomerScreen::updateVisibility()
{
    const AddCustomerState &state = m_bloc.state();
    const bool kiosk = state.kiosk;
    const bool hasCustomer = state.customer.has_value();
    const bool lexware = authentication::lexwareOfficeConnected(m_services.partner);
    const bool linked = hasCustomer && !state.customer->lexwareContactId.value_or(QString()).isEmpty();
    const std::optional<Shop> shop = m_services.store ? m_services.store->state().store : std::nullopt;
    const bool idFields = shop && shop->shopDetails && shop->shopDetails->enableCustomerIdFields;

    appBar()->setTitle(titleFor(state));
    m_deleteButton->setVisible(hasCustomer && !kiosk && !(linked && lexware));
    m_customerNumber->setVisible(hasCustomer && !kiosk && !lexware);
    m_taxNumber->setVisible(!kiosk);
    m_idType->setVisible(!kiosk && idFields);
    m_idNumber->setVisible(!kiosk && idFields);
    m_categoryBox->setVisible(!kiosk && (!hasCustomer || !state.customer->lexwareContactId));
    m_notes->setVisible(!kiosk);
    m_saveWithJobButton->setVisible(!kiosk);
    m_syncButton->setVisible(!kiosk && hasCustomer && lexware);
    m_secondRow->setVisible(!kiosk && hasCustomer);
    m_b2bButton->setLabel(hasCustomer && state.customer->isB2b() ? QStringLiteral("B2B Einstellungen verwalten")
                                                                 : QStringLiteral("als B2B Kunde registrieren"));
    m_openInLexwareButton->setVisible(!kiosk && linked && lexware);
    m_historySection->setVisible(hasCustomer && !kiosk);
    if (m_category->currentText() != state.category)
        m_category->setCurrentText(state.category);
    rebuildHistory();
}

void AddCustomerScreen::rebuildHistory()
{
    const AddCustomerState &state = m_bloc.state();
    m_historyHeader->setText(QStringLiteral("Historie:  ") + (state.showHistory ? u'\u25BE' : u'\u25B4'));
    m_historyPager->setVisible(state.showHistory);
    m_historyPageButton->setText(QString::number(customerPagesFor(state.offset) + 1) + QStringLiteral(" / ") +
                                 QString::number(customerPagesFor(state.documentCount)));
    clearLayout(m_historyRows);
    if (!state.showHistory || !state.customerJobHistory)
        return;
    for (const Job &job : *state.customerJobHistory) {
        auto *row = new JobHistoryOverviewRow(job, m_historySection);
        connect(row, &JobHistoryOverviewRow::openJobRequested, this, [this](const QString &jobNumber) {
            JobRouteRequest request;
            request.jobNumber = jobNumber;
            entryPoints().routeToJob(this, std::move(request));
        });
        m_historyRows->addWidget(row);
    }
}

void AddCustomerScreen::onState()
{
    const AddCustomerState &state = m_bloc.state();
    const AddCustomerState previous = m_shown;
    m_shown = state;
    if (m_closed)
        return;

    setBusy(state.status == AddCustomerStatus::loading);

    if (state.status == AddCustomerStatus::initial && state.customer && previous.status != AddCustomerStatus::initial)
        m_draft.load(*state.customer);
    if (previous.customer != state.customer || previous.showHistory != state.showHistory ||
        previous.customerJobHistory != state.customerJobHistory || previous.category != state.category ||
        previous.offset != state.offset || previous.documentCount != state.documentCount)
        updateVisibility();

    switch (state.status) {
    case AddCustomerStatus::error: {
        const QString message = state.messageOverride
                                    ? state.message.value_or(QString())
                                    : QStringLiteral("beim Speichern des Kunden ist ein Fehler aufgetreten ") +
                                          (state.message ? u'(' + *state.message + u')' : QString());
        m_b2bPending = false;
        showError(message);
        break;
    }
    case AddCustomerStatus::sentEmail:
        generateCustomFlushBar(this, QStringLiteral("Die Willkommens-Email wurde erfolgreich versendet."),
                               QStringLiteral("Versendet"))
            ->show();
        break;
    case AddCustomerStatus::deleted:
        closePage(0);
        break;
    case AddCustomerStatus::saved:
    case AddCustomerStatus::savedCreate: {
        const bool afterB2b = std::exchange(m_b2bPending, false);
        // A business registration stores only the access; edits still in the form keep the page open.
        const bool keepForEdits = afterB2b && m_unsavedAtB2b;
        if ((state.kiosk || m_options.closeOnSave) && !keepForEdits) {
            closePage(1);
            return;
        }
        if (state.customer && !authentication::lexwareOfficeConnected(m_services.partner))
            m_customerNumber->setText(state.customer->customerNumber.value_or(QString()));
        if (state.status == AddCustomerStatus::saved) {
            generateCustomFlushBar(this, QStringLiteral("der Kunde wurde erfolgreich gespeichert"),
                                   term(QStringLiteral("Gespeichert")))
                ->show();
        } else {
            openJobThenClose();
        }
        break;
    }
    default:
        break;
    }
}

void AddCustomerScreen::showError(const QString &message)
{
    generateCustomFlushBar(this, message, term(QStringLiteral("Fehler")), true)->show();
}

void AddCustomerScreen::saveCustomer(bool withJob)
{
    // Only the fields shown are checked: the hidden customer number of a new customer is no error.
    // The first invalid one is scrolled into view and takes the focus.
    if (!fieldTable()->validate(m_form))
        return;
    const Customer customer = customerFromForm();
    if (m_bloc.state().customer)
        m_bloc.add(EditCustomer{customer, withJob});
    else
        m_bloc.add(AddCustomer{customer, withJob});
}

void AddCustomerScreen::closePage(int result)
{
    if (m_closed)
        return;
    m_closed = true;
    Q_EMIT closing(result);
    if (PageStack *stack = PageStack::of(this))
        stack->pop(this, result);
}

void AddCustomerScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
}

QCoro::Task<void> AddCustomerScreen::confirmDelete()
{
    if (!m_services.dialogs || !m_bloc.state().customer)
        co_return;
    QPointer<AddCustomerScreen> self(this);
    // Named arguments: GCC 12 destroys temporaries of an awaited call's arguments twice.
    DeleteDialogRequest request{.noun = QStringLiteral("Kunde"), .article = QStringLiteral("der")};
    const bool confirmed = co_await m_services.dialogs->showDeleteDialog(this, std::move(request));
    if (!self || !confirmed || m_closed)
        co_return;
    const Customer customer = *m_bloc.state().customer;
    if (!customer.lexwareContactId.value_or(QString()).isEmpty()) {
        // The record belongs to Lexware Office; without the connection it can be neither deleted here
        // nor opened there, so say so instead of closing as if it were gone.
        if (!authentication::lexwareOfficeConnected(m_services.partner)) {
            showError(QStringLiteral("Der Kunde ist mit Lexware Office verknüpft und kann nur dort gelöscht werden. "
                                     "Die Verbindung zu Lexware Office ist nicht eingerichtet."));
            co_return;
        }
        m_bloc.add(OpenCustomerInLexoffice{});
        closePage(0);
        co_return;
    }
    // The page closes once the backend confirmed (status `deleted`); a failure shows and keeps it.
    m_bloc.add(DeleteCustomer{customer});
}

QCoro::Task<void> AddCustomerScreen::openB2bDialog()
{
    const QString email = m_email->text();
    if (email.isEmpty()) {
        showError(QStringLiteral("Der Kunde muss eine E-Mail-Adresse haben, um ihn als B2B Kunden registrieren zu "
                                 "können."));
        co_return;
    }
    if (!m_services.dialogs)
        co_return;
    QPointer<AddCustomerScreen> self(this);
    const B2BRegistrationResult result = co_await showB2BRegistrationDialog(this, m_bloc, *m_services.dialogs, email);
    if (self && result == B2BRegistrationResult::registered) {
        m_b2bPending = true;
        m_unsavedAtB2b = hasUnsavedChanges();
    }
}

QCoro::Task<void> AddCustomerScreen::openParentsDialog()
{
    if (!m_services.dialogs)
        co_return;
    QPointer<AddCustomerScreen> self(this);
    const bool save = co_await showParentCustomersDialog(this, m_bloc, *m_services.dialogs);
    if (self && save && !m_closed)
        saveCustomer(false);
}

QCoro::Task<void> AddCustomerScreen::openSyncDialog()
{
    if (m_services.dialogs)
        co_await showCustomerSyncDialog(this, m_bloc, *m_services.dialogs);
}

QCoro::Task<void> AddCustomerScreen::openCalendar()
{
    std::optional<int> branch;
    if (m_services.myUser && m_services.myUser->state().user)
        branch = m_services.myUser->state().user->branchNumber;
    CalendarDialogRequest request;
    request.branchNumber = branch;
    request.customer = m_bloc.state().customer;
    co_await entryPoints().showCalendarDialog(this, std::move(request));
}

QCoro::Task<void> AddCustomerScreen::openJobThenClose()
{
    QPointer<AddCustomerScreen> self(this);
    JobRouteRequest request;
    request.customer = m_bloc.state().customer;
    co_await entryPoints().routeToJob(this, std::move(request));
    if (self)
        closePage(0);
}

} // namespace customers
