#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <variant>

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QTimer>

#include "core/bloc/bloc_base.h"
#include "core/utils/closing_hold.h"
#include "core/utils/pending_work.h"
#include "features/pos/blocs/pos_event.h"
#include "features/pos/blocs/pos_payment_events.h"
#include "features/pos/blocs/pos_state.h"
#include "features/pos/blocs/zvt_service.h"
#include "shop_repository/models/shop.h"

class BoughtDeviceRepository;
class FileOpener;
class CashRegisterRepository;
class PartRepository;

namespace pos {

class ReceiptPrinter;
class PrinterProbe;

// What the till needs of its surroundings besides the backend, replaceable in tests.
struct PosBlocEnvironment {
    // Makes the card-terminal client; empty: the workstation has no terminal client.
    ZvtServiceFactory zvtServiceFactory = {};
    // The TCP probe of the receipt printer; empty: the real one.
    std::shared_ptr<PrinterProbe> printerProbe = {};
    std::function<QDateTime()> clock = [] {
        return QDateTime::currentDateTime();
    };
    std::chrono::milliseconds printerProbeInterval = std::chrono::seconds(30);
    std::chrono::milliseconds printerProbeLimit = std::chrono::seconds(2);
    // A sign-in still running after this long counts as failed.
    std::chrono::milliseconds signInTimeLimit = std::chrono::seconds(30);
    // The receipt printer and drawer; empty: nothing is printed and no drawer is kicked.
    std::shared_ptr<ReceiptPrinter> receiptPrinter = {};
    // Opens checked receipt PDFs and export archives; empty: they are saved and not opened.
    std::shared_ptr<FileOpener> fileOpener = {};
    // The pause between requesting a fiscal export and listing the exports again.
    std::chrono::milliseconds exportSettleDelay = std::chrono::seconds(1);
    // Lines for this till alone (the till opened as a dialog): taken at sign-in in place of the
    // hand-over list, which another till could otherwise empty first.
    std::optional<QList<ReceiptPosition>> ownPositions = std::nullopt;
};

// The receipt that finishes `transaction` for `cart` with `payments`: the tax lines and totals as the
// backend books them.
Receipt finishingReceipt(const Receipt &transaction, const QList<ReceiptPosition> &cart,
                         const QList<ReceiptPayment> &payments, double given);

// The till's state holder: sign-in, drawer session, card terminal and printer probe, the cart and the
// catalogue. The only place that talks to the till's backend, terminal and printer.
//
// Positions are added one at a time in arrival order, so lines added in quick succession share one
// fiscal transaction. Closing cancels an open transaction before it closes the terminal connection;
// both run after `close()` returned, holding nothing of the till.
class PosBloc : public Bloc<PosState>, public ClosingHold {
    Q_OBJECT

public:
    PosBloc(std::shared_ptr<BoughtDeviceRepository> boughtDevices, std::shared_ptr<CashRegisterRepository> cashRegister,
            std::shared_ptr<PartRepository> parts, Shop shop, PosBlocEnvironment environment = {},
            QObject *parent = nullptr);
    ~PosBloc() override;

    static inline const QString signInTimeoutMessage = QStringLiteral("Die Anmeldung der Kasse hat zu lange gedauert.");

    const Shop &shop() const { return m_shop; }
    // The serial-number check and the day's start read these directly; they change no till state.
    const std::shared_ptr<PartRepository> &partRepository() const { return m_parts; }
    const std::shared_ptr<CashRegisterRepository> &cashRegisterRepository() const { return m_cashRegister; }

    void add(const ConsumeUiEvent &event);
    void add(const PosLogin &event);
    void add(const OpenSession &event);
    void add(const ConnectZvt &event);
    void add(const CheckPrinterAvailability &event);
    void add(const PosLoadParts &event);
    void add(const ChangePosTab &event);
    void add(const PosLoadBoughtDevices &event);
    void add(const PosNumpadAction &event);
    void add(const StartAnnulation &event);
    void add(const AddReceiptPosition &event);
    void add(const EditReceiptPosition &event);
    void add(const RemoveReceiptPosition &event);
    void add(const ToggleFavorite &event);
    void add(const ScannerInput &event);

    void add(const PayReceipt &event);
    void add(const StartCardPayment &event);
    void add(const CancelCardPayment &event);
    void add(const CardPaymentSuccess &event);
    void add(const CardPaymentFailed &event);
    void add(const CardPaymentCancelled &event);
    void add(const CardPaymentApproved &event);
    void add(const CardPaymentUnknown &event);
    void add(const CardPaymentNotCharged &event);
    void add(const CardPaymentOtherAmount &event);
    void add(const KeepCardPayment &event);
    void add(const ReverseCardPayment &event);
    void add(const HeldCardReversedByHand &event);

