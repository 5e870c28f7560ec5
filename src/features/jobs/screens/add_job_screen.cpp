/*
 * Lets a user create or edit a repair job: it builds the form, sends events to the AddJobBloc and
 * redraws itself from the states that come back. Each state goes through onStateChanged, which
 * first applies it to the widgets and then, unless status and message repeat, reacts with a
 * notice, a dialog or a save. Typed text is kept in the draft of the shared JobEditorContext, and
 * saveJob merges that draft with the bloc's state into one job. Dialogs run as coroutines, so code
 * after a wait checks that page and bloc still exist before it goes on.
 */
#include "features/jobs/screens/add_job_screen.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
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
#include "components/form_fields.h"
#include "components/hover_price_box.h"
#include "components/page_stack.h"
#include "components/plain_label.h"
#include "components/style.h"
#include "components/theme.h"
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
#include "features/jobs/screens/job_customer_section.h"
#include "features/jobs/screens/job_device_section.h"
#include "features/jobs/screens/job_editor_parts.h"
#include "features/jobs/screens/job_handling_section.h"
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

// The order of the steps is binding. The base class comes first because the context needs its
// field table, and applyState touches the app bar, the sections and both waiting cards, so all of
// them must be built before its first call. The bloc becomes a child of the page and so lives no
// longer than the page does.
AddJobScreen::AddJobScreen(AddJobBloc *bloc, bool existingJob, AddJobScreenServices services, QWidget *parent)
    : EditorPage(EditorPageOptions{.title = QStringLiteral("Auftrag anlegen"),
                                   .appBarName = QStringLiteral("addJobAppBar"),
                                   .scrollName = QStringLiteral("addJobScrollArea"),
                                   .formName = QStringLiteral("addJobForm"),
                                   .formMargins = QMargins(30, 10, 30, 60),
                                   .formSpacing = 0,
                                   .outerSpacing = 0,
                                   .overlayName = QStringLiteral("addJobBusyOverlay"),
                                   .busyCoversPage = true,
                                   .waitingName = QStringLiteral("addJobWaitingOverlay")},
                 parent)
    , m_bloc(bloc)
    , m_existingJob(existingJob)
    , m_context(std::make_shared<JobEditorContext>(bloc, std::move(services), fieldTable()))
{
    setObjectName(QStringLiteral("addJobScreen"));
    bloc->setParent(this);
    // The context is held by shared pointers that the sections also receive, so this callback may
    // be asked after the page is gone. The QPointer turns that case into an empty list of actions.
    m_context->actionsOfJob = [page = QPointer<AddJobScreen>(this)](const std::optional<Job> &savedJob) {
        return page ? generateSecondaryActions(page, savedJob) : QList<SecondaryAction>();
    };
    // The frame asks before unsaved edits are dropped (see hasUnsavedChanges).
    connect(this, &EditorPage::leaveRequested, this, &AddJobScreen::closeRequested);
    buildAppBar();
    // The viewport is watched for wheel events, which eventFilter swallows while a suggestion list
    // is under the pointer. From here on the filter can run although the form is not built yet.
    scrollArea()->viewport()->installEventFilter(this);
    buildForm();

    // The cards come back without a parent and are adopted by the page, not by the form. Their
    // return-card input is therefore not among the form's fields: the loops below, the validation
    // and the unsaved-changes check all search formWidget() and pass it by.
    m_waitingCards = buildWaitingCards();
    m_waitingCards->setParent(this);
    m_waitingCards->hide();

    connect(m_bloc, &BlocBase::stateChanged, this, &AddJobScreen::onStateChanged);
    // The state the bloc already has was emitted before the connection, so it is applied by hand.
    // It is only drawn, not reacted to: m_lastReacted stays empty, and the first emitted state is
    // taken as new even if it carries the same status.
    applyState(m_bloc->state());
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this,
                           [this](QWidget *, QWidget *now) { scrollFocusedIntoView(now); });
    // Whatever the user types is unsaved until the job was saved, including text that has not become a
    // selection yet (a device typed but not chosen); a picker counts as its field decides (userChanged).
    for (CustomTextField *field : formWidget()->findChildren<CustomTextField *>()) {
        // Only fields that exist at this moment are connected, so this loop has to stay behind
        // buildForm.
        connect(field, &CustomTextField::userChanged, this, [this] {
            if (m_bloc)
                m_bloc->markUnsavedChanges();
        });
    }
    // Every suggestion list takes the wheel while the pointer is over it.
    for (CustomTextField *field : formWidget()->findChildren<CustomTextField *>()) {
        if (field->options().suggestions)
            connect(field, &CustomTextField::suggestionsHover, this, &AddJobScreen::blockScroll);
    }

    // A new job starts at the customer, or at the device when one came along, once it is prepared: the
    // busy overlay holds the focus until then, and a list that got it first would be asked again.
    m_initialFocusPending = !existingJob;
    // The bloc may be ready already, in which case no further state would trigger the focus;
    // otherwise onStateChanged calls this again for each state until it succeeds once.
    focusOnceReady(m_bloc->state());
}

AddJobScreen::~AddJobScreen()
{
    // ~QWidget deletes the fields after this screen's members are gone, and the field that had the
    // focus hands it on then; ~QObject would drop this connection only after that.
    disconnect(m_focusWatch);
    // Child objects are deleted in the base destructor, after this body, so a bloc owned by the
    // page can still be closed here.
    if (m_bloc)
        m_bloc->close();
}

Shop AddJobScreen::shop() const
{
    return m_context->shop();
}

QString AddJobScreen::userLastName() const
{
    return m_context->userLastName();
}

bool AddJobScreen::mobileMode() const
{
    return m_context->mobileMode();
}

// ---- building

