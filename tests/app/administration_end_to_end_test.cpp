// The real program against the test backend with the demo shop: from the settings hub Lexware Office
// is connected (the browser's return handed to the backend as the return page does), its contacts are
// compared and synchronised after the confirmation, and every tile of the hub opens its page.
//
// With MORVANTIS_SCREENSHOT_DIR set, the hub and the pages are saved there.

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include "app/morvantis.h"
#include "app_test_support.h"
#include "components/container_icon_button.h"
#include "components/page_stack.h"
#include "features/settings/screens/authentication_redirect_lexoffice.h"
#include "features/settings/screens/lexoffice_initial_sync_screen.h"
#include "features/settings/screens/partner_screen.h"
#include "navigation/home/home_bloc.h"
#include "shell/home_screen.h"
#include "shell/version_overlay.h"
#include "support/demo_data.h"
#include "support/routes/demo_shop_routes.h"
#include "support/test_main.h"

using namespace home;
using namespace settings;

using namespace Qt::StringLiterals;

class AdministrationEndToEndTest : public QObject, DemoProgramTest {
    Q_OBJECT

    PageStack *stack() { return PageStack::of(homeScreen()); }

    void grab(const QString &name) { wholeprogram::screenshot(&harness().view(), name); }

    QStringList tileTitles()
    {
        QStringList titles;
        for (QLabel *title : homeScreen()->currentPage()->findChildren<QLabel *>(u"tileTitle"_s))
            titles << title->text();
        return titles;
    }

    void tapTile(const QString &title)
    {
        for (QLabel *label : homeScreen()->currentPage()->findChildren<QLabel *>(u"tileTitle"_s)) {
            if (label->text() == title) {
                QTest::mouseClick(label->parentWidget(), Qt::LeftButton);
                return;
            }
        }
        QFAIL(qPrintable(u"no tile "_s + title));
    }

    bool onHub()
    {
        return homeScreen()->currentPage() && homeScreen()->currentPage()->objectName() == u"settingsScreen"_s &&
               stack()->pushedPages().isEmpty();
    }

    // Subscriptions the program has asked for to the partner connections' topic so far.
    int partnerSubscriptions()
    {
        int count = 0;
        for (const auto &frame : harness().backend().receivedFrames()) {
            if (frame.is_object() && frame.value("type", std::string()) == "subscribe" && frame.contains("topics") &&
                frame["topics"].is_array()) {
                for (const auto &topic : frame["topics"])
                    count += topic.is_string() && topic.template get<std::string>() == "partnerConnections";
            }
        }
        return count;
    }

    QWidget *openDialog(const QString &name)
    {
        for (QWidget *widget : QApplication::allWidgets()) {
            if (widget->objectName() == name && widget->isVisible())
                return widget;
        }
        return nullptr;
    }

private Q_SLOTS:
    void init() { setUpDemo(); }
    void cleanup() { tearDownDemo(); }

