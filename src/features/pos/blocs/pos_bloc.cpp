#include "features/pos/blocs/pos_bloc.h"

#include <utility>

#include <QPointer>

#include "api_repository/api_error.h"
#include "bought_device_repository/bought_device_repository.h"
#include "cash_register_repository/cash_register_repository.h"
#include "core/json/wire.h"
#include "core/logging/logger.h"
#include "core/utils/german_number.h"
#include "core/utils/next_emission.h"
#include "core/utils/pending_work.h"
#include "core/utils/shown_error.h"
#include "features/pos/blocs/printer_probe.h"
#include "features/pos/blocs/receipt_positions_collector.h"
#include "features/pos/blocs/till_amounts.h"
#include "features/pos/blocs/till_screen_logic.h"
#include "part_repository/part_repository.h"

namespace pos {

namespace {

// Whole cents, so that prices are compared and line totals computed exactly.
std::optional<qint64> posCents(double euros)
{
    return till_amounts::checkedCents(euros);
}

double posLineTotal(double unitPrice, double quantity)
{
    return roundToCents(unitPrice * quantity);
}

QString posErrorText(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

bool posIsUnregisteredWorkstation(const QString &text)
{
    return text.contains(QStringLiteral("Device keypair not initialized")) ||
           text.contains(QStringLiteral("No device identifier found")) ||
           text.contains(QStringLiteral("Device not registered"));
}

// Runs after the till closed: holds only what it was handed, never the till. A transaction with a
// charged card is never cancelled: booked when the charge pays the whole cart, otherwise kept open.
QCoro::Task<void> posCloseTill(std::shared_ptr<CashRegisterRepository> cashRegister, std::optional<Receipt> transaction,
                               std::shared_ptr<ZvtService> terminal, QList<ReceiptPosition> cart = {},
                               QList<ReceiptPayment> heldCard = {})
{
    if (transaction && !heldCard.isEmpty()) {
        qint64 held = 0;
        for (const ReceiptPayment &payment : std::as_const(heldCard))
            held += till_amounts::toCents(payment.amount);
        const QString charged = formatAmount(till_amounts::toEuros(held));
        if (held == till_amounts::receiptTotals(cart).gross) {
            const Receipt finishing = finishingReceipt(*transaction, cart, heldCard, till_amounts::toEuros(held));
            try {
                co_await cashRegister->endTransaction(finishing);
                logger().info(QStringLiteral("Receipt with a charged card booked on closing the till: ") + charged);
            } catch (const std::exception &error) {
                logger().error(QStringLiteral("Fehler beim Buchen des Belegs mit belasteter Karte (") + charged +
                                   QStringLiteral("), die Transaktion bleibt offen: ") + posErrorText(error),
                               posErrorText(error), currentStackTrace());
            }
        } else {
            logger().error(QStringLiteral("Die Karte wurde mit ") + charged +
                           QStringLiteral(" belastet, der Beleg ist nicht bezahlt; die Transaktion bleibt offen: ") +
                           transaction->transactionId);
        }
        transaction.reset();
    }
    std::optional<QString> cancelRefused;
    if (transaction) {
        try {
            co_await cashRegister->cancelTransaction(*transaction);
        } catch (const std::exception &error) {
            logger().error(QStringLiteral("Fehler beim Stornieren der offenen Transaktion: ") + posErrorText(error),
                           posErrorText(error), currentStackTrace());
            cancelRefused = shownFailureText(error);
        }
    }
    if (terminal) {
        try {
            co_await terminal->close();
        } catch (const std::exception &error) {
            logger().warning(QStringLiteral("ZVT connection close failed: ") + posErrorText(error));
        }
    }
    // Failing the closing work tells whoever waits for it (the window's close) that the sale is still open.
    if (cancelRefused) {
        throw ShownError("The open transaction was not cancelled",
                         QStringLiteral("Der offene Kassenvorgang wurde nicht storniert: ") + *cancelRefused);
    }
}

QCoro::Task<void> posCancelQuietly(std::shared_ptr<CashRegisterRepository> cashRegister, Receipt transaction)
{
    // Nobody holds the transaction any more: the program must not end before the backend learnt that it
    // is cancelled.
    const PendingWork::Ticket cancelling =
        PendingWork::instance().begin(PendingKind::closing, QStringLiteral("Kassenvorgang wird storniert"));
    try {
        co_await cashRegister->cancelTransaction(transaction);
    } catch (const std::exception &error) {
        logger().error(QStringLiteral("Fehler beim Stornieren der Transaktion: ") + posErrorText(error),
                       posErrorText(error), currentStackTrace());
    }
}

} // namespace

PosBloc::PosBloc(std::shared_ptr<BoughtDeviceRepository> boughtDevices,
                 std::shared_ptr<CashRegisterRepository> cashRegister, std::shared_ptr<PartRepository> parts, Shop shop,
                 PosBlocEnvironment environment, QObject *parent)
    : Bloc<PosState>(QStringLiteral("PosBloc"), PosState{}, parent)
    , m_boughtDevices(std::move(boughtDevices))
    , m_cashRegister(std::move(cashRegister))
    , m_parts(std::move(parts))
    , m_shop(std::move(shop))
    , m_environment(std::move(environment))
{
    if (!m_environment.printerProbe)
        m_environment.printerProbe = std::make_shared<TcpPrinterProbe>();
    m_printerProbeTimer.setTimerType(Qt::CoarseTimer);
    connect(&m_printerProbeTimer, &QTimer::timeout, this, [this] { add(CheckPrinterAvailability{}); });
    m_signInTimer.setSingleShot(true);
    connect(&m_signInTimer, &QTimer::timeout, this, [this] { signInTimedOut(m_signInAttempt); });
}

PosBloc::~PosBloc()
{
    close();
}

void PosBloc::emitError(const QString &message)
{
    emitState(state().copyWith({.status = PosStatus::error, .message = message}));
}

// --- sign-in and what comes with it ---------------------------------------------------------------------

void PosBloc::add(const ConsumeUiEvent &)
{
    emitState(state().copyWith({}));
}

void PosBloc::add(const PosLogin &)
{
    const quint64 attempt = ++m_signInAttempt;
    m_signInTimer.start(m_environment.signInTimeLimit);
    run(onPosLogin(attempt), QStringLiteral("PosLogin"));
}

void PosBloc::signInTimedOut(quint64 attempt)
{
    if (isClosed() || attempt != m_signInAttempt || m_signInFinished == attempt)
        return;
    // The running sign-in is abandoned: whatever it still gets is dropped (and undone) when it arrives.
    ++m_signInAttempt;
    logger().error(QStringLiteral("Fehler beim Anmelden der Kasse: ") + signInTimeoutMessage);
    emitState(state().copyWith({.status = PosStatus::unauthenticated, .message = signInTimeoutMessage}));
}

QCoro::Task<void> PosBloc::onPosLogin(quint64 attempt)
{
    emitState(state().copyWith({.status = PosStatus::unauthenticatedLoading}));
    // The sign-in checks `self` instead of guarding its awaits: it must still undo what it did (put the
    // taken lines back, cancel a transaction it opened) after it was abandoned or the till closed.
    const QPointer<PosBloc> self(this);
    const std::shared_ptr<CashRegisterRepository> cashRegister = m_cashRegister;
    const auto current = [&] {
        return self && !self->isClosed() && self->m_signInAttempt == attempt;
    };

    QList<ReceiptPosition> taken;
    const bool ownLines = m_environment.ownPositions.has_value();
    bool restoredCharge = false;
    std::optional<QString> failure;
    QString shownFailure;
    try {
        const std::optional<CashRegisterClient> till = co_await cashRegister->posLogin();
        if (!current())
            co_return;
        // A till shown as a dialog sells its own lines and tells its page whether they are paid: a sale
        // an earlier run left with a charged card waits for the till page.
        std::optional<Receipt> interrupted;
        if (!ownLines)
            interrupted = co_await cashRegister->cancelInterruptedTransaction();
        if (interrupted && interrupted->transactionState == QStringLiteral("FINISHED")) {
            // The backend booked it after the run that sent it had ended: that run never printed it.
            if (current())
                emitError(notPrintedNotice(interrupted->receiptNumber,
                                           QStringLiteral("das Programm wurde vor der Antwort der Buchung beendet")));
            interrupted.reset();
        }
        if (!current()) {
            if (interrupted)
                logger().warning(QStringLiteral("Sale with a charged card of an earlier run left to the next "
                                                "sign-in: ") +
                                 interrupted->transactionId);
            co_return;
        }
        const std::optional<CashDrawerSession> session = co_await cashRegister->getCashRegisterSession();
        if (!current())
            co_return;

        if (!session) {
            double lastClosingCash = 0;
            try {
                lastClosingCash = co_await cashRegister->getLastClosingAmount();
            } catch (const std::exception &error) {
                logger().error(posErrorText(error), posErrorText(error), currentStackTrace());
            }
            if (!current())
                co_return;
            PosChanges opening;
            opening.status = PosStatus::loaded;
            opening.cashRegisterClient = till;
            opening.uiEvent = makePosUiEvent(ShowCashDrawerOpeningDialog{lastClosingCash});
            emitState(state().copyWith(opening));
        }

        if (interrupted) {
            // The charged sale comes back as it was charged; lines handed over meanwhile wait for the
            // next sale.
            Receipt::Changes bare;
            bare.payments = QList<ReceiptPayment>();
            bare.positions = QList<ReceiptPosition>();
            QList<ReceiptPayment> charged;
            for (const ReceiptPayment &payment : std::as_const(interrupted->payments))
                if (payment.paymentType == ReceiptPayment::nonCash)
                    charged << payment;
            PosChanges restored;
            restored.activeTransaction = std::optional<Receipt>(interrupted->copyWith(bare));
            restored.receiptPositions = interrupted->positions;
            restored.heldCardPayments = charged;
            emitState(state().copyWith(restored));
            restoredCharge = true;
        } else if (m_environment.ownPositions) {
            taken = std::exchange(*m_environment.ownPositions, QList<ReceiptPosition>());
        } else {
            taken = ReceiptPositionCollector::consumeReceiptPositions();
        }
        if (!taken.isEmpty()) {
            const Receipt transaction = co_await cashRegister->startTransaction();
            if (!current()) {
                if (!ownLines)
                    ReceiptPositionCollector::returnReceiptPositions(taken);
                else if (self)
                    self->m_environment.ownPositions = taken;
                co_await posCancelQuietly(cashRegister, transaction);
                co_return;
            }
            emitState(state().copyWith({.activeTransaction = std::optional<Receipt>(transaction)}));
        }

        PosChanges signedIn;
        signedIn.status = PosStatus::loaded;
        signedIn.cashRegisterClient = till;
        signedIn.cashDrawerSession = session;
        if (!restoredCharge)
            signedIn.receiptPositions = taken;
        signedIn.message = QString();
        emitState(state().copyWith(signedIn));
    } catch (const std::exception &error) {
        // The log and the check for an unregistered workstation read the error's own text; the cashier
        // reads it in German.
        failure = posErrorText(error);
        shownFailure = shownFailureText(error);
    }

    if (failure) {
        // The lines were taken for this sign-in only; another till (or the next try) gets them.
        if (!ownLines)
            ReceiptPositionCollector::returnReceiptPositions(taken);
        else if (self)
            self->m_environment.ownPositions = taken;
        logger().error(QStringLiteral("Fehler beim Anmelden der Kasse: ") + *failure, *failure, currentStackTrace());
        if (!current())
            co_return;
        m_signInFinished = attempt;
        emitState(state().copyWith({.status = PosStatus::unauthenticated,
                                    .message = posIsUnregisteredWorkstation(*failure) ? QString() : shownFailure}));
        co_return;
    }
    m_signInFinished = attempt;
    add(PosLoadParts{QString()});
    add(ConnectZvt{});
    startPrinterProbe();
    // A charge of an earlier run that pays its whole cart is booked with its transaction at once, as
    // "Beleg erneut buchen" would; any other stays held on the banner.
    if (restoredCharge && state().cashDrawerSession &&
        state().heldCardCents() == till_amounts::receiptTotals(state().receiptPositions).gross)
        add(PayReceipt{{}, 0});
}

void PosBloc::add(const OpenSession &event)
{
    run(onOpenSession(event.openingCash), QStringLiteral("OpenSession"));
}

QCoro::Task<void> PosBloc::onOpenSession(double openingCash)
{
    if (state().cashDrawerSession)
        co_return;
    emitState(state().copyWith({.status = PosStatus::loading}));
    try {
        const CashDrawerSession session = co_await guard(m_cashRegister->openCashRegisterSession(openingCash));
        emitState(state().copyWith(
            {.status = PosStatus::loaded, .cashDrawerSession = std::optional<CashDrawerSession>(session)}));
    } catch (const std::exception &error) {
        emitError(logError(QStringLiteral("Fehler beim Öffnen der Kassensitzung: "), error));
    }
}

void PosBloc::add(const ConnectZvt &)
{
    run(onConnectZvt(), QStringLiteral("ConnectZvt"));
}

QCoro::Task<void> PosBloc::onConnectZvt()
{
    if (m_connectingTerminal)
        co_return; // a connection is being made already
    co_await connectTerminal();
}

bool PosBloc::tillHasTerminal() const
{
    const std::optional<CashRegisterClient> &till = state().cashRegisterClient;
    return till && till->zvtAddress && m_environment.zvtServiceFactory;
}

QCoro::Task<std::shared_ptr<ZvtService>> PosBloc::connectTerminal()
{
    if (!tillHasTerminal())
        co_return std::shared_ptr<ZvtService>();
    const CashRegisterClient till = *state().cashRegisterClient;
    if (!till.zvtPort) {
        logger().warning(QStringLiteral("ZVT connection failed: no port for ") + *till.zvtAddress);
        co_return std::shared_ptr<ZvtService>();
    }
    const QPointer<PosBloc> self(this);
    m_connectingTerminal = true;
    struct ConnectingEnds {
        QPointer<PosBloc> bloc;
        ~ConnectingEnds()
        {
            if (bloc)
                bloc->m_connectingTerminal = false;
        }
    } connectingEnds{self};
    auto lost = std::make_shared<std::weak_ptr<ZvtService>>();
    ZvtCallbacks callbacks;
    callbacks.onConnectionLost = [self, lost] {
        if (self)
            self->terminalConnectionLost(*lost);
    };
    // An outcome ends the running payment once the till took it in, so that what it starts (booking the
    // receipt an approval pays) already runs when the window's close looks again.
    const auto outcome = [self](const auto &event) {
        if (!self || self->isClosed())
            return;
        self->add(event);
        if (self)
            self->m_cardPaymentRunning.end();
    };
    callbacks.onPaymentSuccess = [outcome] {
        outcome(CardPaymentSuccess{});
    };
    callbacks.onPaymentFailed = [outcome](const QString &message) {
        outcome(CardPaymentFailed{message});
    };
    callbacks.onPaymentCancelled = [outcome] {
        outcome(CardPaymentCancelled{});
    };
    callbacks.onPaymentApprovedWithoutCompletion = [outcome](const QString &note) {
        outcome(CardPaymentSuccess{false, note});
    };
    callbacks.onPaymentApproved = [self] {
        if (self && !self->isClosed())
            self->add(CardPaymentApproved{});
    };
    callbacks.onPaymentUnknown = [outcome](const QString &message) {
        outcome(CardPaymentUnknown{message});
    };
    callbacks.onPaymentApprovedOtherAmount = [outcome](qint64 cents, std::optional<qint64> receipt,
                                                       const QString &message) {
        outcome(CardPaymentOtherAmount{cents, receipt, message});
    };
    const std::shared_ptr<ZvtService> terminal =
        m_environment.zvtServiceFactory(*till.zvtAddress, *till.zvtPort, std::move(callbacks));
    if (!terminal)
        co_return std::shared_ptr<ZvtService>();
    *lost = terminal;

    // Until this frame ends: a till closed while the terminal connects (one switched off waits for the
    // connect's limit) ends it, and logs off from a terminal that answered, before the program ends.
    const PendingWork::Ticket connecting = PendingWork::instance().begin(
        PendingKind::terminal, QStringLiteral("Verbindung zum EC-Terminal wird aufgebaut"));
    bool connected = false;
    try {
        co_await terminal->connect();
        connected = true;
    } catch (const std::exception &error) {
        logger().warning(QStringLiteral("ZVT connection failed: ") + posErrorText(error));
    }
    if (!self || self->isClosed()) {
        if (connected)
            co_await posCloseTill(nullptr, std::nullopt, terminal);
        co_return std::shared_ptr<ZvtService>();
    }
    if (!connected)
        co_return std::shared_ptr<ZvtService>();
    emitState(state().copyWith({.zvtService = terminal}));

    bool registered = false;
    try {
        registered = co_await guard(terminal->registerWithoutPassword());
    } catch (const std::exception &error) {
        logger().warning(QStringLiteral("ZVT registration failed: ") + posErrorText(error));
    }
    if (registered && state().zvtService == terminal)
        emitState(state().copyWith({.zvtStatus = ZvtStatus::registered, .zvtService = terminal}));
    co_return state().zvtService;
}

void PosBloc::terminalConnectionLost(const std::weak_ptr<ZvtService> &service)
{
    const std::shared_ptr<ZvtService> terminal = service.lock();
    if (isClosed() || !terminal || state().zvtService != terminal)
        return;
    logger().warning(QStringLiteral("ZVT connection lost"));
    // A dropped terminal is no longer one to pay with; the till offers finishing by hand instead. The
    // outcome of the payment it ended (approved, or unknown) stays on show.
    const bool outcomeShown =
        state().zvtStatus == ZvtStatus::paymentUnknown || state().zvtStatus == ZvtStatus::paymentSuccessful;
    emitState(state().copyWith({.zvtStatus = outcomeShown ? *state().zvtStatus : ZvtStatus::unavailable,
                                .zvtService = std::shared_ptr<ZvtService>()}));
}

void PosBloc::add(const CheckPrinterAvailability &)
{
    run(onCheckPrinterAvailability(), QStringLiteral("CheckPrinterAvailability"));
}

QCoro::Task<void> PosBloc::onCheckPrinterAvailability()
{
    if (!state().cashRegisterClient)
        co_return;
    const CashRegisterClient till = *state().cashRegisterClient;
    bool available = false;
    try {
        co_await guard(
            m_environment.printerProbe->probe(till.printerAddress, till.printerPort, m_environment.printerProbeLimit));
        available = true;
    } catch (const std::exception &error) {
        logger().warning(QStringLiteral("Printer connection check failed: ") + posErrorText(error));
    }
    if (state().printerAvailable != available)
        emitState(state().copyWith({.status = PosStatus::loaded, .printerAvailable = available}));
}

void PosBloc::startPrinterProbe()
{
    m_printerProbeTimer.stop();
    add(CheckPrinterAvailability{});
    m_printerProbeTimer.start(m_environment.printerProbeInterval);
}

QString PosBloc::shownText(const std::exception &error) const
{
    return shownFailureText(error);
}

void PosBloc::onClose()
{
    m_printerProbeTimer.stop();
    // A closed till takes in no outcome: the terminal connection's close, itself awaited, ends the payment.
    m_cardPaymentRunning.end();
    // The program waits for it before it ends: the backend must learn that the transaction is cancelled.
    // A transaction whose booking is on its way (the program ended without waiting for it) may be booked
    // by now and is never cancelled here: its note stays, and the next start asks the backend about it.
    const std::optional<Receipt> open = m_paying ? std::nullopt : state().activeTransaction;
    runClosingWork(
        posCloseTill(m_cashRegister, open, state().zvtService, state().receiptPositions, state().heldCardPayments),
        QStringLiteral("close"), QStringLiteral("Kasse wird geschlossen"));
}

// --- catalogue ------------------------------------------------------------------------------------------

void PosBloc::add(const PosLoadParts &event)
{
    run(onLoadParts(event.query), QStringLiteral("PosLoadParts"));
}

QCoro::Task<void> PosBloc::onLoadParts(std::optional<QString> query)
{
    CatalogPage<Part> page{.loaded = state().parts.value_or(QList<Part>()),
                           .newQuery = !query || *query != state().partQuery,
                           .query = query,
                           .matchingSoFar = state().matchingParts,
                           .latest = &m_partsRequest,
                           .records = &PosChanges::parts,
                           .matching = &PosChanges::matchingParts,
                           .queryChange = &PosChanges::partQuery,
                           .fetch = {},
                           .failureSentence = QStringLiteral("Fehler beim Laden der Teile: ")};
    page.fetch = [this](int skip) {
        PartQuery query;
        query.offset = skip;
        query.favoritesFirst = true;
        return m_parts->queryParts(state().partQuery, query);
    };
    co_await appendCatalogPage(std::move(page));
}

void PosBloc::add(const ChangePosTab &event)
{
    if (event.partTab == state().partTab)
        return;
    emitState(state().copyWith({.partTab = event.partTab, .status = PosStatus::loaded}));
    if (event.partTab)
        add(PosLoadParts{QString()});
    else
        add(PosLoadBoughtDevices{QString()});
}

void PosBloc::add(const PosLoadBoughtDevices &event)
{
    run(onLoadBoughtDevices(event.query), QStringLiteral("PosLoadBoughtDevices"));
}

QCoro::Task<void> PosBloc::onLoadBoughtDevices(QString query)
{
    CatalogPage<BoughtDevice> page{.loaded = state().boughtDevices.value_or(QList<BoughtDevice>()),
                                   .newQuery = query != state().boughtDeviceQuery,
                                   .query = query,
                                   .matchingSoFar = state().matchingBoughtDevices,
                                   .latest = &m_boughtDevicesRequest,
                                   .records = &PosChanges::boughtDevices,
                                   .matching = &PosChanges::matchingBoughtDevices,
                                   .queryChange = &PosChanges::boughtDeviceQuery,
                                   .fetch = {},
                                   .failureSentence = QStringLiteral("Fehler beim Laden der Gebrauchtgeräte: ")};
    page.fetch = [this](int skip) {
        return m_boughtDevices->queryBoughtDevices(state().boughtDeviceQuery, skip);
    };
    co_await appendCatalogPage(std::move(page));
}

template <typename Record> QCoro::Task<void> PosBloc::appendCatalogPage(CatalogPage<Record> page)
{
    if (!page.newQuery && page.matchingSoFar && page.loaded.size() >= *page.matchingSoFar)
        co_return;
    if (page.newQuery) {
        PosChanges reset;
        reset.status = PosStatus::loaded;
        reset.*page.records = std::optional<QList<Record>>();
        reset.*page.queryChange = page.query;
        emitState(state().copyWith(reset));
    }
    const quint64 request = ++*page.latest;
    try {
        const int skip = page.newQuery ? 0 : int(page.loaded.size());
        const std::pair<qint64, QList<Record>> answer = co_await guard(page.fetch(skip));
        if (request != *page.latest)
            co_return; // a newer query or page was asked for meanwhile
        QList<Record> records = page.newQuery ? QList<Record>() : page.loaded;
        records += answer.second;
        PosChanges loadedPage;
        loadedPage.status = PosStatus::loaded;
        loadedPage.*page.records = std::optional<QList<Record>>(records);
        loadedPage.*page.matching = answer.first;
        emitState(state().copyWith(loadedPage));
    } catch (const std::exception &error) {
        if (request != *page.latest)
            co_return;
        const QString text = logError(page.failureSentence, error);
        PosChanges failed;
        failed.status = PosStatus::error;
        failed.message = text;
        failed.*page.records = std::optional<QList<Record>>();
        emitState(state().copyWith(failed));
    }
}

void PosBloc::add(const ToggleFavorite &event)
{
    run(onToggleFavorite(event.part), QStringLiteral("ToggleFavorite"));
}

QCoro::Task<void> PosBloc::onToggleFavorite(Part part)
{
    emitState(state().copyWith({.parts = std::optional<QList<Part>>()}));
    try {
        co_await guard(m_parts->updatePart(part, part.copyWith({}, !part.favorite)));
        add(PosLoadParts{});
    } catch (const std::exception &error) {
        emitError(logError(QStringLiteral("Fehler beim Speichern des Favoriten: "), error));
    }
}

// --- cart ---------------------------------------------------------------------------------------------

void PosBloc::add(const PosNumpadAction &event)
{
    if (!state().cashDrawerSession)
        return;
    const QString &price = state().price;
    if (event.key == QStringLiteral("remove")) {
        if (!price.isEmpty())
            emitState(state().copyWith({.price = price.chopped(1)}));
    } else if (event.key == QStringLiteral("clear")) {
        emitState(state().copyWith({.price = QString()}));
    } else if (event.key == QStringLiteral("save")) {
        // Digits keep arriving without a limit (a scanner's code passes through the entry too); an
        // amount beyond the till's limit is refused only when it is to become a line.
        const till_screen::EntryReading reading = till_screen::readEntry(price);
        if (reading == till_screen::EntryReading::beyondLimit)
            emitError(till_amounts::amountLimitMessage());
        else if (reading == till_screen::EntryReading::amount)
            emitState(state().copyWith({.uiEvent = makePosUiEvent(ShowPositionDialog{})}));
    } else if (event.key == QStringLiteral("-")) {
        emitState(state().copyWith({.price = price.startsWith(u'-') ? price.mid(1) : QStringLiteral("-") + price}));
    } else {
        emitState(state().copyWith({.price = price + event.key, .status = PosStatus::loaded}));
    }
}

void PosBloc::add(const AddReceiptPosition &event)
{
    enqueueCartChange(event);
}

void PosBloc::add(const RemoveReceiptPosition &event)
{
    enqueueCartChange(event);
}

void PosBloc::enqueueCartChange(std::variant<AddReceiptPosition, RemoveReceiptPosition> change)
{
    m_cartChanges.push_back(std::move(change));
    if (!m_changingCart)
        run(drainCartChanges(), QStringLiteral("AddReceiptPosition"));
}

QCoro::Task<void> PosBloc::drainCartChanges()
{
    m_changingCart = true;
    while (!m_cartChanges.empty()) {
        const std::variant<AddReceiptPosition, RemoveReceiptPosition> change = std::move(m_cartChanges.front());
        m_cartChanges.pop_front();
        // A closed till throws BlocClosed, which ends the queue with it; any other failure ends only
        // its own change, so the queue never stalls.
        try {
            co_await guard(untilSaleFinishingEnded());
            if (const auto *adding = std::get_if<AddReceiptPosition>(&change))
                co_await onAddReceiptPosition(*adding);
            else
                co_await onRemoveReceiptPosition(std::get<RemoveReceiptPosition>(change));
        } catch (const std::exception &error) {
            logError(QStringLiteral("Fehler beim Ändern der Positionen: "), error);
        }
    }
    m_changingCart = false;
    Q_EMIT cartChangesSettled();
}

QCoro::Task<void> PosBloc::untilCartSettled()
{
    while (m_changingCart)
        co_await nextEmission(this, &PosBloc::cartChangesSettled);
}

QCoro::Task<void> PosBloc::untilSaleFinishingEnded()
{
    while (m_finishingSale)
        co_await nextEmission(this, &PosBloc::saleFinishingEnded);
}

QCoro::Task<void> PosBloc::onAddReceiptPosition(AddReceiptPosition event)
{
    if (!state().cashDrawerSession)
        co_return;
    // The lines are what the charged card paid for; changed, its receipt could not be booked with it.
    if (refusedForHeldCard())
        co_return;
    ReceiptPosition position = event.position;
    // A stored price with more decimals than cents is booked as its line shows it, so that the lines add
    // up to the receipt's total. A cancellation mirrors its receipt as it was booked.
    if (!event.annulatedReceiptNumber && (roundToCents(position.unitPrice) != position.unitPrice ||
                                          roundToCents(position.totalPrice) != position.totalPrice)) {
        position.unitPrice = roundToCents(position.unitPrice);
        position.totalPrice = posLineTotal(position.unitPrice, position.quantity);
    }
    // Refused before a transaction is started for it. A cart with lines is checked once the line is in
    // it (below): checked here, each line added copied the whole cart once more.
    if (state().receiptPositions.isEmpty() && !till_amounts::cartWithinLimit({position})) {
        emitError(till_amounts::amountLimitMessage());
        co_return;
    }

    if (state().receiptPositions.isEmpty() && !state().activeTransaction) {
        const QPointer<PosBloc> self(this);
        const std::shared_ptr<CashRegisterRepository> cashRegister = m_cashRegister;
        std::optional<Receipt> transaction;
        QString failure;
        try {
            transaction = co_await cashRegister->startTransaction(event.annulatedReceiptNumber);
        } catch (const std::exception &error) {
            const QString logged = posErrorText(error);
            logger().error(QStringLiteral("Fehler beim Starten der Transaktion: ") + logged, logged,
                           currentStackTrace());
            failure = shownFailureText(error);
        }
        if (!self || self->isClosed()) {
            // Nobody holds the new transaction any more: it must not stay open on the backend.
            if (transaction)
                co_await posCancelQuietly(cashRegister, *transaction);
            throw BlocClosed{};
        }
        if (!transaction) {
            // Without a transaction the line cannot be booked; the cashier must learn why it is missing.
            emitError(QStringLiteral("Die Position konnte nicht hinzugefügt werden: die Transaktion konnte nicht "
                                     "gestartet werden (") +
                      failure + u')');
            co_return;
        }
        emitState(state().copyWith({.status = PosStatus::loaded, .activeTransaction = transaction}));
    }

    if (state().activeTransaction && state().activeTransaction->isAnnulation() && !event.annulatedReceiptNumber) {
        emitError(QStringLiteral("Zu einer Stornierung können keine neuen Position hinzugefügt werden."));
        co_return;
    }

    QList<ReceiptPosition> cart = state().receiptPositions;
    if (position.part && !position.part->useSerial) {
        const Part &part = *position.part;
        // The same product at the same price: the part number tells products apart, a name does not.
        for (qsizetype i = 0; i < cart.size(); ++i) {
            const ReceiptPosition &line = cart.at(i);
            if (!line.part || line.part->partNumber != part.partNumber ||
                posCents(line.unitPrice) != posCents(part.priceBruttoB2C))
                continue;
            const double quantity = line.quantity + 1;
            if (!part.service && quantity > part.availableCount) {
                emitError(QStringLiteral("Dieses Teil ist nicht mehr verfügbar!"));
                co_return;
            }
            cart[i] = line.copyWith({}, quantity, {}, posLineTotal(line.unitPrice, quantity),
                                    line.individualParts + position.individualParts);
            if (!till_amounts::cartWithinLimit(cart)) {
                emitError(till_amounts::amountLimitMessage());
                co_return;
            }
            emitState(state().copyWith({.receiptPositions = cart}));
            co_return;
        }
    }

    if (position.reference) {
        for (const ReceiptPosition &line : std::as_const(cart)) {
            if (line.reference == position.reference) {
                emitError(QStringLiteral("Das Teil mit der ID ") + *position.reference +
                          QStringLiteral(" existiert bereits in der Positionsliste!"));
                co_return;
            }
        }
    }
    cart.append(position);
    if (!till_amounts::cartWithinLimit(cart)) {
        emitError(till_amounts::amountLimitMessage());
        co_return;
    }
    emitState(state().copyWith({.price = QString(), .receiptPositions = cart, .status = PosStatus::loaded}));
}

QCoro::Task<void> PosBloc::onRemoveReceiptPosition(RemoveReceiptPosition event)
{
    if (!state().cashDrawerSession || event.index < 0 || event.index >= state().receiptPositions.size())
        co_return;
    if (refusedForHeldCard())
        co_return;
    QList<ReceiptPosition> cart = state().receiptPositions;
    const ReceiptPosition line = cart.at(event.index);
    if (line.quantity > 1 && !event.removeAll) {
        const double quantity = line.quantity - 1;
        cart[event.index] = line.copyWith({}, quantity, {}, posLineTotal(line.unitPrice, quantity));
    } else {
        cart.removeAt(event.index);
        if (cart.isEmpty() && state().activeTransaction && m_cardInFlight) {
            // The terminal charges for this transaction right now: cancelled, its charge would belong to
            // no receipt. The card dialog ends the payment first.
            logger().warning(QStringLiteral("Last line kept while a card payment runs for its transaction"));
            co_return;
        }
        if (cart.isEmpty() && state().activeTransaction) {
            try {
                co_await guard(m_cashRegister->cancelTransaction(*state().activeTransaction));
            } catch (const std::exception &error) {
                // The transaction stays open and the line in the cart: removing it again retries.
                logError(QStringLiteral("Fehler beim Stornieren der Transaktion: "), error);
                co_return;
            }
            emitState(state().copyWith({.status = PosStatus::loaded, .activeTransaction = std::optional<Receipt>()}));
        }
    }
    emitState(state().copyWith({.receiptPositions = cart, .status = PosStatus::loaded}));
}

void PosBloc::add(const EditReceiptPosition &event)
{
    if (!state().cashDrawerSession || event.index < 0 || event.index >= state().receiptPositions.size())
        return;
    if (refusedForHeldCard())
        return;
    QList<ReceiptPosition> cart = state().receiptPositions;
    ReceiptPosition position = event.position;
    position.totalPrice = posLineTotal(position.unitPrice, position.quantity);
    cart[event.index] = position;
    if (!till_amounts::cartWithinLimit(cart)) {
        emitError(till_amounts::amountLimitMessage());
        return;
    }
    emitState(state().copyWith({.receiptPositions = cart, .status = PosStatus::loaded}));
}

void PosBloc::add(const StartAnnulation &event)
{
    run(onStartAnnulation(event.receiptNumber), QStringLiteral("StartAnnulation"));
}

QCoro::Task<void> PosBloc::onStartAnnulation(QString receiptNumber)
{
    try {
        const Receipt receipt = co_await guard(m_cashRegister->getReceipt(receiptNumber));
        for (const ReceiptPosition &position : receipt.positions) {
            ReceiptPosition negated = position.copyWith(QString(), {}, -position.unitPrice, -position.totalPrice);
            // A line of the new receipt, numbered by the backend as every line the till makes; the
            // annulled receipt is named by the transaction's annulation reference.
            negated.receiptNumber.clear();
            add(AddReceiptPosition{negated, receipt.receiptNumber});
        }
    } catch (const std::exception &error) {
        emitError(logError(QStringLiteral("Fehler beim Laden des Belegs: "), error));
    }
}

void PosBloc::add(const ScannerInput &event)
{
    if (!state().cashDrawerSession)
        return;
    run(onScannerInput(event.code), QStringLiteral("ScannerInput"));
}

QCoro::Task<void> PosBloc::onScannerInput(QString code)
{
    logger().info(QStringLiteral("Scanner input: ") + code);
    emitState(state().copyWith({.price = QString(), .status = PosStatus::loaded}));
    std::optional<QString> message;
    try {
        std::optional<ReceiptPosition> position;
        if (code.startsWith(QStringLiteral("bd-"))) {
            const BoughtDevice device = co_await guard(m_boughtDevices->resolveBoughtDeviceNumber(code.mid(3)));
            if (device.soldDevice)
                co_return; // sold already: nothing to sell, nothing to say
            position = till_screen::boughtDevicePosition(device);
        } else if (code.size() < 9) {
            const IndividualPart piece = co_await guard(m_parts->resolveShort(code));
            position = till_screen::partPosition(
                piece.part, {piece}, piece.part.useSerial ? std::optional<QString>(piece.shortId) : std::nullopt);
        } else {
            const ResolvedPart resolved = co_await guard(m_parts->resolvePartNumber(code));
            if (resolved.individualPart)
                position =
                    till_screen::partPosition(resolved.individualPart->part, {*resolved.individualPart}, std::nullopt);
            else if (resolved.part)
                position = till_screen::partPosition(*resolved.part, {}, std::nullopt);
        }
        if (position)
            add(AddReceiptPosition{*position, std::nullopt});
    } catch (const NotFoundError &error) {
        logError(QStringLiteral("Fehler beim Auflösen des Scans: "), error);
        message = posErrorText(error).contains(QStringLiteral("No available individual part"))
                      ? QStringLiteral("Es sind keine Teile dieses Typs mehr verfügbar.")
                      : QStringLiteral("Es konnte kein Teil mit der ID ") + code + QStringLiteral(" gefunden werden.");
    } catch (const ConflictError &error) {
        logError(QStringLiteral("Fehler beim Auflösen des Scans: "), error);
        message = posErrorText(error).contains(QStringLiteral("uses serial numbers"))
                      ? QStringLiteral("Das Teil ") + code +
                            QStringLiteral(" verwendet Seriennummern. Bitte das Etikett des einzelnen Teils scannen.")
                      : QStringLiteral("Das Teil mit der ID ") + code + QStringLiteral(" wurde bereits verwendet.");
    } catch (const std::exception &error) {
        message = logError(QStringLiteral("Fehler beim Auflösen des Scans: "), error);
    }
    if (message)
        emitError(*message);
}

} // namespace pos
