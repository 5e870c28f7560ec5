#include "app/morvantis.h"

#include <QVBoxLayout>
#include <QWindow>

#include "api_repository/express_api_repository.h"
#include "app/error_screen.h"
#include "app/splash_screen.h"
#include "components/dialog_service.h"
#include "components/loading_overlay.h"
#include "components/page_stack.h"
#include "components/unsaved_changes.h"
#include "core/local_cache.h"
#include "core/logging/logger.h"
#include "customer_repository/api_customer_repository.h"
#include "features/authentication/blocs/authentication_bloc.h"
#include "features/authentication/blocs/my_user_bloc.h"
#include "features/authentication/blocs/partner_bloc.h"
#include "features/authentication/blocs/sign_in_bloc.h"
#include "features/authentication/screens/session_expired_dialog.h"
#include "features/authentication/screens/welcome_screen.h"
#include "features/jobs/screens/route_to_job.h"
#include "features/store/blocs/store_bloc.h"
#include "job_repository/api_job_repository.h"
#include "navigation/home/cache_version_memory.h"
#include "navigation/home/home_bloc.h"
#include "navigation/home/job_repository_lookups.h"
#include "partner_repository/api_partner_repository.h"
#include "shell/home_pages.h"
#include "shell/home_screen.h"

using namespace authentication;
using namespace home;
using namespace jobs;
using namespace store;

namespace {

// Nothing of an earlier session's hand-over values survives a sign-in.
void clearCache()
{
    cache() = QVariantMap();
}

// The page while the session is not known yet: only the busy overlay, made once the page is shown and
// has its size. The page itself is empty, so the overlay takes no blurred picture of it: blurring a
// whole window of one colour would cost every start a few frames for nothing to see.
class BusyPage : public QWidget {
public:
    explicit BusyPage(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("busyPage"));
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        if (!m_overlay) {
            m_overlay = new LoadingOverlay(this, {}, nullptr, LoadingOverlay::Backdrop::plain);
            m_overlay->show();
        }
    }

private:
    LoadingOverlay *m_overlay = nullptr;
};

HolderPointer<SignInBloc> makeSignIn(AuthenticationBloc *authentication)
{
    return HolderPointer<SignInBloc>(new SignInBloc(authentication, authentication->userRepository(), &clearCache));
}

