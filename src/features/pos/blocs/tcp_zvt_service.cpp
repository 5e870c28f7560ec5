#include "features/pos/blocs/tcp_zvt_service.h"

#include <stdexcept>

#include <QCoroAbstractSocket>
#include <QDeadlineTimer>
#include <QMetaObject>
#include <QTcpSocket>

#include "core/logging/developer_log.h"
#include "core/logging/logger.h"
#include "core/storage/secure_key_store.h"
#include "features/pos/blocs/zvt_frames.h"

namespace pos {

namespace {

const QString zvtPasswordKey = QStringLiteral("zvtPassword");
const QString zvtDefaultPassword = QStringLiteral("000000");

bool zvtAcknowledges(const QByteArray &answer)
{
    return answer.size() >= 2 && quint8(answer.at(0)) == 0x80 && quint8(answer.at(1)) == 0x00;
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
           socket->state() != QAbstractSocket::UnconnectedState && !deadline.hasExpired())
        co_await Wake{this, std::chrono::milliseconds(qMax<qint64>(1, deadline.remainingTime()))};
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
        co_await Wake{this, remaining};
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
    co_await waitFor([this] { return m_closing || (m_operation == Operation::none && !m_waitingForAnswer); },
                     std::nullopt);
    if (m_closing)
        throw std::runtime_error(notConnectedMessage.toStdString());
}

QCoro::Task<QByteArray> TcpZvtService::awaitAnswer(QByteArray command)
{
    m_waitingForAnswer = true;
    m_answer.reset();
    write(command);
    try {
        co_await waitFor([this] { return m_answer.has_value(); }, m_options.answerLimit);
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
    if (operation == Operation::payment) {
        m_paymentCents = paymentCents;
        m_paymentResult.reset();
        m_paymentAmount.reset();
    }
    m_answerForOperation = true;
    QByteArray answer;
    try {
        answer = co_await awaitAnswer(command);
    } catch (...) {
        m_answerForOperation = false;
        if (m_operation == operation && !m_awaitingCompletion)
            m_operation = Operation::none;
        wakeWaiters();
        throw;
    }
    // The answer already moved the operation on when it arrived (handleFrame), since the terminal's
    // next frames may come in the same read, before this resumes.
    co_return answer;
}

QCoro::Task<bool> TcpZvtService::passwordCommand(Operation operation, quint8 instruction)
{
    if (!isConnected())
        throw std::runtime_error(notConnectedMessage.toStdString());
    QByteArray data = zvt::passwordField(co_await m_options.password());
    if (operation == Operation::registration)
        data.append('\x08'); // asks for the intermediate status frames
    const QByteArray answer = co_await exchange(operation, zvt::frame(0x06, instruction, data));
    co_return zvtAcknowledges(answer);
}

QCoro::Task<bool> TcpZvtService::registerWithoutPassword()
{
    m_registered.reset();
    if (!co_await passwordCommand(Operation::registration, 0x00))
        co_return false;
    co_await waitFor([this] { return m_operation != Operation::registration; }, std::nullopt);
    if (!m_registered)
        throw std::runtime_error(timeoutMessage.toStdString());
    const bool registered = *m_registered;
    m_registered.reset();
    co_return registered;
}

QCoro::Task<bool> TcpZvtService::payment(qint64 cents)
{
    const QByteArray amount = zvt::amountField(cents);
    if (!isConnected())
        throw std::runtime_error(notConnectedMessage.toStdString());
    const QByteArray answer = co_await exchange(Operation::payment, zvt::frame(0x06, 0x01, '\x04' + amount), cents);
    co_return zvtAcknowledges(answer);
}

QCoro::Task<bool> TcpZvtService::cancel()
{
    if (!isConnected())
        throw std::runtime_error(notConnectedMessage.toStdString());
    const QByteArray abort = zvt::frame(0x06, 0xB0);
    // A payment still waiting for its acknowledgement is let finish that first.
    co_await waitFor(
        [this] { return m_closing || (!(m_operation == Operation::payment && m_waitingForAnswer) && !m_abortWaiting); },
        std::nullopt);
    if (m_closing)
        throw std::runtime_error(notConnectedMessage.toStdString());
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
    co_return co_await passwordCommand(Operation::repeatReceipt, 0x20);
}

QCoro::Task<bool> TcpZvtService::closeDay()
{
    co_return co_await passwordCommand(Operation::endOfDay, 0x50);
}

QCoro::Task<void> TcpZvtService::close()
{
    if (!m_socket || m_closing)
        co_return;
    m_closing = true;
    wakeWaiters(); // commands waiting for their turn give up
    const QPointer<TcpZvtService> self(this);
    const QByteArray logOff = zvt::frame(0x06, 0x02);
    if (!m_waitingForAnswer) {
        try {
            co_await awaitAnswer(logOff);
        } catch (const std::exception &error) {
            logger().warning(QStringLiteral("ZVT log-off not acknowledged: ") + QString::fromUtf8(error.what()));
        }
    } else {
        write(logOff);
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
    const QPointer<TcpZvtService> self(this);
    while (self && m_socket) {
        const qsizetype size = zvt::completeFrameSize(m_buffer);
        if (size == 0)
            break;
        const QByteArray frame = m_buffer.left(size);
        m_buffer.remove(0, size);
        handleFrame(frame);
    }
}

void TcpZvtService::handleFrame(const QByteArray &frame)
{
    const auto cls = quint8(frame.at(0));
    const auto instruction = quint8(frame.at(1));
    if (cls == 0x80 || cls == 0x84) {
        if (m_waitingForAnswer && !m_answer) {
            answerArrived(frame);
        } else {
            logger().warning(QStringLiteral("ZVT answer without a command: ") + zvt::traceText(frame));
        }
        return;
    }

    // Every frame of the terminal is acknowledged exactly once, whatever it means to us.
    write(zvt::frame(0x80, 0x00));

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
        m_completionTimer.start(m_options.completionLimit); // the terminal is still at work
    if (cls == 0x04 && instruction == 0x0F && m_operation == Operation::payment && m_awaitingCompletion) {
        const zvt::ResultFields fields = zvt::readResultFields(zvt::frameData(frame));
        if (fields.result)
            m_paymentResult = fields.result;
        if (fields.amountCents)
            m_paymentAmount = fields.amountCents;
    } else if (cls == 0x06 && (instruction == 0x0F || instruction == 0x1E)) {
        logger().warning(QStringLiteral("ZVT completion without a running command: ") + zvt::traceText(frame));
    }
}

void TcpZvtService::answerArrived(const QByteArray &answer)
{
    m_answer = answer;
    if (m_answerForOperation) {
        m_answerForOperation = false;
        const bool holdsTerminal = m_operation == Operation::registration || m_operation == Operation::payment ||
                                   m_operation == Operation::repeatReceipt || m_operation == Operation::endOfDay;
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
    const QByteArray data = zvt::frameData(frame);

    // What the till is told, decided before anyone is told anything.
    enum class Outcome { none, success, failed, cancelled } outcome = Outcome::none;
    QString failure;
    auto fromCode = [&](quint8 code) {
        const std::optional<QString> text = zvt::failureText(code);
        if (!text) {
            outcome = Outcome::cancelled;
            return;
        }
        outcome = Outcome::failed;
        failure = *text;
        if (*text == QStringLiteral("Unbekannter Fehler."))
            logger().warning(QStringLiteral("ZVT terminal error code ") + zvtCodeText(code));
    };

    if (operation == Operation::registration) {
        m_registered = !aborted;
        if (aborted)
            logger().warning(
                QStringLiteral("ZVT registration aborted by the terminal") +
                (data.isEmpty() ? QString() : QStringLiteral(", code ") + zvtCodeText(quint8(data.at(0)))));
    } else if (operation == Operation::payment) {
        if (aborted) {
            if (data.isEmpty())
                logger().warning(QStringLiteral("ZVT payment aborted by the terminal without a code"));
            else
                fromCode(quint8(data.at(0)));
        } else {
            const zvt::ResultFields own = zvt::readResultFields(data);
            const std::optional<quint8> result = own.result ? own.result : m_paymentResult;
            const std::optional<qint64> amount = own.amountCents ? own.amountCents : m_paymentAmount;
            if (result && *result == 0x00 && (!amount || *amount == m_paymentCents)) {
                outcome = Outcome::success;
            } else if (result && *result != 0x00) {
                fromCode(*result);
            } else {
                outcome = Outcome::failed;
                failure = QStringLiteral("Unbekannter Fehler.");
                logger().warning(result ? QStringLiteral("ZVT payment completed for %1 cents, %2 were asked")
                                              .arg(amount.value_or(0))
                                              .arg(m_paymentCents)
                                        : QStringLiteral("ZVT payment completed without a result code"));
            }
        }
    } else if (aborted) {
        logger().warning(QStringLiteral("ZVT command aborted by the terminal") +
                         (data.isEmpty() ? QString() : QStringLiteral(", code ") + zvtCodeText(quint8(data.at(0)))));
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
    case Outcome::none:
        break;
    }
}

void TcpZvtService::completionTimedOut()
{
    const Operation operation = m_operation;
    m_awaitingCompletion = false;
    m_operation = Operation::none;
    logger().warning(QStringLiteral("ZVT terminal did not complete the command in time"));
    const QPointer<TcpZvtService> self(this);
    wakeWaiters();
    if (self && operation == Operation::payment && m_callbacks.onPaymentFailed)
        m_callbacks.onPaymentFailed(timeoutMessage);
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
    m_completionTimer.stop();
    m_awaitingCompletion = false;
    m_answerForOperation = false;
    m_operation = Operation::none;
    const bool ours = m_closing;
    m_closing = true; // a client is connected once
    const QPointer<TcpZvtService> self(this);
    wakeWaiters();
    if (!self || ours)
        return;
    logger().warning(QStringLiteral("ZVT connection lost"));
    if (m_callbacks.onConnectionLost)
        m_callbacks.onConnectionLost();
}

} // namespace pos
