#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "api_repository/api_error.h"
#include "api_repository/record_parsing.h"
#include "core/logging/logger.h"
#include "fake_partner_repository.h"
#include "features/authentication/blocs/partner_bloc.h"
#include "support/run_until_idle.h"
#include "support/state_recorder.h"
#include "support/test_main.h"

using namespace authentication;

namespace {

PartnerConnection lexwareConnection()
{
    PartnerConnection connection;
    connection.configuration = lexwareOfficeConfiguration();
    connection.userId = QStringLiteral("u-17");
    connection.connectionId = QStringLiteral("c-4711");
    connection.accessExpires = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC).toLocalTime();
    connection.refreshExpires = QDateTime(QDate(2026, 9, 1), QTime(12, 0), Qt::UTC).toLocalTime();
    return connection;
}

} // namespace

class PartnerBlocTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_logDir.isValid());
        logger().setFilePath(m_logDir.filePath(QStringLiteral("log-%1.txt").arg(++m_logNumber)));
        m_repository = std::make_shared<FakePartnerRepository>();
        m_bloc = std::make_unique<PartnerBloc>(m_repository);
    }

    void cleanup()
    {
        m_repository->script.release();
        m_bloc.reset();
        m_repository.reset();
    }

    void initialStateKnowsLexwareOfficeOnly()
    {
        const PartnerState &state = m_bloc->state();
        QCOMPARE(state.status, PartnerStatus::loading);
        QCOMPARE(state.partnerConfigurations, QList<PartnerConfiguration>{lexwareOfficeConfiguration()});
        QCOMPARE(lexwareOfficeConfiguration().useCase, QStringLiteral("lexware-office"));
        QVERIFY(!state.isLexwareOfficeConnected());
    }

    void startLoadsAndEveryTopicMessageReloads()
    {
        m_repository->connections = {lexwareConnection()};
        StateRecorder recorder(*m_bloc);
        m_bloc->add(PartnerSubscribe{});
        m_bloc->add(LoadPartnerConnections{});
        QTRY_COMPARE(recorder.states.size(), 1);
        const PartnerState loaded =
            PartnerState{}.copyWith(PartnerStatus::success, std::nullopt, {{lexwareConnection()}});
        QCOMPARE(recorder.states.first(), loaded);
        QVERIFY(m_bloc->state().isLexwareOfficeConnected());
        QTRY_COMPARE(m_repository->script.calls,
                     (QStringList{QStringLiteral("connectedPartners"), QStringLiteral("listAllConnections")}));

        m_repository->publishConnection(lexwareConnection());
        m_repository->publishConnection(std::nullopt); // no record: nothing to load
        QTRY_COMPARE(recorder.states.size(), 3);
        const PartnerState reloading = loaded.copyWith(PartnerStatus::loading);
        QCOMPARE(recorder.states.mid(1),
                 (QList<PartnerState>{
                     reloading, reloading.copyWith(PartnerStatus::success, std::nullopt, {{lexwareConnection()}})}));
        QCOMPARE(recorder.states.last().previousPartnerConnections, QList<PartnerConnection>{lexwareConnection()});
        QCOMPARE(m_repository->script.calls.count(QStringLiteral("listAllConnections")), 2);
    }

    void failedLoadGivesItsMessage()
    {
        const UnknownError failure(500, QStringLiteral("Partnerdienst gestört"));
        m_repository->script.failWith(QStringLiteral("listAllConnections"), failure);
        m_bloc->add(LoadPartnerConnections{});
        QTRY_COMPARE(m_bloc->state().status, PartnerStatus::failure);
        QCOMPARE(m_bloc->state().message,
                 QStringLiteral("Partneranbindungen konnten nicht geladen werden ") + shownErrorText(failure));
        QVERIFY(logText().contains(QStringLiteral("[ERROR] Fehler beim Laden der Partner Anbindungen ")));
    }

    void theSwitchDisconnectsOrStartsTheSignIn_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("connected") << true
                                   << QStringList{QStringLiteral("removePartner lexware-office"),
                                                  QStringLiteral("listAllConnections")};
        QTest::newRow("not connected") << false
                                       << QStringList{QStringLiteral("cancelSubscription"),
                                                      QStringLiteral("startLoginFlow lexware-office"),
                                                      QStringLiteral("connectedPartners")};
    }
    void theSwitchDisconnectsOrStartsTheSignIn()
    {
        QFETCH(bool, connected);
        QFETCH(QStringList, calls);
        if (connected) {
            m_repository->connections = {lexwareConnection()};
            m_bloc->add(LoadPartnerConnections{});
            QTRY_VERIFY(m_bloc->state().isLexwareOfficeConnected());
            m_repository->script.calls.clear();
            m_repository->connections.clear();
        }

        m_bloc->add(AddRemovePartner{lexwareOfficeConfiguration()});
        QTRY_COMPARE(m_repository->script.calls, calls);
        runUntilIdle();
        QCOMPARE(m_bloc->state().status, connected ? PartnerStatus::success : PartnerStatus::loading);
        QCOMPARE(m_bloc->state().isLexwareOfficeConnected(), false);
    }

    void afterTheSignInTheFirstMessageSubscribesAgainAndLaterOnesOnlyLoad()
    {
        m_bloc->add(StartLogin{lexwareOfficeConfiguration()});
        QTRY_COMPARE(m_repository->script.calls.count(QStringLiteral("connectedPartners")), 1);
        runUntilIdle();
        QCOMPARE(m_bloc->state().status, PartnerStatus::loading); // until the backend reports the connection
        m_repository->script.calls.clear();
        m_repository->connections = {lexwareConnection()};

        m_repository->publishConnection(lexwareConnection());
        QTRY_COMPARE(m_bloc->state().status, PartnerStatus::success);
        QCOMPARE(m_repository->script.calls,
                 (QStringList{QStringLiteral("connectedPartners"), QStringLiteral("listAllConnections")}));
        QVERIFY(m_bloc->state().isLexwareOfficeConnected());

        m_repository->script.calls.clear();
        m_repository->publishConnection(lexwareConnection(), QStringLiteral("update"));
        m_repository->publishConnection(lexwareConnection(), QStringLiteral("update"));
        QTRY_COMPARE(m_repository->script.calls.size(), 2);
        runUntilIdle();
        QCOMPARE(m_repository->script.calls,
                 (QStringList{QStringLiteral("listAllConnections"), QStringLiteral("listAllConnections")}));
    }

    void removingWithoutAConnectionFailsAndSendsNothing()
    {
        m_bloc->add(RemovePartner{lexwareOfficeConfiguration()});
        QTRY_COMPARE(m_bloc->state().status, PartnerStatus::failure);
        QCOMPARE(m_bloc->state().message,
                 QStringLiteral(
                     "Partneranbindung konnte nicht getrennt werden Keine Anbindung an Lexware Office vorhanden"));
        QVERIFY(m_repository->script.calls.isEmpty());
        QVERIFY(logText().contains(QStringLiteral("[ERROR] Fehler beim Entfernen der Partner Anbindung ")));
    }

    void failedRemovalGivesItsMessage()
    {
        m_repository->connections = {lexwareConnection()};
        m_bloc->add(LoadPartnerConnections{});
        QTRY_VERIFY(m_bloc->state().isLexwareOfficeConnected());
        const ConflictError failure(QStringLiteral("Offene Synchronisation"));
        m_repository->script.failWith(QStringLiteral("removePartner"), failure);

        m_bloc->add(RemovePartner{lexwareOfficeConfiguration()});
        QTRY_COMPARE(m_bloc->state().status, PartnerStatus::failure);
        QCOMPARE(m_bloc->state().message,
                 QStringLiteral("Partneranbindung konnte nicht getrennt werden ") + shownErrorText(failure));
        QVERIFY(m_bloc->state().isLexwareOfficeConnected());
    }

    // An answer that cannot be read is logged with the reader's words and shown in German.
    void signInThatCannotStartGivesItsMessage()
    {
        const RecordParseError failure("Failed to parse partner connection data: key \"authorization_url\": missing");
        m_repository->script.failWith(QStringLiteral("startLoginFlow"), failure);
        m_bloc->add(StartLogin{lexwareOfficeConfiguration()});
        QTRY_COMPARE(m_bloc->state().status, PartnerStatus::failure);
        QCOMPARE(m_bloc->state().message, QStringLiteral("Partneranbindung konnte nicht hinzugefügt werden Die Antwort "
                                                         "des Servers konnte nicht gelesen werden"));
        QVERIFY(!m_repository->script.calls.contains(QStringLiteral("connectedPartners")));
        QVERIFY(logText().contains(QStringLiteral("[ERROR] Fehler beim Hinzufügen der Partner Anbindung Failed to "
                                                  "parse partner connection data: key \"authorization_url\"")));
    }

    void closingStopsFollowingTheTopic()
    {
        m_bloc->add(PartnerSubscribe{});
        QTRY_COMPARE(m_repository->script.calls, QStringList{QStringLiteral("connectedPartners")});
        m_bloc->close();
        QTRY_COMPARE(m_repository->script.calls.last(), QStringLiteral("cancelSubscription"));
        m_repository->publishConnection(lexwareConnection());
        runUntilIdle();
        QVERIFY(!m_repository->script.calls.contains(QStringLiteral("listAllConnections")));
    }

private:
    QString logText() const
    {
        logger().flush();
        QFile file(logger().filePath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir m_logDir;
    int m_logNumber = 0;
    std::shared_ptr<FakePartnerRepository> m_repository;
    std::unique_ptr<PartnerBloc> m_bloc;
};

MORVANTIS_GUILESS_TEST(PartnerBlocTest)
#include "partner_bloc_test.moc"
