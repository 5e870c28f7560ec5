#include <QTest>

#include "features/cash_register_clients/blocs/add_cash_register_client_bloc.h"
#include "features/cash_register_clients/blocs/cash_register_client_bloc.h"
#include "features/pos/fake_till_repositories.h"
#include "support/run_until_idle.h"
#include "support/state_recorder.h"
#include "support/test_main.h"

using namespace cash_register_clients;

namespace {

class FakeTillListRepository : public FakeCashRegisterRepository {
public:
    explicit FakeTillListRepository(CallScript &script)
        : FakeCashRegisterRepository(script)
        , m_script(script)
    {
    }

    qint64 total = 0;
    QList<CashRegisterClient> created;
    QList<std::pair<CashRegisterClient, CashRegisterClient>> updated;

    QCoro::Task<std::pair<qint64, QList<CashRegisterClient>>> queryCashRegisterClients(QString search,
                                                                                       int offset) override
    {
        co_await m_script.step(QStringLiteral("queryCashRegisterClients %1 %2").arg(search).arg(offset));
        CashRegisterClient till;
        till.name = search.isEmpty() ? QStringLiteral("Kasse") : search;
        co_return std::pair<qint64, QList<CashRegisterClient>>{total, {till}};
    }
    QCoro::Task<CashRegisterClient> createCashRegisterClient(CashRegisterClient till) override
    {
        co_await m_script.step(QStringLiteral("createCashRegisterClient ") + till.name);
        created << till;
        till.cashRegisterId = QStringLiteral("kasse-neu");
        till.deviceIdentifier = QStringLiteral("geraet-1");
        co_return till;
    }
    QCoro::Task<CashRegisterClient> updateCashRegisterClient(CashRegisterClient stored,
                                                             CashRegisterClient changed) override
    {
        co_await m_script.step(QStringLiteral("updateCashRegisterClient ") + stored.cashRegisterId);
        updated << std::pair{stored, changed};
        co_return changed;
    }
    QCoro::Task<CashRegisterClient> deactivateCashRegisterClient(CashRegisterClient till) override
    {
        co_await m_script.step(QStringLiteral("deactivateCashRegisterClient ") + till.cashRegisterId);
        till.revokedAt = QDateTime(QDate(2025, 3, 5), QTime(9, 30), Qt::UTC);
        co_return till;
    }

private:
    CallScript &m_script;
};

Tss tillListTss()
{
    TssData tss;
    tss.tssId = QStringLiteral("tss-1");
    return Tss(tss);
}

CashRegisterClient tillListStored()
{
    CashRegisterClientData till;
    till.cashRegisterId = QStringLiteral("kasse-1");
    till.name = QStringLiteral("Tresen");
    till.tss = tillListTss();
    till.tssId = QStringLiteral("tss-1");
    till.printerAddress = QStringLiteral("10.0.0.5");
    till.printerPort = 9100;
    till.zvtAddress = QStringLiteral("10.0.0.9");
    till.zvtPort = 5577;
    return CashRegisterClient(till);
}

} // namespace

class CashRegisterClientBlocsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<CallScript> m_script;
    std::vector<std::unique_ptr<CallScript>> m_retired;
    std::shared_ptr<FakeTillListRepository> m_repository;

    int calls(const QString &prefix) const
    {
        int found = 0;
        for (const QString &call : std::as_const(m_script->calls))
            found += call.startsWith(prefix) ? 1 : 0;
        return found;
    }

