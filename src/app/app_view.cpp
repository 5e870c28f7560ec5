#include "app/app_view.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QVBoxLayout>

#include "app/public_pages.h"
#include "app/root_page.h"
#include "components/container_icon_button.h"
#include "components/custom_dialog.h"
#include "components/desktop_close_filter.h"
#include "components/flush_bar.h"
#include "components/loading_overlay.h"
#include "components/page_stack.h"
#include "components/theme.h"
#include "components/unsaved_changes.h"
#include "core/bloc/bloc_base.h"
#include "core/logging/developer_log.h"
#include "core/logging/logger.h"
#include "core/utils/closing_hold.h"
#include "features/store/blocs/store_bloc.h"

using namespace store;

namespace {

constexpr QRgb programPrimary = 0xFF4042E2;
constexpr QRgb programSecondary = 0xFFE73A60;

} // namespace

ThemeChoice themeChoice(const StoreState &state)
{
    ThemeChoice choice;
    choice.primary = QColor::fromRgba(state.store ? state.store->primaryColor : programPrimary);
    choice.secondary = QColor::fromRgba(state.store ? state.store->secondaryColor : programSecondary);
    choice.dark = state.darkMode;
    if (choice.dark && state.status == StoreStatus::loading)
        choice.primary = Qt::white;
    return choice;
}

AppView::AppView(AppServices services, const QString &startLocation, QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_router(startLocation)
{
    setObjectName(QStringLiteral("appView"));
    setWindowTitle(QStringLiteral("Morvantis"));
    // Before the first page: each change of the application's style sheet has it parsed again at the
    // next widget, so the program's colours come first.
    applyTheme();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_pages = new PageStack(this);
    layout->addWidget(m_pages, 1);
    // The window's notices take a strip of their own below the pages, which give up that room: a bar
    // floating at the bottom covered what a page keeps there (the till's payment buttons, a form's save
    // button) for as long as it showed. A page with a strip of its own keeps its notices there; a dialog's
    // notices float over the dialog.
    m_notices = new NoticeArea(this);
    m_notices->layout()->setContentsMargins(12, 4, 12, 8);
    layout->addWidget(m_notices);
    NoticeArea::serve(this, m_notices);
    // Closing the window with unsaved changes on any page asks first.
    m_closeGuard = new UnsavedChangesCloseGuard(this, m_pages);

    m_patienceTimer.setSingleShot(true);
    connect(&m_patienceTimer, &QTimer::timeout, this, [this] {
        if (m_ending == Ending::writes)
            offerEndingAnyway();
    });
    m_closingTimer.setSingleShot(true);
    connect(&m_closingTimer, &QTimer::timeout, this, [this] {
        if (m_ending != Ending::closing)
            return;
        if (PendingWork::instance().count(PendingKind::terminal) > 0) {
            m_closingTimer.start(closingLimit);
            return;
        }
        QStringList left;
        for (const PendingEntry &entry : waitedFor(m_ending))
            left << entry.what;
        logger().warning(QStringLiteral("Ending the program with closing work still running: ") +
                         left.join(QStringLiteral(", ")));
        endNow();
    });
    const auto changed = [this] {
        if (m_ending == Ending::no || m_ending == Ending::done || m_checkQueued)
            return;
        m_checkQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_checkQueued = false;
            checkEnding();
        });
    };
    connect(&PendingWork::instance(), &PendingWork::started, this, changed);
    connect(&PendingWork::instance(), &PendingWork::ended, this, [this, changed](const PendingEntry &entry) {
        noteEnded(entry);
        changed();
    });

    // While a dialog a page opened blocks the window, the desktop's close would not reach it.
    if (const std::optional<DesktopCloseFilter::Atoms> atoms = DesktopCloseFilter::serverAtoms()) {
        m_desktopClose = std::make_unique<DesktopCloseFilter>(this, *atoms);
        QCoreApplication::instance()->installNativeEventFilter(m_desktopClose.get());
    }

    connect(m_services.store, &BlocBase::stateChanged, this, &AppView::applyTheme);
    connect(&m_router, &Router::locationChanged, this, &AppView::showLocation);
    showLocation(m_router.location());
}

