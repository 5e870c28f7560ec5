// The outside workshop's job holder: the job shows only with the right PIN, which travels in the body;
// saving sends the status and the workshop's own entries; the history it edits stays newest first, keeps
// dates on edits and ignores indexes it does not hold.

#include <QTest>

#include "features/outside_workshop/blocs/outside_workshop_bloc.h"
#include "features/outside_workshop/workshop_test_records.h"
#include "job_repository/external_job_repository.h"
#include "support/api_test_environment.h"
#include "support/state_recorder.h"
#include "support/test_main.h"

using namespace outside_workshop;

using namespace outside_workshop;

class OutsideWorkshopBlocTest : public QObject {
    Q_OBJECT

    QDateTime m_now;
    std::unique_ptr<ApiTestEnvironment> m_env;
    std::shared_ptr<ExternalJobRepository> m_repository;

    std::unique_ptr<OutsideWorkshopBloc> makeBloc()
    {
        return std::make_unique<OutsideWorkshopBloc>(QStringLiteral("7"), m_repository, [this] { return m_now; });
    }

    static QStringList messages(const OutsideWorkshopState &state)
    {
        QStringList texts;
        for (const JobHistory &entry : state.jobHistory.value_or(QList<JobHistory>()))
            texts << entry.creator + u':' + entry.message;
        return texts;
    }

private Q_SLOTS:
    void init()
    {
        m_now = QDateTime(QDate(2026, 12, 15), QTime(9, 0));
        m_env = std::make_unique<ApiTestEnvironment>();
        seedWorkshopTestData(m_env->backend());
        m_repository = std::make_shared<ApiExternalJobRepository>(m_env->api());
    }
    void cleanup()
    {
        m_repository.reset();
        m_env.reset();
    }

    void theJobShowsOnlyWithTheRightPin_data()
    {
        QTest::addColumn<QString>("job");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("right PIN") << "W-1"
                                   << "482913" << QString();
        QTest::newRow("leading zero") << "W-1"
                                      << "0482913" << QString();
        QTest::newRow("wrong PIN") << "W-1"
                                   << "482914" << OutsideWorkshopBloc::wrongPinMessage;
        QTest::newRow("empty PIN") << "W-1"
                                   << "" << OutsideWorkshopBloc::wrongPinMessage;
        QTest::newRow("unknown job") << "W-9"
                                     << "482913" << OutsideWorkshopBloc::wrongPinMessage;
        QTest::newRow("access switched off") << "W-2"
                                             << "482913" << OutsideWorkshopBloc::accessClosedMessage;
    }
    void theJobShowsOnlyWithTheRightPin()
    {
        QFETCH(QString, job);
        QFETCH(QString, pin);
        QFETCH(QString, refusal);
        auto bloc = makeBloc();
        QCOMPARE(bloc->state().store, QStringLiteral("7"));
        bloc->add(LoadOutsideWorkshopJob{job, pin});
        QCOMPARE(bloc->state().status, OutsideWorkshopStatus::loading);
        QTRY_VERIFY(bloc->state().status != OutsideWorkshopStatus::loading);
        const QList<BackendRequest> sent =
            m_env->backend().requests("POST", QStringLiteral("/jobs/public/external/7/") + job);
        QCOMPARE(sent.size(), 1);
        // No staff token, and the PIN only in the body.
        QVERIFY(sent.first().header("authorization").isEmpty());
        QVERIFY(!sent.first().fullPath.contains(QStringLiteral("4829")));
        QVERIFY(sent.first().json()["pin"] == pin.toStdString());
        if (refusal.isEmpty()) {
            QCOMPARE(bloc->state().status, OutsideWorkshopStatus::loaded);
            QCOMPARE(bloc->state().job->jobNumber, QStringLiteral("W-1"));
            QCOMPARE(bloc->state().selectedStatus->name, QStringLiteral("In Reparatur"));
            QCOMPARE(bloc->state().statuses.size(), 2);
            // Of the history only the workshop's own entry.
            QCOMPARE(messages(bloc->state()), QStringList{u"Jana:Gerät eingegangen"_qs});
        } else {
            QCOMPARE(bloc->state().status, OutsideWorkshopStatus::error);
            QCOMPARE(bloc->state().message, refusal);
            QVERIFY(bloc->state().backToSignIn);
            QVERIFY(!bloc->state().job);
        }
        QVERIFY(!m_env->logText().contains(QStringLiteral("482913")));
    }

