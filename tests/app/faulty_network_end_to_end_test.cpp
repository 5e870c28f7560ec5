// A worker at the real program over a network that fails at random: saves the backend stalls, refuses or
// drops before or after storing them, access tokens that run out all the time, and the window's close or
// the desktop's SIGTERM at random moments. After every step: what the program told the worker saved is
// stored exactly once, what it told failed is not stored and still typed on the page, what the worker
// discarded is not stored, and every way out (back, the window's close) led out or named what would be
// lost.
//
// MORVANTIS_NETWORK_SEED replays one seed; MORVANTIS_NETWORK_SEEDS=n runs n seeds more; MORVANTIS_NETWORK_STEPS
// sets how many steps a seed makes; MORVANTIS_NETWORK_SHOW prints each step as it is made;
// MORVANTIS_NETWORK_LOST_RENEWAL also loses the answers to token renewals the backend made.

#include <csignal>
#include <cstdio>
#include <random>
#include <unistd.h>

#include <QAbstractButton>
#include <QDialog>
#include <QPointer>

#include "app_test_support.h"
#include "components/container_icon_button.h"
#include "components/custom_dialog.h"
#include "components/custom_text_field.h"
#include "components/flush_bar.h"
#include "components/page_stack.h"
#include "core/utils/pending_work.h"
#include "features/customers/screens/add_customer_screen.h"
#include "features/invoices/blocs/add_invoice_bloc.h"
#include "features/invoices/screens/add_invoice_screen.h"
#include "features/jobs/blocs/add_job_bloc.h"
#include "features/jobs/screens/add_job_screen.h"
#include "navigation/home/home_bloc.h"
#include "shell/home_screen.h"
#include "shell/home_side_bar.h"
#include "support/test_main.h"

using namespace customers;
using namespace home;
using namespace invoices;
using namespace jobs;

using namespace Qt::StringLiterals;

namespace {

// What the program last told the worker about a typed record.
enum class Told {
    // Typed, never saved, or discarded: must not be stored.
    nothing,
    // Saved, or found stored after a lost answer: stored exactly once.
    stored,
    // A failure that names it not stored: not stored.
    notStored,
    // Sent, no answer yet, or the worker left without one: stored at most once.
    unknown,
};

QString toldText(Told told)
{
    switch (told) {
    case Told::nothing:
        return u"nothing"_s;
    case Told::stored:
        return u"stored"_s;
    case Told::notStored:
        return u"not stored"_s;
    case Told::unknown:
        return u"unknown"_s;
    }
    return {};
}

// How the backend meets one save.
enum class Fault { none, slow, refuse, dropBefore, dropAfter, hangBefore, hangAfter, slowDropAfter };

QString faultText(Fault fault)
{
    static const QStringList names{u"answered"_s,
                                   u"slow"_s,
                                   u"refused"_s,
                                   u"dropped before storing"_s,
                                   u"dropped after storing"_s,
                                   u"stalled before storing"_s,
                                   u"stalled after storing"_s,
                                   u"slow, dropped after storing"_s};
    return names.at(int(fault));
}

QList<quint32> seedsFromEnvironment(const QList<quint32> &inSuite)
{
    if (qEnvironmentVariableIsSet("MORVANTIS_NETWORK_SEED"))
        return {quint32(qEnvironmentVariableIntValue("MORVANTIS_NETWORK_SEED"))};
    QList<quint32> seeds = inSuite;
    const int more = qEnvironmentVariableIntValue("MORVANTIS_NETWORK_SEEDS");
    for (int i = 0; i < more; ++i)
        seeds << quint32(1000 + i);
    return seeds;
}

int stepsPerSeed(int fallback)
{
    const int given = qEnvironmentVariableIntValue("MORVANTIS_NETWORK_STEPS");
    return given > 0 ? given : fallback;
}

// A page the worker fills and saves: how to reach it, what the worker types as the record's own mark
// (unique per record, so that the backend's records tell each save apart) and what its notices say.
struct Form {
    QString name{};
    HomeStatus page = HomeStatus::customers;
    QString collection{};
    QString path{};
    // The mark of a stored record, empty when it has none.
    std::function<QString(const Json &record)> markOf{};
    // The notice of a create, and the beginning of the sentence that names a record found stored after
    // its answer was lost.
    QString created{};
    QString found{};
    std::function<QWidget *()> editor{};
    // Types the record with `mark` into the opened editor; false when a step did not come.
    std::function<bool(QWidget *editor, const QString &mark)> fill{};
    std::function<QString(QWidget *editor)> shownMark{};
    // Whether a save of the editor still runs: after a lost answer it reads the list before it tells the
    // worker, and that answer is turned into records off the UI thread, where no request shows it.
    std::function<bool(QWidget *editor)> saving{};
    // Presses what saves; false when the save did not get under way.
    std::function<bool(QWidget *editor)> save{};
};

} // namespace

