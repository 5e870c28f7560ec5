#pragma once

// Drives the real program in the test process: the application as main builds it, against the
// in-process test backend, with a preference store and a log of the test's own.

#include <algorithm>
#include <array>
#include <functional>
#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include "api_repository/express_api_repository.h"
#include "app/app_view.h"
#include "app/application.h"
#include "app/morvantis.h"
#include "app/root_page.h"
#include "cash_register_repository/api_cash_register_repository.h"
#include "cash_register_repository/device_keys.h"
#include "components/custom_text_field.h"
#include "components/desktop_close_filter.h"
#include "components/flush_bar.h"
#include "components/loading_overlay.h"
#include "components/page_stack.h"
#include "components/theme.h"
#include "core/local_cache.h"
#include "core/storage/in_memory_key_store.h"
#include "features/pos/printing/network_receipt_printer.h"
#include "features/pos/screens/pos_program.h"
#include "features/store/blocs/store_bloc.h"
#include "navigation/home/home_bloc.h"
#include "shell/home_screen.h"
#include "shell/home_side_bar.h"
#include "shell/version_overlay.h"
#include "support/api_test_environment.h"
#include "support/await.h"
#include "support/demo_data.h"
#include "support/escpos_test_printer.h"
#include "support/home_fixtures.h"
#include "support/routes/demo_shop_routes.h"
#include "support/routes/till_routes.h"
#include "support/whole_program.h"
#include "support/zvt_test_terminal.h"

class QWindow;

// The window system's entry for a close the desktop sends (Qt's platform interface, whose header Qt
// installs only with its private headers; Qt Gui exports the function itself).
class QWindowSystemInterface {
public:
    struct SynchronousDelivery {};
    template <typename Delivery> static bool handleCloseEvent(QWindow *window);
};

class AppHarness {
public:
    explicit AppHarness(BackendThread thread = BackendThread::test)
        : m_env(std::make_unique<ApiTestEnvironment>(thread))
    {
        Theme::instance().reset();
        Theme::instance().applyTo(qApp);
        setPreferenceStorePath(m_preferences.filePath(QStringLiteral("preferences.ini")));
        cache() = QVariantMap();
    }
    ~AppHarness()
    {
        m_app.reset();
        // Pages deleted later must go while the backend they were built for still answers nothing.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_env.reset();
        setPreferenceStorePath(QString());
    }

    TestBackend &backend() { return m_env->backend(); }
    ApiTestEnvironment &env() { return *m_env; }

    // No request of the program is on its way: everything it asked has been answered.
    bool networkIdle() const
    {
        const auto replies = m_env->api()->network()->findChildren<QNetworkReply *>();
        return std::none_of(replies.cbegin(), replies.cend(), [](QNetworkReply *reply) { return reply->isRunning(); });
    }

    // Makes this workstation the demo shop's till "pc-1", so that "Kasse" opens the till itself; returns
    // the till's record as the backend keeps it.
    Json registerTill()
    {
        ApiCashRegisterRepository::resetInterruptedTransactionCheckForTests();
        QCoro::waitFor(m_env->keyStore().write(ApiCashRegisterRepository::deviceIdentifierKey, QStringLiteral("pc-1")));
        return seedTill(backend(), QStringLiteral("pc-1"), await(DeviceKeys::createPublicKey()));
    }

