/*
 * Runs the scheduled work repository against a test backend that records its requests, and checks
 * what is sent and how replies and errors come back. A test awaits a repository call, then looks
 * at the result, the exception or the last recorded request. Replies set with respond() and
 * records added with seed() have to be in place before the call that reads them. The expected UTC
 * texts hold only where local time is one hour ahead of UTC in January, as in Berlin.
 */
#include <QTest>

#include "api_repository/api_error.h"
#include "api_repository/record_parsing.h"
#include "scheduled_work_repository/api_scheduled_work_repository.h"
#include "support/repository_test_helpers.h"
#include "support/test_main.h"

namespace {

// A complete tracked time of eight hours without status or pauses. Tests seed it as it is or
// remove one field, so that a failure can be traced to that field alone.
Json workTrackedJson(const char *id, const char *email = "a@x.de")
{
    return Json{{"tracked_time_id", id},
                {"user_email", email},
                {"start_time", "2026-01-05T07:00:00.000Z"},
                {"end_time", "2026-01-05T15:00:00.000Z"}};
}

} // namespace

class ScheduledWorkRepositoryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test function, so no request or prepared reply carries over.
    // The environment comes first because the repository is built on its api().
    void init()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        m_env->signIn();
        m_repository = std::make_unique<ApiScheduledWorkRepository>(m_env->api());
    }

    // The repository goes before the environment whose api() it was given.
    void cleanup()
    {
        m_repository.reset();
        m_env.reset();
    }

    void queriesCarryRangeStatusesAndEncodedEmail()
    {
        // Without a range the query says "all=" with an empty value in place of "after" and
        // "before".
        await(m_repository->queryVacations(std::nullopt, std::nullopt, {VacationStatus::requested}));
        QCOMPARE(sentQuery(m_env->backend().requests().last()), QStringLiteral("all=&status=0"));

        // Several statuses repeat the key, one pair for each in the order given: pending is 1,
        // rejected is 3.
        await(m_repository->queryTrackedTimes(std::nullopt, std::nullopt,
                                              {TrackedTimeStatus::pending, TrackedTimeStatus::rejected}));
        QCOMPARE(sentQuery(m_env->backend().requests().last()), QStringLiteral("all=&status=1&status=3"));

        // Midnight on 5 January local time is 23:00 UTC on 4 January, which is what "after" must
        // carry.
        const QDateTime monday(QDate(2026, 1, 5), QTime(0, 0));
        await(m_repository->queryTrackedTimes(monday, std::nullopt, {}, QStringLiteral("a+b@x.de")));
        const BackendRequest tracked = m_env->backend().requests().last();
        QCOMPARE(tracked.queryValue(QStringLiteral("after")), QStringLiteral("2026-01-04T23:00:00.000Z"));
        QCOMPARE(tracked.queryValue(QStringLiteral("user_email")), QStringLiteral("a+b@x.de"));
        // queryValue() gives the decoded address, so the raw text is checked as well: a bare plus
        // sign in a query may be read as a space and has to travel as %2B.
        QVERIFY(sentQuery(tracked).contains(QStringLiteral("user_email=a%2Bb%40x.de")));

        m_env->backend().addUser(Json{{"email", "a+b@x.de"}, {"first_name", "A"}, {"last_name", "B"}},
                                 QStringLiteral("geheim123"));
        // Summary and overview take calendar days, which are sent unchanged and not shifted to UTC
        // as "after" is.
        await(m_repository->getTrackedTimeSummary(QDate(2026, 1, 1), QDate(2026, 1, 31), QStringLiteral("a+b@x.de")));
        QCOMPARE(sentQuery(m_env->backend().requests().last()),
                 QStringLiteral("from=2026-01-01&to=2026-01-31&user_email=a%2Bb%40x.de"));

        await(m_repository->getTrackedTimeOverview(QDate(2026, 1, 5), QDate(2026, 1, 11)));
        const BackendRequest overview = m_env->backend().requests().last();
        QCOMPARE(overview.path, QStringLiteral("/tracked-times/overview"));
        QCOMPARE(sentQuery(overview), QStringLiteral("from=2026-01-05&to=2026-01-11"));
    }

    // One bad record fails the whole call, so the caller does not get a shortened list that looks
    // complete.
    void oneUnreadableRecordFailsTheList()
    {
        Json broken = workTrackedJson("t2");
        broken.erase("start_time");
        m_env->backend().respond("GET", QStringLiteral("/tracked-times"),
                                 BackendResponse::json({{"entities", Json::array({workTrackedJson("t1"), broken})}}));
        QVERIFY(failureText<RecordParseError>(m_repository->queryTrackedTimes())
                    .startsWith(QStringLiteral("Failed to parse trackedTime data: ")));
        // Only vacation_type 4 makes this record unreadable; it has no status either, but that
        // alone is no error.
        m_env->backend().respond(
            "GET", QStringLiteral("/vacations"),
            BackendResponse::json({{"entities", Json::array({Json{{"user_email", "a@x.de"},
                                                                  {"start_time", "2026-01-05T00:00:00"},
                                                                  {"end_time", "2026-01-06T00:00:00"},
                                                                  {"vacation_type", 4}}})}}));
        QVERIFY(failureText<RecordParseError>(m_repository->queryVacations())
                    .startsWith(QStringLiteral("Failed to parse vacation data: ")));
    }

    // The reply has no count, so the repository reports the number of entities, here 1.
    void aListWithoutCountCountsItsEntities()
    {
        m_env->backend().respond(
            "GET", QStringLiteral("/scheduled-work"),
            BackendResponse::json({{"entities", Json::array({Json{{"scheduled_work_id", "s1"},
                                                                  {"user_email", "a@x.de"},
                                                                  {"start_time", "2026-01-05T07:00:00.000Z"},
                                                                  {"end_time", "2026-01-05T15:00:00.000Z"}}})}}));
        const auto [count, shifts] = await(m_repository->queryScheduledWork(
            QDateTime(QDate(2026, 1, 5), QTime(0, 0)), QDateTime(QDate(2026, 1, 11), QTime(23, 59))));
        QCOMPARE(count, 1);
        QCOMPARE(shifts.first().scheduledWorkId, QStringLiteral("s1"));
        const BackendRequest sent = m_env->backend().requests().last();
        QCOMPARE(sent.queryValue(QStringLiteral("after")), QStringLiteral("2026-01-04T23:00:00.000Z"));
        QCOMPARE(sent.queryValue(QStringLiteral("before")), QStringLiteral("2026-01-11T22:59:00.000Z"));
    }

    void writesReachTheirRecords()
    {
        m_env->backend().seed(QStringLiteral("tracked-times"), workTrackedJson("t1"));
        TrackedTime stored = await(m_repository->queryTrackedTimes()).second.first();
        // Moves the start one hour earlier, from 07:00 to 06:00 UTC, and keeps the end.
        TrackedTime changed = stored.copyWith(stored.startTime.addSecs(-3600));
        await(m_repository->updateTrackedTime(stored, changed));
        const BackendRequest put = m_env->backend().requests().last();
        QCOMPARE(put.path, QStringLiteral("/tracked-times/t1"));
        // The comparison is on text, so it fixes the order of the keys too. The id stands in the
        // path only, and the empty pause list is sent.
        QCOMPARE(jsonText(put.json()), QStringLiteral(R"({"start_time":"2026-01-05T06:00:00.000Z",)"
                                                      R"("end_time":"2026-01-05T15:00:00.000Z","pauses":[]})"));
        await(m_repository->reviewTrackedTime(stored, TrackedTimeStatus::verified));
        QCOMPARE(m_env->backend().requests().last().path, QStringLiteral("/tracked-times/t1/review"));
        QCOMPARE(jsonText(m_env->backend().requests().last().json()), QStringLiteral(R"({"status":2})"));
        await(m_repository->deleteTrackedTime(stored));
        QCOMPARE(m_env->backend().requests().last().method, QByteArray("DELETE"));

        m_env->backend().respond("GET", QStringLiteral("/time-tracking-settings"),
                                 BackendResponse::json({{"deduct_legal_breaks", true}}));
        QVERIFY(await(m_repository->getTimeTrackingSettings()).deductLegalBreaks);
        // A 409 has to surface as ConflictError. The vacation needs no more than its id, which
        // forms the path.
        m_env->backend().respond("PUT", QStringLiteral("/vacations/v1"),
                                 BackendResponse::error(409, QStringLiteral("x")));
        Vacation absence;
        absence.vacationId = QStringLiteral("v1");
        QVERIFY_THROWS_EXCEPTION(ConflictError, await(m_repository->updateVacation(absence, absence)));
    }

private:
    // Declared before the repository, so that it is destroyed after it even without cleanup().
    std::unique_ptr<ApiTestEnvironment> m_env;
    std::unique_ptr<ScheduledWorkRepository> m_repository;
};

MORVANTIS_GUILESS_TEST(ScheduledWorkRepositoryTest)
#include "scheduled_work_repository_test.moc"
