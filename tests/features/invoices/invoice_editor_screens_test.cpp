// The invoice editor page and its dialogs built for real on in-memory repositories: what a stored
// invoice offers per status, the save and print refusals, the position dialog's prices, stock and
// pieces, the payment dialog's amounts and the till hand-over.

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSet>
#include <QTest>

#include "api_repository/api_error.h"
#include "components/container_icon_button.h"
#include "components/custom_text_field.h"
#include "components/hover_price_box.h"
#include "core/utils/german_number.h"
#include "features/authentication/blocs/partner_bloc.h"
#include "features/authentication/fake_partner_repository.h"
#include "features/invoices/dialogs/invoice_confirmations.h"
#include "features/invoices/dialogs/invoice_position_dialog.h"
#include "features/invoices/screens/invoice_positions_view.h"
#include "invoice_screen_fixture.h"
#include "navigation/entry_points.h"
#include "support/run_until_idle.h"
#include "support/test_main.h"

using namespace authentication;
using namespace invoices;
using namespace pos;

using namespace add_invoice;

namespace {

// Replaces the whole content of `field` as a user would: everything is selected, so the first key
// overwrites it ("100,00" with "40" typed over it gives "40"). The keys go through the line edit
// itself, so its validator and edit signals take part, which setting the text would bypass. An
// empty `text` sends no key and leaves the old content standing, selected.
void typeInto(CustomTextField *field, const QString &text)
{
    // A QVERIFY that fails here returns from this helper alone: the test is marked as failed, but
    // the caller goes on with its next line.
    auto *edit = qobject_cast<QLineEdit *>(field->inputWidget());
    QVERIFY(edit);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// A product at 19 % tax whose two prices agree with each other: 100 net for businesses is 119
// gross for consumers. `stock` sets just the count the product claims to have; the single pieces a
// test wants to hand out go into the parts repository separately, so the two can differ on
// purpose.
Part invoiceScreensPart(const QString &number, int stock, bool serial, bool service = false)
{
    Part part;
    part.partNumber = number;
    part.name = QStringLiteral("Teil ") + number;
    part.priceBruttoB2C = 119;
    part.priceNettoB2B = 100;
    part.tax = Tax{19, QStringLiteral("t19")};
    part.availableCount = stock;
    part.useSerial = serial;
    part.service = service;
    return part;
}

// Where a widget stands in its window: the cells of lines in different blocks have different parents.
QPoint windowPlace(const QWidget *widget)
{
    // Positions relative to the parent could not be compared, as each block starts again near
    // zero; mapped to the window they share one origin. The result moves when the page is
    // scrolled, so places taken at different times compare only while the scroll position is the
    // same.
    return widget->mapTo(widget->window(), QPoint());
}

// `widgets` from the top of the window down.
template <typename W> QList<W *> sortedDown(QList<W *> widgets)
{
    // Sorts by height in the window alone and std::sort is not stable, so widgets on the same row
    // come in no fixed order. Callers therefore pass widgets of one name that occurs once a line;
    // the index in the result is then the index of the line.
    std::sort(widgets.begin(), widgets.end(), [](W *a, W *b) { return windowPlace(a).y() < windowPlace(b).y(); });
    return widgets;
}

// The widgets named `name` inside `within` that are shown, from the top of the window down.
QList<QWidget *> shownDown(const QWidget *within, const QString &name)
{
    // isVisible() is about being shown, not about being in view: a line scrolled out of the
    // viewport still counts, while one that is built but hidden, or sits in a hidden parent, does
    // not.
    QList<QWidget *> found;
    for (QWidget *widget : within->findChildren<QWidget *>(name))
        if (widget->isVisible())
            found << widget;
    return sortedDown(found);
}

// Hears every event the application delivers while it lives.
class EventWatch : public QObject {
public:
    // The filter sits on the application object and so hears events for all widgets, also ones
    // created later, which is why a test can install it before the page exists. `heard` usually
    // captures locals by reference: declare the watch after them, so that it is destroyed first.
    explicit EventWatch(std::function<void(QObject *, QEvent *)> heard)
        : m_heard(std::move(heard))
    {
        qApp->installEventFilter(this);
    }
    // Taken off in the destructor's body, while m_heard still exists, so no event can reach a
    // callback that is already gone.
    ~EventWatch() override { qApp->removeEventFilter(this); }
    EventWatch(const EventWatch &) = delete;
    EventWatch &operator=(const EventWatch &) = delete;

protected:
    // Called before the receiver gets the event: at a Paint the widget has its final geometry for
    // that picture but has not drawn yet. Returning false lets the event go on; true would swallow
    // it and the page would stop working.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        m_heard(watched, event);
        return false;
    }

private:
    // Runs for each event of the application, so a callback should sort out what does not concern
    // it first and cheaply.
    std::function<void(QObject *, QEvent *)> m_heard;
};

} // namespace

// Each test function, and each data row of it, runs between init() and cleanup() and so on a
// fixture of its own. A test opens an editor through the fixture, acts on its buttons, fields or
// bloc, and then checks three places: the bloc's state, the widgets and what the in-memory
// repositories recorded. Widgets are found by object name, so renaming one in the editor or its
// dialogs breaks the tests that look for it.
class InvoiceEditorScreensTest : public QObject {
    Q_OBJECT

    std::unique_ptr<InvoiceScreenFixture> m_fixture;

    // Opens the editor for an invoice not stored yet, with customer 10014 and the given lines, and
    // returns once the bloc reports it loaded. Loaded is about the state: the lines of a long
    // invoice may still be coming in as widgets, so tests that look at cells wait for those as
    // well.
    AddInvoiceScreen *newInvoice(QList<InvoicePosition> positions = {})
    {
        AddInvoiceScreen *editor = m_fixture->openEditor(
            LoadInvoiceById{.customer = invoiceTestCustomer(QStringLiteral("10014")), .invoicePositions = positions});
        // QTRY_COMPARE leaves its function with a plain `return;` on failure, which does not
        // compile in a function that returns a pointer. The lambda gives it a void function to
        // leave; after a failure the test is marked as failed and the editor is returned all the
        // same.
        [&] {
            QTRY_COMPARE(editor->bloc().state().status, AddInvoiceStatus::loaded);
        }();
        return editor;
    }

    // A stored open invoice `number` of `lines` lines of one to three pieces each.
    Invoice storeLongInvoice(const QString &number, int lines)
    {
        // The lines are numbered from 1, their counts go round 1, 2, 3 and their prices rise by
        // one: the fifth (i = 4) is number 5 with 1 + 4 % 3 = 2 pieces at 14. Neighbouring lines
        // thus differ, and a swapped or doubled one can be told apart.
        Invoice invoice = invoiceTestInvoice(number, 5950, 0, Invoice::openStatus);
        invoice.positions.clear();
        for (int i = 0; i < lines; ++i)
            invoice.positions << invoiceTestLine(i + 1, 1 + i % 3, 10 + i);
        // Only stored, not opened: the tests that use it first install an EventWatch and then open
        // the editor themselves, so as not to miss the first paints.
        m_fixture->invoices->stored.insert(invoice.invoiceNumber, invoice);
        return invoice;
    }

    // Puts the invoice into the repository under its number and opens it by that number, so the
    // editor gets it by loading, with the request recorded in the repository's calls. The invoice
    // must be complete before this call.
    AddInvoiceScreen *storedInvoice(const Invoice &invoice)
    {
        m_fixture->invoices->stored.insert(invoice.invoiceNumber, invoice);
        AddInvoiceScreen *editor = m_fixture->openEditor(LoadInvoiceById{.invoiceId = invoice.invoiceNumber});
        [&] {
            QTRY_COMPARE(editor->bloc().state().status, AddInvoiceStatus::loaded);
        }();
        return editor;
    }

    // Opens the position dialog of a new line over `editor`.
    QDialog *openPositionDialog(AddInvoiceScreen *editor)
    {
        // The click goes through the button's own handler and the dialog may come up in a later
        // turn of the event loop, hence the polling. The doubled parentheses mark the assignment
        // inside the condition as intended; the dialog found last is the one returned.
        editor->findChild<QAbstractButton *>(QStringLiteral("addPositionButton"))->click();
        QDialog *dialog = nullptr;
        [&] {
            QTRY_VERIFY((dialog = InvoiceScreenFixture::openDialog(QStringLiteral("invoicePositionDialog"))));
        }();
        return dialog;
    }

    // Hands the product straight to the dialog's body instead of going through a search for it, so
    // these tests depend on what follows a choice and not on how a product is found. What is typed
    // into the dialog before this call stays, which the stock test relies on.
    void pickProduct(QDialog *dialog, const Part &part)
    {
        auto *body = dialog->findChild<InvoicePositionDialog *>();
        body->selectProduct(part);
    }

private Q_SLOTS:
    // entryPoints() hands out a reference to state shared by the whole process, so it is put back
    // to its defaults on both sides of a test. The till test replaces an entry with a lambda that
    // refers to one of its locals; left in place, a later test could call it after that local is
    // gone.
    void init()
    {
        m_fixture = std::make_unique<InvoiceScreenFixture>();
        entryPoints() = EntryPoints();
    }
    // The fixture goes first, with its pages, and the entry points are reset after it, so that a
    // page still has the ones it was tested with while it is taken down.
    void cleanup()
    {
        m_fixture.reset();
        entryPoints() = EntryPoints();
    }

    // One character typed behind a picked customer is enough to drop the choice: the state loses
    // its customer although the field still has text in it. Saving must then be refused under the
    // field, and the empty list of sent invoices shows that no request went out first.
    void aCustomerTypedOverFailsTheSave()
    {
        AddInvoiceScreen *editor = newInvoice({invoiceTestLine(10, 1, 5)});
        auto *field = editor->findChild<CustomTextField *>(QStringLiteral("customerField"));
        QVERIFY(editor->bloc().state().customer);
        QTest::keyClicks(field->inputWidget(), QStringLiteral("x"));
        QTRY_VERIFY(!editor->bloc().state().customer);
        // save() is a coroutine; waitFor runs an event loop until it has finished, so the error
        // text and the repository can be checked directly afterwards without polling.
        QCoro::waitFor(editor->save());
        QCOMPARE(field->errorText(), QStringLiteral("Es muss ein Kunde ausgewählt werden"));
        QVERIFY(m_fixture->invoices->sentInvoices.isEmpty());
    }

