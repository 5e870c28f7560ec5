/*
 * Builds the work-plan page and keeps it in step with the bloc: taps on the header buttons and the
 * calendar become bloc events, and state changes come back through onState() and render(). The
 * calendar entries take a path of their own, through their own signal and renderEntries(), so that
 * a toggle does not hand the grid its entries again. A second bloc holds the approvals; it feeds
 * the count on its button and triggers a reload once an absence is decided. Dialogs and pickers
 * that outlast a call run as coroutines, which check after waiting whether the page still exists.
 * buildScheduledWorkPage() wires blocs, page and first loads together.
 */
#include "features/scheduled_work/screens/scheduled_work_view.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "branch_repository/api_branch_repository.h"
#include "components/centred_busy_indicator.h"
#include "components/container_icon_button.h"
#include "components/date_time_pickers.h"
#include "components/flow_layout.h"
#include "components/flush_bar.h"
#include "components/form_fields.h"
#include "components/header_buttons.h"
#include "components/icons.h"
#include "components/page_scroll_area.h"
#include "components/theme.h"
#include "features/scheduled_work/blocs/approvals_bloc.h"
#include "features/scheduled_work/blocs/scheduled_work_bloc.h"
#include "features/scheduled_work/blocs/work_times_bloc.h"
#include "features/scheduled_work/dialogs/approvals_dialog.h"
#include "features/scheduled_work/dialogs/edit_scheduled_work_dialog.h"
#include "features/scheduled_work/dialogs/edit_tracked_time_dialog.h"
#include "features/scheduled_work/dialogs/edit_vacation_dialog.h"
#include "features/scheduled_work/dialogs/work_times_dialog.h"
#include "features/scheduled_work/screens/available_workers_panel.h"
#include "features/scheduled_work/screens/scheduled_work_time_grid.h"
#include "navigation/entry_points.h"
#include "navigation/home/home_bloc.h"
#include "navigation/home/home_event.h"
#include "navigation/home/home_menu_action.h"
#include "scheduled_work_repository/api_scheduled_work_repository.h"
#include "user_repository/api_user_repository.h"

using namespace home;

namespace scheduled_work {

using namespace ScheduledWorkEvent;

namespace {

// The value is stored on the button as an int property by optionButton() and read back in
// render(), which is why it is a plain enum.
enum ScheduledWorkIcon { dayIcon, weekIcon, clockIcon, noteIcon, peopleIcon };

// Takes an int because the value comes out of a QVariant; a button without the property gives 0
// and thus the calendar icon. Values outside the cases end at the people icon.
IconKind scheduledWorkIconKind(int icon)
{
    switch (icon) {
    case dayIcon:
    case weekIcon:
        return IconKind::calendar;
    case clockIcon:
        return IconKind::update;
    case noteIcon:
        return IconKind::edit;
    default:
        return IconKind::people;
    }
}

// The desktop header: the title with the buttons beside it at the right where the row has room for
// both, else the buttons on a row of their own below it, at the right, wrapping where even that row is
// too narrow. Nothing of the header is cut, and nothing scrolls sideways.
class FoldingHeaderLayout : public QLayout {
public:
    // The order of the two calls is fixed: arrange() takes item 0 for the title and item 1 for the
    // buttons. As the layout is set on `parent`, addWidget() also makes both widgets its children.
    FoldingHeaderLayout(QWidget *parent, QWidget *title, QWidget *buttons)
        : QLayout(parent)
    {
        setContentsMargins(0, 0, 0, 0);
        addWidget(title);
        addWidget(buttons);
    }
    ~FoldingHeaderLayout() override
    {
        // A layout owns its items, not the widgets in them, so only the items are deleted here;
        // the widgets go with their parent. The qualified call says openly that no override of a
        // subclass can run during destruction.
        while (QLayoutItem *item = FoldingHeaderLayout::takeAt(0))
            delete item;
    }
    FoldingHeaderLayout(const FoldingHeaderLayout &) = delete;
    FoldingHeaderLayout &operator=(const FoldingHeaderLayout &) = delete;

