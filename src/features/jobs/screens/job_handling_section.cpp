/*
 * Builds the job editor's handling block once and then keeps it in step with the job bloc's state.
 * Most input leaves as events added to the bloc, while extra field values are changed in place in
 * the bloc's own inputs. Each new state comes back through applyState, which updates the widgets.
 * The tools and the history rows are kept together with the data they were built from and are
 * replaced only when that data differs. A history row reports through BlocHistoryEditor, which
 * first notes the change in the section, so the state that answers it finds nothing to rebuild.
 */
#include "features/jobs/screens/job_handling_section.h"

#include <functional>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QTransform>
#include <QVBoxLayout>

#include "components/container_icon_button.h"
#include "components/custom_text_field.h"
#include "components/dialog_service.h"
#include "components/discard_from_layout.h"
#include "components/form_fields.h"
#include "components/theme.h"
#include "extra_field_components/extra_field_input.h"
#include "features/authentication/blocs/my_user_bloc.h"
#include "features/jobs/blocs/add_job_bloc.h"
#include "features/jobs/screens/job_editor_context.h"
#include "features/jobs/screens/job_editor_parts.h"
#include "features/jobs/screens/job_record_picker.h"
#include "features/jobs/screens/secondary_actions.h"
#include "features/store/blocs/store_bloc.h"
#include "history_components/history_row.h"
#include "media_components/image_dialog.h"
#include "navigation/entry_points.h"
#include "process_repository/process_repository.h"

namespace jobs {

namespace jobhandling {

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
        // This has to run before the event is added: otherwise the answering state would differ
        // from m_shownHistory and updateHistory would replace the row being edited.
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
            m_bloc->papers().add(DownloadImages{entry});
    }
    void sendJobHistoryNotification(const JobHistory &entry) override
    {
        if (m_bloc)
            m_bloc->add(SendJobHistoryNotification{entry});
    }

private:
    // Turns null when the bloc is destroyed, so a row still holding this shared editor drops its
    // change instead of reaching a dead object.
    QPointer<AddJobBloc> m_bloc;
    std::function<void(const JobHistory &, int)> m_edited;
};

} // namespace jobhandling

// The context must hold a live bloc, because its state is read here without a test. m_context is
// declared before m_bloc and m_controllers, so it is already set when they are taken from it.
// After that the parts are built from top to bottom.
JobHandlingSection::JobHandlingSection(std::shared_ptr<JobEditorContext> context, QWidget *parent)
    : QWidget(parent)
    , m_context(std::move(context))
    , m_bloc(m_context->bloc())
    , m_controllers(m_context->bloc()->state().extraFieldControllers)
{
    // Changing the text of row 1 of 3 overwrites m_shownHistory[1], so a state carrying the same
    // three entries compares equal in updateHistory and the row stays. An index outside the list
    // is ignored, and the comparison then decides about a rebuild.
    m_historyEditor =
        std::make_shared<jobhandling::BlocHistoryEditor>(m_bloc, [this](const JobHistory &entry, int index) {
            // A row shows its own text and flag as they are changed; pictures added to it show only
            // once its row is built again.
            if (index >= 0 && index < m_shownHistory.size() && entry.images == m_shownHistory.at(index).images)
                m_shownHistory[index] = entry;
        });
    // Installed before the build steps, since buildActionRow and buildHistory append to it through
    // layout().
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildProcessField();
    layout->addWidget(m_process);
    buildExtraFields();
    layout->addWidget(m_extraFields);
    buildWorker();
    layout->addWidget(m_workerBlock);
    // Stays empty here; updateBilling fills it once a state shows that the selector applies.
    m_billingBlock = new QWidget(this);
    auto *billingLayout = new QVBoxLayout(m_billingBlock);
    billingLayout->setContentsMargins(0, 15, 0, 0);
    layout->addWidget(m_billingBlock);
    buildActionRow();
    buildHistory();
    // Must come last: renderStates calls applyState at once, and that uses widgets from each build
    // step above.
    m_context->renderStates(this, [this](const AddJobState &state) { applyState(state); });
}

