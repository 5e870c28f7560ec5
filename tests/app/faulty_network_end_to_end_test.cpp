// A worker at the real program over a network that fails at random: saves (a job's with its picture's
// upload address and upload) and till sales whose requests the backend stalls, refuses or drops before or
// after storing them, access tokens that run out all the time, and the window's close or the desktop's
// SIGTERM at random moments. After every step: what the program told the worker saved is stored exactly
// once and whole, what it told failed is not stored and still typed on the page, what the worker
// discarded is not stored; a sale seen paid is booked, one told failed is not and stays in the cart, no
// booked sale is sent cancelled and each prints or says why not; and every way out (back, the window's
// close) led out or named what would be lost.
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
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QTemporaryDir>

#include "app_test_support.h"
#include "cash_register_repository/api_cash_register_repository.h"
#include "components/container_icon_button.h"
#include "components/custom_dialog.h"
#include "components/custom_text_field.h"
#include "components/flush_bar.h"
#include "components/page_stack.h"
#include "core/bloc/bloc_base.h"
#include "core/utils/pending_work.h"
#include "features/customers/blocs/add_customer_bloc.h"
#include "features/customers/screens/add_customer_screen.h"
#include "features/invoices/blocs/add_invoice_bloc.h"
#include "features/invoices/screens/add_invoice_screen.h"
#include "features/jobs/blocs/add_job_bloc.h"
#include "features/jobs/screens/add_job_screen.h"
#include "features/pos/blocs/pos_bloc.h"
#include "features/pos/screens/pos_program.h"
#include "features/pos/screens/pos_screen.h"
#include "media_components/image_dialog.h"
#include "navigation/home/home_bloc.h"
#include "shell/home_screen.h"
#include "shell/home_side_bar.h"
#include "support/escpos_test_printer.h"
#include "support/routes/till_routes.h"
#include "support/solid_png.h"
#include "support/test_main.h"
#include "support/whole_program.h"
#include "support/zvt_test_terminal.h"

using namespace customers;
using namespace home;
using namespace invoices;
using namespace jobs;
using namespace pos;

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

// One request of a save, as the backend's rules name it.
struct SaveRequest {
    QByteArray method{};
    QString path{};
    // How a step names it.
    QString name{};
};

// A page the worker fills and saves: how to reach it, what the worker types as the record's own mark
// (unique per record, so that the backend's records tell each save apart) and what its notices say.
struct Form {
    QString name{};
    HomeStatus page = HomeStatus::customers;
    QString collection{};
    // The requests of one save in the order they go out; a fault meets one of them.
    QList<SaveRequest> requests{};
    // The mark of a stored record, empty when it has none.
    std::function<QString(const Json &record)> markOf{};
    // Whether a stored record holds what the worker gave besides the mark (a picture); none: the mark is all.
    std::function<bool(const Json &record)> whole{};
    // The notice of a create, and the beginning of the sentence that names a record found stored after
    // its answer was lost.
    QString created{};
    QString found{};
    std::function<QWidget *()> editor{};
    // Types the record with `mark` into the opened editor; false when a step did not come.
    std::function<bool(QWidget *editor, const QString &mark)> fill{};
    std::function<QString(QWidget *editor)> shownMark{};
    // Whether the editor still shows what the worker gave besides the mark; none: the mark is all.
    std::function<bool(QWidget *editor)> keptOnScreen{};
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

    // The backend's rule of the last fault installed, -1 when none.
    int m_faultRoute = -1;

    // The till page the worker sells at, the receipt number of the sale in its cart (empty when none),
    // what the worker was told of each sale by its receipt number, the booked sales whose print the
    // worker gave up when ending the program after it named the print, and the receipts the demo shop
    // had before.
    QPointer<Pos> m_till;
    QString m_sale;
    QMap<QString, Told> m_sales;
    QSet<QString> m_printGivenUp;
    QSet<QString> m_receiptsBefore;
    // Every notice seen, for a print's failure told while the worker was busy elsewhere.
    QStringList m_allNotices;
    std::unique_ptr<ZvtTestTerminal> m_terminal;
    std::unique_ptr<EscPosTestPrinter> m_printer;

