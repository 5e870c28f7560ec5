// The real program against the test backend with the demo shop, its till registered: switching pages
// through the side bar hundreds of times, as a day at the counter does, leaves nothing of a page behind.
// Every QObject is counted by class (Qt's construction and destruction hooks), so a page that leaves a
// widget, a chart, a state holder or a connection object behind shows up by name.

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include "api_repository/express_api_repository.h"
#include "app_test_support.h"
#include "cash_register_repository/api_cash_register_repository.h"
#include "cash_register_repository/device_keys.h"
#include "navigation/home/home_bloc.h"
#include "shell/home_navigation.h"
#include "shell/home_side_bar.h"
#include "support/await.h"
#include "support/demo_data.h"
#include "support/escpos_test_printer.h"
#include "support/live_object_census.h"
#include "support/routes/demo_shop_routes.h"
#include "support/routes/till_routes.h"
#include "support/test_main.h"

using namespace Qt::StringLiterals;
using namespace home;

namespace {

// The windows shown while it is installed, other than tooltips and menus: a part of a page shown before
// the page holds it is a window of its own, which flashes up and goes again when the page takes it.
class WindowWatch : public QObject {
public:
    WindowWatch() { qApp->installEventFilter(this); }
    ~WindowWatch() override { qApp->removeEventFilter(this); }

    QStringList shown;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            auto *widget = qobject_cast<QWidget *>(watched);
            const Qt::WindowType type = widget ? widget->windowType() : Qt::Widget;
            if (widget && widget->isWindow() && type != Qt::ToolTip && type != Qt::Popup)
                shown << QString::fromLatin1(widget->metaObject()->className()) + u' ' + widget->objectName();
        }
        return false;
    }
};

} // namespace

class PageSwitchingEndToEndTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AppHarness> m_harness;
    std::unique_ptr<EscPosTestPrinter> m_printer;
    HomeScreen *m_home = nullptr;

    SideBarButton *sideBarButton(HomeStatus page) const
    {
        for (SideBarButton *button : m_home->sideBar()->buttons()) {
            if (button->entry().page == page)
                return button;
        }
        return nullptr;
    }

    // No request of the program is on its way.
    bool networkIdle() const
    {
        const auto replies = m_harness->env().api()->network()->findChildren<QNetworkReply *>();
        return std::none_of(replies.cbegin(), replies.cend(), [](QNetworkReply *reply) { return reply->isRunning(); });
    }

    // Clicks the side bar's entry for `page` and waits until its page has replaced the one shown and has
    // loaded what it shows; nothing when it shows already.
    bool switchTo(HomeStatus page)
    {
        if (m_harness->morvantis()->homeSession()->home()->state().status == page)
            return true;
        SideBarButton *button = sideBarButton(page);
        if (!button)
            return false;
        const QPointer<QWidget> left = m_home->currentPage();
        QTest::mouseClick(button, Qt::LeftButton);
        return QTest::qWaitFor([&] { return !left && m_home->currentPage() && networkIdle(); }, 10000);
    }

    // The objects alive once everything a page left for later has run.
    QMap<QByteArray, int> settledCounts(const LiveObjectCensus &census)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QMap<QByteArray, int> counts = census.countsByClass();
        // Qt's shared thread pool starts a thread when two workers overlap and ends it after half a minute
        // of rest, up to one a core: its threads, each with its event dispatcher, come and go on Qt's time,
        // not with a page.
        const int poolThreads = counts.take("QThreadPoolThread");
        for (const QByteArray &dispatcher :
             {QByteArrayLiteral("QEventDispatcherGlib"), QByteArrayLiteral("QEventDispatcherUNIX")}) {
            if (counts.contains(dispatcher))
                counts[dispatcher] -= poolThreads;
        }
        return counts;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_harness = std::make_unique<AppHarness>();
        const DemoSignIn demo = seedDemoData(m_harness->backend(), u"Werkstatt!2024"_s);
        completeDemoShops(m_harness->backend());
        // The till page as a registered till shows it: the catalogue, not the registration.
        m_printer = std::make_unique<EscPosTestPrinter>();
        QVERIFY(m_printer->listenOnLoopback());
        QCoro::waitFor(m_harness->env().keyStore().write(ApiCashRegisterRepository::deviceIdentifierKey, u"pc-1"_s));
        seedTill(m_harness->backend(), u"pc-1"_s, await(DeviceKeys::createPublicKey()));
        m_harness->backend().updateRecord(u"cash-register-clients"_s, u"kasse-1"_s,
                                          Json{{"printer_port", m_printer->serverPort()}});
        m_harness->start(QSize(1280, 800));
        m_home = m_harness->signInToHome(demo.email, demo.password);
        QVERIFY(m_home);
    }

    void cleanupTestCase()
    {
        m_harness.reset();
        m_printer.reset();
    }

    // Each side-bar page in turn with the entry after it (Dashboard with Kalender first): after a few visits every
    // cache a page fills once is full, and from then on visits there and back leave exactly what they found. The
    // objects are counted on a third page, the same before and after, so that no page is halfway through its loading
    // when they are. No part of a page opens as a window of its own on the way.
    void aPageLeavesNothingBehind_data()
    {
        QTest::addColumn<HomeStatus>("page");
        QTest::addColumn<HomeStatus>("other");
        QTest::addColumn<HomeStatus>("counted");
        const QList<SideBarEntry> entries = sideBarEntries(m_harness->app().store().state().store);
        QCOMPARE(entries.size(), 11);
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const HomeStatus page = entries.at(i).page;
            const HomeStatus other = entries.at((i + 1) % entries.size()).page;
            const bool settingsInPair = page == HomeStatus::settings || other == HomeStatus::settings;
            QTest::addRow("%s", qPrintable(entries.at(i).text))
                << page << other << (settingsInPair ? HomeStatus::customers : HomeStatus::settings);
        }
        // Not neighbours in the side bar, but the pair a counter switches between all day.
        QTest::addRow("Kunden und Rechnungen") << HomeStatus::customers << HomeStatus::invoices << HomeStatus::settings;
    }

    void aPageLeavesNothingBehind()
    {
        QFETCH(HomeStatus, page);
        QFETCH(HomeStatus, other);
        QFETCH(HomeStatus, counted);
        constexpr int warmUp = 3;
        constexpr int measured = 12;
        LiveObjectCensus census;
        WindowWatch windows;
        QMap<QByteArray, int> before;
        for (int visit = 0; visit < warmUp + measured; ++visit) {
            if (visit == warmUp) {
                QVERIFY(switchTo(counted));
                before = settledCounts(census);
            }
            QVERIFY(switchTo(page));
            QVERIFY(switchTo(other));
        }
        QVERIFY(switchTo(counted));
        // Qt's HTTP thread lets go of a finished request's objects on its own time, and a page left while its
        // requests ran leaves them to be answered, so what is alive is looked at again until it settles:
        // what a page left behind stays, a request's remains go. Under the sanitizer on a loaded machine the
        // twelve visits' last requests took longer than three seconds to be answered.
        QByteArrayList grown;
        (void)QTest::qWaitFor(
            [&] { return (grown = LiveObjectCensus::grown(before, settledCounts(census))).isEmpty(); }, 20000);
        QVERIFY2(grown.isEmpty(), grown.join(", ").constData());
        QVERIFY2(windows.shown.isEmpty(), qPrintable(windows.shown.join(u", ")));
    }
};

MORVANTIS_TEST(PageSwitchingEndToEndTest)
#include "page_switching_end_to_end_test.moc"
