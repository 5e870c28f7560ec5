/*
 * Follows a location from text to page: matchLocation turns the text into a RouteMatch,
 * buildPublicPage turns that match into a widget, and the widget sends its requests to a test
 * backend. The table of locations compares matches as text through describe, while the page tests
 * look at the requests, the shop state, the opened addresses or the widget's type. Environment,
 * store and dialogs are made anew before each test row, so request counts start from zero. A page
 * borrows the store, so it has to be gone before cleanup runs.
 */
#include <memory>

#include <QLabel>
#include <QTest>

#include "app/app_view.h"
#include "app/application.h"
#include "app/not_found.h"
#include "app/public_pages.h"
#include "app/routes.h"
#include "features/outside_workshop/screens/outside_workshop_login.h"
#include "features/store/blocs/store_bloc.h"
#include "shop_repository/api_shop_repository.h"
#include "statistics_repository/api_statistics_repository.h"
#include "support/api_test_environment.h"
#include "support/home_fixtures.h"
#include "support/run_until_idle.h"
#include "support/scripted_dialog_service.h"
#include "support/test_main.h"
#include "user_repository/api_user_repository.h"

using namespace store;
using namespace outside_workshop;

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(RouteMatch)

namespace {

// Flattens a match to one line of text, so that a table row can state its expected result as a
// plain string and a failed comparison prints readable values.
QString describe(const RouteMatch &match)
{
    return std::visit(
        [](const auto &location) -> QString {
            using L = std::decay_t<decltype(location)>;
            // A value that is absent shows as "-", while one that is present but empty would show
            // as nothing. Both optionals of a location go into one arg call, which fills its
            // places in a single pass, so a "%3" inside an email is not taken for a place.
            const auto text = [](const std::optional<QString> &value) {
                return value.value_or(u"-"_s);
            };
            // The choice has to be made at compile time: the lambda is instantiated for each
            // alternative, and a plain if would not compile where an alternative lacks the members
            // another branch reads. What is left for the last branch must have a member named
            // location.
            if constexpr (std::is_same_v<L, RootLocation>)
                return u"root"_s;
            else if constexpr (std::is_same_v<L, KioskLocation>)
                return u"kiosk %1 %2 %3"_s.arg(location.shopNumber).arg(text(location.email), text(location.code));
            else if constexpr (std::is_same_v<L, PublicCalendarLocation>)
                return u"calendar %1 branch %2 %3 %4"_s.arg(location.shopNumber)
                    .arg(location.branch)
                    .arg(text(location.job), text(location.plz));
            else if constexpr (std::is_same_v<L, WorkshopLoginLocation>)
                return u"workshop login %1 %2"_s.arg(location.store, text(location.errorMessage));
            else if constexpr (std::is_same_v<L, WorkshopJobLocation>)
                return u"workshop job %1 %2"_s.arg(location.store, location.jobNumber);
            else if constexpr (std::is_same_v<L, LexofficeReturnLocation>)
                return u"lexoffice "_s + location.query.toString();
            else if constexpr (std::is_same_v<L, CustomerLinkLocation>)
                return u"customer %1 %2"_s.arg(location.store, location.jobNumber);
            else if constexpr (std::is_same_v<L, NotFoundLocation>)
                return u"not found"_s;
            else
                return u"unknown "_s + location.location;
        },
        match);
}

} // namespace

class RoutesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ApiTestEnvironment> m_env;
    std::unique_ptr<StoreBloc> m_store;
    // Shared with the pages through services(), so a test can read openedUrls here after a page
    // was built.
    std::shared_ptr<ScriptedDialogService> m_dialogs;

    // The store is passed as a bare pointer that m_store still owns. The tests hold their pages in
    // locals, which are destroyed when the test function returns and thus before cleanup drops the
    // store.
    AppServices services() { return {.api = m_env->api(), .store = m_store.get(), .dialogs = m_dialogs, .files = {}}; }

