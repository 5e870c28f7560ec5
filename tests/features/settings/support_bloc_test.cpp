// The support page's holder against the test backend: its states, the chosen category, a refused
// ticket.

#include <QTest>

#include "features/settings/blocs/support_bloc.h"
#include "support/api_test_environment.h"
#include "support/repository_test_helpers.h"
#include "support/state_recorder.h"
#include "support/test_main.h"

using namespace settings;

// Drives the support holder with events through add, then checks the state it ends in and the
// multipart ticket that reached the test backend. Each test gets a fresh signed-in environment and
// a holder built on its api with a fixed address. Changes that need no answer are compared
// straight after add, while a sent ticket is awaited with QTRY_COMPARE. The holder is closed and
// dropped before the environment whose api it uses.
class SupportBlocTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ApiTestEnvironment> m_env;
    std::unique_ptr<SupportBloc> m_bloc;

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        m_env->signIn();
        m_bloc = std::make_unique<SupportBloc>(m_env->api(), QStringLiteral("lena@example.de"));
    }

    void cleanup()
    {
        m_bloc->close();
        m_bloc.reset();
        m_env.reset();
    }

    void itStartsWithTheUsersAddressAndAGeneralRequest()
    {
        QCOMPARE(m_bloc->state(), (SupportState{SupportStatus::initial, SupportCategory::generalRequest,
                                                QStringLiteral("lena@example.de"), std::nullopt}));
        m_bloc->add(SupportInitialized{});
        QCOMPARE(m_bloc->state().status, SupportStatus::loaded);
    }

    void aTicketGoesOutWithTheChosenCategory()
    {
        m_bloc->add(ChangeCategory{SupportCategory::aboRequest});
        // Attached after the category change, so the first recorded state belongs to the ticket.
        // The wait below could miss the short loading state; the recorder keeps it.
        StateRecorder<SupportBloc> recorder(*m_bloc);
        m_bloc->add(SendSupportRequest{QStringLiteral("Rechnung"), QStringLiteral("chef@example.de"),
                                       QStringLiteral("Abo verlängert sich nicht")});
        QTRY_COMPARE(m_bloc->state().status, SupportStatus::send);
        QCOMPARE(recorder.states.first().status, SupportStatus::loading);
        const QList<MultipartPart> parts =
            onlyRequest(m_env->backend(), "POST", QStringLiteral("/support")).multipartParts();
        // Parts are read by position: part 0 is the chosen category as German text, part 2 the
        // address from the event, which must win over the one the holder was built with.
        QCOMPARE(QString::fromUtf8(parts[0].data), QStringLiteral("Probleme mit einem Abonnement"));
        QCOMPARE(QString::fromUtf8(parts[2].data), QStringLiteral("chef@example.de"));
    }

    void aRefusedTicketKeepsItsErrorText()
    {
        m_env->backend().respond("POST", QStringLiteral("/support"),
                                 BackendResponse::error(413, QStringLiteral("zu groß")));
        m_bloc->add(SendSupportRequest{QStringLiteral("a"), QStringLiteral("b@c.de"), QStringLiteral("d")});
        QTRY_COMPARE(m_bloc->state().status, SupportStatus::error);
        QCOMPARE(m_bloc->state().message,
                 std::optional<QString>(QStringLiteral("Der Server meldet einen Fehler (Status 413): zu groß")));
        QVERIFY(m_env->logText().contains(QStringLiteral("[ERROR] Error sending support Mail UnknownError")));
        // The new state made for the category must carry the old message along, compared without
        // waiting.
        m_bloc->add(ChangeCategory{SupportCategory::other});
        QCOMPARE(m_bloc->state().message,
                 std::optional<QString>(QStringLiteral("Der Server meldet einen Fehler (Status 413): zu groß")));
    }
};

MORVANTIS_GUILESS_TEST(SupportBlocTest)
#include "support_bloc_test.moc"
