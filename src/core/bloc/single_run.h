#pragma once

#include <memory>
#include <optional>
#include <utility>

// At most one run at a time of a handler that must not overlap itself (a save, a delete): while one
// runs, the holder ignores a second request, so a double click saves once.
class SingleRun {
public:
    // Marks a run in progress until `finish()` or its destruction, whichever comes first. The mark lives
    // apart from the holder, so a handler unwound after its holder was deleted touches nothing freed.
    class Run {
    public:
        explicit Run(std::shared_ptr<bool> busy)
            : m_busy(std::move(busy))
        {
            *m_busy = true;
        }
        Run(Run &&other) noexcept = default;
        Run &operator=(Run &&other) noexcept
        {
            finish();
            m_busy = std::move(other.m_busy);
            return *this;
        }
        Run(const Run &) = delete;
        Run &operator=(const Run &) = delete;
        ~Run() { finish(); }

        // Ends the run before the handler emits its outcome, so a listener may start the next one.
        void finish()
        {
            if (m_busy)
                *m_busy = false;
            m_busy.reset();
        }

    private:
        std::shared_ptr<bool> m_busy;
    };

    bool isRunning() const { return *m_busy; }

    // Starts a run; the caller has checked `isRunning()` where a second request must be ignored.
    Run start() { return Run(m_busy); }

    // Starts a run; none while one is running already.
    std::optional<Run> tryStart()
    {
        if (*m_busy)
            return std::nullopt;
        return std::optional<Run>(std::in_place, m_busy);
    }

private:
    std::shared_ptr<bool> m_busy = std::make_shared<bool>(false);
};