    void lexwareOfficeIsConnectedAndSyncedAndEveryTileOpens()
    {
        HomeScreen *home = signInToDemo();
        QVERIFY(home);

        HomeBloc *homeBloc = harness().morvantis()->homeSession()->home();
        homeBloc->add(HomeChangeMenu{.status = HomeStatus::settings});
        QTRY_VERIFY(onHub());
        QTRY_VERIFY(tileTitles().contains(u"Partneranbindungen"_s));
        grab(u"settings_hub"_s);

        // Partner connections: "Verbinden" starts the sign-in in the browser.
        tapTile(u"Partneranbindungen"_s);
        PartnerScreen *partners = nullptr;
        QTRY_VERIFY((partners = qobject_cast<PartnerScreen *>(stack()->top())));
        QCOMPARE(homeBloc->state().status, HomeStatus::settings);
        grab(u"partner_connections"_s);
        // The program listens for connections from the start of the session; a connection made now ends
        // that subscription and opens a new one.
        QTRY_VERIFY(harness().backend().subscribedTopics().contains(u"partnerConnections"_s));
        const int subscribedBefore = partnerSubscriptions();
        partners->findChild<ContainerIconButton *>(u"connectButton"_s)->click();
        QTRY_COMPARE(harness().backend().requestCount("POST", u"/partner-connections/lexware-office/login"_s), 1);
        // The program listens for the new connection once it has opened the browser; the user signs in at
        // the outside service before the browser comes back, so the connection is never announced earlier.
        QTRY_VERIFY(partnerSubscriptions() > subscribedBefore);

        // The browser comes back to the return page, which hands the code to the backend.
        {
            AuthenticationRedirectLexoffice returnPage(harness().env().api(), QUrlQuery(u"code=c0de&state=s3cr3t"_s));
            QTRY_VERIFY(!returnPage.isBusy());
            QVERIFY(returnPage.succeeded());
        }

        // The new connection opens the first synchronisation by itself.
        LexofficeInitialSyncScreen *sync = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((sync = qobject_cast<LexofficeInitialSyncScreen *>(stack()->top())), 10000);
        sync->customerSection()->findChild<ContainerIconButton *>(u"loadButton"_s)->click();
        QTRY_VERIFY(sync->customerSection()->visibleRows() > 0);
        grab(u"lexoffice_sync"_s);
        sync->customerSection()->findChild<ContainerIconButton *>(u"syncButton"_s)->click();
        QWidget *confirmation = nullptr;
        QTRY_VERIFY((confirmation = openDialog(u"deleteDialog"_s)));
        QTest::mouseClick(confirmation->findChild<QAbstractButton *>(u"confirmButton"_s), Qt::LeftButton);
        QTRY_COMPARE(harness().backend().requestCount("POST", u"/backup"_s), 1);
        QCOMPARE(harness().backend().requests("POST", u"/backup"_s).first().queryValue(u"mode"_s), u"upsert"_s);
        // The differing demo contact now holds Lexware Office's street.
        QTRY_COMPARE(harness().backend().record(u"customers"_s, u"10013"_s)->value("street", std::string()),
                     std::string("Sonnenallee 223"));
        QTRY_VERIFY(sync->customerSection()->findChild<ContainerIconButton *>(u"loadButton"_s)->isVisible());

        // Closing both pages shows the hub again.
        Q_EMIT sync->closeRequested();
        QTRY_VERIFY(qobject_cast<PartnerScreen *>(stack()->top()));
        QTRY_COMPARE(qobject_cast<PartnerScreen *>(stack()->top())
                         ->findChild<QLabel *>(u"statusLabel"_s)
                         ->property("plainText")
                         .toString(),
                     u"Status: Verbunden"_s);
        Q_EMIT qobject_cast<PartnerScreen *>(stack()->top())->closeRequested();
        QTRY_VERIFY(onHub());

        // Every tile opens its page: a pushed page above the hub, or a page of the home screen.
        const QStringList titles = tileTitles();
        QCOMPARE(titles.size(), 5 + 16 + (titles.contains(u"Lagerfachverwaltung"_s) ? 1 : 0));
        for (const QString &title : titles) {
            tapTile(title);
            QTRY_VERIFY2(!stack()->pushedPages().isEmpty() || homeBloc->state().status != HomeStatus::settings,
                         qPrintable(title));
            if (!stack()->pushedPages().isEmpty()) {
                QCOMPARE(homeBloc->state().status, HomeStatus::settings);
                stack()->popAll();
            } else {
                QTRY_VERIFY(homeScreen()->currentPage() &&
                            homeScreen()->currentPage()->objectName() != u"settingsScreen"_s);
                if (title == u"Lokale Einstellungen"_s)
                    grab(u"local_settings"_s);
                homeBloc->add(HomeChangeMenu{.status = HomeStatus::settings});
            }
            QTRY_VERIFY2(onHub(), qPrintable(title));
        }
    }
};

MORVANTIS_TEST(AdministrationEndToEndTest)
#include "administration_end_to_end_test.moc"
