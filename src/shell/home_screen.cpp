#include "shell/home_screen.h"

#include <QApplication>
#include <QCoro/QCoroNetworkReply>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QUrl>
#include <QVBoxLayout>

#include "api_repository/express_api_repository.h"
#include "components/busy_indicator.h"
#include "components/dialog_service.h"
#include "components/flush_bar.h"
#include "components/icon_cache.h"
#include "components/loading_overlay.h"
#include "components/page_stack.h"
#include "components/surface_card.h"
#include "components/theme.h"
#include "components/unsaved_changes.h"
#include "core/local_cache.h"
#include "core/logging/logger.h"
#include "features/authentication/blocs/authentication_bloc.h"
#include "features/authentication/blocs/my_user_bloc.h"
#include "features/authentication/blocs/partner_bloc.h"
#include "features/store/blocs/store_bloc.h"
#include "navigation/home/home_bloc.h"
#include "platform/picture_bytes.h"
#include "shell/home_bottom_bar.h"
#include "shell/home_navigation.h"
#include "shell/home_pages.h"
#include "shell/home_side_bar.h"
#include "shell/home_top_bar.h"
#include "shell/version_overlay.h"
#include "shop_repository/shop_repository.h"

using namespace authentication;
using namespace store;

namespace home {

namespace {

constexpr int cardMargin = 7;
constexpr int cardRadius = 7;

// The bytes of the shop's own logo when the shop has one and they were fetched with the shop; none
// otherwise.
QByteArray shopLogoBytes(const std::optional<Shop> &shop)
{
    if (!shop || !shop->shopFiles || !shop->shopFiles->logoUrl)
        return {};
    return cache().value(ShopCacheKey::logoBytes).toByteArray();
}

} // namespace

HomeScreen::HomeScreen(HomeServices services, QWidget *parent, PageBuilder pages)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_pages(pages ? std::move(pages) : PageBuilder(&buildHomePage))
    , m_narrow(m_services.store->state().mobileMode)
{
    setObjectName(QStringLiteral("homeScreen"));
    setFocusPolicy(Qt::StrongFocus);

    m_layers = new QStackedLayout(this);
    m_busy = new QWidget(this);
    auto *busyLayout = new QVBoxLayout(m_busy);
    busyLayout->addWidget(new BusyIndicator(44, m_busy), 0, Qt::AlignCenter);
    m_layers->addWidget(m_busy);

    m_main = new QWidget(this);
    m_main->setObjectName(QStringLiteral("homeMain"));
    m_pageHost = new QWidget(m_main);
    m_pageHost->setObjectName(QStringLiteral("homePageHost"));
    m_pageLayout = new QVBoxLayout(m_pageHost);
    m_pageLayout->setContentsMargins(0, 0, 0, 0);
    if (m_narrow)
        buildNarrow(m_main);
    else
        buildWide(m_main);
    m_layers->addWidget(m_main);

    connect(m_services.store, &BlocBase::stateChanged, this, &HomeScreen::onStoreChanged);
    connect(m_services.myUser, &BlocBase::stateChanged, this, &HomeScreen::onMyUserChanged);
    connect(m_services.partner, &BlocBase::stateChanged, this, &HomeScreen::onPartnerChanged);
    connect(m_services.home, &BlocBase::stateChanged, this, &HomeScreen::onHomeChanged);
    connect(&Theme::instance(), &Theme::changed, this, qOverload<>(&QWidget::update));
    qApp->installEventFilter(this);

    applyStore();
    onPartnerChanged();
    onMyUserChanged();
    applyHome(m_services.home->state());
    {
        const StoreState &state = m_services.store->state();
        m_storeFailed = state.status == StoreStatus::failure;
        m_storeMessage = state.message;
    }
    // Reported once the screen has its place in the window; the workers' list may have failed before
    // the screen existed.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_placed = true;
            reportStoreFailures();
        },
        Qt::QueuedConnection);
    m_services.store->add(LoadStoreStatistics{});
}

HomeScreen::~HomeScreen()
{
    qApp->removeEventFilter(this);
    closePage();
}

