#include <functional>
#include <optional>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include "../media_components/pdf_fixture.h"
#include "app/error_screen.h"
#include "app_test_support.h"
#include "components/flush_bar.h"
#include "core/storage/in_memory_key_store.h"
#include "core/utils/pdf_printer.h"
#include "features/authentication/blocs/authentication_bloc.h"
#include "features/authentication/blocs/my_user_bloc.h"
#include "features/authentication/blocs/partner_bloc.h"
#include "features/authentication/blocs/sign_in_bloc.h"
#include "features/store/blocs/store_bloc.h"
#include "navigation/home/home_bloc.h"
#include "shell/home_screen.h"
#include "shell/home_top_bar.h"
#include "support/console_capture.h"
#include "support/test_main.h"

using namespace authentication;
using namespace home;
using namespace store;

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(RootScreen)

namespace {

const QString email = u"anna.berg@handyklinik-nord.de"_s;
const QString password = u"Werkstatt!2024"_s;

// The root screen at the moment the window is first exposed: what its first frame shows.
class FirstFrameWatch : public QObject {
public:
    FirstFrameWatch(QWindow *window, std::function<RootScreen()> screen)
        : m_screen(std::move(screen))
    {
        window->installEventFilter(this);
    }

    std::optional<RootScreen> shown;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!shown && event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed())
            shown = m_screen();
        return false;
    }

private:
    std::function<RootScreen()> m_screen;
};

QList<ErrorScreen *> pushedErrorPages(PageStack *stack)
{
    QList<ErrorScreen *> pages;
    for (QWidget *page : stack->pushedPages()) {
        if (auto *error = qobject_cast<ErrorScreen *>(page))
            pages << error;
    }
    return pages;
}

} // namespace

class AppStartTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AppHarness> m_harness;

    AppHarness &harness() { return *m_harness; }
    HomeScreen *homeScreen() { return qobject_cast<HomeScreen *>(harness().morvantis()->currentScreen()); }

    // A signed-in workstation: tokens stored, the user known to the backend, the user's shop seeded.
    void prepareSignedIn(const HomeShopOptions &shop = {})
    {
        harness().addAccount(email, password);
        harness().backend().seed(u"shops"_s, homeShopRecord(1001, shop));
        harness().env().signIn(email);
    }