void AddJobScreen::buildAppBar()
{
    // What the bar offers depends on the mode and on the shop's letterhead PDF, both read once
    // while building. The save button at the top exists only outside mobile mode, so
    // m_topSaveButton is not set in mobile mode.
    CustomAppBar *bar = appBar();
    if (!mobileMode()) {
        m_topSaveButton = new ContainerIconButton({.text = QStringLiteral("Speichern"), .saveIcon = true}, bar);
        m_topSaveButton->setObjectName(QStringLiteral("topSaveButton"));
        connect(m_topSaveButton, &QAbstractButton::clicked, this, [this] { saveJob(); });
        bar->setButton(m_topSaveButton);
    }
    const bool letterhead = shop().shopFiles && shop().shopFiles->pdf;
    // Each button made here is also put into m_jobActions, through which updateAppBar hides it as
    // long as the job is not stored. A print action added past this helper would be offered for a
    // job that has no record yet.
    const auto action = [this, bar](IconKind icon, const QString &tooltip, const QString &name, auto onClick) {
        QToolButton *button = jobscreen::iconButton(icon, tooltip, name, bar, themeColors().onPrimary);
        connect(button, &QToolButton::clicked, this, onClick);
        bar->addAction(button);
        m_jobActions.append(button);
    };
    // Mobile mode shows the plain print button only together with the letterhead one. For example,
    // a mobile page without a letterhead PDF gets neither print nor label actions, a mobile page
    // with one gets both print buttons, and a desktop page without one gets the plain print button
    // and the two label buttons.
    if (!mobileMode() || letterhead)
        action(IconKind::print, QStringLiteral("Auftrag drucken"), QStringLiteral("printJobButton"),
               [this] { m_bloc->papers().add(GenerateJobPdf{false}); });
    if (letterhead)
        action(IconKind::print, QStringLiteral("Auftrag auf\nBriefpapier drucken"),
               QStringLiteral("printJobLetterheadButton"), [this] { m_bloc->papers().add(GenerateJobPdf{true}); });
    if (!mobileMode()) {
        action(IconKind::receipt, QStringLiteral("Etikett drucken"), QStringLiteral("printLabelButton"),
               [this] { m_bloc->papers().add(GenerateJobLabels{false}); });
        action(IconKind::receipt, QStringLiteral("Etiketten + Abholschein\ndrucken"),
               QStringLiteral("printLabelsCombinedButton"), [this] { m_bloc->papers().add(GenerateJobLabels{true}); });
    }
    connect(addDeleteAction(QStringLiteral("Auftrag löschen"), QStringLiteral("deleteJobButton")),
            &QToolButton::clicked, this, [this] { jobscreen::launch(deleteJob()); });
}

// The order of the addWidget calls is the order on the page. The sections share m_context, so what
// is typed in any of them ends up in the same draft, and their signals lead back to the page's own
// save and close paths.
void AddJobScreen::buildForm()
{
    QWidget *form = formWidget();
    QVBoxLayout *outer = this->form();
    buildQuickCustomerSection(outer, form);
    m_customerSection = new JobCustomerSection(m_context, form);
    connect(m_customerSection, &JobCustomerSection::closeRequested, this, &AddJobScreen::closeRequested);
    outer->addWidget(m_customerSection);
    m_deviceSection = new JobDeviceSection(m_context, form);
    outer->addWidget(m_deviceSection);
    buildErrorSection(outer, form);
    m_handlingSection = new JobHandlingSection(m_context, form);
    connect(m_handlingSection, &JobHandlingSection::saveRequested, this, [this] { saveJob(); });
    outer->addWidget(m_handlingSection);
    outer->addStretch();
}

void AddJobScreen::buildQuickCustomerSection(QVBoxLayout *layout, QWidget *form)
{
    m_quickCustomer = new QWidget(form);
    m_quickCustomer->setObjectName(QStringLiteral("quickCustomerSection"));
    auto *quick = new QVBoxLayout(m_quickCustomer);
    quick->setContentsMargins(0, 15, 0, 0);
    quick->addWidget(jobscreen::heading(QStringLiteral("Kundendaten"), m_quickCustomer));
    quick->addWidget(
        greyNote(QStringLiteral("Vermerken Sie schnell die wichtigsten Daten zu einem Kunden"), m_quickCustomer));
    RecordDraft<JobDraft> &draft = m_context->draft();
    // Builds a row bound to one text member of the draft's quickCustomer. The pointer to member is
    // copied into both binding functions, so they stay valid after this method returns; the
    // reference to the draft is used only while the row is being built.
    const auto input = [&draft](const QString &label, const QString &name, QString CustomerData::*member,
                                bool required = false) {
        return FieldRow{
            .label = label,
            .objectName = name,
            .required = required,
            .bind = draft.bind([member](const JobDraft &job) { return job.quickCustomer.*member; },
                               [member](JobDraft &job, const QString &text) { job.quickCustomer.*member = text; })};
    };
    // Two inputs share a line in equal parts.
    const auto line = [this, quick](const FieldRow &left, const FieldRow &right) {
        // The new row holds nothing but the two fields, which is why the stretch factors below can
        // address them as items 0 and 1. Anything added to the row before them would shift these
        // positions.
        QWidget *row = jobscreen::hBox(m_quickCustomer, {});
        auto *rowLayout = static_cast<QBoxLayout *>(row->layout());
        m_context->addFields(rowLayout, {left, right});
        rowLayout->setStretch(0, 1);
        rowLayout->setStretch(1, 1);
        quick->addWidget(row);
    };
    FieldRow firstName =
        input(QStringLiteral("Vorname"), QStringLiteral("quickFirstNameField"), &CustomerData::firstName);
    // Keeps the pointer to the created field, because focusFirstInput starts a new job there in
    // quick mode.
    firstName.keep = &m_firstName;
    line(firstName,
         input(QStringLiteral("Nachname"), QStringLiteral("quickLastNameField"), &CustomerData::lastName, true));
    m_context->addFields(quick,
                         {input(QStringLiteral("Straße"), QStringLiteral("quickStreetField"), &CustomerData::street)});
    line(input(QStringLiteral("PLZ"), QStringLiteral("quickPlzField"), &CustomerData::plz),
         input(QStringLiteral("Ort"), QStringLiteral("quickCityField"), &CustomerData::city));
    line(input(QStringLiteral("Telefon"), QStringLiteral("quickTelephoneField"), &CustomerData::telephone),
         input(QStringLiteral("E-Mail"), QStringLiteral("quickEmailField"), &CustomerData::email));
    layout->addWidget(m_quickCustomer);
}