AppView::~AppView()
{
    // The pages go while the services they were built with still exist.
    delete m_pages;
    m_pages = nullptr;
}

void AppView::closeEvent(QCloseEvent *event)
{
    const bool waitingAlready = m_ending == Ending::writes || m_ending == Ending::closing;
    if (m_ending == Ending::no) {
        for (BlocBase *holder : findChildren<BlocBase *>()) {
            if (auto *hold = dynamic_cast<ClosingHold *>(holder))
                hold->settleBeforeClosing();
        }
        if (!waitedFor(Ending::writes).isEmpty()) {
            m_ending = Ending::writes;
            m_failedWrites.clear();
            m_patienceTimer.start(m_answerPatience);
            showEnding();
        } else if (refusedEnding({})) {
            event->ignore();
            return;
        } else if (closePages()) {
            m_ending = Ending::closing;
        } else {
            m_ending = Ending::done;
        }
    }
    // A second close while the program waits is the worker asking to end: it names what is not answered
    // and offers to end without it.
    if (m_ending != Ending::done) {
        if (waitingAlready)
            offerEndingAnyway();
        event->ignore();
        return;
    }
    // Dialogs the pages opened are windows of their own: left open, they would outlive the window and
    // keep the program running. Their holders closed with the pages' holders.
    for (QDialog *dialog : findChildren<QDialog *>()) {
        if (dialog->isVisible())
            dialog->reject();
    }
    QWidget::closeEvent(event);
}

bool AppView::refusedEnding(const QStringList &failures)
{
    QStringList refusals;
    for (BlocBase *holder : findChildren<BlocBase *>()) {
        if (auto *hold = dynamic_cast<ClosingHold *>(holder)) {
            if (const std::optional<QString> refusal = hold->closingRefusal())
                refusals << *refusal;
        }
    }
    refusals.removeDuplicates();
    if (failures.isEmpty() && refusals.isEmpty())
        return false;
    // The worker goes on working: a later close waits again for everything on its way.
    m_abandoned.clear();
    QStringList lines;
    if (!failures.isEmpty()) {
        logger().warning(QStringLiteral("Not ending the program: a write failed while it waited: ") +
                         failures.join(QStringLiteral("; ")));
        lines << QStringLiteral("Nicht alles wurde gespeichert. ") + failures.join(u'\n');
    }
    if (!refusals.isEmpty()) {
        logger().warning(QStringLiteral("Not ending the program: ") + refusals.join(QStringLiteral("; ")));
        lines << refusals;
    }
    generateCustomFlushBar(this, lines.join(u'\n'), QStringLiteral("Morvantis wurde nicht beendet"), true)->show();
    return true;
}

bool AppView::closePages()
{
    m_terminalAtClose.clear();
    m_terminalOutcomes.clear();
    m_closingFailures.clear();
    for (const PendingEntry &entry : PendingWork::instance().running()) {
        if (entry.kind == PendingKind::terminal)
            m_terminalAtClose << entry.id;
    }
    for (BlocBase *holder : findChildren<BlocBase *>())
        holder->close();
    if (waitedFor(Ending::closing).isEmpty())
        return false;
    m_closingTimer.start(closingLimit);
    showEnding();
    return true;
}

void AppView::noteEnded(const PendingEntry &entry)
{
    if (m_ending == Ending::writes && entry.kind == PendingKind::write && entry.failed)
        m_failedWrites << entry;
    if (m_ending == Ending::closing && entry.kind == PendingKind::terminal) {
        if (m_terminalAtClose.contains(entry.id) && !entry.outcome.isEmpty())
            m_terminalOutcomes << entry.outcome;
        // The terminal's own limits bound its work; the rest gets its time from here.
        m_closingTimer.start(closingLimit);
    }
    if (m_ending == Ending::closing && entry.kind == PendingKind::closing && entry.failed && !entry.outcome.isEmpty())
        m_closingFailures << entry.outcome;
    // A page left while the program goes on (the till by the side bar) closed its holders; what that could
    // not do (a sale the backend still holds open) is the worker's to know as it is when the window closes.
    if (m_ending == Ending::no && entry.kind == PendingKind::closing && entry.failed && !entry.outcome.isEmpty())
        generateCustomFlushBar(this, entry.outcome, QStringLiteral("Fehler"), true)->show();
}

