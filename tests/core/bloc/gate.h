#pragma once

#include <stdexcept>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QObject>

// Releases whoever waits on it; stands in for a repository answer that arrives later.
class Gate : public QObject {
    Q_OBJECT
public:
    QCoro::Task<int> wait(int value)
    {
        co_await qCoro(this, &Gate::opened);
        co_return value;
    }
    QCoro::Task<int> waitThenFail()
    {
        co_await qCoro(this, &Gate::opened);
        throw std::runtime_error("late failure");
    }
    void open() { Q_EMIT opened(); }
Q_SIGNALS:
    void opened();
};