    void savingSendsTheStatusAndTheWorkshopsEntries()
    {
        auto bloc = makeBloc();
        bloc->add(LoadOutsideWorkshopJob{QStringLiteral("W-1"), QStringLiteral("482913")});
        QTRY_COMPARE(bloc->state().status, OutsideWorkshopStatus::loaded);
        bloc->add(ChangeStatus{bloc->state().statuses.at(1)});
        bloc->add(AddHistoryEntry{QStringLiteral("Jana"), QStringLiteral("Display getauscht")});
        bloc->add(EditHistoryEntry{1, QStringLiteral("Jana"), QStringLiteral("Gerät eingegangen, Rahmen verbogen")});
        bloc->add(SaveOutsideWorkshopJob{});
        QTRY_COMPARE(bloc->state().status, OutsideWorkshopStatus::saved);

        const Json stored = *m_env->backend().record(QStringLiteral("jobs"), QStringLiteral("W-1"));
        QVERIFY(stored["status"]["status_index"] == 4);
        QStringList history;
        for (const Json &entry : stored["history"])
            history << QString::fromStdString(entry["message"].get<std::string>()) +
                           (entry["external"].get<bool>() ? u" (extern)"_qs : QString()) +
                           (entry["public"].get<bool>() ? u" (öffentlich)"_qs : QString());
        QCOMPARE(history, (QStringList{u"Versendet (öffentlich)"_qs, u"Display getauscht (extern)"_qs,
                                       u"Gerät eingegangen, Rahmen verbogen (extern)"_qs}));
        QCOMPARE(messages(bloc->state()),
                 (QStringList{u"Jana:Display getauscht"_qs, u"Jana:Gerät eingegangen, Rahmen verbogen"_qs}));
        QVERIFY(!bloc->state().jobHistory->first().jobHistoryId.isEmpty());

        // A failed save keeps the page and its edits, and says so.
        m_env->backend().respond("PUT", QStringLiteral("/jobs/public/external/7/W-1"),
                                 BackendResponse::error(500, QStringLiteral("Datenbank nicht erreichbar")));
        bloc->add(RemoveHistoryEntry{0});
        bloc->add(SaveOutsideWorkshopJob{});
        QTRY_COMPARE(bloc->state().status, OutsideWorkshopStatus::error);
        QVERIFY(!bloc->state().backToSignIn);
        QVERIFY(bloc->state().message->startsWith(QStringLiteral("Die Änderungen konnten nicht gespeichert werden (")));
        QCOMPARE(bloc->state().jobHistory->size(), 1);
    }

    void historyEntriesAreTheWorkshopsAndNewestFirst()
    {
        auto bloc = makeBloc();
        bloc->add(AddHistoryEntry{QStringLiteral("Werkstatt"), QStringLiteral("Eingang")});
        m_now = m_now.addSecs(3600);
        bloc->add(AddHistoryEntry{QStringLiteral("Werkstatt"), QStringLiteral("Display getauscht")});
        QCOMPARE(messages(bloc->state()), (QStringList{u"Werkstatt:Display getauscht"_qs, u"Werkstatt:Eingang"_qs}));
        const JobHistory &entry = bloc->state().jobHistory->first();
        QVERIFY(entry.external);
        QVERIFY(!entry.isPublic);
        QVERIFY(!entry.autogenerated);
        QVERIFY(entry.jobHistoryId.isEmpty());
        QCOMPARE(entry.date, m_now);

        // An edit keeps the entry's date and place.
        bloc->add(EditHistoryEntry{1, QStringLiteral("Technik"), QStringLiteral("Gerät erhalten")});
        QCOMPARE(messages(bloc->state()),
                 (QStringList{u"Werkstatt:Display getauscht"_qs, u"Technik:Gerät erhalten"_qs}));
        QCOMPARE(bloc->state().jobHistory->at(1).date, m_now.addSecs(-3600));

        bloc->add(RemoveHistoryEntry{0});
        QCOMPARE(messages(bloc->state()), QStringList{u"Technik:Gerät erhalten"_qs});
    }

    void indexesOutsideTheHistoryChangeNothing_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("negative") << -1;
        QTest::newRow("one past the end") << 1;
    }
    void indexesOutsideTheHistoryChangeNothing()
    {
        QFETCH(int, index);
        auto bloc = makeBloc();
        bloc->add(AddHistoryEntry{QStringLiteral("Werkstatt"), QStringLiteral("Eingang")});
        StateRecorder recorder(*bloc);
        bloc->add(EditHistoryEntry{index, QStringLiteral("X"), QStringLiteral("Y")});
        bloc->add(RemoveHistoryEntry{index});
        QVERIFY(recorder.states.isEmpty());
        QCOMPARE(messages(bloc->state()), QStringList{u"Werkstatt:Eingang"_qs});
    }
};

MORVANTIS_TEST(OutsideWorkshopBlocTest)
#include "outside_workshop_bloc_test.moc"