void AppView::checkEnding()
{
    if (m_ending == Ending::writes) {
        if (!waitedFor(m_ending).isEmpty()) {
            showEnding();
            return;
        }
        m_ending = Ending::no;
        m_patienceTimer.stop();
        closeEndingQuestion();
        updateLoadingOverlay(m_endingOverlay, this, false);
        QStringList failures;
        for (const PendingEntry &entry : std::as_const(m_failedWrites))
            failures << entry.what + QStringLiteral(": ") + entry.outcome;
        failures.removeDuplicates();
        // Through the guard again: changes that are still unsaved now are asked about.
        if (!refusedEnding(failures))
            close();
        return;
    }
    if (m_ending == Ending::closing) {
        if (!waitedFor(m_ending).isEmpty()) {
            showEnding();
            return;
        }
        endNow();
    }
}

QList<PendingEntry> AppView::waitedFor(Ending stage) const
{
    QList<PendingEntry> waited;
    for (const PendingEntry &entry : PendingWork::instance().running()) {
        if (m_abandoned.contains(entry.id) || (stage == Ending::writes && entry.kind != PendingKind::write))
            continue;
        waited << entry;
    }
    return waited;
}

void AppView::offerEndingAnyway()
{
    if (m_endingQuestion || (m_ending != Ending::writes && m_ending != Ending::closing))
        return;
    QStringList open;
    for (const PendingEntry &entry : waitedFor(m_ending))
        open << entry.what;
    open.removeDuplicates();
    if (open.isEmpty())
        return;
    auto *body = new ConfirmationBody(
        QStringLiteral("Morvantis wartet noch"),
        QStringLiteral("Noch keine Antwort auf: ") + open.join(QStringLiteral(", ")) +
            QStringLiteral(".\nWenn Sie Morvantis jetzt beenden, ist nicht bekannt, ob das erledigt wurde; was "
                           "nicht gespeichert wurde, geht verloren."),
        600);
    auto *dialog = new CustomDialog(body, this);
    dialog->setObjectName(QStringLiteral("endingAnywayDialog"));
    m_endingQuestion = dialog;
    auto *wait = new ContainerIconButton({.text = QStringLiteral("Weiter warten"),
                                          .background = themeColors().panel,
                                          .foreground = themeColors().onSurface,
                                          .small = true},
                                         body);
    wait->setObjectName(QStringLiteral("keepWaitingButton"));
    auto *end = new ContainerIconButton(
        {.text = QStringLiteral("Trotzdem beenden"), .background = themeColors().error, .small = true}, body);
    end->setObjectName(QStringLiteral("endAnywayButton"));
    connect(wait, &QAbstractButton::clicked, dialog, &QDialog::reject);
    connect(body, &ConfirmationBody::cancelIconPressed, dialog, &QDialog::reject);
    connect(end, &QAbstractButton::clicked, dialog, &QDialog::accept);
    body->addButton(wait);
    body->addButton(end);
    connect(dialog, &QDialog::finished, this, [this, dialog](int result) {
        dialog->deleteLater();
        m_endingQuestion = nullptr;
        if (m_ending != Ending::writes && m_ending != Ending::closing)
            return;
        if (result != QDialog::Accepted) {
            if (m_ending == Ending::writes)
                m_patienceTimer.start(m_answerPatience);
            return;
        }
        QStringList left;
        for (const PendingEntry &entry : waitedFor(m_ending)) {
            m_abandoned << entry.id;
            left << entry.what;
        }
        logger().warning(QStringLiteral("Ending the program without answers, as the worker chose: ") +
                         left.join(QStringLiteral(", ")));
        // The worker agreed to lose what is not answered; the rest of the ending runs as before.
        checkEnding();
    });
    dialog->open();
    wait->setFocus();
}

