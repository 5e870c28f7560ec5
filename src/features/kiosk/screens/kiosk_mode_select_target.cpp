#include "features/kiosk/screens/kiosk_mode_select_target.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "api_repository/express_api_repository.h"
#include "components/custom_text_field.h"
#include "components/flush_bar.h"
#include "components/form_fields.h"
#include "components/icons.h"
#include "components/loading_overlay.h"
#include "components/page_stack.h"
#include "components/station_pin.h"
#include "components/theme.h"
#include "components/window_close_guard.h"
#include "customer_repository/api_customer_repository.h"
#include "device_repository/api_device_repository.h"
#include "error_repository/api_error_repository.h"
#include "features/authentication/blocs/my_user_bloc.h"
#include "features/kiosk/blocs/kiosk_bloc.h"
#include "features/kiosk/dialogs/kiosk_dialogs.h"
#include "features/kiosk/screens/kiosk_mode.h"
#include "features/kiosk/screens/kiosk_step_template.h"
#include "features/store/blocs/store_bloc.h"
#include "job_repository/api_job_repository.h"
#include "signature_repository/api_signature_repository.h"

using namespace store;

namespace kiosk {

using namespace kiosk;

namespace {

KioskTile *kioskStartTile(IconKind icon, const QString &title, const QString &subtitle, const QString &name)
{
    auto *tile = new KioskTile();
    tile->setObjectName(name);
    tile->setMaximumWidth(300);
    auto *layout = new QVBoxLayout(tile);
    layout->setContentsMargins(20, 20, 20, 20);
    auto *picture = new QLabel(tile);
    picture->setPixmap(kitPixmap(icon, Theme::instance().colors().primary, subtitle.isEmpty() ? 48 : 96));
    picture->setAlignment(Qt::AlignCenter);
    layout->addWidget(picture);
    auto *heading = kioskLabel(title, 1.0, true, tile);
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);
    if (!subtitle.isEmpty()) {
        tile->setMinimumHeight(220);
        auto *grey = kioskHint(subtitle, 1.0, tile);
        grey->setAlignment(Qt::AlignCenter);
        layout->addWidget(grey);
    }
    return tile;
}

} // namespace

KioskModeSelectTarget::KioskModeSelectTarget(KioskContext context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("kioskStartPage"));
    setFocusPolicy(Qt::StrongFocus);
    // Closing the window is a leave attempt like the back arrow; for the public kiosk, which has no back
    // arrow, it is the one way out.
    m_closeGuard = new WindowCloseGuard(this, [this] {
        if (KioskMode *host = hostPage())
            host->leave();
        showPinOverlay(true);
        return true;
    });
    context.bloc->setParent(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_content = new QWidget(this);
    outer->addWidget(m_content);
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(20, 20, 20, 20);

    if (!context.bloc->state().external) {
        auto *back = iconToolButton(kitIcon(IconKind::arrowBack, Theme::instance().colors().onSurface),
                                    QStringLiteral("kioskBackButton"), QStringLiteral("Zurück"), 30, m_content);
        connect(back, &QToolButton::clicked, this, [this] { showPinOverlay(); });
        m_contentLayout->addWidget(back, 0, Qt::AlignLeft | Qt::AlignTop);
    }

    const StationPinPrompt prompt = buildStationPinPrompt(this, QStringLiteral("kiosk"), QMargins(20, 20, 20, 20));
    m_pinLayer = prompt.layer;
    m_pinCard = prompt.card;
    m_pin = prompt.pin;
    m_pinCard->setStyleSheet(QStringLiteral("#kioskPinCard{background:%1;border-radius:12px;}")
                                 .arg(Theme::instance().colors().surface.name()));
    connect(m_pin, &CustomTextField::submitted, this, &KioskModeSelectTarget::confirmPin);
    QVBoxLayout *cardLayout = prompt.column;
    auto *buttons = new QHBoxLayout();
    auto *cancel = new QPushButton(QStringLiteral("Abbrechen"), m_pinCard);
    cancel->setObjectName(QStringLiteral("pinCancelButton"));
    cancel->setStyleSheet(QStringLiteral("background:#f44336;color:white;padding:8px 16px;border-radius:6px;"));
    connect(cancel, &QPushButton::clicked, this, &KioskModeSelectTarget::hidePinOverlay);
    auto *confirm = new QPushButton(QStringLiteral("Bestätigen"), m_pinCard);
    confirm->setObjectName(QStringLiteral("pinConfirmButton"));
    const ThemeColors &colors = Theme::instance().colors();
    confirm->setStyleSheet(QStringLiteral("background:%1;color:%2;padding:8px 16px;border-radius:6px;")
                               .arg(colors.primary.name(), colors.onPrimary.name()));
    connect(confirm, &QPushButton::clicked, this, &KioskModeSelectTarget::confirmPin);
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    cardLayout->addLayout(buttons);

    if (context.store)
        connect(context.store, &BlocBase::stateChanged, this, &KioskModeSelectTarget::onStore);
    connect(context.bloc, &BlocBase::stateChanged, this, &KioskModeSelectTarget::onKiosk);
    onStore();
}

