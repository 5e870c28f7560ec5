#pragma once

#include <functional>

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include "components/loading_overlay.h"
#include "navigation/home/home_services.h"
#include "navigation/home/home_state.h"
#include "shell/version_overlay.h"

class QStackedLayout;
class QVBoxLayout;

namespace home {

class HomeBottomBar;
class HomeSideBar;
class HomeTopBar;

// The frame of the signed-in program: one page at a time (the page of the home state) with, on a
// wide window, the side bar and the top bar around it and, on a narrow one, the bottom bar. Narrow or
// wide is the shop state's mobile mode as measured at start-up; the screen never measures itself.
//
// The page owns the state holders it creates. Switching pages closes them and drops the page; coming
// back builds the page afresh. The app-wide holders in the services are never closed here.
//
// Failures of the shop state while the screen is up (statistics, a reload of the shop) and a workers'
// list that could not be loaded, also before the screen was built, show in an error flush bar.
class HomeScreen : public QWidget {
    Q_OBJECT

public:
    using PageBuilder = std::function<QWidget *(HomeStatus, const HomeServices &)>;

    // `pages` builds the content for a page; the program passes buildHomePage.
    explicit HomeScreen(HomeServices services, QWidget *parent = nullptr, PageBuilder pages = {});
    ~HomeScreen() override;

    bool isNarrow() const { return m_narrow; }
    HomeSideBar *sideBar() const { return m_sideBar; }
    HomeTopBar *topBar() const { return m_topBar; }
    HomeBottomBar *bottomBar() const { return m_bottomBar; }
    QWidget *currentPage() const { return m_page; }
    VersionOverlay *versionOverlay() const { return m_versionOverlay; }
    LoadingOverlay *loadingOverlay() const { return m_loadingOverlay; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildWide(QWidget *main);
    void buildNarrow(QWidget *main);
    void onStoreChanged();
    void onMyUserChanged();
    void onPartnerChanged();
    void onHomeChanged();
    void applyStore();
    void reportStoreFailures();
    void applyHome(const HomeState &state);
    void raiseOverlays();
    void showPage(HomeStatus page);
    void closePage();
    void showMoreMenu();
    void push(QWidget *page);
    QCoro::Task<void> loadUserPicture(QString address);
    QCoro::Task<void> editProfile();
    bool isScanShortcut(QEvent *event) const;

    HomeServices m_services;
    PageBuilder m_pages;
    bool m_narrow = false;
    QStackedLayout *m_layers = nullptr;
    QWidget *m_busy = nullptr;
    QWidget *m_main = nullptr;
    HomeSideBar *m_sideBar = nullptr;
    bool m_sideBarFoldedForTill = false; // opens again when another page is shown
    HomeTopBar *m_topBar = nullptr;
    HomeBottomBar *m_bottomBar = nullptr;
    QWidget *m_pageHost = nullptr;
    QVBoxLayout *m_pageLayout = nullptr;
    QPointer<QWidget> m_page;
    std::optional<HomeStatus> m_pageStatus;
    QPointer<VersionOverlay> m_versionOverlay;
    QPointer<LoadingOverlay> m_loadingOverlay;
    QPointer<QWidget> m_onboarding;
    QString m_pictureAddress;
    bool m_shownOnce = false;
    // What of the shop state's failures was already reported, so each is shown once.
    bool m_placed = false;
    bool m_storeFailed = false;
    std::optional<QString> m_storeMessage;
    std::optional<QString> m_workersMessage;
};

} // namespace home