void AddJobScreen::buildErrorSection(QVBoxLayout *layout, QWidget *form)
{
    const AddJobRepositories repositories = m_bloc->repositories();
    m_priceCell = new QLabel(form);
    m_priceCell->setObjectName(QStringLiteral("priceCell"));
    m_priceCell->setFixedWidth(75);
    m_priceCell->setAlignment(Qt::AlignCenter);
    m_priceCell->setCursor(Qt::PointingHandCursor);
    // A QLabel has no click signal, so eventFilter watches for the released left button and opens
    // the sum dialog.
    m_priceCell->installEventFilter(this);
    m_errors = new CustomTextField(
        {.label = QStringLiteral("Fehler"),
         .required = true,
         .fillOnSelect = false,
         .multiSelect = true,
         .suggestions = [this, errors = repositories.error](QString text) -> QCoro::Task<SuggestionResult> {
             // The page is read only before the co_await, into a query that belongs to this
             // coroutine. The answer may come late, and turning it into suggestions then uses no
             // member of the page. Without a device the query simply carries no prices.
             ErrorQuery query;
             if (m_bloc && m_bloc->state().device)
                 query.errorPrices = m_bloc->state().device->errorPrices;
             co_return jobscreen::suggestionsOf(co_await errors->queryErrors(text, query));
         },
         .onCreate = [this] { jobscreen::launch(createError()); },
         .onFocusLost = [this](std::optional<SuggestionResult> result,
                               int highlighted) { errorsFieldLeft(result, highlighted); },
         .trailingBuilder = [this](const SuggestionItem &chip) -> QWidget * {
             // Puts a price tag on a chip when the chosen device has a price for that error. A
             // customer with a b2bCode gets priceB2b, others priceB2c, with no fallback between
             // them: for a B2B customer, an entry with priceB2c 89 and no priceB2b counts as 0 and
             // shows no tag. An entry of 0 does not end the search, so a later matching entry can
             // still supply the tag.
             const AddJobState &state = m_bloc->state();
             if (!state.device)
                 return nullptr;
             const Error error = chip.value.value<Error>();
             const bool b2b = state.customer && state.customer->b2bCode;
             for (const ErrorPrice &price : state.device->errorPrices) {
                 if (price.isFor(error)) {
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
        // The field does not add the chip itself. The error goes to the bloc, and the state that
        // follows rebuilds the chips in updateErrors; clearing the text readies the field for the
        // next search.
        m_bloc->add(AddErrorToList{item->value.value<Error>()});
        m_errors->setText(QString());
    });
    auto *errorRow = new QWidget(form);
    auto *errorRowLayout = new QHBoxLayout(errorRow);
    errorRowLayout->setContentsMargins(0, 0, 0, 0);
    errorRowLayout->addWidget(m_errors, 1);
    m_partsButton = jobscreen::iconButton(IconKind::inventory, QStringLiteral("Verwendete Teile"),
                                          QStringLiteral("usedPartsButton"), errorRow);
    // Without a focus policy a click on the button leaves the focus where it is. Otherwise
    // pressing it while an error is being typed would count as leaving the errors field and take
    // the highlighted suggestion.
    m_partsButton->setFocusPolicy(Qt::NoFocus);
    m_partsButton->setIconSize(QSize(30, 30));
    connect(m_partsButton, &QToolButton::clicked, this, [this] { jobscreen::launch(editUsedParts()); });
    errorRowLayout->addWidget(m_partsButton, 0, Qt::AlignBottom);
    layout->addWidget(errorRow);

    RecordDraft<JobDraft> &draft = m_context->draft();
    m_context->addFields(
        layout, {{.label = QStringLiteral("Fehler Ergänzung"),
                  .objectName = QStringLiteral("errorNotesField"),
                  .keyboardType = CustomKeyboardType::multiline,
                  .maxLength = 500,
                  .bind = draft.bindAlways(&JobData::errorNotes)},
                 // The field's own check refuses what is no amount before the draft reads it.
                 {.label = QStringLiteral("Reparaturfreigabe bis (in €)"),
                  .objectName = QStringLiteral("kvaFromField"),
                  .keep = &m_kvaFrom,
                  .keyboardType = CustomKeyboardType::decimal,
                  .amount = true,
                  .bind = draft.bind(
                      [](const JobDraft &job) { return job.kvaFrom ? jobscreen::amountText(*job.kvaFrom) : QString(); },
                      [](JobDraft &job, const QString &text) { job.kvaFrom = addjobform::readAmount(text); })}});
    connect(m_kvaFrom, &CustomTextField::finished, this, &AddJobScreen::finishReleaseInput);
    m_kvaFrom->inputWidget()->installEventFilter(this); // leaving the input ends the editing too
    // The colour of the price depends on this limit, so it is worked out again with each change
    // and not only when the input is finished.
    connect(m_kvaFrom, &CustomTextField::changed, this, [this] { updatePrice(m_bloc->state()); });
}

// Leaving the errors field after typing takes the highlighted error, as every suggestion field does;
// an error already chosen stays chosen (choosing it again would remove it). The search text goes.
void AddJobScreen::errorsFieldLeft(const std::optional<SuggestionResult> &result, int highlighted)
{
    // While a signature is awaited the errors stay as they are: react moves the focus to the
    // return card then, which makes this field lose it, and that must not add an error to a job
    // already presented for signing.
    if (!m_bloc || m_bloc->state().status == AddJobStatus::awaitingSignature)
        return;
    const bool typed = !m_errors->text().trimmed().isEmpty();
    // The index is checked at both ends because nothing may be highlighted or the list may be
    // shorter than expected. With three records and index 1 the second record is taken; with index
    // -1 or 3 nothing is added and only the search text is cleared.
    if (typed && result && highlighted >= 0 && highlighted < result->records.size()) {
        const Error error = result->records.at(highlighted).value.value<Error>();
        const QList<Error> &chosen = m_bloc->state().errors;
        // Errors are compared by trimmed name, so "Display " counts as already chosen when
        // "Display" is in the list.
        const bool known = std::any_of(chosen.cbegin(), chosen.cend(), [&](const Error &entry) {
            return entry.name.trimmed() == error.name.trimmed();
        });
        if (!known)
            m_bloc->add(AddErrorToList{error});
    }
    m_errors->setText(QString());
}

// Rewrites a readable amount in the form's own notation and refreshes the price colour. It runs
// when the field reports that it is finished and also when the input loses the focus, so it must
// cope with text it has formatted before. Empty input is left alone, as the change to empty has
// already updated the price.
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

// Builds the two cards shown while the page waits for a return card or a signature. They are built
// once and only shown or hidden later by updateOverlays; the caller has to give the returned
// widget a parent.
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
        // The style is tied to the card's object name because QLabel is a QFrame too: a plain
        // QFrame rule would also give the icons and headings inside the card this background and
        // rounding.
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
    // The card is not hidden directly. The event asks the bloc for a new state, and updateOverlays
    // takes the overlay away once the status is no longer one of the waiting ones.
    connect(m_returnCardClose, &QToolButton::clicked, this, [this] { m_bloc->add(LoadedJob{}); });
    cardLayout->addWidget(m_returnCardClose, 0, Qt::AlignRight);
    auto *cardIcon = new QLabel(m_returnCardCard);
    cardIcon->setPixmap(kitPixmap(IconKind::creditCard, colors.primary, 60));
    cardLayout->addWidget(cardIcon, 0, Qt::AlignHCenter);
    cardLayout->addWidget(jobscreen::heading(QStringLiteral("Abholkarte scannen"), m_returnCardCard), 0,
                          Qt::AlignHCenter);
    // The input is bound to the same draft as the form, so a number entered on the overlay is part
    // of the typed draft that saveJob reads.
    m_context->addFields(cardLayout, {{.label = QStringLiteral("Abholkarte"),
                                       .objectName = QStringLiteral("returnCardField"),
                                       .keep = &m_returnCard,
                                       .showLabel = false,
                                       .bind = m_context->draft().bind(&JobData::returnCard)}});
    connect(m_returnCard, &CustomTextField::changed, this,
            [this] { m_bloc->signatures().add(UpdateScannedReturnCard{m_returnCard->text()}); });
    m_returnCardSave =
        new ContainerIconButton({.text = QStringLiteral("Speichern"), .saveIcon = true}, m_returnCardCard);
    m_returnCardSave->setObjectName(QStringLiteral("returnCardSaveButton"));
    connect(m_returnCardSave, &QAbstractButton::clicked, this, [this] { saveJob(); });
    cardLayout->addWidget(m_returnCardSave);
    cardLayout->addStretch();
    row->addWidget(m_returnCardCard);

    m_signatureCard = card(QStringLiteral("signatureCard"));
    // A plain frame takes no keyboard focus by itself. With this policy and the filter, Escape
    // pressed on the card reaches eventFilter and counts as "Keine Unterschrift".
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
    // The target "#" leads nowhere: a QLabel does not open links unless told to, it only emits
    // linkActivated, which is used here to show the help dialog.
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

// Handles input that the watched widgets offer no suitable signal for. Escape, the price click and
// a blocked wheel turn are consumed by returning true; everything else goes on to the base class,
// which has filters of its own.
bool AddJobScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_signatureCard && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        skipSignatureRequest();
        return true;
    }
    // The null check matters because the viewport's filter is active before this field is created.
    // The event is not consumed, since the input still has to process its own loss of focus.
    if (m_kvaFrom && watched == m_kvaFrom->inputWidget() && event->type() == QEvent::FocusOut)
        finishReleaseInput();
    if (watched == m_priceCell && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        jobscreen::launch(editJobSum());
        return true;
    }
    if (watched == scrollArea()->viewport() && event->type() == QEvent::Wheel && m_scrollBlocked)
        return true;
    return EditorPage::eventFilter(watched, event);
}

// updateOverlays shows the waiting cards only on a visible page, so a waiting state applied in the
// constructor is passed over. It is repeated here, queued so that it runs after the show event has
// been handled.
void AddJobScreen::showEvent(QShowEvent *event)
{
    EditorPage::showEvent(event);
    QMetaObject::invokeMethod(
        this, [this] { updateOverlays(m_bloc->state()); }, Qt::QueuedConnection);
}

// ---- states

void AddJobScreen::onStateChanged()
{
    if (!m_bloc)
        return;
    // A copy is taken because the reactions below add events, and the bloc's own state may move on
    // while this one is still being handled.
    const AddJobState state = m_bloc->state();
    applyState(state);
    focusOnceReady(state);
    // The holder emits again with the same status when another field changes (the estimates loaded
    // after a save): that is no second save, notice or dialog.
    const bool repeated =
        m_lastReacted && m_lastReacted->status == state.status && m_lastReacted->message == state.message;
    // Asks only when the flag rises. For the sequence false, true, true, false, true the question
    // comes at the second and the fifth state, not at the third.
    const bool newRemoteChange = state.remoteChange && !(m_lastReacted && m_lastReacted->remoteChange);
    // Must be stored before react: a reaction such as saveJob can lead to another state and back
    // into this method, and that call has to compare with the state being handled now, not with
    // the one before.
    m_lastReacted = state;
    if (!repeated)
        react(state);
    if (newRemoteChange)
        jobscreen::launch(askBeforeReload());
}

// Gives the first focus exactly once. While the status is loading or initial it returns with the
// flag still set, so the next state tries again; after the first ready state the flag is gone and
// later states leave the focus alone.
void AddJobScreen::focusOnceReady(const AddJobState &state)
{
    if (!m_initialFocusPending || state.status == AddJobStatus::loading || state.status == AddJobStatus::initial)
        return;
    m_initialFocusPending = false;
    // After the frame that takes the busy overlay away.
    QMetaObject::invokeMethod(this, &AddJobScreen::focusFirstInput, Qt::QueuedConnection);
}

void AddJobScreen::focusFirstInput()
{
    // An input the user went to meanwhile keeps the focus.
    const QWidget *focused = QApplication::focusWidget();
    if (!m_bloc || (focused && formWidget()->isAncestorOf(focused)))
        return;
    // Starts at the first thing still to be filled in: the first name in quick mode, the device if
    // a customer is already set, otherwise the customer.
    if (m_bloc->state().quickMode)
        m_firstName->focusInput();
    else if (m_bloc->state().customer)
        m_deviceSection->deviceField()->focusInput();
    else
        m_customerSection->customerField()->focusInput();
}

// Brings the widgets in line with a state without starting dialogs or saves, so it may run for
// repeated states too. The draft comes first because updateErrors ends in updatePrice, which reads
// the release limit from the input that the draft fills.
void AddJobScreen::applyState(const AddJobState &state)
{
    fillDraft(state);
    updateAppBar(state);
    m_quickCustomer->setVisible(state.quickMode);
    updateErrors(state);
    updateOverlays(state);
}

void AddJobScreen::updateErrors(const AddJobState &state)
{
    // Used parts are booked on a stored job only, so the button stays hidden until there is one.
    m_partsButton->setVisible(state.job.has_value());
    QList<SuggestionItem> chips;
    for (const Error &error : state.errors)
        chips.append(SuggestionItem{error.toString(), QVariant::fromValue(error)});
    const bool b2b = state.customer && state.customer->b2bCode;
    // A chip shows the price of its device for its kind of customer: a job opened from the list gets its
    // faults before its device, and the chips are built again once the prices they show came or changed.
    const std::optional<QList<ErrorPrice>> prices =
        state.device ? std::optional(state.device->errorPrices) : std::nullopt;
    // Chips are replaced only when their texts or what their price tags rest on has changed. No
    // device and a device without prices are kept apart: the first is an empty optional, the
    // second an empty list. So when the device arrives, the chips are rebuilt even if the errors
    // are the same.
    if (chips != m_errors->chips() || prices != m_chipPrices || b2b != m_chipsForB2b) {
        m_errors->setChips(chips);
        m_chipPrices = prices;
        m_chipsForB2b = b2b;
    }
    m_errors->setHintText(QString());
    m_errors->setToolTip(QStringLiteral("Die angezeigten Preise gelten für ") +
                         (b2b ? QStringLiteral("B2B") : QStringLiteral("B2C")) +
                         QStringLiteral(" Kunden, da ein entsprechender Kunde ausgewählt wurde."));
    updatePrice(state);
}

// Every state of a job that arrived (the first load, a reload) shows the stored texts again, and a
// copy empties them but the colour, with a note of the job it was made from. The customer typed in
// quick intake is the user's alone.
void AddJobScreen::fillDraft(const AddJobState &state)
{
    // All other statuses leave the draft untouched. States also arrive while the user is typing,
    // and loading the draft from one of them would overwrite text that is not saved yet.
    if (state.status != AddJobStatus::initial && state.status != AddJobStatus::copy)
        return;
    RecordDraft<JobDraft> &draft = m_context->draft();
    // Taken before the new draft is loaded, since load replaces the typed values that are carried
    // over below.
    const JobDraft typed = draft.typed();
    JobDraft next = JobDraft::of(state.job);
    next.quickCustomer = typed.quickCustomer;
    if (state.status == AddJobStatus::copy) {
        next.color = typed.color;
        // The reference is written only into empty notes, so existing text is kept. A copy of job
        // number 1042 gets the note "Auftragsreferenz: 1042".
        if (next.notes.value_or(QString()).isEmpty() && state.referencedJob)
            next.notes = QStringLiteral("Auftragsreferenz: ") + state.referencedJob->jobNumber;
    }
    draft.load(std::move(next));
}

// A stored job shows its number in the title, for example "Auftrag 1042", except in mobile mode,
// where only the noun is shown. The print and label actions appear and disappear with the stored
// job.
void AddJobScreen::updateAppBar(const AddJobState &state)
{
    QString noun = QStringLiteral("Auftrag");
    if (state.job && !mobileMode())
        noun += u' ' + state.job->jobNumber;
    setRecordTitle(noun, state.job.has_value());
    for (QWidget *action : std::as_const(m_jobActions))
        action->setVisible(state.job.has_value());
}

// A sum set for the job takes precedence over the calculated one. The check is whether a sum is
// present, not whether it is above zero: with errors worth 120 and a jobSum of 0 the price is 0.
// Without a jobSum and without a device there is nothing to calculate from, and the price is 0 as
// well.
double AddJobScreen::jobPrice(const AddJobState &state) const
{
    if (state.jobSum)
        return *state.jobSum;
    if (!state.device)
        return 0;
    return calculateJobSum(*state.device, state.errors, state.customer && state.customer->b2bCode);
}

// Reads the input itself, so the limit follows the typing before anything is saved. Empty or
// unreadable text counts as 0, which puts any positive price above the release.
double AddJobScreen::releaseLimit() const
{
    return addjobform::readAmount(m_kvaFrom->text()).value_or(0);
}

// Colours the price by comparing it with the release limit. The comparison is strict: with a limit
// of 150 a price of 150 is green and 150.01 is red. A price of 0 gets no colour and no sentence
// about the release. The priceColor property carries the same choice as the style sheet and has to
// be changed together with it.
void AddJobScreen::updatePrice(const AddJobState &state)
{
    const double price = jobPrice(state);
    const double limit = releaseLimit();
    const ThemeColors &colors = themeColors();
    m_priceCell->setText(formatAmount(price));
    QString tooltip = QStringLiteral("Preis der Reparatur. (Klicken, um zu bearbeiten)\nPreis wird auf dem Auftrag und "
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

// Derives busy overlay, waiting overlay and card buttons from the status alone, so it can be
// called at any time with the current state.
void AddJobScreen::updateOverlays(const AddJobState &state)
{
    const bool signature = state.status == AddJobStatus::awaitingSignature;
    const bool waiting = isVisible() && (signature || state.status == AddJobStatus::awaitingCard);
    // The form ignores the mouse while a signature is awaited, so the job cannot be changed by
    // clicks during that time. When only the return card is awaited, the form is not switched off
    // here.
    formWidget()->setAttribute(Qt::WA_TransparentForMouseEvents, signature);
    setBusy(state.status == AddJobStatus::loading);
    m_signatureCard->setVisible(signature);
    // The two waiting modes share the return card but end differently: with a signature pending
    // there is neither a close nor a save button on it, and the way out is signing or skipping.
    // Signing on this device is offered only when the state carries a jobToSign.
    m_returnCardClose->setVisible(!signature);
    m_returnCardSave->setVisible(state.status == AddJobStatus::awaitingCard);
    m_signHereButton->setVisible(state.jobToSign.has_value());
    // The cards outlive the overlay: they keep the return-card input.
    setWaiting(waiting ? m_waitingCards : nullptr);
}

// Carries out what a new state asks for, once per change of status or message. Results that only
// need a notice are dealt with first; the remaining statuses save, open a dialog or close the
// page. RequestSave events sent after dialogs come back here as requestSave and so use the same
// saveJob as the button.
void AddJobScreen::react(const AddJobState &state)
{
    if (noticeResult(state))
        return;
    switch (state.status) {
    case AddJobStatus::requestSave:
    case AddJobStatus::gotTrackingDetails:
        saveJob();
        break;
    case AddJobStatus::gotCode:
        // The code is written into the draft and not just displayed, so that the next save
        // includes it. The lambda may refer to the state because changeDraft calls it before
        // returning.
        changeDraft([&state](JobDraft &job) { job.code = state.code.value_or(QString()); });
        showNotice(QStringLiteral("der vom Kunden eingegebene Code wurde vermerkt"), QStringLiteral("Code angegeben"));
        break;
    case AddJobStatus::awaitingSignature:
        // The number of an earlier job must not remain for a new signature, so the input is
        // emptied, and it takes the focus to receive the next card at once.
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
        // The lambda captures nothing and gets its data as parameters on purpose. The lambda
        // object is a temporary that is gone at the end of this statement, while the coroutine
        // runs on; parameters are copied into the coroutine's frame, captures would be left
        // dangling. The same pattern is used in saveJob and openInvoice.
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
        openInvoice(state);
        break;
    case AddJobStatus::showKvaDialog:
        jobscreen::launch(openEstimates(state));
        break;
    case AddJobStatus::deleted:
        Q_EMIT closeRequested();
        break;
    default:
        reactToQuietState(state);
        break;
    }
}

// Returns true when the state is fully dealt with by a notice, which makes react stop. Errors are
// shown as errors, and a few successes are looked up in a table; a further success message needs
// just another row there.
bool AddJobScreen::noticeResult(const AddJobState &state)
{
    if (state.status == AddJobStatus::error) {
        QString message = state.message.value_or(QString());
        // Without messageOverride the message is only a detail in brackets: "Timeout" becomes
        // "beim Speichern des Auftrags ist ein Fehler aufgetreten (Timeout)", and an empty message
        // leaves out the brackets. With the override the message stands alone.
        if (!state.messageOverride) {
            message = QStringLiteral("beim Speichern des Auftrags ist ein Fehler aufgetreten") +
                      (message.isEmpty() ? QString() : QStringLiteral(" (") + message + u')');
        }
        showErrorNotice(message);
        return true;
    }
    // The successes that are told: the notice's text and title.
    static const struct {
        AddJobStatus status;
        const char16_t *text;
        const char16_t *title;
    } successes[] = {
        {AddJobStatus::saved, u"der Auftrag wurde erfolgreich gespeichert", u"Gespeichert"},
        {AddJobStatus::created, u"der Auftrag wurde erfolgreich erstellt", u"Erstellt"},
        {AddJobStatus::emailSuccess, u"die Statusbenachrichtigung wurde erfolgreich versendet", u"Versendet"},
        {AddJobStatus::downloadedImages, u"die Bilder wurden erfolgreich heruntergeladen", u"Heruntergeladen"},
    };
    for (const auto &success : successes) {
        if (success.status == state.status) {
            showNotice(QString::fromUtf16(success.text), QString::fromUtf16(success.title));
            return true;
        }
    }
    return false;
}

// If the job already has invoices, the user gets to choose among them; otherwise a new invoice is
// opened with the positions and payments from the state. The customer set for the invoice goes
// before the job's customer. Without a stored job nothing happens.
void AddJobScreen::openInvoice(const AddJobState &state)
{
    const std::optional<Customer> customer = state.invoiceCustomer ? state.invoiceCustomer : state.customer;
    if (state.job && state.invoices && !state.invoices->isEmpty()) {
        const Shop current = shop();
        InvoiceSelectionRequest request{
            .invoices = *state.invoices,
            .job = *state.job,
            .customer = customer,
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
        }(this, InvoiceRouteRequest{.customer = customer,
                                    .jobs = {*state.job},
                                    .positions = state.positions.value_or(QList<InvoicePosition>()),
                                    .payments = state.payments.value_or(QList<InvoicePayment>()),
                                    .customers = m_bloc->repositories().customer,
                                    .jobRepository = m_bloc->repositories().job,
                                    .parts = m_bloc->repositories().part}));
    }
}

// The states no reaction handled first offer an outside workshop's estimate, once.
void AddJobScreen::reactToQuietState(const AddJobState &state)
{
    const bool other = state.status == AddJobStatus::initial || state.status == AddJobStatus::loading ||
                       state.status == AddJobStatus::loaded || state.status == AddJobStatus::copy ||
                       state.status == AddJobStatus::kvaSelectOptions;
    if (!other)
        return;
    // The offer comes before the other reactions and ends the method, so a copy or an option
    // choice arriving in the same state is not acted on here.
    if (state.externalKva && state.askForExternalKva) {
        jobscreen::launch(offerExternalKva());
        return;
    }
    if (state.status == AddJobStatus::copy) {
        scrollArea()->verticalScrollBar()->setValue(0);
        m_customerSection->customerField()->focusInput();
    } else if (state.status == AddJobStatus::kvaSelectOptions) {
        jobscreen::launch(chooseEstimateOptions(state));
    }
}

// ---- saving

void AddJobScreen::changeDraft(const std::function<void(JobDraft &)> &change)
{
    // Works on a copy of what is typed now and loads it back as a whole, so the inputs show the
    // change and the user's other entries stay.
    JobDraft job = m_context->draft().typed();
    change(job);
    m_context->draft().load(std::move(job));
}

// Starts a save from the button, the handling section or a state. True means that a save was
// started or put off until the fields are settled, not that the job is stored; the outcome arrives
// later as a state. False means that nothing was started, because a save is already running or
// waiting or because an input is invalid.
bool AddJobScreen::saveJob(bool overrideLoaner)
{
    if (!m_bloc || m_bloc->saveUnderWay() || m_saveAwaitsFields)
        return false;
    // A field left before the answer that decides its choice came: the job carries that choice.
    if (fieldsChoosing(formWidget())) {
        // Blocks further calls while the fields are being waited for; a second press would
        // otherwise start a second wait and a second save.
        m_saveAwaitsFields = true;
        jobscreen::launch(
            [](QPointer<AddJobScreen> page, QPointer<QWidget> form, bool overrideLoaner) -> QCoro::Task<void> {
                const bool settled = co_await fieldsSettled(form);
                if (!page)
                    co_return;
                // Cleared before saveJob is called again, because that call would return at once
                // with the flag still set. If the fields did not settle, the save is dropped and
                // the user can press again.
                page->m_saveAwaitsFields = false;
                if (settled)
                    page->saveJob(overrideLoaner);
            }(this, formWidget(), overrideLoaner));
        return true;
    }
    // A history entry being typed reports its text when it loses the focus; the save must carry it.
    if (QWidget *focused = QApplication::focusWidget();
        focused && m_handlingSection->historyRows()->isAncestorOf(focused))
        focused->clearFocus();
    if (!validateShownInputs())
        return false;
    // Read only now, since taking the focus from a history entry above may have changed the bloc's
    // state, and an earlier copy would lack that text.
    const AddJobState state = m_bloc->state();
    const JobDraft draft = m_context->draft().typed();
    const std::optional<Customer> quick = addjobform::quickModeCustomer(state, draft);
    const Shop current = shop();
    const Job job = addjobform::buildJob(state, draft, quick, current);
    // A new job is not stored directly but goes through the signature step first, while a stored
    // one is edited right away. overrideLoaner therefore matters only for stored jobs;
    // askLoanerReturned sets it when it repeats a save.
    if (!state.job)
        m_bloc->signatures().add(
            RequestSignature{job, quick, SignatureType::jobCreated, current, userLastName(), false});
    else
        m_bloc->add(EditJob{job, current, userLastName(), false, overrideLoaner});
    return true;
}

// Also counts a field that is still being edited, as its input may not have reached the bloc yet.
// A page without a bloc has nothing to lose.
bool AddJobScreen::hasUnsavedChanges() const
{
    if (!m_bloc)
        return false;
    return m_bloc->hasUnsavedChanges() || fieldsEditing(formWidget());
}

bool AddJobScreen::validateShownInputs()
{
    // Inputs of the other mode (quick intake or full form) are hidden and take no part. The first invalid
    // one is scrolled into view and takes the focus, wherever the page stood.
    QList<CustomTextField *> fields = formWidget()->findChildren<CustomTextField *>();
    // isVisibleTo asks whether a field would show if the form were visible, so the result depends
    // on the mode and not on whether the page itself is on screen at the moment.
    fields.removeIf([this](CustomTextField *field) { return !field->isVisibleTo(formWidget()); });
    return validateFields(fields);
}

void AddJobScreen::skipSignatureRequest()
{
    if (!m_bloc || m_bloc->state().status != AddJobStatus::awaitingSignature)
        return; // "Keine Unterschrift" pressed twice: the first one is under way
    // An empty input is passed on as no card at all, not as a card with an empty number.
    const QString card = m_returnCard->text();
    m_bloc->signatures().add(
        SkipRequestSignature{addjobform::quickModeCustomer(m_bloc->state(), m_context->draft().typed()),
                             card.isEmpty() ? std::nullopt : std::optional(card), shop(), userLastName(), true});
}

QCoro::Task<void> AddJobScreen::signHere()
{
    if (!m_bloc || !m_bloc->state().jobToSign)
        co_return;
    // Copied before the dialog opens: the state may change while the customer signs, and the image
    // has to be processed with the request it was made for.
    const JobToSign request = *m_bloc->state().jobToSign;
    QPointer<AddJobScreen> self(this);
    const std::optional<QByteArray> image = co_await m_context->services().signatureDialog(this, request);
    // The page is checked first because m_bloc is a member of it and must not be read once the
    // page is gone. No image means the dialog was left without a signature, and the waiting state
    // simply continues.
    if (!self || !m_bloc || !image)
        co_return;
    m_bloc->signatures().add(
        ProcessSignature{request, request.requestType, std::nullopt, shop(), userLastName(), true, image});
}

QCoro::Task<void> AddJobScreen::deleteJob()
{
    // Without a dialog service nothing can be confirmed, so nothing is deleted. The job is read
    // again after the dialog, because the state may have changed during the wait.
    if (!m_bloc || !m_bloc->state().job || !m_context->services().dialogs)
        co_return;
    QPointer<AddJobScreen> self(this);
    const DeleteDialogRequest request{QStringLiteral("Auftrag"), QStringLiteral("der")};
    const bool confirmed = co_await m_context->services().dialogs->showDeleteDialog(this, request);
    // The page closes once the backend confirmed the deletion (the holder's `deleted`).
    if (confirmed && self && m_bloc && m_bloc->state().job)
        m_bloc->add(DeleteJob{*m_bloc->state().job});
}

// Not a coroutine itself: it hands on the task that waits for the editor. The created error then
// takes the same way as a selected one, first to the bloc and then out of the search text.
QCoro::Task<void> AddJobScreen::createError()
{
    ErrorRouteRequest request;
    request.errors = m_bloc->repositories().error;
    request.closeOnSave = true;
    // The holder is a child of the page: it stands as long as the page does.
    return takeCreatedRecord<Error>(this, m_errors, navigation::createErrorThroughEditor(this, std::move(request)),
                                    [this](const Error &created) {
                                        m_bloc->add(AddErrorToList{created});
                                        m_errors->setText(QString());
                                    });
}

QString AddJobScreen::serialText() const
{
    // The holder keeps the serial number's text in step with its input.
    return m_bloc ? m_bloc->state().serialNumberController->text() : QString();
}

void AddJobScreen::openChecklist()
{
    PageStack *stack = PageStack::of(this);
    if (!stack)
        return;
    auto *page = new Checklist(m_bloc->state().checklistItems);
    QPointer<PageStack> guardedStack(stack);
    // The edited items are handed over before the save is requested, so that the save includes
    // them. A job not stored yet keeps them in the bloc until the user saves it. The stack is
    // guarded separately because it can go away before the checklist reports that it was left.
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
    // The dialog deletes itself when closed, so it must not be touched after the wait below.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    co_await dialogFinished(dialog);
}

// ---- estimates, questions and tools

KvaDialogContext AddJobScreen::kvaContext() const
{
    return KvaDialogContext{m_bloc, shop(), m_context->services().dialogs};
}

// The state is taken by value because the coroutine outlives the call and the caller's state does
// not. Without estimates on the job the editing dialog opens directly, filled with an estimate
// still pending in the bloc; with at least one the selection comes first.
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
    // Only a stored job is saved after a change. For a new job the page sends no save here, and
    // the user still has to save the form.
    if (changed && state.job && self && m_bloc)
        m_bloc->add(RequestSave{});
}

// Asks which options of an estimate were chosen. A choice continues with the save, while leaving
// the dialog resets the selection in the bloc.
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
        m_bloc->estimates().add(ResetKvaOptionSelection{});
    }
}