    void addItem(QLayoutItem *item) override { m_items.append(item); }
    int count() const override { return int(m_items.size()); }
    // QList::value() gives a null pointer for an index out of range, which Qt relies on when it
    // walks a layout until itemAt() returns null.
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override
    {
        return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
    }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    // Runs the same arithmetic as setGeometry() without moving anything, so the height asked for
    // and the height used cannot drift apart.
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override
    {
        if (m_items.size() < 2)
            return {};
        const QSize title = m_items[0]->sizeHint();
        const QSize buttons = m_items[1]->sizeHint();
        // The preferred size is the one-row form. A narrower header is still fine, since the
        // height then follows from heightForWidth().
        return {title.width() + gap + buttons.width(), std::max(title.height(), buttons.height())};
    }
    QSize minimumSize() const override
    {
        if (m_items.size() < 2)
            return {};
        // The narrowest form stacks the two, so the wider of the minimum widths is enough, not
        // their sum. The height is the one needed at exactly that width, with the buttons wrapped.
        const int width = std::max(m_items[0]->minimumSize().width(), m_items[1]->minimumSize().width());
        return {width, heightForWidth(width)};
    }
    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        arrange(rect, true);
    }

private:
    static constexpr int gap = 12;

    // Returns the height needed at the width of `rect` and places the items only when `apply` is
    // set. With a title 300 wide and buttons 500 wide, one row needs 300 + 12 + 500 = 812; from
    // that width on they share a row, below it the buttons move under the title.
    int arrange(const QRect &rect, bool apply) const
    {
        if (m_items.size() < 2)
            return 0;
        QLayoutItem *title = m_items[0];
        QLayoutItem *buttons = m_items[1];
        const QSize titleSize = title->sizeHint();
        const QSize buttonsSize = buttons->sizeHint();
        if (titleSize.width() + gap + buttonsSize.width() <= rect.width()) {
            const int height = std::max(titleSize.height(), buttonsSize.height());
            if (apply) {
                // The title takes all the width the buttons leave: at 900 it gets 900 - 12 - 500 =
                // 388. Both are centred vertically in the taller one's height.
                title->setGeometry(QRect(rect.x(), rect.y() + (height - titleSize.height()) / 2,
                                         rect.width() - gap - buttonsSize.width(), titleSize.height()));
                // QRect::right() is x + width - 1, hence the + 1. At 900 the buttons start at 400,
                // just the gap of 12 after the title's 388.
                buttons->setGeometry(QRect(rect.right() + 1 - buttonsSize.width(),
                                           rect.y() + (height - buttonsSize.height()) / 2, buttonsSize.width(),
                                           buttonsSize.height()));
            }
            return height;
        }
        // The buttons keep their preferred width while it fits and stay at the right: 500 wide
        // buttons in a 600 wide header start at 100. In a 400 wide header they get 400, and the
        // height must be asked for anew because their rows wrap.
        const int width = std::min(buttonsSize.width(), rect.width());
        const int buttonsHeight = buttons->hasHeightForWidth() ? buttons->heightForWidth(width) : buttonsSize.height();
        if (apply) {
            title->setGeometry(QRect(rect.x(), rect.y(), rect.width(), titleSize.height()));
            buttons->setGeometry(
                QRect(rect.right() + 1 - width, rect.y() + titleSize.height() + gap / 2, width, buttonsHeight));
        }
        // Stacked rows are half a gap apart: a title 30 high above buttons 40 high needs 30 + 6 +
        // 40 = 76. The same offset is used for placing the buttons above.
        return titleSize.height() + gap / 2 + buttonsHeight;
    }

    QList<QLayoutItem *> m_items;
};

} // namespace