class FaultyNetworkEndToEndTest : public QObject, DemoProgramTest {
    Q_OBJECT

    std::mt19937 m_random;
    quint32 m_seed = 0;
    QStringList m_steps;
    QString m_failure;
    // By the records' marks, what the worker was told.
    QMap<QString, Told> m_told;
    int m_typedCount = 0;

    QList<Form> m_forms;
    // The editor the worker is at, the mark typed into it and whether a save of it is unanswered.
    Form m_form;
    QPointer<QWidget> m_editor;
    QString m_typed;
    bool m_unanswered = false;
    // Whether the editor holds what is typed as stored: leaving it asks nothing.
    bool m_editorStored = false;

    QList<QPointer<FlushBar>> m_seenBars;
    QStringList m_newNotices;

    static constexpr std::chrono::milliseconds answerPatience{400};

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    bool chance(int oneIn) { return pick(oneIn) == 0; }
    void note(const QString &what)
    {
        m_steps << what;
        // Each step as it comes, for a seed that ends the process (a crash) before it could print.
        if (qEnvironmentVariableIsSet("MORVANTIS_NETWORK_SHOW"))
            qInfo().noquote() << u"step: "_s + what;
    }

    bool fail(const QString &what)
    {
        if (!m_failure.isEmpty())
            return false;
        const QString screen =
            harness().morvantis() ? QString::number(int(harness().screen())) : QStringLiteral("none");
        m_failure = u"seed %1: %2\nsteps: %3\nscreen %4, notices: %5\nreplay: MORVANTIS_NETWORK_SEED=%1"_s.arg(
            QString::number(m_seed), what, m_steps.join(u", "_s), screen, notices().join(u" | "_s));
        return false;
    }

    static QDialog *openDialog(const QString &name) { return qobject_cast<QDialog *>(wholeprogram::openFrame(name)); }

    static QString explanationOf(QDialog *dialog)
    {
        auto *body = dialog ? dialog->findChild<ConfirmationBody *>() : nullptr;
        return body ? body->explanation() : QString();
    }

    static void press(QDialog *dialog, const QString &button)
    {
        QTest::mouseClick(dialog->findChild<QAbstractButton *>(button), Qt::LeftButton);
    }

    // Notices that came up since the last look, kept until read.
    void collectNotices()
    {
        if (!harness().morvantis())
            return;
        for (FlushBar *bar : harness().view().window()->findChildren<FlushBar *>()) {
            if (std::any_of(m_seenBars.cbegin(), m_seenBars.cend(),
                            [bar](const QPointer<FlushBar> &seen) { return seen.data() == bar; }))
                continue;
            m_seenBars << bar;
            m_newNotices << bar->title() + u": "_s + bar->message();
        }
        m_seenBars.removeAll(nullptr);
    }

    bool settled()
    {
        return PendingWork::instance().count() == 0 && harness().networkIdle() &&
               !(m_editor && m_form.saving(m_editor));
    }

    int storedCount(const QString &mark)
    {
        for (const Form &form : std::as_const(m_forms)) {
            if (!mark.startsWith(form.name))
                continue;
            const std::vector<Json> stored = harness().backend().records(form.collection);
            return int(std::count_if(stored.cbegin(), stored.cend(),
                                     [&](const Json &record) { return form.markOf(record) == mark; }));
        }
        return 0;
    }

