#include <stdexcept>

#include <QCoro/QCoroSignal>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "core/bloc/bloc_base.h"
#include "core/logging/logger.h"
#include "gate.h"
#include "support/test_main.h"

namespace {

struct CounterState {
    enum class Status { initial, loading, loaded };
    Status status = Status::initial;
    int value = 0;
    int loads = 0;
    bool operator==(const CounterState &) const = default;
};

struct Load {
    int value;
};
struct Increment {};
struct Fail {};
struct Recover {};

// Counts catch blocks entered; outside the holder, so a test can read it after the holder is gone.
int blocBaseRecoveries = 0;

class CounterBloc : public Bloc<CounterState> {
public:
    explicit CounterBloc(Gate *gate)
        : Bloc(QStringLiteral("CounterBloc"))
        , m_gate(gate)
    {
    }

    void add(const Load &event) { run(onLoad(event), QStringLiteral("Load")); }
    void add(const Increment &) { run(onIncrement(), QStringLiteral("Increment")); }
    void add(const Fail &) { run(onFail(), QStringLiteral("Fail")); }
    void add(const Recover &) { run(onRecover(), QStringLiteral("Recover")); }

    int closeCalls = 0;

private:
    QCoro::Task<void> onLoad(Load event)
    {
        emitState({CounterState::Status::loading, state().value, state().loads});
        const int value = co_await guard(m_gate->wait(event.value));
        // Built from the state current now, not from the one seen before the await.
        CounterState next = state();
        next.status = CounterState::Status::loaded;
        next.value += value;
        next.loads += 1;
        emitState(next);
    }

    QCoro::Task<void> onIncrement()
    {
        CounterState next = state();
        next.value += 1;
        emitState(next);
        co_return;
    }

    QCoro::Task<void> onFail()
    {
        co_await guard(m_gate->wait(0));
        throw std::runtime_error("boom");
    }

    QCoro::Task<void> onRecover()
    {
        try {
            co_await guard(m_gate->waitThenFail());
        } catch (const std::exception &) {
            ++blocBaseRecoveries;
            emitState({CounterState::Status::loaded, -1, state().loads});
        }
    }

    void onClose() override { ++closeCalls; }

    Gate *m_gate;
};

} // namespace

class BlocBaseTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_logDir.isValid());
        logger().setFilePath(m_logDir.filePath(QStringLiteral("log.txt")));
    }

    void equalStatesAreNotEmitted()
    {
        Gate gate;
        CounterBloc bloc(&gate);
        QSignalSpy spy(&bloc, &BlocBase::stateChanged);
        bloc.add(Load{1});
        bloc.add(Load{2}); // loading again: equal to the current state, not emitted
        QCOMPARE(spy.count(), 1);
        // Let both handlers finish: a handler left waiting on a gate that is gone would leak its frames.
        gate.open();
        QTRY_COMPARE(bloc.state().loads, 2);
    }

    void handlersRunConcurrentlyAndBuildFromTheCurrentState()
    {
        Gate gate;
        CounterBloc bloc(&gate);
        bloc.add(Load{10});
        bloc.add(Load{5});
        bloc.add(Increment{}); // runs while both loads wait
        QCOMPARE(bloc.state().value, 1);
        gate.open();
        QTRY_COMPARE(bloc.state().value, 16);
        QCOMPARE(bloc.state().loads, 2);
        QCOMPARE(bloc.state().status, CounterState::Status::loaded);
    }

    void closeWhileAwaitingEmitsNothing()
    {
        Gate gate;
        CounterBloc bloc(&gate);
        bloc.add(Load{3});
        QSignalSpy spy(&bloc, &BlocBase::stateChanged);
        QSignalSpy closedSpy(&bloc, &BlocBase::closed);
        bloc.close();
        bloc.close();
        QCOMPARE(bloc.closeCalls, 1);
        QCOMPARE(closedSpy.count(), 1);
        gate.open();
        QCoreApplication::processEvents();
        QCOMPARE(spy.count(), 0);
        QCOMPARE(bloc.state().value, 0);
        bloc.add(Increment{});
        QCOMPARE(spy.count(), 0);
    }

    void deletionWhileAwaitingTouchesNothing()
    {
        // Under AddressSanitizer a resumed handler that touched the deleted holder would be reported.
        Gate gate;
        auto *bloc = new CounterBloc(&gate);
        bloc->add(Load{3});
        bloc->add(Fail{});
        delete bloc;
        gate.open();
        QCoreApplication::processEvents();
        QVERIFY(!readLog().contains(QStringLiteral("boom")));
    }

    void failureAfterDeletionSkipsTheHandlersCatch()
    {
        blocBaseRecoveries = 0;
        Gate gate;
        auto *bloc = new CounterBloc(&gate);
        bloc->add(Recover{});
        delete bloc;
        gate.open();
        QCoreApplication::processEvents();
        QCOMPARE(blocBaseRecoveries, 0);

        CounterBloc open(&gate);
        open.add(Recover{});
        gate.open();
        QTRY_COMPARE(blocBaseRecoveries, 1);
        QCOMPARE(open.state().value, -1);
    }

    void escapingErrorsAreLogged()
    {
        Gate gate;
        CounterBloc bloc(&gate);
        bloc.add(Fail{});
        gate.open();
        QTRY_VERIFY(
            readLog().contains(QStringLiteral("[ERROR] Unhandled error in CounterBloc while handling Fail: boom")));
    }

private:
    QString readLog() const
    {
        // The log is written by a background writer; wait until what was logged so far is on disk.
        logger().flush();
        QFile file(logger().filePath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll());
    }

    QTemporaryDir m_logDir;
};

MORVANTIS_GUILESS_TEST(BlocBaseTest)
#include "bloc_base_test.moc"
