#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include <QCoro/QCoroTask>
#include <QString>

#include "core/bloc/bloc_base.h"
#include "core/bloc/paged_list.h"
#include "core/bloc/single_run.h"
#include "core/utils/shown_error.h"

// The steps of a record editor; a hook is told which one it reports.
enum class EditorStep { load, create, update, remove };

// What a failed step logs and shows.
struct EditorStepTexts {
    // Logged before the error's text.
    QString logSentence{};
    // Empty: the page shows the error's text. Else the whole message "<shown> (<error's text>)".
    QString shown{};
};

struct EditorTexts {
    EditorStepTexts load{};
    EditorStepTexts create{};
    EditorStepTexts update{};
    EditorStepTexts remove{};
    // Why a change or delete failed when the editor holds no stored record to change, and why a new
    // record is not created after the stored one failed to load.
    QString missing = QStringLiteral("Der Datensatz ist nicht geladen");

    const EditorStepTexts &of(EditorStep step) const
    {
        switch (step) {
        case EditorStep::load:
            return load;
        case EditorStep::create:
            return create;
        case EditorStep::update:
            return update;
        case EditorStep::remove:
            break;
        }
        return remove;
    }
};

// The backend calls of an editor whose calls need nothing but their records; an editor whose calls
// need more overrides `createRecord` and the others instead. A call not given fails its step.
template <typename Record> struct EditorCalls {
    std::function<QCoro::Task<Record>(Record record)> create{};
    std::function<QCoro::Task<Record>(Record held, Record edited)> update{};
    std::function<QCoro::Task<void>(Record record)> remove{};
    std::function<QCoro::Task<Record>()> fetch{};
    // After a create whose answer was lost (OutcomeUnknown), a read for what it would have created: a
    // sentence for the worker saying what was found, so that nothing is saved twice unseen.
    std::function<QCoro::Task<QString>(Record sent)> findCreated{};
};

// `method` of `repository` as one of the EditorCalls: `callOf(loaners, &LoanerRepository::createLoaner)`.
template <typename Repository, typename Result, typename... Args>
std::function<Result(Args...)> callOf(std::shared_ptr<Repository> repository, Result (Repository::*method)(Args...))
{
    return [repository = std::move(repository), method](Args... args) {
        return ((*repository).*method)(std::move(args)...);
    };
}