    // Each typed record is stored as the worker was told; nothing else of the worker's is stored.
    bool storedAsTold()
    {
        for (auto it = m_told.cbegin(); it != m_told.cend(); ++it) {
            const int count = storedCount(it.key());
            const bool right = it.value() == Told::stored    ? count == 1
                               : it.value() == Told::unknown ? count <= 1
                                                             : count == 0;
            if (!right)
                return fail(u"\"%1\" is stored %2 times, the worker was told: %3"_s.arg(
                    it.key(), QString::number(count), toldText(it.value())));
        }
        for (const Form &form : std::as_const(m_forms)) {
            for (const Json &record : harness().backend().records(form.collection)) {
                const QString mark = form.markOf(record);
                if (mark.startsWith(form.name) && !m_told.contains(mark))
                    return fail(u"\"%1\" is stored, never typed"_s.arg(mark));
            }
        }
        return true;
    }

    // The home screen once the program is signed in, after a start or a restart.
    HomeScreen *reachHome()
    {
        if (!QTest::qWaitFor(
                [&] {
                    return harness().morvantis() &&
                           (harness().screen() == RootScreen::home || harness().screen() == RootScreen::welcome);
                },
                10000))
            return nullptr;
        if (harness().screen() == RootScreen::welcome) {
            // Signed out: the end came between a token's renewal and storing the new one. The overlay of
            // what is new came with the first sign-in.
            note(u"signs in again"_s);
            harness().signInThroughForm(m_demo.email, m_demo.password);
            if (!QTest::qWaitFor([&] { return harness().screen() == RootScreen::home; }, 10000))
                return nullptr;
        }
        HomeScreen *home = homeScreen();
        if (home && QTest::qWaitFor([home] { return home->versionOverlay() != nullptr; }, 500))
            QTest::mouseClick(home->versionOverlay()->findChild<QAbstractButton *>(u"versionCloseButton"_s),
                              Qt::LeftButton);
        return home;
    }

