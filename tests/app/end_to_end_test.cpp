// The real program against the test backend with the demo shop: a new user signs in through the form,
// reaches the home screen and walks through every page of the side bar.
//
// With MORVANTIS_SCREENSHOT_DIR set, the welcome, sign-in, splash and home screens are saved there in
// light and dark mode, for people to look at.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTableView>
#include <QToolButton>

#include "app/splash_screen.h"
#include "app_test_support.h"
#include "components/container_icon_button.h"
#include "components/custom_app_bar.h"
#include "components/custom_text_field.h"
#include "components/page_stack.h"
#include "components/placeholder_page.h"
#include "features/authentication/blocs/authentication_bloc.h"
#include "features/invoices/blocs/add_invoice_bloc.h"
#include "features/invoices/screens/add_invoice_screen.h"
#include "features/jobs/screens/add_job_screen.h"
#include "features/jobs/screens/jobs_screen.h"
#include "features/store/blocs/store_bloc.h"
#include "navigation/home/home_bloc.h"
#include "shell/home_bottom_bar.h"
#include "shell/home_pages.h"
#include "shell/home_screen.h"
#include "shell/home_side_bar.h"
#include "shell/home_top_bar.h"
#include "shell/version_overlay.h"
#include "support/demo_data.h"
#include "support/routes/demo_shop_routes.h"
#include "support/test_main.h"

using namespace home;
using namespace invoices;
using namespace jobs;
using namespace store;

using namespace Qt::StringLiterals;

class EndToEndTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AppHarness> m_harness;
    DemoSignIn m_demo;

    AppHarness &harness() { return *m_harness; }
    HomeScreen *homeScreen() { return qobject_cast<HomeScreen *>(harness().morvantis()->currentScreen()); }
    // The title a page shows: a placeholder's own, or the side-bar title of a built page, which is
    // found by the object name its screen sets.
    static QString pageTitle(const HomeScreen *home)
    {
        QWidget *current = home->currentPage();
        if (auto *page = qobject_cast<PlaceholderPage *>(current))
            return page->title();
        if (current && current->objectName() == u"dashboard"_s)
            return u"Dashboard"_s;
        if (current && current->objectName() == u"jobsScreen"_s)
            return u"Aufträge"_s;
        if (current && current->objectName() == u"customersScreen"_s)
            return u"Kunden"_s;
        return current ? current->objectName() : QString();
    }

    void grab(const QString &name) { wholeprogram::screenshot(&harness().view(), name); }

