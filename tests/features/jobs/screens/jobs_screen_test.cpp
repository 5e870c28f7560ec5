// The jobs page on in-memory repositories: what a row tap, the edit button and the customer cell
// open, the columns and their texts, the filter and invoice buttons, and the failure bar.

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTableView>
#include <QToolButton>

#include "components/container_icon_button.h"
#include "components/custom_data_table.h"
#include "components/flush_bar.h"
#include "core/local_cache.h"
#include "features/jobs/dialogs/job_list_dialogs.h"
#include "features/jobs/dialogs/job_tool_dialogs.h"
#include "features/jobs/jobs_screen_fixture.h"
#include "navigation/entry_points.h"
#include "support/legibility.h"
#include "support/run_until_idle.h"
#include "support/test_main.h"

using namespace home;
using namespace jobs;

using namespace jobListFixtures;
using namespace Qt::StringLiterals;

// Drives a real jobs screen with mouse clicks and bloc events, then checks the bloc's state, the
// queries its repositories received and the requests that reached the entry points. Before each
// test init() swaps the job, invoice and customer entry points for recorders that finish at once
// and prepares a new fixture. showPage() then fills the repositories, builds the screen and waits
// for the first page. Repository data, shop settings and scripted statuses therefore have to be in
// place before showPage() runs. cleanup() puts the real entry points back, since the recorders
// write into this object's lists.
class JobsScreenTest : public QObject {
    Q_OBJECT

private:
    // Replaced before each test, so no rows, ticks or recorded queries carry over. The screen
    // exists only after build(), which showPage() calls.
    JobsScreenFixture m_fixture;
    // A copy of the process-wide entry points, taken before they are replaced and written back in
    // cleanup().
    EntryPoints m_savedPoints;
    QList<JobRouteRequest> m_editorRequests;
    QList<InvoiceRouteRequest> m_invoiceRequests;
    QList<CustomerDialogRequest> m_customerRequests;

    // Fills the repositories first, then builds, because the load event sent below already reads
    // from them. The total of 60 differs on purpose from the eight sample rows: a text that says
    // 60 must come from the repository's count and not from the rows on the page.
    void showPage(const QList<Branch> &branches = {})
    {
        m_fixture.branches->branches = branches;
        m_fixture.jobs->page = samplePage();
        m_fixture.jobs->count = 60;
        m_fixture.build();
        m_fixture.screen->show();
        m_fixture.bloc->add(LoadBranchesJob{.showAllBranches = false, .branchNumber = 1});
        QTRY_COMPARE(m_fixture.bloc->state().status, JobStatus::loaded);
    }

    // Looked up by object name on each call, so it needs a built screen.
    QTableView *table() const { return m_fixture.screen->findChild<QTableView *>(u"recordsTable"_s); }

    // Turns a data column's title into the view's column number. The view has one more column in
    // front of the data columns, hence the + 1: with "#", "€", "👤", "Nummer" the title "Nummer"
    // has index 3 and sits in view column 4. A title that isn't shown gives -1 + 1 = 0, the
    // leading column, so ask only for titles that are present.
    int column(const QString &title) const { return int(m_fixture.screen->dataColumns().indexOf(title)) + 1; }

    // Clicks the middle of the row's number cell. The event goes to the viewport because that is
    // where an item view takes its mouse input, and visualRect() is given in the viewport's
    // coordinates.
    void tapRow(int row)
    {
        const QModelIndex index = table()->model()->index(row, column(u"Nummer"_s));
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, table()->visualRect(index).center());
    }

