// The partner page on the real PartnerBloc against the test backend, and the sign-in return page:
// connecting through the browser, the first synchronisation opening once, disconnecting after a
// confirmation, and the token exchange.

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "components/busy_indicator.h"
#include "components/container_icon_button.h"
#include "components/flush_bar.h"
#include "components/loading_overlay.h"
#include "features/authentication/blocs/partner_bloc.h"
#include "features/settings/screens/authentication_redirect_lexoffice.h"
#include "features/settings/screens/partner_screen.h"
#include "partner_repository/api_partner_repository.h"
#include "support/api_test_environment.h"
#include "support/run_until_idle.h"
#include "support/scripted_dialog_service.h"
#include "support/started_requests.h"
#include "support/test_main.h"

using namespace authentication;
using namespace settings;

// Runs PartnerScreen on a real PartnerBloc and ApiPartnerRepository against the test backend, with
// a callback standing in for the browser. init() signs in, subscribes and waits for the first
// load, so a test starts from a settled state. A test then opens the page, presses its buttons and
// waits for requests, bloc states or label texts. connectInBrowser() plays the browser's part
// through the return page, and the open page learns of the connection through its bloc. cleanup()
// takes the bloc down before the environment it works on.
class PartnerScreenTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ApiTestEnvironment> m_env;
    // Records each deletion question in deleteRequests and answers it from deleteAnswers, which a
    // test fills before the click that asks.
    std::shared_ptr<ScriptedDialogService> m_dialogs;
    // The pages get this bloc by reference, so it has to outlive them; they are locals of the
    // tests and are gone when cleanup() runs.
    std::unique_ptr<PartnerBloc> m_partner;
    // Addresses the repository wanted to open, in order. Nothing is opened for real.
    QList<QUrl> m_opened;
    // What the opener callback returns. It is read on each call, so a test may change it after
    // init().
    bool m_browserOpens = true;
    // Counts how often the page asked for the synchronisation page, by itself or through its
    // button.
    int m_syncPages = 0;

    TestBackend &backend() { return m_env->backend(); }

    // The page borrows m_partner and its callback captures this fixture, so the returned page must
    // be dropped before cleanup(). A local in the test does that.
    std::unique_ptr<PartnerScreen> openPage()
    {
        auto page =
            std::make_unique<PartnerScreen>(*m_partner, m_dialogs, [this](const PartnerState &) { ++m_syncPages; });
        page->resize(900, 700);
        page->show();
        return page;
    }

    // Takes the wording from the label's plainText property, not from text().
    static QString statusText(QWidget &page)
    {
        return page.findChild<QLabel *>(QStringLiteral("statusLabel"))->property("plainText").toString();
    }

    void connectInBrowser()
    {
        // What the browser's return page does once the user signed in at the partner.
        AuthenticationRedirectLexoffice returnPage(m_env->api(), QUrlQuery(QStringLiteral("code=c0de&state=s3cr3t")));
        // The token exchange runs in the background, so its result can be judged once the page is
        // no longer busy.
        QTRY_VERIFY(!returnPage.isBusy());
        QVERIFY(returnPage.succeeded());
    }