void JobHandlingSection::buildProcessField()
{
    // The two member pointers tell the picker which member to write in the event and which to read
    // from the state.
    const jobscreen::JobRecordPicker<Process> picker(m_bloc, &ChangeData::process, &AddJobState::process);
    // focusLost receives the address of m_process, because the member is still null while these
    // arguments are evaluated. The search text is a by-value parameter, so the coroutine keeps its
    // own copy while the query is pending.
    m_process = new CustomTextField(
        {.label = QStringLiteral("Auftragsabwicklung"),
         .noun = {.gender = GermanNoun::Gender::feminine},
         .required = true,
         .holds = SuggestionInteraction::Holds::record,
         .suggestions = [processes = m_bloc->repositories().process](QString text) -> QCoro::Task<SuggestionResult> {
             co_return jobscreen::suggestionsOf(co_await processes->queryProcesses(text));
         },
         .onFocusLost = picker.focusLost(&m_process)},
        this);
    m_process->setObjectName(QStringLiteral("processField"));
    m_process->setSuffix(
        jobscreen::badge(IconKind::inventory, QStringLiteral("Es ist eine\nAuftragsabwicklung ausgewählt"), m_process));
    picker.clearWhenTyped(m_process, this);
    // An empty pick leaves the process as it is.
    connect(m_process, &CustomTextField::selected, this, [picker](std::optional<SuggestionItem> item) {
        // choose would turn nullopt into a cleared record, so an empty pick has to stop here.
        if (item)
            picker.choose(item);
    });
}

// The shop's extra fields for jobs, each on the input the holder keeps for it.
void JobHandlingSection::buildExtraFields()
{
    m_extraFields = new QWidget(this);
    auto *extraLayout = new QVBoxLayout(m_extraFields);
    extraLayout->setContentsMargins(0, 0, 0, 0);
    for (const ExtraField &field : m_context->shop().extraFields) {
        // Leaves out fields of other domains and fields without an input in the holder.
        // extraFieldStore relies on this test, as it dereferences the result of find.
        if (field.domain != QStringLiteral("job") || !m_controllers || !m_controllers->find(field))
            continue;
        auto *input = new ExtraFieldInput(field, extraFieldStore(field), m_extraFields);
        // Values live in the holder's inputs, changed in place: the holder only learns that they changed.
        connect(input, &ExtraFieldInput::edited, this, [this] {
            if (m_bloc)
                m_bloc->markUnsavedChanges();
        });
        extraLayout->addWidget(input);
        // Remembered so that applyState can refresh the input when values arrive later.
        m_extraInputs.append(input);
    }
}

// Bundles the access to one extra field. The functions capture guarded pointers instead of the
// section, and look the input up on each call because write replaces the stored entry, which would
// leave a copy taken here out of date.
ExtraFieldStore JobHandlingSection::extraFieldStore(const ExtraField &field) const
{
    const QPointer<ExtraFieldControllers> controllers = m_controllers;
    const QPointer<AddJobBloc> bloc = m_bloc;
    // Dereferenced without a test: the caller must have checked that find(field) succeeds.
    return {.text = m_controllers->find(field)->controller,
            .read = [controllers, field]() -> ExtraFieldChoice {
                const std::optional<CustomFieldController> input =
                    controllers ? controllers->find(field) : std::nullopt;
                // A missing input and an input without a value both read as monostate, meaning no
                // choice.
                return input && input->value ? extraFieldChoiceOf(*input->value) : std::monostate{};
            },
            .write =
                [controllers, field](const ExtraFieldChoice &choice) {
                    const std::optional<CustomFieldController> input =
                        controllers ? controllers->find(field) : std::nullopt;
                    if (!input)
                        return;
                    // Starts as cleared, so a monostate choice removes the value. A string or a
                    // bool overwrites that: true becomes CustomFieldValue(true), and false is
                    // stored as a value too, not as a removal.
                    OptionalChange<CustomFieldValue> value(cleared);
                    if (const QString *option = std::get_if<QString>(&choice))
                        value = OptionalChange<CustomFieldValue>(CustomFieldValue(*option));
                    else if (const bool *on = std::get_if<bool>(&choice))
                        value = OptionalChange<CustomFieldValue>(CustomFieldValue(*on));
                    controllers->replace(field, input->copyWith(value));
                },
            .frozen =
                [bloc] {
                    // A destroyed bloc counts as frozen too, since there is no longer a job to
                    // edit.
                    return !bloc || bloc->state().status == AddJobStatus::awaitingSignature;
                }};
}

