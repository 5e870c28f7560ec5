// What decoding a page of 1,000 jobs costs beside parsing its JSON text alone: the ratio is the
// figure to watch (printed), not a pass mark. ctest runs each benchmark once to keep it working.

#include <limits>

#include <QTest>

#include "job_repository/entities/job_entity.h"
#include "job_repository/job_fixtures.h"
#include "support/test_main.h"
#include "support/thread_cpu_clock.h"

namespace {

Json decodingBenchmarkJob(int number)
{
    Json job = fixtures::fullJob();
    job["job_number"] = std::to_string(120000 + number);
    job["history"] = Json::array({fixtures::historyEntry("h1", "2026-03-01T08:00:00.000Z", "Auftrag angelegt"),
                                  fixtures::historyEntry("h2", "2026-03-01T09:00:00.000Z", "Status geändert"),
                                  fixtures::historyEntry("h3", "2026-03-02T15:30:00.000Z", "Kunde informiert")});
    return job;
}

// The fastest of `rounds` runs of each of two pieces of work, taken in turn, in this thread's CPU time in
// microseconds: on a machine shared with other work, wall time would measure that work too, and taking
// them in turn lets a busy spell slow both rather than one.
template <typename First, typename Second> std::pair<qint64, qint64> fastestRuns(int rounds, First first, Second second)
{
    qint64 bestFirst = std::numeric_limits<qint64>::max();
    qint64 bestSecond = std::numeric_limits<qint64>::max();
    for (int round = 0; round < rounds; ++round) {
        qint64 start = threadCpuMicroseconds();
        first();
        bestFirst = std::min(bestFirst, threadCpuMicroseconds() - start);
        start = threadCpuMicroseconds();
        second();
        bestSecond = std::min(bestSecond, threadCpuMicroseconds() - start);
    }
    return {bestFirst, bestSecond};
}

} // namespace

class JobDecodingBenchmark : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decodingAThousandJobsAgainstParsingThem()
    {
        Json jobs = Json::array();
        for (int i = 0; i < 1000; ++i)
            jobs.push_back(decodingBenchmarkJob(i));
        const std::string body = Json{{"entities", jobs}, {"count", 1000}}.dump();

        std::vector<JobEntity> decoded;
        const int rounds = 11;
        const auto [parse, decode] = fastestRuns(
            rounds,
            [&] {
                const Json page = Json::parse(body);
                QCOMPARE(page["entities"].size(), size_t(1000));
            },
            [&] {
                const Json page = Json::parse(body);
                decoded.clear();
                decoded.reserve(page["entities"].size());
                for (const Json &job : page["entities"])
                    decoded.push_back(JobEntity::fromJson(job));
            });
        QCOMPARE(int(decoded.size()), 1000);
        QCOMPARE(decoded.back().history.size(), qsizetype(3));
        qInfo().noquote() << QStringLiteral("parse %1 us, parse and decode %2 us, ratio %3")
                                 .arg(parse)
                                 .arg(decode)
                                 .arg(double(decode) / double(std::max<qint64>(parse, 1)), 0, 'f', 2);
    }
};

MORVANTIS_GUILESS_TEST(JobDecodingBenchmark)
#include "job_decoding_benchmark.moc"
