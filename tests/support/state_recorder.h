#pragma once

#include <utility>

#include <QList>
#include <QObject>
#include <QTest>

#include "core/bloc/bloc_base.h"

// Every state a holder emits, in order, for comparing exact sequences.
template <typename Holder> class StateRecorder {
public:
    using State = std::decay_t<decltype(std::declval<const Holder &>().state())>;

    explicit StateRecorder(Holder &holder)
    {
        QObject::connect(&holder, &BlocBase::stateChanged, &m_context, [this, &holder] { states << holder.state(); });
    }

    QList<State> states;

private:
    QObject m_context;
};

// The status of every state a holder emits, in order: a status that lasts only a moment (a save's
// "saved" before the reload right after it) is seen, although a test on a busy machine looks only now
// and then.
template <typename Holder> class StatusRecorder {
public:
    using Status = std::decay_t<decltype(std::declval<const Holder &>().state().status)>;

    explicit StatusRecorder(Holder &holder)
    {
        QObject::connect(&holder, &BlocBase::stateChanged, &m_context,
                         [this, &holder] { statuses << holder.state().status; });
    }

    // Whether the holder passes through `status` after the first `from` recorded statuses, in time.
    bool passesThrough(Status status, qsizetype from) const
    {
        return QTest::qWaitFor([&] { return statuses.indexOf(status, from) >= 0; }, 10000);
    }

    QList<Status> statuses;

private:
    QObject m_context;
};