void HomeScreen::buildWide(QWidget *main)
{
    auto *row = new QHBoxLayout(main);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_sideBar = new HomeSideBar(main);
    row->addWidget(m_sideBar);

    // The content card of the wide layout: the surface colour with curved corners.
    auto *card = new SurfaceCard(cardRadius, false, main);
    card->setObjectName(QStringLiteral("homeContentCard"));
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->setSpacing(0);
    m_topBar = new HomeTopBar(card);
    cardLayout->addWidget(m_topBar);
    m_pageHost->setParent(card);
    cardLayout->addWidget(m_pageHost, 1);

    auto *cardHolder = new QVBoxLayout();
    cardHolder->setContentsMargins(cardMargin, cardMargin, cardMargin, cardMargin);
    cardHolder->addWidget(card);
    row->addLayout(cardHolder, 1);

    // A page with unsaved changes asks before the side bar replaces it; the entry is selected only once
    // the page goes.
    connect(m_sideBar, &HomeSideBar::entryChosen, this, [this](HomeStatus page) {
        leaveAfterConfirmation(m_page, [this, page] {
            m_sideBar->selectPage(page);
            if (page == HomeStatus::dashboard)
                m_services.store->add(LoadStoreStatistics{});
            m_services.home->add(HomeChangeMenu{.status = page});
        });
    });
    connect(m_topBar, &HomeTopBar::codeSubmitted, this,
            [this](const QString &code) { m_services.home->add(HomeOpenJob{code}); });
    connect(m_topBar, &HomeTopBar::partnerBadgeClicked, this,
            [this] { push(buildPartnerConnectionsPage(m_services)); });
    connect(m_topBar, &HomeTopBar::updateNoticeClicked, this, [this] {
        if (m_services.dialogs)
            m_services.dialogs->openUrl(QUrl(QStringLiteral(MORVANTIS_DOWNLOAD_PAGE_URL)));
    });
    connect(m_topBar, &HomeTopBar::editProfileRequested, this, &HomeScreen::editProfile);
    // Signing out removes the page as the side bar would: a page that holds something asks first.
    connect(m_topBar, &HomeTopBar::logoutRequested, this, [this] {
        leaveAfterConfirmation(m_page, [this] { m_services.authentication->add(AuthenticationLogout{}); });
    });
}

void HomeScreen::buildNarrow(QWidget *main)
{
    auto *column = new QVBoxLayout(main);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_pageHost->setAutoFillBackground(true);
    column->addWidget(m_pageHost, 1);
    m_bottomBar = new HomeBottomBar(main);
    column->addWidget(m_bottomBar);
    connect(m_bottomBar, &HomeBottomBar::pageChosen, this, [this](HomeStatus page) {
        leaveAfterConfirmation(m_page, [this, page] {
            m_bottomBar->selectPage(page);
            m_services.home->add(HomeChangeMenu{.status = page});
        });
    });
    connect(m_bottomBar, &HomeBottomBar::moreChosen, this, &HomeScreen::showMoreMenu);
}

void HomeScreen::showMoreMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("moreMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const std::pair<QString, HomeStatus> entries[] = {
        {QStringLiteral("Angekaufte Geräte"), HomeStatus::boughtDevices},
        {QStringLiteral("Rechnungen"), HomeStatus::invoices},
        {QStringLiteral("Kalender"), HomeStatus::calendar},
        {QStringLiteral("Mitarbeiterplanung"), HomeStatus::scheduledWork},
    };
    for (const auto &[text, page] : entries) {
        QAction *action = menu->addAction(text);
        action->setObjectName(homeStatusText(page).section(u'.', 1) + QStringLiteral("MoreAction"));
        connect(action, &QAction::triggered, this, [this, page = page] {
            leaveAfterConfirmation(m_page, [this, page] { m_services.home->add(HomeChangeMenu{.status = page}); });
        });
    }
    // Anchored 200 from the right and the bottom edge of the window.
    const QWidget *frame = window();
    menu->popup(frame->mapToGlobal(QPoint(frame->width() - 200, frame->height() - 200)));
}

void HomeScreen::onStoreChanged()
{
    applyStore();
    if (m_placed)
        reportStoreFailures();
    const StoreState &state = m_services.store->state();
    // A new shop's first start opens the onboarding wizard, once while it is shown.
    if (state.store && state.store->shopDetails && state.store->shopDetails->firstTime && !m_onboarding) {
        m_onboarding = buildOnboardingPage(m_services, *state.store);
        push(m_onboarding);
    }
}

