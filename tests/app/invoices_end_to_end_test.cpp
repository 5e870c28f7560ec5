// The real program against the test backend with the demo shop: a worker writes an invoice with a
// stock product and a free line, saves it, takes the payment and prints it.
//
// With MORVANTIS_SCREENSHOT_DIR set, the list, the editor and its dialogs are saved there in light and
// dark mode.

#include <algorithm>
#include <chrono>
#include <filesystem>

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QToolButton>

#include "app_test_support.h"
#include "components/container_icon_button.h"
#include "components/custom_text_field.h"
#include "components/display_elements.h"
#include "components/page_stack.h"
#include "core/utils/file_helpers.h"
#include "core/utils/german_number.h"
#include "core/utils/pending_work.h"
#include "features/invoices/blocs/add_invoice_bloc.h"
#include "features/invoices/blocs/invoice_bloc.h"
#include "features/invoices/dialogs/invoice_position_dialog.h"
#include "features/invoices/screens/add_invoice_screen.h"
#include "features/invoices/screens/invoices_screen.h"
#include "features/store/blocs/store_bloc.h"
#include "shell/home_screen.h"
#include "shell/home_side_bar.h"
#include "shell/version_overlay.h"
#include "support/demo_data.h"
#include "support/opened_urls.h"
#include "support/routes/demo_shop_routes.h"
#include "support/test_main.h"

using namespace home;
using namespace invoices;
using namespace store;

using namespace Qt::StringLiterals;

class InvoicesEndToEndTest : public QObject, DemoProgramTest {
    Q_OBJECT

    OpenedUrls m_opened;

    static void grab(QWidget *widget, const QString &name) { wholeprogram::screenshot(widget, name); }

    static QDialog *openDialog(const QString &name) { return qobject_cast<QDialog *>(wholeprogram::openFrame(name)); }

    // Clicks "Rechnungen" in the side bar; the invoices page once its first page is there, or null.
    static InvoicesScreen *openInvoicesPage(HomeScreen *home)
    {
        for (SideBarButton *button : home->sideBar()->buttons()) {
            if (button->entry().page == HomeStatus::invoices)
                QTest::mouseClick(button, Qt::LeftButton);
        }
        InvoicesScreen *list = nullptr;
        const bool shown = QTest::qWaitFor([&] {
            list = qobject_cast<InvoicesScreen *>(home->currentPage());
            return list && list->bloc().state().status == InvoiceStatus::loaded;
        });
        return shown ? list : nullptr;
    }

    static void typeInto(CustomTextField *field, const QString &text)
    {
        field->focusInput();
        QTest::keyClick(field->inputWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field->inputWidget(), Qt::Key_Backspace);
        QTest::keyClicks(field->inputWidget(), text);
    }

    // Signed in, "Rechnungen" and "Neue Rechnung": the customer Wolff taken and the one line "Reinigung und
    // Diagnose" at 30 € added through the position dialog, not saved yet. The editor, or null when a step
    // did not come.
    AddInvoiceScreen *newInvoiceWithOneLine()
    {
        HomeScreen *home = signInToDemo(false, {1400, 900});
        InvoicesScreen *list = home ? openInvoicesPage(home) : nullptr;
        if (!list)
            return nullptr;
        QTest::mouseClick(list->findChild<ContainerIconButton *>(u"addButton"_s), Qt::LeftButton);
        PageStack *stack = PageStack::of(list);
        AddInvoiceScreen *editor = nullptr;
        QDialog *position = nullptr;
        if (!QTest::qWaitFor([&] {
                editor = qobject_cast<AddInvoiceScreen *>(stack->top());
                return editor && editor->bloc().state().status == AddInvoiceStatus::loaded;
            }) ||
            !pickFirstMatch(editor->findChild<CustomTextField *>(u"customerField"_s), u"Wolff"_s,
                            [&] { return editor->bloc().state().customer.has_value(); }))
            return nullptr;
        QTest::mouseClick(editor->findChild<QWidget *>(u"addPositionButton"_s), Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return (position = openDialog(u"invoicePositionDialog"_s)) != nullptr; }))
            return nullptr;
        typeInto(position->findChild<CustomTextField *>(u"positionNameField"_s), u"Reinigung und Diagnose"_s);
        typeInto(position->findChild<CustomTextField *>(u"b2cGrossField"_s), u"30"_s);
        QTest::mouseClick(position->findChild<QWidget *>(u"savePositionButton"_s), Qt::LeftButton);
        return QTest::qWaitFor([&] { return editor->bloc().state().positions.size() == 1; }) ? editor : nullptr;
    }

