/*
 * Edits one storage place, either a new one or one already held by the bloc. Index and name live
 * in the draft, while the chosen branch and the selected groups live in the bloc's state, and
 * saving joins the two. User input goes to the bloc as events, and each state change comes back
 * through onState, which redraws the page and then reacts to the status. The constructor builds
 * the fields, connects to the bloc, fills them from the stored record and draws once. The list
 * bloc serves only to look up the record's branch by its number.
 */
#include "features/master_data/screens/add_storage_place_screen.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "branch_repository/branch_repository.h"
#include "components/busy_indicator.h"
#include "components/click_release.h"
#include "components/container_icon_button.h"
#include "components/custom_app_bar.h"
#include "components/custom_text_field.h"
#include "components/dialog_service.h"
#include "components/discard_from_layout.h"
#include "components/editor_page.h"
#include "components/form_fields.h"
#include "components/form_heading.h"
#include "components/icons.h"
#include "components/style.h"
#include "components/theme.h"
#include "features/master_data/blocs/add_storage_place_bloc.h"
#include "features/master_data/blocs/storage_place_bloc.h"

namespace master_data {

namespace {

// One device group: a check box icon and the group's name; a click toggles it.
class StorageGroupTile : public QWidget {
public:
    // Icon and name are set once here and the tile has no way to change its selection later. A new
    // selection therefore shows only when rebuildGroups replaces the tiles.
    StorageGroupTile(const QString &group, bool selected, std::function<void()> toggle, QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("groupTile"));
        setProperty("selected", selected);
        setCursor(Qt::PointingHandCursor);
        reportClicks(this, std::move(toggle));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(4, 4, 4, 4);
        auto *icon = new QLabel(this);
        icon->setPixmap(kitPixmap(selected ? IconKind::checkBox : IconKind::checkBoxBlank,
                                  selected ? themeColors().success : themeColors().muted, 22, devicePixelRatioF()));
        row->addWidget(icon);
        auto *name = new QLabel(this);
        name->setObjectName(QStringLiteral("groupName"));
        // Names wider than 240 pixels end in an ellipsis, so the tooltip carries the full name.
        name->setText(name->fontMetrics().elidedText(group, Qt::ElideRight, 240));
        name->setToolTip(group);
        row->addWidget(name, 1);
    }
};

} // namespace

// A width of 950 with five groups gives min(3, 5) = 3 columns, and 250 gives 0, raised to 1. The
// lower bound matters also for an empty group list, because rebuildGroups divides by the result.
int AddStoragePlaceScreen::groupColumns(int width, int groupCount)
{
    return std::max(1, std::min(width / 300, groupCount));
}