    // The backend mails a new invoice to a customer with an address by itself: saving says "saved" and
    // "sent" without a mail request of the program's own. The mail button sends it again, and "sent" is
    // said again only once the backend took that mail.
    void theMailOfANewInvoiceIsReportedAsAMailByHandIs_data()
    {
        QTest::addColumn<bool>("mailFails");
        QTest::addColumn<QString>("notice");
        // One notice comes from the save and stays in the list. A mail that is taken adds a
        // second, which makes 2; a refused one adds an error instead and leaves 1.
        QTest::addColumn<int>("sentNoticesAtEnd");
        QTest::newRow("mail taken") << false << QStringLiteral("Versendet: die Rechnung wurde erfolgreich versendet")
                                    << 2;
        // The expected error is only the beginning of the text, up to the blank at its end, as the
        // reason given by the backend follows it. It is therefore compared with startsWith below.
        QTest::newRow("mail refused") << true << QStringLiteral("Fehler: Fehler beim Versenden der Rechnung ") << 1;
    }
    void theMailOfANewInvoiceIsReportedAsAMailByHandIs()
    {
        QFETCH(bool, mailFails);
        QFETCH(QString, notice);
        QFETCH(int, sentNoticesAtEnd);
        // The address is what makes this a customer who is mailed at all; newInvoice() uses one
        // made without an address, so the editor is opened by hand here.
        const Customer customer =
            invoiceTestCustomer(QStringLiteral("10014"), QStringLiteral("hanna.wolff@example.de"));
        AddInvoiceScreen *editor = m_fixture->openEditor(
            LoadInvoiceById{.customer = customer, .invoicePositions = QList{invoiceTestLine(10, 1, 5)}});
        QTRY_COMPARE(editor->bloc().state().status, AddInvoiceStatus::loaded);
        // What the repository answers to the creation. The number RE-1001 exists only in this
        // answer, so a mail request that names it shows that the editor went on with the invoice
        // it got back and not with the form it sent.
        InvoiceData returned;
        returned.invoiceNumber = QStringLiteral("RE-1001");
        returned.customer = customer;
        returned.status = Invoice::openStatus;
        returned.positions = {invoiceTestLine(10, 1, 5)};
        m_fixture->invoices->created = Invoice(returned);
        // Reads the notices anew at each call and keeps those with the text of a sent invoice.
        // Both the notice of the save and that of the mail button have this text, so their number
        // is what tells them apart.
        const auto sentNotices = [this] {
            return m_fixture->flushTexts().filter(
                QStringLiteral("Versendet: die Rechnung wurde erfolgreich versendet"));
        };

        QTest::mouseClick(editor->findChild<QWidget *>(QStringLiteral("saveInvoiceButton")), Qt::LeftButton);
        QTRY_VERIFY(m_fixture->flushTexts().contains(
            QStringLiteral("Gespeichert: die Rechnung wurde erfolgreich gespeichert")));
        QTRY_COMPARE(sentNotices().size(), 1);
        // The next checks are about things that must not have happened. Running until idle first
        // gives a second save or an unwanted mail request the time to show up in the recorded
        // calls.
        runUntilIdle();
        QCOMPARE(m_fixture->invoices->sentInvoices.size(), 1);
        QVERIFY(!m_fixture->invoices->script.calls.contains(QStringLiteral("sendNotification RE-1001")));

        // The failure is set up only now, after the save is through, so that it can concern
        // nothing but the mail asked for by the button.
        if (mailFails)
            m_fixture->invoices->script.failWith(QStringLiteral("sendNotification"),
                                                 BadRequestError(QStringLiteral("Postfach voll")));
        auto *mail = editor->findChild<QWidget *>(QStringLiteral("mailInvoiceButton"));
        // The mail button is found right away but shown only when the editor has taken over the
        // saved invoice. A click on it while hidden would test something no user can do, so the
        // test waits for it.
        QTRY_VERIFY(mail->isVisible());
        QTest::mouseClick(mail, Qt::LeftButton);
        QTRY_COMPARE(m_fixture->invoices->script.calls.count(QStringLiteral("sendNotification RE-1001")), 1);
        const auto shown = [&] {
            const QStringList texts = m_fixture->flushTexts();
            return std::any_of(texts.cbegin(), texts.cend(),
                               [&](const QString &text) { return text.startsWith(notice); });
        };
        QTRY_VERIFY2(shown(), qPrintable(m_fixture->flushTexts().join(u'|')));
        // The notice looked for above is there, but in the row with the taken mail the earlier one
        // from the save already has the same text. Only after the event loop is idle does the
        // count tell whether the second came too.
        runUntilIdle();
        QCOMPARE(sentNotices().size(), sentNoticesAtEnd);
    }

    // The backend refuses the creation. The editor must say so with the backend's reason, go into
    // its error state and keep the form as it was: the line is still there and the save button
    // too, so the user can try again.
    void aFailedSaveIsReportedAndKeepsTheForm()
    {
        m_fixture->invoices->script.failWith(QStringLiteral("createInvoice"),
                                             BadRequestError(QStringLiteral("Kunde fehlt")));
        AddInvoiceScreen *editor = newInvoice({invoiceTestLine(10, 1, 5)});
        editor->findChild<QAbstractButton *>(QStringLiteral("saveInvoiceButton"))->click();
        QTRY_COMPARE(editor->bloc().state().status, AddInvoiceStatus::error);
        QTRY_VERIFY(!m_fixture->flushTexts().isEmpty());
        const QString notice = m_fixture->flushTexts().first();
        QVERIFY2(notice.startsWith(QStringLiteral("Fehler: beim Speichern der Rechnung ist ein Fehler aufgetreten (")),
                 qPrintable(notice));
        QVERIFY(notice.contains(QStringLiteral("Kunde fehlt")));
        QVERIFY(editor->findChild<QWidget *>(QStringLiteral("saveInvoiceButton"))->isVisibleTo(editor));
        QCOMPARE(editor->bloc().state().positions.size(), 1);
        // No Lexware Office connection is set up here, so the question whether to save a draft
        // does not come and the single request goes out with the draft flag off. It is recorded
        // although it fails.
        QVERIFY(!m_fixture->dialogs->shownDialogs.contains(QStringLiteral("invoiceDraftDialog")));
        QCOMPARE(m_fixture->invoices->sentDrafts, QList<bool>{false});
    }

    void aStoredInvoiceOffersWhatItsStatusAllows_data()
    {
        // `till` stands for two buttons that go together, paying at the till and adding a payment.
        // The rows with status open differ in `lexware` alone: an invoice with a Lexware ID loses
        // till, cancellation and payments although it is still open.
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("lexware");
        QTest::addColumn<bool>("till");
        QTest::addColumn<bool>("storno");
        QTest::addColumn<bool>("payments");
        QTest::addColumn<bool>("badge");
        QTest::newRow("open") << Invoice::openStatus << false << true << true << true << false;
        QTest::newRow("paid: only the cancellation") << Invoice::paidStatus << false << false << true << true << false;
        QTest::newRow("storno: no buttons, the badge")
            << Invoice::stornoStatus << false << false << false << true << true;
        QTest::newRow("kept in Lexware Office") << Invoice::openStatus << true << false << false << false << false;
    }

    // Opens one stored invoice per row and compares each button, the payments and the badge with
    // what the row expects, shown as well as not shown. The save button must be missing in all
    // rows, as a stored invoice is managed here and not created again.
    void aStoredInvoiceOffersWhatItsStatusAllows()
    {
        QFETCH(QString, status);
        QFETCH(bool, lexware);
        QFETCH(bool, till);
        QFETCH(bool, storno);
        QFETCH(bool, payments);
        QFETCH(bool, badge);
        Invoice invoice = invoiceTestInvoice(QStringLiteral("RE-20"), 119, 19, status);
        if (lexware)
            invoice.lexwareInvoiceId = QStringLiteral("lx-1");
        // The cancelled invoice needs its date, as the badge prints it; the time of day does not
        // appear there (7 March 2025, 9:00 becomes 07.03.2025).
        if (status == Invoice::stornoStatus)
            invoice.stornoDate = QDateTime(QDate(2025, 3, 7), QTime(9, 0));
        AddInvoiceScreen *editor = storedInvoice(invoice);
        QCOMPARE(AddInvoiceScreen::titleFor(editor->bloc().state(), false), QStringLiteral("Rechnung RE-20 verwalten"));
        // isVisibleTo(editor) asks whether the widget would be seen if the editor were, so hidden
        // parents between the two count but the state of the window does not. A widget that does
        // not exist counts as not shown, since the editor may leave out a part instead of hiding
        // it.
        const auto shown = [editor](const char *name) {
            auto *widget = editor->findChild<QWidget *>(QString::fromLatin1(name));
            return widget && widget->isVisibleTo(editor);
        };
        QCOMPARE(shown("payAtTillButton"), till);
        QCOMPARE(shown("addPaymentButton"), till);
        QCOMPARE(shown("stornoInvoiceButton"), storno);
        QCOMPARE(shown("invoicePaymentsView"), payments);
        QCOMPARE(shown("centerBadge"), badge);
        QCOMPARE(shown("openInLexofficeButton"), lexware);
        QVERIFY(!shown("saveInvoiceButton"));
        if (badge)
            QCOMPARE(editor->findChild<CenterBadge *>()->dateText(), QStringLiteral("07.03.2025"));
    }