    // The form's page from the side bar, its add button, a new record typed.
    bool openEditor()
    {
        m_form = m_forms.at(pick(int(m_forms.size())));
        HomeScreen *home = homeScreen();
        if (!home)
            return fail(u"no home screen"_s);
        QTest::mouseClick(sideBarButton(home, m_form.page), Qt::LeftButton);
        QWidget *add = nullptr;
        if (!QTest::qWaitFor(
                [&] {
                    QWidget *page = home->currentPage();
                    add = page ? page->findChild<ContainerIconButton *>(u"addButton"_s) : nullptr;
                    return add && add->isVisible();
                },
                10000))
            return fail(u"the list of the %1 did not open"_s.arg(m_form.name));
        QTest::mouseClick(add, Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return (m_editor = m_form.editor()) && m_editor->isVisible(); }, 5000))
            return fail(m_form.name + u": the editor did not open"_s);
        m_typed = m_form.name + u"%1x%2"_s.arg(QString::number(m_seed), QString::number(++m_typedCount));
        m_told.insert(m_typed, Told::nothing);
        m_editorStored = false;
        m_unanswered = false;
        QApplication::setActiveWindow(m_editor->window());
        note(u"types "_s + m_typed);
        // Refused halfway, the worker signs in again and leaves the half-filled editor.
        return m_form.fill(m_editor, m_typed) || signedOutWithNothingTyped(true) ||
               (signInOverKeptEditor() && leave(true)) || fail(m_form.name + u": the editor could not be filled"_s);
    }

    QString shownMark() const { return m_editor ? m_form.shownMark(m_editor) : QString(); }

    void install(Fault fault)
    {
        TestBackend &backend = harness().backend();
        const QString path = m_form.path;
        const std::chrono::milliseconds late(200 + pick(1300));
        switch (fault) {
        case Fault::none:
            break;
        case Fault::slow:
            backend.delayRoute("POST", path, late, 1);
            break;
        case Fault::refuse:
            backend.respond("POST", path, BackendResponse::error(500, u"Datenbank nicht erreichbar"_s), 1);
            break;
        case Fault::dropBefore:
            backend.respond("POST", path, BackendResponse::dropConnection(), 1);
            break;
        case Fault::dropAfter:
            backend.faultAfterHandling("POST", path, BackendResponse::dropConnection(), 1);
            break;
        case Fault::hangBefore:
            backend.respond("POST", path, BackendResponse::hang(), 1);
            break;
        case Fault::hangAfter:
            backend.faultAfterHandling("POST", path, BackendResponse::hang(), 1);
            break;
        case Fault::slowDropAfter:
            backend.faultAfterHandling("POST", path, BackendResponse::dropConnection().delayed(late), 1);
            break;
        }
    }

    // What the worker reads once a save is answered: stored, not stored (the typed name still shown), or
    // found stored after a lost answer.
    bool readOutcome(const QString &notice)
    {
        if (m_typed.isEmpty())
            return true;
        if (notice.contains(m_form.created)) {
            m_told[m_typed] = Told::stored;
            m_editorStored = true;
            return true;
        }
        const bool refusedEnding = notice.startsWith(u"Morvantis wurde nicht beendet"_s);
        if (!notice.startsWith(u"Fehler"_s) && !refusedEnding)
            return true;
        if (m_editor && shownMark() != m_typed)
            return fail(u"a failure (%1) with \"%2\" no longer on screen"_s.arg(notice, shownMark()));
        // The ending names the failure; the editor's own notice says what became of the record.
        if (refusedEnding)
            return true;
        m_told[m_typed] = notice.contains(m_form.found)             ? Told::stored
                          : notice.contains(u"ist nicht bekannt"_s) ? Told::unknown
                                                                    : Told::notStored;
        // Told it is stored after all, or may be, the worker leaves rather than storing it twice.
        m_editorStored = m_told[m_typed] != Told::notStored;
        return true;
    }

    bool readNotices()
    {
        collectNotices();
        for (const QString &notice : std::exchange(m_newNotices, {})) {
            note(u"reads \""_s + notice.left(70) + u'"');
            if (!readOutcome(notice))
                return false;
        }
        return true;
    }

    bool save()
    {
        const Fault fault = Fault(pick(8));
        note(u"save ("_s + faultText(fault) + u')');
        install(fault);
        collectNotices();
        m_newNotices.clear();
        const int sentBefore = harness().backend().requestCount("POST", m_form.path);
        if (!m_form.save(m_editor))
            return fail(m_form.name + u": the save did not start"_s);
        m_told[m_typed] = Told::unknown;
        if (chance(4))
            return endProgram(); // at once, while the save is on its way
        const auto answeredNow = [&] {
            collectNotices();
            // A refused session refuses the save before it is sent.
            return (harness().backend().requestCount("POST", m_form.path) > sentBefore ||
                    openDialog(u"sessionExpiredDialog"_s)) &&
                   settled();
        };
        bool answered = QTest::qWaitFor(answeredNow, 2500);
        // Late, but on its way (a slow answer after a slow renewal): the worker waits for it.
        if (!answered && harness().backend().hangingCount() == 0)
            answered = QTest::qWaitFor(answeredNow, 15000);
        if (!answered) {
            if (harness().backend().hangingCount() == 0)
                return fail(u"a save neither answered nor stalled at the backend"_s);
            m_unanswered = true;
            note(u"no answer"_s);
            return true;
        }
        return readNotices();
    }

    // The back arrow, as often as the worker needs, answering what it asks; with `discard` the worker
    // agrees to lose what the page names. False (with the failure) when no way out came.
    bool leave(bool discard)
    {
        QWidget *page = m_editor;
        if (!page)
            return true;
        const QPointer<QWidget> shown(page);
        const bool unsaved = !m_typed.isEmpty() && !m_editorStored && m_told.value(m_typed) != Told::stored;
        for (int presses = 0; presses < 3; ++presses) {
            note(u"back"_s);
            QAbstractButton *back = nullptr;
            for (QAbstractButton *button : page->findChildren<QAbstractButton *>(u"backButton"_s)) {
                if (!back && button->isVisible())
                    back = button;
            }
            if (!back)
                return fail(m_form.name + u": no back arrow"_s);
            QTest::mouseClick(back, Qt::LeftButton);
            QDialog *question = nullptr;
            (void)QTest::qWaitFor(
                [&] {
                    collectNotices();
                    return !shown || !shown->isVisible() ||
                           (question = openDialog(u"discardChangesDialog"_s)) != nullptr;
                },
                m_unanswered ? 600 : 3000);
            if (!readNotices())
                return false;
            if (!shown || !shown->isVisible()) {
                if (unsaved && m_told.value(m_typed) != Told::stored)
                    return fail(u"left without a word about the unsaved \"%1\""_s.arg(m_typed));
                endEditor();
                return true;
            }
            if (!question) {
                if (m_unanswered)
                    continue; // the page waits for its save; the worker presses again
                if (!settled())
                    continue;
                return fail(u"the back arrow neither left nor asked"_s);
            }
            const QString explanation = explanationOf(question);
            if (m_unanswered && !explanation.contains(u"Noch keine Antwort"_s))
                return fail(u"leaving an unanswered save without saying so: "_s + explanation);
            if (!discard) {
                note(u"keeps editing"_s);
                press(question, u"keepEditingButton"_s);
                return QTest::qWaitFor([] { return !openDialog(u"discardChangesDialog"_s); }) && shown
                           ? true
                           : fail(u"\"Weiter bearbeiten\" left the page"_s);
            }
            note(u"discards"_s);
            press(question, u"discardChangesButton"_s);
            if (!QTest::qWaitFor([&] { return !shown || !shown->isVisible(); }, 5000))
                return fail(u"\"Verwerfen\" did not leave"_s);
            const bool lateAnswer = m_unanswered;
            if (m_unanswered)
                m_told[m_typed] = Told::unknown;
            else
                noteDiscarded(m_typed);
            endEditor();
            if (lateAnswer) {
                // The answer comes once the worker is elsewhere, lost on the way.
                note(u"the answer comes late (lost)"_s);
                harness().backend().releaseHanging(BackendResponse::dropConnection());
            }
            return true;
        }
        return fail(u"the back arrow neither left nor asked after three presses"_s);
    }

    // What the worker was told stored, or perhaps stored, stays so; the rest is gone.
    void noteDiscarded(const QString &mark)
    {
        if (m_told.value(mark) == Told::notStored)
            m_told[mark] = Told::nothing;
    }

    void endEditor()
    {
        m_editor = nullptr;
        m_typed.clear();
        m_unanswered = false;
        m_editorStored = false;
    }

    // The window's close or SIGTERM; the worker answers what the program asks until it has ended, or
    // keeps working where it asks to. Then starts the program again.
    bool endProgram()
    {
        const bool signal = chance(2);
        note(signal ? u"SIGTERM"_s : u"close window"_s);
        if (signal)
            ::kill(::getpid(), SIGTERM);
        else
            (void)harness().closeFromDesktop();
        bool endedAnyway = false;
        bool discarded = false;
        bool refused = false;
        int asked = 0;
        const bool ended = QTest::qWaitFor(
            [&] {
                collectNotices();
                if (!harness().view().isVisible())
                    return true;
                if (QDialog *question = openDialog(u"endingAnywayDialog"_s)) {
                    ++asked;
                    if (asked > 1 || chance(2)) {
                        note(u"ends anyway"_s);
                        press(question, u"endAnywayButton"_s);
                        endedAnyway = true;
                    } else {
                        note(u"waits on"_s);
                        press(question, u"keepWaitingButton"_s);
                    }
                    return false;
                }
                if (QDialog *question = openDialog(u"discardChangesDialog"_s)) {
                    if (chance(3)) {
                        note(u"keeps editing"_s);
                        press(question, u"keepEditingButton"_s);
                        refused = true;
                        return true;
                    }
                    note(u"discards"_s);
                    press(question, u"discardChangesButton"_s);
                    discarded = true;
                    if (m_editor)
                        noteDiscarded(m_typed);
                    return false;
                }
                // Not ended, nothing asked: a failed save keeps the program open.
                if (settled() && harness().backend().hangingCount() == 0 &&
                    std::any_of(m_newNotices.cbegin(), m_newNotices.cend(),
                                [](const QString &notice) { return notice.startsWith(u"Morvantis wurde nicht"_s); })) {
                    refused = true;
                    return true;
                }
                return false;
            },
            20000);
        if (!ended)
            return fail(u"the program neither ended nor said why not"_s);
        if (refused) {
            if (!QTest::qWaitFor([&] { return settled(); }, 5000))
                return fail(u"kept open, yet still busy"_s);
            note(u"program stays"_s);
            return readNotices();
        }
        // Ended: what the editor sent and was not answered is unknown; what it was told stays.
        if (!readNotices())
            return false;
        // Ended by itself once the save was answered: the save succeeded, else the program had stayed.
        if (!m_typed.isEmpty() && m_told.value(m_typed) == Told::unknown && !endedAnyway && !discarded)
            m_told[m_typed] = Told::stored;
        endEditor();
        harness().end();
        harness().backend().releaseHanging(BackendResponse::dropConnection());
        harness().start({1400, 900});
        note(u"restart"_s);
        if (!reachHome())
            return fail(u"the program did not come back after its end"_s);
        harness().view().setAnswerPatience(answerPatience);
        m_seenBars.clear();
        m_newNotices.clear();
        return true;
    }

    // A refused session (a renewal's answer lost) takes an editor that holds nothing unsaved (still being
    // filled, or stored), as it takes every page; the worker signs in again.
    bool signedOutWithNothingTyped(bool filling = false)
    {
        if (!qEnvironmentVariableIsSet("MORVANTIS_NETWORK_LOST_RENEWAL") || m_editor ||
            !(filling || m_editorStored || m_told.value(m_typed) == Told::stored) ||
            !QTest::qWaitFor([&] { return harness().screen() == RootScreen::welcome; }, 5000))
            return false;
        endEditor();
        return reachHome() != nullptr;
    }

    // The session was refused with typed work: the worker signs in again over it. False when no sign-in
    // was asked for.
    bool signInOverKeptEditor()
    {
        QDialog *expired = openDialog(u"sessionExpiredDialog"_s);
        if (!expired)
            return false;
        note(u"signs in again over the kept editor"_s);
        auto *password = expired->findChild<CustomTextField *>(u"passwordTextField"_s);
        password->focusInput();
        QTest::keyClicks(password->inputWidget(), m_demo.password);
        QTest::mouseClick(expired->findChild<QAbstractButton *>(u"signInButton"_s), Qt::LeftButton);
        return QTest::qWaitFor([] { return !openDialog(u"sessionExpiredDialog"_s); }, 10000) ||
               fail(u"the sign-in over the kept editor did not end"_s);
    }

    bool step()
    {
        if (openDialog(u"sessionExpiredDialog"_s))
            return signInOverKeptEditor();
        if (!m_editor)
            return chance(6) ? endProgram() : openEditor();
        if (m_unanswered) {
            // The worker waits a moment, then gives up on the answer.
            if (chance(3)) {
                note(u"answer comes late (lost)"_s);
                harness().backend().releaseHanging(BackendResponse::dropConnection());
                if (!QTest::qWaitFor([&] { return settled(); }, 10000))
                    return fail(u"a late lost answer never settled"_s);
                m_unanswered = false;
                return readNotices();
            }
            return chance(2) ? leave(true) : endProgram();
        }
        switch (pick(8)) {
        case 0:
        case 1:
        case 2:
            if (m_editorStored)
                return leave(true);
            return save();
        case 3:
            return leave(false);
        case 4:
            return leave(true);
        case 5:
            return endProgram();
        case 6: {
            note(u"pause"_s);
            QTest::qWait(300);
            return readNotices();
        }
        default: {
            if (qEnvironmentVariableIsSet("MORVANTIS_NETWORK_LOST_RENEWAL") && chance(3)) {
                // The backend renews and the answer is lost: the token the program holds was the one to use.
                // Not in the suite: the session ends then; typed work waits under the sign-in (see the README).
                note(u"token renewal's answer lost"_s);
                harness().backend().faultAfterHandling("POST", u"/auth/refresh"_s, BackendResponse::dropConnection(),
                                                       1);
                return true;
            }
            note(u"slow token renewal"_s);
            harness().backend().delayRoute("POST", u"/auth/refresh"_s, std::chrono::milliseconds(200 + pick(800)), 1);
            return true;
        }
        }
    }

    bool settledAfterStep()
    {
        if (!m_typed.isEmpty() && !m_editor && !signedOutWithNothingTyped())
            return fail(u"the editor with \"%1\" went without the worker leaving it"_s.arg(m_typed));
        if (m_unanswered)
            return true;
        return QTest::qWaitFor([&] { return settled(); }, 10000) || fail(u"still busy after the step"_s);
    }

    Form customerForm()
    {
        return {.name = u"Kunde"_s,
                .page = HomeStatus::customers,
                .collection = u"customers"_s,
                .path = u"/customers"_s,
                .markOf = [](const Json &record) { return QString::fromStdString(record.value("last_name", "")); },
                .created = u"der Kunde wurde erfolgreich gespeichert"_s,
                .found = u"In der Kundenliste steht"_s,
                .editor = [this]() -> QWidget * { return harness().view().findChild<AddCustomerScreen *>(); },
                .fill =
                    [](QWidget *editor, const QString &mark) {
                        auto *lastName = editor->findChild<CustomTextField *>(u"lastNameField"_s);
                        lastName->focusInput();
                        QTest::keyClicks(lastName->inputWidget(), mark);
                        return lastName->text() == mark;
                    },
                .shownMark =
                    [](QWidget *editor) { return editor->findChild<CustomTextField *>(u"lastNameField"_s)->text(); },
                .saving = [](QWidget *editor) { return qobject_cast<AddCustomerScreen *>(editor)->bloc().isBusy(); },
                .save =
                    [](QWidget *editor) {
                        QTest::mouseClick(editor->findChild<ContainerIconButton *>(u"saveButton"_s), Qt::LeftButton);
                        return true;
                    }};
    }

    // A job for a customer and device of the demo shop with the mark as its serial number, saved without
    // a signature.
    Form jobForm()
    {
        return {
            .name = u"Auftrag"_s,
            .page = HomeStatus::jobs,
            .collection = u"jobs"_s,
            .path = u"/jobs"_s,
            .markOf = [](const Json &record) { return QString::fromStdString(record.value("serial_number", "")); },
            .created = u"der Auftrag wurde erfolgreich erstellt"_s,
            .found = u"In der Auftragsliste steht"_s,
            .editor = [this]() -> QWidget * { return harness().view().findChild<AddJobScreen *>(); },
            .fill =
                [](QWidget *page, const QString &mark) {
                    auto *editor = qobject_cast<AddJobScreen *>(page);
                    AddJobBloc *bloc = editor->bloc();
                    if (!QTest::qWaitFor([bloc] { return bloc->state().status == AddJobStatus::loaded; }, 10000))
                        return false;
                    const auto field = [editor](const QString &name) {
                        return editor->findChild<CustomTextField *>(name);
                    };
                    if (!pickFirstMatch(field(u"customerField"_s), u"Koch"_s,
                                        [bloc] { return bloc->state().customer.has_value(); }) ||
                        !pickFirstMatch(field(u"deviceField"_s), u"iPhone 13"_s,
                                        [bloc] { return bloc->state().device.has_value(); }))
                        return false;
                    CustomTextField *serial = field(u"serialField"_s);
                    serial->focusInput();
                    QTest::keyClicks(serial->inputWidget(), mark);
                    return pickFirstMatch(field(u"errorsField"_s), u"Display"_s,
                                          [bloc] { return !bloc->state().errors.isEmpty(); });
                },
            .shownMark = [](QWidget *editor) { return editor->findChild<CustomTextField *>(u"serialField"_s)->text(); },
            .saving = [](QWidget *editor) { return qobject_cast<AddJobScreen *>(editor)->bloc()->saveUnderWay(); },
            .save =
                [](QWidget *page) {
                    auto *editor = qobject_cast<AddJobScreen *>(page);
                    QTest::mouseClick(editor->findChild<QWidget *>(u"topSaveButton"_s), Qt::LeftButton);
                    QWidget *skip = nullptr;
                    if (!QTest::qWaitFor(
                            [&] {
                                return (skip = editor->findChild<QWidget *>(u"skipSignatureButton"_s)) &&
                                       skip->isVisible();
                            },
                            5000))
                        return false;
                    QTest::mouseClick(skip, Qt::LeftButton);
                    return true;
                }};
    }

    // An invoice for a customer of the demo shop with one free line named with the mark.
    Form invoiceForm()
    {
        return {.name = u"Rechnung"_s,
                .page = HomeStatus::invoices,
                .collection = u"invoices"_s,
                .path = u"/invoices"_s,
                .markOf =
                    [](const Json &record) {
                        const Json positions = record.value("positions", Json::array());
                        return positions.is_array() && !positions.empty() && positions[0].is_object()
                                   ? QString::fromStdString(positions[0].value("name", ""))
                                   : QString();
                    },
                .created = u"die Rechnung wurde erfolgreich gespeichert"_s,
                .found = u"In der Rechnungsliste steht"_s,
                .editor = [this]() -> QWidget * { return harness().view().findChild<AddInvoiceScreen *>(); },
                .fill =
                    [](QWidget *page, const QString &mark) {
                        auto *editor = qobject_cast<AddInvoiceScreen *>(page);
                        if (!QTest::qWaitFor(
                                [editor] { return editor->bloc().state().status == AddInvoiceStatus::loaded; }, 10000))
                            return false;
                        if (!pickFirstMatch(editor->findChild<CustomTextField *>(u"customerField"_s), u"Wolff"_s,
                                            [editor] { return editor->bloc().state().customer.has_value(); }))
                            return false;
                        QTest::mouseClick(editor->findChild<QWidget *>(u"addPositionButton"_s), Qt::LeftButton);
                        QDialog *position = nullptr;
                        if (!QTest::qWaitFor([&] { return (position = openDialog(u"invoicePositionDialog"_s)); }))
                            return false;
                        for (const auto &[field, text] :
                             {std::pair(u"positionNameField"_s, mark), std::pair(u"b2cGrossField"_s, u"30"_s)}) {
                            auto *input = position->findChild<CustomTextField *>(field);
                            input->focusInput();
                            QTest::keyClicks(input->inputWidget(), text);
                        }
                        QTest::mouseClick(position->findChild<QWidget *>(u"savePositionButton"_s), Qt::LeftButton);
                        return QTest::qWaitFor([editor] { return editor->bloc().state().positions.size() == 1; });
                    },
                .shownMark =
                    [](QWidget *page) {
                        auto *editor = qobject_cast<AddInvoiceScreen *>(page);
                        const QList<InvoicePosition> &positions = editor->bloc().state().positions;
                        return positions.isEmpty() ? QString() : positions.first().name.value_or(QString());
                    },
                .saving = [](QWidget *editor) { return qobject_cast<AddInvoiceScreen *>(editor)->bloc().isBusy(); },
                .save =
                    [](QWidget *editor) {
                        QTest::mouseClick(editor->findChild<QWidget *>(u"saveInvoiceButton"_s), Qt::LeftButton);
                        return true;
                    }};
    }