// The calendar has to be built before the first render(), which uses the grid, the stack and the
// body row without checking them. The approvals are not known yet here; they arrive through
// setApprovalsBloc().
ScheduledWorkView::ScheduledWorkView(ScheduledWorkBloc &bloc, ScheduledWorkServices services, HomeBloc *home,
                                     QWidget *parent)
    : QWidget(parent)
    , m_bloc(bloc)
    , m_services(std::move(services))
    , m_home(home)
{
    setObjectName(QStringLiteral("scheduledWorkView"));
    const bool admin = m_services.isAdmin();
    const bool mobile = m_services.isMobile();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);

    if (mobile) {
        // The menu and the title, then the buttons in a row of their own that scrolls sideways.
        auto *titleRow = new QHBoxLayout();
        titleRow->addWidget(pageMenuButton(openHomeMenu(m_home)));
        titleRow->addWidget(buildTitle(), 1);
        layout->addLayout(titleRow);
        auto *buttons = new QHBoxLayout();
        buildHeaderButtons(buttons, admin, mobile);
        layout->addWidget(headerButtonsStrip(buttons));
    } else {
        auto *buttons = new QWidget();
        buttons->setObjectName(QStringLiteral("headerButtons"));
        auto *flow = new FlowLayout(buttons, 8, 6);
        flow->setContentsMargins(0, 0, 0, 0);
        buildHeaderButtons(flow, admin, mobile);
        auto *header = new QWidget();
        header->setObjectName(QStringLiteral("workPlanHeader"));
        // Not kept in a variable: the layout installs itself on `header`, which owns it from then
        // on.
        new FoldingHeaderLayout(header, buildTitle(), buttons);
        layout->addWidget(header);
    }

    m_bodyRow = new QHBoxLayout();
    m_bodyRow->setSpacing(20);
    m_bodyRow->addWidget(buildCalendar(admin), 1);
    layout->addLayout(m_bodyRow, 1);
    connectGrid();

    connect(&m_bloc, &BlocBase::stateChanged, this, &ScheduledWorkView::onState);
    // The connection is bound to the entries object the state holds at this moment, so the page
    // follows the entries only as long as the bloc changes that same object rather than putting
    // another in its place.
    connect(m_bloc.state().calendarEntries.get(), &ScheduledWorkCalendarEntries::changed, this,
            &ScheduledWorkView::renderEntries);
    // The signals report later changes only, so what the bloc already holds is drawn once by hand.
    render();
    renderEntries();
}

QLabel *ScheduledWorkView::buildTitle() const
{
    auto *title = new QLabel(QStringLiteral("Mitarbeiterplanung"));
    title->setObjectName(QStringLiteral("titleLabel"));
    QFont titleFont = title->font();
    titleFont.setPointSize(19);
    titleFont.setBold(true);
    title->setFont(titleFont);
    return title;
}

// Works on any QLayout, so the phone's scrolling row and the desktop's wrapping flow get the same
// buttons in the same order. For everyone but admins the display and workers buttons stay null,
// which render() allows for. The tooltips are left empty because render() sets them from the
// state.
void ScheduledWorkView::buildHeaderButtons(QLayout *buttons, bool admin, bool mobile)
{
    m_dayButton = optionButton(QStringLiteral("dayViewButton"), QString(), dayIcon);
    connect(m_dayButton, &QAbstractButton::clicked, this, [this] { m_bloc.add(ToggleDayView{}); });
    buttons->addWidget(m_dayButton);
    if (admin) {
        m_displayButton = optionButton(QStringLiteral("displayButton"), QString(), noteIcon);
        connect(m_displayButton, &QAbstractButton::clicked, this, [this] { m_bloc.add(ToggleScheduledWorkDisplay{}); });
        buttons->addWidget(m_displayButton);
        m_workersButton = optionButton(QStringLiteral("workersButton"), QString(), peopleIcon);
        connect(m_workersButton, &QAbstractButton::clicked, this, [this] { m_bloc.add(ToggleEditMode{}); });
        buttons->addWidget(m_workersButton);
    }
    QToolButton *reload = reloadToolButton(themeColors().primary);
    connect(reload, &QToolButton::clicked, this, [this] {
        if (m_services.user)
            m_bloc.add(LoadScheduledWork{*m_services.user, std::nullopt, std::nullopt});
        // Looked up at the time of the click, since the approvals are attached only after the
        // constructor has run, and may be gone again.
        if (m_services.isAdmin() && m_approvals)
            m_approvals->add(LoadApprovals{});
    });
    buttons->addWidget(reload);
    if (admin)
        addAdminButtons(buttons, mobile);
}