QCoro::Task<void> AddJobScreen::offerExternalKva()
{
    // The holder reports several states before it stops offering; one dialog at a time.
    if (m_offeringExternalKva)
        co_return;
    // Set before the wait and cleared after it, so further states that arrive while the dialog is
    // open return above. It is a member, so it is cleared only if the page still exists.
    m_offeringExternalKva = true;
    QPointer<AddJobScreen> self(this);
    const KvaDialogContext context = kvaContext();
    co_await showExternalKVADialog(this, context);
    if (self)
        m_offeringExternalKva = false;
}

QCoro::Task<void> AddJobScreen::askBeforeReload()
{
    // Allows one question at a time. If the user keeps editing, the question does not return with
    // each further state: onStateChanged asks again only after remoteChange was cleared and then
    // set anew.
    if (m_askingReload || !m_context->services().dialogs)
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
    ContainerIconButton *keep = keepEditingButton(body, dialog);
    body->addButton(reload);
    body->addButton(keep);
    const int result = co_await m_context->services().dialogs->showDialog(dialog);
    if (!self || !m_bloc)
        co_return;
    m_askingReload = false;
    if (result == QDialog::Accepted)
        m_bloc->add(LoadData{std::nullopt, true, false});
}

// The bloc held back a save because of a loaner. Once the dialog confirms the return, the save is
// repeated with overrideLoaner set, which reaches the bloc in EditJob; otherwise the job stays
// unsaved.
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
    // The dialog gives no result here, so a stored job is saved whenever it closes. editUsedParts
    // differs in this: it saves only if the dialog reports a booking.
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