// The e-mail is the worker's identity; the backend takes it in any case.
bool sameWorker(const QString &email, const User &worker)
{
    return email.trimmed().compare(worker.email.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace

void LaterDeleter::operator()(QObject *object) const
{
    if (auto *holder = qobject_cast<BlocBase *>(object))
        holder->close();
    object->deleteLater();
}

HomeSession::HomeSession(const AppServices &services, AuthenticationBloc *authentication)
{
    m_signIn = makeSignIn(authentication);

    m_myUser.reset(new MyUserBloc(authentication->userRepository()));
    m_myUser->add(GetMyUser{});

    auto partners = std::make_shared<ApiPartnerRepository>(services.api, linkOpener(services.dialogs));
    m_partner.reset(new PartnerBloc(partners));
    m_partner->add(PartnerSubscribe{});
    m_partner->add(LoadPartnerConnections{});

    // The return-card look-up's job repository, on a customer repository without a partner connection.
    auto jobs = std::make_shared<ApiJobRepository>(services.api, std::make_shared<ApiCustomerRepository>(services.api));
    m_home.reset(new HomeBloc(std::make_shared<JobRepositoryLookups>(jobs), std::make_shared<CacheVersionMemory>()));
    const std::optional<Shop> &shop = services.store->state().store;
    const bool reducedColor = shop && shop->shopDetails && shop->shopDetails->reducedColor;
    m_home->add(HomeLoadVersionComparison{reducedColor});
}

HomeSession::~HomeSession()
{
    // In the reverse order of their creation, as their providers leave.
    m_home.reset();
    m_partner.reset();
    m_myUser.reset();
    m_signIn.reset();
}

Morvantis::Morvantis(AppServices services, AuthenticationBloc *authentication, QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_authentication(authentication)
{
    setObjectName(QStringLiteral("morvantis"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);

    connect(m_authentication, &BlocBase::stateChanged, this, &Morvantis::onSessionChanged);
    connect(m_services.store, &BlocBase::stateChanged, this, &Morvantis::choose);
    choose();
    // Sent once the root is in place, so that the busy page is what shows while the session starts.
    QMetaObject::invokeMethod(this, &Morvantis::startSession, Qt::QueuedConnection);
}

Morvantis::~Morvantis()
{
    closeExpiredDialog();
    leave();
}

void Morvantis::startSession()
{
    if (!m_authentication)
        return;
    // A window on its way to the screen shows the busy page first: a session that is settled at once
    // (none stored) would otherwise build the whole sign-in screen, with its fonts, before the window
    // had shown anything at all.
    QWindow *shown = window()->windowHandle();
    if (shown && shown->isVisible() && !shown->isExposed()) {
        shown->installEventFilter(this);
        return;
    }
    m_authentication->add(AuthenticationStarted{});
}

bool Morvantis::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Expose) {
        auto *shown = qobject_cast<QWindow *>(watched);
        if (shown && shown->isExposed()) {
            shown->removeEventFilter(this);
            // Queued: the window paints its frame while it handles this event.
            QMetaObject::invokeMethod(this, &Morvantis::startSession, Qt::QueuedConnection);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Morvantis::onSessionChanged()
{
    if (m_keeping) {
        onSessionChangedWhileKept();
        return;
    }
    const AuthenticationState &session = m_authentication->state();
    // Only the pages' own leave paths may drop what was typed: a till settles its cart itself, as when
    // the window closes, and goes as before.
    if (session.refused && m_screen == RootScreen::home && m_worker && holdsUnsavedChanges(PageStack::of(this), true)) {
        keepForSignIn();
        return;
    }
    m_worker = session.user;
    // Every new session state: a signed-out session drops the shop, a signed-in one loads it.
    if (session.status == AuthenticationStatus::unauthenticated)
        m_services.store->add(LogOut{});
    else if (session.status == AuthenticationStatus::authenticated)
        m_services.store->add(GetStore{});
    choose();
}

void Morvantis::keepForSignIn()
{
    logger().info(QStringLiteral("The session was refused while pages hold unsaved changes: they stay until the "
                                 "worker signs in again"));
    m_keeping = true;
    // Signing in again continues the session: nothing handed over between its pages is cleared.
    m_keptSignIn.reset(new SignInBloc(m_authentication, m_authentication->userRepository(), [] {}));
    m_expiredDialog = new SessionExpiredDialog(m_keptSignIn.get(), m_worker->email,
                                               m_worker->firstName + u' ' + m_worker->lastName, window());
    connect(m_expiredDialog, &SessionExpiredDialog::signInRequested, this, &Morvantis::onKeptSignIn);
    connect(m_expiredDialog, &SessionExpiredDialog::signOutRequested, this, &Morvantis::giveUpKept);
    m_expiredDialog->open();
}

void Morvantis::onSessionChangedWhileKept()
{
    const AuthenticationState &session = m_authentication->state();
    if (session.status != AuthenticationStatus::authenticated || !session.user)
        return;
    if (sameWorker(session.user->email, *m_worker))
        resumeKept();
    else
        releaseKept(); // another worker after all: the backend's answer decides, not the typed e-mail
}

void Morvantis::onKeptSignIn(const QString &email, const QString &password)
{
    if (sameWorker(email, *m_worker)) {
        m_keptSignIn->add(SignInRequired{email, password});
        return;
    }
    // Another worker does not take over what the first one typed: it goes as leaving the pages does, and
    // the sign-in goes on from the sign-in page once it has.
    const QPointer<Morvantis> self(this);
    leaveAfterConfirmation(PageStack::of(this), [self, request = SignInRequired{email, password}] {
        if (!self || !self->m_keeping)
            return;
        self->releaseKept();
        if (self->m_welcomeSignIn)
            self->m_welcomeSignIn->add(request);
    });
}

void Morvantis::giveUpKept()
{
    const QPointer<Morvantis> self(this);
    leaveAfterConfirmation(PageStack::of(this), [self] {
        if (self && self->m_keeping)
            self->releaseKept();
    });
}

void Morvantis::resumeKept()
{
    logger().info(QStringLiteral("Signed in again: the kept pages go on"));
    m_keeping = false;
    closeExpiredDialog();
    m_worker = m_authentication->state().user;
    m_services.store->add(GetStore{});
    choose();
}

void Morvantis::releaseKept()
{
    m_keeping = false;
    closeExpiredDialog();
    // What follows is a session's end or a sign-in like any other: the kept screen is built anew.
    if (m_authentication->state().status == AuthenticationStatus::authenticated) {
        clearCache();
        m_services.store->add(LogOut{});
    }
    leave();
    m_screen = RootScreen::none;
    onSessionChanged();
}

void Morvantis::closeExpiredDialog()
{
    if (m_expiredDialog) {
        m_expiredDialog->accept();
        m_expiredDialog->deleteLater();
    }
    m_expiredDialog = nullptr;
    m_keptSignIn.reset();
}

void Morvantis::choose()
{
    // Kept pages stay whatever the shop state does meanwhile, until the worker signs in or gives up.
    if (!m_authentication || m_keeping)
        return;
    const AuthenticationState &session = m_authentication->state();
    const bool hasShop = m_services.store->state().store.has_value();
    RootScreen next = RootScreen::busy;
    switch (session.status) {
    case AuthenticationStatus::unknown:
        next = RootScreen::busy;
        break;
    case AuthenticationStatus::error:
        next = RootScreen::error;
        break;
    case AuthenticationStatus::unauthenticated:
        next = RootScreen::welcome;
        break;
    case AuthenticationStatus::authenticated:
        next = hasShop ? RootScreen::home : RootScreen::splash;
        break;
    }
    const QString message = session.message.value_or(QString());
    if (next == m_screen && (next != RootScreen::error || message == m_errorMessage))
        return;

    leave();
    m_screen = next;
    m_errorMessage = message;
    m_current = build(next);
    m_layout->addWidget(m_current);
    m_current->show();
    Q_EMIT screenChanged(next);
}

void Morvantis::leave()
{
    if (PageStack *stack = PageStack::of(this))
        stack->popAll();
    if (m_current) {
        m_layout->removeWidget(m_current);
        m_current->hide();
        // Later: the change may come from a signal of a widget inside the old screen.
        m_current->deleteLater();
        m_current = nullptr;
    }
    // The screen's widgets go later, but its holders are closed now: nothing they still await may emit.
    m_welcomeSignIn.reset();
    m_session.reset();
}

// Each screen is made in its place: under the application's style sheet a screen given its parent only
// afterwards is styled twice, every widget of it polished again for the new parent.
QWidget *Morvantis::build(RootScreen screen)
{
    switch (screen) {
    case RootScreen::none:
    case RootScreen::busy:
        return new BusyPage(this);
    case RootScreen::error:
        return new ErrorScreen(m_authentication, m_authentication->state().message, this);
    case RootScreen::welcome:
        m_welcomeSignIn = makeSignIn(m_authentication);
        return new WelcomeScreen(m_welcomeSignIn.get(), this);
    case RootScreen::splash:
        return new SplashScreen(m_services.store, m_authentication, this);
    case RootScreen::home: {
        m_session = std::make_unique<HomeSession>(m_services, m_authentication);
        HomeServices services;
        static_cast<SessionServices &>(services) = {.api = m_services.api,
                                                    .store = m_services.store,
                                                    .myUser = m_session->myUser(),
                                                    .partner = m_session->partner(),
                                                    .home = m_session->home(),
                                                    .dialogs = m_services.dialogs};
        services.authentication = m_authentication;
        services.signIn = m_session->signIn();
        services.files = m_services.files;
        services.printer = m_services.printer;
        installHomeEntryPoints(services);
        installJobEditorEntryPoint(services);
        return new HomeScreen(services, this);
    }
    }
    return new QWidget(this);
}
