#include "features/pos/blocs/tcp_zvt_service.h"

#include <stdexcept>

#include <QCoroAbstractSocket>
#include <QDeadlineTimer>
#include <QMetaObject>
#include <QTcpSocket>

#include "core/logging/developer_log.h"
#include "core/logging/logger.h"
#include "core/storage/secure_key_store.h"
#include "core/utils/pending_work.h"
#include "core/utils/socket_failure.h"
#include "features/pos/blocs/till_screen_logic.h"
#include "features/pos/blocs/zvt_frames.h"

namespace pos {

namespace {

// A command is pending work from its start to its end: the program does not end while the terminal runs
// it, and the worker is told that the terminal is busy.
PendingWork::Ticket terminalWork(const QString &what)
{
    return PendingWork::instance().begin(PendingKind::terminal, what);
}

const QString zvtPasswordKey = QStringLiteral("zvtPassword");
const QString zvtDefaultPassword = QStringLiteral("000000");

bool zvtAcknowledges(const QByteArray &answer)
{
    return zvt::acknowledges(answer);
}

void zvtTrace(const char *direction, const QByteArray &bytes)
{
#ifndef NDEBUG
    qCDebug(developerLog).noquote() << direction << zvt::traceText(bytes);
#else
    Q_UNUSED(direction)
    Q_UNUSED(bytes)
#endif
}

} // namespace

QCoro::Task<QString> storedZvtPassword()
{
    const std::optional<QString> stored = co_await secureKeyStore()->read(zvtPasswordKey);
    co_return stored && !stored->isEmpty() ? QString(*stored) : QString(zvtDefaultPassword);
}

QCoro::Task<void> storeZvtPassword(QString password)
{
    if (!zvt::isValidPassword(password))
        throw std::invalid_argument("Das Terminal-Passwort muss aus sechs Ziffern bestehen.");
    co_await secureKeyStore()->write(zvtPasswordKey, password);
}

ZvtServiceFactory tcpZvtServiceFactory(ZvtClientOptions options)
{
    return [options](const QString &address, int port, ZvtCallbacks callbacks) -> std::shared_ptr<ZvtService> {
        return TcpZvtService::create(address, port, std::move(callbacks), options);
    };
}

std::shared_ptr<TcpZvtService> TcpZvtService::create(QString host, int port, ZvtCallbacks callbacks,
                                                     ZvtClientOptions options)
{
    return std::shared_ptr<TcpZvtService>(
        new TcpZvtService(std::move(host), port, std::move(callbacks), std::move(options)),
        [](TcpZvtService *service) { service->deleteLater(); });
}

TcpZvtService::TcpZvtService(QString host, int port, ZvtCallbacks callbacks, ZvtClientOptions options, QObject *parent)
    : QObject(parent)
    , m_host(std::move(host))
    , m_port(port)
    , m_callbacks(std::move(callbacks))
    , m_options(std::move(options))
{
    if (!m_options.password)
        m_options.password = &storedZvtPassword;
    m_completionTimer.setSingleShot(true);
    QObject::connect(&m_completionTimer, &QTimer::timeout, this, &TcpZvtService::completionTimedOut);
    m_interByteTimer.setSingleShot(true);
    QObject::connect(&m_interByteTimer, &QTimer::timeout, this, &TcpZvtService::dropIncompleteFrame);
}

TcpZvtService::~TcpZvtService()
{
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

bool TcpZvtService::isConnected() const
{
    return m_socket && !m_closing;
}

QCoro::Task<void> TcpZvtService::connect()
{
    if (m_socket || m_closing)
        throw std::runtime_error("Die Verbindung zum Terminal besteht bereits.");
    auto *socket = new QTcpSocket(this);
    m_socket = socket;
    const QPointer<TcpZvtService> self(this);
    // Waits on the socket's state rather than on "connected" alone, so that a refused connection
    // fails at once instead of after the limit.
    const QMetaObject::Connection watch =
        QObject::connect(socket, &QAbstractSocket::stateChanged, this, [this] { wakeWaiters(); });
    socket->connectToHost(m_host, quint16(m_port));
    const QDeadlineTimer deadline(m_options.connectLimit);
    while (self && socket->state() != QAbstractSocket::ConnectedState &&
           socket->state() != QAbstractSocket::UnconnectedState && !deadline.hasExpired()) {
        Wake wake{this, std::chrono::milliseconds(qMax<qint64>(1, deadline.remainingTime()))};
        co_await wake;
    }
    if (!self)
        throw std::runtime_error(notConnectedMessage.toStdString());
    QObject::disconnect(watch);
    const bool connected = socket->state() == QAbstractSocket::ConnectedState;
    if (!connected) {
        const bool timedOut = socket->error() == QAbstractSocket::UnknownSocketError;
        const ShownError failure =
            timedOut ? ShownError(timeoutMessage.toStdString(), timeoutMessage) : socketFailure(*socket);
        m_socket = nullptr;
        socket->abort();
        socket->deleteLater();
        throw failure;
    }
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    QObject::connect(socket, &QTcpSocket::readyRead, this, &TcpZvtService::onReadyRead);
    QObject::connect(socket, &QTcpSocket::disconnected, this, &TcpZvtService::connectionEnded);
    QObject::connect(socket, &QTcpSocket::errorOccurred, this, &TcpZvtService::connectionEnded);
    // Bytes that came with the connection itself.
    if (socket->bytesAvailable() > 0)
        onReadyRead();
}

QCoro::Task<void> TcpZvtService::waitFor(std::function<bool()> done, std::optional<std::chrono::milliseconds> limit)
{
    const QDeadlineTimer deadline = limit ? QDeadlineTimer(*limit) : QDeadlineTimer(QDeadlineTimer::Forever);
    const QPointer<TcpZvtService> self(this);
    while (true) {
        if (!self || !m_socket)
            throw std::runtime_error(notConnectedMessage.toStdString());
        if (done())
            co_return;
        if (deadline.hasExpired())
            throw std::runtime_error(timeoutMessage.toStdString());
        const auto remaining = limit ? std::chrono::milliseconds(qMax<qint64>(1, deadline.remainingTime()))
                                     : std::chrono::milliseconds(-1);
        Wake wake{this, remaining};
        co_await wake;
    }
}

void TcpZvtService::WaitSlot::resume()
{
    if (done)
        return;
    done = true;
    handle.resume();
}

void TcpZvtService::Wake::await_suspend(std::coroutine_handle<> handle)
{
    auto slot = std::make_shared<WaitSlot>();
    slot->handle = handle;
    service->m_waiters.push_back(slot);
    if (limit.count() >= 0)
        QTimer::singleShot(limit, service, [slot] { slot->resume(); });
}

void TcpZvtService::wakeWaiters()
{
    const std::vector<std::shared_ptr<WaitSlot>> waiters = std::move(m_waiters);
    m_waiters.clear();
    for (const std::shared_ptr<WaitSlot> &slot : waiters)
        QTimer::singleShot(0, this, [slot] { slot->resume(); });
}

QCoro::Task<void> TcpZvtService::takeTurn()
{
    if (!isConnected())
        throw std::runtime_error(notConnectedMessage.toStdString());
    // The running command ends by its answer or completion, or by their limits, so the wait ends too.
    const std::function<bool()> runningEnded = [this] {
        return m_closing || (m_operation == Operation::none && !m_waitingForAnswer);
    };
    co_await waitFor(runningEnded, std::nullopt);
    if (m_closing)
        throw std::runtime_error(notConnectedMessage.toStdString());
}

QCoro::Task<QByteArray> TcpZvtService::awaitAnswer(QByteArray command)
{
    m_waitingForAnswer = true;
    m_answer.reset();
    write(command);
    try {
        const std::function<bool()> answered = [this] {
            return m_answer.has_value();
        };
        co_await waitFor(answered, m_options.answerLimit);
    } catch (...) {
        m_waitingForAnswer = false;
        m_answer.reset();
        throw;
    }
    const QByteArray answer = *m_answer;
    m_answer.reset();
    m_waitingForAnswer = false;
    co_return answer;
}

QCoro::Task<QByteArray> TcpZvtService::exchange(Operation operation, QByteArray command, qint64 paymentCents)
{
    co_await takeTurn();
    m_operation = operation;
    m_awaitingCompletion = false;
    m_completed.reset();
    if (operation == Operation::payment) {
        m_ending = ZvtPaymentEnding::forPayment(paymentCents);
        m_approvalReceipt.reset();
    } else {
        m_ending = ZvtPaymentEnding::forCommand();
    }
    m_answerForOperation = true;
    QByteArray answer;
    bool late = false;
    try {
        answer = co_await awaitAnswer(command);
    } catch (...) {
        m_answerForOperation = false;
        late = operation == Operation::payment && m_socket && m_operation == operation;
        if (!late) {
            if (m_operation == operation && !m_awaitingCompletion)
                m_operation = Operation::none;
            wakeWaiters();
            throw;
        }
    }
    if (late) {
        // The acknowledgement is late, yet the terminal may be asking for the card already. It is told
        // to abort, and its answer is awaited up to the completion limit: an approval that still comes
        // is a payment, an abort ends it.
        logger().warning(QStringLiteral("ZVT payment not acknowledged in time, aborting it"));
        m_ending = ZvtPaymentEnding::reduce(m_ending, {.kind = ZvtPaymentEnding::Event::Kind::abortSent}).state;
        m_awaitingCompletion = true;
        m_completionTimer.start(m_options.completionLimit);
        write(zvt::frame(0x06, 0xB0));
        wakeWaiters();
        co_return QByteArray();
    }
    // The answer already moved the operation on when it arrived (handleFrame), since the terminal's
    // next frames may come in the same read, before this resumes. Empty only for a payment being
    // aborted after a missing acknowledgement.
    co_return answer;
}

QCoro::Task<bool> TcpZvtService::passwordCommand(Operation operation, quint8 instruction)
{
    if (!isConnected())
        throw std::runtime_error(notConnectedMessage.toStdString());
    QByteArray data = zvt::passwordField(co_await m_options.password());
    if (operation == Operation::registration)
        data.append('\x08'); // asks for the intermediate status frames
    if (operation == Operation::reversal)
        data.append(m_reversalField);
    const QByteArray answer = co_await exchange(operation, zvt::frame(0x06, instruction, data));
    co_return zvtAcknowledges(answer);
}

QCoro::Task<bool> TcpZvtService::completionOf(Operation operation)
{
    // Ends by the completion or by the completion limit.
    const std::function<bool()> operationEnded = [this, operation] {
        return m_operation != operation;
    };
    co_await waitFor(operationEnded, std::nullopt);
    if (!m_completed)
        throw std::runtime_error(timeoutMessage.toStdString());
    const bool completed = *m_completed;
    m_completed.reset();
    co_return completed;
}

QCoro::Task<bool> TcpZvtService::registerWithoutPassword()
{
    const PendingWork::Ticket running = terminalWork(QStringLiteral("Anmeldung am EC-Terminal läuft"));
    // Each awaited into a named value: GCC 12 mishandles co_await inside a condition or co_return here.
    const bool acknowledged = co_await passwordCommand(Operation::registration, 0x00);
    if (!acknowledged)
        co_return false;
    const bool completed = co_await completionOf(Operation::registration);
    co_return completed;
}

QCoro::Task<bool> TcpZvtService::reversal(qint64 receiptNumber)
{
    if (receiptNumber < 0 || receiptNumber > 9999)
        throw std::invalid_argument("Die Belegnummer des Terminals ist ungültig.");
    const PendingWork::Ticket running = terminalWork(QStringLiteral("Storno am EC-Terminal läuft"));
    m_reversalField = '\x87' + QByteArray::fromHex(QByteArray::number(receiptNumber).rightJustified(4, '0'));
    const bool acknowledged = co_await passwordCommand(Operation::reversal, 0x30);
    if (!acknowledged)
        co_return false;
    const bool completed = co_await completionOf(Operation::reversal);
    co_return completed;
}

QCoro::Task<void> TcpZvtService::idle()
{
    if (!m_socket)
        co_return;
    try {
        const std::function<bool()> idle = [this] {
            return m_operation == Operation::none && !m_waitingForAnswer;
        };
        co_await waitFor(idle, std::nullopt);
    } catch (const std::exception &) {
        // The connection ended: nothing runs any more.
    }
}

QCoro::Task<bool> TcpZvtService::payment(qint64 cents)
{
    const QByteArray amount = zvt::amountField(cents);
    if (!isConnected())
        throw std::runtime_error(notConnectedMessage.toStdString());
    // Until the terminal took it; a payment running on is waited for by `close`.
    const PendingWork::Ticket running = terminalWork(QStringLiteral("Kartenzahlung am EC-Terminal läuft"));
    const QByteArray answer = co_await exchange(Operation::payment, zvt::frame(0x06, 0x01, '\x04' + amount), cents);
    co_return answer.isEmpty() || zvtAcknowledges(answer);
}

QCoro::Task<bool> TcpZvtService::cancel()
{
    if (!isConnected())
        throw std::runtime_error(notConnectedMessage.toStdString());
    const QByteArray abort = zvt::frame(0x06, 0xB0);
    // A payment still waiting for its acknowledgement is let finish that first.
    const std::function<bool()> acknowledged = [this] {
        return m_closing || (!(m_operation == Operation::payment && m_waitingForAnswer) && !m_abortWaiting);
    };
    co_await waitFor(acknowledged, std::nullopt);
    if (m_closing)
        throw std::runtime_error(notConnectedMessage.toStdString());
    if (m_operation == Operation::payment && m_ending.abortSent)
        co_return true; // asked already; the terminal's answer ends the payment
    if (m_operation == Operation::payment && m_awaitingCompletion) {
        m_abortWaiting = true;
        QByteArray answer;
        try {
            answer = co_await awaitAnswer(abort);
        } catch (...) {
            m_abortWaiting = false;
            wakeWaiters();
            throw;
        }
        m_abortWaiting = false;
        wakeWaiters();
        co_return zvtAcknowledges(answer);
    }
    co_return zvtAcknowledges(co_await exchange(Operation::abort, abort));
}

QCoro::Task<bool> TcpZvtService::receiptCopy()
{
    const PendingWork::Ticket running = terminalWork(QStringLiteral("EC-Terminal druckt den Beleg erneut"));
    co_return co_await passwordCommand(Operation::repeatReceipt, 0x20);
}

QCoro::Task<ZvtDayClosing> TcpZvtService::closeDay()
{
    // Whoever waits for the program's end hears how the day ended, even when the page that started it
    // is closed meanwhile.
    PendingWork::Ticket running = terminalWork(till_screen::terminalDayRunning);
    std::optional<ZvtDayClosing> closing;
    std::exception_ptr failure;
    try {
        const bool acknowledged = co_await passwordCommand(Operation::endOfDay, 0x50);
        if (acknowledged) {
            co_await completionOf(Operation::endOfDay);
            closing = m_dayClosing;
        } else {
            closing = ZvtDayClosing{
                .completed = false, .refused = true, .errorCode = std::nullopt, .totalCents = std::nullopt};
        }
    } catch (const std::exception &error) {
        running.setOutcome(till_screen::terminalDayFailure(shownErrorText(error)).text, true);
        failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
    const till_screen::TerminalDayNotice notice = till_screen::terminalDayNotice(*closing);
    running.setOutcome(notice.text, notice.failure);
    co_return *closing;
}

QCoro::Task<void> TcpZvtService::close()
{
    if (!m_socket || m_closing)
        co_return;
    m_closing = true;
    const PendingWork::Ticket running = terminalWork(QStringLiteral("EC-Terminal wird abgemeldet"));
    wakeWaiters(); // commands waiting for their turn give up
    const QPointer<TcpZvtService> self(this);
    // The terminal holds master rights until the running command ends: a payment is asked to abort,
    // and each command ends by its completion or its own limits, before the log-off may be sent.
    if (m_operation == Operation::payment && m_awaitingCompletion && !m_ending.abortSent && !m_abortWaiting) {
        m_ending = ZvtPaymentEnding::reduce(m_ending, {.kind = ZvtPaymentEnding::Event::Kind::abortSent}).state;
        write(zvt::frame(0x06, 0xB0));
    }
    co_await idle();
    if (!self || !m_socket)
        co_return;
    try {
        co_await awaitAnswer(zvt::frame(0x06, 0x02));
    } catch (const std::exception &error) {
        logger().warning(QStringLiteral("ZVT log-off not acknowledged: ") + QString::fromUtf8(error.what()));
    }
    if (!self || !m_socket)
        co_return;
    QPointer<QTcpSocket> socket = m_socket;
    socket->disconnectFromHost();
    if (socket && socket->state() != QAbstractSocket::UnconnectedState)
        co_await qCoro(socket.data()).waitForDisconnected(m_options.answerLimit);
    if (self && m_socket)
        connectionEnded();
}

void TcpZvtService::write(const QByteArray &frame)
{
    if (!m_socket)
        return;
    zvtTrace("[SEND]", frame);
    m_socket->write(frame);
    m_socket->flush();
}

void TcpZvtService::onReadyRead()
{
    if (!m_socket)
        return;
    const QByteArray chunk = m_socket->readAll();
    zvtTrace("[RECV]", chunk);
    m_buffer.append(chunk);
    readFrames();
}

void TcpZvtService::readFrames(bool moreMayCome)
{
    const QPointer<TcpZvtService> self(this);
    while (self && m_socket && !m_buffer.isEmpty()) {
        const zvt::FrameScan scan = zvt::scanFrame(m_buffer, moreMayCome);
        if (scan.skipped > 0) {
            // Bytes that start no frame: line noise. Behind a dropped frame they may be the rest of its
            // data, possibly card data, so only their number is logged then.
            logger().warning(m_resyncing ? QStringLiteral("ZVT bytes of a dropped frame skipped: %1").arg(scan.skipped)
                                         : QStringLiteral("ZVT bytes dropped: ") +
                                               zvt::traceText(m_buffer.left(qMin<qsizetype>(scan.skipped, 16))));
            m_buffer.remove(0, scan.skipped);
            noteGarbled();
        }
        m_resyncing = false;
        if (scan.frameSize == 0)
            break;
        const QByteArray frame = m_buffer.left(scan.frameSize);
        m_buffer.remove(0, scan.frameSize);
        handleFrame(frame);
    }
    if (!self)
        return;
    // Restarted by every read: the limit is between bytes, not for the whole frame.
    if (m_buffer.isEmpty())
        m_interByteTimer.stop();
    else
        m_interByteTimer.start(m_options.interByteLimit);
}

void TcpZvtService::dropIncompleteFrame()
{
    if (m_buffer.isEmpty())
        return;
    if (zvt::scanFrame(m_buffer, false).frameSize > 0) {
        // A frame held back in case the next bytes showed its first byte to be a stray one: none came.
        readFrames(false);
        return;
    }
    // A frame whose declared length never arrives: its first byte was no frame's start. Reading starts
    // over behind it, so a frame that followed is still found.
    logger().warning(QStringLiteral("ZVT incomplete frame dropped: ") + zvtHeaderText(m_buffer) +
                     QStringLiteral(" (%1 bytes)").arg(m_buffer.size()));
    m_buffer.remove(0, 1);
    noteGarbled(true);
    m_resyncing = true;
    readFrames();
    m_resyncing = false;
}

void TcpZvtService::handleFrame(const QByteArray &frame)
{
    using Kind = ZvtPaymentEnding::Event::Kind;
    const auto cls = quint8(frame.at(0));
    const auto instruction = quint8(frame.at(1));
    if (cls == 0x80 || cls == 0x84) {
        if (m_waitingForAnswer && !m_answer) {
            if (m_operation == Operation::payment)
                m_ending = ZvtPaymentEnding::reduce(m_ending, {.kind = Kind::heard}).state;
            answerArrived(frame);
        } else if (m_operation == Operation::payment && m_ending.abortSent) {
            step({.kind = Kind::abortAnswered, .data = frame, .acknowledged = zvtAcknowledges(frame)});
        } else {
            logger().warning(QStringLiteral("ZVT answer without a command: ") + zvt::traceText(frame));
        }
        return;
    }

    if (m_operation == Operation::none) {
        // Nothing of ours runs (never started, or given up at its limit): the frame is not
        // acknowledged, so the terminal does not take it as received, and nothing acts on it.
        logger().warning(QStringLiteral("ZVT frame without a running command dropped: ") + zvtHeaderText(frame));
        return;
    }

    // Every frame of the running command is acknowledged exactly once, whatever it means to us.
    write(zvt::frame(0x80, 0x00));
    if (m_operation == Operation::payment)
        m_ending = ZvtPaymentEnding::reduce(m_ending, {.kind = Kind::heard}).state;

    if (m_waitingForAnswer && !m_answer && m_answerForOperation && !(cls == 0x06 && instruction == 0x1E)) {
        // The terminal works on the command, so it took it: its acknowledgement was lost or garbled.
        // Taken as given, so that this frame and the next are read as the command's own.
        logger().warning(QStringLiteral("ZVT frame before the acknowledgement, taken as acknowledged: ") +
                         zvtHeaderText(frame));
        answerArrived(zvt::frame(0x80, 0x00));
    }

    if (cls == 0x06 && (instruction == 0x0F || instruction == 0x1E) && m_awaitingCompletion) {
        handleCompletion(frame, instruction == 0x1E);
        return;
    }
    if (cls == 0x06 && instruction == 0x1E && m_waitingForAnswer && !m_answer && !m_abortWaiting) {
        // The terminal turned the command down at once instead of acknowledging it.
        answerArrived(frame);
        return;
    }
    if (m_awaitingCompletion)
        step({.kind = cls == 0x04 && instruction == 0x0F ? Kind::status : Kind::otherFrame, .data = frame});
    else if (cls == 0x06 && (instruction == 0x0F || instruction == 0x1E))
        logger().warning(QStringLiteral("ZVT completion before the acknowledgement: ") + zvtHeaderText(frame));
}

bool TcpZvtService::step(const ZvtPaymentEnding::Event &event)
{
    const ZvtPaymentEnding::Step next = ZvtPaymentEnding::reduce(m_ending, event);
    m_ending = next.state;
    const ZvtPaymentEnding::Effects &effects = next.effects;
    if (m_ending.payment)
        m_approvalReceipt = m_ending.approvalReceipt;
    for (const QString &warning : effects.logLines)
        logger().warning(warning);
    if (effects.acknowledgeGarbled)
        write(zvt::frame(0x80, 0x00));
    if (effects.sendAbort)
        write(zvt::frame(0x06, 0xB0));
    switch (effects.timer) {
    case ZvtPaymentEnding::Timer::keep:
        break;
    case ZvtPaymentEnding::Timer::completionLimit:
        m_completionTimer.start(m_options.completionLimit);
        break;
    case ZvtPaymentEnding::Timer::interByteLimit:
        m_completionTimer.start(m_options.interByteLimit);
        break;
    case ZvtPaymentEnding::Timer::answerLimit:
        m_completionTimer.start(m_options.answerLimit);
        break;
    case ZvtPaymentEnding::Timer::now:
        m_completionTimer.start(0);
        break;
    }
    const QPointer<TcpZvtService> self(this);
    if (effects.approved && m_callbacks.onPaymentApproved)
        m_callbacks.onPaymentApproved();
    if (!self)
        return false;
    if (effects.outcome == ZvtPaymentEnding::Outcome::running)
        return true;
    m_completionTimer.stop();
    m_awaitingCompletion = false;
    m_operation = Operation::none;
    wakeWaiters();
    if (!self)
        return false;
    tellPaymentEnded(effects);
    return self;
}

void TcpZvtService::tellPaymentEnded(const ZvtPaymentEnding::Effects &effects)
{
    using Outcome = ZvtPaymentEnding::Outcome;
    switch (effects.outcome) {
    case Outcome::success:
        if (m_callbacks.onPaymentSuccess)
            m_callbacks.onPaymentSuccess();
        break;
    case Outcome::failed:
        if (m_callbacks.onPaymentFailed)
            m_callbacks.onPaymentFailed(effects.message);
        break;
    case Outcome::cancelled:
        if (m_callbacks.onPaymentCancelled)
            m_callbacks.onPaymentCancelled();
        break;
    case Outcome::unknown:
        if (m_callbacks.onPaymentUnknown)
            m_callbacks.onPaymentUnknown(effects.message);
        break;
    case Outcome::otherAmount:
        if (m_callbacks.onPaymentApprovedOtherAmount)
            m_callbacks.onPaymentApprovedOtherAmount(m_ending.amountCents.value_or(0), m_ending.receiptNumber,
                                                     effects.message);
        else if (m_callbacks.onPaymentUnknown)
            m_callbacks.onPaymentUnknown(effects.message);
        break;
    case Outcome::approvedWithoutCompletion:
        if (m_callbacks.onPaymentApprovedWithoutCompletion)
            m_callbacks.onPaymentApprovedWithoutCompletion(effects.message);
        else if (m_callbacks.onPaymentSuccess)
            m_callbacks.onPaymentSuccess();
        break;
    case Outcome::running:
        break;
    }
}

void TcpZvtService::noteGarbled(bool waited)
{
    if (m_operation == Operation::payment)
        step({.kind = ZvtPaymentEnding::Event::Kind::garbled, .waited = waited});
}

void TcpZvtService::answerArrived(const QByteArray &answer)
{
    m_answer = answer;
    if (m_answerForOperation) {
        m_answerForOperation = false;
        const bool holdsTerminal = m_operation == Operation::registration || m_operation == Operation::payment ||
                                   m_operation == Operation::repeatReceipt || m_operation == Operation::endOfDay ||
                                   m_operation == Operation::reversal;
        if (zvtAcknowledges(answer) && holdsTerminal) {
            m_awaitingCompletion = true;
            m_ending = ZvtPaymentEnding::reduce(m_ending, {.kind = ZvtPaymentEnding::Event::Kind::taken}).state;
            m_completionTimer.start(m_options.completionLimit);
        } else {
            m_operation = Operation::none;
        }
    }
    wakeWaiters();
}

void TcpZvtService::handleCompletion(const QByteArray &frame, bool aborted)
{
    const Operation operation = m_operation;
    if (operation == Operation::payment) {
        step({.kind = aborted ? ZvtPaymentEnding::Event::Kind::abort : ZvtPaymentEnding::Event::Kind::completion,
              .data = frame});
        return;
    }
    m_completionTimer.stop();
    m_awaitingCompletion = false;
    m_operation = Operation::none;
    m_ending =
        ZvtPaymentEnding::reduce(m_ending, {.kind = ZvtPaymentEnding::Event::Kind::completion, .data = frame}).state;
    const QByteArray data = zvt::frameData(frame);
    auto codeText = [&data] {
        return data.isEmpty() ? QString() : QStringLiteral(", code ") + zvtCodeText(quint8(data.at(0)));
    };

    if (operation == Operation::registration || operation == Operation::reversal) {
        const zvt::ResultFields own = aborted ? zvt::ResultFields{} : zvt::readResultFields(data);
        const std::optional<quint8> result = own.result ? own.result : m_ending.result;
        m_completed = !aborted && !own.unreadable && (!result || *result == 0x00);
        if (!*m_completed)
            logger().warning(QStringLiteral("ZVT command not completed by the terminal") + codeText());
    } else if (operation == Operation::endOfDay) {
        const zvt::ResultFields own = aborted ? zvt::ResultFields{} : zvt::readResultFields(data);
        const std::optional<quint8> result = own.result ? own.result : m_ending.result;
        m_completed = !aborted && !own.unreadable && (!result || *result == 0x00);
        m_dayClosing = ZvtDayClosing{.completed = *m_completed,
                                     .refused = false,
                                     .errorCode = std::nullopt,
                                     .totalCents = own.amountCents ? own.amountCents : m_ending.amountCents};
        if (!*m_completed) {
            logger().warning(QStringLiteral("ZVT end-of-day not completed by the terminal") + codeText());
            if (aborted && !data.isEmpty())
                m_dayClosing.errorCode = quint8(data.at(0));
            else if (!aborted)
                m_dayClosing.errorCode = result;
        }
    } else if (aborted) {
        logger().warning(QStringLiteral("ZVT command aborted by the terminal") + codeText());
    }
    wakeWaiters();
}

void TcpZvtService::completionTimedOut()
{
    if (m_operation == Operation::payment) {
        step({.kind = ZvtPaymentEnding::Event::Kind::timeout, .connected = !m_socket.isNull()});
        return;
    }
    m_awaitingCompletion = false;
    m_operation = Operation::none;
    logger().warning(QStringLiteral("ZVT terminal did not complete the command in time"));
    wakeWaiters();
}

void TcpZvtService::connectionEnded()
{
    if (!m_socket)
        return;
    QTcpSocket *socket = m_socket;
    m_socket = nullptr;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    m_buffer.clear();
    m_interByteTimer.stop();
    m_completionTimer.stop();
    // A payment the terminal had taken ends here: paid when it was approved, unknown otherwise.
    std::optional<ZvtPaymentEnding::Step> lost;
    if (m_operation == Operation::payment && m_awaitingCompletion) {
        lost = ZvtPaymentEnding::reduce(m_ending, {.kind = ZvtPaymentEnding::Event::Kind::connectionLost});
        m_ending = lost->state;
    }
    m_awaitingCompletion = false;
    m_answerForOperation = false;
    m_operation = Operation::none;
    const bool ours = m_closing;
    m_closing = true; // a client is connected once
    const QPointer<TcpZvtService> self(this);
    wakeWaiters();
    if (!self)
        return;
    if (lost) {
        for (const QString &warning : lost->effects.logLines)
            logger().warning(warning);
        tellPaymentEnded(lost->effects);
    }
    if (!self || ours)
        return;
    logger().warning(QStringLiteral("ZVT connection lost"));
    if (m_callbacks.onConnectionLost)
        m_callbacks.onConnectionLost();
}

} // namespace pos