    void add(const OpenDrawer &event);
    void add(const CloseSession &event);
    void add(const CreateDailyClosing &event);
    void add(const ReceiptCopy &event);
    void add(const PrintReceiptRange &event);
    void add(const OpenDsfinvkExportDialog &event);
    void add(const LoadDsfinvkExports &event);
    void add(const TriggerDsfinvkExport &event);
    void add(const DownloadDsfinvkExport &event);

    // A charged card whose receipt is not booked keeps the program open: the receipt it pays whole is
    // booked first, and a charge of part of the cart is refused with the till's own words, as is a card
    // payment whose outcome the terminal left unknown (the card may be charged).
    void settleBeforeClosing() override;
    std::optional<QString> closingRefusal() const override;

    // A payment was confirmed and its receipt is not booked yet.
    bool bookingReceipt() const { return m_paying; }
    // A line's addition or removal is queued or running.
    bool changingCart() const { return m_changingCart; }
    // How a receipt's print failure is told once this till has gone (the page was left, the till dialog
    // closed with the booking): its screen sets a notice on the window that stays.
    void setNoticeWhenGone(std::function<void(const QString &)> tell);

Q_SIGNALS:
    // The queued cart changes have all run: the cart's transaction is what they left it.
    void cartChangesSettled();
    // The sale a payment was finishing is booked, or its booking failed.
    void saleFinishingEnded();
    // The card's part of a split payment (StartCardPayment with `split`) was answered: taken when it
    // goes to the terminal now or waits in the card dialog (no terminal to charge it, or an earlier
    // outcome still unknown); not taken when the till refused it (the cart emptied meanwhile, another
    // payment running, the charge held refusing it), so that no card dialog waits for it.
    void splitCardPartAnswered(bool taken);

protected:
    void onClose() override;
    // The backend's refusals in German words with the backend's own text; the log keeps the error's.
    QString shownText(const std::exception &error) const override;

private:
    QCoro::Task<void> onPosLogin(quint64 attempt);
    void signInTimedOut(quint64 attempt);
    QCoro::Task<void> onOpenSession(double openingCash);
    QCoro::Task<void> onConnectZvt();
    bool tillHasTerminal() const;
    // Connects and registers the till's card terminal; the client the state holds afterwards, none
    // when the connection failed.
    QCoro::Task<std::shared_ptr<ZvtService>> connectTerminal();
    void terminalConnectionLost(const std::weak_ptr<ZvtService> &service);
    QCoro::Task<void> onCheckPrinterAvailability();
    void startPrinterProbe();
    QCoro::Task<void> onLoadParts(std::optional<QString> query);
    QCoro::Task<void> onLoadBoughtDevices(QString query);
    // A catalogue tab (parts, bought devices) grows page by page as its list scrolls: a new search
    // empties the list and starts it over, a further page is appended to the `loaded` records (none is
    // asked for once they are all `matchingSoFar`), an answer overtaken by a newer request is dropped,
    // and a failure empties the list.
    template <typename Record> struct CatalogPage {
        QList<Record> loaded;
        bool newQuery = false;
        std::optional<QString> query;        // a new search's text; none keeps the tab's text
        std::optional<qint64> matchingSoFar; // as the last page said
        quint64 *latest = nullptr;           // the tab's newest request
        std::optional<std::optional<QList<Record>>> PosChanges::*records = nullptr;
        std::optional<qint64> PosChanges::*matching = nullptr;
        std::optional<QString> PosChanges::*queryChange = nullptr;
        std::function<QCoro::Task<std::pair<qint64, QList<Record>>>(int skip)> fetch;
        QString failureSentence;
    };
    template <typename Record> QCoro::Task<void> appendCatalogPage(CatalogPage<Record> page);
    QCoro::Task<void> onStartAnnulation(QString receiptNumber);
    void enqueueCartChange(std::variant<AddReceiptPosition, RemoveReceiptPosition> change);
    QCoro::Task<void> drainCartChanges();
    // Until no cart change is queued or running: a payment goes to the transaction the changes leave,
    // never to one that a change still cancels.
    QCoro::Task<void> untilCartSettled();
    QCoro::Task<void> untilSaleFinishingEnded();
    QCoro::Task<void> onAddReceiptPosition(AddReceiptPosition event);
    QCoro::Task<void> onRemoveReceiptPosition(RemoveReceiptPosition event);
    QCoro::Task<void> onToggleFavorite(Part part);
    QCoro::Task<void> onScannerInput(QString code);
    void emitError(const QString &message);

