// Renders the invoice list, the editor in its states and every invoice dialog offscreen into PNG files,
// in light and dark mode: invoices_gallery <folder>.

#include <QDialog>

#include "features/invoices/blocs/invoice_bloc.h"
#include "features/invoices/dialogs/invoice_confirmations.h"
#include "features/invoices/dialogs/invoice_payment_dialog.h"
#include "features/invoices/dialogs/invoice_position_dialog.h"
#include "features/invoices/dialogs/print_multiple_invoices.h"
#include "features/invoices/screens/invoices_screen.h"
#include "invoice_screen_fixture.h"
#include "support/run_until_idle.h"
#include "support/test_main.h"
#include "support/widget_gallery.h"

using namespace invoices;
using namespace store;

using namespace add_invoice;

namespace {

QList<Invoice> galleryInvoices()
{
    Invoice open = invoiceTestInvoice(QStringLiteral("RE-1001"), 143.9, 0, Invoice::openStatus);
    Invoice partly = invoiceTestInvoice(QStringLiteral("RE-1002"), 119, 19, Invoice::openStatus);
    // The helper gives each invoice the same customer, so the name is changed here to tell the
    // rows apart. Going through the arrow requires that a customer is set, which the helper takes
    // care of.
    partly.customer->firstName = QStringLiteral("Lukas");
    partly.customer->lastName = QStringLiteral("Hoffmann");
    Invoice paid = invoiceTestInvoice(QStringLiteral("RE-1003"), 48.98, 48.98, Invoice::paidStatus);
    Invoice business = invoiceTestInvoice(QStringLiteral("RE-1004"), 339.79, 0, Invoice::openStatus);
    business.b2b = true;
    business.customer->firm = QStringLiteral("Brandt Versicherungsagentur GmbH");
    Invoice draft = invoiceTestInvoice(QStringLiteral("RE-1005"), 174.93, 0, Invoice::draftStatus);
    // A draft may lack a customer, and this row shows how the list draws that.
    draft.customer = std::nullopt;
    Invoice storno = invoiceTestInvoice(QStringLiteral("RE-1006"), 89, 0, Invoice::stornoStatus);
    storno.stornoDate = QDateTime(QDate(2025, 3, 12), QTime(9, 0));
    return {open, partly, paid, business, draft, storno};
}

Invoice galleryStoredInvoice(const QString &status)
{
    Invoice invoice = invoiceTestInvoice(QStringLiteral("RE-1002"), 143.9, 40, status);
    InvoicePosition display = invoiceTestLine(10, 1, 129);
    display.name = QStringLiteral("Displaytausch iPhone 12");
    display.description = QStringLiteral("Original-Ersatzteil, 6 Monate Gewährleistung");
    InvoicePosition glass = invoiceTestLine(20, 1, 14.9);
    glass.name = QStringLiteral("Panzerglas iPhone 13");
    glass.partNumber = QStringLiteral("GLS-IP13-PG");
    Part part;
    part.partNumber = QStringLiteral("GLS-IP13-PG");
    glass.positionParts = {invoiceTestPiece(part, QStringLiteral("GLS0001"))};
    // Replaces the one line the helper made for the full sum.
    invoice.positions = {display, glass};
    InvoicePayment cash;
    cash.date = QDateTime(QDate(2025, 3, 6), QTime(11, 0));
    cash.amount = 40;
    cash.paymentMethod = QStringLiteral("Bar");
    invoice.payments = {cash};
    invoice.footer = QStringLiteral("Vielen Dank für Ihren Auftrag.");
    if (status == Invoice::stornoStatus)
        invoice.stornoDate = QDateTime(QDate(2025, 3, 12), QTime(9, 0));
    return invoice;
}

// Waits for a dialog opened by a coroutine, saves its picture and closes it. If the dialog does
// not show up within 50 idle rounds, the function returns without a picture and without an error.
void grabDialog(const QString &objectName, const QString &file)
{
    QDialog *dialog = nullptr;
    for (int tries = 0; tries < 50 && !dialog; ++tries) {
        runUntilIdle();
        dialog = InvoiceScreenFixture::openDialog(objectName);
    }
    if (!dialog)
        return;
    gallery::save(dialog, file);
    // Rejecting ends the coroutine that waits on the dialog, and the idle run after it lets the
    // cleanup happen. Otherwise a later dialog could open while this one is still around.
    dialog->reject();
    runUntilIdle();
}

// Walks one fixture through the pages, each step building on the page the previous one left. The
// order matters: the fake repository is filled before the load that reads it, and a dialog is
// opened only on the page that is the root at that moment.
void drawInvoices(bool mobile)
{
    const QString suffix = mobile ? QStringLiteral("-mobile") : QString();
    InvoiceScreenFixture fixture(mobile, true);
    fixture.store->add(LoadStoreStatistics{});
    runUntilIdle();

    // Has to be set before LoadInvoice is sent, because queryInvoices() answers from this list.
    fixture.invoices->invoices = galleryInvoices();
    auto *bloc = new InvoiceBloc(fixture.customers, fixture.invoices, nullptr, fixture.files);
    auto *list = new InvoicesScreen(*bloc, fixture.services());
    bloc->setParent(list);
    fixture.stack->setRoot(list);
    bloc->add(LoadInvoice{});
    gallery::save(fixture.stack.get(), QStringLiteral("invoice-list") + suffix);
    if (!mobile) {
        // QCoro::connect starts the task and returns at its first wait, so the next line can look
        // for the open dialog. The list is the context object, and the callback is dropped if it
        // is destroyed first.
        QCoro::connect(showPrintMultipleInvoicesDialog(list, *bloc, fixture.services()), list, [] {});
        grabDialog(QStringLiteral("printMultipleInvoicesDialog"), QStringLiteral("invoice-range-dialog"));
    }

    // No invoice and no id are given, so openEditor() treats this as a new invoice. The lines are
    // borrowed from the stored sample to give the page content.
    AddInvoiceScreen *editor = fixture.openEditor(LoadInvoiceById{
        .jobNumbers = QStringList{QStringLiteral("4711")},
        .customer = invoiceTestCustomer(QStringLiteral("10014"), QStringLiteral("hanna.wolff@example.de")),
        .invoicePositions = galleryStoredInvoice(Invoice::openStatus).positions,
        .invoiceText = QStringLiteral("Vielen Dank für Ihren Auftrag.")});
    gallery::save(fixture.stack.get(), QStringLiteral("invoice-editor-new") + suffix);
    // The dialog pictures carry no suffix, so drawing them in the mobile run too would overwrite
    // the desktop ones.
    if (mobile)
        return;

    QCoro::connect(showInvoicePositionDialog(editor, editor->bloc(), fixture.services()), editor, [](bool) {});
    grabDialog(QStringLiteral("invoicePositionDialog"), QStringLiteral("invoice-position-dialog-free"));
    // Opened a second time and kept open, since the product picture and the serial dialog need it.
    // grabDialog() cannot be used here because it rejects what it saves, so the loop below repeats
    // only its waiting part.
    QCoro::connect(showInvoicePositionDialog(editor, editor->bloc(), fixture.services()), editor, [](bool) {});
    QDialog *position = nullptr;
    for (int tries = 0; tries < 50 && !position; ++tries) {
        runUntilIdle();
        position = InvoiceScreenFixture::openDialog(QStringLiteral("invoicePositionDialog"));
    }
    if (position) {
        Part part;
        part.partNumber = QStringLiteral("DSP-IP13-OR");
        part.name = QStringLiteral("Display iPhone 13");
        part.priceBruttoB2C = 149;
        part.priceNettoB2B = 125.21;
        part.availableCount = 3;
        part.useSerial = true;
        // The form is a child widget inside the QDialog that was found by name, hence the search
        // for it before a product can be selected.
        position->findChild<InvoicePositionDialog *>()->selectProduct(part);
        gallery::save(position, QStringLiteral("invoice-position-dialog-product"));
        QCoro::connect(showInvoicePositionSerialDialog(position->findChild<InvoicePositionDialog *>(), editor->bloc(),
                                                       fixture.services(), part, 2, std::nullopt, {}),
                       editor, [](std::optional<IndividualPart>) {});
        // Closes the serial dialog first. It was opened with the position form as its parent, so
        // the position dialog may only be rejected after it.
        grabDialog(QStringLiteral("invoicePositionSerialDialog"), QStringLiteral("invoice-serial-dialog"));
        position->reject();
    }
    QCoro::connect(showDraftDialog(editor, *fixture.dialogs), editor, [](std::optional<bool>) {});
    grabDialog(QStringLiteral("invoiceDraftDialog"), QStringLiteral("invoice-draft-dialog"));

    // Must be in place before the editor loads RE-1002, as the fake answers an unknown number with
    // an empty invoice.
    fixture.invoices->stored.insert(QStringLiteral("RE-1002"), galleryStoredInvoice(Invoice::openStatus));
    // The pointer is assigned anew because the dialogs below belong to the page that is now the
    // root, not to the earlier editor.
    editor = fixture.openEditor(LoadInvoiceById{.invoiceId = QStringLiteral("RE-1002")});
    gallery::save(fixture.stack.get(), QStringLiteral("invoice-editor-stored"));
    QCoro::connect(showInvoicePaymentDialog(editor, editor->bloc(), fixture.services()), editor,
                   [](std::optional<QString>) {});
    grabDialog(QStringLiteral("invoicePaymentDialog"), QStringLiteral("invoice-payment-dialog"));
    QCoro::connect(showStornoDialog(editor, editor->bloc(), *fixture.dialogs), editor, [] {});
    grabDialog(QStringLiteral("invoiceStornoDialog"), QStringLiteral("invoice-storno-dialog"));

    // insert() replaces the entry under the same number. An editor that is already open keeps what
    // it loaded, so another one is opened to show the storno state.
    fixture.invoices->stored.insert(QStringLiteral("RE-1002"), galleryStoredInvoice(Invoice::stornoStatus));
    fixture.openEditor(LoadInvoiceById{.invoiceId = QStringLiteral("RE-1002")});
    gallery::save(fixture.stack.get(), QStringLiteral("invoice-editor-storno"));
}

} // namespace

namespace {

int invoicesGallery(int argc, char **argv)
{
    return gallery::run(argc, argv, [] {
        // Each call builds and tears down its own fixture, so neither the shop's mobile mode nor
        // open pages carry over from the first run to the second.
        drawInvoices(false);
        drawInvoices(true);
    });
}

} // namespace

MORVANTIS_GALLERY(invoices, invoicesGallery)