private Q_SLOTS:
    void init()
    {
        cache().clear();
        // Has to come before the assignments below, otherwise cleanup() would restore the
        // recorders instead of the real functions.
        m_savedPoints = entryPoints();
        m_editorRequests.clear();
        m_invoiceRequests.clear();
        m_customerRequests.clear();
        // Returning at once stands for an editor that is closed straight away, so whatever the
        // page does after the editor follows without further input from the test.
        entryPoints().routeToJob = [this](QWidget *, JobRouteRequest request) -> QCoro::Task<void> {
            m_editorRequests << request;
            co_return;
        };
        entryPoints().routeToInvoice = [this](QWidget *, InvoiceRouteRequest request) -> QCoro::Task<void> {
            m_invoiceRequests << request;
            co_return;
        };
        // Answers false, and keeps the request so that a test can check the customer and the
        // repository handed over.
        entryPoints().showCustomerDialog = [this](QWidget *, CustomerDialogRequest request) -> QCoro::Task<bool> {
            m_customerRequests << request;
            co_return false;
        };
        // The default shop shows the branch and billing columns. A test that needs another shop
        // calls prepareShop() again before showPage().
        m_fixture = JobsScreenFixture();
        m_fixture.prepareShop();
    }

    void cleanup()
    {
        // The screen goes first, while the recorders are still installed, so nothing it does on
        // its way out can reach the real entry points.
        m_fixture.tearDown();
        entryPoints() = m_savedPoints;
        cache().clear();
    }

    void aRowTapOpensTheJobUntilJobsAreTicked()
    {
        showPage();
        // Counted after the first load, so the comparison below sees just the query that follows
        // the editor's return.
        const int asked = int(m_fixture.jobs->queries.size());
        tapRow(2);
        QTRY_COMPARE(m_editorRequests.size(), 1);
        QCOMPARE(m_editorRequests.first().job->jobNumber, u"120003"_s);
        QCOMPARE(m_editorRequests.first().quickMode, false);
        // Back from the editor the first page is asked again.
        QTRY_COMPARE(m_fixture.jobs->queries.size(), asked + 1);
        QCOMPARE(m_fixture.jobs->queries.last().offset, 0);

        // From the first tick on a tap means selecting: row 1 joins the selection as 120002, and
        // the editor's count stays at the one request from before.
        m_fixture.bloc->add(SelectJob{m_fixture.jobs->page.at(0)});
        QTRY_COMPARE(m_fixture.bloc->state().status, JobStatus::loaded);
        tapRow(1);
        QTRY_COMPARE(m_fixture.bloc->state().selectedJobs.size(), 2);
        QCOMPARE(m_fixture.bloc->state().selectedJobs.last().jobNumber, u"120002"_s);
        QCOMPARE(m_editorRequests.size(), 1);
    }

    void theEditButtonAndTheCustomerCellActTheSameInBothModes()
    {
        showPage();
        // The second pass runs with one job ticked and expects the same results. The recorded
        // requests of the first pass are still in the lists, so each pass compares against the
        // count it started with.
        for (bool ticked : {false, true}) {
            if (ticked) {
                m_fixture.bloc->add(SelectJob{m_fixture.jobs->page.at(0)});
                QTRY_COMPARE(m_fixture.bloc->state().status, JobStatus::loaded);
            }
            // Fetched anew in each pass, as ticking a job redraws the table and may replace the
            // widgets in its cells.
            const QList<QToolButton *> edits = table()->findChildren<QToolButton *>(u"editJobButton"_s);
            QCOMPARE(edits.size(), 8);
            const int before = int(m_editorRequests.size());
            QTest::mouseClick(edits.at(3), Qt::LeftButton);
            QTRY_COMPARE(m_editorRequests.size(), before + 1);
            QCOMPARE(m_editorRequests.last().job->jobNumber, u"120004"_s);

            const QList<QLabel *> customers = table()->findChildren<QLabel *>(u"customerCellLabel"_s);
            QCOMPARE(customers.size(), 7); // the job without customer says "Kein Kunde" and opens nothing
            const int shown = int(m_customerRequests.size());
            QTest::mouseClick(customers.at(1), Qt::LeftButton);
            QTRY_COMPARE(m_customerRequests.size(), shown + 1);
            QCOMPARE(m_customerRequests.last().customer.customerNumber, std::optional(u"10002"_s));
            // Compares the pointers: the dialog must work on the page's own repository, not on a
            // second one.
            QVERIFY(m_customerRequests.last().jobs == m_fixture.jobs);
        }
    }

    // A coloured row takes the light hover shade under the pointer: its customer and its edit sign, white
    // on the row's colour, take the colours that read on the shade, and their own again once it leaves.
    void aHoveredRowKeepsItsTextsLegible()
    {
        showPage();
        QTableView *view = table();
        const int number = column(u"Nummer"_s);
        const int customer = column(u"Kunde"_s);
        // The edit sign sits in the view's last column, which has no title in dataColumns(), so
        // column() can't find it.
        const int edit = view->model()->columnCount() - 1;
        // Takes a new picture on each call and returns the row's fill with the contrast of the
        // customer text and of the edit sign against it. Because nothing is kept between calls,
        // the QTRY checks below can poll it until the repaint has happened.
        const auto shownRow = [view, customer, edit](int row) {
            const QImage shown = view->viewport()->grab().toImage();
            const QRect customerCell = view->visualRect(view->model()->index(row, customer));
            // visualRect() counts logical pixels and the image physical ones, so the point is
            // scaled by the device pixel ratio. At a ratio of 2 an offset of 3 lies 6 pixels into
            // the image.
            const QRect editCell = view->visualRect(view->model()->index(row, edit));
            // The cell's margin, left of its widget, shows the row's fill.
            const QColor ground = shown.pixelColor((customerCell.topLeft() + QPoint(3, 3)) * shown.devicePixelRatio());
            return std::tuple(ground, inkContrast(shown, customerCell, ground), inkContrast(shown, editCell, ground));
        };
        const auto pointAt = [view](int row, int column) {
            QTest::mouseMove(view->viewport(), view->visualRect(view->model()->index(row, column)).center());
        };
        const QColor rowColour = QColor::fromRgba(0xFF1E88E5u); // the first job's status colour

        auto [ground, customerInk, editInk] = shownRow(0);
        QCOMPARE(ground, rowColour);
        // White on this blue reaches about 3.7 to 1 by the WCAG formula, so 3 is the bound here.
        // On the light shade the customer's text has to reach 4.5, while the edit sign, being a
        // symbol, stays at 3.
        QVERIFY(customerInk >= 3 && editInk >= 3);

        // The pointer rests on the number, not on the cells that are measured, so the check shows
        // that the whole row reacts.
        pointAt(0, number);
        // Waits for the fill to change first. The contrasts are then read from a new picture, as
        // those taken before belong to the old fill.
        QTRY_COMPARE(std::get<0>(shownRow(0)), themeColors().hover);
        std::tie(ground, customerInk, editInk) = shownRow(0);
        QVERIFY2(customerInk >= 4.5, qPrintable(u"customer %1"_s.arg(customerInk)));
        QVERIFY2(editInk >= 3, qPrintable(u"edit sign %1"_s.arg(editInk)));

        pointAt(2, number);
        QTRY_COMPARE(std::get<0>(shownRow(0)), rowColour);
        std::tie(ground, customerInk, editInk) = shownRow(0);
        QVERIFY2(customerInk >= 3 && editInk >= 3, qPrintable(u"%1 %2"_s.arg(customerInk).arg(editInk)));

        // Straight onto another row's customer, a widget of its own, the pointer is over that row.
        QTest::mouseMove(view->indexWidget(view->model()->index(3, customer)));
        // A cell's widget gets the mouse move in place of the viewport, so the row has to follow
        // there too. Row 2, hovered until now, must have given up the shade.
        QTRY_COMPARE(std::get<0>(shownRow(3)), themeColors().hover);
        QVERIFY(std::get<0>(shownRow(2)) != themeColors().hover);
        QVERIFY(std::get<1>(shownRow(3)) >= 4.5);
    }

    void columnsFollowTheShopAndTheBranches()
    {
        // Just branch 1 is known to the shop, so a job of branch 9 has no name to show and falls
        // back to "-".
        Branch mitte;
        mitte.branchNumber = 1;
        mitte.name = u"Filiale Mitte"_s;
        showPage({mitte});
        QCOMPARE(m_fixture.screen->dataColumns(), (QStringList{u"#"_s, u"€"_s, u"👤"_s, u"Nummer"_s, u"Modell"_s,
                                                               u"Lager"_s, u"Kunde"_s, u"Status"_s, QString()}));
        // cells() counts the data columns alone, without the leading column that column() adds: 0
        // is "#", 1 is "€", 4 is "Modell", 6 is "Kunde", and 8 is the untitled one with the
        // process sign.
        const QList<TableCell> known = m_fixture.screen->cells(1); // branch 1
        QCOMPARE(known.at(0).text, u"1"_s);
        QCOMPARE(known.at(0).toolTip, u"Auftrag in der\nFiliale: Filiale Mitte"_s);
        const QList<TableCell> unknown = m_fixture.screen->cells(4); // branch 9
        QCOMPARE(unknown.at(0).text, u"-"_s);
        QCOMPARE(unknown.at(0).toolTip, u"Auftrag in keiner\nFiliale"_s);
        QCOMPARE(unknown.at(1).toolTip, u"Berechnet – Rechnung offen"_s);
        QCOMPARE(m_fixture.screen->cells(5).at(4).text, u"Kein Gerät"_s);
        QCOMPARE(m_fixture.screen->cells(6).at(6).text, u"Kein Kunde"_s);
        QCOMPARE(m_fixture.screen->cells(2).at(8).toolTip, u"Express"_s); // important process
        QCOMPARE(m_fixture.screen->columnWidth(0), 70);
    }

    void withoutBranchesAndBillingTheirColumnsAreMissing()
    {
        // Overrides the shop set up in init(), and comes before showPage() because that is where
        // the screen is built.
        m_fixture.prepareShop(false);
        showPage();
        QCOMPARE(m_fixture.screen->dataColumns().first(), u"👤"_s);
        QVERIFY(!m_fixture.screen->dataColumns().contains(u"€"_s));
    }

    void theHeadingSaysOpenOrAllJobs()
    {
        showPage();
        auto *count = m_fixture.screen->findChild<QLabel *>(u"countLabel"_s);
        // 60 is the repository's total. The page itself holds eight rows.
        QTRY_COMPARE(count->text(), u"Offene Aufträge (60)"_s);
        QTest::mouseClick(m_fixture.screen->findChild<ContainerIconButton *>(u"showArchivedButton"_s), Qt::LeftButton);
        QTRY_COMPARE(m_fixture.bloc->state().status, JobStatus::loaded);
        QCOMPARE(m_fixture.jobs->queries.last().showArchived, std::optional(true));
        QTRY_COMPARE(count->text(), u"Alle Aufträge (60)"_s);
    }

    void theFilterTogglesCarryTheSignedInUser()
    {
        showPage();
        QTest::mouseClick(m_fixture.screen->findChild<ContainerIconButton *>(u"myJobsButton"_s), Qt::LeftButton);
        QTRY_COMPARE(m_fixture.bloc->state().status, JobStatus::loaded);
        // The address is the signed-in user's. The button passes it to the backend as a filter
        // instead of sorting out rows that are already loaded.
        QCOMPARE(m_fixture.jobs->queries.last().userEmail, std::optional(u"werkstatt@example.de"_s));
        QTest::mouseClick(m_fixture.screen->findChild<ContainerIconButton *>(u"allBranchesButton"_s), Qt::LeftButton);
        QTRY_COMPARE(m_fixture.bloc->state().status, JobStatus::loaded);
        QCOMPARE(m_fixture.jobs->queries.last().showAllBranches, true);
        QTest::mouseClick(m_fixture.screen->findChild<ContainerIconButton *>(u"sortDateButton"_s), Qt::LeftButton);
        QTRY_COMPARE(m_fixture.bloc->state().sortDateMode, 1);
        QTRY_COMPARE(m_fixture.screen->findChild<ContainerIconButton *>(u"sortDateButton"_s)->label(), u"↓"_s);
    }

    void theFilterTilesCountAndClosingAsksTheFirstPage()
    {
        m_fixture.statuses->statuses = {status(1, u"KVA angefragt"_s), status(3, u"In Reparatur"_s)};
        showPage();
        QTest::mouseClick(m_fixture.screen->findChild<ContainerIconButton *>(u"moreFiltersButton"_s), Qt::LeftButton);
        // Filled by the polling line below once the dialog is up. The modal widget is the frame
        // around it, so the dialog's body is searched for by name inside that frame, and null
        // means not open yet.
        QWidget *more = nullptr;
        QTRY_VERIFY((more = qApp->activeModalWidget()
                                ? qApp->activeModalWidget()->findChild<QWidget *>(u"filterMoreDialog"_s)
                                : nullptr));
        // Finds the label again on each call, so it reads the current text even if the tile has
        // been rebuilt after a toggle.
        auto subtitle = [more] {
            return more->findChild<QWidget *>(u"statusFilterTile"_s)
                ->findChild<QLabel *>(u"tileSubtitleLabel"_s)
                ->text();
        };
        QCOMPARE(subtitle(), u"Kein Filter aktiv"_s);
        // The event flips a status: sending 1 and 3 twice leaves nothing selected, and the third 3
        // leaves just that one. It is the list {3} that the query has to carry after closing.
        m_fixture.bloc->add(ToggleStatusSelection{1});
        m_fixture.bloc->add(ToggleStatusSelection{3});
        QTRY_COMPARE(subtitle(), u"2 ausgewählt"_s);
        m_fixture.bloc->add(ToggleStatusSelection{1});
        m_fixture.bloc->add(ToggleStatusSelection{3});
        QTRY_COMPARE(subtitle(), u"Kein Filter aktiv"_s);
        m_fixture.bloc->add(ToggleStatusSelection{3});
        // Taken after the last toggle, so the one further query is the one that closing the dialog
        // brings.
        const int asked = int(m_fixture.jobs->queries.size());
        QTest::mouseClick(more->findChild<QToolButton *>(u"cancelIconButton"_s), Qt::LeftButton);
        QTRY_COMPARE(m_fixture.jobs->queries.size(), asked + 1);
        QCOMPARE(m_fixture.jobs->queries.last().statusWhitelist, std::optional(QList<int>{3}));
    }

    void theChoiceDialogsLoadOnceAndToggle()
    {
        m_fixture.statuses->statuses = {status(1, u"KVA angefragt"_s), status(3, u"In Reparatur"_s)};
        showPage();
        m_fixture.bloc->add(LoadAvailableDeviceGroups{});
        // An empty list that has arrived differs from no answer yet. Waiting for the value makes
        // sure the dialog shows its text for no groups and not its busy state.
        QTRY_VERIFY(m_fixture.bloc->state().availableDeviceGroups.has_value());
        // Starts the dialog without awaiting it. Awaiting would hold the test until the dialog
        // closes, and it is the test that has to close it.
        QCoro::connect(showFilterDeviceGroupDialog(m_fixture.screen.get(), *m_fixture.bloc), m_fixture.screen.get(),
                       [](bool) {});
        QWidget *groups = nullptr;
        QTRY_VERIFY((groups = qApp->activeModalWidget()));
        QCOMPARE(groups->findChild<QLabel *>(u"emptyLabel"_s)->text(), u"Es sind keine Gerätegruppen vorhanden."_s);
        QTest::mouseClick(groups->findChild<QToolButton *>(u"cancelIconButton"_s), Qt::LeftButton);
        QTRY_VERIFY(!qApp->activeModalWidget());

        // Holds the answer back until release(), so the dialog is sure to open while the query is
        // still running and the busy sign can be seen.
        m_fixture.statuses->script.stall(u"queryStatus"_s);
        m_fixture.bloc->add(LoadAvailableStatus{});
        QCoro::connect(showFilterStatusDialog(m_fixture.screen.get(), *m_fixture.bloc), m_fixture.screen.get(),
                       [](bool) {});
        QWidget *statuses = nullptr;
        QTRY_VERIFY((statuses = qApp->activeModalWidget()));
        QVERIFY(statuses->findChild<QWidget *>(u"filterBusyIndicator"_s)->isVisible());
        m_fixture.statuses->script.release();
        QTRY_COMPARE(statuses->findChildren<QCheckBox *>(u"filterCheckBox"_s).size(), 2);
        QVERIFY(!statuses->findChild<QWidget *>(u"filterBusyIndicator"_s)->isVisible());
        QCheckBox *second = statuses->findChildren<QCheckBox *>(u"filterCheckBox"_s).at(1);
        // A box that was just added may not have its size yet, and the click below is placed by
        // its height.
        QTRY_VERIFY(second->isVisible() && second->width() > 0);
        // Aims at the left end, where the tick mark is. A check box takes clicks on its mark and
        // text alone, so the middle of a stretched one could miss.
        QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(8, second->height() / 2));
        QTRY_COMPARE(m_fixture.bloc->state().selectedStatus, QList<int>{3});
        QVERIFY(second->isChecked());
        const int asked = int(m_fixture.jobs->queries.size());
        QTest::mouseClick(statuses->findChild<QToolButton *>(u"cancelIconButton"_s), Qt::LeftButton);
        QTRY_VERIFY(!qApp->activeModalWidget());
        runUntilIdle();
        QCOMPARE(m_fixture.jobs->queries.size(), asked); // only "Weitere Filter" asks for a page
        m_fixture.bloc->add(LoadAvailableStatus{});
        runUntilIdle();
        // The second load event finds the statuses in the state and asks nothing. The single call
        // is the one that was held back above.
        QCOMPARE(m_fixture.statuses->script.calls.size(), 1);
    }

    void ticksShowTheInvoiceButtonsWhichOpenTheInvoiceEditor()
    {
        showPage();
        auto *fromJobs = m_fixture.screen->findChild<ContainerIconButton *>(u"invoiceFromJobsButton"_s);
        QVERIFY(fromJobs->isHidden());
        m_fixture.bloc->add(SelectJob{m_fixture.jobs->page.at(0)});
        // Two ticks, so both buttons have to say 2 in their tooltips.
        m_fixture.bloc->add(SelectJob{m_fixture.jobs->page.at(3)});
        QTRY_COMPARE(m_fixture.bloc->state().status, JobStatus::loaded);
        QVERIFY(!fromJobs->isHidden());
        QCOMPARE(fromJobs->toolTip(), u"Rechnung aus 2\nAufträgen erstellen"_s);
        QCOMPARE(m_fixture.screen->findChild<ContainerIconButton *>(u"invoiceFromKvasButton"_s)->toolTip(),
                 u"Rechnung aus 2\nKostenvoranschlägen erstellen"_s);
        const int asked = int(m_fixture.jobs->queries.size());
        QTest::mouseClick(fromJobs, Qt::LeftButton);
        QTRY_COMPARE(m_invoiceRequests.size(), 1);
        QCOMPARE(m_invoiceRequests.first().jobs.size(), 2);
        QCOMPARE(m_invoiceRequests.first().customer->customerNumber, std::optional(u"10001"_s));
        runUntilIdle();
        // This differs from the job editor, whose return reloads the first page. The ticks stay as
        // well, so the same jobs can be used again.
        QCOMPARE(m_fixture.jobs->queries.size(), asked); // back from the invoice editor nothing is asked
        QCOMPARE(m_fixture.bloc->state().selectedJobs.size(), 2);
    }

    void aFailureShowsTheErrorBar()
    {
        showPage();
        // Set after the first page has loaded, so that page is there to be kept when the next
        // query fails. The exception's text is what the bar shows as its message.
        m_fixture.jobs->script.failWith(u"queryJobs"_s, std::runtime_error("Zeitüberschreitung"));
        m_fixture.bloc->add(LoadJob{});
        QTRY_COMPARE(m_fixture.bloc->state().status, JobStatus::error);
        FlushBar *bar = nullptr;
        // Searched from the window down, so it is found even where the bar isn't a child of the
        // screen itself.
        QTRY_VERIFY((bar = m_fixture.screen->window()->findChild<FlushBar *>()));
        QCOMPARE(bar->title(), u"Fehler"_s);
        QCOMPARE(bar->message(), u"Zeitüberschreitung"_s);
        QVERIFY(bar->isError());
        QCOMPARE(m_fixture.screen->recordCount(), 8); // the last page stays
    }

    void aHandedOverJobOpensOnce()
    {
        showPage();
        // The home page hands over a number, not a loaded job, so the request carries jobNumber
        // where a row tap fills job.
        m_fixture.home->add(HomeChangeMenu{.status = HomeStatus::jobs, .jobId = u"4711"_s});
        QTRY_COMPARE(m_editorRequests.size(), 1);
        QCOMPARE(m_editorRequests.first().jobNumber, std::optional(u"4711"_s));
        QTRY_COMPARE(m_fixture.bloc->state().status, JobStatus::loaded);
        // The number has to be cleared from the home state once used, otherwise a later change of
        // that state could open the job again. Letting the event loop run dry then shows that no
        // second request follows.
        QTRY_VERIFY(!m_fixture.home->state().jobId);
        runUntilIdle();
        QCOMPARE(m_editorRequests.size(), 1);
    }
};

MORVANTIS_TEST(JobsScreenTest)
#include "jobs_screen_test.moc"