// Called for admins only, so m_approvalsButton stays null for everyone else and its users have to
// check it. The handlers read m_approvals when clicked, not when connected.
void ScheduledWorkView::addAdminButtons(QLayout *buttons, bool mobile)
{
    auto *approvals = new ContainerIconButton(ContainerIconButton::Options{.text = QStringLiteral("Anträge"),
                                                                           .tooltip = QStringLiteral("Anträge"),
                                                                           .small = true,
                                                                           .horizontalPadding = 12});
    approvals->setObjectName(QStringLiteral("approvalsButton"));
    m_approvalsButton = approvals;
    connect(approvals, &QAbstractButton::clicked, this, [this] {
        if (m_approvals)
            showApprovalsDialog(this, *m_approvals, m_services);
    });
    buttons->addWidget(approvals);
    ContainerIconButton *workTimes =
        smallIconButton(IconKind::update, QStringLiteral("Arbeitszeiten"), QStringLiteral("workTimesButton"));
    connect(workTimes, &QAbstractButton::clicked, this,
            [this] { showWorkTimesDialog(this, m_bloc, m_approvals, m_services); });
    buttons->addWidget(workTimes);
    ContainerIconButton *absence =
        smallIconButton(IconKind::calendar, QStringLiteral("Urlaub planen"), QStringLiteral("planVacationButton"));
    connect(absence, &QAbstractButton::clicked, this, [this] { m_bloc.add(EditVacation{std::nullopt}); });
    buttons->addWidget(absence);
    ContainerIconButton::Options shiftOptions{.tooltip = QStringLiteral("Einsatz planen"), .small = true};
    // On a phone the button shows only a plus, with its meaning in the tooltip; on the desktop it
    // has its text instead.
    if (mobile)
        shiftOptions.icon = IconKind::add;
    else
        shiftOptions.text = QStringLiteral("Einsatz planen");
    auto *shift = new ContainerIconButton(shiftOptions);
    shift->setObjectName(QStringLiteral("planShiftButton"));
    connect(shift, &QAbstractButton::clicked, this, [this] {
        m_bloc.add(EditScheduledWork{std::nullopt, std::nullopt});
    });
    buttons->addWidget(shift);
}

QWidget *ScheduledWorkView::buildCalendar(bool admin)
{
    // The stack goes on its holder before its first page: without a widget it would leave the page it
    // shows without a parent, and shown like that, it opens as a window of its own.
    auto *calendarHolder = new QWidget();
    m_calendar = new QStackedLayout(calendarHolder);
    // The order of the pages matters: render() selects them by index, 0 for the busy indicator and
    // 1 for the scrolling calendar.
    m_calendar->addWidget(centredBusyIndicator(QStringLiteral("scheduledWorkBusyIndicator")));
    auto *scroll = framelessScrollArea(nullptr, QStringLiteral("calendarScrollArea"));
    m_grid = new ScheduledWorkTimeGrid();
    m_grid->setInteractive(admin);
    scroll->setWidget(m_grid);
    m_calendar->addWidget(scroll);
    return calendarHolder;
}