void JobHandlingSection::buildWorker()
{
    m_workerBlock = new QWidget(this);
    auto *workerLayout = new QVBoxLayout(m_workerBlock);
    workerLayout->setContentsMargins(0, 15, 0, 0);
    workerLayout->addWidget(new QLabel(QStringLiteral("Mitarbeiter:"), m_workerBlock));
    m_worker = new QComboBox(m_workerBlock);
    m_worker->setObjectName(QStringLiteral("workerComboBox"));
    m_worker->setPlaceholderText(QStringLiteral("Mitarbeiter zuteilen"));
    // Entry 0 carries no user data. The handler below reads that as no worker, and updateWorker
    // starts its search at 1 because of it.
    m_worker->addItem(QStringLiteral("Kein Mitarbeiter"));
    const store::StoreBloc *store = m_context->services().store;
    // Without a store or loaded users the box offers just entry 0.
    if (store && store->state().users) {
        for (const User &user : *store->state().users)
            m_worker->addItem(user.firstName + u' ' + user.lastName, QVariant::fromValue(user));
    }
    // activated fires on the user's choice but not on setCurrentIndex, so updateWorker can set the
    // index without sending an event back.
    connect(m_worker, &QComboBox::activated, this, [this](int index) {
        const QVariant data = m_worker->itemData(index);
        // Entry 0 yields an invalid QVariant and sends an explicit cleared, which differs from
        // leaving user out of ChangeData.
        m_bloc->add(ChangeData{.user = data.isValid() ? OptionalChange<User>(data.value<User>())
                                                      : OptionalChange<User>(cleared)});
    });
    workerLayout->addWidget(m_worker);
}

void JobHandlingSection::buildActionRow()
{
    auto *actionRow = new QWidget(this);
    auto *actionLayout = new QHBoxLayout(actionRow);
    actionLayout->setContentsMargins(0, 25, 0, 0);
    auto *save = new ContainerIconButton(
        {.text = QStringLiteral("Auftrag"), .saveIcon = true, .saveSuffix = true, .expand = true}, actionRow);
    save->setObjectName(QStringLiteral("saveJobButton"));
    // The section does not save by itself; it passes the click on to whoever listens to
    // saveRequested.
    connect(save, &QAbstractButton::clicked, this, &JobHandlingSection::saveRequested);
    // The stretch gives the save button the spare width, while the card button beside it keeps its
    // own size.
    actionLayout->addWidget(save, 1);
    m_cardButton = jobscreen::iconButton(IconKind::creditCard, QStringLiteral("Abholkarte scannen"),
                                         QStringLiteral("returnCardButton"), actionRow);
    connect(m_cardButton, &QToolButton::clicked, this, [this] { m_bloc->add(RequestReturnCard{}); });
    actionLayout->addWidget(m_cardButton);
    layout()->addWidget(actionRow);

    // The job's tools; rebuilt whenever the saved job changes (see updateSecondaryActions).
    m_secondaryActions = new QWidget(this);
    m_secondaryActions->setObjectName(QStringLiteral("secondaryActions"));
    auto *actionsLayout = new QVBoxLayout(m_secondaryActions);
    actionsLayout->setContentsMargins(0, 0, 0, 0);
    layout()->addWidget(m_secondaryActions);
}

