#include "app/session_ending.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include "core/logging/logger.h"

namespace {

// The self-pipe: the handler may only write a byte; the event loop reads it and runs the ending.
std::array<int, 2> signalPipe{-1, -1};
struct sigaction formerHandling {};

void onTerminationSignal(int)
{
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

SessionEnding::SessionEnding(std::function<bool()> endAsWindowCloses, QObject *parent)
    : QObject(parent)
    , m_endAsWindowCloses(std::move(endAsWindowCloses))
{
    if (::pipe2(signalPipe.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
        logger().warning(QStringLiteral("No pipe for the termination signal: it ends the program at once"));
        signalPipe = {-1, -1};
    } else {
        m_notifier = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
        connect(m_notifier.get(), &QSocketNotifier::activated, this, &SessionEnding::onSignal);
        struct sigaction handling {};
        handling.sa_handler = onTerminationSignal;
        sigemptyset(&handling.sa_mask);
        handling.sa_flags = SA_RESTART;
        ::sigaction(SIGTERM, &handling, &formerHandling);
    }
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::commitDataRequest, this,
                [this](QSessionManager &manager) { commitDataRequested([&manager] { manager.cancel(); }); });
    }
}

SessionEnding::~SessionEnding()
{
    if (signalPipe[0] < 0)
        return;
    ::sigaction(SIGTERM, &formerHandling, nullptr);
    m_notifier.reset();
    ::close(signalPipe[0]);
    ::close(signalPipe[1]);
    signalPipe = {-1, -1};
}

void SessionEnding::onSignal()
{
    std::array<char, 16> bytes{};
    while (::read(signalPipe[0], bytes.data(), bytes.size()) > 0) {
    }
    logger().info(QStringLiteral("Termination signal: the program ends as its window closes"));
    m_endAsWindowCloses();
}

void SessionEnding::commitDataRequested(const std::function<void()> &cancel)
{
    logger().info(QStringLiteral("The session ends: the program ends as its window closes"));
    if (!m_endAsWindowCloses())
        cancel();
}
