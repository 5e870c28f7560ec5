#pragma once

#include <QObject>

// The process-wide signal that the session has ended. It may fire more than once for one lost
// session; listeners must tolerate repeated notifications.
class UnauthorizedNotifier : public QObject {
    Q_OBJECT

public:
    static UnauthorizedNotifier &instance();
    static void notify();

    // Stops further notifications (process shutdown).
    void close() { m_closed = true; }

Q_SIGNALS:
    void unauthorized();

private:
    UnauthorizedNotifier() = default;
    bool m_closed = false;
};
