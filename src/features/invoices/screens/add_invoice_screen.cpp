#include "features/invoices/screens/add_invoice_screen.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "assets/assets.h"
#include "components/container_icon_button.h"
#include "components/custom_app_bar.h"
#include "components/custom_text_field.h"
#include "components/date_time_pickers.h"
#include "components/dialog_service.h"
#include "components/field_table.h"
#include "components/flush_bar.h"
#include "components/form_fields.h"
#include "components/icons.h"
#include "components/loading_overlay.h"
#include "components/page_stack.h"
#include "components/plain_label.h"
#include "components/theme.h"
#include "core/logging/logger.h"
#include "core/utils/german_date.h"
#include "core/utils/text_helpers.h"
#include "customer_repository/customer_repository.h"
#include "features/authentication/blocs/partner_bloc.h"
#include "features/invoices/blocs/add_invoice_bloc.h"
#include "features/invoices/blocs/invoice_rules.h"
#include "features/invoices/dialogs/invoice_confirmations.h"
#include "features/invoices/dialogs/invoice_payment_dialog.h"
#include "features/invoices/dialogs/invoice_position_dialog.h"
#include "features/invoices/screens/invoice_positions_view.h"
#include "features/store/blocs/store_bloc.h"
#include "record_helpers/money_sums.h"

using namespace pos;