void AppView::closeEndingQuestion()
{
    if (m_endingQuestion) {
        QDialog *dialog = m_endingQuestion;
        m_endingQuestion = nullptr;
        dialog->disconnect(this);
        dialog->reject();
        dialog->deleteLater();
    }
}

void AppView::keepAfterFailedClosing()
{
    m_closingTimer.stop();
    closeEndingQuestion();
    m_ending = Ending::no;
    updateLoadingOverlay(m_endingOverlay, this, false);
    QStringList lines = m_closingFailures + m_terminalOutcomes;
    m_closingFailures.clear();
    m_terminalOutcomes.clear();
    m_abandoned.clear();
    lines.removeDuplicates();
    logger().warning(QStringLiteral("Not ending the program: closing failed: ") + lines.join(QStringLiteral("; ")));
    // The pages' holders are closed: the location's page is built anew, so that the worker goes on with
    // pages that work (a till opened again finds the sale the backend still holds).
    showLocation(m_router.location());
    generateCustomFlushBar(this, lines.join(u'\n'), QStringLiteral("Morvantis wurde nicht beendet"), true)->show();
}

void AppView::showEnding()
{
    QStringList waitingFor;
    for (const PendingEntry &entry : waitedFor(m_ending))
        waitingFor << entry.what;
    waitingFor.removeDuplicates();
    QStringList lines{QStringLiteral("Morvantis wird beendet …")};
    if (!waitingFor.isEmpty())
        lines << QStringLiteral("Wartet auf: ") + waitingFor.join(QStringLiteral(", "));
    lines << m_terminalOutcomes;
    updateLoadingOverlay(m_endingOverlay, this, true, lines.join(u'\n'), QStringLiteral("endingOverlay"));
}

void AppView::endNow()
{
    m_closingTimer.stop();
    closeEndingQuestion();
    if (!m_closingFailures.isEmpty()) {
        keepAfterFailedClosing();
        return;
    }
    if (!m_terminalOutcomes.isEmpty()) {
        m_ending = Ending::telling;
        tellTerminalOutcomes();
        return;
    }
    m_ending = Ending::done;
    m_closeGuard->passFromNowOn();
    close();
}

void AppView::tellTerminalOutcomes()
{
    updateLoadingOverlay(m_endingOverlay, this, false);
    auto *body = new ConfirmationBody(QStringLiteral("EC-Terminal"), m_terminalOutcomes.join(u'\n'), 600);
    auto *dialog = new CustomDialog(body, this);
    dialog->setObjectName(QStringLiteral("terminalOutcomeDialog"));
    auto *ok = new ContainerIconButton({.text = QStringLiteral("OK"), .small = true}, body);
    ok->setObjectName(QStringLiteral("okButton"));
    connect(ok, &QAbstractButton::clicked, dialog, &QDialog::accept);
    connect(body, &ConfirmationBody::cancelIconPressed, dialog, &QDialog::accept);
    body->addButton(ok);
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        dialog->deleteLater();
        m_terminalOutcomes.clear();
        m_ending = Ending::done;
        m_closeGuard->passFromNowOn();
        close();
    });
    dialog->open();
    ok->setFocus();
}

QWidget *AppView::routePage() const
{
    return m_pages->root();
}

void AppView::showLocation(const QString &location)
{
    const RouteMatch match = matchLocation(location);
    if (std::holds_alternative<RootLocation>(match))
        m_pages->setRoot(new RootPage(m_services));
    else
        m_pages->setRoot(buildPublicPage(match, m_services));
}

void AppView::applyTheme()
{
    qCDebug(developerLog).noquote() << "building Morvantis";
    const ThemeChoice choice = themeChoice(m_services.store->state());
    Theme &theme = Theme::instance();
    theme.setShopColors(choice.primary, choice.secondary);
    theme.setDarkMode(choice.dark);
}