    // registerTill, with the till's card terminal and receipt printer at these ports of this machine (the
    // test's doubles).
    void registerTillWith(quint16 terminalPort, quint16 printerPort)
    {
        registerTill();
        backend().updateRecord(QStringLiteral("cash-register-clients"), QStringLiteral("kasse-1"),
                               Json{{"name", "Kasse Theke"},
                                    {"zvt_address", "127.0.0.1"},
                                    {"zvt_port", terminalPort},
                                    {"printer_address", "127.0.0.1"},
                                    {"printer_port", printerPort}});
    }
    // registerTill, named as the demo shop names its till (whose line takes the width of the name and the
    // serial), printing to the receipt printer double at `printerPort`, without which the till sells nothing.
    bool registerWorkplaceTill(quint16 printerPort)
    {
        const Json till = registerTill();
        return backend()
            .updateRecord(QStringLiteral("cash-register-clients"),
                          QString::fromStdString(till["cash_register_id"].get<std::string>()),
                          {{"name", "Kasse Arbeitsplatz"},
                           {"serial_number", "SN-KASSE-ARBEITSPLATZ"},
                           {"printer_port", printerPort}})
            .has_value();
    }
    // The till that registerTill made takes cards at the card terminal double at `terminalPort` of this
    // machine.
    bool connectTillTerminal(quint16 terminalPort)
    {
        return backend()
            .updateRecord(QStringLiteral("cash-register-clients"), QStringLiteral("kasse-1"),
                          {{"zvt_address", "127.0.0.1"}, {"zvt_port", terminalPort}})
            .has_value();
    }
    // The till prints over the network with short pauses between and after jobs: the printer double
    // needs none of the time a real printer takes.
    static void useQuickReceiptPrinter()
    {
        pos::PrinterTransportOptions transport;
        transport.settlePause = std::chrono::milliseconds(10);
        transport.closePause = std::chrono::milliseconds(20);
        pos::programTillEnvironment().receiptPrinter = std::make_shared<pos::NetworkReceiptPrinter>(transport);
    }

    void start(QSize size = {1280, 800}, const QStringList &arguments = {QStringLiteral("morvantis")})
    {
        m_app = std::make_unique<MorvantisApplication>(arguments, files);
        m_app->view().resize(size);
        m_app->view().show();
        if (Morvantis *root = morvantis()) {
            screens << root->screen();
            QObject::connect(root, &Morvantis::screenChanged, root, [this](RootScreen screen) { screens << screen; });
        }
    }

