// How the jobs page's table scales: 10,000 jobs in one state (the page asks 25 at a time, so this is
// far beyond what it shows), timing the steps the table's model runs on every redraw: a reset that
// reads every row's cells, the row colours and the selection marks. No step may take a frame (16 ms).
// And paging through them 25 at a time, as the pager asks the backend: each page step drawn and at
// rest within a frame.

#include <QElapsedTimer>

#include "features/jobs/jobs_screen_fixture.h"
#include "support/frame_budget.h"
#include "support/list_paging_benchmark.h"
#include "support/test_main.h"

using namespace jobs;

using namespace jobListFixtures;

namespace {

// The jobs a page of 25 at a time, as the backend answers the pager.
class PagedJobRepository : public JobListFakeJobRepository {
public:
    QList<Job> all;

    QCoro::Task<std::pair<qint64, QList<Job>>> queryJobs(QString, QueryOptions options = {}) override
    {
        co_return std::pair<qint64, QList<Job>>{all.size(), all.mid(options.offset, 25)};
    }
};

QList<Job> tenThousandJobs()
{
    const QList<Job> sample = samplePage();
    QList<Job> jobs;
    jobs.reserve(10000);
    for (int i = 0; i < 10000; ++i) {
        Job job = sample.at(i % sample.size());
        job.jobNumber = QString::number(200000 + i);
        jobs << job;
    }
    return jobs;
}

} // namespace

class JobsTableBenchmark : public QObject {
    Q_OBJECT

private:
    JobsScreenFixture m_fixture;

    static qint64 timed(const std::function<void()> &step)
    {
        // The best of a few runs: the machine is shared, a single run measures its neighbours too.
        qint64 best = std::numeric_limits<qint64>::max();
        for (int run = 0; run < 5; ++run) {
            QElapsedTimer timer;
            timer.start();
            step();
            best = std::min(best, timer.nsecsElapsed());
        }
        return best / 1000000;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_fixture.prepareShop();
        const QList<Job> jobs = tenThousandJobs();
        m_fixture.jobs->page = jobs;
        m_fixture.jobs->count = 10000;
        m_fixture.build();
        m_fixture.bloc->add(LoadJob{});
        QTRY_COMPARE(m_fixture.bloc->state().status, JobStatus::loaded);
        for (int i = 0; i < 10; ++i)
            m_fixture.bloc->add(SelectJob{jobs.at(i * 7)});
        QTRY_COMPARE(m_fixture.bloc->state().selectedJobs.size(), 10);
        QCOMPARE(m_fixture.screen->recordCount(), 10000);
    }

    void cleanupTestCase() { m_fixture.tearDown(); }

    void pagingThroughTenThousandJobsStaysWithinAFrame()
    {
        JobsScreenFixture fixture;
        fixture.prepareShop();
        auto paged = std::make_shared<PagedJobRepository>();
        paged->all = tenThousandJobs();
        fixture.jobs = paged;
        fixture.build();
        fixture.screen->show();
        reportListPaging(
            QStringLiteral("JobsTableBenchmark"), [&](int offset) { fixture.bloc->add(LoadJob{.offset = offset}); },
            [&](int offset) {
                const JobState &state = fixture.bloc->state();
                return state.offset == offset && state.status == JobStatus::loaded &&
                       fixture.screen->recordCount() == 25;
            });
        fixture.tearDown();
    }

    void eachStepOverTenThousandRowsFitsInAFrame()
    {
        JobsScreen &page = *m_fixture.screen;
        const int rows = page.recordCount();
        QList<QList<TableCell>> model;
        const qint64 reset = timed([&] {
            model.clear();
            model.reserve(rows);
            const QStringList columns = page.dataColumns();
            Q_UNUSED(columns);
            for (int row = 0; row < rows; ++row)
                model.append(page.cells(row));
        });
        int coloured = 0;
        const qint64 colours = timed([&] {
            coloured = 0;
            for (int row = 0; row < rows; ++row)
                coloured += page.rowColor(row).has_value() ? 1 : 0;
        });
        int selected = 0;
        const qint64 selection = timed([&] {
            selected = 0;
            for (int row = 0; row < rows; ++row)
                selected += page.isSelected(row) ? 1 : 0;
        });
        QCOMPARE(model.size(), rows);
        QVERIFY(coloured > 0);
        QCOMPARE(selected, 10);
        reportFigure(QStringLiteral("JobsTableBenchmark, reset with cells"), reset);
        reportFigure(QStringLiteral("JobsTableBenchmark, colours"), colours);
        reportFigure(QStringLiteral("JobsTableBenchmark, selection"), selection);
    }
};

MORVANTIS_TEST(JobsTableBenchmark)
#include "jobs_table_benchmark.moc"
