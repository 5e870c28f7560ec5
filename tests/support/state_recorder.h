#pragma once

#include <QList>
#include <QObject>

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
