// The AI assistants page against the test backend: reading the MCP server's answers, the holder's
// loads and disconnects, and what the page shows and asks.

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include "components/container_icon_button.h"
#include "components/flush_bar.h"
#include "features/settings/ai_assistants/blocs/ai_assistants_bloc.h"
#include "features/settings/ai_assistants/blocs/mcp_connection_repository.h"
#include "features/settings/ai_assistants/screens/ai_assistants_screen.h"
#include "support/api_test_environment.h"
#include "support/run_until_idle.h"
#include "support/scripted_dialog_service.h"
#include "support/started_requests.h"
#include "support/state_recorder.h"
#include "support/test_main.h"

using namespace settings;

namespace {

Json aiConnection(const char *id, Json clientName, Json createdAt)
{
    return {{"connection_id", id},
            {"client_name", std::move(clientName)},
            {"user_email", "anna@example.de"},
            {"user_name", nullptr},
            {"scopes", Json::array({"read", "admin", "export"})},
            {"created_at", std::move(createdAt)},
            {"last_used_at", nullptr}};
}

QStringList aiNotices(QWidget &page)
{
    QStringList texts;
    for (FlushBar *bar : page.window()->findChildren<FlushBar *>())
        texts << bar->title() + QStringLiteral(": ") + bar->message();
    return texts;
}

QStringList aiTexts(QWidget &page, const QString &name)
{
    QStringList texts;
    for (QLabel *label : page.findChildren<QLabel *>(name))
        texts << label->text();
    return texts;
}

} // namespace

class AiAssistantsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ApiTestEnvironment> m_env;
    std::shared_ptr<ScriptedDialogService> m_dialogs;
    std::unique_ptr<AiAssistantsBloc> m_bloc;

    TestBackend &backend() { return m_env->backend(); }

    std::unique_ptr<AiAssistantsScreen> openPage(bool admin)
    {
        auto page = std::make_unique<AiAssistantsScreen>(*m_bloc, admin, m_dialogs);
        page->resize(1000, 800);
        page->show();
        m_bloc->load();
        [&] {
            QTRY_COMPARE(m_bloc->state().status, AiAssistantsStatus::loaded);
        }();
        return page;
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        m_env->signIn();
        m_dialogs = std::make_shared<ScriptedDialogService>();
        m_bloc = std::make_unique<AiAssistantsBloc>(std::make_shared<McpConnectionRepository>(m_env->api()));
    }
    void cleanup()
    {
        m_bloc->close();
        m_bloc.reset();
        m_env.reset();
    }

    void aLoadReadsTheServerAndSortsNewestFirst()
    {
        backend().seedMany(QStringLiteral("mcp-connections"),
                           {aiConnection("old", "Claude", "2026-01-05T06:09:00.000Z"),
                            aiConnection("undated", "   ", nullptr),
                            aiConnection("new", "ChatGPT", "2026-03-05T06:09:00.000Z"),
                            aiConnection("broken-date", "Gemini", "gestern")});
        StateRecorder<AiAssistantsBloc> recorder(*m_bloc);
        m_bloc->load();
        QTRY_COMPARE(m_bloc->state().status, AiAssistantsStatus::loaded);
        QCOMPARE(recorder.states.first().status, AiAssistantsStatus::loading);
        const AiAssistantsState &state = m_bloc->state();
        QStringList order;
        for (const McpConnection &connection : state.connections)
            order << connection.connectionId;
        QCOMPARE(order, (QStringList{QStringLiteral("new"), QStringLiteral("old"), QStringLiteral("undated"),
                                     QStringLiteral("broken-date")}));
        QCOMPARE(state.connections[2].clientName, QStringLiteral("KI-Assistent"));
        QCOMPARE(state.info->mcpUrl, backend().origin() + QStringLiteral("/mcp"));
        // A null label and a label of blanks give way to the built-in ones.
        QCOMPARE(state.info->scopes[1].label, QStringLiteral("Daten anlegen und ändern"));
        QCOMPARE(state.info->scopes[3].label, QStringLiteral("Verwaltung (nur Administratoren)"));
    }

    void unreadableAnswersFailTheLoad_data()
    {
        QTest::addColumn<Json>("info");
        QTest::addColumn<Json>("connection");
        QTest::addColumn<QString>("message");
        const Json goodInfo{{"mcp_url", "https://mcp.example/mcp"}, {"scopes", nullptr}};
        QTest::newRow("scopes not a list")
            << Json{{"mcp_url", "x"}, {"scopes", "read"}} << aiConnection("a", "Claude", nullptr)
            << QStringLiteral("key \"scopes\": not a list");
        QTest::newRow("label not a text")
            << Json{{"scopes", Json::array({{{"scope", "read"}, {"label", 3}}})}}
            << aiConnection("a", "Claude", nullptr) << QStringLiteral("key \"label\": not a text");
        Json numberMail = aiConnection("a", "Claude", nullptr);
        numberMail["user_email"] = 5;
        QTest::newRow("e-mail not a text")
            << goodInfo << numberMail << QStringLiteral("key \"user_email\": not a text");
        QTest::newRow("empty info") << Json::object() << aiConnection("a", "Claude", nullptr)
                                    << QStringLiteral("Expected a single entity response, but got an empty or invalid "
                                                      "response");
    }
    void unreadableAnswersFailTheLoad()
    {
        QFETCH(Json, info);
        QFETCH(Json, connection);
        QFETCH(QString, message);
        backend().route("GET", QStringLiteral("/mcp-connections/info"),
                        [info](const BackendRequest &) { return BackendResponse::json(info); });
        backend().seed(QStringLiteral("mcp-connections"), connection);
        m_bloc->load();
        QTRY_COMPARE(m_bloc->state().status, AiAssistantsStatus::error);
        QCOMPARE(m_bloc->state().message, message);
        QVERIFY(!m_bloc->state().info);
    }

    void aDisconnectEncodesTheIdAndNamesTheAssistant()
    {
        backend().seed(QStringLiteral("mcp-connections"), aiConnection("a/b c", "Claude", nullptr));
        auto page = openPage(true);
        m_dialogs->deleteAnswers.enqueue(true);
        page->findChild<ContainerIconButton *>(QStringLiteral("disconnectButton"))->click();
        QTRY_COMPARE(m_bloc->state().status, AiAssistantsStatus::disconnected);
        const DeleteDialogRequest &asked = m_dialogs->deleteRequests.first();
        QCOMPARE(asked.noun, QStringLiteral("KI-Assistent"));
        QCOMPARE(asked.deleteReplacement, QStringLiteral("trennen"));
        QCOMPARE(asked.customMessage, QStringLiteral("Claude verliert sofort den Zugriff auf Morvantis."));
        const QList<BackendRequest> deletes = backend().requests("DELETE", QStringLiteral("/mcp-connections/a/b c"));
        QCOMPARE(deletes.size(), 1);
        // One encoded segment: the slash did not split the id.
        QCOMPARE(deletes.first().segments, (QStringList{QStringLiteral("mcp-connections"), QStringLiteral("a/b c")}));
        QCOMPARE(McpConnectionRepository::connectionPath(QStringLiteral("a/b c")),
                 QStringLiteral("/mcp-connections/a%2Fb%20c"));
        QTRY_VERIFY(
            aiNotices(*page).contains(QStringLiteral("Getrennt: Claude hat keinen Zugriff mehr auf Morvantis.")));
        QCOMPARE(aiTexts(*page, QStringLiteral("noConnectionsLabel")),
                 QStringList{QStringLiteral("Noch kein KI-Assistent verbunden.")});
    }

    void aConnectionTheBackendNoLongerKnowsReloadsWithoutANotice()
    {
        backend().seed(QStringLiteral("mcp-connections"), aiConnection("gone", "", nullptr));
        auto page = openPage(false);
        backend().respond("DELETE", QStringLiteral("/mcp-connections/gone"),
                          BackendResponse::error(404, QStringLiteral("not found")));
        StateRecorder<AiAssistantsBloc> recorder(*m_bloc);
        m_dialogs->deleteAnswers.enqueue(true);
        page->findChild<ContainerIconButton *>(QStringLiteral("disconnectButton"))->click();
        QTRY_COMPARE(recorder.states.size(), 3);
        QCOMPARE(recorder.states[0].status, AiAssistantsStatus::loading);
        QCOMPARE(recorder.states[1].status, AiAssistantsStatus::loading);
        QCOMPARE(recorder.states[2].status, AiAssistantsStatus::loaded);
        QCOMPARE(m_dialogs->deleteRequests.first().customMessage,
                 QStringLiteral("KI-Assistent verliert sofort den Zugriff auf Morvantis."));
        QCOMPARE(backend().requestCount("GET", QStringLiteral("/mcp-connections/info")), 2);
        QVERIFY(aiNotices(*page).isEmpty());
    }

    void cancellingTheConfirmationKeepsTheConnection()
    {
        backend().seed(QStringLiteral("mcp-connections"), aiConnection("keep", "Claude", nullptr));
        auto page = openPage(true);
        page->findChild<ContainerIconButton *>(QStringLiteral("disconnectButton"))->click();
        QTRY_COMPARE(m_dialogs->deleteRequests.size(), 1);
        runUntilIdle();
        QCOMPARE(startedRequests(*m_env, QStringLiteral("delete"), QStringLiteral("/mcp-connections/keep")), 0);
        QCOMPARE(backend().requestCount("DELETE", QStringLiteral("/mcp-connections/keep")), 0);
    }

    void aFailedFirstLoadShowsTheTextAndALaterOneTheFlushBar()
    {
        backend().respond("GET", QStringLiteral("/mcp-connections"),
                          BackendResponse::error(500, QStringLiteral("kaputt")), 1);
        AiAssistantsScreen page(*m_bloc, true, m_dialogs);
        page.resize(1000, 800);
        page.show();
        m_bloc->load();
        QTRY_COMPARE(m_bloc->state().status, AiAssistantsStatus::error);
        QTRY_COMPARE(aiTexts(page, QStringLiteral("loadErrorLabel")),
                     QStringList{QStringLiteral("Die KI-Assistenten konnten nicht geladen werden (kaputt).")});
        QVERIFY(aiNotices(page).isEmpty());
        page.findChild<ContainerIconButton *>(QStringLiteral("retryButton"))->click();
        QTRY_COMPARE(m_bloc->state().status, AiAssistantsStatus::loaded);

        backend().respond("GET", QStringLiteral("/mcp-connections/info"), BackendResponse::error(503, QString()), 2);
        for (int i = 0; i < 2; ++i) {
            page.findChild<QToolButton *>(QStringLiteral("refreshButton"))->click();
            QTRY_COMPARE(m_bloc->state().status, AiAssistantsStatus::error);
            QTRY_COMPARE(aiNotices(page).size(), i + 1);
        }
        // The last info stays on screen; an empty backend text shows the general one.
        QVERIFY(m_bloc->state().info);
        QCOMPARE(aiNotices(page).last(), QStringLiteral("Fehler: Ein unbekannter Fehler ist aufgetreten"));
    }

    void cardsShowOwnersToAdministratorsOnly_data()
    {
        QTest::addColumn<bool>("admin");
        QTest::newRow("administrator") << true;
        QTest::newRow("worker") << false;
    }
    void cardsShowOwnersToAdministratorsOnly()
    {
        QFETCH(bool, admin);
        Json named = aiConnection("n", "Claude", "2026-03-05T06:09:00.000Z");
        named["user_name"] = "  ";
        named["last_used_at"] = "2026-03-06T17:30:00.000Z";
        Json nobody = aiConnection("x", "ChatGPT", nullptr);
        nobody["user_email"] = nullptr;
        backend().seedMany(QStringLiteral("mcp-connections"), {named, nobody});
        auto page = openPage(admin);
        QCOMPARE(aiTexts(*page, QStringLiteral("ownerLabel")),
                 admin ? QStringList{QStringLiteral("anna@example.de")} : QStringList{});
        QCOMPARE(page->findChild<QLabel *>(QStringLiteral("adminNoteLabel")) != nullptr, admin);
        const QDateTime created = QDateTime::fromString(QStringLiteral("2026-03-05T06:09:00.000Z"), Qt::ISODateWithMs);
        QCOMPARE(aiTexts(*page, QStringLiteral("createdLabel")),
                 QStringList{QStringLiteral("Verbunden am ") +
                             created.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"))});
        QCOMPARE(aiTexts(*page, QStringLiteral("lastUsedLabel")).last(), QStringLiteral("Noch nicht genutzt"));
        // Labels from the info, then the built-in ones, then the key itself.
        QCOMPARE(aiTexts(*page, QStringLiteral("scopeChip")).mid(0, 3),
                 (QStringList{QStringLiteral("Daten lesen"), QStringLiteral("Verwaltung (nur Administratoren)"),
                              QStringLiteral("export")}));
    }

    void theAddressIsCopied()
    {
        auto page = openPage(true);
        page->findChild<QToolButton *>(QStringLiteral("copyButton"))->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), backend().origin() + QStringLiteral("/mcp"));
        QVERIFY(aiNotices(*page).contains(QStringLiteral("Kopiert: Adresse kopiert")));
    }

    void datesShowDayMonthYearHourAndMinute()
    {
        const QDateTime time(QDate(2026, 3, 5), QTime(7, 9));
        QCOMPARE(formatAiAssistantDate(time), QStringLiteral("05.03.2026 07:09"));
    }
};

MORVANTIS_TEST(AiAssistantsTest)
#include "ai_assistants_test.moc"