KioskModeSelectTarget::~KioskModeSelectTarget() = default;

bool KioskModeSelectTarget::pinMatches(const QString &typed, int kioskPin)
{
    return stationPinMatches(typed, kioskPin);
}

KioskMode *KioskModeSelectTarget::hostPage() const
{
    PageStack *stack = PageStack::of(this);
    if (!stack)
        return nullptr;
    for (QWidget *page : stack->pushedPages()) {
        if (auto *host = qobject_cast<KioskMode *>(page))
            return host;
    }
    return nullptr;
}

void KioskModeSelectTarget::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        if (!m_context.bloc->state().external && !m_pinShown)
            showPinOverlay();
        else if (m_pinShown)
            hidePinOverlay();
        return;
    }
    QWidget::keyPressEvent(event);
}

void KioskModeSelectTarget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_pinLayer->setGeometry(rect());
    m_pinCard->setFixedWidth(width() <= 350 ? qMax(0, width() - 50) : 300);
}

void KioskModeSelectTarget::onStore()
{
    const StoreState &store = m_context.store->state();
    if (store.status == StoreStatus::failure && !store.store) {
        if (store.message.value_or(QString()).contains(QStringLiteral("not enabled"))) {
            Q_EMIT notFoundRequested();
            return;
        }
        // A lost backend: its message and a way to try again, never an endless spinner.
        if (m_storeFailure)
            m_storeFailure->deleteLater();
        m_storeFailure = new QWidget(m_content);
        m_storeFailure->setObjectName(QStringLiteral("kioskStoreFailure"));
        QPushButton *retry =
            fillKioskRetryBox(m_storeFailure, store.message.value_or(QStringLiteral("Fehler beim Laden des Stores")),
                              QStringLiteral("kioskStoreFailureLabel"), QStringLiteral("storeRetryButton"));
        StoreBloc *storeBloc = m_context.store;
        const int shopNumber = m_context.bloc->state().storeId;
        KioskBloc *bloc = m_context.bloc;
        connect(retry, &QPushButton::clicked, this, [storeBloc, shopNumber, bloc] {
            storeBloc->add(GetStoreExternalUser{shopNumber});
            if (bloc->state().status == KioskStatus::error)
                bloc->add(RetryKioskLoad{});
        });
        m_contentLayout->addWidget(m_storeFailure, 1);
        return;
    }
    if (!store.store) {
        if (!m_storeFailure || m_storeFailure->objectName() != QStringLiteral("kioskStoreLoading")) {
            if (m_storeFailure)
                m_storeFailure->deleteLater();
            m_storeFailure = new LoadingOverlay(m_content);
            m_storeFailure->setObjectName(QStringLiteral("kioskStoreLoading"));
            m_storeFailure->show();
        }
        return;
    }
    if (m_storeFailure) {
        m_storeFailure->deleteLater();
        m_storeFailure = nullptr;
    }
    if (!m_welcomeBuilt)
        buildWelcome();
    onKiosk();
}

void KioskModeSelectTarget::buildWelcome()
{
    m_welcomeBuilt = true;
    const Shop shop = *m_context.store->state().store;
    m_welcome = new QWidget(m_content);
    auto *column = new QVBoxLayout(m_welcome);
    column->addStretch(1);
    auto *welcome = kioskLabel(QStringLiteral("Willkommen bei"), 1.5, false, m_welcome);
    welcome->setAlignment(Qt::AlignCenter);
    column->addWidget(welcome);
    auto *name = kioskLabel(shop.name, 2.0, true, m_welcome);
    name->setObjectName(QStringLiteral("shopNameLabel"));
    name->setAlignment(Qt::AlignCenter);
    column->addWidget(name);
    column->addSpacing(50);
    KioskTile *repair = kioskStartTile(IconKind::build, QStringLiteral("Preisauskunft / Gerät zur Reparatur abgeben"),
                                       QStringLiteral("Wenn Sie mit dem betroffenen Gerät noch nicht bei uns waren"),
                                       QStringLiteral("repairTile"));
    connect(repair, &KioskTile::tapped, this, [this] {
        m_context.bloc->add(ResetB2B{});
        openHost();
    });
    column->addWidget(repair, 0, Qt::AlignHCenter);
    column->addSpacing(20);
    KioskTile *business =
        kioskStartTile(IconKind::store, QStringLiteral("Ich bin B2B Kunde"), QString(), QStringLiteral("businessTile"));
    connect(business, &KioskTile::tapped, this, [this] { startBusiness(); });
    column->addWidget(business, 0, Qt::AlignHCenter);
    column->addStretch(1);
    m_contentLayout->addWidget(m_welcome, 1);
}