AddStoragePlaceScreen::AddStoragePlaceScreen(StoragePlaceBloc &list, AddStoragePlaceBloc &bloc,
                                             std::shared_ptr<DialogService> dialogs, QWidget *parent)
    : EditorPage(masterDataEditorOptions(QStringLiteral("Lagerfach")), parent)
    , m_list(list)
    , m_bloc(bloc)
    , m_dialogs(std::move(dialogs))
{
    setObjectName(QStringLiteral("addStoragePlaceScreen"));
    connect(addDeleteAction(QStringLiteral("Lagerfach löschen")), &QToolButton::clicked, this,
            [this] { confirmDelete(); });
    QVBoxLayout *layout = form();
    // The suggestion callback keeps its own shared pointer, so the repository stays alive for a
    // query without going through the screen.
    const std::shared_ptr<BranchRepository> branches = m_bloc.branchRepository();
    QPointer<AddStoragePlaceScreen> self(this);
    addFields({indexRow(QStringLiteral("Index"), QStringLiteral("indexField"), &m_index,
                        m_draft.bind(&StoragePlace::storageIndex)),
               {.label = QStringLiteral("Bezeichnung"),
                .objectName = QStringLiteral("nameField"),
                .required = true,
                .bind = m_draft.bind(&StoragePlace::name)},
               // The chosen branch lives in the holder, which the page shows.
               {.label = QStringLiteral("Filiale"),
                .noun = {.gender = GermanNoun::Gender::feminine},
                .objectName = QStringLiteral("branchField"),
                .keep = &m_branch,
                .required = true,
                .suggestions = recordSuggestions<Branch>(
                    [branches](const QString &text) { return branches->queryBranchs(text, 25, 0); }),
                .onFocusLost = [self](std::optional<SuggestionResult> result, int highlighted) {
                    // The guarded pointer reads null once the screen is destroyed, so a late
                    // callback touches no member.
                    if (!self)
                        return;
                    // Leaving the field with a suggestion highlighted takes that suggestion as the
                    // choice. The range check covers having no highlight or an index beyond the
                    // results.
                    if (result && highlighted >= 0 && highlighted < result->records.size())
                        self->m_bloc.add(BranchChanged{result->records.at(highlighted).value.value<Branch>()});
                    // The text is then set from the branch in the state, or emptied when there is
                    // none, so typed text that names no chosen branch doesn't stay behind.
                    const std::optional<Branch> &held = self->m_bloc.state().branch;
                    self->m_branch->setText(held ? held->toString() : QString());
                }}});
    auto *pin = new QLabel();
    pin->setObjectName(QStringLiteral("branchChosenIcon"));
    pin->setPixmap(masterDataPixmap(MasterDataIcon::pin, themeColors().primary, 20, devicePixelRatioF()));
    pin->setToolTip(QStringLiteral("Es ist eine\nFiliale ausgewählt"));
    pin->hide();
    m_branchIcon = pin;
    m_branch->setSuffix(pin);
    // An edit of the text drops the chosen branch. Until a suggestion is taken again, save has no
    // branch and stops.
    connect(m_branch, &CustomTextField::changed, this, [this] { m_bloc.add(BranchChanged{std::nullopt}); });
    connect(m_branch, &CustomTextField::selected, this, [this](std::optional<SuggestionItem> item) {
        const std::optional<Branch> chosen = item ? std::optional<Branch>(item->value.value<Branch>()) : std::nullopt;
        m_bloc.add(BranchChanged{chosen});
        m_branch->setText(chosen ? chosen->toString() : QString());
    });

    addFormSection(layout, QStringLiteral("Gerätegruppen:"),
                   QStringLiteral("Wenn das Lagerfach nur für bestimmte Gerätegruppen ist, kann dies hier "
                                  "eingestellt werden\n(ist keine Gruppe ausgewählt, kann jedes Gerät in "
                                  "diesem Lagerfach abgelegt werden)"),
                   {.scale = 1.1}, 15);
    m_groupsBusy = new BusyIndicator();
    m_groupsBusy->setObjectName(QStringLiteral("groupsBusyIndicator"));
    m_groupsBusy->setFixedSize(24, 24);
    layout->addWidget(m_groupsBusy);
    m_groupArea = new QWidget();
    m_groupArea->setObjectName(QStringLiteral("groupGrid"));
    m_groupGrid = new QGridLayout(m_groupArea);
    m_groupGrid->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_groupArea);
    form()->addSpacing(15);
    form()->addWidget(saveButton());
    connect(this, &EditorPage::saveRequested, this, &AddStoragePlaceScreen::save);
    layout->addStretch();

    // Connected before fill, so that the branch event sent there can already reach onState. The
    // explicit render is still needed for a new record, where fill returns without sending
    // anything.
    connect(&m_bloc, &BlocBase::stateChanged, this, &AddStoragePlaceScreen::onState);
    fill();
    render();
}

// Copies the stored record into the inputs at most once, so later calls can't overwrite what the
// user has typed. Without a stored record it leaves the flag unset and the fields as they are.
void AddStoragePlaceScreen::fill()
{
    const AddStoragePlaceState &state = m_bloc.state();
    if (m_filled || !state.storagePlace)
        return;
    m_filled = true;
    const StoragePlace &place = *state.storagePlace;
    std::optional<Branch> branch;
    // The record holds just a branch number, so the full branch is searched in the list's loaded
    // branches. If they aren't loaded, or none has that number, the field stays empty and the bloc
    // is told that no branch is chosen.
    for (const Branch &candidate : m_list.state().branches.value_or(QList<Branch>{})) {
        if (place.branchNumber && candidate.branchNumber == *place.branchNumber) {
            branch = candidate;
            break;
        }
    }
    m_draft.load(place);
    m_branch->setText(branch ? branch->toString() : QString());
    m_bloc.add(BranchChanged{branch});
}

