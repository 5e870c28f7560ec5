/*
 * Handles the till's work beyond selling: drawer openings and cash movements, the end of the day,
 * receipt copies, receipt PDFs and the fiscal exports. An `add` overload checks what it can at
 * once and starts a coroutine, which awaits the backend, printer or terminal through `guard` and
 * reports through emitted states. Closing the day takes two events: CloseSession shows the
 * expected cash and records the day-end drawer event, and CreateDailyClosing then closes the
 * session and empties the cart. Both are refused while a charged card waits for its receipt. The
 * three export handlers share the state's export list and empty it while they work.
 */
#include <QCoro/QCoroTimer>
#include <QFile>
#include <QFileInfo>

#include "cash_register_repository/cash_register_repository.h"
#include "core/logging/logger.h"
#include "core/utils/file_helpers.h"
#include "core/utils/file_opener.h"
#include "core/utils/german_number.h"
#include "core/utils/pending_work.h"
#include "features/pos/blocs/pos_bloc.h"
#include "features/pos/blocs/receipt_printer.h"
#include "features/pos/blocs/till_amounts.h"
#include "record_helpers/job_texts.h"

namespace pos {

namespace pos_drawer {

// Started and not awaited by the till: the kick's failure is only logged. The window's close waits for
// it, as for a receipt's print, which would open the drawer as well.
QCoro::Task<void> kickDrawer(std::shared_ptr<ReceiptPrinter> printer, QString address, int port)
{
    // Named so that it lives in the coroutine's frame until the kick has ended or failed; a
    // temporary would end at once and nothing would wait for the kick.
    const PendingWork::Ticket kicking =
        PendingWork::instance().begin(PendingKind::write, QStringLiteral("Kassenschublade wird geöffnet"));
    try {
        co_await printer->openDrawer(address, port);
    } catch (const std::exception &error) {
        logger().warning(QStringLiteral("Drawer kick failed: ") + QString::fromUtf8(error.what()));
    }
}

// A fiscal export is a tar archive: its first header carries "ustar" at byte 257.
bool isTarArchive(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A tar header fills one block of 512 bytes, so a shorter file is rejected before the marker
    // at bytes 257 to 261 is compared.
    const QByteArray header = file.read(512);
    return header.size() == 512 && header.mid(257, 5) == QByteArrayLiteral("ustar");
}

// Turns a receipt line into an invoice line. The receipt's unit price is gross, so the net price
// is worked back from it: 119.00 at 19 % gives 119 / 1.19 = 100.00.
InvoicePosition invoiceLine(const ReceiptPosition &position, qsizetype index, const QList<Tax> &taxes)
{
    InvoicePosition line;
    line.name = position.name;
    if (position.reference)
        line.description = renderReferenceDomain(position.referenceDomain) + *position.reference;
    line.count = position.quantity;
    line.priceB2bNet = position.unitPrice / (1 + position.taxRate / 100);
    line.priceB2cGross = position.unitPrice;
    // The shop's first tax with exactly the line's rate is taken; when none matches, the line
    // keeps its default tax.
    for (const Tax &tax : taxes) {
        if (tax.taxRate == position.taxRate) {
            line.tax = tax;
            break;
        }
    }
    // Positions are numbered in steps of ten from a zero-based index: 0 becomes 10, 1 becomes 20.
    line.invoicePositionIndex = int(index) * 10 + 10;
    return line;
}

} // namespace pos_drawer

// Checks a downloaded file by its kind before it is opened. A refusal is thrown, so callers must
// call this inside their own try block, where it becomes the cashier's message. Without a file
// opener the method returns before any check.
void PosBloc::openCheckedFile(const QString &path)
{
    if (!m_environment.fileOpener)
        return;
    if (QFileInfo(path).suffix().compare(QStringLiteral("tar"), Qt::CaseInsensitive) == 0) {
        if (!pos_drawer::isTarArchive(path))
            throw FileError("Die heruntergeladene Datei ist kein Exportarchiv.");
        openCheckedDocument(path, *m_environment.fileOpener);
        return;
    }
    openFile(path, *m_environment.fileOpener); // refuses anything but a real PDF or CSV
}

// `payoutCents` is the positive amount leaving the drawer. The waiting booking travels inside the
// question's event, and the caller must stop when this returns true. A booking sent again with
// `payoutConfirmed` set skips the question.
QCoro::Task<bool> PosBloc::askedBeforePayout(qint64 payoutCents, std::variant<PayReceipt, OpenDrawer> booking)
{
    double expected = 0;
    try {
        expected = (co_await guard(m_cashRegister->getExpectedClosing())).expectedClosingCash;
    } catch (const std::exception &error) {
        logError(QStringLiteral("Fehler beim Laden des erwarteten Kassenbestands: "), error);
        co_return false;
    }
    // Compared in whole cents, and the drawer may be emptied completely: with 50.00 expected, a
    // payout of 5000 cents goes on and one of 5001 is asked about.
    if (payoutCents <= till_amounts::toCents(expected))
        co_return false;
    emitState(state().copyWith({.uiEvent = makePosUiEvent(ConfirmCashPayout{till_amounts::toEuros(payoutCents),
                                                                            expected, std::move(booking)})}));
    co_return true;
}

void PosBloc::add(const OpenDrawer &event)
{
    run(onOpenDrawer(event), QStringLiteral("OpenDrawer"));
}

// Takes the event by value, since the coroutine still needs it after the caller's reference may
// have gone. Events that move no cash need neither a session nor a valid amount, but every event
// needs a signed-in till.
QCoro::Task<void> PosBloc::onOpenDrawer(OpenDrawer event)
{
    if (event.type.movesCash && !state().cashDrawerSession) {
        emitError(QStringLiteral("Bargeldbestandsänderungen ohne aktive Session nicht erlaubt"));
        co_return;
    }
    const std::optional<qint64> movedCents = till_amounts::checkedCents(event.amount);
    if (event.type.movesCash && (!movedCents || !till_amounts::withinLimit(*movedCents))) {
        emitError(till_amounts::amountLimitMessage());
        co_return;
    }
    // The amount can be dereferenced here because the check above has already returned for a cash
    // movement without one. Negative means cash out: -25.00 is asked about as a payout of 2500
    // cents.
    if (event.type.movesCash && *movedCents < 0 && !event.payoutConfirmed &&
        co_await askedBeforePayout(-*movedCents, event))
        co_return;
    try {
        if (!state().cashRegisterClient)
            throw std::runtime_error("Diese Kasse ist nicht angemeldet.");
        // A copy, because the state may be replaced while the backend is awaited and the printer's
        // address is needed afterwards.
        const CashRegisterClient till = *state().cashRegisterClient;
        DrawerEventData drawerEvent;
        drawerEvent.cashRegisterId = till.cashRegisterId;
        drawerEvent.userName = event.userName;
        drawerEvent.eventType = event.type.name;
        drawerEvent.reason = event.reason;
        drawerEvent.createdAt = m_environment.clock();
        if (event.type.movesCash) {
            CashMovementData movement;
            // Passing through cents records the same figure that the limit and payout checks
            // looked at.
            movement.amount = till_amounts::toEuros(till_amounts::toCents(event.amount));
            drawerEvent.cashMovement = CashMovement(movement);
        }
        const DrawerEvent recorded(drawerEvent);
        // Recorded before the drawer is kicked: when the backend refuses, the exception skips the
        // kick, so this handler opens no drawer without a record. A kick that fails later leaves
        // the record in place.
        co_await guard(m_cashRegister->createDrawerEvent(recorded));
        if (m_environment.receiptPrinter)
            run(pos_drawer::kickDrawer(m_environment.receiptPrinter, till.printerAddress, till.printerPort),
                QStringLiteral("openDrawer"));
    } catch (const std::exception &error) {
        emitError(logError(QStringLiteral("Fehler beim Öffnen der Kassenschublade: "), error));
    }
}

void PosBloc::add(const CloseSession &event)
{
    if (!state().cashDrawerSession)
        return;
    run(onCloseSession(event.userName), QStringLiteral("CloseSession"));
}

// Prepares the day's end without ending the session. It reads the expected cash, shows the closing
// dialog and then opens the drawer for counting; if the read fails, neither happens.
QCoro::Task<void> PosBloc::onCloseSession(QString userName)
{
    if (refusedForHeldCard())
        co_return;
    emitState(state().copyWith({.status = PosStatus::loading}));
    try {
        const ExpectedClosing expected = co_await guard(m_cashRegister->getExpectedClosing());
        // Looked up again after the await, as the session may have gone meanwhile; the opening
        // cash then counts as 0.
        const double openingCash = state().cashDrawerSession ? state().cashDrawerSession->openingCash : 0;
        emitState(state().copyWith(
            {.status = PosStatus::loaded,
             .uiEvent = makePosUiEvent(ShowDailyClosingDialog{openingCash, expected.expectedClosingCash})}));
    } catch (const std::exception &error) {
        emitError(logError(QStringLiteral("Fehler beim Laden des erwarteten Kassenbestands: "), error));
        co_return;
    }
    const DrawerEventType &closing = dayEndDrawerEventType();
    // The amount of 0 keeps this event clear of the payout question, which is asked for negative
    // amounts.
    add(OpenDrawer{closing, closing.description, 0, userName});
}

void PosBloc::add(const CreateDailyClosing &event)
{
    if (!state().cashDrawerSession)
        return;
    run(onCreateDailyClosing(event), QStringLiteral("CreateDailyClosing"));
}

// The order matters: the open transaction is cancelled, the backend closes the session, the
// closing is printed, and then the till's state is cleared. A failure in the first two steps
// leaves the session in the state, so the closing can be tried again.
QCoro::Task<void> PosBloc::onCreateDailyClosing(CreateDailyClosing event)
{
    // Cancelling this transaction would lose a card payment the customer has made.
    if (refusedForHeldCard())
        co_return;
    emitState(state().copyWith({.status = PosStatus::loading}));
    // Carries a print failure out of the try block, so that it is told apart from a failed
    // closing.
    std::optional<QString> printFailure;
    try {
        // A transaction still open would outlive the session it was started in.
        if (state().activeTransaction) {
            co_await guard(m_cashRegister->cancelTransaction(*state().activeTransaction));
            // Emitted at once, so that a failure of the closing below does not leave a cancelled
            // transaction in the state. The empty inner optional clears the field, whereas a field
            // left out of the changes keeps its value.
            emitState(state().copyWith({.activeTransaction = std::optional<Receipt>()}));
        }
        const double countedCash = till_amounts::toEuros(till_amounts::toCents(event.countedCash));
        const DailyClosing closing =
            co_await guard(m_cashRegister->closeRegisterSession(event.userName, event.differenceReason, countedCash));
        if (state().printerAvailable == true && m_environment.receiptPrinter && state().cashRegisterClient) {
            const CashRegisterClient &till = *state().cashRegisterClient;
            // Has its own try block because the backend has already closed the session: a printer
            // error must not keep the state from being cleared.
            try {
                co_await guard(
                    m_environment.receiptPrinter->printDailyClosing(closing, till.printerAddress, till.printerPort));
            } catch (const std::exception &error) {
                printFailure = logError(QStringLiteral("Fehler beim Drucken des Tagesabschlusses: "), error);
            }
        }
        PosChanges closed;
        closed.status = PosStatus::loaded;
        closed.cashDrawerSession = std::optional<CashDrawerSession>();
        closed.receiptPositions = QList<ReceiptPosition>();
        emitState(state().copyWith(closed));
    } catch (const std::exception &error) {
        emitError(logError(QStringLiteral("Fehler beim Tagesabschluss: "), error));
        co_return;
    }
    // Told after the cleared state went out, so the message meets a till whose session has already
    // ended.
    if (printFailure)
        emitError(QStringLiteral("Der Tagesabschluss wurde gespeichert, aber nicht gedruckt (") + *printFailure +
                  QStringLiteral(")."));
}

void PosBloc::add(const ReceiptCopy &event)
{
    if (!state().cashDrawerSession) {
        emitError(QStringLiteral("Es muss eine aktive Session existieren!"));
        return;
    }
    if (event.kind == ReceiptCopyKind::annulation) {
        emitState(state().copyWith({.uiEvent = makePosUiEvent(ShowAnnulationDialog{})}));
        return;
    }
    run(onReceiptCopy(event.kind), QStringLiteral("ReceiptCopy"));
}

// Serves three kinds of copy: an invoice is handed to the screen as an event, a cash copy goes to
// the receipt printer, and a card copy is requested from the terminal, which prints its own.
QCoro::Task<void> PosBloc::onReceiptCopy(ReceiptCopyKind kind)
{
    std::optional<Receipt> last;
    try {
        last = co_await guard(m_cashRegister->getLastReceipt());
    } catch (const std::exception &error) {
        logError(QStringLiteral("Fehler beim Laden des letzten Belegs: "), error);
        co_return;
    }

    if (kind == ReceiptCopyKind::invoice) {
        if (!last)
            co_return;
        InvoiceFromReceipt invoice;
        for (qsizetype i = 0; i < last->positions.size(); ++i)
            invoice.positions << pos_drawer::invoiceLine(last->positions.at(i), i, m_shop.taxRates);
        for (const ReceiptPayment &payment : std::as_const(last->payments)) {
            InvoicePayment paid;
            // Each payment is dated with the start of the receipt.
            paid.date = last->timeStart;
            paid.amount = payment.amount;
            paid.paymentMethod =
                payment.paymentType == ReceiptPayment::cash ? QStringLiteral("Bar") : QStringLiteral("Karte");
            invoice.payments << paid;
        }
        emitState(state().copyWith({.uiEvent = makePosUiEvent(std::move(invoice))}));
        co_return;
    }

    if (kind == ReceiptCopyKind::cash && state().printerAvailable != true)
        co_return;
    // The terminal's receipt is also how the cashier learns the outcome of a payment left unknown.
    if (kind == ReceiptCopyKind::card && state().zvtStatus != ZvtStatus::registered &&
        state().zvtStatus != ZvtStatus::paymentUnknown)
        co_return;
    // Set after the early returns above, which would otherwise leave the page shown as busy.
    emitState(state().copyWith({.status = PosStatus::loading}));
    try {
        if (kind == ReceiptCopyKind::cash) {
            if (last && m_environment.receiptPrinter && state().cashRegisterClient) {
                const CashRegisterClient &till = *state().cashRegisterClient;
                co_await guard(m_environment.receiptPrinter->printReceipt(*last, till.printerAddress, till.printerPort,
                                                                          m_shop, false, true));
            }
        } else {
            // Holding the pointer keeps the terminal client alive during the await, even if the
            // state drops it when the connection is lost.
            const std::shared_ptr<ZvtService> terminal = state().zvtService;
            if (!terminal)
                throw std::runtime_error("Keine Verbindung zum Kartenterminal.");
            // The terminal answers a refusal with false; throwing sends it through the same error
            // path as a lost connection.
            if (!co_await guard(terminal->receiptCopy()))
                throw std::runtime_error("Das Kartenterminal hat die Belegkopie abgelehnt.");
        }
        emitState(state().copyWith({.status = PosStatus::loaded}));
    } catch (const std::exception &error) {
        emitError(logError(QStringLiteral("Fehler beim Drucken der Belegkopie: "), error));
    }
}

void PosBloc::add(const PrintReceiptRange &event)
{
    run(onPrintReceiptRange(event.after, event.before), QStringLiteral("PrintReceiptRange"));
}

// Fetches the period's receipts as one PDF and opens it. A missing file and one that fails the
// check in `openCheckedFile` both end in the catch below.
QCoro::Task<void> PosBloc::onPrintReceiptRange(QDateTime after, QDateTime before)
{
    emitState(state().copyWith({.status = PosStatus::loading}));
    try {
        const std::optional<QString> path = co_await guard(m_cashRegister->getReceiptsPdf(after, before));
        if (!path)
            throw std::runtime_error("Fehler beim Erstellen der PDF (Datei ist leer)");
        openCheckedFile(*path);
        emitState(state().copyWith({.status = PosStatus::loaded}));
    } catch (const std::exception &error) {
        emitError(logError(QString(), error));
    }
}

void PosBloc::add(const OpenDsfinvkExportDialog &)
{
    // Loading starts first and empties the list before it waits for the backend, so the dialog
    // does not open on an earlier list.
    add(LoadDsfinvkExports{});
    emitState(state().copyWith({.uiEvent = makePosUiEvent(ShowExportDialog{})}));
}

void PosBloc::add(const LoadDsfinvkExports &)
{
    run(onLoadDsfinvkExports(), QStringLiteral("LoadDsfinvkExports"));
}

QCoro::Task<void> PosBloc::onLoadDsfinvkExports()
{
    // An unset list means that no answer is there yet, which differs from an empty list, the
    // answer that no exports exist.
    emitState(state().copyWith({.dsfinvkExports = std::optional<QList<DsfinvkExport>>()}));
    try {
        const QList<DsfinvkExport> exports = co_await guard(m_cashRegister->listDsfinvkExports());
        emitState(state().copyWith(
            {.status = PosStatus::loaded, .dsfinvkExports = std::optional<QList<DsfinvkExport>>(exports)}));
    } catch (const std::exception &error) {
        emitError(logError(QStringLiteral("Fehler beim Laden der Exporte: "), error));
    }
}

void PosBloc::add(const TriggerDsfinvkExport &event)
{
    run(onTriggerDsfinvkExport(event.start, event.end), QStringLiteral("TriggerDsfinvkExport"));
}

// Requests an export, pauses, and then loads the list again so that the new entry can appear in
// it.
QCoro::Task<void> PosBloc::onTriggerDsfinvkExport(QDateTime start, QDateTime end)
{
    emitState(state().copyWith({.dsfinvkExports = std::optional<QList<DsfinvkExport>>()}));
    try {
        co_await guard(m_cashRegister->triggerDsfinvkExport(start, end));
        co_await guard(QCoro::sleepFor(m_environment.exportSettleDelay));
    } catch (const std::exception &error) {
        emitError(logError(QStringLiteral("Fehler beim Anfordern des Exports: "), error));
    }
    // Runs after a failed request too, because the list was emptied above and has to be filled
    // again.
    add(LoadDsfinvkExports{});
}

void PosBloc::add(const DownloadDsfinvkExport &event)
{
    run(onDownloadDsfinvkExport(event.exportId), QStringLiteral("DownloadDsfinvkExport"));
}

QCoro::Task<void> PosBloc::onDownloadDsfinvkExport(QString exportId)
{
    // Kept aside because the next emission empties the list; after the download it is put back
    // without asking the backend again.
    const QList<DsfinvkExport> shown = state().dsfinvkExports.value_or(QList<DsfinvkExport>());
    emitState(state().copyWith({.dsfinvkExports = std::optional<QList<DsfinvkExport>>()}));
    try {
        const QString path = co_await guard(m_cashRegister->downloadDsfinvkExport(exportId));
        // An empty path means there is no file to open; the list still comes back.
        if (!path.isEmpty())
            openCheckedFile(path);
        emitState(state().copyWith(
            {.status = PosStatus::loaded, .dsfinvkExports = std::optional<QList<DsfinvkExport>>(shown)}));
    } catch (const std::exception &error) {
        emitError(logError(QStringLiteral("Fehler beim Herunterladen des Exports: "), error));
    }
}

} // namespace pos