namespace invoices {

using namespace add_invoice;

namespace {

// A send arrow and two sheets: the kit has no such drawings.
const char *const invoiceSendDrawing = R"(<path d="M3 20.5l18-8.5L3 3.5l2.5 8.5zM5.5 12H12"/>)";
const char *const invoiceCopyDrawing =
    R"(<rect x="8" y="7.5" width="11" height="13.5" rx="1.5"/><path d="M5 16.5V4.5A1.5 1.5 0 0 1 6.5 3H15"/>)";
const char *const invoiceLetterDrawing = R"(<path d="M6 2.5h8.5L19 7v14.5H6zM14 2.5V7h5M9 12h7M9 15.5h7M9 19h4"/>)";
const char *const invoicePersonDrawing =
    R"(<circle cx="12" cy="8" r="3.6"/><path d="M5 20c.6-3.8 3.4-6 7-6s6.4 2.2 7 6"/>)";

void invoiceLaunch(QCoro::Task<void> task, QObject *context)
{
    QCoro::connect(std::move(task), context, [] {});
}

QToolButton *invoiceBarButton(const char *drawing, const QString &toolTip, const QString &name, QWidget *parent)
{
    return iconToolButton(lineDrawingIcon(drawing, themeColors().onPrimary), name, toolTip, 26, parent);
}

} // namespace

AddInvoiceScreen::AddInvoiceScreen(AddInvoiceBloc &bloc, InvoiceServices services, bool opensStoredInvoice,
                                   QWidget *parent)
    : EditorPage(EditorPageOptions{.title = titleFor(bloc.state(), store::inMobileMode(services.store)),
                                   .appBarName = QStringLiteral("invoiceAppBar"),
                                   .scrollName = QStringLiteral("invoiceFormScroll"),
                                   .formName = QStringLiteral("invoiceForm"),
                                   .formMargins = QMargins(store::inMobileMode(services.store) ? 10 : 30, 10,
                                                           store::inMobileMode(services.store) ? 10 : 30, 30),
                                   .formSpacing = 6,
                                   .outerSpacing = 0,
                                   .overlayName = QStringLiteral("invoiceLoadingOverlay")},
                 parent)
    , m_bloc(bloc)
    , m_services(std::move(services))
    , m_shown(bloc.state())
    , m_opensStoredInvoice(opensStoredInvoice)
{
    setObjectName(QStringLiteral("addInvoiceScreen"));
    m_appBar = appBar();
    // The frame asks before unsaved edits are dropped (see hasUnsavedChanges).
    connect(this, &EditorPage::leaveRequested, this, [this] { closePage(); });
    m_mailButton = invoiceBarButton(invoiceSendDrawing, QStringLiteral("Rechnung per\nMail versenden"),
                                    QStringLiteral("mailInvoiceButton"), m_appBar);
    connect(m_mailButton, &QToolButton::clicked, this, [this] { m_bloc.add(SendInvoiceEmail{}); });
    m_printButton = invoiceBarButton(invoiceCopyDrawing, QStringLiteral("Rechnung drucken"),
                                     QStringLiteral("printInvoiceButton"), m_appBar);
    connect(m_printButton, &QToolButton::clicked, this, [this] { print(false); });
    m_letterheadButton = invoiceBarButton(invoiceLetterDrawing, QStringLiteral("Rechnung auf\nBriefpapier drucken"),
                                          QStringLiteral("printLetterheadButton"), m_appBar);
    connect(m_letterheadButton, &QToolButton::clicked, this, [this] { print(true); });
    m_appBar->addAction(m_mailButton);
    m_appBar->addAction(m_printButton);
    m_appBar->addAction(m_letterheadButton);

    m_scroll = scrollArea();
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_form = formWidget();
    // The form grows at its foot as the lines of a long invoice come in; it draws nothing of its own,
    // so what it shows stays valid and only the room it gains is drawn, not the whole page again.
    m_form->setAttribute(Qt::WA_StaticContents);
    buildForm(form());
    buildButtons(form());
    form()->addStretch();

    // The page holds still while the mouse is over the customer suggestions, so the wheel scrolls them.
    connect(m_customer, &CustomTextField::suggestionsHover, this, [this](bool inside) {
        m_scroll->setVerticalScrollBarPolicy(inside ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
        m_scroll->verticalScrollBar()->setEnabled(!inside);
    });

    m_badge = new CenterBadge(this);
    m_badge->hide();

    connect(&m_bloc, &BlocBase::stateChanged, this, &AddInvoiceScreen::onState);
    render();
}

AddInvoiceScreen::~AddInvoiceScreen()
{
    m_bloc.close();
}

QString AddInvoiceScreen::titleFor(const AddInvoiceState &state, bool mobile)
{
    if (!state.invoice)
        return QStringLiteral("Rechnung anlegen");
    QString title = QStringLiteral("Rechnung ");
    if (!mobile)
        title += state.invoice->invoiceNumber + u' ';
    return title + QStringLiteral("verwalten");
}

bool AddInvoiceScreen::mobile() const
{
    return store::inMobileMode(m_services.store);
}

bool AddInvoiceScreen::lexwareConnected() const
{
    return authentication::lexwareOfficeConnected(m_services.partner);
}

bool AddInvoiceScreen::hasLetterhead() const
{
    if (!m_services.store || !m_services.store->state().store)
        return false;
    const std::optional<ShopFiles> &files = m_services.store->state().store->shopFiles;
    return files && files->pdf && !files->pdf->isEmpty();
}

void AddInvoiceScreen::buildForm(QVBoxLayout *layout)
{
    m_jobsLabel = new QLabel(m_form);
    m_jobsLabel->setObjectName(QStringLiteral("invoiceJobsLabel"));
    m_jobsLabel->setWordWrap(true);
    layout->addWidget(m_jobsLabel);
    buildCustomerField(layout);

    auto *radios = new QButtonGroup(this);
    m_b2c = new QRadioButton(QStringLiteral("B2C Kunde"), m_form);
    m_b2c->setObjectName(QStringLiteral("b2cRadioButton"));
    m_b2b = new QRadioButton(QStringLiteral("B2B Kunde"), m_form);
    m_b2b->setObjectName(QStringLiteral("b2bRadioButton"));
    radios->addButton(m_b2c);
    radios->addButton(m_b2b);
    layout->addWidget(m_b2c);
    layout->addWidget(m_b2b);
    const auto choose = [this](bool b2b) {
        if (!m_bloc.state().invoice && m_bloc.state().b2b != b2b)
            m_bloc.add(ChangeData{.b2b = b2b});
        else
            render();
    };
    connect(m_b2c, &QRadioButton::clicked, this, [choose] { choose(false); });
    connect(m_b2b, &QRadioButton::clicked, this, [choose] { choose(true); });

    const AddInvoiceControllers &controllers = m_bloc.state().controllers;
    addFields({{.label = QStringLiteral("Steuer-ID"),
                .objectName = QStringLiteral("vatIdField"),
                .keep = &m_vatId,
                .controller = controllers.vatId.get()}},
              layout);

    buildDateRows(layout);

    addFields({{.label = QStringLiteral("Einleitung"),
                .objectName = QStringLiteral("headerField"),
                .keep = &m_header,
                .keyboardType = CustomKeyboardType::multiline,
                .description = QStringLiteral("wird über den Positionen angezeigt"),
                .controller = controllers.header.get()},
               {.label = QStringLiteral("Freitext"),
                .objectName = QStringLiteral("footerField"),
                .keep = &m_footer,
                .keyboardType = CustomKeyboardType::multiline,
                .description = QStringLiteral("bei einem leeren Feld wird die lexoffice Einstellung übernommen"),
                .controller = controllers.footer.get()}},
              layout);

    m_positions = new InvoicePositionsView(m_form);
    connect(m_positions, &InvoicePositionsView::editRequested, this,
            [this](std::optional<int> index) { invoiceLaunch(editPosition(index), this); });
    connect(m_positions, &InvoicePositionsView::removeRequested, this,
            [this](int index) { m_bloc.add(RemovePosition{index}); });
    layout->addWidget(m_positions);
}

void AddInvoiceScreen::buildCustomerField(QVBoxLayout *layout)
{
    const std::shared_ptr<CustomerRepository> customers = m_bloc.customerRepository();
    // The holder keeps the typed text and the chosen customer.
    addFields({{.label = QStringLiteral("Kunde"),
                .objectName = QStringLiteral("customerField"),
                .keep = &m_customer,
                .required = true,
                .allowNone = true,
                .holds = SuggestionInteraction::Holds::record,
                .suggestions = [customers](QString text) -> QCoro::Task<SuggestionResult> {
                    SuggestionResult result;
                    try {
                        const auto [total, found] = co_await customers->queryCustomers(text);
                        result.totalCount = static_cast<int>(total);
                        for (const Customer &customer : found)
                            result.records << SuggestionItem{customer.toString(), QVariant::fromValue(customer)};
                    } catch (const std::exception &error) {
                        logger().error(QStringLiteral("Fehler beim Laden der Kunden für die Rechnung ") +
                                           QString::fromUtf8(error.what()),
                                       QString::fromUtf8(error.what()), currentStackTrace());
                    }
                    co_return result;
                },
                .onCreate = [this] { invoiceLaunch(createCustomer(), this); },
                .onFocusLost =
                    [this](std::optional<SuggestionResult> result, int taken) {
                        // The field shows what it took; the holder stores it, a customer or none.
                        if (!result || m_bloc.state().invoice)
                            return;
                        m_bloc.state().controllers.customer->setText(m_customer->text());
                        if (taken >= 0 && taken < result->records.size())
                            m_bloc.add(ChangeData{.customer = result->records.at(taken).value.value<Customer>()});
                        else if (m_bloc.state().customer)
                            m_bloc.add(ChangeData{.customer = cleared});
                    },
                .controller = m_bloc.state().controllers.customer.get()}},
              layout);
    // Typing always drops the chosen customer until one is chosen again.
    connect(m_customer, &CustomTextField::changed, this, [this] {
        if (m_bloc.state().customer)
            m_bloc.add(ChangeData{.customer = cleared});
    });
    connect(m_customer, &CustomTextField::selected, this, [this](std::optional<SuggestionItem> item) {
        m_bloc.state().controllers.customer->setText(item ? item->text : QString());
        m_bloc.add(ChangeData{.customer = item ? OptionalChange<Customer>(item->value.value<Customer>())
                                               : OptionalChange<Customer>(cleared)});
        m_vatId->focusInput();
    });
    auto *badges = new QWidget(m_customer);
    auto *badgeRow = new QHBoxLayout(badges);
    badgeRow->setContentsMargins(0, 0, 0, 0);
    m_noticeBadge = new QLabel(badges);
    m_noticeBadge->setObjectName(QStringLiteral("customerNoticeBadge"));
    m_noticeBadge->setPixmap(kitPixmap(IconKind::warning, QColor(0xff, 0xb3, 0x00), 20));
    m_customerBadge = new QLabel(badges);
    m_customerBadge->setObjectName(QStringLiteral("customerKindBadge"));
    badgeRow->addWidget(m_noticeBadge);
    badgeRow->addWidget(m_customerBadge);
    m_customer->setSuffix(badges);
    m_editCustomerButton =
        new ContainerIconButton({.text = mobile() ? QString() : QStringLiteral("Bearbeiten"),
                                 .tooltip = QStringLiteral("Bearbeiten Sie den\nausgewählten Kunden"),
                                 .icon = mobile() ? std::optional(IconKind::edit) : std::nullopt,
                                 .small = true},
                                m_form);
    m_editCustomerButton->setObjectName(QStringLiteral("editCustomerButton"));
    connect(m_editCustomerButton, &QAbstractButton::clicked, this, [this] { invoiceLaunch(editCustomer(), this); });
    m_customer->setTooltipWidget(m_editCustomerButton);
}

void AddInvoiceScreen::buildDateRows(QVBoxLayout *layout)
{
    // The calendar button with the date's title and its value beside it, named "<name>Button" and
    // "<name>Label"; `delivery` picks the delivery date.
    const auto addDateRow = [this](const QString &title, const QString &name, bool delivery, QToolButton *&button,
                                   QLabel *&value) {
        auto *row = new QHBoxLayout;
        button = new QToolButton(m_form);
        button->setObjectName(name + QStringLiteral("Button"));
        button->setAutoRaise(true);
        button->setIconSize(QSize(26, 26));
        connect(button, &QToolButton::clicked, this, [this, delivery] { invoiceLaunch(pickDate(delivery), this); });
        row->addWidget(button);
        auto *texts = new QVBoxLayout;
        texts->addWidget(boldLabel(title, m_form));
        value = new QLabel(m_form);
        value->setObjectName(name + QStringLiteral("Label"));
        texts->addWidget(value);
        row->addLayout(texts);
        return row;
    };
    QHBoxLayout *dateRow =
        addDateRow(QStringLiteral("Rechnungsdatum"), QStringLiteral("invoiceDate"), false, m_dateButton, m_dateLabel);
    dateRow->addStretch();
    layout->addSpacing(10);
    layout->addLayout(dateRow);

    QHBoxLayout *deliveryRow = addDateRow(QStringLiteral("Lieferdatum"), QStringLiteral("deliveryDate"), true,
                                          m_deliveryButton, m_deliveryLabel);
    m_deliverySwitch = new QCheckBox(m_form);
    m_deliverySwitch->setObjectName(QStringLiteral("deliveryDateSwitch"));
    connect(m_deliverySwitch, &QCheckBox::clicked, this, [this](bool on) {
        if (!m_bloc.state().invoice)
            m_bloc.add(ChangeData{.enableDeliveryDate = on});
        else
            render();
    });
    deliveryRow->addSpacing(20);
    deliveryRow->addWidget(m_deliverySwitch);
    deliveryRow->addStretch();
    layout->addLayout(deliveryRow);
}

void AddInvoiceScreen::buildButtons(QVBoxLayout *layout)
{
    m_saveButton = new ContainerIconButton(
        {.text = QStringLiteral("Rechnung"), .saveIcon = true, .saveSuffix = true, .expand = true}, m_form);
    m_saveButton->setObjectName(QStringLiteral("saveInvoiceButton"));
    connect(m_saveButton, &ContainerIconButton::clicked, this, [this] { invoiceLaunch(save(), this); });
    layout->addSpacing(10);
    layout->addWidget(m_saveButton);

    m_lexofficeButton = new QToolButton(m_form);
    m_lexofficeButton->setObjectName(QStringLiteral("openInLexofficeButton"));
    m_lexofficeButton->setText(QStringLiteral("mit Lexware Office öffnen"));
    m_lexofficeButton->setIcon(QIcon(assetPixmap(QStringLiteral("assets/Lexoffice.png"))));
    m_lexofficeButton->setIconSize(QSize(25, 25));
    m_lexofficeButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_lexofficeButton->setCursor(Qt::PointingHandCursor);
    connect(m_lexofficeButton, &QToolButton::clicked, this, [this] { m_bloc.add(OpenInvoiceInLexoffice{}); });
    layout->addWidget(m_lexofficeButton, 0, Qt::AlignLeft);

    m_actionRow = new QWidget(m_form);
    auto *row = new QHBoxLayout(m_actionRow);
    row->setContentsMargins(0, 10, 0, 0);
    // A filled action of the row, white on `background`, that runs `action` when pressed.
    const auto addAction = [this, row](const QString &text, IconKind icon, const QColor &background,
                                       const QString &name, QCoro::Task<void> (AddInvoiceScreen::*action)()) {
        auto *button = new ContainerIconButton(
            {.text = text, .icon = icon, .background = background, .foreground = Qt::white}, m_actionRow);
        button->setObjectName(name);
        connect(button, &ContainerIconButton::clicked, this,
                [this, action] { invoiceLaunch((this->*action)(), this); });
        row->addWidget(button);
        return button;
    };
    const QColor green = themeColors().success;
    m_tillButton = addAction(QStringLiteral("Zur Kasse gehen"), IconKind::cash, green,
                             QStringLiteral("payAtTillButton"), &AddInvoiceScreen::payAtTill);
    m_paymentButton = addAction(QStringLiteral("Zahlung hinzufügen"), IconKind::creditCard, green,
                                QStringLiteral("addPaymentButton"), &AddInvoiceScreen::addPayment);
    m_stornoButton = addAction(QStringLiteral("Rechnung stornieren"), IconKind::cancel, themeColors().error,
                               QStringLiteral("stornoInvoiceButton"), &AddInvoiceScreen::storno);
    row->addStretch();
    layout->addWidget(m_actionRow);

    m_payments = new InvoicePaymentsView(m_form);
    layout->addWidget(m_payments);
}

void AddInvoiceScreen::onState()
{
    const AddInvoiceState state = m_bloc.state();
    const bool statusChanged = state.status != m_shown.status || state.message != m_shown.message;
    // Positions change only through the user's dialogs once the editor is open; a save keeps them.
    if (state.status == AddInvoiceStatus::saved) {
        m_positionsChanged = false;
        markSaved();
    } else if (state.positions != m_shown.positions) {
        m_positionsChanged = true;
    }
    m_shown = state;
    render();
    if (statusChanged)
        notify(state);
}

void AddInvoiceScreen::notify(const AddInvoiceState &state)
{
    switch (state.status) {
    case AddInvoiceStatus::error:
        showErrorNotice(generateErrorMessage(QStringLiteral("Rechnung"), state.message, state.messageOverride,
                                             QStringLiteral("der")));
        break;
    case AddInvoiceStatus::saved:
        generateCustomFlushBar(this, QStringLiteral("die Rechnung wurde erfolgreich gespeichert"),
                               QStringLiteral("Gespeichert"))
            ->show();
        break;
    case AddInvoiceStatus::send:
        generateCustomFlushBar(this, QStringLiteral("die Rechnung wurde erfolgreich versendet"),
                               QStringLiteral("Versendet"))
            ->show();
        break;
    case AddInvoiceStatus::initial:
    case AddInvoiceStatus::loading:
    case AddInvoiceStatus::loaded:
        break;
    }
}

void AddInvoiceScreen::render()
{
    const AddInvoiceState &state = m_bloc.state();
    const bool isNew = !state.invoice && !m_opensStoredInvoice;
    const ThemeColors &colors = themeColors();
    m_appBar->setTitle(m_opensStoredInvoice && !state.invoice ? QStringLiteral("Rechnung verwalten")
                                                              : titleFor(state, mobile()));
    m_form->setVisible(isNew || state.invoice);

    const bool draft = state.invoice && state.invoice->status == Invoice::draftStatus;
    const bool lexwareInvoice = state.invoice && state.invoice->lexwareInvoiceId;
    m_mailButton->setVisible(state.invoice && state.invoice->customer && !state.invoice->customer->email.isEmpty() &&
                             (!lexwareConnected() || !lexwareInvoice));
    m_printButton->setVisible(state.invoice && (!mobile() || !hasLetterhead()));
    m_letterheadButton->setVisible(state.invoice && hasLetterhead() && !lexwareInvoice);
    const QColor printColour = draft ? colors.disabled : colors.onPrimary;
    m_printButton->setIcon(lineDrawingIcon(invoiceCopyDrawing, printColour));
    m_letterheadButton->setIcon(lineDrawingIcon(invoiceLetterDrawing, printColour));

    QStringList jobs;
    for (const QString &number : state.jobNumbers)
        jobs << QStringLiteral("Die Rechnung bezieht sich auf den Auftrag mit der Nummer ") + number;
    m_jobsLabel->setText(jobs.join(u'\n'));
    m_jobsLabel->setVisible(!jobs.isEmpty());

    m_customer->setFieldEnabled(isNew);
    m_customer->setSelectedValue(
        state.customer ? std::optional(SuggestionItem{state.customer->toString(), QVariant::fromValue(*state.customer)})
                       : std::nullopt);
    const bool hasNotice = state.customer && !state.customer->notice.value_or(QString()).isEmpty();
    m_noticeBadge->setVisible(hasNotice);
    m_noticeBadge->setToolTip(hasNotice ? *state.customer->notice : QString());
    m_customerBadge->setVisible(state.customer.has_value());
    if (state.customer) {
        const bool b2b = state.customer->isB2b();
        m_customerBadge->setPixmap(b2b ? kitPixmap(IconKind::store, colors.primary, 20)
                                       : lineDrawingPixmap(invoicePersonDrawing, colors.primary, 20));
        m_customerBadge->setToolTip(QStringLiteral("Es ist ein\n") + (b2b ? QStringLiteral("B2B ") : QString()) +
                                    QStringLiteral("Kunde ausgewählt"));
    }
    m_editCustomerButton->setVisible(state.customer.has_value());
    m_editCustomerButton->setEnabled(isNew);

    m_b2c->setChecked(!state.b2b);
    m_b2b->setChecked(state.b2b);
    m_vatId->setFieldEnabled(isNew);

    m_dateButton->setEnabled(isNew);
    m_dateButton->setIcon(kitIcon(IconKind::calendar, isNew ? colors.primary : colors.disabled));
    m_dateLabel->setText(germanDate(state.date));
    const bool deliveryEditable = isNew && state.enableDeliveryDate;
    m_deliveryButton->setEnabled(deliveryEditable);
    m_deliveryButton->setIcon(kitIcon(IconKind::calendar, deliveryEditable ? colors.primary : colors.disabled));
    m_deliveryLabel->setText(germanDate(state.deliveryDate.value_or(state.date)));
    m_deliverySwitch->setChecked(state.enableDeliveryDate);
    m_deliverySwitch->setEnabled(isNew);

    const bool storedHeader = state.invoice && !state.invoice->header.value_or(QString()).isEmpty();
    m_header->setVisible(storedHeader || lexwareConnected());
    m_header->setFieldEnabled(isNew);
    m_footer->setFieldEnabled(isNew);

    m_positions->setContent(state, mobile());

    m_saveButton->setVisible(isNew);
    m_lexofficeButton->setVisible(lexwareInvoice);
    const bool actions = state.invoice && state.invoice->status != Invoice::stornoStatus && !lexwareInvoice;
    m_actionRow->setVisible(actions);
    const bool paid = state.invoice && state.invoice->status == Invoice::paidStatus;
    m_tillButton->setVisible(actions && !paid);
    m_paymentButton->setVisible(actions && !paid);
    m_payments->setVisible(state.invoice && !lexwareInvoice);
    if (state.invoice && !lexwareInvoice)
        m_payments->setInvoice(*state.invoice);

    const bool cancelled = state.invoice && state.invoice->status == Invoice::stornoStatus;
    m_badge->setVisible(cancelled);
    if (cancelled) {
        m_badge->setInvoice(*state.invoice);
        m_badge->setGeometry(rect());
        m_badge->raise();
    }

    setBusy(state.status == AddInvoiceStatus::loading || state.status == AddInvoiceStatus::initial);
}

void AddInvoiceScreen::resizeEvent(QResizeEvent *event)
{
    EditorPage::resizeEvent(event);
    m_badge->setGeometry(rect());
}

bool AddInvoiceScreen::hasUnsavedChanges() const
{
    if (m_opensStoredInvoice || m_closed)
        return false;
    return m_positionsChanged || EditorPage::hasUnsavedChanges();
}

void AddInvoiceScreen::closePage()
{
    if (m_closed)
        return;
    m_closed = true;
    m_bloc.close();
    if (PageStack *stack = PageStack::of(this))
        stack->pop(this);
}

QCoro::Task<void> AddInvoiceScreen::save()
{
    QPointer<AddInvoiceScreen> self(this);
    // A field left before the answer that decides its choice came: the invoice carries that choice.
    const bool settled = co_await fieldsSettled(this);
    if (!self || !settled || m_opensStoredInvoice || !fieldTable()->validate())
        co_return;
    bool draft = false;
    const bool connected = lexwareConnected();
    if (connected && m_services.dialogs) {
        const std::optional<bool> answer = co_await showDraftDialog(this, *m_services.dialogs);
        if (!self)
            co_return;
        draft = answer.value_or(false);
    }
    if (!m_bloc.isClosed())
        m_bloc.add(AddInvoice{.draft = draft, .lexwareConnected = connected});
}

void AddInvoiceScreen::print(bool letterhead)
{
    const std::optional<Invoice> &invoice = m_bloc.state().invoice;
    if (!invoice)
        return;
    if (invoice->status == Invoice::draftStatus) {
        generateCustomFlushBar(this, QStringLiteral("finalisieren Sie die Rechnung zuerst in Lexware Office"),
                               QStringLiteral("Fehler"), true)
            ->show();
        return;
    }
    m_bloc.add(GenerateInvoicePdf{letterhead});
}

QCoro::Task<void> AddInvoiceScreen::payAtTill()
{
    const std::optional<Invoice> invoice = m_bloc.state().invoice;
    if (!invoice)
        co_return;
    QPointer<AddInvoiceScreen> self(this);
    QList<ReceiptPosition> lines = invoice_rules::tillLinesFor(*invoice);
    const std::optional<PosDialogResult> result = co_await entryPoints().showPosDialog(this, std::move(lines));
    if (!self || !result || m_bloc.isClosed() || !m_bloc.state().invoice)
        co_return;
    const double open = invoiceOpenAmount(*m_bloc.state().invoice);
    const QList<AddInvoicePayment> payments =
        invoice_rules::tillPaymentsFor(result->splitPaymentResult.cashAmount, result->splitPaymentResult.cardAmount,
                                       open, QDateTime::currentDateTime());
    if (!payments.isEmpty())
        m_bloc.add(AddInvoicePayments{payments});
}

QCoro::Task<void> AddInvoiceScreen::addPayment()
{
    if (!m_bloc.state().invoice)
        co_return;
    co_await showInvoicePaymentDialog(this, m_bloc, m_services);
}

QCoro::Task<void> AddInvoiceScreen::storno()
{
    if (!m_bloc.state().invoice || !m_services.dialogs)
        co_return;
    co_await showStornoDialog(this, m_bloc, *m_services.dialogs);
}

QCoro::Task<void> AddInvoiceScreen::editPosition(std::optional<int> index)
{
    if (m_bloc.state().invoice)
        co_return;
    std::optional<InvoicePosition> position;
    if (index && *index >= 0 && *index < m_bloc.state().positions.size())
        position = m_bloc.state().positions.at(*index);
    else
        index = std::nullopt;
    co_await showInvoicePositionDialog(this, m_bloc, m_services, position, index);
}

QCoro::Task<void> AddInvoiceScreen::createCustomer()
{
    CustomerRouteRequest request;
    request.customerRepository = m_bloc.customerRepository();
    request.jobRepository = m_bloc.jobRepository();
    request.closeOnSave = true;
    request.prefillCustomer = navigation::customerTypedInto(m_customer);
    return takeCreatedRecord<Customer>(
        this, m_customer, navigation::createCustomerThroughEditor(this, std::move(request)),
        [this](const Customer &created) {
            m_bloc.state().controllers.customer->setText(created.toString());
            m_bloc.add(ChangeData{.customer = created});
        },
        [this] { return !m_bloc.isClosed(); });
}

QCoro::Task<void> AddInvoiceScreen::editCustomer()
{
    const std::optional<Customer> customer = m_bloc.state().customer;
    if (!customer || m_bloc.state().invoice)
        co_return;
    QPointer<AddInvoiceScreen> self(this);
    CustomerRouteRequest request;
    request.customerRepository = m_bloc.customerRepository();
    request.jobRepository = m_bloc.jobRepository();
    request.customer = customer;
    request.closeOnSave = true;
    co_await entryPoints().routeToCustomer(this, std::move(request));
    if (self && !m_bloc.isClosed() && customer->customerNumber)
        m_bloc.add(ReloadCustomer{*customer->customerNumber});
}

QCoro::Task<void> AddInvoiceScreen::pickDate(bool delivery)
{
    if (!m_services.pickers || m_bloc.state().invoice)
        co_return;
    QPointer<AddInvoiceScreen> self(this);
    const AddInvoiceState &state = m_bloc.state();
    const QDate initial = (delivery ? state.deliveryDate.value_or(state.date) : state.date).date();
    const std::optional<QDate> picked =
        co_await m_services.pickers->pickDate(this, initial, QDate(2023, 1, 1), QDate(2100, 1, 1));
    if (!self || m_bloc.isClosed())
        co_return;
    if (delivery) {
        m_bloc.add(ChangeData{.deliveryDate = picked ? OptionalChange<QDateTime>(QDateTime(*picked, QTime(0, 0)))
                                                     : OptionalChange<QDateTime>(cleared)});
    } else if (picked) {
        m_bloc.add(ChangeData{.date = QDateTime(*picked, m_bloc.state().date.time())});
    }
}

} // namespace invoices