void AddStoragePlaceScreen::render()
{
    const AddStoragePlaceState &state = m_bloc.state();
    setRecordTitle(QStringLiteral("Lagerfach"), state.storagePlace.has_value());
    m_branchIcon->setVisible(state.branch.has_value());
    m_branch->setSelectedValue(state.branch ? std::optional<SuggestionItem>(SuggestionItem{
                                                  state.branch->toString(), QVariant::fromValue(*state.branch)})
                                            : std::nullopt);
    // The text is left alone while the input has focus, so a redraw doesn't disturb typing.
    if (state.branch && !m_branch->inputHasFocus() && m_branch->text() != state.branch->toString())
        m_branch->setText(state.branch->toString());
    // Groups without a value count as still loading, whereas an empty list hides the indicator and
    // shows an empty grid.
    m_groupsBusy->setVisible(!state.groups);
    setBusy(state.status == AddStoragePlaceStatus::loading);
    rebuildGroups();
}

void AddStoragePlaceScreen::rebuildGroups()
{
    deleteLayoutItems(m_groupGrid);
    const AddStoragePlaceState &state = m_bloc.state();
    const QStringList groups = state.groups.value_or(QStringList{});
    // The viewport can have no width yet, in which case the screen's own width decides the
    // columns.
    const int width = scrollArea()->viewport()->width() > 0 ? scrollArea()->viewport()->width() : this->width();
    m_shownColumns = groupColumns(width, int(groups.size()));
    for (int i = 0; i < groups.size(); ++i) {
        const QString group = groups.at(i);
        auto *tile = new StorageGroupTile(
            group, state.selectedGroups.contains(group), [this, group] { m_bloc.add(GroupsChanged{group}); },
            m_groupArea);
        // Fills row by row: with three columns, the tile at index 4 lands in row 1, column 1.
        m_groupGrid->addWidget(tile, i / m_shownColumns, i % m_shownColumns);
    }
}

void AddStoragePlaceScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int width = scrollArea()->viewport()->width() > 0 ? scrollArea()->viewport()->width() : this->width();
    // Tiles are replaced only when the column count changes. Going from 950 to 1000 pixels keeps
    // three columns and the existing tiles.
    if (groupColumns(width, int(m_bloc.state().groups.value_or(QStringList{}).size())) != m_shownColumns)
        rebuildGroups();
}

void AddStoragePlaceScreen::onState()
{
    render();
    const AddStoragePlaceState &state = m_bloc.state();
    switch (state.status) {
    case AddStoragePlaceStatus::error: {
        // With the override set, the state's message is the whole notice. Otherwise it is appended
        // in parentheses to the general text, or left out when there is none.
        const QString text = state.messageOverride
                                 ? state.message.value_or(QString())
                                 : QStringLiteral("beim Speichern des Lagerfachs ist ein Fehler aufgetreten ") +
                                       (state.message ? u'(' + *state.message + u')' : QString());
        showErrorNotice(text);
        break;
    }
    case AddStoragePlaceStatus::saved:
        showSavedNotice(QStringLiteral("das Lagerfach wurde erfolgreich gespeichert"));
        break;
    case AddStoragePlaceStatus::deleted:
        Q_EMIT leaveRequested();
        break;
    default:
        break;
    }
}

// Does nothing unless the draft can be read and a branch is chosen.
void AddStoragePlaceScreen::save()
{
    std::optional<StoragePlace> place = m_draft.read();
    const AddStoragePlaceState &state = m_bloc.state();
    if (!place || !state.branch)
        return;
    // These three values have no input bound to the draft, so they are added here. The job number
    // is carried over from the stored record and stays empty for a new one.
    place->jobNumber = state.storagePlace ? state.storagePlace->jobNumber : std::nullopt;
    place->allowedCategories = state.selectedGroups;
    place->branchNumber = state.branch->branchNumber;
    if (state.storagePlace)
        m_bloc.add(EditStoragePlace{*place});
    else
        m_bloc.add(AddStoragePlace{*place});
}

// The screen may be destroyed while the dialog is open, so the guarded pointer is tested before
// any member is used after the wait. The record is read from the state again at that point, and
// nothing is deleted if it holds none.
QCoro::Task<void> AddStoragePlaceScreen::confirmDelete()
{
    QPointer<AddStoragePlaceScreen> self(this);
    DeleteDialogRequest request{QStringLiteral("Lagerfach"), QStringLiteral("das")};
    const bool confirmed = co_await m_dialogs->showDeleteDialog(this, request);
    if (self && confirmed && self->m_bloc.state().storagePlace)
        self->m_bloc.add(DeleteStoragePlace{*self->m_bloc.state().storagePlace});
}

} // namespace master_data