    QCoro::Task<void> drainPayments();
    QCoro::Task<void> onPayReceipt(PayReceipt event);
    static QCoro::Task<void> printBookedReceipt(QPointer<PosBloc> till, std::function<void(const QString &)> whenGone,
                                                std::shared_ptr<ReceiptPrinter> printer, Receipt receipt,
                                                QString address, int port, Shop shop);
    // What the cashier is told of a booked receipt that did not print, and why (`reason`).
    static QString notPrintedNotice(const QString &receiptNumber, const QString &reason);
    QCoro::Task<void> onStartCardPayment(StartCardPayment event);
    QCoro::Task<void> onCancelCardPayment();
    bool holdsApprovedCardPayment() const;
    // While a charged card waits for its receipt: tells the cashier so and returns true.
    bool refusedForHeldCard();
    void holdCardPayment(const ReceiptPayment &payment, PosChanges changes);
    // Notes the held card payments with the open transaction and its cart, so that they outlive the
    // program until the receipt is booked.
    void noteHeldCardPayments();
    QCoro::Task<void> onReverseCardPayment();
    // The charge a reversal at the terminal names: the one of another amount just charged, else the last
    // held charge the terminal gave its number for.
    std::optional<std::pair<qint64, qint64>> reversibleCharge() const;
    // Takes the held charge of `cents` with the terminal's `reference` (any reference when none) off the
    // receipt, tells the cashier `told` and notes what is still held.
    void dropHeldCharge(qint64 cents, std::optional<QString> reference, const QString &told);

    // Cash leaving the drawer beyond the cash it should hold (the backend's expected closing) is asked
    // about first: true when the question went out and `booking` waits for the answer. When the expected
    // cash cannot be read, the payout goes on.
    QCoro::Task<bool> askedBeforePayout(qint64 payoutCents, std::variant<PayReceipt, OpenDrawer> booking);
    QCoro::Task<void> onOpenDrawer(OpenDrawer event);
    QCoro::Task<void> onCloseSession(QString userName);
    QCoro::Task<void> onCreateDailyClosing(CreateDailyClosing event);
    QCoro::Task<void> onReceiptCopy(ReceiptCopyKind kind);
    QCoro::Task<void> onPrintReceiptRange(QDateTime after, QDateTime before);
    QCoro::Task<void> onLoadDsfinvkExports();
    QCoro::Task<void> onTriggerDsfinvkExport(QDateTime start, QDateTime end);
    QCoro::Task<void> onDownloadDsfinvkExport(QString exportId);
    void openCheckedFile(const QString &path);

    std::shared_ptr<BoughtDeviceRepository> m_boughtDevices;
    std::shared_ptr<CashRegisterRepository> m_cashRegister;
    std::shared_ptr<PartRepository> m_parts;
    Shop m_shop;
    PosBlocEnvironment m_environment;
    QTimer m_printerProbeTimer;
    // The running sign-in's time limit. A timer of the holder's, not a single shot: a single shot lives
    // on for its whole interval after the till page and its holder have gone.
    QTimer m_signInTimer;

    quint64 m_signInAttempt = 0; // the running sign-in; a late answer of an older one is dropped
    quint64 m_signInFinished = 0;
    quint64 m_partsRequest = 0; // newest parts page asked for
    quint64 m_boughtDevicesRequest = 0;
    // Adding and removing lines open and cancel the cart's transaction, so they run one at a time in
    // arrival order: a change never sees a transaction that another change is still opening or
    // cancelling.
    std::deque<std::variant<AddReceiptPosition, RemoveReceiptPosition>> m_cartChanges;
    bool m_changingCart = false;

    // Payments finish the cart's transaction, so they run one at a time: a second one (a double
    // click, the card dialog after the terminal) finds the cart paid and does nothing.
    std::deque<std::pair<PayReceipt, PendingWork::Ticket>> m_payments;
    bool m_paying = false;
    // From the moment a payment took the cart (the changes queued before it have run) until its booking
    // ended: a cart change waits, so that it never cancels or alters the sale being booked.
    bool m_finishingSale = false;
    // The card authorisation the terminal is working on, for the transaction it was started for. Only
    // its completion books a payment; a completion with nothing in flight (the terminal's end-of-day)
    // books nothing.
    struct CardAuthorisation {
        QString receiptNumber;
        qint64 cents = 0;
        bool split = false;
        // Ended without an outcome seen: no other card payment starts until the cashier settles it.
        bool unknown = false;
    };
    std::optional<CardAuthorisation> m_cardInFlight;
    // From the payment sent to the terminal until the till took in its outcome: a write, so that closing
    // the window waits for the outcome with the till still open to hold an approval. Ends at the latest
    // with the till, which hears no outcome any more.
    PendingWork::Ticket m_cardPaymentRunning;
    bool m_connectingTerminal = false;
    // A charge of another amount than asked, which the terminal can still reverse by its number.
    struct ReversibleCharge {
        qint64 terminalReceipt = 0;
        qint64 cents = 0;
    };
    std::optional<ReversibleCharge> m_reversibleCharge;
    bool m_reversing = false;
    std::function<void(const QString &)> m_noticeWhenGone;
};

} // namespace pos