// The shared base of the holders that edit one stored record: load it, save it (create or update) and
// delete it, each reported alike.
//
// - A save or delete that arrives while one of them runs is ignored (`isBusy`), so a double click
//   stores or deletes once.
// - A save creates only when the page asks to create and the editor holds no record; once a create
//   succeeded the editor holds the record and every later save updates it. A change of a record the
//   editor does not hold fails instead of creating one.
// - A load of the stored record that fails keeps what the editor holds; when it holds nothing, no save
//   creates a new record in its place (the page would otherwise offer an empty form for the record it
//   failed to show). Of overlapping loads the newest wins.
// - `deleted` (or the editor's own report) follows a delete only once the backend confirmed it.
//
// `State` has `status` (with `loading`, `saved` and `error`; `loaded` and `deleted` where the editor
// reports them), `message` and, where a message may be a whole sentence of its own, `messageOverride`.
// The held record is the state's member that the constructor names. Editors give their backend calls
// (EditorCalls, or overrides where a call needs more than the record) and override the hooks whose
// states differ from the defaults.
template <typename State, typename Record> class EditorBloc : public Bloc<State> {
public:
    // Not `Status`: the editor of statuses means its record by that name.
    using StepStatus = decltype(State::status);

    // True while a save or a delete waits for the backend.
    bool isBusy() const { return m_steps.isRunning(); }
    // Whether a save or delete asked for now would start.
    bool acceptsStep() const { return !this->isClosed() && !isBusy(); }

protected:
    EditorBloc(QString name, State initial, std::optional<Record> State::*held, EditorTexts texts = {},
               EditorCalls<Record> calls = {}, QObject *parent = nullptr)
        : Bloc<State>(std::move(name), std::move(initial), parent)
        , m_held(held)
        , m_texts(std::move(texts))
        , m_calls(std::move(calls))
    {
    }

    const std::optional<Record> &heldRecord() const { return this->state().*m_held; }

    // Starts saving `record`; `create`: the page asks for a new record. Ignored while a save or delete
    // runs and after closing; a save the editor refuses (`refusedSave`) shows that state instead.
    // `event` names the handler in the log.
    void save(Record record, bool create, const QString &event)
    {
        if (!acceptsStep())
            return;
        if (std::optional<State> refused = refusedSave()) {
            this->emitState(std::move(*refused));
            return;
        }
        this->run(onSave(std::move(record), create, m_steps.start()), event);
    }

    // Starts deleting `record`. Ignored while a save or delete runs and after closing.
    void remove(Record record, const QString &event)
    {
        if (acceptsStep())
            this->run(onRemove(std::move(record), m_steps.start()), event);
    }

    // Starts loading the stored record through `fetchRecord`.
    void load(const QString &event) { this->run(loadThenIgnore(), event); }

    // Loads the stored record through `fetchRecord`: the loading state, then `loadedState`, or the
    // failure. Gives the record, or none when the load failed or a newer load replaced it.
    QCoro::Task<std::optional<Record>> loadRecord()
    {
        const quint64 ticket = m_loads.start();
        this->emitState(runningState(EditorStep::load));
        try {
            Record loaded = co_await this->guard(fetchRecord());
            if (!m_loads.isLatest(ticket))
                co_return std::nullopt;
            m_loadFailed = false;
            this->emitState(loadedState(loaded));
            co_return loaded;
        } catch (const std::exception &error) {
            if (!m_loads.isLatest(ticket))
                co_return std::nullopt;
            m_loadFailed = !heldRecord();
            fail(EditorStep::load, error);
        }
        co_return std::nullopt;
    }

    // For a step of the editor's own that must not overlap a save or delete: marks the editor busy
    // until the run ends; none while one runs already.
    std::optional<SingleRun::Run> tryStartStep() { return m_steps.tryStart(); }

    // The backend's side: the EditorCalls given, or the editor's own.
    virtual QCoro::Task<Record> createRecord(Record record)
    {
        if (!m_calls.create)
            throw std::logic_error("Dieser Datensatz wird hier nicht angelegt");
        return m_calls.create(std::move(record));
    }
    virtual QCoro::Task<Record> updateRecord(Record held, Record edited)
    {
        if (!m_calls.update)
            throw std::logic_error("Dieser Datensatz wird hier nicht geändert");
        return m_calls.update(std::move(held), std::move(edited));
    }
    virtual QCoro::Task<void> deleteRecord(Record record)
    {
        if (!m_calls.remove)
            throw std::logic_error("Dieser Datensatz wird hier nicht gelöscht");
        return m_calls.remove(std::move(record));
    }
    virtual QCoro::Task<Record> fetchRecord()
    {
        if (!m_calls.fetch)
            throw std::logic_error("Dieser Datensatz wird hier nicht geladen");
        return m_calls.fetch();
    }

    // The record as it goes to the backend, made once the save started (after its loading state): a
    // throw fails the save with its text. Files are uploaded here, and fields the page does not send
    // taken from the state.
    virtual QCoro::Task<Record> prepareRecord(Record record, bool creating)
    {
        Q_UNUSED(creating);
        co_return record;
    }

    // A state to show instead of starting a save that cannot succeed yet (a list it needs is missing).
    virtual std::optional<State> refusedSave() const { return std::nullopt; }

    // The current state going to `status`; a message override belongs to the step that set it.
    virtual State stepState(StepStatus status) const
    {
        State next = this->state();
        next.status = status;
        if constexpr (requires { next.messageOverride; })
            next.messageOverride = false;
        return next;
    }
    // The state while `step` waits for the backend.
    virtual State runningState(EditorStep step) const
    {
        Q_UNUSED(step);
        return stepState(StepStatus::loading);
    }
    // The state after a save; `sent` is the record as it went out, `stored` as the backend answered.
    virtual State savedState(const Record &sent, const Record &stored, bool created) const
    {
        Q_UNUSED(sent);
        Q_UNUSED(created);
        State next = stepState(StepStatus::saved);
        next.*m_held = stored;
        return next;
    }
    virtual State loadedState(const Record &loaded) const
    {
        State next = stepState(loadedStatus());
        next.*m_held = loaded;
        return next;
    }
    // The state after `step` failed with `error`; `logged` is the error's text as logged.
    virtual State failedState(EditorStep step, const std::exception &error, const QString &logged) const
    {
        Q_UNUSED(error);
        const QString &shown = m_texts.of(step).shown;
        if (shown.isEmpty())
            return failureState(logged);
        return failureState(shown + QStringLiteral(" (") + logged + u')', true);
    }
    // Runs with a record the backend created, before the state shows it (hands it to the opener).
    virtual void recordCreated(const Record &record) { Q_UNUSED(record); }
    // Runs once the saved state is out (a reload of what the save changed).
    virtual QCoro::Task<void> afterSaved(bool created)
    {
        Q_UNUSED(created);
        co_return;
    }
    // Reports a delete the backend confirmed: the `deleted` status; an editor that says so otherwise
    // overrides it.
    virtual void recordDeleted()
    {
        if constexpr (requires { StepStatus::deleted; })
            this->emitState(stepState(StepStatus::deleted));
    }

    void emitStatus(StepStatus status) { this->emitState(stepState(status)); }
    // The error state with `message`; `whole`: the message is a sentence of its own to show unchanged.
    State failureState(QString message, bool whole = false) const
    {
        State next = stepState(StepStatus::error);
        next.message = std::move(message);
        if constexpr (requires { next.messageOverride; })
            next.messageOverride = whole;
        return next;
    }
    void emitFailure(QString message, bool whole = false) { this->emitState(failureState(std::move(message), whole)); }
    // Logs the failure of `step` after its log sentence and shows `failedState`.
    void fail(EditorStep step, const std::exception &error)
    {
        const QString logged = this->logError(m_texts.of(step).logSentence, error);
        this->emitState(failedState(step, error, logged));
    }

private:
    QCoro::Task<void> onSave(Record record, bool create, SingleRun::Run saving)
    {
        const bool creating = create && !heldRecord();
        const EditorStep step = creating ? EditorStep::create : EditorStep::update;
        this->emitState(runningState(step));
        std::optional<Record> sentRecord;
        std::exception_ptr lost;
        try {
            if (creating ? m_loadFailed : !heldRecord())
                throw std::runtime_error(m_texts.missing.toStdString());
            const Record sent = co_await this->guard(prepareRecord(std::move(record), creating));
            sentRecord = sent;
            Record stored;
            if (creating) {
                stored = co_await this->guard(createRecord(sent));
            } else {
                const Record held = *heldRecord();
                stored = co_await this->guard(updateRecord(held, sent));
            }
            saving.finish();
            if (creating)
                recordCreated(stored);
            this->emitState(savedState(sent, stored, creating));
        } catch (const std::exception &error) {
            if (creating && sentRecord && m_calls.findCreated && dynamic_cast<const OutcomeUnknown *>(&error)) {
                lost = std::current_exception();
            } else {
                saving.finish();
                fail(step, error);
                co_return;
            }
        }
        if (lost) {
            // Still busy while it looks: a second save now could store the record twice.
            co_await lookAfterLostCreate(*sentRecord, lost);
            saving.finish();
            co_return;
        }
        co_await afterSaved(creating);
    }

    QCoro::Task<void> lookAfterLostCreate(Record sent, std::exception_ptr lost)
    {
        QString found;
        try {
            std::rethrow_exception(lost);
        } catch (const std::exception &error) {
            this->logError(m_texts.create.logSentence, error);
        }
        try {
            found = co_await this->guard(m_calls.findCreated(std::move(sent)));
        } catch (const std::exception &error) {
            // Nothing more is known than before the look: the worker reads what the lost answer means.
            this->logError(QStringLiteral("Looking for a record whose create lost its answer failed: "), error);
            try {
                std::rethrow_exception(lost);
            } catch (const std::exception &original) {
                this->emitState(failureState(shownErrorText(original), true));
            }
            co_return;
        }
        this->emitState(
            failureState(QStringLiteral("Die Verbindung zum Server brach ab, bevor er antwortete. ") + found, true));
    }

    QCoro::Task<void> onRemove(Record record, SingleRun::Run removing)
    {
        this->emitState(runningState(EditorStep::remove));
        try {
            if (!heldRecord())
                throw std::runtime_error(m_texts.missing.toStdString());
            co_await this->guard(deleteRecord(record));
            removing.finish();
            recordDeleted();
        } catch (const std::exception &error) {
            removing.finish();
            fail(EditorStep::remove, error);
        }
    }

    QCoro::Task<void> loadThenIgnore() { co_await loadRecord(); }

    // Editors that show no `loaded` status return to `initial` once their record arrived.
    static constexpr StepStatus loadedStatus()
    {
        if constexpr (requires { StepStatus::loaded; })
            return StepStatus::loaded;
        else
            return StepStatus::initial;
    }

    std::optional<Record> State::*m_held;
    EditorTexts m_texts;
    EditorCalls<Record> m_calls;
    SingleRun m_steps;
    LatestRequest m_loads;
    bool m_loadFailed = false;
};