private Q_SLOTS:
    void init()
    {
        setUpDemo();
        QDesktopServices::setUrlHandler(u"file"_s, &m_opened, "open");
        m_opened.urls.clear();
    }
    void cleanup()
    {
        tearDownDemo();
        QDesktopServices::unsetUrlHandler(u"file"_s);
    }

    void aWorkerWritesPaysAndPrintsAnInvoice_data() { wholeprogram::lightAndDarkRows(); }

    void aWorkerWritesPaysAndPrintsAnInvoice()
    {
        QFETCH(bool, dark);
        AppHarness &harness = *m_harness;
        auto *home = signInToDemo(dark, {1400, 900});
        QVERIFY(home);

        InvoicesScreen *list = openInvoicesPage(home);
        QVERIFY(list);
        QWidget *page = list;
        QCOMPARE(list->bloc().state().totalDocumentCount, 6);
        const BackendRequest first = harness.backend().requests("GET", u"/invoices"_s).first();
        QCOMPARE(first.query.toString(QUrl::FullyEncoded), u"take=25&skip=0&all="_s);
        grab(&harness.view(), u"invoices_list"_s);

        // A new invoice: a customer, two cables from stock and a free line.
        page->findChild<ContainerIconButton *>(u"addButton"_s)->click();
        PageStack *stack = PageStack::of(page);
        QTRY_VERIFY(qobject_cast<AddInvoiceScreen *>(stack->top()));
        auto *editor = qobject_cast<AddInvoiceScreen *>(stack->top());
        QTRY_COMPARE(editor->bloc().state().status, AddInvoiceStatus::loaded);
        auto *customer = editor->findChild<CustomTextField *>(u"customerField"_s);
        QVERIFY(pickFirstMatch(customer, u"Wolff"_s, [&] { return editor->bloc().state().customer.has_value(); }));
        QCOMPARE(editor->bloc().state().customer->customerNumber, u"10014"_s);

        editor->findChild<QAbstractButton *>(u"addPositionButton"_s)->click();
        QDialog *position = nullptr;
        QTRY_VERIFY((position = openDialog(u"invoicePositionDialog"_s)));
        auto *product = position->findChild<CustomTextField *>(u"productField"_s);
        auto *body = position->findChild<InvoicePositionDialog *>();
        QVERIFY(pickFirstMatch(product, u"USB-C"_s, [&] { return body->selectedProduct().has_value(); }));
        QCOMPARE(body->selectedProduct()->partNumber, u"CBL-USBC-1M"_s);
        typeInto(position->findChild<CustomTextField *>(u"countField"_s), u"2"_s);
        grab(position, u"invoices_position_dialog"_s);
        position->findChild<QAbstractButton *>(u"savePositionButton"_s)->click();
        QTRY_COMPARE(editor->bloc().state().positions.size(), 1);
        QCOMPARE(editor->bloc().state().positions.first().positionParts.size(), 2);
        const BackendRequest pieces = harness.backend().requests("GET", u"/individual-parts"_s).last();
        QCOMPARE(pieces.queryValue(u"part_number"_s), u"CBL-USBC-1M"_s);
        QCOMPARE(pieces.queryValue(u"used"_s), u"false"_s);

        editor->findChild<QAbstractButton *>(u"addPositionButton"_s)->click();
        QTRY_VERIFY((position = openDialog(u"invoicePositionDialog"_s)));
        typeInto(position->findChild<CustomTextField *>(u"positionNameField"_s), u"Reinigung und Diagnose"_s);
        typeInto(position->findChild<CustomTextField *>(u"b2cGrossField"_s), u"30"_s);
        position->findChild<QAbstractButton *>(u"savePositionButton"_s)->click();
        QTRY_COMPARE(editor->bloc().state().positions.size(), 2);
        QCOMPARE(editor->bloc().state().positions.last().invoicePositionIndex, 20);
        grab(&harness.view(), u"invoices_editor_new"_s);

        editor->findChild<QAbstractButton *>(u"saveInvoiceButton"_s)->click();
        QTRY_COMPARE_WITH_TIMEOUT(editor->bloc().state().invoice.has_value(), true, 10000);
        const Invoice saved = *editor->bloc().state().invoice;
        QVERIFY(!saved.invoiceNumber.isEmpty());
        QCOMPARE(saved.sumGross, 49.98);
        QCOMPARE(harness.backend().requestCount("POST", u"/invoices"_s), 1);
        const Json sent = harness.backend().requests("POST", u"/invoices"_s).first().json();
        QVERIFY(sent["customer_number"] == "10014");
        QVERIFY(sent["status"] == "open");
        QVERIFY(sent["positions"].size() == 2);
        QVERIFY(sent["positions"][0]["position_parts"].size() == 2);
        const QString soldPiece = editor->bloc().state().positions.first().positionParts.first().individualPartId;
        QVERIFY(harness.backend().record(u"individual-parts"_s, soldPiece)->value("used", false));

        // Paid in full by hand: the open amount is offered and closes the invoice.
        editor->findChild<QAbstractButton *>(u"addPaymentButton"_s)->click();
        QDialog *payment = nullptr;
        QTRY_VERIFY((payment = openDialog(u"invoicePaymentDialog"_s)));
        QCOMPARE(payment->findChild<CustomTextField *>(u"paidAmountField"_s)->text(), u"49,98"_s);
        grab(payment, u"invoices_payment_dialog"_s);
        payment->findChild<QAbstractButton *>(u"savePaymentButton"_s)->click();
        const QString paymentPath = u"/invoices/add-payment/"_s + saved.invoiceNumber;
        QTRY_COMPARE(harness.backend().requestCount("POST", paymentPath), 1);
        QCOMPARE(harness.backend().requests("POST", paymentPath).first().queryValue(u"close"_s), u"true"_s);
        QTRY_COMPARE(editor->bloc().state().invoice->status, Invoice::paidStatus);
        QVERIFY(!editor->findChild<QWidget *>(u"addPaymentButton"_s)->isVisibleTo(editor));
        QVERIFY(editor->findChild<QWidget *>(u"stornoInvoiceButton"_s)->isVisibleTo(editor));

        editor->findChild<QAbstractButton *>(u"printInvoiceButton"_s)->click();
        QTRY_COMPARE(m_opened.urls.size(), 1);
        QVERIFY(m_opened.urls.first().toLocalFile().endsWith(u".pdf"_s));
        QCOMPARE(harness.backend()
                     .requests("GET", u"/invoices/invoice-pdf/"_s + saved.invoiceNumber)
                     .first()
                     .queryValue(u"bg"_s),
                 u"false"_s);
        grab(&harness.view(), u"invoices_editor_paid"_s);

        editor->findChild<QToolButton *>(u"backButton"_s)->click();
        QTRY_COMPARE(stack->top(), stack->root());
        QTRY_COMPARE(list->bloc().state().totalDocumentCount, 7);
    }

    // The backend mails a new invoice to a customer with an e-mail address by itself: the worker is
    // told so right after saving, and that one mail is all the customer gets. A customer without an
    // address gets none, and nothing is said of a mail.
    void aNewInvoiceIsReportedAsMailedWhenTheBackendMailsIt_data()
    {
        QTest::addColumn<QString>("email");
        QTest::newRow("customer with an e-mail address") << u"hanna.wolff@example.de"_s;
        QTest::newRow("customer without an address") << QString();
    }
    void aNewInvoiceIsReportedAsMailedWhenTheBackendMailsIt()
    {
        QFETCH(QString, email);
        AppHarness &harness = *m_harness;
        QVERIFY(harness.backend().updateRecord(u"customers"_s, u"10014"_s, {{"email", email.toStdString()}}));
        AddInvoiceScreen *editor = newInvoiceWithOneLine();
        QVERIFY(editor);
        QCOMPARE(editor->bloc().state().customer->email, email);

        QTest::mouseClick(editor->findChild<QWidget *>(u"saveInvoiceButton"_s), Qt::LeftButton);
        QTRY_VERIFY(editor->bloc().state().invoice.has_value());
        const QString number = editor->bloc().state().invoice->invoiceNumber;
        QTRY_VERIFY2(notices().contains(u"Gespeichert: die Rechnung wurde erfolgreich gespeichert"_s),
                     qPrintable(notices().join(u'|')));
        // The mail is reported in the same step as the save: nothing later could add it.
        QCOMPARE(notices().count(u"Versendet: die Rechnung wurde erfolgreich versendet"_s), email.isEmpty() ? 0 : 1);

        std::vector<Json> mails;
        for (const Json &mail : harness.backend().records(u"sent-mails"_s)) {
            if (mail.value("invoice_number", std::string()) == number.toStdString())
                mails.push_back(mail);
        }
        QCOMPARE(mails.size(), size_t(email.isEmpty() ? 0 : 1));
        if (!email.isEmpty()) {
            QVERIFY(mails.front()["to"] == email.toStdString());
            QVERIFY(mails.front()["occasion"] == "created");
        }
        QCOMPARE(harness.backend().requestCount("POST", u"/invoices/notification/"_s + number), 0);
        if (!email.isEmpty())
            grab(&harness.view(), u"invoices_editor_mailed"_s);
    }

    // The connection drops after "Rechnung speichern" went out and before the backend answered: once after
    // the backend stored the invoice (also when the customer has more invoices than a page of the list
    // holds) and once before. The save is sent once; the page looks for the invoice, says in German what
    // it found and keeps the typed lines; saving again is the worker's choice.
    void aSaveWhoseAnswerIsLostIsSentOnceAndLookedFor_data()
    {
        QTest::addColumn<bool>("storedBeforeTheDrop");
        QTest::addColumn<int>("earlierInvoices"); // of the customer, besides the demo's
        QTest::newRow("stored, then dropped") << true << 0;
        QTest::newRow("stored, then dropped, after a page of the customer's invoices") << true << 30;
        QTest::newRow("dropped before storing") << false << 0;
        QTest::newRow("dropped before storing, after a page of the customer's invoices") << false << 30;
    }
    void aSaveWhoseAnswerIsLostIsSentOnceAndLookedFor()
    {
        QFETCH(bool, storedBeforeTheDrop);
        QFETCH(int, earlierInvoices);
        AppHarness &harness = *m_harness;
        TestBackend &backend = harness.backend();
        // Earlier invoices of the same customer, one with the very line typed below but another count.
        Json earlier = backend.records(u"invoices"_s).front();
        earlier["customer_number"] = "10014";
        earlier.erase("customer");
        Json line = earlier["positions"][0];
        line["name"] = "Reinigung und Diagnose";
        line["part_number"] = nullptr;
        line["count"] = 2;
        earlier["positions"] = Json::array({line});
        for (int i = 0; i < earlierInvoices; ++i) {
            earlier["invoice_number"] = "";
            backend.createRecord(u"invoices"_s, earlier);
        }
        if (storedBeforeTheDrop)
            backend.faultAfterHandling("POST", u"/invoices"_s, BackendResponse::dropConnection(), 1);
        else
            backend.respond("POST", u"/invoices"_s, BackendResponse::dropConnection(), 1);
        // The invoice as typed: its one line, once.
        const auto typed = [](const Json &invoice) {
            const Json lines = invoice.value("positions", Json::array());
            return lines.size() == 1 && lines[0].value("name", "") == "Reinigung und Diagnose" &&
                   lines[0].value("count", 0.0) == 1.0;
        };
        const auto typedLine = [&backend, &typed] {
            const std::vector<Json> invoices = backend.records(u"invoices"_s);
            return std::count_if(invoices.cbegin(), invoices.cend(), typed);
        };
        AddInvoiceScreen *editor = newInvoiceWithOneLine();
        QVERIFY(editor);
        QTest::mouseClick(editor->findChild<QWidget *>(u"saveInvoiceButton"_s), Qt::LeftButton);

        QTRY_VERIFY(editor->bloc().state().status == AddInvoiceStatus::error &&
                    !editor->bloc().state().message.value_or(QString()).isEmpty());
        QString stored;
        for (const Json &invoice : backend.records(u"invoices"_s)) {
            if (typed(invoice))
                stored = QString::fromStdString(invoice.value("invoice_number", ""));
        }
        const QString told =
            u"Die Verbindung zum Server brach ab, bevor er antwortete. "_s +
            (storedBeforeTheDrop ? u"In der Rechnungsliste steht eine Rechnung an „Hanna Wolff“ mit der "
                                   u"Rechnungsnummer %1: Bitte prüfen Sie, ob es die eben gespeicherte Rechnung ist, "
                                   u"bevor Sie erneut speichern."_s.arg(stored)
                                 : u"Die Rechnung wurde nicht gespeichert; Sie können sie erneut speichern."_s);
        QCOMPARE(editor->bloc().state().message, std::optional(told));
        QVERIFY2(notices().contains(u"Fehler: "_s + told), qPrintable(notices().join(u'|')));
        QCOMPARE(editor->bloc().state().status, AddInvoiceStatus::error);
        QVERIFY(!editor->bloc().state().invoice);
        QCOMPARE(backend.requestCount("POST", u"/invoices"_s), 1);
        QCOMPARE(typedLine(), storedBeforeTheDrop ? 1 : 0);
        QCOMPARE(editor->bloc().state().positions.size(), 1);
        QCOMPARE(editor->bloc().state().positions.first().name, std::optional(u"Reinigung und Diagnose"_s));
        QCOMPARE(PendingWork::instance().count(), 0);
        if (storedBeforeTheDrop)
            return;

        // Told that it was not stored, the worker saves again: it is stored once.
        QTest::mouseClick(editor->findChild<QWidget *>(u"saveInvoiceButton"_s), Qt::LeftButton);
        QTRY_VERIFY(editor->bloc().state().invoice.has_value());
        QCOMPARE(backend.requestCount("POST", u"/invoices"_s), 2);
        QCOMPARE(typedLine(), 1);
    }

    // The figures above the list count what the list shows as open: of this year, even when the
    // dashboard shows another, and again when an invoice comes in while the page is open.
    void theFiguresAgreeWithTheList()
    {
        AppHarness &harness = *m_harness;
        auto *home = signInToDemo(false, {1400, 900});
        QVERIFY(home);
        const int lastYear = QDate::currentDate().year() - 1;
        harness.app().store().add(LoadStoreStatistics{lastYear});
        QTRY_COMPARE(harness.app().store().state().statisticDocumentYear, std::optional<int>(lastYear));

        InvoicesScreen *list = openInvoicesPage(home);
        QVERIFY(list);
        auto *count = list->findChild<StatisticsCard *>(u"openInvoicesCard"_s);
        auto *sum = list->findChild<StatisticsCard *>(u"openSumCard"_s);
        QVERIFY(count && sum);
        // What the rows show as open: their badge and their open amount.
        const auto shownOpen = [list] {
            int rows = 0;
            double amount = 0;
            for (int row = 0; row < list->recordCount(); ++row) {
                const QList<TableCell> cells = list->cells(row);
                if (cells.at(0).toolTip == u"Offen"_s) {
                    ++rows;
                    amount += InvoicesScreen::openAmountOf(list->bloc().state().data->at(row));
                }
            }
            return std::pair<QString, QString>{QString::number(rows), formatDecimal(amount) + u" €"_s};
        };
        QVERIFY(list->bloc().state().totalDocumentCount <= 25); // every invoice on the page
        QTRY_COMPARE(count->valueText(), shownOpen().first);
        QCOMPARE(sum->valueText(), shownOpen().second);
        QVERIFY(count->isVisible());
        QCOMPARE(shownOpen().first, u"4"_s); // three open invoices and a draft

        // Another workstation writes an invoice: the list and the figures follow without a new visit.
        QTRY_VERIFY(harness.backend().subscribedTopics().contains(u"invoices"_s));
        Json another = harness.backend().records(u"invoices"_s).front();
        another["invoice_number"] = "";
        another["status"] = "open";
        another["payments"] = Json::array();
        harness.backend().createRecord(u"invoices"_s, another);
        QTRY_COMPARE(list->bloc().state().data->size(), qsizetype(7));
        QTRY_COMPARE(count->valueText(), u"5"_s);
        QCOMPARE(count->valueText(), shownOpen().first);
        QCOMPARE(sum->valueText(), shownOpen().second);
    }

    // A printed invoice is opened from the program's own folder of opened documents; it goes when the
    // program ends. What another run left there goes after a day, and a younger one stays (it may be
    // another running program's).
    void openedDocumentsGoWhenTheProgramEndsOrAfterADay()
    {
        AppHarness &harness = *m_harness;
        const QString folder = openedDocumentsFolder();
        QVERIFY(folder.startsWith(harness.env().temporaryFolder() + u'/'));
        const auto leftBehind = [&](const QString &name, std::chrono::hours age) {
            const QString documentFolder = folder + u'/' + name;
            QVERIFY(QDir().mkpath(documentFolder));
            QFile document(documentFolder + u"/Rechnung.pdf"_s);
            QVERIFY(document.open(QIODevice::WriteOnly));
            document.write(TestBackend::minimalPdf(name));
            document.close();
            std::filesystem::last_write_time(documentFolder.toStdString(),
                                             std::filesystem::file_time_type::clock::now() - age);
        };
        leftBehind(u"gestern"_s, std::chrono::hours(25));
        leftBehind(u"heute"_s, std::chrono::hours(23));

        harness.start(QSize(1400, 900));
        QVERIFY(!QFileInfo::exists(folder + u"/gestern"_s));
        QVERIFY(QFileInfo::exists(folder + u"/heute/Rechnung.pdf"_s));
        auto *home = signInStarted();
        QVERIFY(home);
        InvoicesScreen *list = openInvoicesPage(home);
        QVERIFY(list);
        // A final invoice: a draft is not printed.
        const QList<Invoice> rows = *list->bloc().state().data;
        const auto final = std::find_if(rows.begin(), rows.end(),
                                        [](const Invoice &invoice) { return invoice.status != Invoice::draftStatus; });
        QVERIFY(final != rows.end());
        list->addElement(int(final - rows.begin()));
        PageStack *stack = PageStack::of(list);
        AddInvoiceScreen *editor = nullptr;
        QTRY_VERIFY((editor = qobject_cast<AddInvoiceScreen *>(stack->top())));
        QTRY_VERIFY(editor->bloc().state().invoice.has_value());
        auto *print = editor->findChild<QToolButton *>(u"printInvoiceButton"_s);
        QTRY_VERIFY(print->isVisible());
        QTest::mouseClick(print, Qt::LeftButton);
        QTRY_COMPARE(m_opened.urls.size(), 1);
        const QString opened = m_opened.urls.first().toLocalFile();
        QVERIFY2(opened.startsWith(folder + u'/'), qPrintable(opened));
        QVERIFY(QFileInfo::exists(opened));

        harness.end();
        QVERIFY(!QFileInfo::exists(opened));
        QVERIFY(!QFileInfo::exists(QFileInfo(opened).path()));
        QVERIFY(QFileInfo::exists(folder + u"/heute/Rechnung.pdf"_s));
    }
};

MORVANTIS_TEST(InvoicesEndToEndTest)
#include "invoices_end_to_end_test.moc"
