/*
 * Builds the pages on which one error, condition, process or status is created, edited or deleted,
 * each tied to a bloc that receives the page's events. A constructor calls startForm, adds its own
 * rows, calls finishForm and then connects to stateChanged. Plain text is collected by a
 * RecordDraft, while switches, type, colour and linked statuses go to the bloc as they change and
 * are read back from its state on save. Each state change returns through onState, which ends in
 * react for the title, busy display, notices and leaving. Dialogs are awaited, so the page may be
 * gone when a coroutine resumes.
 */
#include "features/master_data/screens/catalog_editor_screens.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/container_icon_button.h"
#include "components/custom_app_bar.h"
#include "components/custom_text_field.h"
#include "components/dialog_service.h"
#include "components/editor_page.h"
#include "components/form_fields.h"
#include "components/style.h"
#include "components/theme.h"
#include "features/master_data/blocs/add_process_bloc.h"
#include "features/master_data/blocs/add_status_bloc.h"
#include "status_repository/status_repository.h"

namespace master_data {

namespace {

// Searches the row's descendants for its checkbox, so a row must hold exactly one for the result
// to be unambiguous. It gives null when there is none, and the callers use the pointer without
// testing it.
QCheckBox *catalogSwitch(QWidget *row)
{
    return row->findChild<QCheckBox *>();
}

// Draws each role with its explanation in grey below; taller rows and more lines on a narrow window.
class StatusTypeDelegate : public QStyledItemDelegate {
public:
    StatusTypeDelegate(bool mobile, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_mobile(mobile)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // The width comes from the base class; the fixed height must leave room for the title and
        // the lines that paint allows below it.
        size.setHeight(m_mobile ? 120 : 55);
        return size;
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem plain = option;
        plain.text.clear();
        QStyledItemDelegate::paint(painter, plain, index);
        // Keeps text 8 pixels from the sides and 4 from the top and bottom: a 55 pixel row leaves
        // an area 47 high.
        const QRect area = option.rect.adjusted(8, 4, -8, -4);
        QFont bold = option.font;
        bold.setBold(true);
        painter->save();
        painter->setFont(bold);
        painter->setPen(themeColors().onSurface);
        const int titleHeight = QFontMetrics(bold).height();
        // Pulls the bottom edge up until just the title's height is left. With an area of 47 and a
        // title of 16, the bottom moves up by 31.
        painter->drawText(area.adjusted(0, 0, 0, -(area.height() - titleHeight)), Qt::AlignLeft | Qt::AlignTop,
                          index.data(Qt::DisplayRole).toString());
        QFont small = option.font;
        small.setPointSizeF(option.font.pointSizeF() * 0.85);
        painter->setFont(small);
        painter->setPen(themeColors().muted);
        // A cap on top of the row height, since a narrow window wraps the same explanation into
        // more lines.
        const int maxLines = m_mobile ? 8 : 2;
        const QRect below = area.adjusted(0, titleHeight + 2, 0, 0);
        const int lineHeight = QFontMetrics(small).lineSpacing();
        // The smaller of the remaining height and the line cap wins. With a title of 16 and a line
        // spacing of 14, a 55 pixel row has 29 left and is cut to 28 for two lines; a 120 pixel
        // row has 94 left, which is less than the 112 for eight lines. QPainter clips what does
        // not fit.
        const QRect limited(below.topLeft(), QSize(below.width(), std::min(below.height(), lineHeight * maxLines)));
        // The role must match the one under which buildTypeChoice stores the explanation.
        painter->drawText(limited, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                          index.data(Qt::UserRole + 1).toString());
        // The view goes on using this painter for other rows, so the font and pen set here must
        // not leak out.
        painter->restore();
    }

private:
    bool m_mobile;
};

// The error and condition editors hand the form's record to their holder: as an edit of the held
// record, else as a new one. A delete goes out only for a held record.
template <typename Record> void sendRecord(RecordEditorBloc<Record> &bloc, Record record)
{
    // The choice is made from the state at the moment of sending, not from how the page was
    // opened. If the bloc has taken up a record since, the next save is an edit.
    if (bloc.state().record)
        bloc.add(EditRecord<Record>{std::move(record)});
    else
        bloc.add(AddRecord<Record>{std::move(record)});
}

// Sends the record as the bloc holds it, so unsaved text in the form has no influence on what is
// deleted.
template <typename Record> void sendDelete(RecordEditorBloc<Record> &bloc)
{
    if (bloc.state().record)
        bloc.add(DeleteRecord<Record>{*bloc.state().record});
}

} // namespace

// The base class is initialised before the members, so it reads the noun before texts is moved
// from. In the body only m_texts may be used.
CatalogEditorScreen::CatalogEditorScreen(CatalogEditorTexts texts, std::shared_ptr<DialogService> dialogs,
                                         bool closeOnSave, QWidget *parent)
    : EditorPage(masterDataEditorOptions(texts.noun), parent)
    , m_texts(std::move(texts))
    , m_dialogs(std::move(dialogs))
    , m_closeOnSave(closeOnSave)
{
    connect(addDeleteAction(m_texts.noun + QStringLiteral(" löschen")), &QToolButton::clicked, this,
            [this] { confirmDelete(); });
}

// Must run before anything touches m_index or m_name: both are null until addFields fills them
// through the keep pointers. The bindings are moved into the rows and are used up afterwards.
void CatalogEditorScreen::startForm(FieldBinding index, FieldBinding name, const QString &indexDescription)
{
    addFields(
        {indexRow(QStringLiteral("Index"), QStringLiteral("indexField"), &m_index, std::move(index), indexDescription),
         {.label = QStringLiteral("Bezeichnung"),
          .objectName = QStringLiteral("nameField"),
          .keep = &m_name,
          .required = true,
          .bind = std::move(name)}});
}

// Call this after the last row has been added, because the save button and the stretch below it
// close the layout; anything added later would land beneath them.
void CatalogEditorScreen::finishForm()
{
    form()->addSpacing(15);
    form()->addWidget(saveButton());
    m_save = saveButton();
    connect(m_save, &QAbstractButton::clicked, this, [this] {
        // A form that fails validation never reaches save(), so the subclasses can leave the
        // checks on required fields to this step.
        if (validateForm(formWidget()))
            save();
    });
    form()->addStretch();
}

// Runs for each state change, with stored telling whether the bloc holds a record. Title and busy
// display are updated first, for every status; the switch then handles the outcomes that need a
// notice or end the page.
void CatalogEditorScreen::react(RecordEditorStatus status, const std::optional<QString> &message, bool stored)
{
    setRecordTitle(m_texts.noun, stored);
    // Any status other than loading lifts the busy display again, so a failed save leaves the form
    // usable.
    setBusy(status == RecordEditorStatus::loading);
    switch (status) {
    case RecordEditorStatus::error:
        // The failure text ends in a blank so that the message can follow in parentheses: "... ist
        // ein Fehler aufgetreten (Timeout)". Without a message the parentheses are left out as
        // well.
        showErrorNotice(m_texts.failureText + (message ? u'(' + *message + u')' : QString()));
        break;
    case RecordEditorStatus::saved:
        // A page that closes on save leaves without the success notice; otherwise it stays open
        // for further edits.
        if (m_closeOnSave) {
            Q_EMIT leaveRequested();
            return;
        }
        showSavedNotice(m_texts.successText);
        break;
    case RecordEditorStatus::deleted:
        Q_EMIT leaveRequested();
        break;
    default:
        break;
    }
}

QCoro::Task<void> CatalogEditorScreen::confirmDelete()
{
    // The page can be destroyed while the dialog is open. After the co_await only this guarded
    // pointer may be used, not the members.
    QPointer<CatalogEditorScreen> self(this);
    // A local of the coroutine lives on in its frame, so the request stays valid for as long as
    // the dialog is awaited.
    DeleteDialogRequest request{m_texts.noun, m_texts.article};
    const bool confirmed = co_await m_dialogs->showDeleteDialog(this, request);
    // The page stays until the backend confirmed the deletion; a failure shows and nothing is lost.
    if (self && confirmed)
        self->deleteRecord();
}

// The draft is set up from the record the bloc holds at this moment. A record that should fill the
// form must therefore be in the state before the page is built.
AddErrorScreen::AddErrorScreen(AddErrorBloc &bloc, std::shared_ptr<DialogService> dialogs, bool closeOnSave,
                               QWidget *parent)
    : CatalogEditorScreen({QStringLiteral("Fehler"), QStringLiteral("der"),
                           QStringLiteral("beim Speichern des Fehlers ist ein Fehler aufgetreten "),
                           QStringLiteral("der Fehler wurde erfolgreich gespeichert")},
                          std::move(dialogs), closeOnSave, parent)
    , m_bloc(bloc)
    , m_draft(fieldTable(), bloc.state().record)
{
    setObjectName(QStringLiteral("addErrorScreen"));
    startForm(m_draft.bind(&Error::errorIndex), m_draft.bind(&Error::name));
    addFields({{.label = QStringLiteral("Beschreibung"),
                .objectName = QStringLiteral("descriptionField"),
                .keep = &m_description,
                .bind = m_draft.bindAlways(&Error::description)}});
    finishForm();
    // onState runs only on a change, so the title for the state found at opening has to be set by
    // hand.
    setRecordTitle(m_texts.noun, m_bloc.state().record.has_value());
    connect(&m_bloc, &BlocBase::stateChanged, this, &AddErrorScreen::onState);
    // Focusing waits until control is back in the event loop, by when the creator has had a chance
    // to put the page in place. Using this as context drops the call if the page dies first, and
    // the QPointer covers the field itself.
    QTimer::singleShot(0, this, [field = QPointer<CustomTextField>(m_index)] {
        if (field)
            field->focusInput();
    });
}

// Passes on the outcome only. Nothing is written back into the inputs here, so typed text stays as
// it is after a failure.
void AddErrorScreen::onState()
{
    react(m_bloc.state().status, m_bloc.state().message, m_bloc.state().record.has_value());
}

void AddErrorScreen::save()
{
    // When the draft yields no record, nothing is sent and the state stays unchanged.
    if (const std::optional<Error> error = m_draft.read())
        sendRecord<Error>(m_bloc, *error);
}

void AddErrorScreen::deleteRecord()
{
    sendDelete<Error>(m_bloc);
}

// Passes false for closeOnSave, so a saved condition shows its notice and the page stays open
// until it is left or the record is deleted.
AddConditionScreen::AddConditionScreen(AddConditionBloc &bloc, std::shared_ptr<DialogService> dialogs, QWidget *parent)
    : CatalogEditorScreen({QStringLiteral("Zustand"), QStringLiteral("der"),
                           QStringLiteral("beim Speichern des Zustands ist ein Fehler aufgetreten "),
                           QStringLiteral("der Zustand wurde erfolgreich gespeichert")},
                          std::move(dialogs), false, parent)
    , m_bloc(bloc)
    , m_draft(fieldTable(), bloc.state().record)
{
    setObjectName(QStringLiteral("addConditionScreen"));
    startForm(m_draft.bind(&Condition::conditionIndex), m_draft.bind(&Condition::name));
    finishForm();
    setRecordTitle(m_texts.noun, m_bloc.state().record.has_value());
    connect(&m_bloc, &BlocBase::stateChanged, this, &AddConditionScreen::onState);
}

void AddConditionScreen::onState()
{
    react(m_bloc.state().status, m_bloc.state().message, m_bloc.state().record.has_value());
}

void AddConditionScreen::save()
{
    if (const std::optional<Condition> condition = m_draft.read())
        sendRecord<Condition>(m_bloc, *condition);
}

void AddConditionScreen::deleteRecord()
{
    sendDelete<Condition>(m_bloc);
}

// The two switches are not part of the draft. A toggle goes to the bloc as an event and comes back
// through onState, so the state is the one source for both values.
AddProcessScreen::AddProcessScreen(AddProcessBloc &bloc, std::shared_ptr<DialogService> dialogs, QWidget *parent)
    : CatalogEditorScreen({QStringLiteral("Auftragsabwicklung"), QStringLiteral("die"),
                           QStringLiteral("beim Speichern der Auftragsabwicklung ist ein Fehler aufgetreten "),
                           QStringLiteral("die Auftragsabwicklung wurde erfolgreich gespeichert")},
                          std::move(dialogs), false, parent)
    , m_bloc(bloc)
    , m_draft(fieldTable(), bloc.state().process)
{
    setObjectName(QStringLiteral("addProcessScreen"));
    startForm(m_draft.bind(&Process::processIndex), m_draft.bind(&Process::name));
    QWidget *important = switchRow(
        QStringLiteral("Wichtig"),
        QStringLiteral("Ist eine Auftragsabwicklung als \"Wichtig\" markiert, wird der Auftrag in der Übersicht "
                       "besonders gekennzeichnet."),
        QStringLiteral("importantSwitch"), m_bloc.state().important,
        [this](bool value) { m_bloc.add(ChangeImportant{value}); }, formWidget());
    QWidget *main = switchRow(
        QStringLiteral("Standardabwicklung"),
        QStringLiteral("Es kann immer nur eine Standardabwicklung ausgewählt sein (andere "
                       "Standardabwicklungen werden abgewählt)"),
        QStringLiteral("mainSwitch"), m_bloc.state().main, [this](bool value) { m_bloc.add(ChangeMain{value}); },
        formWidget());
    // Both pointers must be set before stateChanged is connected, because onState uses them
    // without a null check.
    m_important = catalogSwitch(important);
    m_main = catalogSwitch(main);
    form()->addWidget(important);
    form()->addWidget(main);
    finishForm();
    setRecordTitle(m_texts.noun, m_bloc.state().process.has_value());
    connect(&m_bloc, &BlocBase::stateChanged, this, &AddProcessScreen::onState);
}

void AddProcessScreen::onState()
{
    const AddProcessState &state = m_bloc.state();
    // setChecked emits toggled when the value differs. Without the blockers, showing the state
    // would be reported to the bloc as another change by the user.
    const QSignalBlocker importantBlocker(m_important);
    const QSignalBlocker mainBlocker(m_main);
    m_important->setChecked(state.important);
    m_main->setChecked(state.main);
    react(state.status, state.message, state.process.has_value());
}

void AddProcessScreen::save()
{
    std::optional<Process> process = m_draft.read();
    if (!process)
        return;
    const AddProcessState &state = m_bloc.state();
    // The draft knows index and name only from its bindings, so the switch values have to be put
    // over whatever it returned. If the switch was turned on since opening, the state holds true
    // and true is sent.
    process->main = state.main;
    process->important = state.important;
    // This state keeps its record under process rather than record, so the shared sendRecord does
    // not fit and the same rule is repeated here.
    if (state.process)
        m_bloc.add(EditProcess{*process});
    else
        m_bloc.add(AddProcess{*process});
}

void AddProcessScreen::deleteRecord()
{
    // With no process held there is nothing to delete, and a confirmed dialog has no effect.
    if (m_bloc.state().process)
        m_bloc.add(DeleteProcess{*m_bloc.state().process});
}

// Rows appear in the order in which they are added, so the calls below also fix the layout. The
// mobile mode is handed to the type list once, at construction, and does not follow later changes.
AddStatusScreen::AddStatusScreen(AddStatusBloc &bloc, std::shared_ptr<DialogService> dialogs, bool mobileMode,
                                 QWidget *parent)
    : CatalogEditorScreen({QStringLiteral("Status"), QStringLiteral("der"),
                           QStringLiteral("beim Speichern des Status ist ein Fehler aufgetreten "),
                           QStringLiteral("der Status wurde erfolgreich gespeichert")},
                          std::move(dialogs), false, parent)
    , m_bloc(bloc)
    , m_mobileMode(mobileMode)
    , m_draft(fieldTable(), bloc.state().statusElement)
{
    setObjectName(QStringLiteral("addStatusScreen"));
    const AddStatusState &state = m_bloc.state();
    startForm(m_draft.bind(&Status::statusIndex), m_draft.bind(&Status::name),
              QStringLiteral("Beachten Sie: Der Status mit dem niedrigsten Index ist der, der als Standard verwendet "
                             "wird.\nDer mit dem höchsten Index wird als Abgeschlossen gewertet (wird in der "
                             "Auftragsübersicht ausgeblendet)"));
    QVBoxLayout *layout = form();
    addFields({{.label = QStringLiteral("E-Mail Text"),
                .objectName = QStringLiteral("emailTextField"),
                .keyboardType = CustomKeyboardType::multiline,
                .description = QStringLiteral("Nutzen Sie den Platzhalter {kalender}, um dem Kunden einen Link zur "
                                              "Verfügung zu stellen, über den direkt ein Termin erstellt werden "
                                              "kann."),
                .bind = m_draft.bindAlways(&Status::emailText)}});
    QWidget *notification = switchRow(
        QStringLiteral("Automatisch benachrichtigen"),
        QStringLiteral("wenn ein Auftrag mit diesem Status gespeichert wird\n(Funktion ändert nichts an dem "
                       "ersten Status oder Status vom Typ 1)"),
        QStringLiteral("notificationSwitch"), state.automaticNotification,
        [this](bool value) { m_bloc.add(ChangeValue{.automaticNotification = value}); }, formWidget());
    m_notification = catalogSwitch(notification);
    layout->addWidget(notification);

    buildTypeChoice(layout);
    addFields(
        {{.label = QStringLiteral("Wiedervorlage nach (Tage)"),
          .objectName = QStringLiteral("repeatTimeField"),
          .keyboardType = CustomKeyboardType::integer,
          .required = true,
          // A number too large to be one is three days.
          .bind = m_draft.bind([](const Status &status) { return QString::number(status.repeatTime); },
                               [](Status &status, const QString &text) {
                                   bool ok = false;
                                   // " 14 " gives 14. "3000000000" exceeds the range of int, so ok
                                   // stays false and 3 is used.
                                   const int repeat = text.trimmed().toInt(&ok);
                                   status.repeatTime = ok ? repeat : 3;
                               })},
         statusSearchRow(QStringLiteral("Nächster Status"),
                         QStringLiteral("Ist ein nächster Status ausgewählt, wird ein Auftrag statt in die "
                                        "Wiedervorlage automatisch auf diesen Status gesetzt."),
                         QStringLiteral("nextStatusField"), true),
         statusSearchRow(QStringLiteral("Status nach Terminbuchung"),
                         QStringLiteral("Wenn für einen Auftrag in diesem Status ein neuer Termin erstellt wird, "
                                        "wechselt der Auftrag automatisch in den hier ausgewählten Status. Ist kein "
                                        "Status ausgewählt, bleibt der Auftrag unverändert."),
                         QStringLiteral("appointmentStatusField"), false)});
    // Has to follow addFields, which sets both pointers. The comparison with m_next decides which
    // of the two links a field changes.
    for (CustomTextField *field : {m_next, m_appointment})
        connectStatusSearch(field, field == m_next);

    buildColorRow(layout);
    buildAvailabilitySwitches(layout);
    finishForm();
    // Shows the initial state, since no change signal has brought it yet. It uses every switch,
    // the type list, the swatch and both search fields, so all of them must have been built.
    render();
    setRecordTitle(m_texts.noun, state.statusElement.has_value());
    connect(&m_bloc, &BlocBase::stateChanged, this, &AddStatusScreen::onState);
}

void AddStatusScreen::buildTypeChoice(QVBoxLayout *layout)
{
    layout->addWidget(
        formHeading(QStringLiteral("Hinweis: Der Typ des Status beeinflusst seine Funktion"), 1.0, formWidget()));
    layout->addWidget(
        formExplanation(QStringLiteral("Da wir Ihnen die Möglichkeit bieten wollen, Ihre Status frei zu "
                                       "benennen, aber bestimmte Status bestimmte Funktionen haben, können Sie "
                                       "hier die passende Funktion auswählen. "),
                        formWidget()));
    m_type = new QComboBox(formWidget());
    m_type->setObjectName(QStringLiteral("statusTypeComboBox"));
    m_type->setPlaceholderText(QStringLiteral("Kategorie auswählen"));
    auto *model = new QStandardItemModel(m_type);
    // The row number doubles as the StatusType value: it is cast from the enum below and back to
    // it on a choice. The order of statusTypes() must therefore match the enum.
    for (int i = 0; i < statusTypes().size(); ++i) {
        auto *item = new QStandardItem(statusTypes().at(i));
        // value(i) gives an empty text if the descriptions are shorter than the list of types,
        // where at(i) would be out of range.
        item->setData(statusTypesDescription().value(i), Qt::UserRole + 1);
        model->appendRow(item);
    }
    m_type->setModel(model);
    m_type->setItemDelegate(new StatusTypeDelegate(m_mobileMode, m_type));
    m_type->setCurrentIndex(int(m_bloc.state().type));
    // activated fires for a choice by the user and not for setCurrentIndex, so render can set the
    // row without causing an event.
    connect(m_type, &QComboBox::activated, this,
            [this](int index) { m_bloc.add(ChangeValue{.type = static_cast<StatusType>(index)}); });
    layout->addWidget(m_type);
}

// The swatch gets no colour here; render paints it from the state, both at the start and after
// each pick.
void AddStatusScreen::buildColorRow(QVBoxLayout *layout)
{
    auto *colorRow = new QHBoxLayout;
    colorRow->addWidget(formHeading(QStringLiteral("Statusfarbe:"), 1.0, formWidget()));
    m_swatch = new QLabel(formWidget());
    m_swatch->setObjectName(QStringLiteral("statusColorSwatch"));
    // A side of 28 goes with the border radius of 14 in render, which together make a circle.
    // Change both or neither.
    m_swatch->setFixedSize(28, 28);
    colorRow->addWidget(m_swatch);
    auto *palette = iconToolButton(masterDataIcon(MasterDataIcon::palette, themeColors().primary),
                                   QStringLiteral("colorPickerButton"), QString(), 24, formWidget());
    connect(palette, &QToolButton::clicked, this, [this] { pickColor(); });
    colorRow->addWidget(palette);
    colorRow->addStretch();
    layout->addSpacing(10);
    layout->addLayout(colorRow);
}

// Each switch sends a ChangeValue that names its own member alone, so one toggle does not carry
// along the values of the others.
void AddStatusScreen::buildAvailabilitySwitches(QVBoxLayout *layout)
{
    const AddStatusState &state = m_bloc.state();
    QWidget *internal = switchRow(
        QStringLiteral("Intern verfügbar"),
        QStringLiteral("Ist ein Status Intern verfügbar, kann dieser beim Anlegen\neines "
                       "Auftrages durch einen Mitarbeiter ausgewählt werden."),
        QStringLiteral("internalSwitch"), state.internal,
        [this](bool value) { m_bloc.add(ChangeValue{.internal = value}); }, formWidget());
    QWidget *external = switchRow(
        QStringLiteral("Extern verfügbar"),
        QStringLiteral("Ist ein Status Extern verfügbar, kann dieser bei der Reparatur\ndurch "
                       "eine dritte Person im 3rd Party Frontend ausgewählt werden."),
        QStringLiteral("externalSwitch"), state.external,
        [this](bool value) { m_bloc.add(ChangeValue{.external = value}); }, formWidget());
    QWidget *clearStorage = switchRow(
        QStringLiteral("Lagerfach freigeben"),
        QStringLiteral("Ist einem Auftrag ein Lagerfach zugeordnet, wird dieses bei Auswahl dieses Status automatisch "
                       "freigegeben.\nFür den letzten Status ist diese Option implizit aktiviert und kann nicht "
                       "deaktiviert werden.\nAchtung: Einem Auftrag mit diesem Status kann kein Lagerfach zugeordnet "
                       "werden."),
        QStringLiteral("clearStorageSwitch"), state.clearStorage,
        [this](bool value) { m_bloc.add(ChangeValue{.clearStorage = value}); }, formWidget());
    // render uses these pointers unchecked, so they must be filled before its first call.
    m_internal = catalogSwitch(internal);
    m_external = catalogSwitch(external);
    m_clearStorage = catalogSwitch(clearStorage);
    layout->addWidget(internal);
    layout->addWidget(external);
    layout->addWidget(clearStorage);
}

FieldRow AddStatusScreen::statusSearchRow(const QString &label, const QString &description, const QString &name,
                                          bool next)
{
    // The suggestion callback holds the repository weakly, so a row does not keep it alive.
    std::weak_ptr<StatusRepository> repository = m_bloc.repository();
    // The focus callback can run when the page is already gone; it checks this pointer before it
    // touches the bloc.
    QPointer<AddStatusScreen> self(this);
    // The chosen status lives in the holder; the row shows the stored one's name.
    const std::shared_ptr<const Status> StatusFields::*stored = next ? &Status::nextStatus : &Status::appointmentStatus;
    // Its "none" row reads "Kein nächster Status", not "Kein Nächster Status".
    return FieldRow{.label = label,
                    .noun =
                        next ? GermanNoun{.singular = QStringLiteral("Status"), .attribute = QStringLiteral("nächst")}
                             : GermanNoun{},
                    .objectName = name,
                    .keep = next ? &m_next : &m_appointment,
                    .description = description,
                    .allowNone = true,
                    .holds = SuggestionInteraction::Holds::record,
                    .suggestions = [repository](QString text) -> QCoro::Task<SuggestionResult> {
                        SuggestionResult result;
                        // The strong reference sits in the coroutine's frame and keeps the
                        // repository alive across the co_await. If it is already gone, the result
                        // is empty.
                        const std::shared_ptr<StatusRepository> statuses = repository.lock();
                        if (!statuses)
                            co_return result;
                        const auto [total, found] = co_await statuses->queryStatus(text, 25, 0);
                        result.totalCount = int(total);
                        // The whole status travels inside the suggestion, so choosing one needs no
                        // second query: the handlers unpack it with value<Status>().
                        for (const Status &status : found)
                            result.records << SuggestionItem{status.name, QVariant::fromValue(status)};
                        co_return result;
                    },
                    .onFocusLost =
                        [self, next](std::optional<SuggestionResult> result, int taken) {
                            // The field shows what it took; the holder stores it, a status or none.
                            if (!self || !result)
                                return;
                            // With three records, taken 1 picks the second, while -1 or 3 lies
                            // outside and clears the link. A missing result has returned above and
                            // changes nothing.
                            const OptionalChange<Status> change =
                                taken >= 0 && taken < result->records.size()
                                    ? OptionalChange<Status>(result->records.at(taken).value.value<Status>())
                                    : OptionalChange<Status>(cleared);
                            if (next)
                                self->m_bloc.add(ChangeValue{.nextStatusElement = change});
                            else
                                self->m_bloc.add(ChangeValue{.appointmentStatusElement = change});
                        },
                    .bind = m_draft.show([stored](const Status &status) {
                        // The link may be null, in which case the field starts empty.
                        return status.*stored ? (status.*stored)->name : QString();
                    })};
}

// Keeps the link in the bloc in step with the field: editing the text drops the earlier choice,
// and picking a suggestion sets a new one.
void AddStatusScreen::connectStatusSearch(CustomTextField *field, bool next)
{
    // Once the text is edited it no longer stands for the chosen status. Without this, a save
    // could store a link that the field does not show.
    connect(field, &CustomTextField::changed, this, [this, next] {
        if (next)
            m_bloc.add(ChangeValue{.nextStatusElement = cleared});
        else
            m_bloc.add(ChangeValue{.appointmentStatusElement = cleared});
    });
    connect(field, &CustomTextField::selected, this, [this, next, field](std::optional<SuggestionItem> item) {
        std::optional<Status> status;
        if (item)
            status = item->value.value<Status>();
        // The text is set before the event is sent, so if setting it causes a clearing through
        // changed, the choice still arrives last and wins. An empty item means none and clears
        // both text and link.
        field->setText(status ? status->name : QString());
        const OptionalChange<Status> change =
            status ? OptionalChange<Status>(*status) : OptionalChange<Status>(cleared);
        if (next)
            m_bloc.add(ChangeValue{.nextStatusElement = change});
        else
            m_bloc.add(ChangeValue{.appointmentStatusElement = change});
        // Moves on to the next widget as the Tab key would; without an input widget the focus
        // stays where it is.
        if (QWidget *input = field->inputWidget())
            input->nextInFocusChain()->setFocus(Qt::TabFocusReason);
    });
}

QCoro::Task<void> AddStatusScreen::pickColor()
{
    QPointer<AddStatusScreen> self(this);
    // Taken as a copy before the dialog opens, so later state changes do not affect the initial
    // colour. With no colour set, the dialog gets an empty value.
    const std::optional<quint32> current = m_bloc.state().color;
    std::optional<QColor> initial;
    if (current)
        initial = QColor::fromRgba(*current);
    const QString title = QStringLiteral("Statusfarbe:");
    const std::optional<QColor> chosen = co_await m_dialogs->showColorPickerDialog(this, title, initial);
    // Covers both a page destroyed meanwhile and a dialog closed without a choice; the stored
    // colour stays as it was.
    if (!self || !chosen)
        co_return;
    // rgba() packs the colour as 0xAARRGGBB, the form that fromRgba reads: opaque red is
    // 0xffff0000.
    self->m_bloc.add(ChangeValue{.color = chosen->rgba()});
}

// Writes the bloc's state into the controls that are not plain draft text. It must not cause
// events itself, or each state change would set off another.
void AddStatusScreen::render()
{
    const AddStatusState &state = m_bloc.state();
    // The blockers last until the end of the function and cover the four switches.
    const QSignalBlocker blockers[] = {QSignalBlocker(m_notification), QSignalBlocker(m_internal),
                                       QSignalBlocker(m_external), QSignalBlocker(m_clearStorage)};
    m_notification->setChecked(state.automaticNotification);
    m_internal->setChecked(state.internal);
    m_external->setChecked(state.external);
    m_clearStorage->setChecked(state.clearStorage);
    m_type->setCurrentIndex(int(state.type));
    // HexArgb keeps the alpha part: no colour becomes #00000000 and leaves the swatch see-through,
    // whereas the short form would give #000000, which is black.
    const QColor color = state.color ? QColor::fromRgba(*state.color) : QColor(Qt::transparent);
    m_swatch->setStyleSheet(QStringLiteral("border-radius: 14px; border: 1px solid %1; background: %2;")
                                .arg(themeColors().outline.name(), color.name(QColor::HexArgb)));
    // An empty value is passed on as well, so a link cleared in the state also disappears from the
    // field.
    m_next->setSelectedValue(state.nextStatusElement
                                 ? std::optional<SuggestionItem>(SuggestionItem{
                                       state.nextStatusElement->name, QVariant::fromValue(*state.nextStatusElement)})
                                 : std::nullopt);
    m_appointment->setSelectedValue(
        state.appointmentStatusElement
            ? std::optional<SuggestionItem>(SuggestionItem{state.appointmentStatusElement->name,
                                                           QVariant::fromValue(*state.appointmentStatusElement)})
            : std::nullopt);
}

void AddStatusScreen::onState()
{
    render();
    const AddStatusState &state = m_bloc.state();
    // react comes last because it can request leaving the page, and by then the controls already
    // show the new state.
    react(state.status, state.message, state.statusElement.has_value());
}

// Joins two sources: the draft supplies index, name, mail text and the number of days, and the
// bloc's state supplies the rest. A new control that reports to the bloc needs its own line here,
// or its value is not carried into the saved status.
void AddStatusScreen::save()
{
    std::optional<Status> status = m_draft.read();
    if (!status)
        return;
    const AddStatusState &state = m_bloc.state();
    status->type = state.type;
    status->color = state.color;
    status->external = state.external;
    status->internal = state.internal;
    status->automaticNotification = state.automaticNotification;
    status->clearStorage = state.clearStorage;
    // Builds a separate constant object from the chosen status. Null is assigned on purpose when
    // none is chosen, so that a link held by the edited status is removed.
    status->nextStatus = state.nextStatusElement ? std::make_shared<const Status>(*state.nextStatusElement) : nullptr;
    status->appointmentStatus =
        state.appointmentStatusElement ? std::make_shared<const Status>(*state.appointmentStatusElement) : nullptr;
    // A held status makes this an edit, otherwise a new status is added, as in the other editors.
    if (state.statusElement)
        m_bloc.add(EditStatus{*status});
    else
        m_bloc.add(AddStatus{*status});
}

void AddStatusScreen::deleteRecord()
{
    // Deletes the status the bloc holds, not the edited form, and does nothing for one that was
    // not stored yet.
    if (m_bloc.state().statusElement)
        m_bloc.add(DeleteStatus{*m_bloc.state().statusElement});
}

} // namespace master_data
