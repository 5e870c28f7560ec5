#include "app/app_view.h"

#include <QCloseEvent>
#include <QVBoxLayout>

#include "app/public_pages.h"
#include "app/root_page.h"
#include "components/loading_overlay.h"
#include "components/page_stack.h"
#include "components/theme.h"
#include "components/unsaved_changes.h"
#include "core/bloc/bloc_base.h"
#include "core/logging/developer_log.h"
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
    m_pages = new PageStack(this);
    layout->addWidget(m_pages);
    // Closing the window with unsaved changes on any page asks first.
    new UnsavedChangesCloseGuard(this, m_pages);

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
    if (m_ending == Ending::no) {
        for (BlocBase *holder : findChildren<BlocBase *>())
            holder->close();
        if (closingWorkRunning() > 0) {
            m_ending = Ending::waiting;
            updateLoadingOverlay(m_endingOverlay, this, true, QStringLiteral("Morvantis wird beendet …"),
                                 QStringLiteral("endingOverlay"));
            QCoro::connect(closingWorkFinished(closingLimit), this, [this] {
                m_ending = Ending::done;
                close();
            });
        }
    }
    // A second close while the pages' closing runs waits for it as well.
    if (m_ending == Ending::waiting) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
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
