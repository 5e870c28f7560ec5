#include "features/scheduled_work/blocs/write_reply.h"

#include "core/bloc/bloc_base.h"

namespace scheduled_work {

QCoro::Task<std::optional<QString>> awaitAnsweredWrite(QCoro::Task<void> guardedWrite,
                                                       std::function<void(std::optional<QString>)> reply,
                                                       WriteFailureText describe)
{
    std::optional<QString> failure;
    try {
        co_await std::move(guardedWrite);
    } catch (const BlocClosed &) {
        if (reply)
            reply(QStringLiteral("Abgebrochen"));
        throw;
    } catch (const std::exception &error) {
        failure = describe(error);
    }
    if (failure && reply)
        reply(failure);
    co_return failure;
}

} // namespace scheduled_work