void ScheduledWorkView::connectGrid()
{
    connect(m_grid, &ScheduledWorkTimeGrid::entryTapped, this, &ScheduledWorkView::tapEntry);
    // A free slot or a day heading starts a new shift only while planned shifts are shown; over
    // worked times the tap does nothing. A slot passes its start on, a day heading midnight of its
    // day.
    connect(m_grid, &ScheduledWorkTimeGrid::slotTapped, this, [this](const QDateTime &start) {
        if (m_bloc.state().display == ScheduledWorkDisplay::shifts)
            m_bloc.add(EditScheduledWork{std::nullopt, start});
    });
    connect(m_grid, &ScheduledWorkTimeGrid::dayHeaderTapped, this, [this](const QDate &day) {
        if (m_bloc.state().display == ScheduledWorkDisplay::shifts)
            m_bloc.add(EditScheduledWork{std::nullopt, QDateTime(day, QTime(0, 0))});
    });
    // `delta` is -1 or +1 and moves one day in the day view, seven days in the week view: from a
    // week starting 16.03.2026, +1 leads to 23.03.2026 and -1 to 09.03.2026. A day is merely
    // selected, while another week is loaded and therefore needs a user.
    connect(m_grid, &ScheduledWorkTimeGrid::pageRequested, this, [this](int delta) {
        const ScheduledWorkState &state = m_bloc.state();
        if (state.dayView) {
            m_bloc.add(SelectDay{QDateTime(state.selectedDay.addDays(delta), QTime(0, 0))});
        } else if (m_services.user) {
            const QDateTime first(state.start.date().addDays(7 * delta), QTime(0, 0));
            m_bloc.add(LoadScheduledWork{*m_services.user, weekStartOf(first), weekEndOf(first)});
        }
    });
    connect(m_grid, &ScheduledWorkTimeGrid::datesTapped, this, [this] { pickWeek(); });
}

// Attaches the approvals after construction and brings the button up to date at once. Meant to be
// called once per approvals bloc, as each call adds a connection.
void ScheduledWorkView::setApprovalsBloc(ApprovalsBloc *approvals)
{
    m_approvals = approvals;
    if (!approvals)
        return;
    // Starting from the present count keeps the update() at the end from taking earlier decisions
    // for new ones and reloading the week.
    m_seenReviewCount = approvals->state().vacationReviewCount;
    const auto update = [this] {
        if (!m_approvals)
            return;
        const ApprovalsState &state = m_approvals->state();
        if (m_approvalsButton) {
            const int open = state.openCount();
            m_approvalsButton->setLabel(open > 0 ? QStringLiteral("Anträge (%1 offen)").arg(open)
                                                 : QStringLiteral("Anträge"));
        }
        // Only a changed count reloads: if 3 was seen, further states with 3 just refresh the
        // label, and a 4 reloads once. The new count is noted before the event is added, so the
        // next state change does not reload again.
        if (state.vacationReviewCount != m_seenReviewCount) {
            m_seenReviewCount = state.vacationReviewCount;
            if (m_services.user)
                m_bloc.add(LoadScheduledWork{*m_services.user, std::nullopt, std::nullopt});
        }
    };
    connect(approvals, &BlocBase::stateChanged, this, update);
    update();
}

// `icon` is a ScheduledWorkIcon. It is kept on the button because a recoloured icon has to be made
// anew, and render() must then know which one.
QAbstractButton *ScheduledWorkView::optionButton(const QString &name, const QString &tooltip, int icon)
{
    auto *button = iconToolButton(kitIcon(scheduledWorkIconKind(icon), themeColors().muted), name, tooltip);
    button->setProperty("iconKind", icon);
    return button;
}

// Handles what is to happen once per state, a dialog or a failure notice, before the lasting part
// is drawn by render().
void ScheduledWorkView::onState()
{
    // A copy, not a reference: the event is still needed below after ConsumeUiEvent has been
    // added, whenever the bloc handles that. Consuming it before the dialog opens keeps later
    // states from opening it again.
    const ScheduledWorkState state = m_bloc.state();
    if (state.uiEvent)
        m_bloc.add(ConsumeUiEvent{});
    if (state.uiEvent) {
        if (const auto *shift = std::get_if<ShowEditScheduledWorkDialog>(state.uiEvent.get()))
            showEditScheduledWorkDialog(this, m_bloc, m_services, *shift);
        else if (const auto *vacation = std::get_if<ShowEditVacationDialog>(state.uiEvent.get()))
            showEditVacationDialog(this, m_bloc, m_services, vacation->vacation);
    }
    // Shown once per failure, not again for the toggles that follow it.
    const bool failed = state.status == ScheduledWorkStatus::error;
    // A notice appears when the error begins or its text changes. Error "A" is shown, a toggle
    // that leaves "A" in place is silent, and "B" is shown again. Any state without an error
    // resets this, so the same text counts as new next time.
    const bool newFailure = failed && (!m_wasError || state.message != m_shownMessage);
    m_wasError = failed;
    m_shownMessage = state.message;
    if (newFailure) {
        generateCustomFlushBar(this,
                               state.message.value_or(QStringLiteral("Es ist ein unbekannter Fehler aufgetreten")),
                               QStringLiteral("Fehler"), true)
            ->show();
    }
    render();
}

