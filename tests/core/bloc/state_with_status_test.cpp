#include <optional>

#include <QTest>

#include "core/bloc/state_with_status.h"
#include "support/test_main.h"

namespace {

enum class EditorStatus { initial, loading, error };

struct EditorState {
    EditorStatus status = EditorStatus::initial;
    std::optional<QString> message;
    bool messageOverride = false;
    int untouched = 7;
};

} // namespace

Q_DECLARE_METATYPE(std::optional<QString>)

class StateWithStatusTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The editors' one-step override: the message stays until a step gives another, the override lasts
    // only for the step that sets it.
    void aStepKeepsTheMessageAndClearsTheOverrideUnlessGiven_data()
    {
        QTest::addColumn<bool>("overrideBefore");
        QTest::addColumn<std::optional<QString>>("message");
        QTest::addColumn<bool>("overrideGiven");
        QTest::addColumn<std::optional<QString>>("expectedMessage");
        QTest::addColumn<bool>("expectedOverride");

        const std::optional<QString> none;
        const std::optional<QString> before = QStringLiteral("vorher");
        const std::optional<QString> given = QStringLiteral("Fehler (x)");
        QTest::newRow("plain step after an override") << true << none << false << before << false;
        QTest::newRow("plain step") << false << none << false << before << false;
        QTest::newRow("message without override") << true << given << false << given << false;
        QTest::newRow("message with override") << false << given << true << given << true;
    }
    void aStepKeepsTheMessageAndClearsTheOverrideUnlessGiven()
    {
        QFETCH(bool, overrideBefore);
        QFETCH(std::optional<QString>, message);
        QFETCH(bool, overrideGiven);
        QFETCH(std::optional<QString>, expectedMessage);
        QFETCH(bool, expectedOverride);

        EditorState state;
        state.message = QStringLiteral("vorher");
        state.messageOverride = overrideBefore;
        const EditorState next = stateWithStatusAndOverride(state, EditorStatus::error, message, overrideGiven);
        QCOMPARE(next.status, EditorStatus::error);
        QCOMPARE(next.message, expectedMessage);
        QCOMPARE(next.messageOverride, expectedOverride);
        QCOMPARE(next.untouched, 7);
    }
};

MORVANTIS_GUILESS_TEST(StateWithStatusTest)
#include "state_with_status_test.moc"
