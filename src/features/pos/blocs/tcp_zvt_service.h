#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include "features/pos/blocs/zvt_payment_ending.h"
#include "features/pos/blocs/zvt_service.h"

class QTcpSocket;

namespace pos {

struct ZvtClientOptions {
    std::chrono::milliseconds connectLimit = std::chrono::seconds(5);
    // For the terminal's acknowledgement of a command.
    std::chrono::milliseconds answerLimit = std::chrono::seconds(5);
    // For the completion after the acknowledgement; each status frame of the terminal starts it anew.
    std::chrono::milliseconds completionLimit = std::chrono::seconds(120);
    // Between two bytes of one frame; a frame not complete within it is dropped.
    std::chrono::milliseconds interByteLimit = std::chrono::seconds(1);
    // The six-digit terminal password, read when a command that carries it is sent. Empty: the
    // workstation setting "zvtPassword" of the secure key store, "000000" when none is stored.
    std::function<QCoro::Task<QString>()> password = {};
};

// The terminal password of this workstation from the secure key store, "000000" when none is stored.
QCoro::Task<QString> storedZvtPassword();
QCoro::Task<void> storeZvtPassword(QString password);

// `ZvtService` over a TCP connection.
//
// The terminal's bytes are cut into frames by their length byte, however the reads split or join
// them, and each frame is handled once; bytes that start no frame are skipped, and a frame not
// complete within the inter-byte limit is dropped. The terminal's own frames (status 04 ..,
// completion 06 0F, abort 06 1E, print lines) of the running command are acknowledged with 80 00 00;
// frames when no command runs are neither acknowledged nor acted on. Only 80 .. .. and 84 .. ..
// answer a command. A command holds the terminal until its completion (or the limit), so the next one
// waits; only the Abort of a running payment goes in between.
//
// A payment whose status showed result 00 for the amount sent is paid, even when its completion or
// the connection is lost afterwards; one that ends without any outcome seen is reported unknown, and so
// is one that ends without an approval after bytes of it were skipped. A frame of the terminal while
// the command still waits for its acknowledgement counts as that acknowledgement.
class TcpZvtService : public QObject, public ZvtService {
    Q_OBJECT

public:
    // Shared clients are deleted from the event loop, never inside their own socket's signal, where
    // the last holder may let go of them.
    static std::shared_ptr<TcpZvtService> create(QString host, int port, ZvtCallbacks callbacks,
                                                 ZvtClientOptions options = {});
    TcpZvtService(QString host, int port, ZvtCallbacks callbacks, ZvtClientOptions options = {},
                  QObject *parent = nullptr);
    ~TcpZvtService() override;

    QCoro::Task<void> connect() override;
    QCoro::Task<bool> registerWithoutPassword() override;
    QCoro::Task<bool> payment(qint64 cents) override;
    QCoro::Task<bool> cancel() override;
    QCoro::Task<bool> receiptCopy() override;
    QCoro::Task<ZvtDayClosing> closeDay() override;
    QCoro::Task<void> close() override;

    QCoro::Task<bool> reversal(qint64 receiptNumber) override;
    // Waits until no command runs any more (each ends by its completion or its own limits).
    QCoro::Task<void> idle();
    // The receipt number of the last payment the terminal approved, if its status carried one.
    std::optional<qint64> lastApprovalReceipt() const { return m_approvalReceipt; }

    static inline const QString notConnectedMessage = QStringLiteral("Keine Verbindung zum Kartenterminal.");
    static inline const QString &timeoutMessage = ZvtPaymentEnding::timeoutMessage;
    static inline const QString &garbledMessage = ZvtPaymentEnding::garbledMessage;

private:
    // A command suspended until the client's state changes or its limit passes.
    struct WaitSlot {
        std::coroutine_handle<> handle;
        bool done = false;
        void resume();
    };
    struct Wake {
        TcpZvtService *service;
        std::chrono::milliseconds limit; // negative: none
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle);
        void await_resume() const noexcept {}
    };
    // Resumes every waiting command from the event loop, never inside the frame handling that
    // changed the state: each then checks again what it waits for.
    void wakeWaiters();

    enum class Operation { none, registration, payment, abort, repeatReceipt, endOfDay, reversal, logOff };

    QCoro::Task<void> takeTurn();
    // Writes the command and returns the terminal's answer; throws on time-out or a lost connection.
    // The terminal stays held by `operation` until its completion when the answer acknowledges it.
    QCoro::Task<QByteArray> exchange(Operation operation, QByteArray command, qint64 paymentCents = 0);
    QCoro::Task<QByteArray> awaitAnswer(QByteArray command);
    QCoro::Task<bool> passwordCommand(Operation operation, quint8 instruction);
    // After an acknowledged registration or reversal: true when the terminal completed it.
    QCoro::Task<bool> completionOf(Operation operation);
    QCoro::Task<void> waitFor(std::function<bool()> done, std::optional<std::chrono::milliseconds> limit);

    void onReadyRead();
    void readFrames(bool moreMayCome = true);
    void handleFrame(const QByteArray &frame);
    void answerArrived(const QByteArray &answer);
    void handleCompletion(const QByteArray &frame, bool aborted);
    // Feeds the running command's ending an event and does what it says: writes, the limit, the log and,
    // once the payment ended, the till's callback. Returns false when the client was deleted meanwhile.
    bool step(const ZvtPaymentEnding::Event &event);
    void tellPaymentEnded(const ZvtPaymentEnding::Effects &effects);
    void dropIncompleteFrame();
    // Bytes were skipped or a frame dropped while a payment runs; `waited`: after an inter-byte limit.
    void noteGarbled(bool waited = false);
    void finishOperation();
    void completionTimedOut();
    void connectionEnded();
    void write(const QByteArray &frame);
    bool isConnected() const;

    QString m_host;
    int m_port;
    ZvtCallbacks m_callbacks;
    ZvtClientOptions m_options;
    QPointer<QTcpSocket> m_socket;
    QByteArray m_buffer;
    QTimer m_interByteTimer;
    bool m_resyncing = false; // reading on behind a dropped frame
    bool m_closing = false;

    Operation m_operation = Operation::none; // what holds the terminal
    bool m_awaitingCompletion = false;
    QTimer m_completionTimer;
    std::vector<std::shared_ptr<WaitSlot>> m_waiters;
    bool m_waitingForAnswer = false; // at most one command waits for an answer
    std::optional<QByteArray> m_answer;
    bool m_answerForOperation = false; // the awaited answer is the running operation's own
    bool m_abortWaiting = false;
    std::optional<bool> m_completed; // the completion of the running registration, reversal or end-of-day
    ZvtDayClosing m_dayClosing;      // how the last end-of-day ended
    // What the running command's statuses said and, for the Authorisation in flight, how it ends.
    ZvtPaymentEnding m_ending;
    std::optional<qint64> m_approvalReceipt; // of the last payment, kept across the commands after it
    QByteArray m_reversalField;              // the receipt number field of the reversal being sent
};

// The client for the till: `TcpZvtService` with `options`.
ZvtServiceFactory tcpZvtServiceFactory(ZvtClientOptions options = {});

} // namespace pos
