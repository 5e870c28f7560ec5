#pragma once

#include <memory>

#include <QCoro/QCoroTask>

// A burst of change messages reloads a list once: one reload runs, and however many messages arrive
// meanwhile, one more runs after it. Reloading on every message would send a request per message (an
// import of 10,000 records announces each one) and redraw the list for every answer.
class CoalescedReload {
public:
    // True when the caller is to start `drain` now; false while a reload runs, which then runs once more.
    bool request()
    {
        if (m_state->running) {
            m_state->pending = true;
            return false;
        }
        return true;
    }

    // Runs `reload` (a callable returning a task) until no request came during its last run. A reload
    // that throws (the holder closed, the backend failed) ends the drain; the next request starts anew.
    // The marks live apart from the holder, so a drain unwound after its holder was deleted touches
    // nothing freed.
    template <typename Reload> QCoro::Task<void> drain(Reload reload)
    {
        const std::shared_ptr<State> state = m_state;
        const Running running(state);
        do {
            state->pending = false;
            co_await reload();
        } while (state->pending);
    }

private:
    struct State {
        bool running = false;
        bool pending = false;
    };
    class Running {
    public:
        explicit Running(std::shared_ptr<State> state)
            : m_state(std::move(state))
        {
            m_state->running = true;
        }
        Running(const Running &) = delete;
        Running &operator=(const Running &) = delete;
        ~Running()
        {
            m_state->running = false;
            m_state->pending = false;
        }

    private:
        std::shared_ptr<State> m_state;
    };

    std::shared_ptr<State> m_state = std::make_shared<State>();
};