    // An editor opened for a stored invoice that could not be loaded has no customer and no lines.
    // Were it to show the empty form with a save button, the user could create a new invoice by
    // mistake, so both stay hidden.
    void aStoredInvoiceThatFailedToLoadOffersNoNewInvoice()
    {
        m_fixture->invoices->script.failWith(QStringLiteral("getInvoiceByNumber"),
                                             NotFoundError(QStringLiteral("Record not found")));
        AddInvoiceScreen *editor = m_fixture->openEditor(LoadInvoiceById{.invoiceId = QStringLiteral("RE-404")});
        QTRY_COMPARE(editor->bloc().state().status, AddInvoiceStatus::error);
        QTRY_VERIFY(
            m_fixture->flushTexts().first().startsWith(QStringLiteral("Fehler: Fehler beim Laden der Rechnung ")));
        QVERIFY(!editor->findChild<QWidget *>(QStringLiteral("saveInvoiceButton"))->isVisibleTo(editor));
        QVERIFY(!editor->findChild<QWidget *>(QStringLiteral("invoiceForm"))->isVisibleTo(editor));
        // Called directly, around the hidden button: save() itself must refuse too, as it can be
        // reached by other ways than that button.
        QCoro::waitFor(editor->save());
        QVERIFY(m_fixture->invoices->sentInvoices.isEmpty());
    }

    // A draft has no final document to print, and the editor can tell that from the status it has
    // loaded. It refuses by itself, with a notice that names the way out.
    void printingADraftIsRefusedBeforeAnyRequest()
    {
        AddInvoiceScreen *editor =
            storedInvoice(invoiceTestInvoice(QStringLiteral("RE-21"), 50, 0, Invoice::draftStatus));
        editor->findChild<QAbstractButton *>(QStringLiteral("printInvoiceButton"))->click();
        QTRY_VERIFY(m_fixture->flushTexts().contains(
            QStringLiteral("Fehler: finalisieren Sie die Rechnung zuerst in Lexware Office")));
        runUntilIdle();
        // Compares the complete list of calls: the load and nothing after it. A request for the
        // PDF, even one that failed, would be a second entry.
        QCOMPARE(m_fixture->invoices->script.calls, QStringList{QStringLiteral("getInvoiceByNumber RE-21")});
    }

