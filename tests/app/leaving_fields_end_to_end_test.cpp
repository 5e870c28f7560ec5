// Random keys and pointer on the real pages against the test backend: every kind of field with a list
// (an option field, a record picker) ends each visit showing exactly what it holds, and a save stores
// what the fields showed.
//
// MORVANTIS_FIELD_SEED replays one sequence of visits; MORVANTIS_FIELD_VISITS sets how many visits a
// seed makes.

#include <random>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>

#include "app_test_support.h"
#include "components/container_icon_button.h"
#include "components/custom_text_field.h"
#include "components/page_stack.h"
#include "components/unsaved_changes.h"
#include "features/customers/screens/add_customer_screen.h"
#include "features/invoices/blocs/add_invoice_bloc.h"
#include "features/invoices/dialogs/invoice_position_dialog.h"
#include "features/invoices/screens/add_invoice_screen.h"
#include "features/invoices/screens/invoices_screen.h"
#include "features/jobs/blocs/add_job_bloc.h"
#include "features/jobs/dialogs/third_party_dialog.h"
#include "features/jobs/screens/add_job_screen.h"
#include "navigation/entry_points.h"
#include "shell/home_screen.h"
#include "shell/home_side_bar.h"
#include "support/test_main.h"
#include "support/whole_program.h"

using namespace customers;
using namespace home;
using namespace invoices;
using namespace jobs;

using namespace Qt::StringLiterals;

