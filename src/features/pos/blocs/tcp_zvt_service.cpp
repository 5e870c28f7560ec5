#include "features/pos/blocs/tcp_zvt_service.h"

#include <stdexcept>

#include <QCoroAbstractSocket>
#include <QDeadlineTimer>
#include <QMetaObject>
#include <QTcpSocket>

#include "core/logging/developer_log.h"
#include "core/logging/logger.h"
#include "core/storage/secure_key_store.h"
#include "core/utils/german_number.h"
#include "core/utils/pending_work.h"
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

const QString zvtUnknownFailure = QStringLiteral("Unbekannter Fehler.");

QString zvtHeaderText(const QByteArray &frame)
{
    // Class, instruction and length only: the data of a status may be card data.
    return zvt::traceText(frame.left(frame.size() > 2 && quint8(frame.at(2)) == 0xFF ? 5 : 3));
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

QString zvtCodeText(quint8 code)
{
    return QStringLiteral("%1").arg(code, 2, 16, QLatin1Char('0')).toUpper();
}

QString zvtEuros(qint64 cents)
{
    return formatAmount(double(cents) / 100.0);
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
        const QString reason =
            socket->error() == QAbstractSocket::UnknownSocketError ? timeoutMessage : socket->errorString();
        m_socket = nullptr;
        socket->abort();
        socket->deleteLater();
        throw std::runtime_error(reason.toStdString());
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
    m_statusUnreadable = false;
    m_paymentResult.reset();
    m_paymentAmount.reset();
    if (operation == Operation::payment) {
        m_paymentCents = paymentCents;
        m_paymentApproved = false;
        m_paymentGarbled = false;
        m_completionGarbled = false;
        m_paymentHeard = false;
        m_abortSent = false;
        m_approvalReceipt.reset();
        m_paymentReceipt.reset();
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
        m_abortSent = true;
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
    if (m_operation == Operation::payment && m_abortSent)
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
        running.setOutcome(till_screen::terminalDayFailure(QString::fromUtf8(error.what())).text, true);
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
    if (m_operation == Operation::payment && m_awaitingCompletion && !m_abortSent && !m_abortWaiting) {
        m_abortSent = true;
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
    const auto cls = quint8(frame.at(0));
    const auto instruction = quint8(frame.at(1));
    if (cls == 0x80 || cls == 0x84) {
        if (m_waitingForAnswer && !m_answer) {
            if (m_operation == Operation::payment)
                m_paymentHeard = true;
            answerArrived(frame);
        } else if (m_operation == Operation::payment && m_abortSent) {
            abortAnswered(frame);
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
        m_paymentHeard = true;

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
    if (cls == 0x04 && instruction == 0x0F && m_operation == Operation::payment && m_awaitingCompletion &&
        m_paymentResult) {
        // The payment's result came already; a terminal sends it once. A second status is most likely its
        // ending with the class byte garbled: it is waited for no longer than one inter-byte limit, and
        // does not overwrite the result read.
        logger().warning(QStringLiteral("ZVT status after the payment's result, taken as its garbled ending: ") +
                         zvtHeaderText(frame));
        m_paymentGarbled = true;
        m_completionTimer.start(m_options.interByteLimit);
        return;
    }
    if (m_awaitingCompletion) {
        m_completionTimer.start(m_options.completionLimit); // the terminal is still at work
        m_completionGarbled = false;                        // and what came garbled was not its completion
    }
    if (cls == 0x04 && instruction == 0x0F && m_awaitingCompletion)
        readPaymentStatus(frame);
    else if (cls == 0x06 && (instruction == 0x0F || instruction == 0x1E))
        logger().warning(QStringLiteral("ZVT completion before the acknowledgement: ") + zvtHeaderText(frame));
}

void TcpZvtService::noteGarbled(bool waited)
{
    if (m_operation != Operation::payment)
        return;
    m_paymentGarbled = true;
    if (m_awaitingCompletion && (m_paymentApproved || !m_abortSent)) {
        // After the payment's result only its ending is to come: these bytes were most likely it. A clean
        // ending may still follow within an inter-byte limit (none once the bytes waited for it); then
        // the payment ends without it, rather than at the completion limit. Before any result they may
        // be the terminal's abort as well as a status it now waits to have acknowledged: the terminal is
        // then told to abort (completionTimedOut), so that whatever still runs ends and says how.
        if (waited)
            m_completionTimer.start(0);
        else if (!m_completionGarbled)
            m_completionTimer.start(m_options.interByteLimit);
        m_completionGarbled = true;
    }
}

void TcpZvtService::abortAnswered(const QByteArray &answer)
{
    // The terminal answers every command in turn, so the first answer heard since an unacknowledged
    // payment is the payment's own late one, or, when that was lost among garbled bytes, the abort's.
    const bool first = !m_paymentHeard;
    m_paymentHeard = true;
    if (!first)
        return; // the abort's answer after the payment's: the terminal's status and completion decide
    if (!zvtAcknowledges(answer)) {
        // Refused: the terminal runs no payment to abort. It sends nothing more of this one; whether it
        // refused the payment or ran it to its end is on its receipt.
        logger().warning(QStringLiteral("ZVT payment not acknowledged and nothing to abort: ") +
                         zvt::traceText(answer));
        m_completionTimer.stop();
        m_awaitingCompletion = false;
        m_operation = Operation::none;
        m_abortSent = false;
        const QPointer<TcpZvtService> self(this);
        wakeWaiters();
        if (self && m_callbacks.onPaymentUnknown)
            m_callbacks.onPaymentUnknown(
                QStringLiteral("Das Terminal hat die Zahlung nicht bestätigt und meldet keine laufende Zahlung."));
        return;
    }
    // Taken: the terminal's abort follows at once if it ran the payment. Only when the payment's own
    // acknowledgement arrived garbled is this the abort's answer; a late acknowledgement keeps the
    // completion limit for the card.
    if (m_paymentGarbled)
        m_completionTimer.start(m_options.answerLimit);
}

void TcpZvtService::readPaymentStatus(const QByteArray &frame)
{
    const zvt::ResultFields fields = zvt::readResultFields(zvt::frameData(frame));
    if (fields.unreadable) {
        // Its length is unknown, so nothing after it can be read, and nothing before it is taken alone.
        m_statusUnreadable = true;
        logger().warning(QStringLiteral("ZVT status with an unknown field ") + zvtCodeText(*fields.unreadable) +
                         QStringLiteral(" not read"));
        return;
    }
    if (fields.result)
        m_paymentResult = fields.result;
    if (fields.amountCents)
        m_paymentAmount = fields.amountCents;
    if (fields.receiptNumber)
        m_paymentReceipt = fields.receiptNumber;
    if (m_operation == Operation::payment && fields.result == quint8(0x00) && fields.amountCents == m_paymentCents &&
        !m_paymentApproved) {
        m_paymentApproved = true;
        m_approvalReceipt = fields.receiptNumber;
        if (m_callbacks.onPaymentApproved)
            m_callbacks.onPaymentApproved();
    }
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
    m_completionTimer.stop();
    m_awaitingCompletion = false;
    m_operation = Operation::none;
    m_abortSent = false;
    const QByteArray data = zvt::frameData(frame);

    // What the till is told, decided before anyone is told anything.
    enum class Outcome { none, success, failed, cancelled, unknown, otherAmount } outcome = Outcome::none;
    QString failure;
    auto fromCode = [&](quint8 code) {
        const std::optional<QString> text = zvt::failureText(code);
        if (!text) {
            outcome = Outcome::cancelled;
            return;
        }
        outcome = Outcome::failed;
        failure = *text;
        if (*text == zvtUnknownFailure)
            logger().warning(QStringLiteral("ZVT terminal error code ") + zvtCodeText(code));
    };
    auto codeText = [&data] {
        return data.isEmpty() ? QString() : QStringLiteral(", code ") + zvtCodeText(quint8(data.at(0)));
    };

    if (operation == Operation::registration || operation == Operation::reversal) {
        const zvt::ResultFields own = aborted ? zvt::ResultFields{} : zvt::readResultFields(data);
        const std::optional<quint8> result = own.result ? own.result : m_paymentResult;
        m_completed = !aborted && !own.unreadable && (!result || *result == 0x00);
        if (!*m_completed)
            logger().warning(QStringLiteral("ZVT command not completed by the terminal") + codeText());
    } else if (operation == Operation::payment) {
        if (aborted) {
            if (const std::optional<QString> approval = approvalSeenText()) {
                // An approval, then an abort: whether the terminal took the approval back is on its
                // receipt. "Failed" would have the card charged a second time while the first stays unbooked.
                logger().warning(QStringLiteral("ZVT payment aborted by the terminal after its approval") + codeText());
                outcome = Outcome::unknown;
                failure = m_paymentGarbled ? garbledMessage
                                           : *approval + QStringLiteral(" Danach hat es die Zahlung abgebrochen.");
            } else if (data.isEmpty()) {
                // No code, no outcome: failed, so that the payment does not stay open.
                logger().warning(QStringLiteral("ZVT payment aborted by the terminal without a code"));
                outcome = Outcome::failed;
                failure = zvtUnknownFailure;
            } else {
                fromCode(quint8(data.at(0)));
            }
        } else {
            const zvt::ResultFields own = zvt::readResultFields(data);
            if (own.unreadable) {
                m_statusUnreadable = true;
                logger().warning(QStringLiteral("ZVT completion with an unknown field ") +
                                 zvtCodeText(*own.unreadable) + QStringLiteral(" not read"));
            }
            if (own.result && !own.unreadable)
                m_paymentResult = own.result;
            if (own.amountCents && !own.unreadable)
                m_paymentAmount = own.amountCents;
            if (own.receiptNumber && !own.unreadable)
                m_paymentReceipt = own.receiptNumber;
            const std::optional<quint8> result = m_paymentResult;
            const std::optional<qint64> amount = m_paymentAmount;
            if (m_paymentApproved ||
                (!m_statusUnreadable && result == quint8(0x00) && (!amount || *amount == m_paymentCents))) {
                outcome = Outcome::success;
                if (!m_approvalReceipt && own.receiptNumber && !own.unreadable)
                    m_approvalReceipt = own.receiptNumber;
            } else if (m_statusUnreadable) {
                // What the terminal said could not be read: whether the card is charged is not known.
                outcome = Outcome::unknown;
                failure = zvtUnknownFailure;
            } else if (result && *result != 0x00) {
                fromCode(*result);
            } else if (result) {
                // Approved, but another amount than the one asked: charged, yet not what the receipt says.
                logger().warning(QStringLiteral("ZVT payment completed for %1 cents, %2 were asked")
                                     .arg(amount.value_or(0))
                                     .arg(m_paymentCents));
                outcome = Outcome::otherAmount;
                failure = *approvalSeenText();
            } else {
                // Completed without any result: nothing says whether the card was charged.
                logger().warning(QStringLiteral("ZVT payment completed without a result code"));
                outcome = Outcome::unknown;
                failure = QStringLiteral("Das Terminal hat die Zahlung ohne Ergebnis abgeschlossen.");
            }
        }
    } else if (operation == Operation::endOfDay) {
        const zvt::ResultFields own = aborted ? zvt::ResultFields{} : zvt::readResultFields(data);
        const std::optional<quint8> result = own.result ? own.result : m_paymentResult;
        m_completed = !aborted && !own.unreadable && (!result || *result == 0x00);
        m_dayClosing = ZvtDayClosing{.completed = *m_completed,
                                     .refused = false,
                                     .errorCode = std::nullopt,
                                     .totalCents = own.amountCents ? own.amountCents : m_paymentAmount};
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
    // Bytes of this payment were lost or misplaced: an ending that shows no approval may be one whose
    // approval was among them, or a misread result. Only an abort with its code stands.
    const bool abortCode = aborted && !data.isEmpty();
    if (operation == Operation::payment && m_paymentGarbled && !abortCode &&
        (outcome == Outcome::failed || outcome == Outcome::unknown || outcome == Outcome::otherAmount)) {
        logger().warning(QStringLiteral("ZVT payment ended without a readable result after garbled bytes"));
        outcome = Outcome::unknown;
        failure = garbledMessage;
    }

    const QPointer<TcpZvtService> self(this);
    wakeWaiters();
    if (!self)
        return;
    switch (outcome) {
    case Outcome::success:
        if (m_callbacks.onPaymentSuccess)
            m_callbacks.onPaymentSuccess();
        break;
    case Outcome::failed:
        if (m_callbacks.onPaymentFailed)
            m_callbacks.onPaymentFailed(failure);
        break;
    case Outcome::cancelled:
        if (m_callbacks.onPaymentCancelled)
            m_callbacks.onPaymentCancelled();
        break;
    case Outcome::unknown:
        if (m_callbacks.onPaymentUnknown)
            m_callbacks.onPaymentUnknown(failure);
        break;
    case Outcome::otherAmount:
        if (m_callbacks.onPaymentApprovedOtherAmount)
            m_callbacks.onPaymentApprovedOtherAmount(m_paymentAmount.value_or(0), m_paymentReceipt, failure);
        else if (m_callbacks.onPaymentUnknown)
            m_callbacks.onPaymentUnknown(failure);
        break;
    case Outcome::none:
        break;
    }
}

void TcpZvtService::paymentLost(const QString &unknownMessage)
{
    m_abortSent = false;
    if (m_paymentApproved) {
        logger().warning(QStringLiteral("ZVT payment approved, its completion is missing"));
        const QString note = QStringLiteral("Das Terminal hat die Zahlung genehmigt; der Abschluss kam nicht mehr an.");
        if (m_callbacks.onPaymentApprovedWithoutCompletion)
            m_callbacks.onPaymentApprovedWithoutCompletion(note);
        else if (m_callbacks.onPaymentSuccess)
            m_callbacks.onPaymentSuccess();
        return;
    }
    if (m_callbacks.onPaymentUnknown)
        m_callbacks.onPaymentUnknown(m_paymentGarbled ? unknownMessage : approvalSeenText().value_or(unknownMessage));
}

std::optional<QString> TcpZvtService::approvalSeenText() const
{
    if (m_paymentResult != quint8(0x00))
        return std::nullopt;
    const qint64 approved = m_paymentAmount.value_or(m_paymentCents);
    if (approved == m_paymentCents)
        return QStringLiteral("Das Terminal hat die Zahlung über ") + zvtEuros(approved) +
               QStringLiteral(" genehmigt.");
    return QStringLiteral("Das Terminal hat ") + zvtEuros(approved) + QStringLiteral(" genehmigt statt ") +
           zvtEuros(m_paymentCents) + u'.';
}

void TcpZvtService::completionTimedOut()
{
    // A garbled ending behind the payment's result needs no abort: the result was read, nothing else runs.
    const bool endedGarbled = m_operation == Operation::payment && m_completionGarbled && m_paymentResult;
    if (m_operation == Operation::payment && !m_paymentApproved && !endedGarbled && !m_abortSent && m_socket) {
        if (m_completionGarbled) {
            // The terminal sends nothing more before the garbled frame is acknowledged.
            write(zvt::frame(0x80, 0x00));
            m_completionGarbled = false;
        }
        // Silent past the limit: the terminal is told to abort, which also ends its master rights, and
        // gets one more answer limit to say how the payment ended.
        logger().warning(QStringLiteral("ZVT payment not completed in time, aborting it"));
        m_abortSent = true;
        write(zvt::frame(0x06, 0xB0));
        m_completionTimer.start(m_options.answerLimit);
        return;
    }
    const Operation operation = m_operation;
    m_awaitingCompletion = false;
    m_operation = Operation::none;
    const bool garbled = operation == Operation::payment && m_completionGarbled;
    if (garbled) {
        // The ending came, garbled: acknowledged, so that the terminal does not wait for it.
        logger().warning(m_paymentApproved ? QStringLiteral("ZVT payment approved, its completion arrived garbled")
                                           : QStringLiteral("ZVT payment's ending arrived garbled after its result"));
        write(zvt::frame(0x80, 0x00));
        m_completionGarbled = false;
    } else {
        logger().warning(QStringLiteral("ZVT terminal did not complete the command in time"));
    }
    const QPointer<TcpZvtService> self(this);
    wakeWaiters();
    if (self && operation == Operation::payment)
        paymentLost(garbled ? garbledMessage : timeoutMessage);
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
    const bool paymentRunning = m_operation == Operation::payment && m_awaitingCompletion;
    m_awaitingCompletion = false;
    m_answerForOperation = false;
    m_operation = Operation::none;
    const bool ours = m_closing;
    m_closing = true; // a client is connected once
    const QPointer<TcpZvtService> self(this);
    wakeWaiters();
    if (!self)
        return;
    if (paymentRunning)
        paymentLost(QStringLiteral("Die Verbindung zum Terminal ist während der Zahlung abgebrochen."));
    if (!self || ours)
        return;
    logger().warning(QStringLiteral("ZVT connection lost"));
    if (m_callbacks.onConnectionLost)
        m_callbacks.onConnectionLost();
}

} // namespace pos
