#include "core/bloc/bloc_base.h"

#include "core/logging/logger.h"
#include "core/utils/pending_work.h"
#include "core/utils/shown_error.h"

namespace {

QCoro::Task<void> countClosingWork(QCoro::Task<void> work, QString what)
{
    // Held by the frame: ends with it however the work ends.
    PendingWork::Ticket ticket = PendingWork::instance().begin(PendingKind::closing, what);
    try {
        co_await std::move(work);
    } catch (const std::exception &error) {
        // What closing could not do is the worker's to know before the program ends.
        ticket.setOutcome(shownErrorText(error), true);
        throw;
    }
}

// Owns a handler until it finishes; holds no pointer to the holder, so it may outlive it safely.
QCoro::Task<void> runHandler(QCoro::Task<void> handler, QString holder, QString event)
{
    try {
        co_await std::move(handler);
    } catch (const BlocClosed &) {
        // The holder went away while the handler waited; nothing is left to update.
    } catch (const std::exception &error) {
        logger().error(QStringLiteral("Unhandled error in %1 while handling %2: %3")
                           .arg(holder, event, QString::fromUtf8(error.what())),
                       QString::fromUtf8(error.what()), currentStackTrace());
    } catch (...) {
        logger().error(QStringLiteral("Unhandled error in %1 while handling %2").arg(holder, event), {},
                       currentStackTrace());
    }
}

} // namespace

BlocBase::BlocBase(QString name, QObject *parent)
    : QObject(parent)
    , m_name(std::move(name))
{
}

BlocBase::~BlocBase()
{
    // Handlers still waiting see the flag and stop; they never dereference the holder again.
    m_lifetime->closed = true;
}

void BlocBase::close()
{
    if (m_lifetime->closed)
        return;
    onClose();
    m_lifetime->closed = true;
    Q_EMIT closed();
}

void BlocBase::run(QCoro::Task<void> handler, const QString &event)
{
    // The returned task is driven to completion by the coroutine itself; its frame frees itself.
    runHandler(std::move(handler), m_name, event);
}

void BlocBase::runClosingWork(QCoro::Task<void> work, const QString &event, const QString &shown)
{
    runHandler(countClosingWork(std::move(work), shown), m_name, event);
}

int closingWorkRunning()
{
    return PendingWork::instance().count(PendingKind::closing);
}

QString BlocBase::logError(const QString &sentence, const std::exception &error) const
{
    const QString text = QString::fromUtf8(error.what());
    logger().error(sentence + text, text, currentStackTrace());
    return shownText(error);
}

QString BlocBase::shownText(const std::exception &error) const
{
    return shownErrorText(error);
}