// Draws everything but the entries from the current state and can be called at any time after
// construction. Nothing is compared with what was shown before.
void ScheduledWorkView::render()
{
    const ScheduledWorkState &state = m_bloc.state();
    const bool admin = m_services.isAdmin();
    // The tooltip names what a click will do, the colour what is on now: in the day view the
    // button offers "Wochenansicht" and is drawn in the primary colour.
    const auto setOption = [](QAbstractButton *button, const QString &tooltip, bool active) {
        if (!button)
            return;
        button->setToolTip(tooltip);
        button->setIcon(kitIcon(scheduledWorkIconKind(button->property("iconKind").toInt()),
                                active ? themeColors().primary : themeColors().muted));
    };
    setOption(m_dayButton, state.dayView ? QStringLiteral("Wochenansicht") : QStringLiteral("Tagesansicht"),
              state.dayView);
    setOption(m_displayButton,
              state.display == ScheduledWorkDisplay::trackedTimes ? QStringLiteral("Geplante Schichten anzeigen")
                                                                  : QStringLiteral("Gearbeitete Zeiten anzeigen"),
              state.display == ScheduledWorkDisplay::trackedTimes);
    setOption(m_workersButton,
              state.editMode ? QStringLiteral("Verfügbare Mitarbeiter ausblenden")
                             : QStringLiteral("Verfügbare Mitarbeiter einblenden"),
              state.editMode);

    // Only loading hides the calendar; after an error the page stays visible under the notice.
    m_calendar->setCurrentIndex(state.status == ScheduledWorkStatus::loading ? 0 : 1);
    m_grid->setView(state.dayView ? state.selectedDay : state.start.date(), state.dayView);
    m_grid->setNow(m_services.now());

    const bool showPanel = admin && state.editMode;
    // The panel gets its data through its constructor only, so it is replaced on each render
    // rather than updated. deleteLater() leaves the old one alive until the event loop runs again,
    // hence it is taken out of the row first.
    if (m_panel) {
        m_bodyRow->removeWidget(m_panel);
        m_panel->deleteLater();
        m_panel = nullptr;
    }
    if (showPanel) {
        m_panel = new AvailableWorkersPanel(state.workers, state.scheduledWork, state.overview, state.branchNames,
                                            state.end, m_services.now());
        // Index 0 puts the panel to the left of the calendar, which keeps the stretch and so gives
        // up the width.
        m_bodyRow->insertWidget(0, m_panel);
    }
}

// Kept apart from render() because new entries make the grid compute its layout again.
void ScheduledWorkView::renderEntries()
{
    m_grid->setEntries(m_bloc.state().calendarEntries->entries());
}

// `index` points into the grid's own entries, so the entry is taken from there and not from the
// bloc's state. An index outside the list is ignored, as is a payload of another kind than the
// three below.
void ScheduledWorkView::tapEntry(int index)
{
    if (!m_services.isAdmin() || index < 0 || index >= m_grid->entries().size())
        return;
    // Copied out so that it does not hang on the grid's list, which the next setEntries()
    // replaces.
    const ScheduledWorkPayload payload = m_grid->entries()[index].payload;
    if (const auto *vacation = std::get_if<Vacation>(&payload))
        m_bloc.add(EditVacation{*vacation});
    else if (const auto *time = std::get_if<TrackedTime>(&payload))
        openTrackedTime(*time);
    else if (const auto *shift = std::get_if<ScheduledWork>(&payload))
        m_bloc.add(EditScheduledWork{*shift, std::nullopt});
}

