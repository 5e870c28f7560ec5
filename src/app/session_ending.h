#pragma once

#include <functional>
#include <memory>

#include <QObject>

class QSessionManager;
class QSocketNotifier;

// The end of the desktop's session reaches the program as its window's close does. A logout or shutdown
// sends SIGTERM, whose default ends the process at once (an open till transaction neither cancelled nor
// kept, the card terminal dropped without its log-off, unsaved changes never asked about); the session
// manager asks the program to commit its data first. Both run `endAsWindowCloses` instead, the window's own
// ending, which ends the program once nothing is left running. One instance at a time; the signal's
// former handling comes back when it goes.
class SessionEnding : public QObject {
    Q_OBJECT

public:
    // `endAsWindowCloses` closes the window and returns whether it went at once.
    explicit SessionEnding(std::function<bool()> endAsWindowCloses, QObject *parent = nullptr);
    ~SessionEnding() override;

    // The session manager's request: the window's ending runs; while it waits (or the worker keeps the
    // window), the session's end is cancelled through `cancel`, and the program ends itself once its
    // ending is done. Separate from the signal so that it can be tried without a session manager.
    void commitDataRequested(const std::function<void()> &cancel);

private:
    void onSignal();

    std::function<bool()> m_endAsWindowCloses;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
