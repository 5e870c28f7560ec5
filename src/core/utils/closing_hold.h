#pragma once

#include <optional>

#include <QString>

// A holder whose closing would lose what the worker did (a card charged for a receipt that is not booked):
// the window asks it before it closes the holders, and stays open while it refuses.
class ClosingHold {
public:
    // Starts the writes that settle what closing would lose, where the holder can settle it alone (a
    // receipt that the charged card pays whole is booked); the window waits for them as for every write.
    virtual void settleBeforeClosing() = 0;
    // Why closing now would lose something, in the words the worker is shown; none when it may close.
    virtual std::optional<QString> closingRefusal() const = 0;

protected:
    ~ClosingHold() = default;
};
