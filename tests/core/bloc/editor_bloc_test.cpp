// The editor base on a small note editor whose backend answers only when the test says so: one save or
// delete at a time, create or update, the record that failed to load, the newest load, failures and
// closing.

#include <memory>
#include <stdexcept>

#include <QSet>
#include <QTest>

#include "core/bloc/editor_bloc.h"
#include "gate.h"
#include "support/run_until_idle.h"
#include "support/state_recorder.h"
#include "support/test_main.h"

namespace {

enum class NoteStatus { initial, loading, loaded, saved, deleted, error };

struct Note {
    QString id;
    QString text;
    bool operator==(const Note &) const = default;
};

struct NoteState {
    NoteStatus status = NoteStatus::initial;
    std::optional<Note> note;
    std::optional<QString> message{};
    bool messageOverride = false;
    bool operator==(const NoteState &) const = default;
};

// Records every call ("create Einkauf", "update n1 Einkauf", "delete n1", "fetch") and holds its answer
// until the test releases it; a released call of a failing kind throws.
class NoteBackend : public QObject {
public:
    // The real backend answers every call sooner or later; answering the ones still held lets their
    // handlers run to their end (they stop at the deleted editor) instead of staying suspended.
    ~NoteBackend() override
    {
        for (int index = 0; index < m_waiting.size(); ++index) {
            if (!m_released.contains(index))
                m_waiting.at(index)->open();
        }
        runUntilIdle();
    }

    QStringList calls;
    QSet<QString> failing;
    // What the next fetches answer, in order.
    QList<Note> fetched;

    QCoro::Task<Note> call(QString call, Note answer)
    {
        calls << call;
        auto *gate = new Gate;
        gate->setParent(this);
        m_waiting << gate;
        co_await gate->wait(0);
        if (failing.contains(call.section(u' ', 0, 0)))
            throw std::runtime_error("abgelehnt");
        co_return answer;
    }
    // Answers the call made `index`-th (from 0).
    void release(int index)
    {
        m_released.insert(index);
        m_waiting.at(index)->open();
    }
    int waiting() const { return int(m_waiting.size()); }

private:
    QList<Gate *> m_waiting;
    QSet<int> m_released;
};

class NoteEditor : public EditorBloc<NoteState, Note> {
public:
    NoteEditor(NoteBackend &backend, std::optional<Note> note, EditorTexts texts = {})
        : EditorBloc(QStringLiteral("NoteEditor"), NoteState{.note = std::move(note)}, &NoteState::note,
                     std::move(texts))
        , m_backend(backend)
    {
    }

    void saveNote(const Note &note, bool create) { save(note, create, QStringLiteral("SaveNote")); }
    void deleteNote(const Note &note) { remove(note, QStringLiteral("DeleteNote")); }
    void loadNote() { load(QStringLiteral("LoadNote")); }

    // The refusal a save meets, none to let it start.
    std::optional<QString> refusal;

private:
    QCoro::Task<Note> createRecord(Note note) override
    {
        Note created = note;
        created.id = QStringLiteral("n-neu");
        return m_backend.call(QStringLiteral("create ") + note.text, created);
    }
    QCoro::Task<Note> updateRecord(Note held, Note edited) override
    {
        edited.id = held.id;
        return m_backend.call(QStringLiteral("update ") + held.id + u' ' + edited.text, edited);
    }
    QCoro::Task<void> deleteRecord(Note note) override
    {
        co_await m_backend.call(QStringLiteral("delete ") + note.id, note);
    }
    QCoro::Task<Note> fetchRecord() override
    {
        const Note answer = m_backend.fetched.isEmpty() ? Note{} : m_backend.fetched.takeFirst();
        return m_backend.call(QStringLiteral("fetch"), answer);
    }
    std::optional<NoteState> refusedSave() const override
    {
        if (!refusal)
            return std::nullopt;
        return failureState(*refusal, true);
    }

    NoteBackend &m_backend;
};

const Note storedNote{QStringLiteral("n1"), QStringLiteral("Einkauf")};
const Note editedNote{QStringLiteral("n1"), QStringLiteral("Einkauf, Milch")};

} // namespace

class EditorBlocTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aSaveOrDeleteWhileOneRunsIsIgnored_data()
    {
        QTest::addColumn<bool>("deleteFirst");
        QTest::addColumn<bool>("deleteSecond");
        QTest::addColumn<QString>("firstCall");
        QTest::addColumn<QString>("secondCall");
        const QString update = QStringLiteral("update n1 Einkauf, Milch");
        const QString remove = QStringLiteral("delete n1");
        QTest::newRow("a save while a save runs") << false << false << update << update;
        QTest::newRow("a delete while a save runs") << false << true << update << remove;
        QTest::newRow("a save while a delete runs") << true << false << remove << update;
        QTest::newRow("a delete while a delete runs") << true << true << remove << remove;
    }
    void aSaveOrDeleteWhileOneRunsIsIgnored()
    {
        QFETCH(bool, deleteFirst);
        QFETCH(bool, deleteSecond);
        QFETCH(QString, firstCall);
        QFETCH(QString, secondCall);
        NoteBackend backend;
        backend.failing << QStringLiteral("update") << QStringLiteral("delete");
        NoteEditor editor(backend, storedNote);
        const auto step = [&](bool remove) {
            if (remove)
                editor.deleteNote(storedNote);
            else
                editor.saveNote(editedNote, false);
        };
        step(deleteFirst);
        QVERIFY(editor.isBusy());
        step(deleteSecond);
        step(deleteSecond);
        runUntilIdle();
        QCOMPARE(backend.calls, QStringList{firstCall});
        backend.release(0);
        QTRY_COMPARE(editor.state().status, NoteStatus::error);
        QVERIFY(!editor.isBusy());
        // Once the first step ended, the next one goes out.
        step(deleteSecond);
        QCOMPARE(backend.calls, (QStringList{firstCall, secondCall}));
    }

    void aSaveCreatesOnlyWhatTheEditorDoesNotHold_data()
    {
        QTest::addColumn<bool>("held");
        QTest::addColumn<bool>("create");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<NoteStatus>("status");
        QTest::newRow("a new record") << false << true << QStringList{QStringLiteral("create Einkauf, Milch")}
                                      << NoteStatus::saved;
        QTest::newRow("asked to create a record the editor holds")
            << true << true << QStringList{QStringLiteral("update n1 Einkauf, Milch")} << NoteStatus::saved;
        QTest::newRow("a change") << true << false << QStringList{QStringLiteral("update n1 Einkauf, Milch")}
                                  << NoteStatus::saved;
        QTest::newRow("a change of a record the editor does not hold")
            << false << false << QStringList{} << NoteStatus::error;
    }
    void aSaveCreatesOnlyWhatTheEditorDoesNotHold()
    {
        QFETCH(bool, held);
        QFETCH(bool, create);
        QFETCH(QStringList, calls);
        QFETCH(NoteStatus, status);
        NoteBackend backend;
        NoteEditor editor(backend, held ? std::optional<Note>(storedNote) : std::nullopt);
        StateRecorder recorder(editor);
        editor.saveNote(editedNote, create);
        runUntilIdle();
        QCOMPARE(backend.calls, calls);
        if (!calls.isEmpty())
            backend.release(0);
        QTRY_COMPARE(editor.state().status, status);
        QCOMPARE(recorder.states.first().status, NoteStatus::loading);
        if (status == NoteStatus::error) {
            QCOMPARE(editor.state().message, QStringLiteral("Der Datensatz ist nicht geladen"));
            QVERIFY(!editor.state().note);
        } else {
            QCOMPARE(editor.state().note->text, editedNote.text);
            QCOMPARE(editor.state().note->id, held ? storedNote.id : QStringLiteral("n-neu"));
        }
    }

    void aCreatedRecordIsChangedByTheNextSave()
    {
        NoteBackend backend;
        NoteEditor editor(backend, std::nullopt);
        editor.saveNote(Note{{}, QStringLiteral("Einkauf")}, true);
        backend.release(0);
        QTRY_COMPARE(editor.state().status, NoteStatus::saved);
        editor.saveNote(Note{{}, QStringLiteral("Einkauf, Brot")}, true);
        backend.release(1);
        QTRY_COMPARE(backend.calls.size(), 2);
        QCOMPARE(backend.calls.last(), QStringLiteral("update n-neu Einkauf, Brot"));
    }

    void aRecordThatFailedToLoadIsNeverCreatedInItsPlace()
    {
        NoteBackend backend;
        backend.failing << QStringLiteral("fetch");
        NoteEditor editor(backend, std::nullopt);
        editor.loadNote();
        backend.release(0);
        QTRY_COMPARE(editor.state().status, NoteStatus::error);
        QVERIFY(!editor.state().note);

        editor.saveNote(editedNote, true);
        runUntilIdle();
        QCOMPARE(backend.calls, QStringList{QStringLiteral("fetch")});
        QCOMPARE(editor.state().status, NoteStatus::error);
        QCOMPARE(editor.state().message, QStringLiteral("Der Datensatz ist nicht geladen"));

        // Loaded after all, the record is the one every save changes.
        backend.failing.clear();
        backend.fetched << storedNote;
        editor.loadNote();
        backend.release(1);
        QTRY_COMPARE(editor.state().status, NoteStatus::loaded);
        QCOMPARE(editor.state().note, storedNote);
        editor.saveNote(editedNote, true);
        QCOMPARE(backend.calls.last(), QStringLiteral("update n1 Einkauf, Milch"));
    }

    void aFailedReloadKeepsTheHeldRecordAndItsSaves()
    {
        NoteBackend backend;
        backend.failing << QStringLiteral("fetch");
        NoteEditor editor(backend, storedNote);
        editor.loadNote();
        backend.release(0);
        QTRY_COMPARE(editor.state().status, NoteStatus::error);
        QCOMPARE(editor.state().note, storedNote);
        editor.saveNote(editedNote, false);
        QCOMPARE(backend.calls.last(), QStringLiteral("update n1 Einkauf, Milch"));
    }

    void theNewestLoadWins_data()
    {
        QTest::addColumn<bool>("olderFails");
        QTest::newRow("an older answer arriving later") << false;
        QTest::newRow("an older failure arriving later") << true;
    }
    void theNewestLoadWins()
    {
        QFETCH(bool, olderFails);
        NoteBackend backend;
        const Note newer{QStringLiteral("n1"), QStringLiteral("neu")};
        backend.fetched << Note{QStringLiteral("n1"), QStringLiteral("alt")} << newer;
        NoteEditor editor(backend, std::nullopt);
        editor.loadNote();
        editor.loadNote();
        backend.release(1);
        QTRY_COMPARE(editor.state().status, NoteStatus::loaded);
        if (olderFails)
            backend.failing << QStringLiteral("fetch");
        StateRecorder recorder(editor);
        backend.release(0);
        runUntilIdle();
        QCOMPARE(recorder.states.size(), 0);
        QCOMPARE(editor.state().note, newer);
    }

    void aFailedStepShowsTheErrorOrItsOwnSentence_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("messageOverride");
        QTest::newRow("a change") << QStringLiteral("update") << QString() << QStringLiteral("abgelehnt") << false;
        QTest::newRow("a delete with a sentence of its own")
            << QStringLiteral("delete") << QStringLiteral("Die Notiz wurde nicht gelöscht")
            << QStringLiteral("Die Notiz wurde nicht gelöscht (abgelehnt)") << true;
        QTest::newRow("a load with a sentence of its own")
            << QStringLiteral("fetch") << QStringLiteral("Die Notiz wurde nicht geladen")
            << QStringLiteral("Die Notiz wurde nicht geladen (abgelehnt)") << true;
    }
    void aFailedStepShowsTheErrorOrItsOwnSentence()
    {
        QFETCH(QString, kind);
        QFETCH(QString, shown);
        QFETCH(QString, message);
        QFETCH(bool, messageOverride);
        NoteBackend backend;
        backend.failing << kind;
        NoteEditor editor(backend, storedNote,
                          {.load = {.shown = kind == u"fetch" ? shown : QString()},
                           .remove = {.shown = kind == u"delete" ? shown : QString()}});
        if (kind == u"update")
            editor.saveNote(editedNote, false);
        else if (kind == u"delete")
            editor.deleteNote(storedNote);
        else
            editor.loadNote();
        backend.release(0);
        QTRY_COMPARE(editor.state().status, NoteStatus::error);
        QCOMPARE(editor.state().message, message);
        QCOMPARE(editor.state().messageOverride, messageOverride);
        QCOMPARE(editor.state().note, storedNote);
    }

    void aDeleteIsReportedOnlyOnceTheBackendConfirmedIt()
    {
        NoteBackend backend;
        NoteEditor editor(backend, storedNote);
        StateRecorder recorder(editor);
        editor.deleteNote(storedNote);
        runUntilIdle();
        QCOMPARE(editor.state().status, NoteStatus::loading);
        backend.release(0);
        QTRY_COMPARE(editor.state().status, NoteStatus::deleted);
        QCOMPARE(recorder.states.size(), 2);
    }

    void aRefusedSaveShowsItsReasonAndSendsNothing()
    {
        NoteBackend backend;
        NoteEditor editor(backend, storedNote);
        editor.refusal = QStringLiteral("Die Liste fehlt noch");
        editor.saveNote(editedNote, false);
        runUntilIdle();
        QVERIFY(backend.calls.isEmpty());
        QVERIFY(!editor.isBusy());
        QCOMPARE(editor.state().status, NoteStatus::error);
        QCOMPARE(editor.state().message, QStringLiteral("Die Liste fehlt noch"));
        QVERIFY(editor.state().messageOverride);
    }

    void aClosedEditorSendsAndShowsNothingMore()
    {
        NoteBackend backend;
        NoteEditor editor(backend, storedNote);
        editor.saveNote(editedNote, false);
        runUntilIdle();
        editor.close();
        StateRecorder recorder(editor);
        backend.release(0);
        runUntilIdle();
        QVERIFY(recorder.states.isEmpty());
        editor.saveNote(editedNote, false);
        editor.deleteNote(storedNote);
        runUntilIdle();
        QCOMPARE(backend.calls.size(), 1);
    }
};

MORVANTIS_GUILESS_TEST(EditorBlocTest)
#include "editor_bloc_test.moc"
