/*
 * Tests the home screen as a whole: real state holders and repositories work against a scriptable
 * backend, while return card lookups, the remembered version and dialogs come from test doubles.
 * Apart from one test of the side bar alone, each test prepares the backend or cache where needed,
 * then calls open(), which signs in, loads the store, creates the holders and shows the screen as
 * the root of a PageStack. Input goes in as clicks, key events or bloc events; results are read
 * from the current page, the pushed pages, the holders' states and the backend's request counts.
 * Since answers arrive through the event loop, changes are awaited with the QTRY macros before
 * dependent values are compared directly. init() resets the process-wide theme and cache;
 * cleanup() takes the window down before the holders, and those before the environment.
 */
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPixmapCache>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QToolButton>

#include "components/custom_text_field.h"
#include "components/flush_bar.h"
#include "components/icons.h"
#include "components/loading_overlay.h"
#include "components/page_stack.h"
#include "components/placeholder_page.h"
#include "components/theme.h"
#include "components/unsaved_changes.h"
#include "core/local_cache.h"
#include "features/authentication/blocs/authentication_bloc.h"
#include "features/authentication/blocs/my_user_bloc.h"
#include "features/authentication/blocs/partner_bloc.h"
#include "features/invoices/screens/add_invoice_screen.h"
#include "features/onboarding/screens/onboarding.h"
#include "features/pos/blocs/pos_bloc.h"
#include "features/store/blocs/store_bloc.h"
#include "navigation/home/home_bloc.h"
#include "partner_repository/api_partner_repository.h"
#include "shell/home_bottom_bar.h"
#include "shell/home_pages.h"
#include "shell/home_screen.h"
#include "shell/home_side_bar.h"
#include "shell/home_top_bar.h"
#include "shell/settings_placeholder_page.h"
#include "shell/version_overlay.h"
#include "shop_repository/api_shop_repository.h"
#include "statistics_repository/api_statistics_repository.h"
#include "support/api_test_environment.h"
#include "support/home_fixtures.h"
#include "support/legibility.h"
#include "support/release_gate.h"
#include "support/run_until_idle.h"
#include "support/scripted_dialog_service.h"
#include "support/solid_png.h"
#include "support/test_main.h"
#include "user_repository/api_user_repository.h"

using namespace authentication;
using namespace home;
using namespace invoices;
using namespace onboarding;
using namespace pos;
using namespace store;

using namespace Qt::StringLiterals;

namespace {

// Answers return cards from a script; can hold the answer back until released.
class ScriptedLookups : public QObject, public HomeLookups {
    Q_OBJECT
public:
    // Unset by default, so a lookup ends without a job number and the return card test stays on
    // the dashboard.
    std::optional<QString> answer;
    // Looked at once, when a lookup starts: a test has to set it before it scans, and changing it
    // later does not free a lookup that already waits.
    bool stall = false;

    QCoro::Task<std::optional<QString>> jobNumberByReturnCard(const QString &) override
    {
        if (stall) {
            // The wait is a named local, so it lives in the coroutine's frame for as long as the
            // lookup is suspended. The answer is read only after it, so a test could still change
            // the answer before it calls release().
            ReleaseGate::Wait held = m_gate.wait();
            co_await held;
        }
        // Returns a copy, so the script stays in place for the next lookup.
        co_return std::optional<QString>(answer);
    }
    void release() { m_gate.release(); }

private:
    ReleaseGate m_gate;
};

// The running version is remembered already: no notes show unless a test asks for them.
class RememberedVersion : public VersionMemory {
public:
    // Matches the version that the update notice test lists as the running one.
    QCoro::Task<QString> lastVersionNumber() override { co_return u"3.12.0"_s; }
    // Drops the number on purpose of the fixed answer above: whatever gets stored, the next
    // question still yields 3.12.0.
    QCoro::Task<void> rememberVersionNumber(const QString &) override { co_return; }
};

// A page with typed data that is not saved yet, as an editor holds it.
class UnsavedPage : public QWidget, public UnsavedChangesSource {
public:
    // Stays true for the page's whole life, so each further attempt to leave raises the question
    // again, also after the user chose to keep editing.
    bool hasUnsavedChanges() const override { return true; }
};

// The open question before discarding unsaved changes, if any.
QWidget *discardQuestion()
{
    // The question is a window of its own, so it is searched among the top-level widgets and not
    // below the screen. Hidden ones are passed over, because a dialog that was already answered
    // can exist a little longer. Null means that no question is open, which is what the tests wait
    // for after an answer.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top->objectName() == u"discardChangesDialog"_s)
            return top;
    }
    return nullptr;
}

// A page holder that writes its start events and its end into a shared log.
class ProbeBloc : public Bloc<int> {
public:
    ProbeBloc(QStringList *log, QString name, QObject *parent)
        : Bloc(name, 0, parent)
        , m_log(log)
    {
    }
    // Writes straight into the log without going through the bloc's event queue, so the entries
    // stand in the order of the calls, for example "CustomerBloc LoadCustomer".
    void start(const QString &event) { *m_log << name() + u' ' + event; }

protected:
    void onClose() override { *m_log << name() + u" closed"_s; }

private:
    // Borrowed, so the list must outlive the holder, which still writes to it on closing. The test
    // passes m_probeLog, a member of the fixture.
    QStringList *m_log;
};

} // namespace