private Q_SLOTS:
    void init()
    {
        setUpDemo();
        m_steps.clear();
        m_failure.clear();
        m_told.clear();
        m_typedCount = 0;
        endEditor();
        m_seenBars.clear();
        m_newNotices.clear();
    }
    void cleanup()
    {
        harness().backend().releaseHanging(BackendResponse::dropConnection());
        tearDownDemo();
    }

    // Random saves of new customers, jobs and invoices against a backend that stalls, refuses and drops, with the
    // window's close and SIGTERM between them and tokens that last two seconds.
    void whatTheWorkerWasToldIsWhatIsStored_data()
    {
        QTest::addColumn<quint32>("seed");
        for (quint32 seed : seedsFromEnvironment({1, 2, 3}))
            QTest::addRow("seed %u", seed) << seed;
    }
    void whatTheWorkerWasToldIsWhatIsStored()
    {
        QFETCH(quint32, seed);
        m_seed = seed;
        m_random.seed(seed);
        m_forms = {customerForm(), jobForm(), invoiceForm()};
        harness().backend().setAccessTokenLifetime(std::chrono::seconds(2));
        HomeScreen *home = signInToDemo(false, {1400, 900});
        QVERIFY(home);
        harness().view().setAnswerPatience(answerPatience);
        const int steps = stepsPerSeed(25);
        for (int i = 0; i < steps; ++i) {
            const bool ok = step() && settledAfterStep() && storedAsTold();
            if (!ok) // whole: the test's own message is cut short
                std::fprintf(stderr, "%s\n", qPrintable(m_failure));
            QVERIFY2(ok, qPrintable(m_failure));
        }
    }
};

MORVANTIS_TEST(FaultyNetworkEndToEndTest)
#include "faulty_network_end_to_end_test.moc"