void HomeScreen::applyStore()
{
    const StoreState &state = m_services.store->state();
    if (m_sideBar) {
        m_sideBar->setEntries(sideBarEntries(state.store));
        m_sideBar->setWarningPartsCount(state.statisticDocument ? state.statisticDocument->warningPartsCount : 0);
        // The side bar reads the logo only from bytes it does not show yet: the shop's state changes many
        // times after signing in (workers, statistics, versions).
        m_sideBar->setLogo(shopLogoBytes(state.store));
        m_sideBar->setWorkshopText(workshopNumberText(state.store));
    }
    if (m_topBar)
        m_topBar->setAvailableVersion(state.availableVersion);
    update();
}

void HomeScreen::reportStoreFailures()
{
    const StoreState &state = m_services.store->state();
    const bool failed = state.status == StoreStatus::failure;
    if (failed && (!m_storeFailed || state.message != m_storeMessage))
        generateCustomFlushBar(this, state.message.value_or(QStringLiteral("Ein unbekannter Fehler ist aufgetreten")),
                               QStringLiteral("Fehler"), true)
            ->show();
    m_storeFailed = failed;
    m_storeMessage = state.message;

    if (state.workersMessage && state.workersMessage != m_workersMessage)
        generateCustomFlushBar(this, *state.workersMessage, QStringLiteral("Fehler"), true)->show();
    m_workersMessage = state.workersMessage;
}

void HomeScreen::onMyUserChanged()
{
    const MyUserState &state = m_services.myUser->state();
    const bool loading = state.status == MyUserStatus::loading;
    m_layers->setCurrentWidget(loading ? m_busy : m_main);
    if (m_topBar) {
        m_topBar->setUser(state.user);
        const QString address = state.user ? state.user->profilePictureUrl.value_or(QString()) : QString();
        if (address != m_pictureAddress) {
            m_pictureAddress = address;
            if (!address.isEmpty())
                loadUserPicture(address);
        }
    }
    // Pages are built once the signed-in user is known: several build their holders from it.
    if (!loading && !m_pageStatus)
        showPage(m_services.home->state().status);
    raiseOverlays();
}

void HomeScreen::raiseOverlays()
{
    // The layers switch raises the layer it shows; the overlays stay above it, the busy one on top.
    if (m_versionOverlay)
        m_versionOverlay->raise();
    if (m_loadingOverlay)
        m_loadingOverlay->raise();
}

void HomeScreen::onPartnerChanged()
{
    if (m_topBar)
        m_topBar->setPartnerConnections(m_services.partner->state().partnerConnections);
}

void HomeScreen::onHomeChanged()
{
    const HomeState state = m_services.home->state();
    applyHome(state);

    if (m_sideBar && sideBarFollowsPage(state.status)) {
        m_sideBar->selectPage(state.status);
    } else if (state.status == HomeStatus::invoices && state.invoiceId) {
        // Cleared first, so that the invoice opens once however often the state changes meanwhile.
        m_services.home->add(ResetIds{});
        push(buildInvoicePage(m_services, *state.invoiceId));
    } else if (state.status == HomeStatus::maintenance && state.maintenanceId) {
        m_services.home->add(ResetIds{});
        push(buildMaintenancePage(m_services, *state.maintenanceId));
    }
}

void HomeScreen::applyHome(const HomeState &state)
{
    if (m_pageStatus && *m_pageStatus != state.status && m_services.myUser->state().status != MyUserStatus::loading)
        showPage(state.status);

    if (state.overlay && !m_versionOverlay) {
        m_versionOverlay = new VersionOverlay(state.overlay->reducedColor, this);
        connect(m_versionOverlay, &VersionOverlay::closeRequested, this,
                [this] { m_services.home->add(HomeRemoveOverlay{}); });
        connect(m_versionOverlay, &VersionOverlay::gameRequested, this, [this] { push(buildGamePage(m_services)); });
        m_versionOverlay->show();
    } else if (!state.overlay && m_versionOverlay) {
        m_versionOverlay->hide();
        m_versionOverlay->deleteLater();
    }

    // The busy overlay pictures what it covers, which needs a screen that is shown.
    if (state.loading && !m_loadingOverlay && isVisible()) {
        m_loadingOverlay = new LoadingOverlay(this);
        m_loadingOverlay->show();
    } else if (!state.loading && m_loadingOverlay) {
        m_loadingOverlay->hide();
        m_loadingOverlay->deleteLater();
    }
    raiseOverlays();
}