    // The picture file the worker attaches to a job, and its bytes.
    QString m_picturePath;
    QByteArray m_pictureBytes;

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
            m_allNotices << m_newNotices.last();
        }
        m_seenBars.removeAll(nullptr);
    }

    bool settled()
    {
        return PendingWork::instance().count() == 0 && harness().networkIdle() &&
               !(m_editor && m_form.saving(m_editor)) &&
               !(m_till && (tillBloc()->bookingReceipt() || tillBloc()->changingCart())) &&
               !wholeprogram::openDialogWith(u"cashPaymentDialog"_s);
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
                if (!mark.startsWith(form.name))
                    continue;
                if (!m_told.contains(mark))
                    return fail(u"\"%1\" is stored, never typed"_s.arg(mark));
                if (form.whole && !form.whole(record))
                    return fail(u"\"%1\" is stored without its picture"_s.arg(mark));
            }
        }
        return soldAsTold();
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

    void install(Fault fault, const SaveRequest &request)
    {
        TestBackend &backend = harness().backend();
        // A fault whose request never went out (the program ended first) meets nobody later.
        backend.removeRoute(std::exchange(m_faultRoute, -1));
        const QByteArray &method = request.method;
        const QString &path = request.path;
        const std::chrono::milliseconds late(200 + pick(1300));
        switch (fault) {
        case Fault::none:
            break;
        case Fault::slow:
            m_faultRoute = backend.delayRoute(method, path, late, 1);
            break;
        case Fault::refuse:
            m_faultRoute =
                backend.respond(method, path, BackendResponse::error(500, u"Datenbank nicht erreichbar"_s), 1);
            break;
        case Fault::dropBefore:
            m_faultRoute = backend.respond(method, path, BackendResponse::dropConnection(), 1);
            break;
        case Fault::dropAfter:
            m_faultRoute = backend.faultAfterHandling(method, path, BackendResponse::dropConnection(), 1);
            break;
        case Fault::hangBefore:
            m_faultRoute = backend.respond(method, path, BackendResponse::hang(), 1);
            break;
        case Fault::hangAfter:
            m_faultRoute = backend.faultAfterHandling(method, path, BackendResponse::hang(), 1);
            break;
        case Fault::slowDropAfter:
            m_faultRoute = backend.faultAfterHandling(method, path, BackendResponse::dropConnection().delayed(late), 1);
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
        if (m_editor && m_form.keptOnScreen && !m_form.keptOnScreen(m_editor))
            return fail(u"a failure (%1) with the picture no longer on screen"_s.arg(notice));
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
        const QList<SaveRequest> &requests = m_form.requests;
        const SaveRequest &faulted = requests.size() == 1 ? requests.first() : requests.at(pick(int(requests.size())));
        note(u"save ("_s + faultText(fault) + (requests.size() == 1 ? QString() : u", "_s + faulted.name) + u')');
        install(fault, faulted);
        collectNotices();
        m_newNotices.clear();
        const int sentBefore = sentCount(requests);
        if (!m_form.save(m_editor))
            return fail(m_form.name + u": the save did not start"_s);
        m_told[m_typed] = Told::unknown;
        if (chance(4))
            return endProgram(); // at once, while the save is on its way
        if (!awaitAnswer(requests, sentBefore))
            return false;
        return m_unanswered || readNotices();
    }

    // How many of `requests` the backend received.
    int sentCount(const QList<SaveRequest> &requests)
    {
        int count = 0;
        for (const SaveRequest &request : requests)
            count += harness().backend().requestCount(request.method, request.path);
        return count;
    }

    // Until what the worker set going is answered (one of its `requests` went out, of which
    // `sentBefore` had before, and the program settled), or stalls at the backend: then m_unanswered.
    bool awaitAnswer(const QList<SaveRequest> &requests, int sentBefore)
    {
        const auto answeredNow = [&] {
            collectNotices();
            // A refused session refuses the save before it is sent.
            return (sentCount(requests) > sentBefore || openDialog(u"sessionExpiredDialog"_s)) && settled();
        };
        bool answered = QTest::qWaitFor(answeredNow, 2500);
        // Late, but on its way (a slow answer after a slow renewal): the worker waits for it.
        if (!answered && harness().backend().hangingCount() == 0)
            answered = QTest::qWaitFor(answeredNow, 15000);
        if (answered)
            return true;
        if (harness().backend().hangingCount() == 0)
            return fail(u"neither answered nor stalled at the backend"_s);
        m_unanswered = true;
        note(u"no answer"_s);
        return true;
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

    // The worker ends the program while it names a receipt being booked or printed: what is booked of
    // the worker's sales and not printed yet may go unprinted, as the question said.
    void givesUpPrints(const QString &explanation)
    {
        if (!explanation.contains(u"Beleg wird"_s))
            return;
        for (const Json &receipt : harness().backend().records(u"receipts"_s)) {
            const QString number = QString::fromStdString(receipt.value("receipt_number", ""));
            if (!m_receiptsBefore.contains(number) && !printedOrTold(number))
                m_printGivenUp.insert(number);
        }
        if (!m_sale.isEmpty())
            m_printGivenUp.insert(m_sale);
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
                        givesUpPrints(explanationOf(question));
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
            return m_till ? readSale(false) : readNotices();
        }
        // Ended: what the editor sent and was not answered is unknown; what it was told stays.
        if (!readNotices())
            return false;
        // Ended by itself once the save was answered: the save succeeded, else the program had stayed.
        if (!m_typed.isEmpty() && m_told.value(m_typed) == Told::unknown && !endedAnyway && !discarded)
            m_told[m_typed] = Told::stored;
        endEditor();
        m_till = nullptr;
        m_sale.clear();
        harness().end();
        harness().backend().releaseHanging(BackendResponse::dropConnection());
        // A new process: its till checks for a transaction an earlier run left.
        ApiCashRegisterRepository::resetInterruptedTransactionCheckForTests();
        harness().start({1400, 900});
        AppHarness::useQuickReceiptPrinter();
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

    // ---- the till ----

    PosBloc *tillBloc() const { return m_till->findChild<PosBloc *>(); }

    // "Kasse" in the side bar; the day opened when the till asks for it. False (with the failure) when the
    // till did not come ready to sell.
    bool openTill()
    {
        HomeScreen *home = homeScreen();
        if (!home)
            return fail(u"no home screen"_s);
        note(u"opens the till"_s);
        QTest::mouseClick(sideBarButton(home, HomeStatus::pos), Qt::LeftButton);
        Pos *page = nullptr;
        if (!QTest::qWaitFor([&] { return (page = qobject_cast<Pos *>(home->currentPage())) != nullptr; }, 10000))
            return fail(u"the till did not open"_s);
        PosBloc *till = page->findChild<PosBloc *>();
        const auto opening = [page] {
            auto *dialog = page->findChild<QWidget *>(u"cashDrawerOpeningDialog"_s);
            return dialog && dialog->isVisible();
        };
        if (!QTest::qWaitFor([&] { return till->state().cashDrawerSession.has_value() || opening(); }, 10000))
            return fail(u"the till neither opened its day nor asked for it"_s);
        if (!till->state().cashDrawerSession && !openTillDay(page))
            return fail(u"the day's opening did not show"_s);
        if (!QTest::qWaitFor(
                [&] {
                    return till->state().cashDrawerSession.has_value() &&
                           till->state().printerAvailable == std::optional(true) && page->shownTileCount() >= 2;
                },
                10000))
            return fail(u"the till did not get ready to sell"_s);
        m_till = page;
        m_sale.clear();
        return true;
    }

    // The sale's line is shown in the till's cart.
    bool saleOnScreen() const
    {
        const QList<QWidget *> rows = m_till->findChildren<QWidget *>(u"positionRow"_s);
        return std::any_of(rows.cbegin(), rows.cend(), [](QWidget *row) { return row->isVisible(); });
    }

    // A part's tile tapped into the empty cart; the transaction's start meets a fault.
    bool tapTile()
    {
        static const QStringList parts{u"USB-C Kabel 1 m"_s, u"Panzerglas iPhone 13"_s};
        const QString name = parts.at(pick(int(parts.size())));
        const SaveRequest start{"POST", u"/receipts/transactions"_s, u"transaction start"_s};
        const Fault fault = chance(2) ? Fault::none : Fault(pick(8));
        note(u"taps \"%1\" (start %2)"_s.arg(name, faultText(fault)));
        QWidget *tile = nullptr;
        const bool shown = QTest::qWaitFor([&] {
            for (QLabel *label : m_till->findChildren<QLabel *>(u"partNameLabel"_s)) {
                if (label->text() == name && label->isVisible())
                    tile = label->parentWidget();
            }
            return tile != nullptr;
        });
        if (!shown)
            return fail(u"the tile of \"%1\" is not shown"_s.arg(name));
        install(fault, start);
        collectNotices();
        m_newNotices.clear();
        const int sentBefore = sentCount({start});
        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(5, 5));
        if (!awaitAnswer({start}, sentBefore))
            return false;
        return m_unanswered || readSale();
    }

    // How the worker pays the sale in the cart.
    enum class Payment { cash, card, heldCharge };

    // The sale paid: "Bar bezahlen" with 50 € handed over, "Mit Karte bezahlen" at the terminal double,
    // or "Beleg erneut buchen" for a card charge the till holds; the stock look-up or the booking meets a
    // fault. A card's dialog stays until the booking ends, so no stall meets a card's booking.
    bool pay(Payment payment)
    {
        static const QList<SaveRequest> requests{{"GET", u"/individual-parts"_s, u"stock look-up"_s},
                                                 {"PUT", u"/receipts/transactions"_s, u"booking"_s}};
        static const QList<Fault> cardFaults{Fault::none,       Fault::slow,      Fault::refuse,
                                             Fault::dropBefore, Fault::dropAfter, Fault::slowDropAfter};
        const Fault fault = payment == Payment::cash ? Fault(pick(8)) : cardFaults.at(pick(int(cardFaults.size())));
        const SaveRequest &faulted = requests.at(pick(int(requests.size())));
        static const QStringList ways{u"in cash"_s, u"by card"_s, u"with the held charge"_s};
        note(u"pays %1 %2 (%3, %4)"_s.arg(m_sale, ways.at(int(payment)), faultText(fault), faulted.name));
        install(fault, faulted);
        collectNotices();
        m_newNotices.clear();
        const int sentBefore = sentCount(requests);
        if (payment == Payment::cash) {
            if (!wholeprogram::payInCashDialog(m_till, u"5000"_s))
                return fail(u"the cash dialog did not open"_s);
        } else if (payment == Payment::heldCharge) {
            QTest::mouseClick(m_till->findChild<QWidget *>(u"bookHeldCardButton"_s), Qt::LeftButton);
        } else {
            QTest::mouseClick(m_till->findChild<QWidget *>(u"payCardButton"_s), Qt::LeftButton);
            QDialog *card = nullptr;
            if (!QTest::qWaitFor([&] { return (card = wholeprogram::openDialogWith(u"cardPaymentDialog"_s)); }))
                return fail(u"the card dialog did not open"_s);
            m_sales[m_sale] = Told::unknown;
            // The dialog closes itself once the sale is booked; after a failure the worker closes it.
            const QPointer<QDialog> open(card);
            const bool closed = QTest::qWaitFor(
                [&] {
                    if (!open || !open->isVisible())
                        return true;
                    if (tillBloc()->state().zvtStatus != std::optional(ZvtStatus::waiting) &&
                        !tillBloc()->bookingReceipt()) {
                        auto *close = open->findChild<QAbstractButton *>(u"closeButton"_s);
                        if (close && close->isVisible())
                            QTest::mouseClick(close, Qt::LeftButton);
                    }
                    return false;
                },
                20000);
            if (!closed)
                return fail(u"the card dialog stayed open"_s);
        }
        m_sales[m_sale] = Told::unknown;
        if (payment == Payment::cash && chance(4))
            return endProgram(); // at once, while the booking is on its way
        if (!awaitAnswer(requests, sentBefore))
            return false;
        return m_unanswered || readSale();
    }

    bool heldChargeShown() const
    {
        auto *banner = m_till->findChild<QWidget *>(u"heldCardBanner"_s);
        return banner && banner->isVisible();
    }

    // What the worker reads at the till once it is answered: the sale paid (its cart empty, nothing
    // failed), or failed with its line still in the cart. Unless `answered`, a sale still in the cart
    // with nothing told may still be on its way (the program kept open while it books).
    bool readSale(bool answered = true)
    {
        collectNotices();
        QString failure;
        for (const QString &notice : std::exchange(m_newNotices, {})) {
            note(u"reads \""_s + notice.left(70) + u'"');
            if (notice.startsWith(u"Fehler"_s) && failure.isEmpty())
                failure = notice;
        }
        PosBloc *till = tillBloc();
        if (m_sale.isEmpty()) {
            if (till->state().activeTransaction && saleOnScreen())
                m_sale = till->state().activeTransaction->receiptNumber;
            return true;
        }
        if (m_sales.value(m_sale) != Told::unknown)
            return true; // tapped, not paid yet
        // A charge the till holds for the sale tells that its booking failed as a notice does.
        if (failure.isEmpty() && heldChargeShown())
            failure = u"held charge"_s;
        if (!failure.isEmpty()) {
            if (!saleOnScreen())
                return fail(u"the failed sale %1 (%2) is no longer in the cart"_s.arg(m_sale, failure));
            m_sales[m_sale] = failure.contains(u"nicht bekannt"_s) ? Told::unknown : Told::notStored;
            return true;
        }
        if (saleOnScreen())
            return !answered || fail(u"the sale %1 was neither paid nor its failure told"_s.arg(m_sale));
        note(u"paid"_s);
        m_sales[m_sale] = Told::stored;
        m_sale.clear();
        return true;
    }

    // Another page from the side bar; a sale in the cart makes the till ask, and `discard` gives it up.
    bool leaveTill(bool discard)
    {
        note(u"leaves the till"_s);
        HomeScreen *home = homeScreen();
        const QPointer<Pos> page = m_till;
        QTest::mouseClick(sideBarButton(home, HomeStatus::customers), Qt::LeftButton);
        QDialog *question = nullptr;
        const auto refused = [&] {
            return std::any_of(m_newNotices.cbegin(), m_newNotices.cend(), [](const QString &notice) {
                return notice.contains(u"bevor Sie die Kasse verlassen"_s);
            });
        };
        if (!QTest::qWaitFor(
                [&] {
                    collectNotices();
                    return !page || home->currentPage() != page ||
                           (question = openDialog(u"discardChangesDialog"_s)) != nullptr || refused();
                },
                5000))
            return fail(u"leaving the till neither left nor asked"_s);
        if (page && home->currentPage() == page && !question) {
            // A held charge keeps the worker at the till until it is booked.
            note(u"the till stays"_s);
            return heldChargeShown() ? readSale(false)
                                     : fail(u"the till refused to be left: "_s + m_newNotices.join(u" | "_s));
        }
        if (question) {
            if (!discard) {
                note(u"keeps selling"_s);
                press(question, u"keepEditingButton"_s);
                return QTest::qWaitFor([] { return !openDialog(u"discardChangesDialog"_s); }) && page &&
                               home->currentPage() == page
                           ? readSale()
                           : fail(u"\"Weiter bearbeiten\" left the till"_s);
            }
            note(u"gives the sale up"_s);
            press(question, u"discardChangesButton"_s);
            if (!QTest::qWaitFor([&] { return !page || home->currentPage() != page; }, 5000))
                return fail(u"giving the sale up did not leave the till"_s);
        } else if (saleOnScreen()) {
            return fail(u"left the till with the sale %1 without asking"_s.arg(m_sale));
        }
        m_till = nullptr;
        m_sale.clear();
        return readNotices();
    }

    bool tillStep()
    {
        // A sale whose card charge the till held is back in its cart after a restart.
        if (m_sale.isEmpty() && saleOnScreen() && tillBloc()->state().activeTransaction)
            m_sale = tillBloc()->state().activeTransaction->receiptNumber;
        if (m_unanswered) {
            if (chance(2))
                return endProgram();
            note(u"answer comes late (lost)"_s);
            harness().backend().releaseHanging(BackendResponse::dropConnection());
            if (!QTest::qWaitFor([&] { return settled(); }, 10000))
                return fail(u"a late lost answer never settled"_s);
            m_unanswered = false;
            return readSale();
        }
        if (m_sale.isEmpty()) {
            switch (pick(5)) {
            case 0:
            case 1:
            case 2:
                return tapTile();
            case 3:
                return leaveTill(true);
            default:
                return endProgram();
            }
        }
        // A charge the till holds is booked again: the till takes no other payment beside it, nor leaves.
        if (heldChargeShown()) {
            switch (pick(4)) {
            case 0:
            case 1:
                return pay(Payment::heldCharge);
            case 2:
                return leaveTill(true);
            default:
                return endProgram();
            }
        }
        switch (pick(7)) {
        case 0:
        case 1:
            return pay(Payment::cash);
        case 2:
        case 3:
            return pay(Payment::card);
        case 4:
            return leaveTill(chance(2));
        case 5:
            return endProgram();
        default:
            note(u"slow token renewal"_s);
            harness().backend().delayRoute("POST", u"/auth/refresh"_s, std::chrono::milliseconds(200 + pick(800)), 1);
            return true;
        }
    }

    bool printedOrTold(const QString &receiptNumber) const
    {
        const QString notPrinted = u"Der Beleg "_s + receiptNumber + u" wurde gebucht, aber nicht gedruckt"_s;
        return m_printer->printedReceipt(receiptNumber) ||
               std::any_of(m_allNotices.cbegin(), m_allNotices.cend(),
                           [&](const QString &notice) { return notice.contains(notPrinted); });
    }

    // Every sale the worker saw paid is booked, none told failed or given up is; no booked sale was sent
    // cancelled; each booked sale printed its receipt or told why not, unless the worker ended the program
    // while it named that print.
    bool soldAsTold()
    {
        TestBackend &backend = harness().backend();
        QSet<std::string> booked;
        QStringList unprinted;
        for (const Json &receipt : backend.records(u"receipts"_s)) {
            const QString number = QString::fromStdString(receipt.value("receipt_number", ""));
            if (m_receiptsBefore.contains(number))
                continue;
            const bool finished = receipt.value("transaction_state", "") == "FINISHED";
            const Told told = m_sales.value(number, Told::nothing);
            const bool right = finished ? told == Told::stored || told == Told::unknown : told != Told::stored;
            if (!right)
                return fail(u"the sale %1 is %2 at the backend, the worker was told: %3"_s.arg(
                    number, finished ? u"booked"_s : u"not booked"_s, toldText(told)));
            if (!finished)
                continue;
            booked.insert(receipt.value("transaction_id", ""));
            if (!printedOrTold(number) && !m_printGivenUp.contains(number))
                unprinted << number;
        }
        if (const std::optional<std::string> cancelled = bookedTransactionSentCancelled(backend, booked))
            return fail(u"the booked transaction %1 was sent CANCELLED"_s.arg(QString::fromStdString(*cancelled)));
        // A print still on its way ends before it is judged: the printer double keeps a job once its
        // connection closed.
        if (m_unanswered || unprinted.isEmpty())
            return true;
        const bool printed = QTest::qWaitFor(
            [&] {
                collectNotices();
                return PendingWork::instance().count() == 0 &&
                       std::all_of(unprinted.cbegin(), unprinted.cend(),
                                   [&](const QString &number) { return printedOrTold(number); });
            },
            10000);
        return printed || fail(u"the booked sale %1 was neither printed nor its failure told"_s.arg(unprinted.first()));
    }

    bool step()
    {
        if (openDialog(u"sessionExpiredDialog"_s))
            return signInOverKeptEditor();
        if (m_till)
            return tillStep();
        if (!m_editor) {
            if (chance(6))
                return endProgram();
            // The till is one more place besides the editors.
            return pick(int(m_forms.size()) + 1) == 0 ? openTill() : openEditor();
        }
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
                .requests = {{"POST", u"/customers"_s, u"customer"_s}},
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
            .requests = {{"POST", u"/jobs"_s, u"job"_s}},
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

    // The job with a history entry that brings a picture from a file: its save asks for an upload address,
    // uploads the picture and then sends the job, which names the stored picture.
    Form pictureJobForm()
    {
        Form form = jobForm();
        form.name = u"Bildauftrag"_s;
        form.requests = {{"GET", u"/jobs/file-upload-url"_s, u"upload address"_s},
                         {"PUT", u"/uploads/*"_s, u"upload"_s},
                         {"POST", u"/jobs"_s, u"job"_s}};
        form.fill = [this, fillJob = form.fill](QWidget *page, const QString &mark) {
            return fillJob(page, mark) && attachPicture(qobject_cast<AddJobScreen *>(page));
        };
        form.keptOnScreen = [](QWidget *editor) {
            return showsUnsavedPicture(editor);
        };
        form.whole = [this](const Json &record) {
            const QMap<QString, TestBackend::StoredFile> files = harness().backend().uploadedFiles();
            int pictures = 0;
            for (const Json &entry : record.value("history", Json::array())) {
                for (const Json &image : entry.value("images", Json::array())) {
                    const QString name = QString::fromStdString(image.value("image", ""));
                    if (files.value(name).bytes != m_pictureBytes)
                        return false;
                    ++pictures;
                }
            }
            return pictures == 1;
        };
        return form;
    }

    // A click at the middle of `widget`, scrolled into its page's view first.
    static void clickInView(QWidget *widget)
    {
        for (QWidget *above = widget->parentWidget(); above; above = above->parentWidget()) {
            if (auto *area = qobject_cast<QScrollArea *>(above))
                area->ensureWidgetVisible(widget);
        }
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }

    static QWidget *shownChild(QWidget *in, const QString &name)
    {
        for (QWidget *child : in->findChildren<QWidget *>(name)) {
            if (child->isVisible())
                return child;
        }
        return nullptr;
    }

    // The history entry's picture button marks a picture that is not stored yet.
    static bool showsUnsavedPicture(QWidget *editor)
    {
        QWidget *show = shownChild(editor, u"showImagesButton"_s);
        return show && show->toolTip().contains(u"ungesicherte Änderungen"_s);
    }

    // A new history entry, "Bilder hochladen / aufnehmen", the picture file chosen in the file picker and
    // "Bilder hinzufügen"; false when a step did not come.
    bool attachPicture(AddJobScreen *editor)
    {
        QWidget *add = shownChild(editor, u"addHistoryButton"_s);
        if (!add)
            return false;
        clickInView(add);
        QWidget *upload = nullptr;
        if (!QTest::qWaitFor([&] { return (upload = shownChild(editor, u"uploadImagesButton"_s)) != nullptr; }))
            return false;
        clickInView(upload);
        QDialog *dialog = nullptr;
        if (!QTest::qWaitFor([&] { return (dialog = wholeprogram::openDialogWith(u"imageDialogBody"_s)) != nullptr; }))
            return false;
        auto *body = dialog->findChild<ImageDialogBody *>();
        QTest::mouseClick(body->findChild<QWidget *>(u"pickFilesButton"_s), Qt::LeftButton);
        QFileDialog *picker = nullptr;
        if (!QTest::qWaitFor([&] {
                for (QWidget *window : QApplication::topLevelWidgets()) {
                    if (auto *shown = qobject_cast<QFileDialog *>(window); shown && shown->isVisible())
                        picker = shown;
                }
                return picker != nullptr;
            }))
            return false;
        picker->selectFile(m_picturePath);
        static_cast<QDialog *>(picker)->accept();
        if (!QTest::qWaitFor([&] { return body->collected().size() == 1; }))
            return false;
        QTest::mouseClick(body->findChild<QWidget *>(u"addImagesButton"_s), Qt::LeftButton);
        QApplication::setActiveWindow(editor->window());
        return QTest::qWaitFor([&] { return !wholeprogram::openDialogWith(u"imageDialogBody"_s); }) &&
               QTest::qWaitFor([&] { return showsUnsavedPicture(editor); });
    }

    // An invoice for a customer of the demo shop with one free line named with the mark.
    Form invoiceForm()
    {
        return {.name = u"Rechnung"_s,
                .page = HomeStatus::invoices,
                .collection = u"invoices"_s,
                .requests = {{"POST", u"/invoices"_s, u"invoice"_s}},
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
        m_allNotices.clear();
        m_faultRoute = -1;
        m_till = nullptr;
        m_sale.clear();
        m_sales.clear();
        m_printGivenUp.clear();
        m_receiptsBefore.clear();
        for (const Json &receipt : harness().backend().records(u"receipts"_s))
            m_receiptsBefore.insert(QString::fromStdString(receipt.value("receipt_number", "")));
        // The workstation is the shop's till, with this machine's card terminal and printer doubles.
        m_terminal = std::make_unique<ZvtTestTerminal>();
        QVERIFY(m_terminal->listenOnLoopback());
        m_printer = std::make_unique<EscPosTestPrinter>();
        QVERIFY(m_printer->listenOnLoopback());
        harness().registerTillWith(m_terminal->serverPort(), m_printer->serverPort());
    }
    void cleanup()
    {
        harness().backend().releaseHanging(BackendResponse::dropConnection());
        tearDownDemo();
        // What closing the till started ends here rather than in the next seed's program.
        QTRY_COMPARE_WITH_TIMEOUT(closingWorkRunning(), 0, 10000);
        programTillEnvironment() = PosBlocEnvironment{};
        m_terminal.reset();
        m_printer.reset();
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
        QTemporaryDir pictures;
        m_picturePath = pictures.filePath(u"display.png"_s);
        m_pictureBytes = solidPng(QColor(40, 120, 200), {60, 40});
        QFile picture(m_picturePath);
        QVERIFY(picture.open(QIODevice::WriteOnly) && picture.write(m_pictureBytes) == m_pictureBytes.size());
        picture.close();
        m_forms = {customerForm(), jobForm(), pictureJobForm(), invoiceForm()};
        harness().backend().setAccessTokenLifetime(std::chrono::seconds(2));
        harness().start({1400, 900});
        AppHarness::useQuickReceiptPrinter();
        HomeScreen *home = signInStarted();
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