void JobHandlingSection::buildHistory()
{
    auto *historyHead = new QWidget(this);
    auto *historyHeadLayout = new QHBoxLayout(historyHead);
    historyHeadLayout->setContentsMargins(0, 30, 0, 0);
    m_historyToggle = new QToolButton(historyHead);
    m_historyToggle->setObjectName(QStringLiteral("historyToggleButton"));
    m_historyToggle->setText(QStringLiteral("Historie:"));
    m_historyToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Right-to-left swaps icon and text, which puts the arrow after the label.
    m_historyToggle->setLayoutDirection(Qt::RightToLeft);
    m_historyToggle->setAutoRaise(true);
    // Changes just the state; applyState then shows or hides the history from showHistory.
    connect(m_historyToggle, &QToolButton::clicked, this, [this] { m_bloc->add(ToggleHistory{}); });
    historyHeadLayout->addWidget(m_historyToggle);
    historyHeadLayout->addStretch();
    layout()->addWidget(historyHead);
    m_historyButtons = new QWidget(this);
    auto *historyButtonsLayout = new QHBoxLayout(m_historyButtons);
    historyButtonsLayout->setContentsMargins(0, 0, 0, 0);
    QToolButton *addEntry =
        jobscreen::iconButton(IconKind::add, QString(), QStringLiteral("addHistoryButton"), m_historyButtons);
    connect(addEntry, &QToolButton::clicked, this, [this] {
        JobHistory entry = JobHistory::empty();
        entry.creator = m_bloc->state().currentUser.lastName;
        // Read at the click, so the shop's current default applies. Without shop details a new
        // entry is public.
        const Shop current = m_context->shop();
        entry.isPublic = current.shopDetails ? current.shopDetails->defaultToPublicHistory : true;
        m_bloc->add(AddHistory{entry});
    });
    QToolButton *printHistory = jobscreen::iconButton(IconKind::print, QStringLiteral("Historie drucken"),
                                                      QStringLiteral("printHistoryButton"), m_historyButtons);
    connect(printHistory, &QToolButton::clicked, this, [this] { m_bloc->papers().add(GenerateHistoryPdf{false}); });
    QToolButton *printHistoryLetterhead =
        jobscreen::iconButton(IconKind::print, QStringLiteral("Historie auf\nBriefpapier drucken"),
                              QStringLiteral("printHistoryLetterheadButton"), m_historyButtons);
    // Differs from the button before it just in the flag: true asks for the letterhead, false for
    // plain paper.
    connect(printHistoryLetterhead, &QToolButton::clicked, this,
            [this] { m_bloc->papers().add(GenerateHistoryPdf{true}); });
    historyButtonsLayout->addWidget(addEntry);
    historyButtonsLayout->addWidget(printHistory);
    historyButtonsLayout->addWidget(printHistoryLetterhead);
    historyButtonsLayout->addStretch();
    layout()->addWidget(m_historyButtons);
    m_historyRows = new QWidget(this);
    m_historyRows->setObjectName(QStringLiteral("historyRows"));
    auto *rowsLayout = new QVBoxLayout(m_historyRows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    layout()->addWidget(m_historyRows);
}

void JobHandlingSection::applyState(const AddJobState &state)
{
    const Shop shop = m_context->shop();
    // A state without a process leaves the text alone. Typing over a chosen process clears the
    // record, and the state that follows must not wipe what the user is typing.
    if (state.process && m_process->text() != state.process->name)
        m_process->setText(state.process->name);
    // A loaded job's values come into the holder's inputs after the form was built.
    for (ExtraFieldInput *input : std::as_const(m_extraInputs))
        input->refresh();
    m_process->setVisible(!state.quickMode);
    m_extraFields->setVisible(!state.quickMode);
    // Unlike the text, the selected value and the badge follow the state even when it holds no
    // process.
    m_process->setSelectedValue(recordItem(state.process));
    jobscreen::showSelectionBadge(m_process, state.process.has_value());
    m_cardButton->setVisible(state.job.has_value());
    updateSecondaryActions(state, shop);
    updateWorker(state);
    updateBilling(state, shop);
    // The arrow points down while the history is open and up while it is closed.
    const QPixmap chevron = kitPixmap(IconKind::chevronRight, themeColors().onSurface, 24, devicePixelRatioF());
    // The icon points right and positive angles turn clockwise on screen, so 90 gives down and -90
    // gives up.
    m_historyToggle->setIcon(QIcon(chevron.transformed(QTransform().rotate(state.showHistory ? 90 : -90))));
    m_historyButtons->setVisible(state.showHistory);
    m_historyRows->setVisible(state.showHistory);
    // Runs while the history is closed too, so opening it shows current rows.
    updateHistory(state);
}

void JobHandlingSection::updateWorker(const AddJobState &state)
{
    m_workerBlock->setVisible(state.currentUser.admin);
    // -1 selects nothing and makes the box show its placeholder. That covers a job without a
    // worker as well as a worker who is not in the list.
    int workerIndex = -1;
    if (state.user) {
        // Users are matched by email. With three users in entries 1 to 3, a job assigned to the
        // second selects index 2.
        for (int i = 1; i < m_worker->count(); ++i) {
            if (m_worker->itemData(i).value<User>().email == state.user->email)
                workerIndex = i;
        }
    }
    m_worker->setCurrentIndex(workerIndex);
}

void JobHandlingSection::updateBilling(const AddJobState &state, const Shop &shop)
{
    const authentication::MyUserBloc *myUser = m_context->services().myUser;
    // The session's user decides about the permission; the state's user stands in while the
    // session has none.
    const User signedIn = myUser && myUser->state().user ? *myUser->state().user : state.currentUser;
    // The job is tested first because the code below dereferences it, so an unsaved job shows no
    // billing status.
    const bool billing = state.job && shop.shopDetails && shop.shopDetails->useBillingStatus &&
                         signedIn.can(QStringLiteral("job.set_billing_status"));
    m_billingBlock->setVisible(billing);
    if (!billing)
        return;
    auto *billingLayout = static_cast<QVBoxLayout *>(m_billingBlock->layout());
    // The selector gets its value when it is created, so each state that shows it replaces the old
    // one.
    clearLayout(billingLayout);
    // With a stored status of 2 and a pending 3, value is 3 and changed is true. A pending 2 gives
    // 2 and false, as does no pending status at all.
    const int value = state.billingStatus.value_or(state.job->billingStatus);
    const bool changed = state.billingStatus && *state.billingStatus != state.job->billingStatus;
    billingLayout->addWidget(entryPoints().billingStatusSelector(
        m_billingBlock, BillingStatusSelectorRequest{value, changed, [this](int chosen) {
                                                         m_bloc->add(SetBillingStatus{chosen});
                                                     }}));
}

void JobHandlingSection::updateSecondaryActions(const AddJobState &state, const Shop &shop)
{
    // The buttons capture the saved job as it is now, so they are built again whenever it changes.
    if (m_secondaryActionsBuilt && m_secondaryActionsJob == state.job)
        return;
    m_secondaryActionsBuilt = true;
    m_secondaryActionsJob = state.job;
    auto *layout = static_cast<QVBoxLayout *>(m_secondaryActions->layout());
    clearLayout(layout);
    const bool reduced = shop.shopDetails && shop.shopDetails->reducedColor;
    // actionsOfJob must be set on the context before this section is constructed, because the
    // first state arrives in the constructor and calling an empty std::function throws.
    layout->addWidget(buildSecondaryActionsGrid(m_context->actionsOfJob(state.job), reduced, m_secondaryActions));
}

void JobHandlingSection::updateHistory(const AddJobState &state)
{
    // The job is compared too, since the rows receive a pointer to it and need building again when
    // it changes. A first state with neither entries nor job matches the defaults and needs no
    // rows.
    if (state.jobHistory == m_shownHistory && state.job == m_historyJob)
        return;
    m_shownHistory = state.jobHistory;
    m_historyJob = state.job;
    auto *rows = static_cast<QVBoxLayout *>(m_historyRows->layout());
    // A row may be in the middle of reporting its change: it goes once that is done.
    clearLayout(rows);
    HistoryRowOptions options;
    options.mobileMode = m_context->mobileMode();
    DialogService *dialogs = m_context->services().dialogs.get();
    // The context's shared pointer keeps the dialogs alive, so a raw pointer is enough here.
    // sources lives in the coroutine's frame and stays valid while the dialog is awaited.
    options.collectImages = [dialogs](QWidget *context) -> QCoro::Task<QList<QByteArray>> {
        const ImageSources sources{.dialogs = dialogs};
        co_return co_await showImageDialog(context, sources);
    };
    // Points into the section's own copy, as the state is just a reference for this call.
    // m_historyJob is assigned in this method alone, right before the rows are replaced.
    const Job *stored = m_historyJob ? &*m_historyJob : nullptr;
    for (int i = 0; i < m_shownHistory.size(); ++i) {
        // The index returns in EditHistory and RemoveHistory, so it must match the entry's place
        // in the list. Removing the first of three entries changes the list, and the rebuilt rows
        // are numbered 0 and 1.
        auto *row = new HistoryRow(stored, m_shownHistory.at(i), i, m_historyEditor, options, m_historyRows);
        row->setObjectName(QStringLiteral("historyRow"));
        rows->addWidget(row);
    }
}

} // namespace jobs
