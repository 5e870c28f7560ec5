#pragma once

#include <exception>
#include <functional>
#include <optional>

#include <QCoro/QCoroTask>
#include <QString>

namespace scheduled_work {

// The text a failed write is answered with; it logs the failure too.
using WriteFailureText = std::function<QString(const std::exception &)>;

// Awaits a save or delete of the work plan or the work times that its holder has already guarded.
// An editor waiting on `reply` hears "Abgebrochen" when the holder closes meanwhile, and the closing
// goes on. Any other failure is described by `describe` (which logs it), answered through `reply` when
// an editor waits, and given back; none means the write succeeded and nothing was answered yet.
QCoro::Task<std::optional<QString>> awaitAnsweredWrite(QCoro::Task<void> guardedWrite,
                                                       std::function<void(std::optional<QString>)> reply,
                                                       WriteFailureText describe);

} // namespace scheduled_work