QCoro::Task<void> KioskModeSelectTarget::startBusiness()
{
    QPointer<KioskModeSelectTarget> self(this);
    const bool started = co_await showB2BCustomerDialog(this, m_context);
    if (self && started)
        openHost();
}

void KioskModeSelectTarget::onKiosk()
{
    const KioskState &state = m_context.bloc->state();
    const bool shopLoaded = m_context.store && m_context.store->state().store;
    if (shopLoaded && !state.customer && !state.routed)
        m_context.bloc->add(Init{});
    // A login from the link that failed has no host page to report it; the start page does.
    if (m_context.bloc->state().error && !hostPage())
        generateCustomFlushBar(this,
                               QStringLiteral("Es ist ein Fehler aufgetreten ") +
                                   m_context.bloc->state().message.value_or(QString()),
                               QStringLiteral("Fehler"), true)
            ->show();
    const int status = static_cast<int>(m_context.bloc->state().status);
    if (status != m_lastStatus && m_context.bloc->state().status == KioskStatus::route && !hostPage())
        openHost();
    m_lastStatus = status;
}

void KioskModeSelectTarget::openHost()
{
    PageStack *stack = PageStack::of(this);
    if (!stack || hostPage() || m_pinShown)
        return;
    auto *host = new KioskMode(m_context);
    stack->push(host);
    host->setFocus();
}

void KioskModeSelectTarget::showPinOverlay(bool closingWindow)
{
    if (m_context.bloc->state().external && !closingWindow)
        return;
    m_pinShown = true;
    showStationPinLayer(m_content, m_pinLayer, m_pin, 10);
}

void KioskModeSelectTarget::hidePinOverlay()
{
    m_pinShown = false;
    hideStationPinLayer(m_content, m_pinLayer, m_pin);
    setFocus();
}

bool KioskModeSelectTarget::leaveAllowedByPin() const
{
    const std::optional<Shop> shop = m_context.store ? m_context.store->state().store : std::nullopt;
    return shop && shop->shopDetails && pinMatches(m_pin->text(), shop->shopDetails->kioskPin);
}

void KioskModeSelectTarget::confirmPin()
{
    const bool matches = leaveAllowedByPin();
    hidePinOverlay();
    if (!matches)
        return;
    if (m_context.bloc->state().external) {
        // The public kiosk has no page to return to: its PIN lets the window close.
        m_closeGuard->release();
        window()->close();
        return;
    }
    leaveStationPage(this, m_closeGuard, [this] { Q_EMIT left(); });
}

namespace {

KioskModeSelectTarget *kioskStartPage(const KioskPageServices &services, bool external, int shopNumber,
                                      std::optional<QString> email, std::optional<QString> code)
{
    KioskRepositories repositories{
        services.customers ? services.customers : std::make_shared<ApiCustomerRepository>(services.api),
        std::make_shared<ApiDeviceRepository>(services.api), std::make_shared<ApiErrorRepository>(services.api),
        std::make_shared<ApiJobRepository>(services.api),
        external ? nullptr : std::make_shared<ApiSignatureRepository>(services.api)};
    auto *bloc = new KioskBloc(std::move(repositories), external, shopNumber, std::move(email), std::move(code));
    bloc->add(LoadGroups{});
    return new KioskModeSelectTarget({bloc, services.store, services.myUser});
}

} // namespace

QWidget *buildInternalKioskPage(const KioskPageServices &services)
{
    const std::optional<Shop> shop = services.store ? services.store->state().store : std::nullopt;
    return kioskStartPage(services, false, shop ? shop->shopNumber : 0, std::nullopt, std::nullopt);
}

QWidget *buildPublicKioskPage(const KioskPageServices &services, int shopNumber, std::optional<QString> email,
                              std::optional<QString> code)
{
    return kioskStartPage(services, true, shopNumber, std::move(email), std::move(code));
}

} // namespace kiosk