// `time` is taken by value because it has to live in the coroutine's frame while the dialog is
// open. The caller drops the task; it has started by then and runs on by itself.
QCoro::Task<void> ScheduledWorkView::openTrackedTime(TrackedTime time)
{
    // Page and blocs can disappear while the dialog is open, so after the wait they are reached
    // through these guards and not through `this` or m_bloc.
    QPointer<ScheduledWorkView> self(this);
    QPointer<ScheduledWorkBloc> bloc(&m_bloc);
    // Has no parent, so closing the page does not delete it under the open dialog; the end of this
    // method closes and deletes it.
    auto *workTimes =
        new WorkTimesBloc(m_bloc.repository(), m_bloc.state().deductLegalBreaks, {}, {}, m_services.clock);
    QPointer<WorkTimesBloc> guardWorkTimes(workTimes);
    std::optional<TrackedTime> edited = time;
    co_await showEditTrackedTimeDialog(this, *workTimes, m_services, edited);
    // Closing the editor without a change leaves the count at 0 and saves the reload.
    if (guardWorkTimes && guardWorkTimes->state().changeCount > 0 && bloc) {
        bloc->add(ReloadScheduledWork{});
        if (self && self->m_approvals)
            self->m_approvals->add(LoadApprovals{});
    }
    if (guardWorkTimes) {
        guardWorkTimes->close();
        guardWorkTimes->deleteLater();
    }
}

QCoro::Task<void> ScheduledWorkView::pickWeek()
{
    QPointer<ScheduledWorkView> self(this);
    const ScheduledWorkState state = m_bloc.state();
    const QDate current = state.dayView ? state.selectedDay : state.start.date();
    const QDate first(2000, 1, 1);
    const QDate last(2100, 12, 31);
    // The picker must open on a day within its range, so a current date before 2000 becomes
    // 01.01.2000 and one after 2100 becomes 31.12.2100.
    const std::optional<QDate> picked =
        co_await m_services.pickers->pickDate(this, std::clamp(current, first, last), first, last);
    // Comes before any use of a member, as the page may be gone by now. No date means the picker
    // was left without a choice.
    if (!self || !picked)
        co_return;
    // The state is read again, since the view may have been switched during the wait. In the week
    // view any day stands for the week around it.
    if (self->m_bloc.state().dayView) {
        self->m_bloc.add(SelectDay{QDateTime(*picked, QTime(0, 0))});
    } else if (self->m_services.user) {
        const QDateTime day(*picked, QTime(0, 0));
        self->m_bloc.add(LoadScheduledWork{*self->m_services.user, weekStartOf(day), weekEndOf(day)});
    }
}

// The page owns both blocs. It needs the plan's bloc as a reference in its constructor, so that
// one is created without a parent and handed over afterwards.
QWidget *buildScheduledWorkPage(std::shared_ptr<ExpressApiRepository> api, ScheduledWorkServices services,
                                HomeBloc *home)
{
    auto repository = std::make_shared<ApiScheduledWorkRepository>(api);
    auto users = std::make_shared<ApiUserRepository>(api);
    auto branches = std::make_shared<ApiBranchRepository>(api);
    auto *bloc = new ScheduledWorkBloc(repository, users, branches, services.clock);
    // User and role are read out here because `services` is moved into the page below and must not
    // be used after that.
    const std::optional<User> user = services.user;
    const bool admin = services.isAdmin();
    auto *approvals = new ApprovalsBloc(branches, repository);
    auto *page = new ScheduledWorkView(*bloc, std::move(services), home);
    bloc->setParent(page);
    approvals->setParent(page);
    // QObject emits destroyed() before it deletes its children, so the blocs are still alive here
    // and are closed before they go.
    QObject::connect(page, &QObject::destroyed, bloc, [bloc] { bloc->close(); });
    QObject::connect(page, &QObject::destroyed, approvals, [approvals] { approvals->close(); });
    // Attached before the first load is requested, so the button follows the approvals from their
    // first change on.
    page->setApprovalsBloc(approvals);
    if (admin)
        approvals->add(LoadApprovals{});
    if (user)
        bloc->add(LoadScheduledWork{*user, std::nullopt, std::nullopt});
    bloc->add(LoadScheduledWorkWorkers{});
    return page;
}

} // namespace scheduled_work