private Q_SLOTS:
    // Qt Test runs this before each data row, not once per table, so no row sees the requests or
    // the shop state of the row before it.
    void init()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        // The three repositories are built on the environment's api, so the environment has to
        // exist first.
        m_store = std::make_unique<StoreBloc>(std::make_shared<ApiStatisticsRepository>(m_env->api()),
                                              std::make_shared<ApiShopRepository>(m_env->api()),
                                              std::make_shared<ApiUserRepository>(m_env->api()));
        m_dialogs = std::make_shared<ScriptedDialogService>();
    }
    void cleanup()
    {
        // Takes things down in the reverse order of init: the store is closed, then destroyed, and
        // the environment its repositories were built on goes last.
        m_store->close();
        m_store.reset();
        m_env.reset();
    }

    void locationsMatchTheirRoutes_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("expected");
        QTest::newRow("root") << u"/"_s << u"root"_s;
        QTest::newRow("kiosk") << u"/frontend/kiosk/store/7?email=a%40b.de&code=X1"_s << u"kiosk 7 a@b.de X1"_s;
        QTest::newRow("kiosk without query") << u"/frontend/kiosk/store/7"_s << u"kiosk 7 - -"_s;
        // The path has the right shape but its shop number does not parse, which gives the
        // not-found match. A path that fits no route gives the unknown match with the whole path
        // instead.
        QTest::newRow("kiosk shop not a number") << u"/frontend/kiosk/store/sieben"_s << u"not found"_s;
        // A branch that does not parse falls back to 10, just as a missing one does. Only the shop
        // number decides whether the location matches.
        QTest::newRow("calendar branch not a number")
            << u"/frontend/calendar/store/7?branch=x"_s << u"calendar 7 branch 10 - -"_s;
        QTest::newRow("calendar without branch") << u"/frontend/calendar/store/7"_s << u"calendar 7 branch 10 - -"_s;
        // The query has plz before job and the expected text has them the other way round, so the
        // values are found by name and not by position.
        QTest::newRow("calendar with branch, job and postal code")
            << u"/frontend/calendar/store/7?branch=3&plz=10115&job=A-100"_s << u"calendar 7 branch 3 A-100 10115"_s;
        // The number must fill the whole segment: "7x" is refused and not read as 7.
        QTest::newRow("calendar shop with trailing letters") << u"/frontend/calendar/store/7x"_s << u"not found"_s;
        QTest::newRow("workshop login") << u"/frontend/worker/store/5?errorMessage=Falsche%20PIN"_s
                                        << u"workshop login 5 Falsche PIN"_s;
        // describe prints the store and the job number alone, so this row shows that the PIN
        // segment 9911 is needed for the match but does not run into the job number.
        QTest::newRow("workshop job keeps no pin")
            << u"/frontend/worker/store/5/A-100/9911"_s << u"workshop job 5 A-100"_s;
        QTest::newRow("workshop job without pin")
            << u"/frontend/worker/store/5/A-100"_s << u"unknown /frontend/worker/store/5/A-100"_s;
        // The path is split before it is decoded. Decoding first would give the segments A, 100
        // and 9911, and the job number would lose its second half.
        QTest::newRow("encoded slash stays in the job number")
            << u"/frontend/worker/store/5/A%2F100/9911"_s << u"workshop job 5 A/100"_s;
        QTest::newRow("lexoffice return")
            << u"/authentication/lexoffice?code=c1&state=s1"_s << u"lexoffice code=c1&state=s1"_s;
        // The date segment is needed for the match, as the next row shows, but it is no part of
        // the expected text.
        QTest::newRow("customer link") << u"/frontend/customer/store/5/A-100/2026-10-01"_s << u"customer 5 A-100"_s;
        QTest::newRow("customer link without date")
            << u"/frontend/customer/store/5/A-100"_s << u"unknown /frontend/customer/store/5/A-100"_s;
        QTest::newRow("not found") << u"/404"_s << u"not found"_s;
        QTest::newRow("no route") << u"/frontend/nirgendwo"_s << u"unknown /frontend/nirgendwo"_s;
    }
    void locationsMatchTheirRoutes()
    {
        QFETCH(QString, location);
        QFETCH(QString, expected);
        QCOMPARE(describe(matchLocation(location)), expected);
    }

    void theStartLocationIsTheFirstArgument()
    {
        // The first element is the program's own name, so a list of one holds no location and the
        // start is "/".
        QCOMPARE(startLocation({u"morvantis"_s}), u"/"_s);
        QCOMPARE(startLocation({u"morvantis"_s, u"/frontend/kiosk/store/7"_s}), u"/frontend/kiosk/store/7"_s);
    }

    void stationPagesLoadTheirShopsPublicRecord_data()
    {
        QTest::addColumn<QString>("location");
        QTest::newRow("kiosk") << u"/frontend/kiosk/store/7"_s;
        QTest::newRow("calendar") << u"/frontend/calendar/store/7?branch=x"_s;
    }
    void stationPagesLoadTheirShopsPublicRecord()
    {
        QFETCH(QString, location);
        m_env->backend().seed(u"shops"_s, homeShopRecord(7));
        // buildPublicPage returns a bare pointer and the test takes ownership. The shop has to be
        // seeded before this, so that the page's request finds shop 7.
        std::unique_ptr<QWidget> page(buildPublicPage(matchLocation(location), services()));
        QVERIFY(page);
        // Without signing in: the public record of shop 7 becomes the shop state's shop.
        QTRY_COMPARE(m_store->state().status, StoreStatus::success);
        // The shop can be read here because the line above returns from the test if success does
        // not come in time.
        QCOMPARE(m_store->state().store->shopNumber, 7);
        QCOMPARE(m_env->backend().requestCount("GET", u"/shops/public/7"_s), 1);
    }

    void theBookingPageAsksForItsBranchWithoutToken_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("branch");
        // The column is text because it is compared with a query value: the fallback branch 10
        // must reach the backend as "10".
        QTest::newRow("branch not a number") << u"/frontend/calendar/store/7?branch=x"_s << u"10"_s;
        QTest::newRow("no branch") << u"/frontend/calendar/store/7"_s << u"10"_s;
        QTest::newRow("branch 3") << u"/frontend/calendar/store/7?branch=3"_s << u"3"_s;
    }
    void theBookingPageAsksForItsBranchWithoutToken()
    {
        QFETCH(QString, location);
        QFETCH(QString, branch);
        // Signing in first gives the check for the authorization header its meaning: the request
        // must go without it even while a user is signed in.
        m_env->signIn();
        m_env->backend().seed(u"shops"_s, homeShopRecord(7));
        std::unique_ptr<QWidget> page(buildPublicPage(matchLocation(location), services()));
        const QString path = u"/public-calendar-timeslots/public/7"_s;
        QTRY_COMPARE(m_env->backend().requests("GET", path).size(), 1);
        const BackendRequest asked = m_env->backend().requests("GET", path).first();
        QCOMPARE(asked.queryValue(u"branch_number"_s), branch);
        QVERIFY(!asked.hasHeader("authorization"));
    }

    void aTypedJobNumberLeadsToALocationThatDecodesBackExactly_data()
    {
        QTest::addColumn<QString>("jobNumber");
        QTest::newRow("slash") << u"A/1"_s;
        QTest::newRow("dash") << u"A-1"_s;
        // Left unencoded, "?" would start the query and "#" the fragment, and the job number would
        // end at "Nr. 5".
        QTest::newRow("query and fragment signs") << u"Nr. 5?x=1#y"_s;
        QTest::newRow("umlaut, blank, percent and plus") << u"Ä/ß 100% a+b"_s;
        // An unprotected ".." segment is removed together with its parent when a URL path is
        // normalized.
        QTest::newRow("dot segments") << u".."_s;
    }
    void aTypedJobNumberLeadsToALocationThatDecodesBackExactly()
    {
        QFETCH(QString, jobNumber);
        // Sends the job number there and back: jobLocation encodes it into a path and
        // matchLocation decodes it, so "A/1" must come out as "A/1" and not as two segments.
        const RouteMatch match = matchLocation(OutsideWorkshopLogin::jobLocation(u"7"_s, jobNumber, u"123456"_s));
        const auto *job = std::get_if<WorkshopJobLocation>(&match);
        QVERIFY2(job, qPrintable(describe(match)));
        QCOMPARE(job->store, u"7"_s);
        QCOMPARE(job->jobNumber, jobNumber);
    }

    // The PIN is long enough that no port number or time in the log can hold it by chance.
    void theWorkshopJobPageSendsThePinInTheBodyOnly()
    {
        std::unique_ptr<QWidget> page(
            buildPublicPage(matchLocation(u"/frontend/worker/store/5/A-100/80417395"_s), services()));
        QTRY_COMPARE(m_env->backend().requests("POST", u"/jobs/public/external/5/A-100"_s).size(), 1);
        // The PIN is compared as a JSON string; a number in the body would not be equal to it.
        QVERIFY(m_env->backend().requests("POST", u"/jobs/public/external/5/A-100"_s).first().json()["pin"] ==
                "80417395");
        const QString log = m_env->logText();
        QVERIFY2(!log.contains(u"80417395"_s), qPrintable(log));
        // Looks at each recorded request and not just the POST, so a PIN in the address of some
        // other call would be noticed too.
        for (const BackendRequest &request : m_env->backend().requests())
            QVERIFY2(!request.fullPath.contains(u"80417395"_s) && !request.query.toString().contains(u"80417395"_s),
                     qPrintable(request.fullPath));
        for (const QLabel *label : page->findChildren<QLabel *>())
            QVERIFY(!label->text().contains(u"80417395"_s) && !label->text().contains(u"A-100"_s));
    }

    void theCustomerLinkOpensTheCustomerFrontEnd()
    {
        std::unique_ptr<QWidget> page(
            buildPublicPage(matchLocation(u"/frontend/customer/store/5/A-100/2026-10-01"_s), services()));
        // Read without waiting, so the address has to be opened while the page is being built.
        QCOMPARE(m_dialogs->openedUrls.size(), 1);
        const QString address = m_dialogs->openedUrls.first().toString();
        // The date from the location is not passed on: the address ends with an empty segment and
        // a slash after the job number.
        QVERIFY2(address.endsWith(u"5/A-100//"_s), qPrintable(address));
        QVERIFY(address.startsWith(u"https://"_s));
        // Section -4 takes the last four fields between slashes: "5", "A%201%2F2" and two empty
        // ones. The slash inside the job number becomes %2F, so it stays one segment.
        QCOMPARE(customerFrontendAddress(u"5"_s, u"A 1/2"_s).section(u'/', -4), u"5/A%201%2F2//"_s);
    }

    void aLocationWithoutRouteShowsTheRoutersOwnPageNotTheNotFoundPage()
    {
        std::unique_ptr<QWidget> unknown(buildPublicPage(matchLocation(u"/gibt/es/nicht"_s), services()));
        // The unknown match and the not-found match lead to different widgets, so both are built
        // here side by side.
        QVERIFY(!qobject_cast<NotFound *>(unknown.get()));
        QCOMPARE(unknown->objectName(), u"unknownLocationPage"_s);
        std::unique_ptr<QWidget> notFound(buildPublicPage(matchLocation(u"/404"_s), services()));
        QVERIFY(qobject_cast<NotFound *>(notFound.get()));
    }

    void theNotFoundRouteIsReachedByName()
    {
        AppView view(services(), u"/frontend/worker/store/5"_s);
        QVERIFY(qobject_cast<OutsideWorkshopLogin *>(view.routePage()));
        // The new location and page are compared without waiting, so goNamed has to change both
        // before it returns.
        view.router().goNamed(u"notFound"_s);
        QCOMPARE(view.router().location(), u"/404"_s);
        QVERIFY(qobject_cast<NotFound *>(view.routePage()));
    }
};

// The class declares Q_OBJECT in a source file, so its moc output is included below, where the
// class is complete.
MORVANTIS_TEST(RoutesTest)
#include "routes_test.moc"