private Q_SLOTS:
    void init()
    {
        m_harness = std::make_unique<AppHarness>();
        m_demo = seedDemoData(harness().backend(), u"Werkstatt!2024"_s);
        completeDemoShops(harness().backend());
    }
    void cleanup() { m_harness.reset(); }

    void aNewUserSignsInAndWalksThroughEveryPage_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void aNewUserSignsInAndWalksThroughEveryPage()
    {
        QFETCH(bool, dark);
        harness().start();
        // As the workstation settings switch it: the whole program follows at once.
        if (dark)
            harness().app().store().add(ChangeLightness{true});
        QTRY_COMPARE(harness().screen(), RootScreen::welcome);
        grab(u"welcome"_s);

        harness().signInThroughForm(m_demo.email, u"falsch-falsch"_s);
        QTRY_VERIFY(harness().view().findChild<QWidget *>(u"flushBar"_s));
        grab(u"sign_in_failed"_s);
        QCOMPARE(harness().screen(), RootScreen::welcome);

        // The splash page shows while the shop loads; hold the shop back long enough to see it.
        harness().backend().delayRoute("GET", u"/shops/current"_s, std::chrono::milliseconds(2500), 1);
        harness().signInThroughForm(m_demo.email, m_demo.password);
        QTRY_COMPARE(harness().screen(), RootScreen::splash);
        grab(u"splash"_s);
        QTRY_COMPARE_WITH_TIMEOUT(harness().screen(), RootScreen::home, 10000);
        QCOMPARE(Theme::instance().isDark(), dark);

        HomeScreen *home = homeScreen();
        QTRY_VERIFY(home->currentPage());
        // A new workstation shows what is new in this version first.
        QTRY_VERIFY(home->versionOverlay());
        grab(u"whats_new"_s);
        QTest::mouseClick(home->versionOverlay()->findChild<QToolButton *>(u"versionCloseButton"_s), Qt::LeftButton);
        QTRY_VERIFY(!home->versionOverlay());
        QTRY_COMPARE(harness().app().store().state().status, StoreStatus::success);
        grab(u"home"_s);
        QTest::mouseClick(home->topBar()->findChild<QToolButton *>(u"scanButton"_s), Qt::LeftButton);
        QTest::keyClicks(home->topBar()->scanField()->inputWidget(), u"jb-120001"_s);
        grab(u"scan_field"_s);
        QTest::keyClick(home->topBar()->scanField()->inputWidget(), Qt::Key_Return);
        QTRY_COMPARE(pageTitle(home), u"Aufträge"_s);
        // The scanned job opens in the job editor above the home screen; back from it, the list stays.
        PageStack *stack = PageStack::of(home);
        QVERIFY(stack);
        QTRY_VERIFY(qobject_cast<AddJobScreen *>(stack->top()));
        QTRY_COMPARE(stack->top()->findChild<CustomAppBar *>(u"addJobAppBar"_s)->title(),
                     u"Auftrag 120001 bearbeiten"_s);
        stack->pop(stack->top());
        QTRY_VERIFY(!qobject_cast<AddJobScreen *>(stack->top()));

        HomeSideBar *sideBar = home->sideBar();
        QVERIFY(sideBar);
        QCOMPARE(sideBar->buttons().size(), 11); // the demo shop offers maintenance
        for (SideBarButton *button : sideBar->buttons()) {
            QTest::mouseClick(button, Qt::LeftButton);
            const HomeStatus page = button->entry().page;
            QTRY_VERIFY(home->currentPage() && home->currentPage()->isVisible());
            // Pages whose feature exists are built; the others show their title on a placeholder.
            if (auto *placeholder = qobject_cast<PlaceholderPage *>(home->currentPage()))
                QCOMPARE(placeholder->title(), button->text());
            QCOMPARE(homePageTitle(page), button->text());
            QVERIFY(button->isSelected());
        }
        grab(u"settings_page"_s);

        QAction *logout = home->topBar()->findChild<QAction *>(u"logoutAction"_s);
        logout->trigger();
        QTRY_COMPARE(harness().screen(), RootScreen::welcome);
    }

    // A worker opens "Aufträge", pages, searches, filters, opens a job and comes back, then ticks two
    // jobs of one customer and starts their invoice.
    void aWorkerFindsOpensAndBillsJobs()
    {
        harness().start();
        HomeScreen *home = harness().signInToHome(m_demo.email, m_demo.password);
        QVERIFY(home);
        for (SideBarButton *button : home->sideBar()->buttons()) {
            if (button->entry().page == HomeStatus::jobs)
                QTest::mouseClick(button, Qt::LeftButton);
        }
        QTRY_COMPARE(pageTitle(home), u"Aufträge"_s);
        auto *jobs = qobject_cast<JobsScreen *>(home->currentPage());
        QVERIFY(jobs);
        QTRY_COMPARE(jobs->recordCount(), 25);
        auto *count = jobs->findChild<QLabel *>(u"countLabel"_s);
        QTRY_VERIFY(count->text().startsWith(u"Offene Aufträge ("_s));
        grab(u"jobs"_s);

        QTest::mouseClick(jobs->findChild<QToolButton *>(u"nextPageButton"_s), Qt::LeftButton);
        QTRY_COMPARE(jobs->bloc().state().offset, std::optional(25));
        QTRY_COMPARE(jobs->bloc().state().status, JobStatus::loaded);

        auto *search = jobs->findChild<CustomTextField *>(u"searchField"_s);
        QVERIFY(search);
        QTest::keyClicks(search->inputWidget(), u"Galaxy"_s);
        QTest::keyClick(search->inputWidget(), Qt::Key_Return);
        QTRY_COMPARE(jobs->bloc().state().query, std::optional(u"Galaxy"_s));
        QTRY_COMPARE(jobs->bloc().state().status, JobStatus::loaded);
        QVERIFY(jobs->recordCount() > 0);
        for (int row = 0; row < jobs->recordCount(); ++row)
            QCOMPARE(jobs->bloc().state().data->at(row).device->model, u"Galaxy S21"_s);
        grab(u"jobs_search"_s);

        QTest::mouseClick(jobs->findChild<ContainerIconButton *>(u"moreFiltersButton"_s), Qt::LeftButton);
        QWidget *more = nullptr;
        QTRY_VERIFY((more = qApp->activeModalWidget()));
        QTest::mouseClick(more->findChild<QWidget *>(u"statusFilterTile"_s), Qt::LeftButton);
        QTRY_VERIFY(qApp->activeModalWidget() != more && qApp->activeModalWidget());
        QWidget *statusDialog = qApp->activeModalWidget();
        QTRY_VERIFY(statusDialog->findChildren<QCheckBox *>(u"filterCheckBox"_s).size() > 1);
        QCheckBox *secondStatus = statusDialog->findChildren<QCheckBox *>(u"filterCheckBox"_s).at(1);
        QTRY_VERIFY(secondStatus->isVisible() && secondStatus->width() > 0);
        // A check box reacts to its box and its text, not to the empty rest of its row.
        QTest::mouseClick(secondStatus, Qt::LeftButton, {}, QPoint(8, secondStatus->height() / 2));
        QTRY_COMPARE(jobs->bloc().state().selectedStatus, QList<int>{1});
        grab(u"jobs_filter_status"_s);
        QTest::mouseClick(statusDialog->findChild<QToolButton *>(u"cancelIconButton"_s), Qt::LeftButton);
        QTRY_COMPARE(qApp->activeModalWidget(), more);
        QTest::mouseClick(more->findChild<QToolButton *>(u"cancelIconButton"_s), Qt::LeftButton);
        QTRY_VERIFY(!qApp->activeModalWidget());
        // Closing the filters asks for the first page with them.
        const auto onlyStatusOne = [jobs] {
            const JobState &state = jobs->bloc().state();
            return state.status == JobStatus::loaded && state.data &&
                   std::all_of(state.data->cbegin(), state.data->cend(),
                               [](const Job &job) { return job.status && job.status->statusIndex == 1; });
        };
        QTRY_VERIFY(onlyStatusOne());

        // "Zurücksetzen" clears search and filters; the editor opens above the list and returns to it.
        QTest::mouseClick(jobs->findChild<ContainerIconButton *>(u"resetButton"_s), Qt::LeftButton);
        QTRY_VERIFY(jobs->bloc().state().selectedStatus.isEmpty());
        QTRY_COMPARE(jobs->bloc().state().status, JobStatus::loaded);
        auto *table = jobs->findChild<QTableView *>(u"recordsTable"_s);
        const int numberColumn = int(jobs->dataColumns().indexOf(u"Nummer"_s)) + 1;
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualRect(table->model()->index(0, numberColumn)).center());
        PageStack *stack = PageStack::of(home);
        QTRY_VERIFY(qobject_cast<AddJobScreen *>(stack->top()));
        stack->pop(stack->top());
        QTRY_VERIFY(!qobject_cast<AddJobScreen *>(stack->top()));
        QTRY_COMPARE(jobs->bloc().state().status, JobStatus::loaded);

        // Two jobs of one customer: the first tick narrows the list to that customer.
        const QList<Job> page = *jobs->bloc().state().data;
        QString customerNumber;
        for (const Job &job : page) {
            const QString number = job.customer ? job.customer->customerNumber.value_or(QString()) : QString();
            if (std::count_if(page.cbegin(), page.cend(), [&](const Job &other) {
                    return other.customer && other.customer->customerNumber == std::optional(number);
                }) >= 2) {
                customerNumber = number;
                break;
            }
        }
        QVERIFY(!customerNumber.isEmpty());
        QList<Job> ticked;
        for (const Job &job : page) {
            if (ticked.size() < 2 && job.customer && job.customer->customerNumber == std::optional(customerNumber))
                ticked << job;
        }
        jobs->bloc().add(SelectJob{ticked.at(0)});
        QTRY_COMPARE(jobs->bloc().state().status, JobStatus::loaded);
        jobs->bloc().add(SelectJob{ticked.at(1)});
        QTRY_COMPARE(jobs->bloc().state().selectedJobs.size(), 2);
        QTRY_COMPARE(jobs->bloc().state().status, JobStatus::loaded);
        for (const Job &job : *jobs->bloc().state().data)
            QCOMPARE(job.customer->customerNumber, std::optional(customerNumber));
        grab(u"jobs_selection"_s);
        QTest::mouseClick(jobs->findChild<ContainerIconButton *>(u"invoiceFromJobsButton"_s), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<AddInvoiceScreen *>(stack->top()));
        auto *invoice = qobject_cast<AddInvoiceScreen *>(stack->top());
        QTRY_COMPARE(invoice->bloc().state().status, AddInvoiceStatus::loaded);
        QCOMPARE(jobs->bloc().state().invoiceCustomer->customerNumber, std::optional(customerNumber));
        QVERIFY(!jobs->bloc().state().positions->isEmpty());
        // The invoice editor takes the selection over: the customer, both jobs and their lines.
        QCOMPARE(invoice->bloc().state().customer->customerNumber, std::optional(customerNumber));
        QCOMPARE(invoice->bloc().state().jobNumbers.size(), 2);
        QCOMPARE(invoice->bloc().state().positions, *jobs->bloc().state().positions);
        stack->pop(stack->top());
        QTRY_VERIFY(!qobject_cast<AddInvoiceScreen *>(stack->top()));
        QCOMPARE(jobs->bloc().state().selectedJobs.size(), 2);
    }

    void aNarrowWindowWalksThroughTheBottomBar()
    {
        harness().start(QSize(480, 800));
        QTRY_COMPARE(harness().screen(), RootScreen::welcome);
        grab(u"welcome_narrow"_s);
        harness().signInThroughForm(m_demo.email, m_demo.password);
        QTRY_COMPARE_WITH_TIMEOUT(harness().screen(), RootScreen::home, 10000);
        HomeScreen *home = homeScreen();
        QTRY_VERIFY(home->versionOverlay());
        grab(u"whats_new_narrow"_s);
        QTest::mouseClick(home->versionOverlay()->findChild<QToolButton *>(u"versionCloseButton"_s), Qt::LeftButton);
        QTRY_VERIFY(!home->versionOverlay());
        QVERIFY(home->bottomBar() && !home->sideBar());
        QTRY_COMPARE(pageTitle(home), u"Dashboard"_s);

        const QStringList titles{u"Dashboard"_s, u"Kunden"_s, u"Aufträge"_s};
        for (int tab = 2; tab >= 0; --tab) {
            QTest::mouseClick(home->bottomBar()->tabs().at(tab), Qt::LeftButton);
            QTRY_COMPARE(pageTitle(home), titles.at(tab));
        }
        grab(u"home_narrow"_s);
    }
};

MORVANTIS_TEST(EndToEndTest)
#include "end_to_end_test.moc"