private Q_SLOTS:
    void init()
    {
        m_script = std::make_unique<CallScript>();
        m_repository = std::make_shared<FakeTillListRepository>(*m_script);
    }
    void cleanup()
    {
        m_script->release();
        runUntilIdle();
        m_repository.reset();
        m_retired.push_back(std::move(m_script));
    }

    void pagingKeepsTheOffsetOnTheList_data()
    {
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("loaded");
        QTest::newRow("beyond the last page") << qint64(30) << 50 << 25;
        QTest::newRow("small offset beyond the count") << qint64(5) << 10 << 10;
        QTest::newRow("negative") << qint64(30) << -5 << 0;
    }
    void pagingKeepsTheOffsetOnTheList()
    {
        QFETCH(qint64, total);
        QFETCH(int, asked);
        QFETCH(int, loaded);
        m_repository->total = total;
        CashRegisterClientBloc bloc(m_repository);
        bloc.add(LoadCashRegisterClient{});
        QTRY_COMPARE(bloc.state().status, CashRegisterClientStatus::loaded);
        bloc.add(LoadCashRegisterClient{asked, std::nullopt});
        QTRY_COMPARE(calls(QStringLiteral("queryCashRegisterClients")), 2);
        QTRY_COMPARE(bloc.state().status, CashRegisterClientStatus::loaded);
        QCOMPARE(bloc.state().offset, loaded);
        QCOMPARE(m_script->calls.last(), QStringLiteral("queryCashRegisterClients  %1").arg(loaded));
    }

    void topicMessagesReloadTheShownPageWithItsSearch()
    {
        m_repository->total = 60;
        CashRegisterClientBloc bloc(m_repository);
        bloc.add(CashRegisterClientSubscribe{});
        bloc.add(LoadCashRegisterClient{0, QStringLiteral("Tresen")});
        QTRY_COMPARE(bloc.state().status, CashRegisterClientStatus::loaded);
        bloc.add(LoadCashRegisterClient{25, std::nullopt});
        QTRY_COMPARE(calls(QStringLiteral("queryCashRegisterClients Tresen 25")), 1);
        QTRY_COMPARE(bloc.state().status, CashRegisterClientStatus::loaded);
        m_repository->cashRegisterClient()->publish(TopicMessage{QStringLiteral("update"), {}});
        QTRY_COMPARE(calls(QStringLiteral("queryCashRegisterClients Tresen 25")), 2);
        // Back from the editor: first page, same search.
        bloc.add(LoadCashRegisterClient{});
        QTRY_COMPARE(calls(QStringLiteral("queryCashRegisterClients Tresen 0")), 2);
        QTRY_COMPARE(bloc.state().status, CashRegisterClientStatus::loaded);
        QCOMPARE(bloc.state().query, QStringLiteral("Tresen"));
    }

    void theNewestSearchWins()
    {
        CashRegisterClientBloc bloc(m_repository);
        m_script->stall(QStringLiteral("queryCashRegisterClients"));
        bloc.add(LoadCashRegisterClient{0, QStringLiteral("alt")});
        QTRY_COMPARE(m_script->waitingCount(), 1);
        m_script->resume(QStringLiteral("queryCashRegisterClients"));
        bloc.add(LoadCashRegisterClient{0, QStringLiteral("neu")});
        QTRY_COMPARE(bloc.state().status, CashRegisterClientStatus::loaded);
        m_script->release();
        runUntilIdle();
        QCOMPARE(bloc.state().data->first().name, QStringLiteral("neu"));
    }

    void aFailedLoadShowsItsText()
    {
        m_script->failWith(QStringLiteral("queryCashRegisterClients"), ForbiddenError(QStringLiteral("Keine Rechte")));
        CashRegisterClientBloc bloc(m_repository);
        bloc.add(LoadCashRegisterClient{});
        QTRY_COMPARE(bloc.state().status, CashRegisterClientStatus::error);
        QVERIFY(bloc.state().message->contains(QStringLiteral("Keine Rechte")));
    }

    void aReloadAfterAFailureKeepsItsTextUntilThePageArrives()
    {
        m_repository->total = 30;
        CashRegisterClientBloc bloc(m_repository);
        bloc.add(LoadCashRegisterClient{0, QStringLiteral("Tresen")});
        QTRY_COMPARE(bloc.state().status, CashRegisterClientStatus::loaded);
        m_script->failWith(QStringLiteral("queryCashRegisterClients"), ForbiddenError(QStringLiteral("Keine Rechte")));
        bloc.add(LoadCashRegisterClient{});
        QTRY_COMPARE(bloc.state().status, CashRegisterClientStatus::error);
        const std::optional<QString> failure = bloc.state().message;
        QVERIFY(failure);

        m_script->succeed(QStringLiteral("queryCashRegisterClients"));
        StateRecorder<CashRegisterClientBloc> recorder(bloc);
        bloc.add(LoadCashRegisterClient{});
        QTRY_COMPARE(bloc.state().status, CashRegisterClientStatus::loaded);

        // While the page loads the tills go but the failure's text and the search stay; the page clears
        // the text.
        QCOMPARE(recorder.states.size(), 2);
        const CashRegisterClientState &loading = recorder.states.first();
        QCOMPARE(loading.status, CashRegisterClientStatus::loading);
        QVERIFY(!loading.data);
        QCOMPARE(loading.message, failure);
        QCOMPARE(loading.query, QStringLiteral("Tresen"));
        const CashRegisterClientState &loaded = recorder.states.last();
        QCOMPARE(loaded.message, std::nullopt);
        QCOMPARE(loaded.query, QStringLiteral("Tresen"));
        QCOMPARE(loaded.totalDocumentCount, std::optional<qint64>(30));
        QCOMPARE(loaded.data->size(), 1);
        QCOMPARE(m_script->calls.last(), QStringLiteral("queryCashRegisterClients Tresen 0"));
    }

    void changeDataFollowsTheNotGivenRules()
    {
        AddCashRegisterClientBloc bloc(tillListStored(), m_repository);
        bloc.add(till_admin::ChangeData{std::nullopt, QStringLiteral("10.0.0.7"), 631, std::nullopt, std::nullopt});
        QCOMPARE(bloc.state().tss, std::optional<Tss>(tillListTss()));
        QCOMPARE(bloc.state().printerAddress, QStringLiteral("10.0.0.7"));
        QCOMPARE(bloc.state().printerPort, 631);
        QCOMPARE(bloc.state().zvtAddress, QStringLiteral("10.0.0.9"));
        bloc.add(till_admin::ChangeData{std::nullopt, std::nullopt, std::nullopt, std::optional<QString>(QString()),
                                        std::nullopt});
        QCOMPARE(bloc.state().zvtAddress, QStringLiteral("10.0.0.9"));
        bloc.add(till_admin::ChangeData{std::optional<Tss>(), std::nullopt, std::nullopt, std::optional<QString>(),
                                        std::optional<int>()});
        QVERIFY(!bloc.state().tss);
        QVERIFY(!bloc.state().zvtAddress);
        QVERIFY(!bloc.state().zvtPort);
        QCOMPARE(bloc.state().printerAddress, QStringLiteral("10.0.0.7"));
        QCOMPARE(bloc.state().status, AddCashRegisterClientStatus::initial);
    }

    void creatingATill_data()
    {
        QTest::addColumn<bool>("tss");
        QTest::addColumn<bool>("printer");
        QTest::addColumn<QString>("message");
        QTest::newRow("complete") << true << true << "";
        QTest::newRow("without TSE") << false << true << "Es muss eine TSE ausgewählt sein.";
        QTest::newRow("without printer") << true << false << "Es muss ein Drucker ausgewählt sein.";
    }
    void creatingATill()
    {
        QFETCH(bool, tss);
        QFETCH(bool, printer);
        QFETCH(QString, message);
        const QDateTime now(QDate(2025, 3, 1), QTime(8, 0));
        AddCashRegisterClientBloc bloc(std::nullopt, m_repository, [now] { return now; });
        till_admin::ChangeData choice;
        if (tss)
            choice.tss = std::optional<Tss>(tillListTss());
        if (printer) {
            choice.printerAddress = QStringLiteral("10.0.0.5");
            choice.printerPort = 9100;
        }
        bloc.add(choice);
        bloc.add(AddCashRegisterClient{QStringLiteral("Tresen")});
        bloc.add(AddCashRegisterClient{QStringLiteral("Tresen")}); // a double click
        QTRY_VERIFY(bloc.state().status != AddCashRegisterClientStatus::loading);
        runUntilIdle();
        if (!message.isEmpty()) {
            QCOMPARE(bloc.state().status, AddCashRegisterClientStatus::error);
            QCOMPARE(bloc.state().message, message);
            QCOMPARE(calls(QStringLiteral("createCashRegisterClient")), 0);
            QVERIFY(!bloc.state().cashRegisterClient);
            return;
        }
        QCOMPARE(bloc.state().status, AddCashRegisterClientStatus::saved);
        QCOMPARE(calls(QStringLiteral("createCashRegisterClient")), 1);
        const CashRegisterClient &sent = m_repository->created.first();
        QCOMPARE(sent.tssId, QStringLiteral("tss-1"));
        QCOMPARE(sent.printerPort, 9100);
        QVERIFY(!sent.zvtAddress);
        QCOMPARE(sent.createdAt, now);
        QCOMPARE(bloc.state().cashRegisterClient->cashRegisterId, QStringLiteral("kasse-neu"));
    }

    void removingTheTerminalReachesTheSavedTill()
    {
        AddCashRegisterClientBloc bloc(tillListStored(), m_repository);
        bloc.add(till_admin::ChangeData{std::nullopt, std::nullopt, std::nullopt, std::optional<QString>(),
                                        std::optional<int>()});
        CashRegisterClient::Changes changes;
        changes.zvtAddress = bloc.state().zvtAddress;
        changes.zvtPort = bloc.state().zvtPort;
        bloc.add(EditCashRegisterClient{bloc.state().cashRegisterClient->copyWith(changes)});
        QTRY_COMPARE(bloc.state().status, AddCashRegisterClientStatus::saved);
        QCOMPARE(m_repository->updated.size(), 1);
        QCOMPARE(m_repository->updated.first().first.zvtAddress, QStringLiteral("10.0.0.9"));
        QVERIFY(!m_repository->updated.first().second.zvtAddress);
    }

    void aFailedSaveKeepsTheTill()
    {
        m_script->failWith(QStringLiteral("updateCashRegisterClient"), BadRequestError(QStringLiteral("Name fehlt")));
        AddCashRegisterClientBloc bloc(tillListStored(), m_repository);
        CashRegisterClient::Changes changes;
        changes.name = QString();
        bloc.add(EditCashRegisterClient{bloc.state().cashRegisterClient->copyWith(changes)});
        QTRY_COMPARE(bloc.state().status, AddCashRegisterClientStatus::error);
        QVERIFY(bloc.state().message->contains(QStringLiteral("Name fehlt")));
        QCOMPARE(bloc.state().cashRegisterClient, std::optional<CashRegisterClient>(tillListStored()));
    }

    void aDeactivatedTillIsFinal()
    {
        AddCashRegisterClientBloc bloc(tillListStored(), m_repository);
        bloc.add(DeactivateCashRegisterClient{});
        QTRY_COMPARE(bloc.state().status, AddCashRegisterClientStatus::saved);
        QVERIFY(bloc.state().cashRegisterClient->revokedAt);
        bloc.add(DeactivateCashRegisterClient{});
        bloc.add(EditCashRegisterClient{tillListStored()});
        runUntilIdle();
        QCOMPARE(calls(QStringLiteral("deactivateCashRegisterClient")), 1);
        QCOMPARE(calls(QStringLiteral("updateCashRegisterClient")), 0);
    }
};

MORVANTIS_GUILESS_TEST(CashRegisterClientBlocsTest)
#include "cash_register_client_blocs_test.moc"