private Q_SLOTS:
    void init() { m_harness = std::make_unique<AppHarness>(); }
    void cleanup()
    {
        // A test that holds the key store's answers lets them go, so that nothing waits on them at the end.
        if (m_harness) {
            m_harness->env().keyStore().releaseAnswers();
            QCoreApplication::sendPostedEvents();
        }
        m_harness.reset();
    }

    void withoutTokensTheBusyPageGivesWayToTheWelcomePage()
    {
        harness().start();
        FirstFrameWatch firstFrame(harness().view().windowHandle(), [this] { return harness().screen(); });
        QTRY_COMPARE(harness().screen(), RootScreen::welcome);
        QCOMPARE(harness().screens, (QList<RootScreen>{RootScreen::busy, RootScreen::welcome}));
        // The window's first frame is the busy page: the welcome page, with its fonts, is built after
        // the window is up, not before.
        QVERIFY(firstFrame.shown.has_value());
        QCOMPARE(*firstFrame.shown, RootScreen::busy);
        // The signed-out session dropped the shop.
        const StoreState &store = harness().app().store().state();
        QVERIFY(!store.store);
        QCOMPARE(store.status, StoreStatus::success);
    }

    void withValidTokensTheSplashPageLeadsToHomeOnceTheShopIsLoaded()
    {
        prepareSignedIn();
        harness().start();
        QTRY_COMPARE(harness().screen(), RootScreen::home);
        QCOMPARE(harness().screens, (QList<RootScreen>{RootScreen::busy, RootScreen::splash, RootScreen::home}));
        QCOMPARE(harness().app().store().state().store->shopNumber, 1001);
    }

    void aFailingStartShowsTheStartUpErrorPageAndLeadsToTheLogin()
    {
        prepareSignedIn();
        harness().backend().respond("GET", u"/users/current"_s,
                                    BackendResponse::error(500, u"Datenbank nicht erreichbar"_s));
        harness().start();
        QTRY_COMPARE(harness().screen(), RootScreen::error);
        QCOMPARE(harness().screens, (QList<RootScreen>{RootScreen::busy, RootScreen::error}));
        auto *page = qobject_cast<ErrorScreen *>(harness().morvantis()->currentScreen());
        QVERIFY(page);
        auto *message = page->findChild<QLabel *>(u"errorMessageLabel"_s);
        QVERIFY(message);
        QVERIFY(message->text().contains(u"Datenbank nicht erreichbar"_s));

        QTest::mouseClick(page->findChild<QAbstractButton *>(u"toLoginButton"_s), Qt::LeftButton);
        QTRY_COMPARE(harness().screen(), RootScreen::welcome);
    }

    // A keyring service that takes the call and never replies: the start gives up on it within seconds,
    // not after the minute the message bus would wait, and says so on the start-up error page.
    void aKeyStoreThatDoesNotAnswerEndsTheStartOnTheErrorPage()
    {
        prepareSignedIn();
        harness().env().keyStore().holdAnswers();
        harness().start();
        QTRY_COMPARE_WITH_TIMEOUT(harness().screen(), RootScreen::error, 10000);
        QCOMPARE(harness().screens, (QList<RootScreen>{RootScreen::busy, RootScreen::error}));
        auto *page = qobject_cast<ErrorScreen *>(harness().morvantis()->currentScreen());
        QVERIFY(page);
        auto *message = page->findChild<QLabel *>(u"errorMessageLabel"_s);
        QVERIFY(message);
        QVERIFY2(message->text().contains(u"Schlüsselbund"_s), qPrintable(message->text()));
        QVERIFY(message->isVisible());
        QVERIFY(harness().env().logText().contains(u"[ERROR] Fehler beim Login Der Schlüsselbund"_s));
    }

    void aShopThatCannotBeLoadedPushesOneErrorPageOverTheSplashPage()
    {
        prepareSignedIn();
        harness().backend().respond("GET", u"/shops/current"_s, BackendResponse::error(500, u"Shop kaputt"_s));
        harness().start();
        PageStack *stack = harness().view().pages();
        QTRY_COMPARE(pushedErrorPages(stack).size(), 1);
        QCOMPARE(harness().screen(), RootScreen::splash);
        ErrorScreen *page = pushedErrorPages(stack).first();
        QVERIFY(page->message().value_or(QString()).contains(u"Shop kaputt"_s));
        // Later states of the same holder that are no failures push nothing. Absence check: nothing
        // marks a state that never comes, so this gives a late answer the time to arrive.
        QTest::qWait(50);
        QCOMPARE(pushedErrorPages(stack).size(), 1);

        QTest::mouseClick(page->findChild<QAbstractButton *>(u"toLoginButton"_s), Qt::LeftButton);
        QTRY_COMPARE(harness().screen(), RootScreen::welcome);
        QVERIFY(stack->pushedPages().isEmpty());
    }

    // The shop decides start-up. However the workers' answer falls against the start (the instant
    // the start-up page is left, or once the home screen stands), a failed workers' list shows its
    // message on the home screen and never the start-up error page, in every run.
    void aFailedWorkersListShowsItsMessageOnTheHomeScreen_data()
    {
        QTest::addColumn<BackendResponse>("workers");
        QTest::addColumn<QString>("message");
        const QString empty = u"Es ist ein unerwarteter Fehler aufgetreten.\nVersuchen Sie es in 5 Minuten erneut"_s;
        QTest::newRow("empty answer at once") << BackendResponse::empty(200) << empty;
        QTest::newRow("empty answer late") << BackendResponse::empty(200).delayed(300ms) << empty;
        QTest::newRow("server error at once") << BackendResponse::error(500, u"Datenbank weg"_s)
                                              << u"Der Server meldet einen Fehler (Status 500): Datenbank weg"_s;
        QTest::newRow("server error late") << BackendResponse::error(500, u"Datenbank weg"_s).delayed(300ms)
                                           << u"Der Server meldet einen Fehler (Status 500): Datenbank weg"_s;
    }
    void aFailedWorkersListShowsItsMessageOnTheHomeScreen()
    {
        QFETCH(BackendResponse, workers);
        QFETCH(QString, message);
        for (int run = 0; run < 3; ++run) {
            m_harness = std::make_unique<AppHarness>();
            prepareSignedIn();
            harness().backend().respond("GET", u"/users"_s, workers);
            harness().start();
            QTRY_COMPARE(harness().screen(), RootScreen::home);
            QTRY_COMPARE(harness().app().store().state().workersMessage, message);
            QTRY_VERIFY(!harness().view().findChildren<FlushBar *>().isEmpty());
            // Absence check: a late answer would push an error page; nothing marks one that never comes, so
            // this gives it the time to arrive.
            QTest::qWait(50);
            QCOMPARE(harness().screen(), RootScreen::home);
            QVERIFY(pushedErrorPages(harness().view().pages()).isEmpty());
            QCOMPARE(harness().app().store().state().status, StoreStatus::success);
            const QList<FlushBar *> bars = harness().view().findChildren<FlushBar *>();
            QCOMPARE(bars.size(), 1);
            QCOMPARE(bars.first()->title(), u"Fehler"_s);
            QCOMPARE(bars.first()->message(), message);
        }
    }

    // A failed statistics load, at the home screen's start or from the year picker, shows its error.
    void aFailedStatisticsLoadShowsItsError()
    {
        prepareSignedIn();
        harness().backend().respond("GET", u"/statistics"_s, BackendResponse::error(503, u"Statistik gesperrt"_s));
        harness().start();
        QTRY_COMPARE(harness().screen(), RootScreen::home);
        QTRY_COMPARE(harness().app().store().state().status, StoreStatus::failure);
        QTRY_COMPARE(harness().view().findChildren<FlushBar *>().size(), 1);
        const FlushBar *bar = harness().view().findChildren<FlushBar *>().first();
        QCOMPARE(bar->title(), u"Fehler"_s);
        QVERIFY(bar->message().startsWith(u"Fehler beim Laden der Statistiken ("_s));
        QVERIFY(bar->message().contains(u"Statistik gesperrt"_s));
        QVERIFY(pushedErrorPages(harness().view().pages()).isEmpty());
    }

    // Started from a terminal, a normal start up to the home screen with its statistics and the
    // version comparison prints nothing there; the log file has it all.
    void aNormalStartPrintsNothingOnTheTerminal()
    {
        prepareSignedIn();
        ConsoleCapture console;
        harness().start();
        QTRY_COMPARE(harness().screen(), RootScreen::home);
        QTRY_VERIFY(harness().app().store().state().statisticDocument.has_value());
        QTRY_VERIFY(homeScreen()->currentPage());
        // Absence check: whatever a late answer would print has had the time to arrive.
        QTest::qWait(100);
        const QStringList printed = console.finish();
        QCOMPARE(printed, QStringList());
        QVERIFY(harness().env().logText().contains(u"[INFO]"_s));
    }

    // Qt's own dialogs speak German as soon as the program has started, whatever the desktop's language:
    // the preview that printing a label opens names its actions in German and shows its zoom in full.
    void qtsOwnDialogsSpeakGermanFromTheStart_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("sign-in") << QStringList{u"morvantis"_s};
        QTest::newRow("a public station page") << QStringList{u"morvantis"_s, u"/frontend/worker/store/1001"_s};
    }
    void qtsOwnDialogsSpeakGermanFromTheStart()
    {
        QFETCH(QStringList, arguments);
        const QLocale german;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        const auto restore = qScopeGuard([&german] { QLocale::setDefault(german); });
        harness().start({1280, 800}, arguments);
        QTRY_VERIFY(harness().view().routePage() && harness().view().routePage()->isVisible());
        QStringList actions;
        QString zoom;
        QSize zoomRoom;
        const wholeprogram::PrintPreviewWatch watch([&](QWidget *preview) {
            for (const QAction *action : preview->findChildren<QAction *>())
                actions << action->text().remove(u'&');
            if (auto *box = preview->findChild<QComboBox *>()) {
                zoom = box->currentText();
                // Where the line edit draws its text, after the style's frame and padding.
                QLineEdit *line = box->lineEdit();
                QStyleOptionFrame frame;
                frame.initFrom(line);
                frame.rect = line->rect();
                frame.lineWidth = line->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, line);
                const QRect text = line->style()->subElementRect(QStyle::SE_LineEditContents, &frame, line);
                const QFontMetrics metrics = line->fontMetrics();
                zoomRoom = text.size() - QSize(metrics.horizontalAdvance(zoom), metrics.height());
            }
        });
        harness().app().services().printer->printPdf(samplePdf(1), u"Etikett"_s);
        QVERIFY2(actions.contains(u"Drucken"_s), qPrintable(actions.join(u", "_s)));
        QVERIFY2(actions.contains(u"Seite einrichten"_s), qPrintable(actions.join(u", "_s)));
        QVERIFY(!actions.contains(u"Print"_s));
        QVERIFY(!zoom.isEmpty());
        // Room for the zoom's text in the box's line: it was cut to a few dots of its middle.
        QVERIFY2(zoomRoom.width() >= 0 && zoomRoom.height() >= 0,
                 qPrintable(u"%1 x %2 px missing for %3"_s.arg(-zoomRoom.width()).arg(-zoomRoom.height()).arg(zoom)));
    }

    // The preview opens wide enough for its whole toolbar, so "Drucken" is a button of its own rather than
    // an entry behind the toolbar's overflow button, and it lies on the screen.
    void thePrintPreviewShowsItsWholeToolbar()
    {
        harness().start({1280, 720});
        QTRY_VERIFY(harness().view().routePage() && harness().view().routePage()->isVisible());
        QRect frame;
        QRect screen;
        QStringList hidden;
        bool overflowShown = true;
        const wholeprogram::PrintPreviewWatch watch([&](QWidget *preview) {
            frame = preview->frameGeometry();
            screen = preview->screen()->availableGeometry();
            auto *toolbar = preview->findChild<QToolBar *>();
            for (QAction *action : toolbar->actions()) {
                const QWidget *button = toolbar->widgetForAction(action);
                if (!action->isSeparator() && (!button || !button->isVisible()))
                    hidden << action->text().remove(u'&');
            }
            const QList<QToolButton *> buttons = toolbar->findChildren<QToolButton *>();
            overflowShown = std::any_of(buttons.cbegin(), buttons.cend(), [](const QToolButton *button) {
                return button->objectName() == u"qt_toolbarext_button"_s && button->isVisible();
            });
        });
        harness().app().services().printer->printPdf(samplePdf(1), u"Etikett"_s);
        QCOMPARE(watch.shown, 1);
        QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(u", "_s)));
        QVERIFY(!overflowShown);
        QVERIFY2(screen.contains(frame),
                 qPrintable(u"%1,%2 %3×%4"_s.arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
    }

    void signingInEmptiesTheCacheBeforeTheLoginIsSent()
    {
        harness().addAccount(email, password);
        harness().start();
        QTRY_COMPARE(harness().screen(), RootScreen::welcome);
        // Hand-over values and the logo of an earlier session.
        cache().insert(u"jobToOpen"_s, u"120001"_s);
        cache().insert(u"logo_bytes"_s, QByteArray("\x89PNG-alt"));
        std::optional<QVariantMap> atLogin;
        harness().backend().route("POST", u"/auth/login"_s,
                                  [&atLogin](const BackendRequest &) {
                                      atLogin = cache();
                                      return BackendResponse::error(401, u"Invalid credentials"_s);
                                  },
                                  {.requiresAuth = false});
        harness().signInThroughForm(email, password);
        QTRY_VERIFY(atLogin);
        QVERIFY(atLogin->isEmpty());
    }

    void theWindowWidthAtTheSplashPageChoosesTheLayout_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("narrow");
        QTest::newRow("599 is narrow") << 599 << true;
        QTest::newRow("600 is wide") << 600 << false;
    }
    void theWindowWidthAtTheSplashPageChoosesTheLayout()
    {
        QFETCH(int, width);
        QFETCH(bool, narrow);
        prepareSignedIn();
        harness().start(QSize(width, 800));
        QTRY_COMPARE(harness().screen(), RootScreen::home);
        QCOMPARE(harness().app().store().state().mobileMode, narrow);
        HomeScreen *home = homeScreen();
        QTRY_VERIFY(home->currentPage());
        QCOMPARE(home->isNarrow(), narrow);
        QCOMPARE(home->bottomBar() != nullptr, narrow);
        QCOMPARE(home->sideBar() != nullptr, !narrow);
        QCOMPARE(home->topBar() != nullptr, !narrow);

        // A later change of the window size changes nothing.
        const int widthBefore = harness().view().width();
        harness().view().resize(narrow ? 1200 : 400, 800);
        // The window takes the new width (400 only down to its smallest) once the resize is handled.
        QTRY_VERIFY(harness().view().width() != widthBefore);
        QCoreApplication::processEvents();
        QCOMPARE(harness().app().store().state().mobileMode, narrow);
    }

    void signingOutClosesTheSessionHoldersAndSigningInStartsNewOnes()
    {
        prepareSignedIn();
        harness().start();
        QTRY_COMPARE(harness().screen(), RootScreen::home);
        HomeSession *session = harness().morvantis()->homeSession();
        QTRY_COMPARE(session->myUser()->state().status, MyUserStatus::success);
        QTRY_COMPARE(session->partner()->state().status, PartnerStatus::success);
        QList<QPointer<BlocBase>> first{session->signIn(), session->myUser(), session->partner(), session->home()};
        QList<std::shared_ptr<QSignalSpy>> closed;
        for (BlocBase *holder : first)
            closed << std::make_shared<QSignalSpy>(holder, &BlocBase::closed);
        const int currentUserRequests = harness().backend().requestCount("GET", u"/users/current"_s);
        const int connectionRequests = harness().backend().requestCount("GET", u"/partner-connections"_s);

        QAction *logout = homeScreen()->topBar()->findChild<QAction *>(u"logoutAction"_s);
        QVERIFY(logout);
        logout->trigger();
        QTRY_COMPARE(harness().screen(), RootScreen::welcome);
        for (const auto &spy : closed)
            QCOMPARE(spy->count(), 1);
        QVERIFY(!harness().app().store().state().store);

        harness().signInThroughForm(email, password);
        QTRY_COMPARE(harness().screen(), RootScreen::home);
        session = harness().morvantis()->homeSession();
        for (const QPointer<BlocBase> &old : first)
            QVERIFY(old.isNull() || (old != session->myUser() && old != session->partner() && old != session->home()));
        QTRY_COMPARE(session->myUser()->state().status, MyUserStatus::success);
        QCOMPARE(session->myUser()->state().user->email, email);
        QTRY_COMPARE(session->partner()->state().status, PartnerStatus::success);
        // The new holders sent their start events again: the user (after the sign-in's own request)
        // and the partner connections were asked for afresh.
        QVERIFY(harness().backend().requestCount("GET", u"/users/current"_s) >= currentUserRequests + 2);
        QCOMPARE(harness().backend().requestCount("GET", u"/partner-connections"_s), connectionRequests + 1);
    }

    void aLostSessionReturnsToTheWelcomePageOnce()
    {
        prepareSignedIn();
        harness().start();
        QTRY_COMPARE(harness().screen(), RootScreen::home);
        QTRY_COMPARE(harness().morvantis()->homeSession()->myUser()->state().status, MyUserStatus::success);
        // A page lies above the home screen when the session goes.
        harness().morvantis()->homeSession()->home()->add(
            HomeChangeMenu{.status = HomeStatus::invoices, .invoiceId = u"R-17"_s});
        QTRY_COMPARE(harness().view().pages()->pushedPages().size(), 1);
        harness().screens.clear();

        // The stored access token has expired and the backend no longer renews it.
        harness().backend().revokeRefreshTokens();
        harness().env().storeTokens(
            harness().backend().makeAccessToken(email, QDateTime::currentDateTimeUtc().addSecs(-60)), u"alt"_s);
        for (int i = 0; i < 4; ++i)
            harness().app().store().add(LoadStoreStatistics{});

        QTRY_COMPARE(harness().screen(), RootScreen::welcome);
        // Absence check: a late failed answer would change the screen again; it has had the time to arrive.
        QTest::qWait(100);
        QCOMPARE(harness().screens, QList<RootScreen>{RootScreen::welcome});
        QVERIFY(!harness().app().store().state().store);
        QVERIFY(harness().view().pages()->pushedPages().isEmpty());
    }

    void theVersionComparisonCarriesTheShopsReducedColour_data()
    {
        QTest::addColumn<std::optional<bool>>("maintenance");
        QTest::addColumn<bool>("reducedColor");
        QTest::addColumn<bool>("expected");
        QTest::newRow("no details") << std::optional<bool>() << true << false;
        QTest::newRow("details without reduced colours") << std::optional<bool>(false) << false << false;
        QTest::newRow("details with reduced colours") << std::optional<bool>(false) << true << true;
    }
    void theVersionComparisonCarriesTheShopsReducedColour()
    {
        QFETCH(std::optional<bool>, maintenance);
        QFETCH(bool, reducedColor);
        QFETCH(bool, expected);
        prepareSignedIn({.enableMaintenance = maintenance, .reducedColor = reducedColor});
        harness().start();
        QTRY_COMPARE(harness().screen(), RootScreen::home);
        // A new workstation remembers no version: the notes show.
        QTRY_VERIFY(homeScreen()->versionOverlay());
        QCOMPARE(homeScreen()->versionOverlay()->reducedColor(), expected);
    }

    void darkModeSwitchesTheThemeWithoutRebuildingTheScreen()
    {
        prepareSignedIn();
        harness().start();
        QTRY_COMPARE(harness().screen(), RootScreen::home);
        QWidget *shown = harness().morvantis()->currentScreen();
        QVERIFY(!Theme::instance().isDark());
        harness().app().store().add(ChangeLightness{true});
        QTRY_VERIFY(Theme::instance().isDark());
        QCOMPARE(harness().morvantis()->currentScreen(), shown);
        QCOMPARE(harness().screens.last(), RootScreen::home);
    }

    void theThemeFollowsTheShopState_data()
    {
        QTest::addColumn<bool>("withShop");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<StoreStatus>("status");
        QTest::addColumn<QColor>("primary");
        QTest::addColumn<QColor>("secondary");
        const QColor shopPrimary = QColor::fromRgba(0xff1565c0);
        const QColor shopSecondary = QColor::fromRgba(0xffff8f00);
        const QColor ownPrimary = QColor::fromRgba(0xff4042e2);
        const QColor ownSecondary = QColor::fromRgba(0xffe73a60);
        QTest::newRow("no shop") << false << false << StoreStatus::success << ownPrimary << ownSecondary;
        QTest::newRow("shop colours") << true << false << StoreStatus::success << shopPrimary << shopSecondary;
        QTest::newRow("light while loading") << true << false << StoreStatus::loading << shopPrimary << shopSecondary;
        QTest::newRow("dark while loading")
            << true << true << StoreStatus::loading << QColor(Qt::white) << shopSecondary;
        QTest::newRow("dark loaded") << true << true << StoreStatus::success << shopPrimary << shopSecondary;
    }
    void theThemeFollowsTheShopState()
    {
        QFETCH(bool, withShop);
        QFETCH(bool, dark);
        QFETCH(StoreStatus, status);
        QFETCH(QColor, primary);
        QFETCH(QColor, secondary);
        StoreState state;
        state.status = status;
        state.darkMode = dark;
        if (withShop) {
            Shop shop;
            shop.primaryColor = 0xff1565c0;
            shop.secondaryColor = 0xffff8f00;
            state.store = shop;
        }
        const ThemeChoice choice = themeChoice(state);
        QCOMPARE(choice.primary, primary);
        QCOMPARE(choice.secondary, secondary);
        QCOMPARE(choice.dark, dark);
    }
};

MORVANTIS_TEST(AppStartTest)
#include "app_start_test.moc"