    // Ends the program as leaving main does.
    void end()
    {
        m_app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Closes the window as the desktop does (its close button, WM_DELETE_WINDOW): a spontaneous close
    // event from the window system. Qt holds it back while a modal dialog blocks the window; the
    // program's filter then takes the X server's request, which off X11 is made here with atoms of the
    // test's own. Whether the window accepted it.
    bool closeFromDesktop()
    {
        QWindow *window = view().windowHandle();
        QWindow *modal = QGuiApplication::modalWindow();
        if (!modal || modal == window)
            return QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(window);
        const DesktopCloseFilter::Atoms atoms{.protocols = 301, .deleteWindow = 302};
        DesktopCloseFilter filter(&view(), atoms);
        // response type, format, sequence, window, type, data
        std::array<quint32, 8> request{};
        request[0] = 33u | (32u << 8);
        request[1] = quint32(window->winId());
        request[2] = atoms.protocols;
        request[3] = atoms.deleteWindow;
        qintptr result = 0;
        if (!filter.nativeEventFilter("xcb_generic_event_t", request.data(), &result))
            return false;
        // The close the filter queued for after the dispatcher.
        QCoreApplication::sendPostedEvents(&view(), QEvent::MetaCall);
        return !view().isVisible();
    }
    // What the window says while the program ends; empty when it says nothing.
    QString endingMessage()
    {
        auto *ending = view().findChild<LoadingOverlay *>(QStringLiteral("endingOverlay"));
        return ending && ending->isVisible() ? ending->message() : QString();
    }

    MorvantisApplication &app() { return *m_app; }
    AppView &view() { return m_app->view(); }
    Morvantis *morvantis() const
    {
        auto *page = qobject_cast<RootPage *>(m_app->view().routePage());
        return page ? page->morvantis() : nullptr;
    }
    RootScreen screen() const { return morvantis()->screen(); }

    // An account that can sign in through the form (the form wants at least 8 characters).
    void addAccount(const QString &email, const QString &password)
    {
        backend().addUser({{"email", email.toStdString()},
                           {"first_name", "Anna"},
                           {"last_name", "Berg"},
                           {"admin", true},
                           {"branch_number", 1}},
                          password);
    }

    // Types into the sign-in form and presses "Einloggen".
    void signInThroughForm(const QString &email, const QString &password)
    {
        QWidget *screen = morvantis()->currentScreen();
        auto *emailField = screen->findChild<CustomTextField *>(QStringLiteral("emailTextField"));
        auto *passwordField = screen->findChild<CustomTextField *>(QStringLiteral("passwordTextField"));
        QVERIFY(emailField && passwordField);
        emailField->setText(QString());
        passwordField->setText(QString());
        QTest::keyClicks(emailField->inputWidget(), email);
        QTest::keyClicks(passwordField->inputWidget(), password);
        auto *button = screen->findChild<QAbstractButton *>(QStringLiteral("signInButton"));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // From the welcome screen: signs in through the form, waits for the home screen and closes its
    // what's-new overlay. The home screen, or null when a step did not come in time.
    home::HomeScreen *signInToHome(const QString &email, const QString &password)
    {
        if (!QTest::qWaitFor([this] { return screen() == RootScreen::welcome; }))
            return nullptr;
        signInThroughForm(email, password);
        if (!QTest::qWaitFor([this] { return screen() == RootScreen::home; }, 10000))
            return nullptr;
        auto *home = qobject_cast<home::HomeScreen *>(morvantis()->currentScreen());
        if (!home || !QTest::qWaitFor([home] { return home->versionOverlay() != nullptr; }))
            return nullptr;
        QTest::mouseClick(home->versionOverlay()->findChild<QToolButton *>(QStringLiteral("versionCloseButton")),
                          Qt::LeftButton);
        if (!QTest::qWaitFor([home] { return home->versionOverlay() == nullptr; }))
            return nullptr;
        return home;
    }

    QList<RootScreen> screens;
    // The desktop the program opens saved files with, when a test gives one before start(); else the
    // real desktop (QDesktopServices, which a test may answer with a URL handler).
    std::shared_ptr<FileOpener> files;

private:
    QTemporaryDir m_preferences;
    std::unique_ptr<ApiTestEnvironment> m_env;
    std::unique_ptr<MorvantisApplication> m_app;
};

// What most whole-program tests share: a harness with the demo shop seeded, made anew for every test
// function (setUpDemo() from init(), tearDownDemo() from cleanup()), and the one way its administrator
// signs in. A test class derives from QObject first and from this.
class DemoProgramTest {
protected:
    void setUpDemo()
    {
        m_harness = std::make_unique<AppHarness>();
        m_demo = seedDemoData(m_harness->backend(), QStringLiteral("Werkstatt!2024"));
        completeDemoShops(m_harness->backend());
    }
    void tearDownDemo() { m_harness.reset(); }

    AppHarness &harness() { return *m_harness; }
    home::HomeScreen *homeScreen() { return qobject_cast<home::HomeScreen *>(harness().morvantis()->currentScreen()); }

    // "Title: message" of every flush bar over the window.
    QStringList notices()
    {
        QStringList texts;
        for (FlushBar *bar : harness().view().window()->findChildren<FlushBar *>())
            texts << bar->title() + QStringLiteral(": ") + bar->message();
        return texts;
    }

    // Starts the program in a window of `size` and signs in (see signInStarted).
    home::HomeScreen *signInToDemo(bool dark = false, QSize size = {1280, 800})
    {
        harness().start(size);
        return signInStarted(dark);
    }
    // Signs the started program in as the demo shop's administrator, in the dark shade when `dark`
    // (switched as the workstation settings switch it, so the whole program follows): the home screen
    // once the shop is loaded, or null when a step did not come in time.
    home::HomeScreen *signInStarted(bool dark = false)
    {
        if (dark)
            harness().app().store().add(store::ChangeLightness{true});
        home::HomeScreen *home = harness().signInToHome(m_demo.email, m_demo.password);
        if (home)
            (void)QTest::qWaitFor(
                [this] { return harness().app().store().state().status == store::StoreStatus::success; }, 5000);
        return home;
    }

    // Switches the home screen to the settings page and taps its tile `title`; false when the tile did
    // not come in time.
    bool tapSettingsTile(home::HomeScreen *home, const QString &title)
    {
        harness().morvantis()->homeSession()->home()->add(home::HomeChangeMenu{.status = home::HomeStatus::settings});
        QWidget *tile = nullptr;
        const bool shown = QTest::qWaitFor([&] {
            if (!home->currentPage())
                return false;
            for (QLabel *label : home->currentPage()->findChildren<QLabel *>(QStringLiteral("tileTitle"))) {
                if (label->text() == title)
                    tile = label->parentWidget();
            }
            return tile != nullptr;
        });
        if (shown)
            QTest::mouseClick(tile, Qt::LeftButton);
        return shown;
    }

    std::unique_ptr<AppHarness> m_harness;
    DemoSignIn m_demo;
};

// The demo program on a workstation registered as a till, whose receipt printer double and card
// terminal double listen on this machine.
class DemoTillProgramTest : public DemoProgramTest {
protected:
    // The till "Kasse Theke", paying at the terminal double and printing on the printer double; false
    // when a double could not listen.
    bool setUpDemoTill()
    {
        setUpDemo();
        m_terminal = std::make_unique<ZvtTestTerminal>();
        m_printer = std::make_unique<EscPosTestPrinter>();
        if (!m_terminal->listenOnLoopback() || !m_printer->listenOnLoopback())
            return false;
        m_harness->registerTillWith(m_terminal->serverPort(), m_printer->serverPort());
        return true;
    }
    // The till "Kasse Arbeitsplatz" printing on the printer double, with no terminal; false when the
    // double could not listen or the till was not stored.
    bool setUpDemoWorkplaceTill()
    {
        setUpDemo();
        m_printer = std::make_unique<EscPosTestPrinter>();
        return m_printer->listenOnLoopback() && m_harness->registerWorkplaceTill(m_printer->serverPort());
    }
    // The program goes before its doubles; the next test's till starts from the program's defaults.
    void tearDownDemoTill()
    {
        tearDownDemo();
        pos::programTillEnvironment() = pos::PosBlocEnvironment{};
        m_terminal.reset();
        m_printer.reset();
    }

    std::unique_ptr<ZvtTestTerminal> m_terminal;
    std::unique_ptr<EscPosTestPrinter> m_printer;
};

// Types `text` into a picker field and takes the first match with Enter once the matches are there;
// whether `chosen` came true in time.
inline bool pickFirstMatch(CustomTextField *input, const QString &text, const std::function<bool()> &chosen)
{
    // A dialog may have taken the window's activation with it; the field asks for matches only while
    // it really has the focus.
    QApplication::setActiveWindow(input->window());
    input->focusInput();
    QTest::keyClick(input->inputWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(input->inputWidget(), Qt::Key_Backspace);
    QTest::keyClicks(input->inputWidget(), text);
    return QTest::qWaitFor(
        [&] {
            if (chosen())
                return true;
            QTest::keyClick(input->inputWidget(), Qt::Key_Return);
            return chosen();
        },
        10000);
}

// Opens the day at the till `page` as a cashier does, with 100,00 € in the drawer, once its opening dialog
// shows; false when the dialog did not come in time.
inline bool openTillDay(QWidget *page)
{
    QWidget *opening = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] {
            return (opening = page->findChild<QWidget *>(QStringLiteral("cashDrawerOpeningDialog"))) &&
                   opening->isVisible();
        },
        10000);
    if (!shown)
        return false;
    opening->findChild<CustomTextField *>(QStringLiteral("openingCashField"))->setText(QStringLiteral("100,00"));
    QTest::mouseClick(opening->findChild<QAbstractButton *>(QStringLiteral("saveButton")), Qt::LeftButton);
    return true;
}

// The widget a click at the middle of `target` lands on, when that is `target` or a widget inside it;
// null when something else lies over it there.
inline QWidget *reachedAtItsPlace(QWidget *target)
{
    QWidget *window = target->window();
    QWidget *hit = window->childAt(target->mapTo(window, target->rect().center()));
    return hit && (hit == target || target->isAncestorOf(hit)) ? hit : nullptr;
}

// The side bar's button for `page`, or null.
inline home::SideBarButton *sideBarButton(home::HomeScreen *home, home::HomeStatus page)
{
    for (home::SideBarButton *button : home->sideBar()->buttons()) {
        if (button->entry().page == page)
            return button;
    }
    return nullptr;
}

// Whether the backend received a `method` request for `path` whose query has `value` under `key`.
// Requests the program sends close together travel on connections of their own and may arrive in
// either order, so a test asks whether the one it expects came, never whether it came last.
inline bool receivedWithQuery(TestBackend &backend, const QByteArray &method, const QString &path, const QString &key,
                              const std::function<bool(const QString &)> &value)
{
    const QList<BackendRequest> received = backend.requests(method, path);
    return std::any_of(received.cbegin(), received.cend(),
                       [&](const BackendRequest &request) { return value(request.queryValue(key)); });
}
inline bool receivedWithQuery(TestBackend &backend, const QByteArray &method, const QString &path, const QString &key,
                              const QString &value)
{
    return receivedWithQuery(backend, method, path, key, [&value](const QString &given) { return given == value; });
}