namespace {

// One field the visits go to, and what its page holds for it.
struct Subject {
    // Names the field in failure messages and plays no part in the checks.
    QString name{};
    // Not owned; the page with the field has to outlive the visits.
    CustomTextField *field = nullptr;
    // Decides which rule check() applies: an option field may show nothing but its options, while
    // a record field may also keep a marked text that took no record.
    SuggestionInteraction::Holds holds = SuggestionInteraction::Holds::record;
    // An option field's options.
    QStringList options{};
    // The text of what the page holds (a record's or an option's); none: nothing.
    std::function<std::optional<QString>()> held{};
    // Beginnings of what the source offers, and texts it offers nothing for.
    QStringList words{};
};

// The suggestion rows `field` shows, top down.
QList<QWidget *> shownRows(const CustomTextField *field)
{
    QList<QWidget *> rows;
    for (QWidget *row : field->findChildren<QWidget *>(u"suggestionRow"_s)) {
        if (row->isVisible())
            rows << row;
    }
    // findChildren() returns the rows in object order. Sorting by y makes the position in the list
    // match the highlighted index that rowAt() is given.
    std::sort(rows.begin(), rows.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
    return rows;
}

// A visible list without a visible row counts as not shown, so callers may rely on at least one
// row being there.
bool listShown(const CustomTextField *field)
{
    auto *list = field->findChild<QWidget *>(u"suggestionList"_s);
    return list && list->isVisible() && !shownRows(field).isEmpty();
}

// The row `index` of the shown list: its kind ("record", "create", "none") and its text.
std::pair<QString, QString> rowAt(const CustomTextField *field, int index)
{
    const QList<QWidget *> rows = shownRows(field);
    // Without a highlight the index lies outside the rows, for example -1. The empty kind returned
    // then matches none of the kinds the callers ask for.
    if (index < 0 || index >= rows.size())
        return {};
    auto *text = rows.at(index)->findChild<QLabel *>(u"suggestionText"_s);
    // A tooltip, where there is one, is taken as the row's text in place of what the label
    // displays.
    const QString shown = !text ? QString() : text->toolTip().isEmpty() ? text->text() : text->toolTip();
    return {rows.at(index)->property("rowKind").toString(), shown};
}

// Visits fields with random keys and pointer moves, and checks each field once it is left.
class Visitor {
public:
    // `idle`: nothing is on its way to the backend or back, and the page holds what it was told.
    Visitor(quint32 seed, QList<Subject> subjects, CustomTextField *elsewhere, TestBackend &backend,
            std::function<bool()> idle)
        : m_random(seed)
        , m_seed(seed)
        , m_subjects(std::move(subjects))
        , m_elsewhere(elsewhere)
        , m_backend(backend)
        , m_idle(std::move(idle))
    {
    }

    // One visit: into a field, a few random steps, out again; false (with `failure`) when the field
    // ends showing what it does not hold.
    bool visit()
    {
        // Draws the field from all subjects, so the visits of one seed mix the fields of a page
        // and also return to ones that already hold something.
        Subject &subject = m_subjects[pick(int(m_subjects.size()))];
        CustomTextField *field = subject.field;
        // The log and both flags describe a single visit. A failure message therefore lists only
        // the steps since the field was entered.
        m_log.clear();
        m_edited = false;
        m_escaped = false;
        // Qt gives keyboard focus only within the active window, and a dialog may have been opened
        // since the last visit.
        QApplication::setActiveWindow(field->window());
        reveal(field);
        // Half of the visits enter by mouse and half by keyboard focus, as a field can treat the
        // two differently.
        if (chance(2)) {
            note(u"click into"_s);
            QTest::mouseClick(field->inputWidget(), Qt::LeftButton, {}, QPoint(20, field->inputWidget()->height() / 2));
        } else {
            note(u"tab into"_s);
            field->focusInput(Qt::TabFocusReason);
        }
        if (!QTest::qWaitFor([&] { return field->inputHasFocus(); }, 2000))
            return fail(subject, u"the field took no focus"_s);
        // Taken after entering and before the first step, as the basis for the rule that merely
        // passing through changes nothing.
        const std::optional<QString> heldBefore = subject.held();
        const QString shownBefore = field->text();
        // touched: the text was edited or an arrow key moved the highlight. enterSince: Enter,
        // Escape or a click on a row came after the last edit. chose: the same, but kept for the
        // whole visit.
        bool touched = false;
        bool enterSince = false;
        bool chose = false;
        const int steps = 1 + pick(7);
        for (int i = 0; i < steps; ++i) {
            step(subject, touched, enterSince);
            // An edit clears enterSince, so it is collected after each step. With Enter followed
            // by typing, enterSince ends false while chose stays true.
            chose = chose || enterSince;
        }
        // What the field shows as taken when the key comes.
        const bool checkTaken = touched && !enterSince && listShown(field) && !field->choosing();
        // The highlighted row and the text are read before the field is left, because leaving
        // closes the list and may replace the text.
        const int highlighted = field->highlightedIndex();
        const auto [kind, rowText] = rowAt(field, highlighted);
        const QString typedAtLeave = field->text();
        const bool escaped = m_escaped;
        // 0 leaves with Tab, 1 with Shift+Tab and 2 with a click into the field that belongs to no
        // subject.
        const int way = pick(3);
        if (way == 0) {
            note(u"Tab"_s);
            QTest::keyClick(field->inputWidget(), Qt::Key_Tab);
        } else if (way == 1) {
            note(u"Shift+Tab"_s);
            QTest::keyClick(field->inputWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        } else {
            note(u"click elsewhere"_s);
            // The other field may be scrolled out of view, where a click could not reach it.
            reveal(m_elsewhere);
            QTest::mouseMove(m_elsewhere->inputWidget(), QPoint(20, 8));
            QTest::mouseClick(m_elsewhere->inputWidget(), Qt::LeftButton, {}, QPoint(20, 8));
        }
        // Wait for the focus to go first: a field that is still being edited could look settled to
        // the next check.
        if (!QTest::qWaitFor([&] { return !field->inputHasFocus(); }, 2000))
            return fail(subject, u"the field kept the focus"_s);
        // Leaving may have to wait for an answer still on its way. Answers are held back by at
        // most 599 ms, so five seconds are ample.
        if (!QTest::qWaitFor([&] { return !field->choosing() && m_idle(); }, 5000))
            return fail(subject, u"the answer after leaving never decided"_s);
        // The page takes what the field reported within the turn; let queued work run.
        QTest::qWait(0);
        // Runs what the answer has queued, so that the page's state and the field are compared
        // after both have been updated.
        QCoreApplication::processEvents();
        // After Escape the field may end empty or with the typed text, where case and outer spaces
        // do not matter. Having typed "Gal", ending with "gal" passes, but ending with a longer
        // device name fails.
        if (escaped && !field->text().isEmpty() &&
            field->text().trimmed().compare(typedAtLeave.trimmed(), Qt::CaseInsensitive) != 0)
            return fail(subject, u"left after Escape with \"%1\", took \"%2\""_s.arg(typedAtLeave, field->text()));
        // Pauses, a hovering pointer and arriving answers do not count as touching. A visit with
        // nothing else must leave both the text and the held value as they were.
        if (!touched && !chose && (subject.held() != heldBefore || field->text() != shownBefore))
            return fail(subject, u"passed through untouched, now shows \"%1\""_s.arg(field->text()));
        // The highlighted row is expected only after Tab or Shift+Tab. For a click elsewhere, just
        // the agreement between text and held value is checked.
        return check(subject, checkTaken && way != 2 ? std::optional(std::pair(kind, rowText)) : std::nullopt);
    }

    QString failure() const { return m_failure; }

private:
    // Returns 0 to n - 1, so n must be at least 1; lists and words that are picked from must not
    // be empty. How the distribution maps the generator's numbers is left to the standard library,
    // so a seed repeats its sequence only with the same library.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    // True once in oneIn calls on average: chance(4) holds for a quarter of them.
    bool chance(int oneIn) { return pick(oneIn) == 0; }
    void note(const QString &what) { m_log << what; }

    void reveal(CustomTextField *field)
    {
        // Goes on to the topmost parent instead of stopping at the first scroll area, so a field
        // inside nested areas is brought into view in each of them. The vertical margin of 200
        // keeps space around the field.
        for (QWidget *parent = field->parentWidget(); parent; parent = parent->parentWidget()) {
            if (auto *area = qobject_cast<QScrollArea *>(parent))
                area->ensureWidgetVisible(field, 20, 200);
        }
    }

    // Performs one random action and then works out what it means for leaving. touched and
    // enterSince belong to the visit and build up over its steps, while m_edited always describes
    // the latest step.
    void step(Subject &subject, bool &touched, bool &enterSince)
    {
        CustomTextField *field = subject.field;
        QWidget *input = field->inputWidget();
        // The text and the highlight from before the action show afterwards whether it had an
        // effect; a Backspace in an empty field, for instance, is no edit.
        const QString before = field->text();
        const int highlightBefore = field->highlightedIndex();
        // Typing, the pointer over the list and pauses (the answer comes) more often than the rest.
        static constexpr int weights[] = {0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 8, 8, 9, 10, 11, 11};
        // Of the 17 entries, four type, four move onto a row and two pause; each of the seven
        // other actions has one.
        const int kind = weights[pick(int(std::size(weights)))];
        // Kinds 0 to 3 are the ones that can edit the text: typing, erasing and pasting. A text
        // changed by Enter or a row click is a choice and not an edit.
        const bool editing = kind <= 3;
        switch (kind) {
        case 0:
        case 1: {
            const QString word = subject.words.at(pick(int(subject.words.size())));
            // Takes between one letter and the whole word, so "Koch" becomes "K", "Ko", "Koc" or
            // "Koch".
            const QString piece = word.left(1 + pick(int(word.size())));
            // One answer in four is held back by 200 to 599 ms. It can then arrive after later
            // steps or even after the field was left, which is where a field could take the wrong
            // text.
            if (chance(4)) {
                // The next answer comes late.
                m_backend.delayRoute("GET", u"*"_s, std::chrono::milliseconds(200 + pick(400)), 1);
                note(u"(slow answer)"_s);
            }
            note(u"type "_s + piece);
            QTest::keyClicks(input, piece);
            break;
        }
        case 2:
            note(u"erase"_s);
            QTest::keyClick(input, Qt::Key_Backspace);
            break;
        case 3: {
            const QString word = subject.words.at(pick(int(subject.words.size())));
            note(u"paste "_s + word);
            QApplication::clipboard()->setText(word);
            // Selecting all first makes the paste replace the text, whereas typing adds to it at
            // the cursor.
            QTest::keyClick(input, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(input, Qt::Key_V, Qt::ControlModifier);
            break;
        }
        case 4:
            note(u"Down"_s);
            QTest::keyClick(input, Qt::Key_Down);
            break;
        case 5:
            note(u"Up"_s);
            QTest::keyClick(input, Qt::Key_Up);
            break;
        case 6:
            // Enter on the create row opens the page that creates the record: another test's matter.
            if (listShown(field) && rowAt(field, field->highlightedIndex()).first == u"create"_s)
                break;
            note(u"Enter"_s);
            QTest::keyClick(input, Qt::Key_Return);
            // Enter settles the choice, so leaving is no longer expected to take the highlighted
            // row. That holds until the next edit.
            enterSince = true;
            break;
        case 7:
            // Only while Escape is the field's (its list open or its search on the way): another would go
            // to the page.
            if (listShown(field) || m_edited) {
                note(u"Escape"_s);
                QTest::keyClick(input, Qt::Key_Escape);
                enterSince = true;
                // From here on, leaving must not replace the text by a suggestion; visit() checks
                // this unless a later edit lifts it.
                m_escaped = true;
            }
            break;
        case 8:
        case 9: {
            const QList<QWidget *> rows = shownRows(field);
            // Without rows the step does nothing and is not logged.
            if (rows.isEmpty())
                break;
            const int row = pick(int(rows.size()));
            note(u"pointer onto row "_s + QString::number(row));
            // Hovering can move the highlight without the user deciding anything, so it sets
            // neither touched nor enterSince.
            QTest::mouseMove(rows.at(row), QPoint(30, rows.at(row)->height() / 2));
            // One visit to a row in three also clicks it. A create row is only hovered, for the
            // same reason that Enter is held back there.
            if (chance(3) && rows.at(row)->property("rowKind").toString() != u"create"_s) {
                note(u"press there"_s);
                QTest::mouseClick(rows.at(row), Qt::LeftButton, {}, QPoint(30, rows.at(row)->height() / 2));
                enterSince = true;
            }
            break;
        }
        case 10:
            note(u"pointer away"_s);
            // Moves the pointer back over the input, to an x between 10 and 49, and so off the
            // list.
            QTest::mouseMove(input, QPoint(10 + pick(40), 6));
            break;
        case 11:
            note(u"pause"_s);
            // Long enough for a prompt answer to open the list, while an answer that was held back
            // may still be on its way.
            QTest::qWait(300);
            break;
        }
        // Without the focus, the keys of the remaining steps would miss the field and the visit
        // could not be seen to leave it.
        if (!field->inputHasFocus()) {
            // A choice moved the focus on; the visit goes on in the field.
            field->focusInput(Qt::TabFocusReason);
            enterSince = true;
        }
        // Only an edit that really changed the text counts. The next step reads this to tell
        // whether Escape still belongs to the field, because its search may be running before a
        // list is shown.
        m_edited = editing && field->text() != before;
        // A new text starts a new search, and with it the field may take a suggestion again on
        // leaving.
        if (m_edited)
            m_escaped = false;
        // Example: typing "Ko", pressing Enter and typing "W" ends with touched true and
        // enterSince false, so the highlighted row counts again on leaving.
        if (m_edited) {
            // Typed anew: what came before is no longer what leaving decides on.
            touched = true;
            enterSince = false;
        } else if ((kind == 4 || kind == 5) && field->highlightedIndex() != highlightBefore && !enterSince) {
            // An arrow key that moved the highlight: an answer or the pointer moving it touches nothing.
            touched = true;
        }
    }

    // Compares the text with what the page holds and then, if a row was highlighted on leaving,
    // with that row. `taken` is empty when no row has to be taken.
    bool check(const Subject &subject, std::optional<std::pair<QString, QString>> taken)
    {
        CustomTextField *field = subject.field;
        const QString shown = field->text();
        const std::optional<QString> held = subject.held();
        if (subject.holds == SuggestionInteraction::Holds::option) {
            // An empty option field is allowed; any other text must equal one of the options
            // exactly, including case.
            if (!shown.isEmpty() && !subject.options.contains(shown))
                return fail(subject, u"shows \"%1\", none of its options"_s.arg(shown));
            // Holding nothing and showing nothing agree, so a missing value is compared as an
            // empty text.
            if (held.value_or(QString()) != shown)
                return fail(subject, u"shows \"%1\" and holds \"%2\""_s.arg(shown, held.value_or(u"<nichts>"_s)));
        } else if (held) {
            // A held record must be shown with its full text and without the mark for a text that
            // took no record.
            if (*held != shown || field->unchosen())
                return fail(subject, u"shows \"%1\" and holds \"%2\""_s.arg(shown, *held));
        } else if (!shown.trimmed().isEmpty()) {
            // A text that took no record stays, marked as such.
            if (!field->unchosen() || field->errorText().isEmpty())
                return fail(subject, u"shows \"%1\" unmarked and holds nothing"_s.arg(shown));
        }
        if (taken) {
            const auto &[kind, text] = *taken;
            // A record row must have put its text into the field and a "none" row must have
            // emptied it. With "Neuwertig" highlighted, typing "Neu" and pressing Tab has to show
            // "Neuwertig". An empty kind expects what is shown and so passes.
            const QString expected = kind == u"record"_s ? text : kind == u"none"_s ? QString() : shown;
            if (kind != u"create"_s && shown != expected)
                return fail(subject, u"left with \"%1\" highlighted, shows \"%2\""_s.arg(expected, shown));
        }
        return true;
    }

    // Always returns false, so a caller can record the message and leave in one statement. A
    // message reads like "seed 11, Kunde: the field took no focus after tab into".
    bool fail(const Subject &subject, const QString &what)
    {
        m_failure = u"seed %1, %2: %3 after %4"_s.arg(QString::number(m_seed), subject.name, what, m_log.join(u", "_s));
        return false;
    }

    // The single source of chance for the visits. An additional draw anywhere shifts all later
    // ones, so a seed then stands for another sequence.
    std::mt19937 m_random;
    // Kept for the failure message, from which the run can be repeated through
    // MORVANTIS_FIELD_SEED.
    quint32 m_seed;
    QList<Subject> m_subjects;
    // The field clicked to leave a subject. It must not be a subject itself, or a visit could
    // leave a field by clicking into it.
    CustomTextField *m_elsewhere;
    // Not owned; used to hold back answers, so the backend has to outlive the visitor.
    TestBackend &m_backend;
    std::function<bool()> m_idle;
    // The steps of the current visit in order, joined into the failure message.
    QStringList m_log;
    // The last step changed the text: its search is on the way.
    bool m_edited = false;
    // Escape closed the list since the text last changed: leaving takes no guess.
    bool m_escaped = false;
    // Set by fail() only, so it means something only after visit() has returned false.
    QString m_failure;
};

int visitsPerSeed(int fallback)
{
    // The value is 0 when the variable is unset or not a number. Zero and negative values
    // therefore all lead to the fallback.
    const int given = qEnvironmentVariableIntValue("MORVANTIS_FIELD_VISITS");
    return given > 0 ? given : fallback;
}

void seedRows(const QList<quint32> &seeds)
{
    QTest::addColumn<quint32>("seed");
    // A given seed replaces the whole list, so every test that takes its rows from here runs just
    // once, with that seed.
    if (qEnvironmentVariableIsSet("MORVANTIS_FIELD_SEED")) {
        QTest::newRow("given seed") << quint32(qEnvironmentVariableIntValue("MORVANTIS_FIELD_SEED"));
        return;
    }
    for (quint32 seed : seeds)
        QTest::addRow("seed %u", seed) << seed;
}

} // namespace

// Opens the real editors and dialogs with the demo data and lets a Visitor loose on their fields.
// A randomized test describes its fields as subjects, names one further field to click into and
// says when the page is at rest; then it repeats visit() and reports the first failure. The two
// tests without seeds follow fixed steps and check when a page regards itself as changed. The
// opening helpers return null when a page does not appear, and the tests verify that before going
// on. QObject has to stay the first base class, as moc requires.
class LeavingFieldsEndToEndTest : public QObject, DemoProgramTest {
    Q_OBJECT

    AddJobScreen *jobEditor() { return harness().view().findChild<AddJobScreen *>(); }

    // Signs in, clicks the side bar entry with this text and waits until a widget with the given
    // object name exists, which shows that the page has been built. Null means that the sign-in
    // failed or the page did not come.
    HomeScreen *openPage(const QString &button, const char *addButton = "addButton")
    {
        HomeScreen *home = signInToDemo(false, {1400, 900});
        if (!home)
            return nullptr;
        for (SideBarButton *side : home->sideBar()->buttons()) {
            if (side->text() == button)
                QTest::mouseClick(side, Qt::LeftButton);
        }
        const bool ready =
            QTest::qWaitFor([&] { return home->findChild<QWidget *>(QString::fromLatin1(addButton)) != nullptr; });
        return ready ? home : nullptr;
    }

    // The shop's own fields all share one object name, so only the label tells them apart.
    CustomTextField *extraField(QWidget *page, const QString &label)
    {
        for (CustomTextField *field : page->findChildren<CustomTextField *>(u"extraField"_s)) {
            if (field->options().label == label)
                return field;
        }
        return nullptr;
    }

    // Builds the `held` function for any record of the job from a pointer to the state's member,
    // so the four pickers need no code of their own.
    template <typename Record>
    static std::function<std::optional<QString>()> heldRecord(AddJobBloc *bloc,
                                                              std::optional<Record> AddJobState::*member)
    {
        // The state is read at each call and not when the function is made, because every visit
        // can change it. The bloc is captured as a pointer and has to outlive the function.
        return [bloc, member]() -> std::optional<QString> {
            const std::optional<Record> &record = bloc->state().*member;
            return record ? std::optional(record->toString()) : std::nullopt;
        };
    }

    // A new job in the editor, ready to be filled.
    AddJobScreen *openNewJob()
    {
        HomeScreen *home = openPage(u"Aufträge"_s);
        if (!home)
            return nullptr;
        QTest::mouseClick(home->findChild<QWidget *>(u"addButton"_s), Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return jobEditor() && jobEditor()->isVisible(); }))
            return nullptr;
        AddJobScreen *editor = jobEditor();
        // The editor is visible before its data is there. Visits that began earlier would work on
        // a form that is still being filled.
        const bool loaded =
            QTest::qWaitFor([&] { return editor->bloc()->state().status == AddJobStatus::loaded; }, 10000);
        return loaded ? editor : nullptr;
    }

    // The saved job `number` in the editor, as the job list opens it, once it is loaded.
    AddJobScreen *openSavedJob(const QString &number)
    {
        HomeScreen *home = openPage(u"Aufträge"_s);
        if (!home)
            return nullptr;
        QWidget *from = home->findChild<QWidget *>(u"addButton"_s);
        // Starts the route without waiting for its result, which the empty callback drops; the
        // wait below watches for the editor instead. The button is passed as the widget the route
        // starts from and as the context of the callback.
        QCoro::connect(entryPoints().routeToJob(from, JobRouteRequest{.jobNumber = number}), from, [] {});
        if (!QTest::qWaitFor([&] { return jobEditor() && jobEditor()->isVisible(); }))
            return nullptr;
        AddJobScreen *editor = jobEditor();
        // Requires the job as well as the status, so that an editor that has no job yet is not
        // taken for the opened one.
        const bool loaded = QTest::qWaitFor(
            [&] { return editor->bloc()->state().job && editor->bloc()->state().status == AddJobStatus::loaded; },
            10000);
        QApplication::setActiveWindow(editor->window());
        return loaded ? editor : nullptr;
    }

    // "Lieferschein erstellen" opened from the saved job's "Gerät einsenden".
    ThirdPartyDialog *openDeliveryNote(AddJobScreen *editor)
    {
        QWidget *action = nullptr;
        // The button is looked up anew on each try and must also be visible, since a click on a
        // hidden one would open nothing.
        if (!QTest::qWaitFor([&] {
                return (action = editor->findChild<QWidget *>(u"thirdPartyActionButton"_s)) && action->isVisible();
            }))
            return nullptr;
        QTest::mouseClick(action, Qt::LeftButton);
        ThirdPartyDialog *dialog = nullptr;
        if (!QTest::qWaitFor([&] { return (dialog = wholeprogram::openDialogBody<ThirdPartyDialog>()) != nullptr; }))
            return nullptr;
        QApplication::setActiveWindow(dialog->window());
        // The keys of the tests reach the dialog's fields only when its window is the active one.
        return QTest::qWaitForWindowActive(dialog->window()) ? dialog : nullptr;
    }

    AddInvoiceScreen *openNewInvoice()
    {
        HomeScreen *home = signInToDemo(false, {1400, 900});
        if (!home)
            return nullptr;
        for (SideBarButton *button : home->sideBar()->buttons()) {
            // Finds the entry by the page it leads to, so the visible text of the button does not
            // matter here.
            if (button->entry().page == HomeStatus::invoices)
                QTest::mouseClick(button, Qt::LeftButton);
        }
        InvoicesScreen *list = nullptr;
        if (!QTest::qWaitFor([&] {
                // The cast gives null for as long as another page is current, and the wait goes on
                // until the list and its add button are both there.
                return (list = qobject_cast<InvoicesScreen *>(home->currentPage())) &&
                       list->findChild<ContainerIconButton *>(u"addButton"_s);
            }))
            return nullptr;
        QTest::mouseClick(list->findChild<ContainerIconButton *>(u"addButton"_s), Qt::LeftButton);
        AddInvoiceScreen *editor = nullptr;
        const bool loaded = QTest::qWaitFor([&] {
            // The editor lies above the list on the page stack, so it is the stack's top page once
            // it has opened.
            return (editor = qobject_cast<AddInvoiceScreen *>(PageStack::of(list)->top())) &&
                   editor->bloc().state().status == AddInvoiceStatus::loaded;
        });
        return loaded ? editor : nullptr;
    }

private Q_SLOTS:
    void init() { setUpDemo(); }
    void cleanup() { tearDownDemo(); }

    // The job editor's pickers (Kunde, Gerät, Zustand, Lagerfach) and the shop's own choice field
    // "Rückgabe": after every visit each shows exactly what the job holds, and the saved job carries what
    // they showed.
    void aJobsFieldsHoldWhatTheyShow_data() { seedRows({11, 12, 13}); }
    // Runs in two stages. The random visits come first and leave the fields in any permitted
    // state; then the form is completed as far as needed, saved, and the sent job compared with
    // the texts on screen.
    void aJobsFieldsHoldWhatTheyShow()
    {
        QFETCH(quint32, seed);
        AddJobScreen *editor = openNewJob();
        QVERIFY(editor);
        AddJobBloc *bloc = editor->bloc();
        const auto field = [&](const QString &name) {
            return editor->findChild<CustomTextField *>(name);
        };
        // Looked up before the visits begin, because the subject below keeps the pointer for both
        // its field and its held value.
        CustomTextField *returnWay = extraField(editor, u"Rückgabe"_s);
        QVERIFY(returnWay);
        const QList<Subject> subjects{{.name = u"Kunde"_s,
                                       .field = field(u"customerField"_s),
                                       .held = heldRecord(bloc, &AddJobState::customer),
                                       .words = {u"Koch"_s, u"Wol"_s, u"10001"_s, u"zzq"_s}},
                                      {.name = u"Gerät"_s,
                                       .field = field(u"deviceField"_s),
                                       .held = heldRecord(bloc, &AddJobState::device),
                                       .words = {u"iPhone 13"_s, u"Gal"_s, u"zzq"_s}},
                                      {.name = u"Zustand"_s,
                                       .field = field(u"conditionField"_s),
                                       .held = heldRecord(bloc, &AddJobState::condition),
                                       .words = {u"Gebrauchsspuren"_s, u"Neuwertig"_s, u"Stark"_s, u"zzq"_s, u"e"_s}},
                                      {.name = u"Lagerfach"_s,
                                       .field = field(u"storageField"_s),
                                       .held = heldRecord(bloc, &AddJobState::storagePlace),
                                       .words = {u"A1"_s, u"A2"_s, u"B1"_s, u"zzq"_s}},
                                      {.name = u"Rückgabe"_s,
                                       .field = returnWay,
                                       .holds = SuggestionInteraction::Holds::option,
                                       .options = {u"Abholung"_s, u"Versand"_s},
                                       .held = [returnWay]() -> std::optional<QString> {
                                           // There is no member for this field in the job's state
                                           // to point to, so the field's own selected value is
                                           // compared with its text.
                                           const std::optional<SuggestionItem> chosen = returnWay->selectedValue();
                                           return chosen ? std::optional(chosen->text) : std::nullopt;
                                       },
                                       .words = {u"Abholung"_s, u"Versand"_s, u"v"_s, u"Bote"_s}}};
        // The visitor uses these pointers without checking them, so a missing field is reported
        // here by name.
        for (const Subject &subject : subjects)
            QVERIFY2(subject.field, qPrintable(subject.name));
        // The serial number field is the place to click to, as it offers no list of its own among
        // the subjects. The page counts as at rest only when the network is quiet and the bloc is
        // back in its loaded state.
        Visitor visitor(seed, subjects, field(u"serialField"_s), harness().backend(),
                        [&] { return harness().networkIdle() && bloc->state().status == AddJobStatus::loaded; });
        const int visits = visitsPerSeed(40);
        for (int i = 0; i < visits; ++i)
            QVERIFY2(visitor.visit(), qPrintable(visitor.failure()));

        // Saved: the job carries what the fields show. A text that took no record is refused first.
        auto *condition = field(u"conditionField"_s);
        auto *save = editor->findChild<QWidget *>(u"topSaveButton"_s);
        for (CustomTextField *picker :
             {field(u"customerField"_s), field(u"deviceField"_s), condition, field(u"storageField"_s)}) {
            // Only a picker left with a text that took no record has to be dealt with; an empty or
            // filled one can be saved as it is.
            if (!picker->unchosen())
                continue;
            QTest::mouseClick(save, Qt::LeftButton);
            QTRY_COMPARE(picker->errorText(), picker->errorText());
            QVERIFY(!picker->errorText().isEmpty());
            // The refused save must leave the editor in the loaded state, so that the user can go
            // on editing.
            QCOMPARE(bloc->state().status, AddJobStatus::loaded);
            picker->focusInput();
            // Empties the picker as a user would and leaves it with Tab, since the mark is
            // expected to go once the field has been left empty.
            QTest::keyClick(picker->inputWidget(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(picker->inputWidget(), Qt::Key_Backspace);
            QTest::keyClick(picker->inputWidget(), Qt::Key_Tab);
            QTRY_VERIFY(!picker->unchosen());
        }
        // The visits may have ended without a customer or a device. Both are chosen only if
        // missing, so whatever the visits picked is what gets saved.
        if (!bloc->state().customer)
            QVERIFY(pickFirstMatch(field(u"customerField"_s), u"Koch"_s,
                                   [&] { return bloc->state().customer.has_value(); }));
        if (!bloc->state().device)
            QVERIFY(pickFirstMatch(field(u"deviceField"_s), u"iPhone 13"_s,
                                   [&] { return bloc->state().device.has_value(); }));
        auto *serial = field(u"serialField"_s);
        serial->focusInput();
        // The visits only clicked into this field and never typed there, so the number is its
        // whole content.
        QTest::keyClicks(serial->inputWidget(), u"356712110999999"_s);
        QVERIFY(pickFirstMatch(field(u"errorsField"_s), u"Display"_s, [&] { return !bloc->state().errors.isEmpty(); }));
        // Read after the last repair and before saving, so these are the texts the user saw when
        // pressing the button.
        const QString conditionShown = condition->text();
        const QString storageShown = field(u"storageField"_s)->text();
        const QString returnShown = returnWay->text();
        QTest::mouseClick(save, Qt::LeftButton);
        // Saving first leads to the signature; the request is awaited only after that has been
        // skipped.
        QTRY_COMPARE_WITH_TIMEOUT(bloc->state().status, AddJobStatus::awaitingSignature, 10000);
        QWidget *skip = editor->findChild<QWidget *>(u"skipSignatureButton"_s);
        QTRY_VERIFY(skip->isVisible());
        QTest::mouseClick(skip, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(harness().backend().requests("POST", u"/jobs"_s).size(), 1, 10000);
        const Json sent = harness().backend().requests("POST", u"/jobs"_s).first().json();
        // Gives an empty text for a record that is absent or null, which matches the empty text of
        // a field that holds nothing.
        const auto nameOf = [](const Json &record) {
            return record.is_object() ? QString::fromStdString(record.value("name", std::string())) : QString();
        };
        QCOMPARE(nameOf(sent.value("condition", Json())), conditionShown);
        QCOMPARE(nameOf(sent.value("storage", Json())), storageShown);
        QString returnSent;
        // Takes the last text value among the extra fields without looking at which field it
        // belongs to.
        for (const Json &value : sent.value("job_extra_fields", Json::array())) {
            if (value.value("value", Json()).is_string())
                returnSent = QString::fromStdString(value["value"].get<std::string>());
        }
        // With a choice on screen, exactly that must have been sent. With an empty field, a text
        // found by the loop may belong to another extra field, so it only must not name one of the
        // two options.
        QVERIFY2(returnSent == returnShown || (returnShown.isEmpty() && !returnSent.contains(u"Versand"_s) &&
                                               !returnSent.contains(u"Abholung"_s)),
                 qPrintable(returnSent + u" / "_s + returnShown));
    }

    // The invoice's "Kunde" holds a customer or nothing and shows it, or marks a text that took none,
    // after every visit.
    void anInvoicesCustomerHoldsWhatItShows_data() { seedRows({31, 32}); }
    // A single subject suffices here: each visit goes to the customer field and each click to
    // leave goes to the header field.
    void anInvoicesCustomerHoldsWhatItShows()
    {
        QFETCH(quint32, seed);
        AddInvoiceScreen *editor = openNewInvoice();
        QVERIFY(editor);
        QApplication::setActiveWindow(editor->window());
        auto *customer = editor->findChild<CustomTextField *>(u"customerField"_s);
        auto *header = editor->findChild<CustomTextField *>(u"headerField"_s);
        QVERIFY(customer && header);
        const QList<Subject> subjects{{.name = u"Kunde"_s,
                                       .field = customer,
                                       .held = [editor]() -> std::optional<QString> {
                                           // Read from the editor's bloc at every check, because
                                           // the customer is replaced or removed as the visits go
                                           // on.
                                           const std::optional<Customer> &held = editor->bloc().state().customer;
                                           return held ? std::optional(held->toString()) : std::nullopt;
                                       },
                                       .words = {u"Koch"_s, u"Wol"_s, u"10001"_s, u"zzq"_s}}};
        Visitor visitor(seed, subjects, header, harness().backend(), [&] { return harness().networkIdle(); });
        const int visits = visitsPerSeed(40);
        for (int i = 0; i < visits; ++i)
            QVERIFY2(visitor.visit(), qPrintable(visitor.failure()));
    }

    // "Lieferschein erstellen": "Werkstatt" holds a stored workshop or nothing, and a text that names
    // none stays, marked; "Aufgabe" holds one of its tasks or nothing and never reads a text that is
    // none. After every visit each shows what the dialog holds.
    void theDeliveryNotesChoosersHoldWhatTheyShow_data() { seedRows({41, 42}); }
    // Opens the dialog directly on a new job's bloc and not through the job's button, so no saved
    // job is needed.
    void theDeliveryNotesChoosersHoldWhatTheyShow()
    {
        QFETCH(quint32, seed);
        AddJobScreen *editor = openNewJob();
        QVERIFY(editor);
        // Declared after the editor was opened and destroyed when the test function ends, before
        // cleanup() takes down the program whose bloc it uses.
        auto dialog = std::make_unique<ThirdPartyDialog>(editor->bloc());
        dialog->resize(700, 900);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        // The subjects' functions capture this plain pointer; ownership stays with the unique_ptr
        // above.
        ThirdPartyDialog *note = dialog.get();
        auto *workshop = note->findChild<CustomTextField *>(u"workshopField"_s);
        auto *task = note->findChild<CustomTextField *>(u"taskField"_s);
        auto *details = note->findChild<CustomTextField *>(u"detailsField"_s);
        QVERIFY(workshop && task && details);
        const QList<Subject> subjects{{.name = u"Werkstatt"_s,
                                       .field = workshop,
                                       .held = [note]() -> std::optional<QString> {
                                           // Two separate answers of the dialog are compared with
                                           // the two fields: the chosen target for the workshop
                                           // and the chosen task below.
                                           const std::optional<DeliveryTarget> chosen = note->chosenTarget();
                                           return chosen ? std::optional(chosen->toString()) : std::nullopt;
                                       },
                                       .words = {u"Platinen"_s, u"Mik"_s, u"Jana"_s, u"zzq"_s}},
                                      {.name = u"Aufgabe"_s,
                                       .field = task,
                                       .holds = SuggestionInteraction::Holds::option,
                                       .options = {u"Reparatur"_s, u"Diagnose / Kostenschätzung"_s, u"Begutachtung"_s},
                                       .held = [note]() -> std::optional<QString> {
                                           // The dialog reports no task as an empty text, which is
                                           // turned into "nothing" for the comparison.
                                           return note->chosenTask().isEmpty() ? std::nullopt
                                                                               : std::optional(note->chosenTask());
                                       },
                                       .words = {u"Reparatur"_s, u"Begut"_s, u"kosten"_s, u"a"_s, u"zzq"_s}}};
        Visitor visitor(seed, subjects, details, harness().backend(), [&] { return harness().networkIdle(); });
        const int visits = visitsPerSeed(20);
        for (int i = 0; i < visits; ++i) {
            QVERIFY2(visitor.visit(), qPrintable(visitor.failure()));
            // The task's message names what the field shows: never "empty" under a text.
            const QString message = task->errorText();
            QVERIFY2(task->text().trimmed().isEmpty() || !message.contains(u"leer"_s),
                     qPrintable(task->text() + u": "_s + message));
        }
    }

    // The invoice position's "Produkt" holds a part or nothing, and a text that names none stays,
    // marked, after every visit.
    void aPositionsProductHoldsWhatItShows_data() { seedRows({51, 52}); }
    // The position dialog needs an invoice editor beneath it, so the test opens a new invoice
    // first and adds a position from there.
    void aPositionsProductHoldsWhatItShows()
    {
        QFETCH(quint32, seed);
        AddInvoiceScreen *editor = openNewInvoice();
        QVERIFY(editor);
        editor->findChild<QAbstractButton *>(u"addPositionButton"_s)->click();
        QWidget *position = nullptr;
        // The dialog's frame is a window of its own and is looked up by name; the fields and the
        // dialog's body are then searched inside it.
        QTRY_VERIFY((position = wholeprogram::openFrame(u"invoicePositionDialog"_s)));
        QApplication::setActiveWindow(position);
        auto *product = position->findChild<CustomTextField *>(u"productField"_s);
        auto *name = position->findChild<CustomTextField *>(u"positionNameField"_s);
        auto *body = position->findChild<InvoicePositionDialog *>();
        QVERIFY(product && name && body);
        const QList<Subject> subjects{{.name = u"Produkt"_s,
                                       .field = product,
                                       .held = [body]() -> std::optional<QString> {
                                           // The body is asked for its product, so a text that
                                           // only looks like a part in the field is not enough.
                                           const std::optional<Part> &chosen = body->selectedProduct();
                                           return chosen ? std::optional(chosen->toString()) : std::nullopt;
                                       },
                                       .words = {u"Display"_s, u"USB"_s, u"DIS-APP"_s, u"zzq"_s}}};
        Visitor visitor(seed, subjects, name, harness().backend(), [&] { return harness().networkIdle(); });
        const int visits = visitsPerSeed(20);
        for (int i = 0; i < visits; ++i)
            QVERIFY2(visitor.visit(), qPrintable(visitor.failure()));
    }

    // On every editor, a field with suggestions typed into and erased again ends as it began: leaving it
    // is no change, and leaving the page asks nothing. A text that stays is a change. The delivery note's
    // dialog asks on Escape: at once closed when nothing changed, "Änderungen verwerfen?" otherwise.
    void aFieldThatEndsAsItBeganIsNoChange_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("kept");
        QTest::newRow("job: Kunde") << u"Auftrag"_s << u"customerField"_s << u"Koch"_s;
        QTest::newRow("job: Zustand") << u"Auftrag"_s << u"conditionField"_s << u"Neuwertig"_s;
        QTest::newRow("customer: Anrede") << u"Kunde"_s << u"salutationField"_s << u"Herr"_s;
        QTest::newRow("invoice: Kunde") << u"Rechnung"_s << u"customerField"_s << u"Koch"_s;
        QTest::newRow("delivery note: Werkstatt") << u"Lieferschein"_s << u"workshopField"_s << u"Platinen"_s;
        // Typed on after "Reparatur": a text that names no task, which leaves the task empty.
        QTest::newRow("delivery note: Aufgabe") << u"Lieferschein"_s << u"taskField"_s << u"x"_s;
    }
    // Runs the same two visits on each page: one that types and erases, and one that leaves a text
    // behind. Editors are asked directly for unsaved changes, whereas the delivery note is judged
    // by what Escape does.
    void aFieldThatEndsAsItBeganIsNoChange()
    {
        QFETCH(QString, page);
        QFETCH(QString, field);
        QFETCH(QString, kept);
        const bool deliveryNote = page == u"Lieferschein"_s;
        // Kept apart from the editor under test, since the delivery note is closed halfway and
        // opened again from the same job.
        AddJobScreen *job = nullptr;
        QWidget *editor = nullptr;
        if (page == u"Auftrag"_s) {
            editor = openNewJob();
        } else if (page == u"Rechnung"_s) {
            editor = openNewInvoice();
        } else if (deliveryNote) {
            QVERIFY((job = openSavedJob(u"120002"_s)));
            editor = openDeliveryNote(job);
        } else {
            HomeScreen *home = openPage(u"Kunden"_s);
            QVERIFY(home);
            QTest::mouseClick(home->findChild<QWidget *>(u"addButton"_s), Qt::LeftButton);
            QTRY_VERIFY((editor = harness().view().findChild<AddCustomerScreen *>()) && editor->isVisible());
        }
        QVERIFY(editor);
        QApplication::setActiveWindow(editor->window());
        auto *input = editor->findChild<CustomTextField *>(field);
        QVERIFY(input);
        // The starting text is not always empty: the task field begins with "Reparatur".
        const QString began = input->text();
        if (!deliveryNote)
            QVERIFY(!holdsUnsavedChanges(editor));
        // Types into the field, erases the given number of characters and leaves with Tab. It
        // returns once the field has decided and the network is quiet, so that the checks after it
        // see the final state.
        const auto visit = [&](const QString &typed, int erased) {
            QTest::mouseClick(input->inputWidget(), Qt::LeftButton, {}, QPoint(20, input->inputWidget()->height() / 2));
            QTRY_VERIFY(input->inputHasFocus());
            // Typing goes on after what the field holds, rather than over it.
            QTest::keyClick(input->inputWidget(), Qt::Key_End);
            QTest::keyClicks(input->inputWidget(), typed);
            // Goes on as soon as suggestions are shown or the field has nothing left to decide,
            // since a text without matches may never show a list.
            QTRY_VERIFY(listShown(input) || !input->choosing());
            for (int i = 0; i < erased; ++i)
                QTest::keyClick(input->inputWidget(), Qt::Key_Backspace);
            QTest::keyClick(input->inputWidget(), Qt::Key_Tab);
            QTRY_VERIFY(!input->inputHasFocus());
            QTRY_VERIFY(!input->choosing() && harness().networkIdle());
        };
        const auto question = [] {
            return wholeprogram::openFrame(u"discardChangesDialog"_s);
        };
        // Escape in the dialog, where the focus went on leaving the field; a field there whose list is open
        // (or on its way) takes the first one to close it.
        const auto escape = [&] {
            // When the focus lies nowhere or in another window, the dialog's own window gets the
            // key.
            QWidget *focused = QApplication::focusWidget();
            if (!focused || focused->window() != editor->window())
                focused = editor->window();
            // The focus sits on an inner widget, so the way up through the parents finds the field
            // it belongs to, if any.
            const CustomTextField *owner = nullptr;
            for (QWidget *up = focused; up && !owner; up = up->parentWidget())
                owner = qobject_cast<CustomTextField *>(up);
            // Without this extra key, an open list would use up the only Escape and the dialog
            // would stay open for the wrong reason.
            if (owner && owner->interaction().takesEscape())
                QTest::keyClick(focused, Qt::Key_Escape);
            QTest::keyClick(focused, Qt::Key_Escape);
        };
        // Typed and erased again, before and after its answer came.
        visit(u"zz"_s, 2);
        // Two characters typed and two erased: the text must be back to where it began, with no
        // suggestion taken in between.
        QCOMPARE(input->text(), began);
        if (deliveryNote) {
            // The frame may be deleted when it closes. The guarded pointer turns null then, which
            // counts as closed just like being hidden.
            QPointer<QWidget> frame = editor->window();
            escape();
            QTRY_VERIFY(!frame || !frame->isVisible());
            QVERIFY(!question());
            // Both helpers capture by reference, so assigning the new dialog and its field here
            // makes them work on the reopened one.
            QVERIFY((editor = openDeliveryNote(job)));
            QVERIFY((input = editor->findChild<CustomTextField *>(field)));
        } else {
            QVERIFY(!holdsUnsavedChanges(editor));
        }
        // A text that stays is a change, whatever the field made of it.
        visit(kept, 0);
        // Makes sure that leaving did not bring back the starting text, as there would then be no
        // change to ask about.
        QVERIFY2(input->text() != began, qPrintable(input->text()));
        if (deliveryNote) {
            QPointer<QWidget> frame = editor->window();
            escape();
            QWidget *asked = nullptr;
            QTRY_VERIFY((asked = question()));
            QCOMPARE(asked->findChild<QLabel *>(u"headingLabel"_s)->text(), u"Änderungen verwerfen?"_s);
            // The dialog has to stay open behind the question until the user has answered it.
            QVERIFY(frame && frame->isVisible());
            QTest::mouseClick(asked->findChild<QWidget *>(u"discardChangesButton"_s), Qt::LeftButton);
            QTRY_VERIFY(!frame || !frame->isVisible());
        } else {
            QVERIFY(holdsUnsavedChanges(editor));
        }
    }

    // A fault chip removed by its ✕ while the field never had the focus is a change: leaving the job asks
    // "Änderungen verwerfen?", and the save stores the faults without it.
    void aChipRemovedByItsCrossIsAChange()
    {
        TestBackend &backend = harness().backend();
        const std::vector<Json> faults = backend.records(u"errors"_s);
        // The job gets the first two faults of the demo shop: one to remove and one that has to
        // survive.
        QVERIFY(faults.size() >= 2);
        // Written to the backend before the program signs in and loads the job, so the editor
        // opens with both chips.
        QVERIFY(backend.updateRecord(u"jobs"_s, u"120002"_s, {{"errors", Json::array({faults.at(0), faults.at(1)})}})
                    .has_value());
        const QString removed = QString::fromStdString(faults.at(0).value("name", std::string()));
        const QString kept = QString::fromStdString(faults.at(1).value("name", std::string()));
        AddJobScreen *editor = openSavedJob(u"120002"_s);
        QVERIFY(editor);
        auto *field = editor->findChild<CustomTextField *>(u"errorsField"_s);
        QTRY_COMPARE(field->chips().size(), 2);
        // The starting point has to be unchanged, or the question asked later could not be put
        // down to the chip.
        QVERIFY(!holdsUnsavedChanges(editor));

        editor->scrollArea()->ensureWidgetVisible(field, 20, 200);
        QToolButton *cross = nullptr;
        // The chips and their buttons share their object names, so the right cross is found
        // through the chip whose text contains the fault's name.
        for (QWidget *chip : field->findChildren<QWidget *>(u"chip"_s)) {
            if (chip->isVisible() && chip->findChild<QLabel *>(u"chipText"_s)->text().contains(removed))
                cross = chip->findChild<QToolButton *>(u"chipDeleteButton"_s);
        }
        QVERIFY(cross);
        const QPoint at = cross->rect().center();
        // After scrolling, the layout may still be moving. Waiting until the window finds the
        // cross itself at this point makes sure that the click lands on it.
        QTRY_COMPARE(cross->window()->childAt(cross->mapTo(cross->window(), at)), cross);
        QTest::mouseClick(cross, Qt::LeftButton, {}, at);
        QTRY_COMPARE(field->chips().size(), 1);
        // Confirms that the removal happened without focus, so no leaving of the field could have
        // reported the change.
        QVERIFY(!field->inputHasFocus());

        auto *back = editor->findChild<QWidget *>(u"backButton"_s);
        QTest::mouseClick(back, Qt::LeftButton, {}, QPoint(10, 10));
        QWidget *question = nullptr;
        QTRY_VERIFY((question = wholeprogram::openFrame(u"discardChangesDialog"_s)));
        // Keeps the editor open, so that the same change can be saved afterwards.
        QTest::mouseClick(question->findChild<QWidget *>(u"keepEditingButton"_s), Qt::LeftButton);
        QTRY_VERIFY(!wholeprogram::openFrame(u"discardChangesDialog"_s));
        QVERIFY(editor->isVisible());

        // Counted beforehand, so exactly one more request is expected, whatever was sent earlier.
        const qsizetype putsBefore = backend.requests("PUT", u"/jobs/120002"_s).size();
        QTest::mouseClick(editor->findChild<QWidget *>(u"topSaveButton"_s), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(backend.requests("PUT", u"/jobs/120002"_s).size(), putsBefore + 1, 10000);
        const Json sent = backend.requests("PUT", u"/jobs/120002"_s).last().json();
        QStringList sentFaults;
        for (const Json &fault : sent.value("errors", Json::array()))
            sentFaults << QString::fromStdString(fault.value("name", std::string()));
        // The whole list is compared, so a lost second fault would fail just as a surviving first
        // one would.
        QCOMPARE(sentFaults, QStringList{kept});
    }

    // The customer's "Anrede" holds "Herr", "Frau" or nothing, and shows it, after every visit; the saved
    // customer carries what it showed.
    void theSalutationHoldsOneOfItsOptions_data() { seedRows({21, 22, 23}); }
    // Visits the field on a new customer's form and then saves that customer, with a last name as
    // the only other entry.
    void theSalutationHoldsOneOfItsOptions()
    {
        QFETCH(quint32, seed);
        HomeScreen *home = openPage(u"Kunden"_s);
        QVERIFY(home);
        QTest::mouseClick(home->findChild<QWidget *>(u"addButton"_s), Qt::LeftButton);
        AddCustomerScreen *editor = nullptr;
        QTRY_VERIFY((editor = harness().view().findChild<AddCustomerScreen *>()) && editor->isVisible());
        QApplication::setActiveWindow(editor->window());
        auto *salutation = editor->findChild<CustomTextField *>(u"salutationField"_s);
        auto *lastName = editor->findChild<CustomTextField *>(u"lastNameField"_s);
        QVERIFY(salutation && lastName);
        // The form holds what the field shows: the form writes the field's text into the customer.
        const QList<Subject> subjects{{.name = u"Anrede"_s,
                                       .field = salutation,
                                       .holds = SuggestionInteraction::Holds::option,
                                       .options = {u"Herr"_s, u"Frau"_s},
                                       .held = [salutation]() { return std::optional(salutation->text()); },
                                       .words = {u"Herr"_s, u"Frau"_s, u"r"_s, u"Dr."_s}}};
        Visitor visitor(seed, subjects, lastName, harness().backend(), [&] { return harness().networkIdle(); });
        const int visits = visitsPerSeed(40);
        for (int i = 0; i < visits; ++i)
            QVERIFY2(visitor.visit(), qPrintable(visitor.failure()));
        // Read before anything else is typed, so it is the text left behind by the last visit.
        const QString shown = salutation->text();
        lastName->focusInput();
        QTest::keyClicks(lastName->inputWidget(), u"Lindqvist"_s);
        QTest::mouseClick(editor->findChild<ContainerIconButton *>(u"saveButton"_s), Qt::LeftButton);
        QTRY_COMPARE(harness().backend().requests("POST", u"/customers"_s).size(), 1);
        const Json sent = harness().backend().requests("POST", u"/customers"_s).first().json();
        // An absent salutation in the request is read as empty, which agrees with a field that
        // shows nothing.
        QCOMPARE(QString::fromStdString(sent.value("salutation", std::string())), shown);
    }
};

// As the class with Q_OBJECT is declared in this source file, its moc output has to be included
// here after it.
MORVANTIS_TEST(LeavingFieldsEndToEndTest)
#include "leaving_fields_end_to_end_test.moc"
