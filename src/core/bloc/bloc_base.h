#pragma once

#include <chrono>
#include <exception>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include "core/bloc/state_with_status.h"

// Thrown out of an awaited operation when its holder was closed or deleted meanwhile. It derives from
// nothing a handler catches, so it unwinds the handler without touching the holder again.
struct BlocClosed {};

// The shared base of every event-driven state holder.
//
// Handlers run concurrently as coroutines on the UI thread; `run` keeps each one awaited, so nothing
// escapes unnoticed: an exception that leaves a handler is logged at error level. After `close()` (or
// deletion) nothing is emitted, and a handler that resumes afterwards stops at its next `guard`.
class BlocBase : public QObject {
    Q_OBJECT

public:
    explicit BlocBase(QString name, QObject *parent = nullptr);
    ~BlocBase() override;

    QString name() const { return m_name; }
    bool isClosed() const { return m_lifetime->closed; }

    // Idempotent. Subclasses override `onClose` to cancel topic subscriptions.
    void close();

Q_SIGNALS:
    // Emitted after the state changed by value; read the new state from the holder.
    void stateChanged();
    void closed();

protected:
    struct Lifetime {
        bool closed = false;
    };

    // Starts a handler; `event` names it in the log when it fails.
    void run(QCoro::Task<void> handler, const QString &event);
    // Starts work that closing began and that must end before the program does (a till cancelling its
    // open transaction): run as `run` does, and counted by closingWorkRunning until it ends. It may
    // outlive the holder, so it must hold nothing of it. `shown` tells the worker what the program
    // waits for ("Kasse wird geschlossen").
    void runClosingWork(QCoro::Task<void> work, const QString &event, const QString &shown);

    // After an await: a holder closed meanwhile wins over the awaited task's own failure.
    static void rethrowUnlessOpen(const Lifetime &lifetime, const std::exception_ptr &failure)
    {
        if (lifetime.closed)
            throw BlocClosed{};
        if (failure)
            std::rethrow_exception(failure);
    }

    // Awaits `task` and then checks that the holder is still open. Use it for every await in a handler:
    // when the holder was closed or deleted meanwhile it throws BlocClosed instead of returning.
    template <typename T> QCoro::Task<T> guard(QCoro::Task<T> task)
    {
        const std::shared_ptr<const Lifetime> lifetime = m_lifetime;
        // A failure counts as resuming too: the handler's catch block must not touch a closed or
        // deleted holder either.
        std::exception_ptr failure;
        if constexpr (std::is_void_v<T>) {
            try {
                co_await std::move(task);
            } catch (...) {
                failure = std::current_exception();
            }
            rethrowUnlessOpen(*lifetime, failure);
        } else {
            std::optional<T> result;
            try {
                result.emplace(co_await std::move(task));
            } catch (...) {
                failure = std::current_exception();
            }
            rethrowUnlessOpen(*lifetime, failure);
            co_return std::move(*result);
        }
    }

    // Logs at error level "<sentence><error text>" with the time and stack trace; returns the text the
    // worker is shown of the error (shownText).
    QString logError(const QString &sentence, const std::exception &error) const;
    // What the worker is shown of `error`: shownErrorText; a holder that words the backend's refusals
    // for the worker says so here.
    virtual QString shownText(const std::exception &error) const;

    virtual void onClose() {}

private:
    QString m_name;
    std::shared_ptr<Lifetime> m_lifetime = std::make_shared<Lifetime>();
};

// How many pieces of closing work (BlocBase::runClosingWork) still run, in the whole program; each is
// PendingWork of the kind `closing` while it runs.
int closingWorkRunning();

// Typed state storage on top of the base. Emitting a state equal to the current one does nothing.
template <typename State> class Bloc : public BlocBase {
public:
    explicit Bloc(QString name, State initial = {}, QObject *parent = nullptr)
        : BlocBase(std::move(name), parent)
        , m_state(std::move(initial))
    {
    }

    const State &state() const { return m_state; }

protected:
    void emitState(State next)
    {
        if (isClosed() || next == m_state)
            return;
        m_state = std::move(next);
        Q_EMIT stateChanged();
    }

    // A list's CSV export, reported alike on every list page: the loading state, then `work`, whose
    // answer is the state the finished export leaves; on failure the error state saying that the file
    // could not be made, after logging `failureSentence`.
    template <typename Work> QCoro::Task<void> exportCsv(Work work, QString failureSentence)
    {
        using Status = decltype(State::status);
        emitState(stateWithStatus(state(), Status::loading));
        try {
            emitState(co_await work());
        } catch (const std::exception &error) {
            const QString text = logError(failureSentence, error);
            emitState(stateWithStatus(state(), Status::error,
                                      QStringLiteral("CSV Datei konnte nicht erstellt werden (") + text + u')'));
        }
    }

private:
    State m_state;
};