// Brings a focused input to the middle of the viewport. It is called for focus changes in the
// whole application, so widgets outside this form, among them those of dialogs, are filtered out
// first.
void AddJobScreen::scrollFocusedIntoView(QWidget *focused)
{
    if (!focused || !formWidget()->isAncestorOf(focused) || !focused->isVisible())
        return;
    // Only an input is brought to the middle: a button pressed (a save) leaves the form where it stands.
    if (!qobject_cast<QLineEdit *>(focused) && !qobject_cast<QPlainTextEdit *>(focused))
        return;
    // Kept as a member and read again in the queued call, so that when the focus moves twice in
    // quick succession both calls see the latest input. The call is queued to let the form finish
    // reacting to the focus change before positions are measured.
    m_scrollTarget = focused;
    QMetaObject::invokeMethod(
        this,
        [this] {
            const QPointer<QWidget> target = m_scrollTarget;
            if (!target || !target->isVisible() || QApplication::focusWidget() != target)
                return;
            const int wanted = centredScrollValue(target);
            QScrollBar *bar = scrollArea()->verticalScrollBar();
            if (wanted == bar->value())
                return;
            // Created once and reused, so there is never a second animation moving the same scroll
            // bar.
            if (!m_scrollAnimation) {
                m_scrollAnimation = new QVariantAnimation(this);
                m_scrollAnimation->setDuration(300);
                m_scrollAnimation->setEasingCurve(QEasingCurve::InOutCubic);
                connect(m_scrollAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
                    scrollArea()->verticalScrollBar()->setValue(value.toInt());
                    // The form may still change above the input (a closing suggestion list): follow it.
                    if (m_scrollTarget && m_scrollTarget->isVisible()) {
                        // Corrects the target while the animation runs. If a list of 200 pixels
                        // closes above the input, the end value drops by up to 200 and the
                        // movement finishes at the new place instead of beyond it.
                        const int end = centredScrollValue(m_scrollTarget);
                        if (end != m_scrollAnimation->endValue().toInt())
                            m_scrollAnimation->setEndValue(end);
                    }
                });
            }
            // A running animation is stopped and started afresh from the present position, so a
            // quick change between inputs moves on from where the page is and does not jump.
            m_scrollAnimation->stop();
            m_scrollAnimation->setStartValue(bar->value());
            m_scrollAnimation->setEndValue(wanted);
            m_scrollAnimation->start();
        },
        Qt::QueuedConnection);
}

// Gives the scroll position that puts the target's centre in the middle of the viewport, kept
// within the bar's range. With a viewport 600 high and a range of 0 to 1500, a centre at 900 gives
// 600, one at 200 gives -100 and is raised to 0, and one at 2000 gives 1700 and is cut to 1500.
// The target must be inside the form, as mapTo requires an ancestor.
int AddJobScreen::centredScrollValue(QWidget *target) const
{
    QScrollBar *bar = scrollArea()->verticalScrollBar();
    const int centre = target->mapTo(formWidget(), target->rect().center()).y();
    return qBound(bar->minimum(), centre - scrollArea()->viewport()->height() / 2, bar->maximum());
}

} // namespace jobs