private Q_SLOTS:
    // The environment comes first because signing in and the repository both need it.
    void init()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        m_env->signIn();
        m_dialogs = std::make_shared<ScriptedDialogService>();
        m_opened.clear();
        m_browserOpens = true;
        m_syncPages = 0;
        // The repository hands the sign-in address to this callback and learns from the result
        // whether a browser took it.
        m_partner =
            std::make_unique<PartnerBloc>(std::make_shared<ApiPartnerRepository>(m_env->api(), [this](const QUrl &url) {
                m_opened << url;
                return m_browserOpens;
            }));
        m_partner->add(PartnerSubscribe{});
        m_partner->add(LoadPartnerConnections{});
        // Waiting here keeps the answer of the first load out of the tests, which could otherwise
        // take it for the effect of their own action.
        QTRY_COMPARE(m_partner->state().status, PartnerStatus::success);
    }
    void cleanup()
    {
        // The bloc's repository uses the environment's API, so the bloc is closed and destroyed
        // before m_env.
        m_partner->close();
        m_partner.reset();
        m_env.reset();
    }

    // Follows m_syncPages through one sign-in: 0 at the start, 1 after the connection, still 1
    // after a reload, 2 after the button.
    void aSignInOpensTheFirstSynchronisationOnce()
    {
        auto page = openPage();
        QCOMPARE(statusText(*page), QStringLiteral("Status: Nicht verbunden"));
        QCOMPARE(page->findChild<ContainerIconButton *>(QStringLiteral("connectButton"))->label(),
                 QStringLiteral("Verbinden"));
        // While unconnected the button does not exist at all, so the lookup gives null.
        QVERIFY(!page->findChild<QToolButton *>(QStringLiteral("syncButton")));

        page->findChild<ContainerIconButton *>(QStringLiteral("connectButton"))->click();
        QTRY_COMPARE(m_opened.size(), 1);
        QVERIFY(m_opened.first().toString().startsWith(QStringLiteral("https://")));
        QVERIFY(page->findChild<LoadingOverlay *>());
        // The sign-in may be finished only after the topic is subscribed, or the page would have
        // no listener for the new connection.
        QTRY_COMPARE(backend().subscribedTopics().count(QStringLiteral("partnerConnections")), 1);

        connectInBrowser();
        QTRY_COMPARE(m_syncPages, 1);
        QTRY_COMPARE(statusText(*page), QStringLiteral("Status: Verbunden"));
        QTRY_VERIFY(!page->findChild<LoadingOverlay *>());
        QVERIFY(page->findChild<QToolButton *>(QStringLiteral("syncButton")));

        // A reload that keeps the connection opens nothing.
        m_partner->add(LoadPartnerConnections{});
        QTRY_COMPARE(m_partner->state().status, PartnerStatus::success);
        // Absence check: a sync page would open on the answer of the reload, which has had the time to come.
        QTest::qWait(50);
        QCOMPARE(m_syncPages, 1);
        // The button calls the callback within click(), so the next line compares without waiting.
        page->findChild<QToolButton *>(QStringLiteral("syncButton"))->click();
        QCOMPARE(m_syncPages, 2);
    }

    // Cancelling leads back to the success status with the connection state unchanged, and opens
    // no synchronisation page.
    void anAbandonedSignInCanBeEnded()
    {
        auto page = openPage();
        page->findChild<ContainerIconButton *>(QStringLiteral("connectButton"))->click();
        ContainerIconButton *cancel = nullptr;
        // The assignment inside the condition repeats the lookup on each try and leaves the found
        // button in cancel. The extra parentheses mark it as intended.
        QTRY_VERIFY((cancel = page->findChild<ContainerIconButton *>(QStringLiteral("cancelSignInButton"))));
        cancel->click();
        QTRY_COMPARE(m_partner->state().status, PartnerStatus::success);
        QTRY_VERIFY(!page->findChild<LoadingOverlay *>());
        QCOMPARE(statusText(*page), QStringLiteral("Status: Nicht verbunden"));
        QCOMPARE(m_syncPages, 0);
    }

    // A browser that cannot open the sign-in page leaves no endless wait: the page says so and hands
    // over the address, and a sign-in finished with it by hand connects as usual.
    void aSignInPageTheBrowserCannotOpenIsOfferedToCopy()
    {
        // Has to be set before the click, since the opener returns it when the address arrives.
        m_browserOpens = false;
        auto page = openPage();
        QTest::mouseClick(page->findChild<ContainerIconButton *>(QStringLiteral("connectButton")), Qt::LeftButton);
        QTRY_COMPARE(m_opened.size(), 1);
        QLineEdit *address = nullptr;
        QTRY_VERIFY((address = page->findChild<QLineEdit *>(QStringLiteral("signInAddressEdit"))));
        QTRY_VERIFY(address->isVisible());
        // The offered address must be the very one the browser was given, because the user
        // finishes this same sign-in with it.
        QCOMPARE(address->text(), m_opened.first().toString());
        QVERIFY(address->isReadOnly());
        QVERIFY(page->findChild<QLabel *>(QStringLiteral("signInNotOpenedLabel"))
                    ->text()
                    .startsWith(QStringLiteral("Die Anmeldeseite konnte nicht im Browser geöffnet werden.")));
        auto *overlay = page->findChild<LoadingOverlay *>();
        QVERIFY(overlay);
        // The overlay stays, as the sign-in is still open, but without the spinner.
        QVERIFY(!overlay->findChild<BusyIndicator *>());
        // The failed opening must not lead to a second login request; the address of the first
        // stays in use.
        QCOMPARE(backend().requestCount("POST", QStringLiteral("/partner-connections/lexware-office/login")), 1);

        // The clipboard is shared by the whole process. Clearing it makes sure the text found
        // below comes from this click.
        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(page->findChild<ContainerIconButton *>(QStringLiteral("copySignInAddressButton")),
                          Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), m_opened.first().toString());
        QTRY_VERIFY(!page->findChildren<FlushBar *>().isEmpty());
        QCOMPARE(page->findChildren<FlushBar *>().last()->message(), QStringLiteral("Adresse kopiert"));

        // The user opened the address by hand and signed in there.
        QTRY_COMPARE(backend().subscribedTopics().count(QStringLiteral("partnerConnections")), 1);
        // From here the way is the same as with a working browser: the subscription reports the
        // connection, the overlay goes and one synchronisation page opens.
        connectInBrowser();
        QTRY_COMPARE(statusText(*page), QStringLiteral("Status: Verbunden"));
        QTRY_VERIFY(!page->findChild<LoadingOverlay *>());
        QTRY_COMPARE(m_syncPages, 1);
    }

    void disconnectingIsAskedFirst()
    {
        // Connects before a page exists. The page then opens on a connected state, which must not
        // count as a new sign-in; m_syncPages stays 0 to the end.
        connectInBrowser();
        m_partner->add(LoadPartnerConnections{});
        QTRY_VERIFY(m_partner->state().isLexwareOfficeConnected());
        auto page = openPage();
        QCOMPARE(page->findChild<ContainerIconButton *>(QStringLiteral("connectButton"))->label(),
                 QStringLiteral("Trennen"));

        // No answer is queued for this first question, and an unanswered question must not
        // disconnect.
        page->findChild<ContainerIconButton *>(QStringLiteral("connectButton"))->click();
        QTRY_COMPARE(m_dialogs->deleteRequests.size(), 1);
        // Gives a wrongly sent request the time to start, otherwise the two zero counts below
        // would prove nothing.
        runUntilIdle();
        // Looks at both ends: requests started on the environment's side and requests that arrived
        // at the backend.
        QCOMPARE(
            startedRequests(*m_env, QStringLiteral("delete"), QStringLiteral("/partner-connections/lexware-office")),
            0);
        QCOMPARE(backend().requestCount("DELETE", QStringLiteral("/partner-connections/lexware-office")), 0);

        // Queued before the click so that the dialog finds its answer when it asks.
        m_dialogs->deleteAnswers.enqueue(true);
        page->findChild<ContainerIconButton *>(QStringLiteral("connectButton"))->click();
        QTRY_COMPARE(backend().requestCount("DELETE", QStringLiteral("/partner-connections/lexware-office")), 1);
        QTRY_COMPARE(statusText(*page), QStringLiteral("Status: Nicht verbunden"));
        QCOMPARE(m_dialogs->deleteRequests.last().deleteReplacement, QStringLiteral("trennen"));
        QCOMPARE(m_syncPages, 0);
    }

    void aFailureIsShownWithItsMessage()
    {
        auto page = openPage();
        // Set after init() has loaded successfully, so the error meets the reload below.
        backend().respond("GET", QStringLiteral("/partner-connections"),
                          BackendResponse::error(500, QStringLiteral("weg")));
        m_partner->add(LoadPartnerConnections{});
        QTRY_COMPARE(m_partner->state().status, PartnerStatus::failure);
        QStringList notices;
        // Searches from the window down, which also finds bars that are not children of the page
        // itself.
        for (FlushBar *bar : page->window()->findChildren<FlushBar *>())
            notices << bar->title() + QStringLiteral(": ") + bar->message();
        QCOMPARE(notices.size(), 1);
        // Compares the beginning alone, leaving the rest of the message open.
        QVERIFY(notices.first().startsWith(QStringLiteral("Fehler: Partneranbindungen konnten nicht geladen werden")));
    }

    void theReturnPageHandsOverCodeAndStateWithoutAToken_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("text");
        QTest::newRow("accepted") << QStringLiteral("code=c0de&state=s3cr3t")
                                  << QByteArray(R"({"code":"c0de","state":"s3cr3t"})") << true
                                  << QStringLiteral("Anmeldung erfolgreich.\nSie können dieses Fenster schließen.");
        // An empty query still sends a request, with both values as empty strings, and the refusal
        // leads to the failure text.
        QTest::newRow("missing values") << QString() << QByteArray(R"({"code":"","state":""})") << false
                                        << QStringLiteral("Anmeldung fehlgeschlagen.\nVersuchen Sie es erneut oder "
                                                          "kontaktieren Sie den Morvantis Support.");
    }
    // The environment is signed in, yet the exchange must go out once, without an authorization
    // header, and the code must not reach the log.
    void theReturnPageHandsOverCodeAndStateWithoutAToken()
    {
        QFETCH(QString, query);
        QFETCH(QByteArray, body);
        QFETCH(bool, success);
        QFETCH(QString, text);
        AuthenticationRedirectLexoffice page(m_env->api(), QUrlQuery(query));
        // Checked before the event loop runs again, so the answer cannot have replaced the
        // progress text yet.
        QCOMPARE(page.findChild<QLabel *>(QStringLiteral("resultLabel"))->text(),
                 QStringLiteral("Anmeldung wird durchgeführt"));
        QTRY_VERIFY(!page.isBusy());
        QCOMPARE(page.succeeded(), success);
        QCOMPARE(page.findChild<QLabel *>(QStringLiteral("resultLabel"))->text(), text);
        const QList<BackendRequest> sent =
            backend().requests("POST", QStringLiteral("/partner-connections/lexware-office/token"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().body, body);
        QVERIFY(!sent.first().hasHeader("authorization"));
        QVERIFY(!m_env->logText().contains(QStringLiteral("c0de")));
    }
};

MORVANTIS_TEST(PartnerScreenTest)
#include "partner_screen_test.moc"