    // Goes through a line without a product: the net and gross fields of each price pair follow
    // each other at the chosen rate, a change of rate counts from the next typing on, and the
    // saved line carries what the fields said at the end.
    void aFreeLineConvertsItsPricesAndTakesTheNextIndex()
    {
        AddInvoiceScreen *editor =
            newInvoice({invoiceTestLine(10, 1, 5), invoiceTestLine(20, 1, 5), invoiceTestLine(30, 1, 5)});
        // Takes away the line at place 1, number 20, and leaves 10 and 30. The next number must
        // then follow the highest one, 30 + 10 = 40; counted from the number of lines it would be
        // 30 and clash with the line already there.
        editor->bloc().add(RemovePosition{1});
        QDialog *dialog = openPositionDialog(editor);
        auto *b2bNet = dialog->findChild<CustomTextField *>(QStringLiteral("b2bNetField"));
        auto *b2bGross = dialog->findChild<CustomTextField *>(QStringLiteral("b2bGrossField"));
        auto *b2cGross = dialog->findChild<CustomTextField *>(QStringLiteral("b2cGrossField"));
        auto *b2cNet = dialog->findChild<CustomTextField *>(QStringLiteral("b2cNetField"));
        typeInto(b2bNet, QStringLiteral("100"));
        QCOMPARE(b2bGross->text(), QStringLiteral("119,00"));
        typeInto(b2cGross, QStringLiteral("119"));
        QCOMPARE(b2cNet->text(), QStringLiteral("100,00"));
        // The field typed into keeps the text as typed, without the two decimals the other one
        // gets. Reformatting it during typing would move the cursor and get in the way of the next
        // key.
        QCOMPARE(b2cGross->text(), QStringLiteral("119"));
        auto *taxes = dialog->findChild<QComboBox *>(QStringLiteral("taxComboBox"));
        QCOMPARE(taxes->itemText(0), QStringLiteral("19,00 %"));
        taxes->setCurrentIndex(1);
        // setCurrentIndex() alone does not emit activated(), which Qt sends only for a choice by
        // the user. The signal is sent by hand so that the dialog reacts as it would to a click in
        // the list.
        Q_EMIT taxes->activated(1);
        QCOMPARE(b2bGross->text(), QStringLiteral("119,00")); // another rate rewrites nothing
        // The first price typed after the change of rate uses the new one: 10 at 7 % is 10,70.
        typeInto(b2bNet, QStringLiteral("10"));
        QCOMPARE(b2bGross->text(), QStringLiteral("10,70"));
        // Two points are no number. The other field of the pair must keep its last value instead
        // of going to zero or to an error.
        typeInto(b2cNet, QStringLiteral(".."));
        QCOMPARE(b2cGross->text(), QStringLiteral("119"));
        // 100 net at 7 % gives the 107 gross that is checked in the saved line. Without typing it
        // again the gross would still be the 119 from the old rate.
        typeInto(b2cNet, QStringLiteral("100"));
        typeInto(dialog->findChild<CustomTextField *>(QStringLiteral("positionNameField")),
                 QStringLiteral("Reinigung"));
        dialog->findChild<QAbstractButton *>(QStringLiteral("savePositionButton"))->click();
        QTRY_VERIFY(!InvoiceScreenFixture::openDialog(QStringLiteral("invoicePositionDialog")));
        const QList<InvoicePosition> &lines = editor->bloc().state().positions;
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.last().invoicePositionIndex, 40);
        QCOMPARE(lines.last().name, QStringLiteral("Reinigung"));
        QCOMPARE(lines.last().priceB2bNet, 10.0);
        QCOMPARE(lines.last().priceB2cGross, 107.0);
        QCOMPARE(lines.last().tax->taxRate, 7.0);
        // A free line belongs to no product, so the optional part number stays empty and not an
        // empty text.
        QVERIFY(!lines.last().partNumber);
    }

    // Both rows type 2,7 and have three pieces in the repository, so the claimed stock alone
    // decides. With 2 in stock 2,7 is too many and is refused; with 3 it passes and is then cut to
    // 2 whole pieces. Cutting before the check would let the first row through.
    void aCountAboveTheStockIsRefusedAndOtherwiseCut_data()
    {
        QTest::addColumn<int>("stock");
        QTest::addColumn<bool>("saved");
        QTest::newRow("stock 2") << 2 << false;
        QTest::newRow("stock 3") << 3 << true;
    }

    void aCountAboveTheStockIsRefusedAndOtherwiseCut()
    {
        QFETCH(int, stock);
        QFETCH(bool, saved);
        const Part cable = invoiceScreensPart(QStringLiteral("CBL"), stock, false);
        for (const QString &id : {QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("C3")})
            m_fixture->parts->pieces << invoiceTestPiece(cable, id);
        AddInvoiceScreen *editor = newInvoice();
        QDialog *dialog = openPositionDialog(editor);
        // Typed before the product is picked, as a free line may have a fraction for its count and
        // a product may not. Afterwards the field takes digits only, and this text could no longer
        // be entered.
        typeInto(dialog->findChild<CustomTextField *>(QStringLiteral("countField")), QStringLiteral("2,7"));
        pickProduct(dialog, cable);
        auto *count = dialog->findChild<CustomTextField *>(QStringLiteral("countField"));
        QCOMPARE(count->text(), QStringLiteral("2,7"));
        QTest::keyClicks(count->inputWidget(), QStringLiteral(","));
        QCOMPARE(count->text(), QStringLiteral("2,7")); // only digits once the product is picked
        dialog->findChild<QAbstractButton *>(QStringLiteral("savePositionButton"))->click();
        if (!saved) {
            // The refusal stands under the count field and the dialog keeps the line back, so the
            // invoice must still be empty after everything queued has run.
            QTRY_COMPARE(count->errorText(), QStringLiteral("Die verfügbare Anzahl ist zu klein"));
            runUntilIdle();
            QVERIFY(editor->bloc().state().positions.isEmpty());
            return;
        }
        QTRY_COMPARE(editor->bloc().state().positions.size(), 1);
        const InvoicePosition line = editor->bloc().state().positions.first();
        QCOMPARE(line.count, 2.0);
        QCOMPARE(line.partNumber, QStringLiteral("CBL"));
        // The cut count is also the number of pieces that are attached: two, although three would
        // be there. They come from one request, as the last check shows.
        QCOMPARE(line.positionParts.size(), 2);
        QCOMPARE(line.invoicePositionIndex, 10);
        QCOMPARE(m_fixture->parts->pieceQueries.size(), 1);
    }

    // Piece C1 is already on another line of the same invoice, which the repository cannot know as
    // nothing is saved yet. The dialog has to ask for more pieces than it needs and leave out the
    // ones in use.
    void stockPiecesComeInOneRequestSkippingThoseOnOtherLines()
    {
        const Part cable = invoiceScreensPart(QStringLiteral("CBL"), 10, false);
        for (const QString &id : {QStringLiteral("C1"), QStringLiteral("C2"), QStringLiteral("C3")})
            m_fixture->parts->pieces << invoiceTestPiece(cable, id);
        InvoicePosition earlier = invoiceTestLine(10, 1, 9.99);
        earlier.partNumber = cable.partNumber;
        earlier.positionParts = {invoiceTestPiece(cable, QStringLiteral("C1"))};
        AddInvoiceScreen *editor = newInvoice({earlier});
        QDialog *dialog = openPositionDialog(editor);
        pickProduct(dialog, cable);
        typeInto(dialog->findChild<CustomTextField *>(QStringLiteral("countField")), QStringLiteral("3"));
        dialog->findChild<QAbstractButton *>(QStringLiteral("savePositionButton"))->click();
        QTRY_VERIFY(!m_fixture->flushTexts().isEmpty());
        QVERIFY(m_fixture->flushTexts().first().startsWith(
            QStringLiteral("Fehler: Es sind keine oder nicht genug verfügbaren Teile für das ausgewählte Produkt "
                           "vorhanden (")));
        QCOMPARE(editor->bloc().state().positions.size(), 1);
        QVERIFY(InvoiceScreenFixture::openDialog(QStringLiteral("invoicePositionDialog")));
        // The 3 wanted plus the 1 already on the invoice make a request for 4. The repository has
        // three, of which C1 does not count, so two are left for three and the line is refused,
        // with the dialog still open for another count.
        QCOMPARE(m_fixture->parts->pieceQueries.last().count, 4);

        // With 2 the free pieces are just enough. The second save asks again instead of using the
        // first answer, so there are two requests in the end, one for each attempt.
        typeInto(dialog->findChild<CustomTextField *>(QStringLiteral("countField")), QStringLiteral("2"));
        dialog->findChild<QAbstractButton *>(QStringLiteral("savePositionButton"))->click();
        QTRY_COMPARE(editor->bloc().state().positions.size(), 2);
        QStringList ids;
        for (const IndividualPart &piece : editor->bloc().state().positions.last().positionParts)
            ids << piece.shortId;
        QCOMPARE(ids, (QStringList{QStringLiteral("C2"), QStringLiteral("C3")}));
        QCOMPARE(m_fixture->parts->pieceQueries.size(), 2);
    }

    // A product with serial numbers is asked for unit by unit. Closing the question for the second
    // does not end the round, the third is still asked for; but as one ID is missing, the line is
    // not added and the position dialog stays open, without an error notice.
    void aSerialProductAsksForEveryUnitAndAClosedOneSavesNothing()
    {
        const Part display = invoiceScreensPart(QStringLiteral("DSP"), 5, true);
        for (const QString &id : {QStringLiteral("S1"), QStringLiteral("S2"), QStringLiteral("S3")})
            m_fixture->parts->pieces << invoiceTestPiece(display, id);
        AddInvoiceScreen *editor = newInvoice();
        QDialog *dialog = openPositionDialog(editor);
        pickProduct(dialog, display);
        typeInto(dialog->findChild<CustomTextField *>(QStringLiteral("countField")), QStringLiteral("3"));
        dialog->findChild<QAbstractButton *>(QStringLiteral("savePositionButton"))->click();
        // Each round must see its own dialog: it checks the unit's number in the text and waits
        // until the dialog is hidden before the next round. Otherwise openDialog() could find the
        // old one again and the numbers would not match.
        for (int unit = 1; unit <= 3; ++unit) {
            QDialog *serial = nullptr;
            QTRY_VERIFY((serial = InvoiceScreenFixture::openDialog(QStringLiteral("invoicePositionSerialDialog"))));
            QVERIFY(serial->findChild<QLabel *>(QStringLiteral("explanationLabel"))
                        ->text()
                        .startsWith(QStringLiteral("Geben Sie die individuelle ID des %1. ").arg(unit)));
            if (unit == 2) {
                serial->findChild<QAbstractButton *>(QStringLiteral("closeIconButton"))->click();
                QTRY_VERIFY(!serial->isVisible());
                continue;
            }
            typeInto(serial->findChild<CustomTextField *>(QStringLiteral("serialField")),
                     QStringLiteral("S%1").arg(unit));
            serial->findChild<QAbstractButton *>(QStringLiteral("addSerialButton"))->click();
            QTRY_VERIFY(!serial->isVisible());
        }
        runUntilIdle();
        QVERIFY(editor->bloc().state().positions.isEmpty());
        QVERIFY(InvoiceScreenFixture::openDialog(QStringLiteral("invoicePositionDialog")));
        QVERIFY(m_fixture->flushTexts().isEmpty());
    }

    // Two wrong IDs one after the other in the same dialog: S1, which is of the right product but
    // already on the invoice, and O1, which is free but belongs to another product. Both are
    // refused in the dialog, which stays open for another try.
    void anIdOnTheInvoiceOrOfAnotherProductIsRefused()
    {
        const Part display = invoiceScreensPart(QStringLiteral("DSP"), 5, true);
        const Part other = invoiceScreensPart(QStringLiteral("OTH"), 5, true);
        m_fixture->parts->pieces << invoiceTestPiece(display, QStringLiteral("S1"))
                                 << invoiceTestPiece(other, QStringLiteral("O1"));
        InvoicePosition earlier = invoiceTestLine(10, 1, 149);
        // The piece on the earlier line is what takes S1 out of use, although the repository still
        // lists it.
        earlier.positionParts = {invoiceTestPiece(display, QStringLiteral("S1"))};
        AddInvoiceScreen *editor = newInvoice({earlier});
        QDialog *dialog = openPositionDialog(editor);
        pickProduct(dialog, display);
        typeInto(dialog->findChild<CustomTextField *>(QStringLiteral("countField")), QStringLiteral("1"));
        dialog->findChild<QAbstractButton *>(QStringLiteral("savePositionButton"))->click();
        QDialog *serial = nullptr;
        QTRY_VERIFY((serial = InvoiceScreenFixture::openDialog(QStringLiteral("invoicePositionSerialDialog"))));
        auto *failed = serial->findChild<QLabel *>(QStringLiteral("serialFailedLabel"));
        typeInto(serial->findChild<CustomTextField *>(QStringLiteral("serialField")), QStringLiteral("S1"));
        serial->findChild<QAbstractButton *>(QStringLiteral("addSerialButton"))->click();
        QTRY_VERIFY(failed->isVisible());
        QVERIFY(failed->text().contains(QStringLiteral("bereits vergeben")));
        // An ID used on this invoice can be refused from the lines at hand, so the backend is not
        // asked about it.
        QVERIFY(!m_fixture->parts->script.calls.contains(QStringLiteral("validateIndividualPartId S1")));
        typeInto(serial->findChild<CustomTextField *>(QStringLiteral("serialField")), QStringLiteral("O1"));
        serial->findChild<QAbstractButton *>(QStringLiteral("addSerialButton"))->click();
        // The label is already visible from the first refusal, so its visibility would prove
        // nothing here. The test waits for the new text, which ends with the number of the product
        // the ID should have belonged to.
        QTRY_VERIFY(failed->text().endsWith(QStringLiteral("Artikelnummer DSP")));
        QVERIFY(serial->isVisible());
        serial->findChild<QAbstractButton *>(QStringLiteral("closeIconButton"))->click();
        QTRY_VERIFY(!InvoiceScreenFixture::openDialog(QStringLiteral("invoicePositionSerialDialog")));
        QCOMPARE(editor->bloc().state().positions.size(), 1);
    }

    // The invoice over 119 has 100 left to pay. The dialog proposes that whole amount, leaving 0.
    // With 40 typed, 60 remain and the box for closing the invoice goes off; 150 is more than is
    // open, so it is brought down to 100 and the box comes on again.
    void thePaymentDialogFollowsTheOpenAmount()
    {
        AddInvoiceScreen *editor =
            storedInvoice(invoiceTestInvoice(QStringLiteral("RE-30"), 119, 19, Invoice::openStatus));
        editor->findChild<QAbstractButton *>(QStringLiteral("addPaymentButton"))->click();
        QDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = InvoiceScreenFixture::openDialog(QStringLiteral("invoicePaymentDialog"))));
        auto *amount = dialog->findChild<CustomTextField *>(QStringLiteral("paidAmountField"));
        auto *open = dialog->findChild<HoverPriceBox *>(QStringLiteral("openSumBox"));
        auto *end = dialog->findChild<HoverPriceBox *>(QStringLiteral("endSumBox"));
        auto *close = dialog->findChild<QCheckBox *>(QStringLiteral("closeInvoiceCheckBox"));
        QCOMPARE(open->amount(), 100.0);
        QCOMPARE(amount->text(), QStringLiteral("100,00"));
        QCOMPARE(end->amount(), 0.0);
        typeInto(amount, QStringLiteral("40"));
        QVERIFY(!close->isChecked());
        QCOMPARE(end->amount(), 60.0);
        typeInto(amount, QStringLiteral("150"));
        // Return ends the editing. The amount is capped and rewritten only then; while the user
        // types, the text stays as it is.
        QTest::keyClick(amount->inputWidget(), Qt::Key_Return);
        QCOMPARE(amount->text(), QStringLiteral("100,00"));
        QVERIFY(close->isChecked());
        // The object name of the box is made from the payment method without its first letter, the
        // umlaut. The payment itself is stored with the full word, as checked below.
        dialog->findChild<QAbstractButton *>(QStringLiteral("paymentTypeberweisungBox"))->click();
        dialog->findChild<QAbstractButton *>(QStringLiteral("savePaymentButton"))->click();
        QTRY_COMPARE(m_fixture->invoices->payments.size(), 1);
        QCOMPARE(m_fixture->invoices->payments.first().first.amount, 100.0);
        QCOMPARE(m_fixture->invoices->payments.first().first.paymentMethod, QStringLiteral("Überweisung"));
        // The second value of a recorded payment says whether it closes the invoice; here it does,
        // as nothing stays open.
        QVERIFY(m_fixture->invoices->payments.first().second);
        QTRY_COMPARE(editor->bloc().state().status, AddInvoiceStatus::saved);
    }

    // The same dialog saved with 40 of 100: the payment goes out as typed and must not close the
    // invoice. No method is chosen, which also shows that the dialog starts with cash ("Bar").
    void aTypedPartialPaymentKeepsTheInvoiceOpen()
    {
        AddInvoiceScreen *editor =
            storedInvoice(invoiceTestInvoice(QStringLiteral("RE-31"), 119, 19, Invoice::openStatus));
        editor->findChild<QAbstractButton *>(QStringLiteral("addPaymentButton"))->click();
        QDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = InvoiceScreenFixture::openDialog(QStringLiteral("invoicePaymentDialog"))));
        typeInto(dialog->findChild<CustomTextField *>(QStringLiteral("paidAmountField")), QStringLiteral("40"));
        dialog->findChild<QAbstractButton *>(QStringLiteral("savePaymentButton"))->click();
        QTRY_COMPARE(m_fixture->invoices->payments.size(), 1);
        QCOMPARE(m_fixture->invoices->payments.first().first.amount, 40.0);
        QCOMPARE(m_fixture->invoices->payments.first().first.paymentMethod, QStringLiteral("Bar"));
        QVERIFY(!m_fixture->invoices->payments.first().second);
    }

    // A typed payment is read as meant, in whole cents, or refused under the field and not stored.
    void aTypedPaymentIsWholeCentsOrRefused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored"); // NaN: refused
        QTest::addColumn<QString>("error");
        // NaN marks the rows in which no payment may be stored, since no real amount can be
        // mistaken for it. It equals nothing, not even itself, so the test asks with std::isnan
        // instead of comparing.
        const double refused = std::numeric_limits<double>::quiet_NaN();
        // A point can group thousands or mark decimals. "0.500" can only mean half a euro, as no
        // grouped number starts with a zero group, whereas "1.000,00" is a thousand.
        QTest::newRow("half a euro with a point") << QStringLiteral("0.500") << 0.5 << QString();
        QTest::newRow("grouped") << QStringLiteral("1.000,00") << 100.0 << QString(); // capped at what is open
        QTest::newRow("a fraction of a cent")
            << QStringLiteral("40,005") << refused
            << QStringLiteral("Bitte einen Betrag mit höchstens zwei Nachkommastellen eingeben");
        QTest::newRow("an exponent") << QStringLiteral("1e3") << refused
                                     << QStringLiteral("Bitte eine gültige Dezimalzahl eingeben");
    }
    // Saves right after typing, without Return first, so the save itself has to read, check and
    // cap the text. It must not depend on the field having been left before.
    void aTypedPaymentIsWholeCentsOrRefused()
    {
        QFETCH(QString, typed);
        QFETCH(double, stored);
        QFETCH(QString, error);
        AddInvoiceScreen *editor =
            storedInvoice(invoiceTestInvoice(QStringLiteral("RE-32"), 119, 19, Invoice::openStatus));
        editor->findChild<QAbstractButton *>(QStringLiteral("addPaymentButton"))->click();
        QDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = InvoiceScreenFixture::openDialog(QStringLiteral("invoicePaymentDialog"))));
        auto *amount = dialog->findChild<CustomTextField *>(QStringLiteral("paidAmountField"));
        typeInto(amount, typed);
        dialog->findChild<QAbstractButton *>(QStringLiteral("savePaymentButton"))->click();
        if (std::isnan(stored)) {
            // The error is there as soon as the click returns, so no waiting is needed for it. The
            // idle run afterwards is for the payment that must not follow.
            QCOMPARE(amount->errorText(), error);
            runUntilIdle();
            QVERIFY(m_fixture->invoices->payments.isEmpty());
            return;
        }
        QTRY_COMPARE(m_fixture->invoices->payments.size(), 1);
        QCOMPARE(m_fixture->invoices->payments.first().first.amount, stored);
    }

    // Hands a business invoice to the till and books what comes back. A payment split in two
    // becomes two payments on the invoice: the card first, which leaves it open, then the cash,
    // which closes it. Were the first to close it, the second would meet a closed invoice.
    void theTillGetsTheInvoicesLinesAndItsResultIsBookedCardFirst()
    {
        Invoice invoice = invoiceTestInvoice(QStringLiteral("RE-40"), 50, 0, Invoice::openStatus);
        invoice.b2b = true;
        InvoicePosition line = invoiceTestLine(10, 1, 0);
        // The invoice is for a business, so its line has a net price, but the till works with
        // gross ones: 42.02 × 1.19 = 50.0038, rounded to the 50.00 expected below.
        line.priceB2bNet = 42.02;
        invoice.positions = {line};
        QList<ReceiptPosition> handed;
        // Stands in for the till: it keeps the lines it was given and returns a split payment at
        // once. The lambda is stored in the entry points and stays there for the rest of the test,
        // so its capture is still valid when the coroutine reads it.
        entryPoints().showPosDialog =
            [&handed](QWidget *, QList<ReceiptPosition> lines) -> QCoro::Task<std::optional<PosDialogResult>> {
            handed = lines;
            co_return PosDialogResult{SplitPaymentResult{20, 30}, Receipt{}};
        };
        AddInvoiceScreen *editor = storedInvoice(invoice);
        editor->findChild<QAbstractButton *>(QStringLiteral("payAtTillButton"))->click();
        QTRY_COMPARE(m_fixture->invoices->payments.size(), 2);
        QCOMPARE(handed.size(), 1);
        QCOMPARE(handed.first().unitPrice, 50.0);
        // The till's line names the invoice it comes from, so the receipt can be traced back to
        // it.
        QCOMPARE(handed.first().reference, QStringLiteral("RE-40"));
        QCOMPARE(m_fixture->invoices->payments.at(0).first.paymentMethod, QStringLiteral("Karte"));
        QVERIFY(!m_fixture->invoices->payments.at(0).second);
        QCOMPARE(m_fixture->invoices->payments.at(1).first.paymentMethod, QStringLiteral("Bar"));
        QVERIFY(m_fixture->invoices->payments.at(1).second);
    }

    // First the dialog is left with its cancel button, then it is opened again and the storno
    // button pressed twice in a row. The one request counted at the end covers both: leaving sent
    // none, and the second press did not send another.
    void onlyStornierenCancelsAndOnce()
    {
        AddInvoiceScreen *editor =
            storedInvoice(invoiceTestInvoice(QStringLiteral("RE-50"), 50, 0, Invoice::openStatus));
        editor->findChild<QAbstractButton *>(QStringLiteral("stornoInvoiceButton"))->click();
        QDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = InvoiceScreenFixture::openDialog(QStringLiteral("invoiceStornoDialog"))));
        dialog->findChild<QAbstractButton *>(QStringLiteral("cancelButton"))->click();
        QTRY_VERIFY(!InvoiceScreenFixture::openDialog(QStringLiteral("invoiceStornoDialog")));
        editor->findChild<QAbstractButton *>(QStringLiteral("stornoInvoiceButton"))->click();
        QTRY_VERIFY((dialog = InvoiceScreenFixture::openDialog(QStringLiteral("invoiceStornoDialog"))));
        auto *storno = dialog->findChild<QAbstractButton *>(QStringLiteral("stornoButton"));
        storno->click();
        // Pressed again before the event loop has run, so the dialog has had no turn in which to
        // disappear. The first press itself must make the second one do nothing.
        storno->click();
        QTRY_COMPARE(editor->bloc().state().invoice->status, Invoice::stornoStatus);
        QCOMPARE(m_fixture->invoices->script.calls.count(QStringLiteral("stornoInvoice RE-50")), 1);
    }

    void withLexwareOfficeTheDraftQuestionDecidesAndPaymentsStayOut_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("draft");
        QTest::newRow("Entwurf") << QStringLiteral("draftButton") << true;
        QTest::newRow("Final") << QStringLiteral("finalButton") << false;
        // Without an answer the save still goes through, and as a final invoice: closing the
        // question sends the same flag as the button "Final". It does not call off the save.
        QTest::newRow("closed without answer") << QStringLiteral("closeIconButton") << false;
    }

    // With Lexware Office connected, saving first asks whether the invoice should be a draft. A
    // down payment of 20 is handed to the editor as well; the invoice that is sent must have no
    // payments in it.
    void withLexwareOfficeTheDraftQuestionDecidesAndPaymentsStayOut()
    {
        QFETCH(QString, answer);
        QFETCH(bool, draft);
        auto partners = std::make_shared<FakePartnerRepository>();
        PartnerConnection lexware;
        lexware.configuration = lexwareOfficeConfiguration();
        partners->connections = {lexware};
        PartnerBloc partner(partners);
        partner.add(LoadPartnerConnections{});
        // The connections load asynchronously. The editor is built only after the bloc knows about
        // Lexware Office, so that it has the connection from its first moment.
        QTRY_VERIFY(partner.state().isLexwareOfficeConnected());
        InvoicePayment down;
        down.amount = 20;
        // Built by hand and not through the fixture, as the page needs services that carry this
        // test's partner bloc. The parent set below makes the page own the bloc, so the two go
        // together when the stack drops the page.
        auto *bloc = new AddInvoiceBloc(false, m_fixture->customers, m_fixture->invoices, nullptr, m_fixture->parts,
                                        m_fixture->files);
        InvoiceServices services = m_fixture->services();
        services.partner = &partner;
        auto *editor = new AddInvoiceScreen(*bloc, services);
        bloc->setParent(editor);
        m_fixture->stack->setRoot(editor);
        bloc->add(LoadInvoiceById{.customer = invoiceTestCustomer(QStringLiteral("10014")),
                                  .invoicePositions = QList<InvoicePosition>{invoiceTestLine(10, 1, 5)},
                                  .invoicePayments = QList<InvoicePayment>{down}});
        QTRY_COMPARE(bloc->state().status, AddInvoiceStatus::loaded);
        QVERIFY(editor->findChild<QWidget *>(QStringLiteral("headerField"))->isVisibleTo(editor));
        editor->findChild<QAbstractButton *>(QStringLiteral("saveInvoiceButton"))->click();
        QDialog *question = nullptr;
        QTRY_VERIFY((question = InvoiceScreenFixture::openDialog(QStringLiteral("invoiceDraftDialog"))));
        question->findChild<QAbstractButton *>(answer)->click();
        // One entry in the list: the answer led to exactly one request, with the flag that belongs
        // to it.
        QTRY_COMPARE(m_fixture->invoices->sentDrafts, QList<bool>{draft});
        QVERIFY(m_fixture->invoices->sentInvoices.first().payments.isEmpty());
    }

    // Looks at the dialog alone: closed by its icon, it must report that no answer was given and
    // not a "no". What follows from that is decided by the caller, as the test of the save above
    // shows.
    void theDraftQuestionClosedWithoutAnswerGivesNone()
    {
        AddInvoiceScreen *editor = newInvoice();
        // Two levels to tell two things apart: the outer one is filled when the dialog has come
        // back at all, the inner one when it brought an answer. With one level, a dialog still
        // open would look like one closed without answer.
        std::optional<std::optional<bool>> answer;
        QCoro::connect(showDraftDialog(editor, *m_fixture->dialogs), editor,
                       [&answer](std::optional<bool> given) { answer = given; });
        QDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = InvoiceScreenFixture::openDialog(QStringLiteral("invoiceDraftDialog"))));
        dialog->findChild<QAbstractButton *>(QStringLiteral("closeIconButton"))->click();
        QTRY_VERIFY(answer.has_value());
        QVERIFY(!answer->has_value());
    }

    // A line added, changed or removed builds its own line anew, and those after it whose place or
    // number changed; every other change of the editor builds none. The sums follow each time.
    void aChangeBuildsOnlyTheLinesItTouches_data()
    {
        QTest::addColumn<int>("change"); // 0 add, 1 change, 2 remove by its button, 3 the delivery date
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("keptBefore"); // the lines from the first that stay the same widgets
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("gross");
        // The 30 lines cost 25 to 54, together 30 × 79 / 2 = 1185. Adding one at 15 gives 1200, a
        // second piece of the line at 37 gives 1222, without the last at 54 it is 1131 and without
        // the one at 37 it is 1148.
        QTest::newRow("a line added") << 0 << 30 << 30 << 31 << QStringLiteral("Summe:   1200,00 €");
        QTest::newRow("a line changed") << 1 << 12 << 12 << 30 << QStringLiteral("Summe:   1222,00 €");
        QTest::newRow("the last line removed") << 2 << 29 << 29 << 29 << QStringLiteral("Summe:   1131,00 €");
        // Only the 12 lines before the removed one are promised to stay: those after it move up by
        // one, and what shows their place has to change.
        QTest::newRow("a line in between removed") << 2 << 12 << 12 << 29 << QStringLiteral("Summe:   1148,00 €");
        QTest::newRow("the delivery date switched on") << 3 << 0 << 30 << 30 << QStringLiteral("Summe:   1185,00 €");
    }
    // Takes the product cells before and after one change and compares the widgets themselves: the
    // same pointer at the same place means the line was kept. Texts and the sum are compared too,
    // as a line kept by mistake would show old values.
    void aChangeBuildsOnlyTheLinesItTouches()
    {
        QFETCH(int, change);
        QFETCH(int, at);
        QFETCH(int, keptBefore);
        QFETCH(int, lines);
        QFETCH(QString, gross);
        QList<InvoicePosition> positions;
        for (int i = 0; i < 30; ++i)
            positions << invoiceTestLine(i + 1, 1, 25 + i);
        AddInvoiceScreen *editor = newInvoice(positions);
        const auto cells = [editor] {
            return sortedDown(editor->findChildren<QLabel *>(QStringLiteral("positionProductCell")));
        };
        // All lines must be in before the first list is taken; one that comes in later would look
        // like a line built by the change.
        runUntilIdle();
        const QList<QLabel *> before = cells();
        QCOMPARE(before.size(), 30);
        if (change == 0) {
            editor->bloc().add(EditPosition{.position = invoiceTestLine(31, 1, 15)});
        } else if (change == 1) {
            InvoicePosition changed = positions.at(at);
            changed.count = 2; // 37 € twice
            editor->bloc().add(EditPosition{.position = changed, .index = at});
        } else if (change == 2) {
            const auto buttons =
                sortedDown(editor->findChildren<QAbstractButton *>(QStringLiteral("removePositionButton")));
            QScrollArea *scroll = nullptr;
            // Looks for the scroll area upwards from the button, as the page has the button
            // somewhere inside it. It is scrolled into view so that the click lands on a spot a
            // user could reach.
            for (QWidget *up = buttons.at(at); up && !scroll; up = up->parentWidget())
                scroll = qobject_cast<QScrollArea *>(up);
            if (scroll)
                scroll->ensureWidgetVisible(buttons.at(at));
            runUntilIdle();
            QTest::mouseClick(buttons.at(at), Qt::LeftButton);
        } else {
            editor->bloc().add(ChangeData{.enableDeliveryDate = true});
        }
        // For a changed line and for the delivery date the number of lines is right from the
        // start, so this check passes at once. It is the idle run after it that gives the view
        // time to follow.
        QTRY_COMPARE(editor->bloc().state().positions.size(), lines);
        runUntilIdle();
        const QList<QLabel *> after = cells();
        QCOMPARE(after.size(), lines);
        for (int i = 0; i < keptBefore; ++i)
            QVERIFY2(after.at(i) == before.at(i), qPrintable(QStringLiteral("line %1 built anew").arg(i)));
        // Here the line must be a different widget. For the added one `at` is 30, the place behind
        // the former last line; for the changed one it is 12.
        if (change <= 1) // the line added or changed shows anew
            QVERIFY2(!before.contains(after.at(at)), "the line itself not built anew");
        if (change == 1) // the lines after the changed one stay too
            for (int i = at + 1; i < lines; ++i)
                QVERIFY2(after.at(i) == before.at(i), qPrintable(QStringLiteral("line %1 built anew").arg(i)));
        // Each shows its own line, and the sums the new total.
        for (int i = 0; i < lines; ++i)
            QVERIFY(after.at(i)->text().contains(editor->bloc().state().positions.at(i).name.value_or(QString())));
        QCOMPARE(editor->findChild<QLabel *>(QStringLiteral("grossSumLabel"))->text(), gross);
        // The sums have one label: an old one left beside the new would show a total that is out
        // of date.
        QCOMPARE(editor->findChildren<QLabel *>(QStringLiteral("grossSumLabel")).size(), 1);
    }

    // A long invoice shows its first lines at once and the rest over the next turns; a change made
    // before the last line is in ends with every line shown once, in order and with its own prices.
    void aChangeWhileTheLinesAreBuiltEndsWithEveryLineShownOnce_data()
    {
        // The places are chosen by what is shown right after opening: 3 and 5 are among the first
        // lines, 90 is still to come and 100 is the place behind the last. The business flag
        // concerns each line, whether it is already built or not.
        QTest::addColumn<int>("change"); // 0 change, 1 add, 2 remove by its button, 3 the business flag
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("lines");
        QTest::newRow("a shown line changed") << 0 << 3 << 100;
        QTest::newRow("a line not shown yet changed") << 0 << 90 << 100;
        QTest::newRow("a line added") << 1 << 100 << 101;
        QTest::newRow("a shown line removed") << 2 << 5 << 99;
        QTest::newRow("the business flag switched") << 3 << 0 << 100;
    }
    // Makes its change in the middle of the building and then lets the rest come in. The result
    // must be the same as for a change made afterwards: no line missing, none twice and none with
    // values from before.
    void aChangeWhileTheLinesAreBuiltEndsWithEveryLineShownOnce()
    {
        QFETCH(int, change);
        QFETCH(int, at);
        QFETCH(int, lines);
        QList<InvoicePosition> positions;
        for (int i = 0; i < 100; ++i)
            positions << invoiceTestLine(i + 1, 1 + i % 3, 10 + i);
        AddInvoiceScreen *editor = m_fixture->openEditor(
            LoadInvoiceById{.customer = invoiceTestCustomer(QStringLiteral("10014")), .invoicePositions = positions});
        // Compared without waiting, and newInvoice() is not used: if the event loop ran here, more
        // lines would come in and the state the test is about would be over.
        QCOMPARE(editor->bloc().state().status, AddInvoiceStatus::loaded);
        const auto shownCells = [editor](const QString &name) {
            return sortedDown(editor->findChildren<QLabel *>(name));
        };
        const qsizetype first = shownCells(QStringLiteral("positionProductCell")).size();
        // Makes sure the test really starts halfway. With no line or with all 100 shown, the rest
        // would pass without having tested anything.
        QVERIFY2(first > 0 && first < 100, qPrintable(QStringLiteral("%1 lines at once").arg(first)));
        // The sums are those of every line from the start.
        QCOMPARE(editor->findChild<QLabel *>(QStringLiteral("grossSumLabel"))->text(),
                 InvoicePositionsView::grossLine(editor->bloc().state()));
        if (change == 0) {
            InvoicePosition changed = positions.at(at);
            // A name and a count that no other line has, so that both the product cell and the
            // total show whether the line is the new one. For the line at place 90 this is the
            // first time it is shown.
            changed.name = QStringLiteral("Geändert");
            changed.count = 7;
            editor->bloc().add(EditPosition{.position = changed, .index = at});
        } else if (change == 1) {
            editor->bloc().add(EditPosition{.position = invoiceTestLine(101, 2, 4)});
        } else if (change == 2) {
            QList<QWidget *> buttons;
            for (QAbstractButton *button :
                 editor->findChildren<QAbstractButton *>(QStringLiteral("removePositionButton")))
                buttons << button;
            buttons = sortedDown(buttons);
            // The button to press must already exist, but not all of them may: the line is removed
            // while others are still to come.
            QVERIFY(buttons.size() > at && buttons.size() < 100);
            m_fixture->stack->findChild<QScrollArea *>()->ensureWidgetVisible(buttons.at(at));
            QTest::mouseClick(buttons.at(at), Qt::LeftButton, {}, buttons.at(at)->rect().center());
        } else {
            QTest::mouseClick(editor->findChild<QAbstractButton *>(QStringLiteral("b2bRadioButton")), Qt::LeftButton);
        }
        // The state follows the change at once, so no waiting here; the view is given its time in
        // the next line.
        QCOMPARE(editor->bloc().state().positions.size(), lines);
        QTRY_COMPARE(shownCells(QStringLiteral("positionProductCell")).size(), lines);
        runUntilIdle();
        const AddInvoiceState state = editor->bloc().state();
        const QList<QLabel *> products = shownCells(QStringLiteral("positionProductCell"));
        const QList<QLabel *> totals = shownCells(QStringLiteral("totalPriceCell"));
        QCOMPARE(products.size(), lines);
        QCOMPARE(totals.size(), lines);
        for (int i = 0; i < lines; ++i) {
            const InvoicePosition &line = state.positions.at(i);
            // The unit price depends on the business flag: net for a business, gross otherwise.
            // Taken from the state after the change, it also holds for the row that switches the
            // flag during the building.
            const double unit = state.b2b ? line.priceB2bNet : line.priceB2cGross;
            QVERIFY2(products.at(i)->isVisible(), qPrintable(QStringLiteral("line %1 not shown").arg(i)));
            // The whole text is compared, so a line that shows another one's name, or an old name,
            // is found together with its place.
            QCOMPARE(products.at(i)->text(), QStringLiteral("<b>%1</b>").arg(*line.name));
            QCOMPARE(totals.at(i)->text(), formatDecimal(unit * line.count));
            QCOMPARE(windowPlace(totals.at(i)).y(), windowPlace(products.at(i)).y()); // on the same row
        }
        QCOMPARE(editor->findChild<QLabel *>(QStringLiteral("grossSumLabel"))->text(),
                 InvoicePositionsView::grossLine(state));
    }

    // A long invoice whose lines come in over several turns ends laid out as the whole table at once:
    // every cell where a fresh layout of the page puts it, lines of different heights one below the
    // other in their order.
    void aLongInvoiceEndsLaidOutAsAWhole_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::newRow("a new invoice") << false;
        QTest::newRow("a stored invoice") << true;
    }
    // Records where the cells stand after the lines came in slice by slice, has the page lay
    // itself out anew and compares. A difference means that the piecewise layout left something
    // where a full one would not put it.
    void aLongInvoiceEndsLaidOutAsAWhole()
    {
        QFETCH(bool, stored);
        QList<InvoicePosition> positions;
        for (int i = 0; i < 120; ++i) {
            InvoicePosition line = invoiceTestLine(i + 1, 1 + i % 3, 10 + i);
            // Each seventh line gets a description of one to four sentences and so another height:
            // i = 3 repeats it 1 + 3 % 4 = 4 times, i = 10 three times, i = 17 twice and i = 24
            // once. With lines of one height, a wrong height taken for a block could stay
            // unnoticed.
            if (i % 7 == 3)
                line.description =
                    QStringLiteral("Display getauscht, Rahmen gerichtet, Gehäuse gereinigt. ").repeated(1 + i % 4);
            positions << line;
        }
        AddInvoiceScreen *editor = nullptr;
        if (stored) {
            Invoice invoice = invoiceTestInvoice(QStringLiteral("RE-120"), 5950, 0, Invoice::openStatus);
            invoice.positions = positions;
            editor = storedInvoice(invoice);
        } else {
            editor = newInvoice(positions);
        }
        auto *view = editor->findChild<InvoicePositionsView *>();
        QVERIFY(view);
        const QStringList names{QStringLiteral("positionProductCell"), QStringLiteral("totalPriceCell"),
                                QStringLiteral("removePositionButton"), QStringLiteral("invoiceSumsBlock")};
        // Place and size of each shown cell, name by name and from the top down. Measured in the
        // view and not in the window, so scrolling of the page does not change them; the block
        // with the sums is included as it stands below the last line.
        const auto places = [&] {
            QList<std::pair<QString, QRect>> found;
            for (const QString &name : names) {
                for (QWidget *cell : shownDown(view, name))
                    found << std::pair{name, QRect(cell->mapTo(view, QPoint()), cell->size())};
            }
            return found;
        };
        const auto shownLines = [&] {
            const QList<std::pair<QString, QRect>> shown = places();
            return std::count_if(shown.begin(), shown.end(), [](const auto &place) {
                return place.first == QStringLiteral("positionProductCell");
            });
        };
        QTRY_COMPARE(shownLines(), qsizetype(120));
        runUntilIdle();
        const QList<std::pair<QString, QRect>> built = places();
        // Each line below the one before it, in the invoice's order.
        const QList<QLabel *> products =
            sortedDown(view->findChildren<QLabel *>(QStringLiteral("positionProductCell")));
        for (int i = 0; i < products.size(); ++i) {
            // Only the beginning is compared, since the description follows the name in some of
            // the lines.
            QVERIFY2(products.at(i)->text().startsWith(QStringLiteral("<b>Zeile %1</b>").arg(i + 1)),
                     qPrintable(products.at(i)->text()));
            if (i > 0)
                QVERIFY2(windowPlace(products.at(i)).y() >=
                             windowPlace(products.at(i - 1)).y() + products.at(i - 1)->height(),
                         qPrintable(QStringLiteral("line %1 overlaps the one before").arg(i + 1)));
        }
        // The page laid out afresh puts every cell where it is.
        const QSize size = m_fixture->stack->size();
        // Wider and back again, with an idle run each time: setting the size it already has would
        // cause no layout. At the end the page has its first size again, so the places must be the
        // same to the pixel.
        m_fixture->stack->resize(size + QSize(40, 0));
        runUntilIdle();
        m_fixture->stack->resize(size);
        runUntilIdle();
        QCOMPARE(places(), built);
    }

    // The lines come in blocks laid out apart, the later ones here with far wider contents than the
    // first: a column's cells stand at one place and width in every block, under their heading.
    void theColumnsLineUpAcrossBlocks()
    {
        // From the 51st line on, part number, description and count are much longer, the total of
        // that line being 60 × 1250 = 75000. The first block alone would choose narrower columns;
        // the test shows that the blocks agree on common ones.
        QList<InvoicePosition> positions;
        for (int i = 0; i < 100; ++i) {
            InvoicePosition line = invoiceTestLine(i + 1, 1 + i % 3, 10 + i);
            if (i >= 50) {
                line.partNumber = QStringLiteral("DISPLAYEINHEIT-%1-KOMPLETT").arg(i + 1);
                line.description = QStringLiteral("Displayeinheit mit Rahmen, Akku und Kleinteilen getauscht.");
                line.count = 1250;
            }
            positions << line;
        }
        AddInvoiceScreen *editor = newInvoice(positions);
        const auto shown = [editor](const QString &name) {
            return shownDown(editor, name);
        };
        QTRY_COMPARE(shown(QStringLiteral("positionProductCell")).size(), 100);
        runUntilIdle();
        const QList<QWidget *> products = shown(QStringLiteral("positionProductCell"));
        // Two lines with the same parent would be aligned by one layout anyway. The test is worth
        // something only if the first and the last line are in different blocks.
        QVERIFY2(products.first()->parentWidget() != products.last()->parentWidget(),
                 "the first and the last line in one block");
        QVERIFY(shown(QStringLiteral("invoiceLinesBlock")).size() >= 2);
        // Left edge in the window and width, both together: cells that start at one place but
        // differ in width would still not line up at the right.
        const auto column = [](const QWidget *cell) {
            return std::pair{windowPlace(cell).x(), cell->width()};
        };
        const QList<QLabel *> headings =
            shown(QStringLiteral("invoiceHeadingsBlock")).first()->findChildren<QLabel *>();
        // Finds a heading by its text. The return type is written out because the two returns
        // differ, a label and a null pointer; null means there is no such heading and is caught by
        // the check before its use.
        const auto heading = [&](const QString &text) -> QWidget * {
            for (QLabel *label : headings)
                if (label->text() == text)
                    return label;
            return nullptr;
        };
        const QList<std::pair<QString, QString>> columns{
            {QStringLiteral("positionProductCell"), QStringLiteral("Produkt")},
            {QStringLiteral("unitPriceCell"), QStringLiteral("Einzelpreis (€)")},
            {QStringLiteral("totalPriceCell"), QStringLiteral("Gesamtpreis (€)")},
            {QStringLiteral("editPositionButton"), QString()},
            {QStringLiteral("removePositionButton"), QString()}};
        for (const auto &[name, title] : columns) {
            const QList<QWidget *> cells = shown(name);
            QCOMPARE(cells.size(), 100);
            // The two button columns have no heading to compare with, so for them only the cells
            // among each other are checked.
            if (!title.isEmpty()) {
                QVERIFY(heading(title));
                QCOMPARE(column(cells.first()), column(heading(title)));
            }
            // Each cell is compared with the first of its column, and that one with the heading,
            // so all of them stand under it.
            for (int i = 1; i < cells.size(); ++i)
                QVERIFY2(column(cells.at(i)) == column(cells.first()),
                         qPrintable(QStringLiteral("%1 of line %2 at %3, %4 wide; of line 1 at %5, %6 wide")
                                        .arg(name)
                                        .arg(i + 1)
                                        .arg(column(cells.at(i)).first)
                                        .arg(column(cells.at(i)).second)
                                        .arg(column(cells.first()).first)
                                        .arg(column(cells.first()).second)));
        }
    }

    // Tab goes from a line's last button to the next line's first, from block to block, also past a
    // line changed after the opening and a line added at the end.
    void tabGoesThroughTheLinesInTheirOrder()
    {
        // Qt's own tab order follows the order in which widgets are created. A line built anew
        // later would come at the end of it, after the sums, unless the view puts it back into its
        // place; the changed sixth line and the added 41st test that.
        QList<InvoicePosition> positions;
        for (int i = 0; i < 40; ++i)
            positions << invoiceTestLine(i + 1, 1, 10 + i);
        AddInvoiceScreen *editor = newInvoice(positions);
        const auto shown = [editor](const QString &name) {
            return shownDown(editor, name);
        };
        QTRY_COMPARE(shown(QStringLiteral("removePositionButton")).size(), 40);
        InvoicePosition changed = positions.at(5);
        changed.count = 3;
        editor->bloc().add(EditPosition{.position = changed, .index = 5});
        editor->bloc().add(EditPosition{.position = invoiceTestLine(41, 1, 7)});
        QTRY_COMPARE(shown(QStringLiteral("removePositionButton")).size(), 41);
        // The number of buttons may be right before the old line has gone and the order is
        // settled, so the lists are taken only when nothing is left to do.
        runUntilIdle();
        const QList<QWidget *> edits = shown(QStringLiteral("editPositionButton"));
        const QList<QWidget *> removes = shown(QStringLiteral("removePositionButton"));
        QCOMPARE(edits.size(), 41);
        QVERIFY2(edits.first()->parentWidget() != edits.last()->parentWidget(), "the lines in one block");
        // Turns a widget into words, so that a failure shows the way the focus took as a readable
        // list. A stop that is no button of a line appears with its object name, and no focus at
        // all as "nichts".
        const auto named = [&](QWidget *widget) {
            if (const qsizetype at = edits.indexOf(widget); at >= 0)
                return QStringLiteral("Zeile %1 bearbeiten").arg(at + 1);
            if (const qsizetype at = removes.indexOf(widget); at >= 0)
                return QStringLiteral("Zeile %1 entfernen").arg(at + 1);
            return widget ? widget->objectName() : QStringLiteral("nichts");
        };
        QStringList expected;
        for (int i = 0; i < 41; ++i)
            expected << named(edits.at(i)) << named(removes.at(i));
        edits.first()->setFocus();
        QTRY_VERIFY(edits.first()->hasFocus());
        QStringList reached{named(QApplication::focusWidget())};
        // Goes as many steps as there are buttons, 41 × 2 = 82 with the starting one, so a wrong
        // order ends in a comparison that fails and not in an endless loop.
        while (reached.size() < expected.size()) {
            QVERIFY(QApplication::focusWidget());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached << named(QApplication::focusWidget());
        }
        QCOMPARE(reached, expected);
    }

    // A long stored invoice comes on screen with its head and the lines in view at once, not as a head
    // above a few lines and the sums: the first picture with lines fills the page's view with them down
    // to its foot, and the rest of the lines are not built yet then.
    void aLongInvoiceComesWithItsHeadAndAScreenfulOfLines()
    {
        // Catches the state of the page at the very first paint of a product cell, before the rest
        // is built. Looking at it after the opening would be too late, as by then all 300 lines
        // are in.
        const Invoice invoice = storeLongInvoice(QStringLiteral("RE-300"), 300);
        struct FirstPicture {
            bool taken = false;
            bool headShown = false;
            qsizetype built = 0;
            int sumsTop = 0; // in the view: the sums follow the last line built
        } first;
        // Installed before the editor is opened, as the first picture may come during the opening.
        // It hears the paint before the cell draws, so what it measures is the layout of that very
        // picture.
        EventWatch paints([&](QObject *watched, QEvent *event) {
            auto *cell = qobject_cast<PositionProductCell *>(watched);
            // The first check ends the work for all later paints; the values belong to the first
            // picture and must not be overwritten.
            if (first.taken || !cell || event->type() != QEvent::Paint)
                return;
            auto *scroll = cell->window()->findChild<QScrollArea *>(QStringLiteral("invoiceFormScroll"));
            if (!scroll)
                return;
            first.taken = true;
            QWidget *view = scroll->viewport();
            auto *customer = view->findChild<QWidget *>(QStringLiteral("customerField"));
            // The customer field stands for the head. It has to lie completely inside the
            // viewport; mapped to it, a field scrolled out above would have a negative y and not
            // be contained.
            first.headShown = customer && customer->isVisible() &&
                              view->rect().contains(QRect(customer->mapTo(view, QPoint()), customer->size()));
            first.built = view->findChildren<PositionProductCell *>().size();
            auto *sums = view->findChild<QWidget *>(QStringLiteral("invoiceSumsBlock"));
            // Without a block of sums the place is -1, which fails the comparison with the height
            // of the view below instead of passing by accident.
            first.sumsTop = sums ? sums->mapTo(view, QPoint()).y() : -1;
        });
        AddInvoiceScreen *editor = m_fixture->openEditor(LoadInvoiceById{.invoiceId = invoice.invoiceNumber});
        auto *scroll = editor->findChild<QScrollArea *>(QStringLiteral("invoiceFormScroll"));
        QVERIFY(scroll);
        QTRY_COMPARE(editor->findChildren<PositionProductCell *>().size(), 300);
        QVERIFY(first.taken);
        QVERIFY2(first.headShown, "the head of the invoice not in view with its first lines");
        // The sums come right after the last line built. If they begin at or below the foot of the
        // view, the lines above them fill it; higher up, the user would see a short table that
        // then grows.
        QVERIFY2(first.sumsTop >= scroll->viewport()->height(),
                 qPrintable(QStringLiteral("the lines end and the sums begin at %1 in a view %2 high")
                                .arg(first.sumsTop)
                                .arg(scroll->viewport()->height())));
        QVERIFY2(first.built < 300, "every line built before the first was shown");
    }

    // While the lines of a long invoice come in, those already shown stay where they are and whole,
    // and are not drawn again for each slice that comes in below them, only for each width the table
    // takes (the scroll bar coming narrows it).
    void theLinesShownStayInPlaceWhileTheRestComeIn()
    {
        // Runs the event loop turn by turn and looks at each line shown after every turn. A line
        // must lie whole inside its block and stay where it was first seen, as long as the table
        // keeps its width.
        const Invoice invoice = storeLongInvoice(QStringLiteral("RE-200"), 200);
        // The table's width each time the first line's number was drawn.
        QList<int> firstLineDrawn;
        EventWatch paints([&](QObject *watched, QEvent *event) {
            auto *cell = qobject_cast<QLabel *>(watched);
            // Picks out the number cell of the first line: text "1" at the left edge of a block of
            // lines. A count of 1 reads the same but stands further right, and the numbers of
            // other lines at that edge read differently.
            if (event->type() == QEvent::Paint && cell && cell->x() == 0 && cell->text() == QStringLiteral("1") &&
                cell->parentWidget()->objectName() == QStringLiteral("invoiceLinesBlock"))
                firstLineDrawn << cell->parentWidget()->parentWidget()->width();
        });
        AddInvoiceScreen *editor = m_fixture->openEditor(LoadInvoiceById{.invoiceId = invoice.invoiceNumber});
        // Where each line shown stood first, and in a table of which width.
        QHash<const QWidget *, std::pair<int, QPoint>> seen;
        QStringList faults;
        QElapsedTimer clock;
        clock.start();
        qsizetype shown = 0;
        // Ends when all lines are shown, after 30 seconds, or with five faults, which keeps the
        // message readable. If time runs out, the comparison of `shown` after the loop reports it.
        while (shown < 200 && clock.elapsed() < 30000 && faults.size() < 5) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            shown = 0;
            for (PositionProductCell *cell : editor->findChildren<PositionProductCell *>()) {
                if (!cell->isVisible())
                    continue;
                ++shown;
                const QWidget *block = cell->parentWidget();
                const int tableWidth = block->parentWidget()->width();
                // Cuts the name out of the bold text for the message: "<b>Zeile 7</b>" gives
                // "b>Zeile 7" between the first two "<", and "Zeile 7" after the ">".
                const QString line = cell->text().section(u'<', 1, 1).section(u'>', 1);
                // A block that is shown before it has its full height would cut off its lines; the
                // cell then reaches beyond the block's rectangle.
                if (!block->rect().contains(QRect(cell->pos(), cell->size())))
                    faults << QStringLiteral("%1 cut: at y %2, %3 high in a block %4 high")
                                  .arg(line)
                                  .arg(cell->y())
                                  .arg(cell->height())
                                  .arg(block->height());
                const auto place = seen.find(cell);
                // A new width may break texts differently and so move lines. The place is then
                // recorded anew, and from there on the line must stay again.
                if (place == seen.end() || place->first != tableWidth)
                    seen.insert(cell, {tableWidth, windowPlace(cell)});
                else if (place->second != windowPlace(cell))
                    faults << QStringLiteral("%1 moved from y %2 to %3")
                                  .arg(line)
                                  .arg(place->second.y())
                                  .arg(windowPlace(cell).y());
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
        QCOMPARE(shown, qsizetype(200));
        runUntilIdle();
        // Once, and once more right after: a cell of rich text lays its text out for its place as it is
        // first drawn and has itself drawn again, and the line with it.
        const qsizetype widths = QSet<int>(firstLineDrawn.begin(), firstLineDrawn.end()).size();
        QVERIFY(widths > 0);
        // Two paints are allowed for each width the table had: with two widths that makes four.
        // Were the first line drawn for each slice that comes in below it, the number would grow
        // with the length of the invoice.
        QVERIFY2(firstLineDrawn.size() <= 2 * widths,
                 qPrintable(QStringLiteral("the first line drawn %1 times in %2 widths of the table")
                                .arg(firstLineDrawn.size())
                                .arg(widths)));
    }

    // One line at 119 gross and one at 0. Before the switch the sums start from the gross price,
    // 119 / 1.19 = 100 net; after it from the net price, 100 × 1.19 = 119 gross. Both ways must
    // give the same two texts.
    void theSumsFollowTheBusinessFlag()
    {
        AddInvoiceScreen *editor = newInvoice({invoiceTestLine(10, 1, 119), invoiceTestLine(20, 1, 0, std::nullopt)});
        QCOMPARE(InvoicePositionsView::grossLine(editor->bloc().state()), QStringLiteral("Summe:   119,00 €"));
        QCOMPARE(InvoicePositionsView::netLine(editor->bloc().state()), QStringLiteral("Nettobetrag:   100,00 €"));
        editor->findChild<QAbstractButton *>(QStringLiteral("b2bRadioButton"))->click();
        QTRY_VERIFY(editor->bloc().state().b2b);
        QCOMPARE(InvoicePositionsView::netLine(editor->bloc().state()), QStringLiteral("Nettobetrag:   100,00 €"));
        QCOMPARE(InvoicePositionsView::grossLine(editor->bloc().state()), QStringLiteral("Summe:   119,00 €"));
        const QList<QLabel *> units = editor->findChildren<QLabel *>(QStringLiteral("unitPriceCell"));
        QCOMPARE(units.size(), 2);
        // A price of zero is shown like any other, with two decimals and without a style of its
        // own that would mark it.
        QCOMPARE(units.at(1)->text(), QStringLiteral("0,00"));
        QVERIFY(units.at(1)->styleSheet().isEmpty());
    }
};

// Q_OBJECT in a .cpp file needs the code moc generates for it included in that same file, after
// the class; without the include that follows, the class would not link.
MORVANTIS_TEST(InvoiceEditorScreensTest)
#include "invoice_editor_screens_test.moc"