void HomeScreen::showPage(HomeStatus page)
{
    closePage();
    m_pageStatus = page;
    // The till's three columns need the window's width: on a window narrower than a till's usual 1024
    // the side bar folds for it, so that its catalogue shows whole beside the till column and the
    // positions rather than as a strip at the edge, and opens again on the next page.
    constexpr int tillWindowWidth = 1024;
    if (m_sideBar && page == HomeStatus::pos && window()->width() < tillWindowWidth && m_sideBar->isExtended()) {
        m_sideBar->setExtended(false);
        m_sideBarFoldedForTill = true;
    } else if (m_sideBar && page != HomeStatus::pos && m_sideBarFoldedForTill) {
        m_sideBar->setExtended(true);
        m_sideBarFoldedForTill = false;
    }
    m_page = m_pages(page, m_services);
    if (!m_page)
        return;
    m_page->setParent(m_pageHost);
    m_pageLayout->addWidget(m_page);
    m_page->show();
}

void HomeScreen::closePage()
{
    if (!m_page)
        return;
    // The page's own holders end with it; the app-wide ones are not its children.
    for (BlocBase *holder : m_page->findChildren<BlocBase *>())
        holder->close();
    m_pageLayout->removeWidget(m_page);
    m_page->hide();
    // The icons only the page showed go with it; page after page they would stay cached all session.
    connect(m_page, &QObject::destroyed, [] { releaseUnheldLineDrawings(); });
    // Later: the switch may come from a signal of the page itself.
    m_page->deleteLater();
    m_page = nullptr;
}

void HomeScreen::push(QWidget *page)
{
    if (!page)
        return;
    if (PageStack *stack = PageStack::of(this))
        stack->push(page);
    else
        page->deleteLater();
}

// Started and left to itself: its failures end in the log, and it pushes only while the screen exists.
QCoro::Task<void> HomeScreen::editProfile()
{
    QPointer<HomeScreen> self(this);
    const std::optional<ProfileEditorRequest> request = co_await loadProfileEditorRequest(m_services);
    if (request && self)
        self->push(buildProfileEditorPage(self->m_services, *request));
}

// Started and left to itself: nothing in it throws, and it touches the screen only while it exists.
QCoro::Task<void> HomeScreen::loadUserPicture(QString address)
{
    QPointer<HomeScreen> self(this);
    if (!m_services.api)
        co_return;
    QNetworkReply *reply = m_services.api->network()->get(QNetworkRequest(QUrl(address)));
    co_await reply;
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QImage picture;
    // An error answer is no picture: the initials stay.
    if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300)
        loadPicture(picture, reply->readAll());
    if (!self || !self->m_topBar || address != self->m_pictureAddress)
        co_return;
    if (picture.isNull()) {
        logger().warning(QStringLiteral("Profilbild konnte nicht geladen werden"));
        co_return;
    }
    self->m_topBar->setUserPicture(picture);
}

bool HomeScreen::isScanShortcut(QEvent *event) const
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->isAutoRepeat())
        return false;
    // Ctrl and Shift together and nothing else: the second of the two completes the chord. Platforms
    // differ in whether a modifier's own press already carries its flag, so it is added here.
    Qt::KeyboardModifiers modifiers = key->modifiers();
    if (key->key() == Qt::Key_Control)
        modifiers |= Qt::ControlModifier;
    else if (key->key() == Qt::Key_Shift)
        modifiers |= Qt::ShiftModifier;
    else
        return false;
    return modifiers == (Qt::ControlModifier | Qt::ShiftModifier);
}

bool HomeScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (m_topBar && isScanShortcut(event)) {
        auto *target = qobject_cast<QWidget *>(watched);
        // Only keys typed into this screen's window, and only while no page lies above it.
        const PageStack *stack = PageStack::of(this);
        const bool onTop = !stack || stack->pushedPages().isEmpty();
        if (target && target->window() == window() && onTop && isVisible()) {
            m_topBar->toggleScanField();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void HomeScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Shown, the screen takes the keyboard, so that the scan shortcut works at once.
    if (!m_shownOnce) {
        m_shownOnce = true;
        setFocus(Qt::OtherFocusReason);
    }
    applyHome(m_services.home->state());
}

void HomeScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_narrow ? themeColors().surface : themeColors().primary);
}

} // namespace home