// Owns everything one test needs. The screen and its pages get plain pointers to the holders, so
// the holders must outlive the window.
class HomeScreenTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ApiTestEnvironment> m_env;
    std::unique_ptr<StoreBloc> m_store;
    std::unique_ptr<AuthenticationBloc> m_authentication;
    std::unique_ptr<MyUserBloc> m_myUser;
    std::unique_ptr<PartnerBloc> m_partner;
    std::unique_ptr<HomeBloc> m_home;
    std::shared_ptr<ScriptedLookups> m_lookups;
    std::shared_ptr<ScriptedDialogService> m_dialogs;
    std::unique_ptr<PageStack> m_window;
    // Set by open() and handed to m_window as its root page; use it only between open() and
    // cleanup().
    HomeScreen *m_screen = nullptr;
    QStringList m_probeLog;

    // Signs in, loads the shop and the session holders, then builds the home screen.
    void open(const HomeShopOptions &shop = {}, bool narrow = false, HomeScreen::PageBuilder pages = {})
    {
        // The shop record has to be in the backend before the store is asked for below, and
        // anything a test wants answered differently at start must be arranged before it calls
        // open().
        m_env->backend().seed(u"shops"_s, homeShopRecord(1001, shop));
        m_env->signIn(u"lena.brandt@example.de"_s);
        const auto api = m_env->api();
        m_store = std::make_unique<StoreBloc>(std::make_shared<ApiStatisticsRepository>(api),
                                              std::make_shared<ApiShopRepository>(api),
                                              std::make_shared<ApiUserRepository>(api));
        // The mode goes in ahead of the load, so it is known by the time the screen is built and
        // the screen starts in the right layout.
        m_store->add(SetMobileMode{narrow});
        m_store->add(GetStore{});
        // The screen is built only once the shop is there and its load has succeeded, so its first
        // layout already knows the shop's options, such as whether maintenance is on.
        QTRY_VERIFY(m_store->state().store && m_store->state().status == StoreStatus::success);

        auto users = std::make_shared<ApiUserRepository>(api);
        m_authentication =
            std::make_unique<AuthenticationBloc>(users, [] { return QCoro::Task<void>(noPreferences()); });
        m_myUser = std::make_unique<MyUserBloc>(users);
        // Started but not awaited: open() can return before the user has arrived. Tests that
        // depend on the user wait for MyUserStatus::success or for the name in the top bar.
        m_myUser->add(GetMyUser{});
        m_partner = std::make_unique<PartnerBloc>(
            std::make_shared<ApiPartnerRepository>(api, [](const QUrl &) { return true; }));
        m_partner->add(LoadPartnerConnections{});
        m_lookups = std::make_shared<ScriptedLookups>();
        m_home = std::make_unique<HomeBloc>(m_lookups, std::make_shared<RememberedVersion>());
        m_dialogs = std::make_shared<ScriptedDialogService>();

        m_window = std::make_unique<PageStack>();
        // The size is the same for both layouts. What makes the screen narrow is the store's
        // mobile mode, not the width of the window.
        m_window->resize(1280, 800);
        HomeServices services;
        // The base part is assigned through a reference because designated initialisers cannot
        // name members of a base class. The authentication holder belongs to the derived struct
        // and is therefore set separately.
        static_cast<SessionServices &>(services) = {.api = api,
                                                    .store = m_store.get(),
                                                    .myUser = m_myUser.get(),
                                                    .partner = m_partner.get(),
                                                    .home = m_home.get(),
                                                    .dialogs = m_dialogs};
        services.authentication = m_authentication.get();
        m_screen = new HomeScreen(services, nullptr, std::move(pages));
        m_window->setRoot(m_screen);
        m_window->show();
        // The first page need not exist as soon as the window is shown; waiting here lets the
        // tests use currentPage() right away.
        QTRY_VERIFY(m_screen->currentPage());
    }

    // Finishes at once without doing anything; it serves as the callback that AuthenticationBloc
    // is constructed with.
    static QCoro::Task<void> noPreferences() { co_return; }

    // The pages as built, but the customers' one holds unsaved changes.
    static HomeScreen::PageBuilder customersWithUnsavedChanges()
    {
        // Only the customers' page is replaced; all others go through buildHomePage(), so the page
        // the user moves on to is the real one.
        return [](HomeStatus page, const HomeServices &services) -> QWidget * {
            if (page != HomeStatus::customers)
                return buildHomePage(page, services);
            auto *unsaved = new UnsavedPage();
            // UnsavedPage has no Q_OBJECT macro and hence no type of its own for qobject_cast, so
            // the tests recognise it by this name.
            unsaved->setObjectName(u"unsavedPage"_s);
            return unsaved;
        };
    }

    // A placeholder's own title, or the side-bar title of a page whose feature is built.
    QString pageTitle() const
    {
        QWidget *current = m_screen->currentPage();
        // Placeholders come first because they carry their title themselves. The built pages are
        // told apart by object name and mapped to the German title of their side bar entry, so
        // that tests can compare both kinds alike.
        if (auto *page = qobject_cast<PlaceholderPage *>(current))
            return page->title();
        if (current && current->objectName() == u"dashboard"_s)
            return u"Dashboard"_s;
        if (current && current->objectName() == u"jobsScreen"_s)
            return u"Aufträge"_s;
        if (current && current->objectName() == u"customersScreen"_s)
            return u"Kunden"_s;
        if (current && current->objectName() == u"partsScreen"_s)
            return u"Warenwirtschaft"_s;
        if (current && current->objectName() == u"invoicesScreen"_s)
            return u"Rechnungen"_s;
        // Two different pages count as the calendar: the calendar itself and the one shown in its
        // place when there is no branch.
        if (current &&
            (current->objectName() == u"calendarView"_s || current->objectName() == u"calendarWithoutBranchPage"_s))
            return u"Kalender"_s;
        if (current && current->objectName() == u"maintenancesScreen"_s)
            return u"Wartungen"_s;
        if (current && current->objectName() == u"posScreen"_s)
            return u"Kasse"_s;
        if (current && current->objectName() == u"settingsScreen"_s)
            return u"Einstellungen"_s;
        // An unknown page yields its object name, so a failed comparison tells which page was
        // found. Without a page the result is an empty string, so a QTRY_COMPARE can keep polling
        // while pages change.
        return current ? current->objectName() : QString();
    }
    int selectedEntry() const { return m_screen->sideBar()->selectedIndex(); }
    // Looks the position up instead of fixing it, since the number of entries depends on the
    // shop's options. Returns -1 if the side bar has no entry for the page.
    int entryIndex(HomeStatus page) const
    {
        const QList<SideBarButton *> buttons = m_screen->sideBar()->buttons();
        for (qsizetype i = 0; i < buttons.size(); ++i) {
            if (buttons[i]->entry().page == page)
                return int(i);
        }
        return -1;
    }
    // The entry the side bar shows highlighted: the one whose box is lightest on the bar's colour.
    int highlightedEntry() const
    {
        HomeSideBar *bar = m_screen->sideBar();
        // Judges by the drawn picture instead of selectedIndex(), so it notices when the highlight
        // on the screen and the stored index part ways.
        const QImage shown = bar->grab().toImage();
        int lightest = -1;
        // Starts below the darkest possible lightness of 0, so that even a black box is accepted
        // as a first candidate. On equal lightness the earlier entry wins, because only a greater
        // value replaces it.
        float lightness = -1;
        const QList<SideBarButton *> buttons = bar->buttons();
        for (qsizetype i = 0; i < buttons.size(); ++i) {
            // Samples one point 12 pixels from the button's left edge at half its height. The
            // grabbed image counts device pixels, hence the factor below: for a button 40 high
            // whose corner lies at (0, 100), the point is (12, 120), which at a ratio of 2 is read
            // at (24, 240).
            const QPoint inBox = buttons[i]->mapTo(bar, QPoint(12, buttons[i]->height() / 2));
            const float value = shown.pixelColor(inBox * shown.devicePixelRatio()).lightnessF();
            if (value > lightness) {
                lightness = value;
                lightest = int(i);
            }
        }
        return lightest;
    }
    // Clicks the entry as a user would, so the question about unsaved changes can step in. The
    // page has not necessarily changed on return; callers wait for the page they expect.
    void choose(HomeStatus page)
    {
        for (SideBarButton *button : m_screen->sideBar()->buttons()) {
            if (button->entry().page == page) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
        QFAIL("no side bar entry for the page");
    }
    // Goes the user's way: open the field, type, confirm with Return. The keys are sent to the
    // field's inner input widget. What the code leads to happens later, so callers wait for it.
    void scan(const QString &code)
    {
        HomeTopBar *bar = m_screen->topBar();
        QTest::mouseClick(bar->findChild<QToolButton *>(u"scanButton"_s), Qt::LeftButton);
        QVERIFY(bar->isScanFieldOpen());
        QTest::keyClicks(bar->scanField()->inputWidget(), code);
        QTest::keyClick(bar->scanField()->inputWidget(), Qt::Key_Return);
    }

private Q_SLOTS:
    void init()
    {
        // The theme and the cache are shared by the whole process. Without these resets the dark
        // mode of one test or the logo bytes of another would carry over into the next.
        Theme::instance().reset();
        cache() = QVariantMap();
        m_env = std::make_unique<ApiTestEnvironment>();
        m_probeLog.clear();
    }
    void cleanup()
    {
        // The window goes first, since its pages hold plain pointers to the holders below.
        m_window.reset();
        // The holders are closed in the reverse order of their creation, and all of them before
        // the first is destroyed. They are null after a test that never called open(), hence the
        // check.
        for (BlocBase *holder : std::initializer_list<BlocBase *>{m_home.get(), m_partner.get(), m_myUser.get(),
                                                                  m_authentication.get(), m_store.get()}) {
            if (holder)
                holder->close();
        }
        // Delivers the pending deleteLater() calls now, without waiting for an event loop, so
        // those objects are gone while the holders and the environment still exist. The
        // environment is destroyed last because the holders' repositories use its API.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_home.reset();
        m_partner.reset();
        m_myUser.reset();
        m_authentication.reset();
        m_store.reset();
        m_env.reset();
    }

    void theWideLayoutHasTheSideBarWithSettingsWhereItBelongs_data()
    {
        QTest::addColumn<std::optional<bool>>("maintenance");
        QTest::addColumn<int>("entries");
        // An unset option is a case of its own beside false: a shop that says nothing about
        // maintenance must get the same 10 entries as one that has it switched off.
        QTest::newRow("shop without details") << std::optional<bool>() << 10;
        QTest::newRow("maintenance off") << std::optional<bool>(false) << 10;
        QTest::newRow("maintenance on") << std::optional<bool>(true) << 11;
    }
    void theWideLayoutHasTheSideBarWithSettingsWhereItBelongs()
    {
        QFETCH(std::optional<bool>, maintenance);
        QFETCH(int, entries);
        open({.enableMaintenance = maintenance});
        QVERIFY(m_screen->sideBar() && m_screen->topBar());
        QVERIFY(!m_screen->bottomBar());
        const QList<SideBarButton *> buttons = m_screen->sideBar()->buttons();
        QCOMPARE(buttons.size(), entries);
        QCOMPARE(buttons.last()->text(), u"Einstellungen"_s);
        // Settings is last and maintenance, if on, stands just before it. With 11 entries, index 9
        // is "Wartungen" and settings has index 10; with 10 entries, index 8 is "Warenwirtschaft"
        // and settings has index 9.
        QCOMPARE(buttons[entries - 2]->text(), entries == 11 ? u"Wartungen"_s : u"Warenwirtschaft"_s);
        QCOMPARE(selectedEntry(), 0);
        QCOMPARE(pageTitle(), u"Dashboard"_s);
        // The head names the shop.
        QCOMPARE(m_screen->sideBar()->findChild<QLabel *>(u"workshopNumberLabel"_s)->text(),
                 u"Werkstattnummer: 1001"_s);

        choose(HomeStatus::settings);
        QTRY_COMPARE(pageTitle(), u"Einstellungen"_s);
        QCOMPARE(m_home->state().status, HomeStatus::settings);
        QCOMPARE(selectedEntry(), entries - 1);
    }

    void theSideBarFoldsToItsIcons()
    {
        open();
        HomeSideBar *bar = m_screen->sideBar();
        QCOMPARE(bar->width(), HomeSideBar::extendedWidth);
        QTest::mouseClick(bar->findChild<QToolButton *>(u"sideBarToggleButton"_s), Qt::LeftButton);
        QTRY_COMPARE(bar->width(), HomeSideBar::collapsedWidth);
        QVERIFY(!bar->findChild<QLabel *>(u"workshopNumberLabel"_s)->isVisible());
        // Folded, the entries name themselves in their tooltips and still switch pages.
        QCOMPARE(bar->buttons().at(2)->toolTip(), u"Kunden"_s);
        QTest::mouseClick(bar->buttons().at(2), Qt::LeftButton);
        QTRY_COMPARE(pageTitle(), u"Kunden"_s);
        QTest::mouseClick(bar->findChild<QToolButton *>(u"sideBarToggleButton"_s), Qt::LeftButton);
        QTRY_COMPARE(bar->width(), HomeSideBar::extendedWidth);
    }

    // The shop's logo stands in the side bar's head; one replaced meanwhile (in the settings) takes its
    // place with the shop's next state.
    void theSideBarShowsTheShopsLogoAndTheOneThatReplacesIt()
    {
        // The picture comes from this cache entry, so the entry has to be there before the screen
        // is built.
        cache().insert(ShopCacheKey::logoBytes, solidPng(Qt::red, {160, 64}));
        open({.logoUrl = u"https://files.example.de/logo.png"_s});
        auto *logo = m_screen->sideBar()->findChild<QLabel *>(u"sideBarLogoLabel"_s);
        QVERIFY(logo);
        // Samples the middle because the logo is fitted into a box: with a picture of one colour
        // the centre shows that colour, whatever margin is left at the edges.
        const auto centre = [logo] {
            const QImage shown = logo->pixmap().toImage();
            return shown.pixelColor(shown.width() / 2, shown.height() / 2);
        };
        QTRY_COMPARE(centre(), QColor(Qt::red));

        cache().insert(ShopCacheKey::logoBytes, solidPng(Qt::blue, {160, 64}));
        // The shop record and its logo address are the same as before; only the cached bytes
        // differ. The side bar therefore has to notice the new picture by its bytes.
        m_store->add(GetStore{});
        QTRY_COMPARE(centre(), QColor(Qt::blue));
    }

    // Without a logo of the shop's own the head shows the program's, drawn into its box. The picture at
    // its own size (1.5 MB of pixels) is let go once drawn, by the picture cache too, and folding the
    // side bar does not draw the box again.
    void theSideBarKeepsOnlyTheBoxItDrewTheProgramsLogoInto()
    {
        // The pixmap cache is shared by the process. It is emptied so that a logo left there by an
        // earlier test cannot decide the check further down.
        QPixmapCache::clear();
        open();
        HomeSideBar *bar = m_screen->sideBar();
        auto *logo = bar->findChild<QLabel *>(u"sideBarLogoLabel"_s);
        QVERIFY(logo);
        QTRY_VERIFY(!logo->pixmap().isNull());
        const QImage shown = logo->pixmap().toImage();
        // Compared in device-independent pixels, so the expected size holds on any screen: at a
        // ratio of 2 the pixmap itself measures 420 by 180.
        QCOMPARE(logo->pixmap().deviceIndependentSize().toSize(), QSize(210, 90));
        int drawn = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const QColor colour = shown.pixelColor(x, y);
                // Counts the fully opaque pixels that are not white; the condition adds 1 or 0. At
                // a ratio of 1 the box has 210 * 90 = 18900 pixels, and more than 500 such pixels
                // rule out a blank one.
                drawn += colour.alpha() == 255 && colour != QColor(Qt::white);
            }
        }
        QVERIFY(drawn > 500);
        QPixmap cached;
        QVERIFY(!QPixmapCache::find(u":/assets/logo.png"_s, &cached));

        // A pixmap's cache key identifies its content object, not its look: drawing the same logo
        // again would give a new key. An equal key after folding and unfolding therefore shows
        // that nothing was redrawn.
        const qint64 box = logo->pixmap().cacheKey();
        auto *toggle = bar->findChild<QToolButton *>(u"sideBarToggleButton"_s);
        QTest::mouseClick(toggle, Qt::LeftButton);
        QTRY_COMPARE(bar->width(), HomeSideBar::collapsedWidth);
        QTest::mouseClick(toggle, Qt::LeftButton);
        QTRY_COMPARE(bar->width(), HomeSideBar::extendedWidth);
        QCOMPARE(logo->pixmap().cacheKey(), box);
    }

    // The box is drawn on a worker; logos given one after the other before any box is done show the
    // last one, whichever drawing finishes first.
    void theSideBarShowsTheLastLogoGiven()
    {
        HomeSideBar bar;
        auto *logo = bar.findChild<QLabel *>(u"sideBarLogoLabel"_s);
        QVERIFY(logo);
        const auto centre = [logo] {
            const QImage shown = logo->pixmap().toImage();
            // Until the first drawing is done the label has no pixmap. The invalid colour returned
            // then equals no real colour, so the wait below simply goes on.
            return shown.isNull() ? QColor() : shown.pixelColor(shown.width() / 2, shown.height() / 2);
        };
        // The large one takes longest to read, so a first-come order would end on it.
        bar.setLogo(solidPng(Qt::red, {160, 64}));
        bar.setLogo(solidPng(Qt::green, {3000, 1200}));
        bar.setLogo(solidPng(Qt::blue, {160, 64}));
        QTRY_COMPARE(centre(), QColor(Qt::blue));
        // The label may turn blue while the large picture is still being drawn. So the pool is run
        // dry and the results it posted are delivered, and only then does the second comparison
        // show that a late drawing does not replace the last logo.
        QThreadPool::globalInstance()->waitForDone();
        runUntilIdle();
        QCOMPARE(centre(), QColor(Qt::blue));
    }

    // A page left takes the icons only it showed out of the drawings' cache; asked for again, one is
    // drawn anew.
    void aPageLeftLetsGoOfTheIconsOnlyItShowed()
    {
        open();
        // A QPointer turns null when its widget is destroyed, which is how the test learns below
        // that the page is really gone and not just hidden.
        QPointer<QWidget> page = m_screen->currentPage();
        QVERIFY(page);
        const QColor colour(0x12, 0x34, 0x56);
        const qint64 drawn = kitPixmap(IconKind::repeat, colour, 17).cacheKey();
        // An equal key shows that the icon was cached in the first place. Without this check the
        // last line would also pass if each call drew the icon anew.
        QCOMPARE(kitPixmap(IconKind::repeat, colour, 17).cacheKey(), drawn);
        choose(HomeStatus::settings);
        QTRY_VERIFY(!page);
        QVERIFY(kitPixmap(IconKind::repeat, colour, 17).cacheKey() != drawn);
    }

    // A failed load of the branches has to end quietly: neither the editor nor a message bar may
    // appear.
    void theProfileEditorOpensOnlyWithTheBranches()
    {
        open();
        m_env->backend().respond("GET", u"/branches"_s, BackendResponse::error(500, u"kaputt"_s), 1);
        HomeTopBar *bar = m_screen->topBar();
        bar->findChild<QAction *>(u"editProfileAction"_s)->trigger();
        QTRY_COMPARE(m_env->backend().requestCount("GET", u"/branches"_s), 1);
        // Absence check: the failed answer leaves no trace to wait for; this gives it the time to arrive.
        QTest::qWait(50);
        QVERIFY(m_window->pushedPages().isEmpty());
        QVERIFY(!m_screen->findChild<FlushBar *>());
    }

    void theUserMenuOpensTheProfileAndSignsOut()
    {
        open();
        HomeTopBar *bar = m_screen->topBar();
        bar->findChild<QAction *>(u"editProfileAction"_s)->trigger();
        QTRY_COMPARE(m_window->pushedPages().size(), 1);
        // Every branch is asked for, so that the user's own is found beyond the first page.
        QVERIFY(!m_env->backend().requests("GET", u"/branches"_s).first().query.hasQueryItem(u"take"_s));
        QCOMPARE(m_window->pushedPages().first()->objectName(), u"addWorkerScreen"_s);
        bar->findChild<QAction *>(u"logoutAction"_s)->trigger();
        // Only the state is awaited. The count after it is compared directly, so the logout
        // request has to be out by the time the state reads unauthenticated.
        QTRY_COMPARE(m_authentication->state().status, AuthenticationStatus::unauthenticated);
        QCOMPARE(m_env->backend().requestCount("POST", u"/auth/logout"_s), 1);
    }

    // Both ways into the profile editor load every branch: a user whose branch lies past the first
    // page of 25 finds it chosen in the editor.
    void theProfileEditorOffersTheUsersBranchPastTheFirstPage_data()
    {
        QTest::addColumn<bool>("fromHub");
        QTest::newRow("top bar menu") << false;
        QTest::newRow("settings hub") << true;
    }
    void theProfileEditorOffersTheUsersBranchPastTheFirstPage()
    {
        QFETCH(bool, fromHub);
        std::vector<Json> branches;
        // With pages of 25, the first page ends at branch 25. The user added below belongs to
        // branch 30, so the editor can show that branch only if it loaded the list beyond the
        // first page.
        for (int number = 1; number <= 30; ++number)
            branches.push_back({{"branch_number", number},
                                {"name", "Filiale " + std::to_string(number)},
                                {"street", "Torstraße 1"},
                                {"plz", "10119"},
                                {"city", "Berlin"},
                                {"telephone_number", "030 1"},
                                {"email", "filiale@example.de"},
                                {"users", Json::array()},
                                {"latitude", nullptr},
                                {"longitude", nullptr}});
        m_env->backend().seedMany(u"branches"_s, branches);
        // Added before open(), which signs in with this same e-mail address.
        m_env->backend().addUser({{"email", "lena.brandt@example.de"},
                                  {"first_name", "Lena"},
                                  {"last_name", "Brandt"},
                                  {"admin", true},
                                  {"branch_number", 30}},
                                 u"geheim"_s);
        // The hub offers the profile in the narrow layout, which has no top bar.
        open({}, fromHub);
        // open() does not wait for the user, but the editor's branch field is filled from the
        // user's own branch, so the user has to be loaded before the editor is opened.
        QTRY_COMPARE(m_myUser->state().status, MyUserStatus::success);
        if (fromHub) {
            // Sent to the holder directly, since choose() needs a side bar and the narrow layout
            // has none.
            m_home->add(HomeChangeMenu{.status = HomeStatus::settings});
            QTRY_COMPARE(pageTitle(), u"Einstellungen"_s);
            QAction *profile = nullptr;
            // Each retry repeats the search and stores its result, so the pointer is set once the
            // wait succeeds. The inner parentheses make the assignment usable as the condition.
            QTRY_VERIFY((profile = m_screen->currentPage()->findChild<QAction *>(u"profileAction"_s)));
            profile->trigger();
        } else {
            m_screen->topBar()->findChild<QAction *>(u"editProfileAction"_s)->trigger();
        }
        QTRY_COMPARE(m_window->pushedPages().size(), 1);
        QWidget *editor = m_window->pushedPages().first();
        QCOMPARE(editor->objectName(), u"addWorkerScreen"_s);
        // The field shows the number, three spaces and the name.
        QCOMPARE(editor->findChild<CustomTextField *>(u"branchField"_s)->text(), u"30   Filiale 30"_s);
    }

    void theNarrowLayoutHasOnlyTheBottomBar()
    {
        open({}, true);
        QVERIFY(m_screen->bottomBar());
        QVERIFY(!m_screen->sideBar() && !m_screen->topBar());
        // Serves as the baseline, so the check below does not depend on how many loads opening the
        // screen causes.
        const int statistics = m_env->backend().requestCount("GET", u"/statistics"_s);

        const QList<QToolButton *> tabs = m_screen->bottomBar()->tabs();
        QCOMPARE(tabs.size(), 4);
        QTest::mouseClick(tabs[1], Qt::LeftButton);
        QTRY_COMPARE(pageTitle(), u"Kunden"_s);
        // The bottom bar's dashboard tab does not reload the statistics.
        QTest::mouseClick(tabs[0], Qt::LeftButton);
        QTRY_COMPARE(pageTitle(), u"Dashboard"_s);
        // Absence check against the backend: no event marks a request that was never sent, so this
        // gives one the time it would take to arrive.
        QTest::qWait(20);
        QCOMPARE(m_env->backend().requestCount("GET", u"/statistics"_s), statistics);

        // Unlike the tabs clicked before, the fourth one opens a menu instead of a page.
        QTest::mouseClick(tabs[3], Qt::LeftButton);
        QMenu *more = nullptr;
        QTRY_VERIFY((more = m_screen->findChild<QMenu *>(u"moreMenu"_s)));
        QStringList texts;
        for (QAction *action : more->actions())
            texts << action->text();
        // The order matters as well as the content: the next step picks the calendar by its index
        // 2.
        QCOMPARE(texts, (QStringList{u"Angekaufte Geräte"_s, u"Rechnungen"_s, u"Kalender"_s, u"Mitarbeiterplanung"_s}));
        more->actions().at(2)->trigger();
        QTRY_COMPARE(pageTitle(), u"Kalender"_s);
    }

    // Opening the screen makes the first request. Each click then adds exactly one, although the
    // dashboard is already the current page, so an entry that ignored clicks on the shown page
    // would fail here.
    void theDashboardEntryReloadsTheStatisticsEachTime()
    {
        open();
        QTRY_COMPARE(m_env->backend().requestCount("GET", u"/statistics"_s), 1);
        choose(HomeStatus::dashboard);
        QTRY_COMPARE(m_env->backend().requestCount("GET", u"/statistics"_s), 2);
        choose(HomeStatus::dashboard);
        QTRY_COMPARE(m_env->backend().requestCount("GET", u"/statistics"_s), 3);
    }

    void theInventoryBadgeShowsZeroBeforeTheStatistics()
    {
        // Set before open(), so that the first load already gets no answer and the badge keeps its
        // value from before any statistics.
        m_env->backend().respond("GET", u"/statistics"_s, BackendResponse::hang());
        open();
        SideBarButton *inventory = m_screen->sideBar()->buttons().at(8);
        QCOMPARE(inventory->text(), u"Warenwirtschaft"_s);
        // Compares with an optional holding 0, not with an empty one: the inventory entry has to
        // show a zero, while the others have no badge at all.
        QCOMPARE(inventory->badge(), std::optional<int>(0));
        for (SideBarButton *other : m_screen->sideBar()->buttons()) {
            if (other != inventory)
                QVERIFY(!other->badge());
        }
    }

    void scanningAPartCodeSelectsTheInventoryEntry()
    {
        open();
        choose(HomeStatus::customers);
        QTRY_COMPARE(pageTitle(), u"Kunden"_s);
        // The prefix tells the kind of code and the rest is the id: "pt-X7" leads to the parts
        // page and to a lookup of X7. Starting from the customers' page makes both the page change
        // and the new selection visible.
        scan(u"pt-X7"_s);
        QTRY_COMPARE(pageTitle(), u"Warenwirtschaft"_s);
        // The parts page takes the scanned piece over: it looks the piece up and the id is cleared.
        QTRY_COMPARE(m_env->backend().requestCount("GET", u"/individual-parts/short/X7"_s), 1);
        QVERIFY(!m_home->state().individualPartId);
        QCOMPARE(m_screen->sideBar()->buttons().at(selectedEntry())->text(), u"Warenwirtschaft"_s);
        QVERIFY(!m_screen->topBar()->isScanFieldOpen());
        QVERIFY(m_screen->topBar()->scanField()->text().isEmpty());
    }

    void scanningAnInvoiceCodeOpensTheInvoiceAndKeepsTheSelection()
    {
        open();
        choose(HomeStatus::customers);
        QTRY_COMPARE(pageTitle(), u"Kunden"_s);
        const int selected = selectedEntry();
        // Only the prefix is cut off; the dash within the number stays, so "iv-R2026-5" asks for
        // the invoice R2026-5.
        scan(u"iv-R2026-5"_s);
        QTRY_COMPARE(pageTitle(), u"Rechnungen"_s);
        QTRY_COMPARE(m_window->pushedPages().size(), 1);
        QVERIFY(qobject_cast<AddInvoiceScreen *>(m_window->pushedPages().first()));
        QTRY_COMPARE(m_env->backend().requestCount("GET", u"/invoices/R2026-5"_s), 1);
        // Cleared before the invoice opened, so that it opens once.
        QTRY_VERIFY(!m_home->state().invoiceId);
        // Other than after a part code, the side bar stays on the customers although the page is
        // now the invoices.
        QCOMPARE(selectedEntry(), selected);
    }

    void aReturnCardLookupCoversTheScreenWhileItRuns()
    {
        open();
        // Has to be set before the scan, since the lookup reads it as it starts. The overlay then
        // stays up until release(), so the test can see it without racing the answer.
        m_lookups->stall = true;
        scan(u"RK-4711"_s);
        QTRY_VERIFY(m_screen->loadingOverlay() && m_screen->loadingOverlay()->isVisible());
        m_lookups->release();
        QTRY_VERIFY(!m_screen->loadingOverlay());
        // The lookup found no job number, so the page from before the scan is still shown.
        QCOMPARE(pageTitle(), u"Dashboard"_s);
    }

    void controlAndShiftToggleTheScanField()
    {
        open();
        HomeTopBar *bar = m_screen->topBar();
        QWidget *target = m_screen->currentPage();
        // Key by key as a keyboard sends them (QTest would add its own modifier presses).
        const auto key = [target](QEvent::Type type, int code, Qt::KeyboardModifiers modifiers) {
            QKeyEvent event(type, code, modifiers);
            QApplication::sendEvent(target, &event);
        };
        key(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
        QVERIFY(!bar->isScanFieldOpen());
        key(QEvent::KeyPress, Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(bar->isScanFieldOpen());
        key(QEvent::KeyRelease, Qt::Key_Shift, Qt::ControlModifier);
        key(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
        // The second round presses the keys the other way round, Shift before Control. Together
        // the two rounds show that the order does not matter and that the same pair opens and
        // closes the field.
        key(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
        key(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(!bar->isScanFieldOpen());
        key(QEvent::KeyRelease, Qt::Key_Control, Qt::ShiftModifier);
        key(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
        // A third key with the two opens nothing.
        key(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(!bar->isScanFieldOpen());
    }

    void theScanControlTakesTheThemesColours_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    // Closed, the scan button lies on the bar in the bar's colour with its icon standing out; open, the
    // typed code reads on the field.
    void theScanControlTakesTheThemesColours()
    {
        QFETCH(bool, dark);
        open();
        // Switched after the screen was built, so the bar has to follow a change of theme while it
        // is shown. The surface colour must be read only after this line.
        Theme::instance().setDarkMode(dark);
        HomeTopBar *bar = m_screen->topBar();
        auto *button = bar->findChild<QToolButton *>(u"scanButton"_s);
        const QColor surface = themeColors().surface;
        QImage shown = bar->grab().toImage();
        const QRect box(button->mapTo(bar, QPoint()), button->size());
        // Reads a point 4 pixels inside the button's corner, away from the icon in its middle.
        // Position and offset are both scaled to device pixels: at a ratio of 2, a corner at (100,
        // 10) is read at (208, 28).
        QCOMPARE(shown.pixelColor(box.topLeft() * shown.devicePixelRatio() + QPoint(4, 4) * shown.devicePixelRatio()),
                 surface);
        QVERIFY(inkContrast(shown, box, surface) >= 3);

        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(bar->isScanFieldOpen());
        QTest::keyClicks(bar->scanField()->inputWidget(), u"WWW"_s);
        QWidget *input = bar->scanField()->inputWidget();
        // A fresh picture is needed, since the first one was taken while the field was closed.
        shown = bar->grab().toImage();
        const QRect typed(input->mapTo(bar, QPoint()), input->size());
        const QColor field =
            shown.pixelColor((typed.topLeft() + QPoint(typed.width() - 3, 3)) * shown.devicePixelRatio());
        QCOMPARE(field, surface);
        QVERIFY2(inkContrast(shown, typed, field) >= 4.5, "the typed code does not read on the field");
    }

    void theUpdateNoticeNeedsAVersionForThisPlatform_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("windows");
        QTest::addColumn<bool>("shown");
        QTest::newRow("newer for Windows") << u"3.13.0"_s << true << true;
        QTest::newRow("newer, not for Windows") << u"3.13.0"_s << false << false;
        QTest::newRow("the running version") << u"3.12.0"_s << true << false;
    }
    void theUpdateNoticeNeedsAVersionForThisPlatform()
    {
        QFETCH(QString, version);
        QFETCH(bool, windows);
        QFETCH(bool, shown);
        // Has to be in place before open(), as the notice is checked right after it without a
        // further wait.
        m_env->backend().respond("GET", u"/config/current-version"_s,
                                 BackendResponse::json(availableVersionRecord(version, windows)));
        open();
        auto *notice = m_screen->topBar()->findChild<QToolButton *>(u"updateNoticeButton"_s);
        // isVisibleTo() tells whether the notice itself is hidden, whatever the state of the
        // window around the screen.
        QCOMPARE(notice->isVisibleTo(m_screen), shown);
        if (!shown)
            return;
        QCOMPARE(notice->text(), u"Version 3.13.0 ist verfügbar"_s);
        QTest::mouseClick(notice, Qt::LeftButton);
        // The scripted dialog service records the address, so the test can read what the click
        // asked to open.
        QCOMPARE(m_dialogs->openedUrls.size(), 1);
        QCOMPARE(m_dialogs->openedUrls.first().scheme(), u"https"_s);
    }

    void theTopBarShowsTheSignedInUser()
    {
        open();
        QTRY_COMPARE(m_screen->topBar()->findChild<QLabel *>(u"userNameLabel"_s)->text(), u"Lena Brandt"_s);
        QCOMPARE(m_screen->topBar()->findChild<UserAvatar *>()->initials(), u"LB"_s);
    }

    void leavingAPageClosesItsHoldersAndComingBackStartsNewOnes()
    {
        QStringList *log = &m_probeLog;
        // The log is captured as a pointer, so both visits write into the same list. On each visit
        // the builder makes a new holder as a child of the new widget, which ties its life to the
        // page.
        open({}, false, [log](HomeStatus page, const HomeServices &services) -> QWidget * {
            if (page != HomeStatus::customers)
                return buildHomePage(page, services);
            auto *widget = new QWidget();
            auto *holder = new ProbeBloc(log, u"CustomerBloc"_s, widget);
            holder->start(u"LoadCustomer"_s);
            holder->start(u"CustomerSubscribe"_s);
            return widget;
        });
        choose(HomeStatus::customers);
        QTRY_VERIFY(m_screen->currentPage()->findChild<ProbeBloc *>());
        QPointer<BlocBase> first = m_screen->currentPage()->findChild<ProbeBloc *>();
        choose(HomeStatus::jobs);
        QTRY_COMPARE(pageTitle(), u"Aufträge"_s);
        // Either outcome counts: the old holder may already be deleted or be closed and still
        // waiting for its deletion.
        QVERIFY(first.isNull() || first->isClosed());
        choose(HomeStatus::customers);
        QTRY_VERIFY(m_screen->currentPage()->findChild<ProbeBloc *>());
        // If the old holder has been deleted, the QPointer gives null. So a new holder that
        // happens to lie at the same address is not mistaken for the old one.
        QVERIFY(m_screen->currentPage()->findChild<ProbeBloc *>() != first.data());
        // The position of "closed" is the point: the first visit's holder ends before the second
        // visit's holder starts its events.
        QCOMPARE(m_probeLog, (QStringList{u"CustomerBloc LoadCustomer"_s, u"CustomerBloc CustomerSubscribe"_s,
                                          u"CustomerBloc closed"_s, u"CustomerBloc LoadCustomer"_s,
                                          u"CustomerBloc CustomerSubscribe"_s}));
        // The app-wide holders stay open.
        QVERIFY(!m_home->isClosed() && !m_myUser->isClosed() && !m_partner->isClosed());
    }

    void theSideBarAsksBeforeItDiscardsAPageWithUnsavedChanges()
    {
        open({}, false, customersWithUnsavedChanges());
        choose(HomeStatus::customers);
        QTRY_COMPARE(m_screen->currentPage()->objectName(), u"unsavedPage"_s);

        QCOMPARE(highlightedEntry(), entryIndex(HomeStatus::customers));

        // Kept editing, the page stays and so does its entry's highlight; Escape answers as the button.
        choose(HomeStatus::jobs);
        QTRY_VERIFY(discardQuestion());
        // Checked while the question is still open: the click alone must not move the highlight to
        // the jobs.
        QCOMPARE(highlightedEntry(), entryIndex(HomeStatus::customers));
        QTest::mouseClick(discardQuestion()->findChild<QAbstractButton *>(u"keepEditingButton"_s), Qt::LeftButton);
        QTRY_VERIFY(!discardQuestion());
        QCOMPARE(m_screen->currentPage()->objectName(), u"unsavedPage"_s);
        // The stored index and the drawn highlight are checked separately, because a click could
        // change the look of a button while the index stays.
        QCOMPARE(selectedEntry(), entryIndex(HomeStatus::customers));
        QCOMPARE(highlightedEntry(), entryIndex(HomeStatus::customers));
        choose(HomeStatus::dashboard);
        QTRY_VERIFY(discardQuestion());
        QTest::keyClick(discardQuestion(), Qt::Key_Escape);
        QTRY_VERIFY(!discardQuestion());
        QCOMPARE(m_screen->currentPage()->objectName(), u"unsavedPage"_s);
        QCOMPARE(highlightedEntry(), entryIndex(HomeStatus::customers));

        choose(HomeStatus::jobs);
        QTRY_VERIFY(discardQuestion());
        QTest::mouseClick(discardQuestion()->findChild<QAbstractButton *>(u"discardChangesButton"_s), Qt::LeftButton);
        QTRY_COMPARE(pageTitle(), u"Aufträge"_s);
        QCOMPARE(highlightedEntry(), entryIndex(HomeStatus::jobs));
        // A page without unsaved changes is left at once.
        choose(HomeStatus::dashboard);
        QTRY_COMPARE(pageTitle(), u"Dashboard"_s);
        QVERIFY(!discardQuestion());
    }

    void theBottomBarKeepsItsTabWhileTheUserKeepsEditing()
    {
        open({}, true, customersWithUnsavedChanges());
        const QList<QToolButton *> tabs = m_screen->bottomBar()->tabs();
        // The second tab leads to the customers, whose page is the one with unsaved changes here.
        QTest::mouseClick(tabs[1], Qt::LeftButton);
        QTRY_COMPARE(m_screen->currentPage()->objectName(), u"unsavedPage"_s);
        QCOMPARE(m_screen->bottomBar()->selectedIndex(), 1);

        QTest::mouseClick(tabs[2], Qt::LeftButton);
        QTRY_VERIFY(discardQuestion());
        QTest::mouseClick(discardQuestion()->findChild<QAbstractButton *>(u"keepEditingButton"_s), Qt::LeftButton);
        QTRY_VERIFY(!discardQuestion());
        QCOMPARE(m_screen->currentPage()->objectName(), u"unsavedPage"_s);
        // The chosen tab is drawn bold: the kept page's tab stays so.
        QCOMPARE(m_screen->bottomBar()->selectedIndex(), 1);
        QVERIFY(tabs[1]->font().bold());
        QVERIFY(!tabs[2]->font().bold());
    }

    void theTillEntryOpensTheTillWithAFreshHolderEachVisit()
    {
        open();
        choose(HomeStatus::pos);
        QTRY_COMPARE(pageTitle(), u"Kasse"_s);
        QPointer<PosBloc> first = m_screen->currentPage()->findChild<PosBloc *>();
        QVERIFY(first);
        // This workstation is no till: the till says so instead of its page.
        QTRY_VERIFY(m_screen->currentPage()->findChild<QLabel *>(u"notRegisteredLabel"_s) ||
                    m_screen->currentPage()->findChild<QLabel *>(u"loginErrorLabel"_s));
        choose(HomeStatus::jobs);
        QTRY_COMPARE(pageTitle(), u"Aufträge"_s);
        QVERIFY(first.isNull() || first->isClosed());
        choose(HomeStatus::pos);
        QTRY_COMPARE(pageTitle(), u"Kasse"_s);
        // A QPointer to a deleted holder compares as null, so this holds whether the first holder
        // is gone or merely closed.
        QVERIFY(m_screen->currentPage()->findChild<PosBloc *>() != first.data());
    }

    void aNewShopGetsOneOnboardingPage()
    {
        open({.enableMaintenance = false, .firstTime = true});
        // The statistics load of the screen's start makes the shop state change several times.
        QTRY_COMPARE(m_store->state().status, StoreStatus::success);
        QTRY_COMPARE(m_window->pushedPages().size(), 1);
        const int loads = m_env->backend().requestCount("GET", u"/statistics"_s);
        m_store->add(LoadStoreStatistics{});
        // The request count proves that the extra load really ran, and the wait for success that
        // its state changes are over. Only then does a count of one page mean that they pushed no
        // second one.
        QTRY_COMPARE(m_env->backend().requestCount("GET", u"/statistics"_s), loads + 1);
        QTRY_COMPARE(m_store->state().status, StoreStatus::success);
        QCOMPARE(m_window->pushedPages().size(), 1);
        QVERIFY(qobject_cast<Onboarding *>(m_window->pushedPages().first()));
    }

    // The titles of the settings hub's tiles, function tiles first.
    QStringList hubTileTitles() const
    {
        QStringList titles;
        for (QLabel *title : m_screen->currentPage()->findChildren<QLabel *>(u"tileTitle"_s))
            titles << title->text();
        return titles;
    }
    void tapHubTile(const QString &title)
    {
        for (QLabel *label : m_screen->currentPage()->findChildren<QLabel *>(u"tileTitle"_s)) {
            if (label->text() == title) {
                // The click goes to the label's parent, the tile itself, which is what reacts to
                // it.
                QTest::mouseClick(label->parentWidget(), Qt::LeftButton);
                return;
            }
        }
        QFAIL(qPrintable(u"no tile "_s + title));
    }

    void theSettingsHubOpensTheBuiltSettingsPages_data()
    {
        QTest::addColumn<QString>("tile");
        QTest::addColumn<HomeStatus>("page");
        QTest::addColumn<QString>("screen");
        QTest::newRow("Allgemeine Einstellungen")
            << u"Allgemeine Einstellungen"_s << HomeStatus::general << u"generalSettingsScreen"_s;
        QTest::newRow("Filialen") << u"Filialen"_s << HomeStatus::branches << u"branchsScreen"_s;
        QTest::newRow("Lokale Einstellungen")
            << u"Lokale Einstellungen"_s << HomeStatus::localSettings << u"localSettingsScreen"_s;
        QTest::newRow("Backups") << u"Backups"_s << HomeStatus::backups << u"backupScreen"_s;
        QTest::newRow("Support") << u"Support"_s << HomeStatus::support << u"supportScreen"_s;
        QTest::newRow("Kassen") << u"Kassen"_s << HomeStatus::cashRegisterClients << u"cashRegisterClientsScreen"_s;
        QTest::newRow("Geräte") << u"Gerätedatenbank"_s << HomeStatus::devices << u"devicesScreen"_s;
        QTest::newRow("Fehler") << u"Fehlerdatenbank"_s << HomeStatus::errors << u"errorsScreen"_s;
        QTest::newRow("Status") << u"Statusverwaltung"_s << HomeStatus::status << u"statusScreen"_s;
        QTest::newRow("Zustände") << u"Zustandsdatenbank"_s << HomeStatus::conditions << u"conditionsScreen"_s;
        QTest::newRow("Abwicklungen") << u"Auftragsabwicklung"_s << HomeStatus::processes << u"processesScreen"_s;
        QTest::newRow("Leihgeräte") << u"Leihgeräte"_s << HomeStatus::loaners << u"loanersScreen"_s;
        QTest::newRow("Angebote") << u"Angebote"_s << HomeStatus::offers << u"offersScreen"_s;
    }
    void theSettingsHubOpensTheBuiltSettingsPages()
    {
        QFETCH(QString, tile);
        QFETCH(HomeStatus, page);
        QFETCH(QString, screen);
        open();
        choose(HomeStatus::settings);
        QTRY_COMPARE(pageTitle(), u"Einstellungen"_s);
        // Waits for the complete hub before a tile is clicked. The seeded user is an administrator
        // here, so all 5 function tiles and 16 others are offered.
        QTRY_COMPARE(hubTileTitles().size(), 5 + 16); // the demo shop keeps no storage places

        tapHubTile(tile);
        QTRY_COMPARE(m_home->state().status, page);
        QTRY_COMPARE(m_screen->currentPage()->objectName(), screen);
        // These pages take the hub's place inside the home screen; nothing is pushed on the
        // window, in contrast to the station tiles.
        QVERIFY(m_window->pushedPages().isEmpty());
        // The page's back arrow leads back to the hub.
        QTest::mouseClick(m_screen->currentPage()->findChild<QToolButton *>(u"backButton"_s), Qt::LeftButton);
        QTRY_COMPARE(pageTitle(), u"Einstellungen"_s);
    }

    void stationTilesPushTheirPageAndLeaveTheHubBelow_data()
    {
        QTest::addColumn<QString>("tile");
        QTest::addColumn<QString>("pushed");
        QTest::newRow("built") << u"Kiosk Mode (nur Kunde)"_s << u"selfAddCustomer"_s;
        QTest::newRow("signature station") << u"Unterschriftenpad"_s << u"signatureScreen"_s;
        QTest::newRow("television") << u"TV-Modus"_s << u"televisionScreen"_s;
    }
    void stationTilesPushTheirPageAndLeaveTheHubBelow()
    {
        QFETCH(QString, tile);
        QFETCH(QString, pushed);
        open();
        choose(HomeStatus::settings);
        QTRY_COMPARE(pageTitle(), u"Einstellungen"_s);
        tapHubTile(tile);
        QTRY_COMPARE(m_window->pushedPages().size(), 1);
        QWidget *page = m_window->pushedPages().first();
        if (pushed.isEmpty())
            QCOMPARE(qobject_cast<PlaceholderPage *>(page)->title(), tile);
        else
            QCOMPARE(page->objectName(), pushed);
        // The station's page lies on top of the window's stack, so the home state does not change
        // and the hub is still the current page below it.
        QCOMPARE(m_home->state().status, HomeStatus::settings);
        QCOMPARE(pageTitle(), u"Einstellungen"_s);
    }

    void administrationTilesAreOfferedToAdministratorsOnly()
    {
        // Has to be added before open(), which signs in with this address and loads the user.
        m_env->backend().addUser({{"email", "lena.brandt@example.de"},
                                  {"first_name", "Lena"},
                                  {"last_name", "Brandt"},
                                  {"admin", false},
                                  {"branch_number", 1}},
                                 u"geheim"_s);
        open();
        QTRY_COMPARE(m_myUser->state().status, MyUserStatus::success);
        choose(HomeStatus::settings);
        QTRY_COMPARE(pageTitle(), u"Einstellungen"_s);
        // Waited for, because the hub may still be adapting to the loaded user. The remaining
        // checks then share one list of titles.
        QTRY_VERIFY(!hubTileTitles().contains(u"Backups"_s));
        const QStringList titles = hubTileTitles();
        for (const QString &hidden : {u"Stempel-Terminal"_s, u"Mitarbeiter"_s, u"Partneranbindungen"_s})
            QVERIFY2(!titles.contains(hidden), qPrintable(hidden));
        // An administrator sees 5 + 16 = 21 tiles. Four are missing here, namely the backups and
        // the three names above, which leaves 4 + 13 = 17.
        QCOMPARE(titles.size(), 4 + 13); // and no storage places
        QVERIFY(titles.contains(u"Support"_s));
    }

    void theWhatsNewOverlayComesAndGoesWithTheHomeState()
    {
        open();
        QVERIFY(!m_screen->versionOverlay());
        // Sent by hand, because the remembered version keeps the screen from showing the notes by
        // itself.
        m_home->add(HomeShowOverlay{VersionOverlayData{true}});
        QTRY_VERIFY(m_screen->versionOverlay());
        QVERIFY(m_screen->versionOverlay()->reducedColor());
        // Switching pages keeps it.
        choose(HomeStatus::jobs);
        QTRY_COMPARE(pageTitle(), u"Aufträge"_s);
        QVERIFY(m_screen->versionOverlay());
        QTest::mouseClick(m_screen->versionOverlay()->findChild<QToolButton *>(u"versionCloseButton"_s),
                          Qt::LeftButton);
        QTRY_VERIFY(!m_screen->versionOverlay());
        // Closing has to clear the home state as well as the widget, as the overlay follows that
        // state.
        QVERIFY(!m_home->state().overlay);
    }
};

// The .moc include has to follow the classes: types with Q_OBJECT declared in a .cpp file, here
// the fixture and ScriptedLookups, get their meta-object code through it.
MORVANTIS_TEST(HomeScreenTest)
#include "home_screen_test.moc"
