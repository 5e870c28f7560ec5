// The till list and the till editor on an in-memory till backend: paging and search, the editor's
// TSE search, printer and terminal choice, saving, the printer check before saving, and deactivation.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "api_repository/api_error.h"
#include "components/container_icon_button.h"
#include "components/custom_app_bar.h"
#include "components/custom_text_field.h"
#include "components/flush_bar.h"
#include "components/page_stack.h"
#include "features/cash_register_clients/blocs/add_cash_register_client_bloc.h"
#include "features/cash_register_clients/blocs/cash_register_client_bloc.h"
#include "features/cash_register_clients/dialogs/printer_pairing_dialog.h"
#include "features/cash_register_clients/dialogs/zvt_terminal_pairing_dialog.h"
#include "features/cash_register_clients/screens/add_cash_register_client_screen.h"
#include "features/cash_register_clients/screens/cash_register_clients_screen.h"
#include "features/pos/fake_till_repositories.h"
#include "support/api_test_environment.h"
#include "support/demo_data.h"
#include "support/run_until_idle.h"
#include "support/scripted_dialog_service.h"
#include "support/test_main.h"
#include "support/whole_program.h"

// Drives the till screens and their blocs with simulated clicks and keys, while a fake repository
// records what they send and fails on request. QTest calls init before each test function and each
// data row, which builds a fresh repository, dialog script and page stack; services and openEditor
// wire the screens to them. Blocs and dialogs answer through coroutines, so a test polls with the
// QTRY macros or runs until idle before it checks state, widgets and recorded calls. The metatype
// declared here lets a data column carry an exception.
Q_DECLARE_METATYPE(std::exception_ptr)

using namespace cash_register_clients;

namespace {

class FakeTillAdminRepository : public FakeCashRegisterRepository {
public:
    explicit FakeTillAdminRepository(CallScript &script)
        : FakeCashRegisterRepository(script)
    {
    }

    // What the list query serves. A test fills it before it sends the load event.
    QList<CashRegisterClient> tills;
    // The TSEs offered as suggestions in the editor; init puts the one fixture unit in.
    QList<Tss> units;
    // While set, each list query throws a runtime_error with this text.
    std::optional<QString> failLoad;
    std::optional<QString> failCreate;
    // Search text and offset of each list query in call order, including the ones that then fail.
    QList<std::pair<QString, int>> queries;
    QList<CashRegisterClient> created;
    // The till as stored before, then the till as sent, so a test can check the second against the
    // form.
    QList<std::pair<CashRegisterClient, CashRegisterClient>> updated;
    QList<CashRegisterClient> deactivated;
    // A null pointer means the deactivation succeeds. Holding a pointer instead of a text lets a
    // test choose the exact exception type.
    std::exception_ptr failDeactivate;

    // Filters by name without regard to case, then returns the number of all matches together with
    // one page of at most 25 tills.
    QCoro::Task<std::pair<qint64, QList<CashRegisterClient>>> queryCashRegisterClients(QString search,
                                                                                       int offset) override
    {
        // Recorded before the failure check, so a failed load still counts as a query.
        queries << std::pair{search, offset};
        if (failLoad)
            throw std::runtime_error(failLoad->toStdString());
        QList<CashRegisterClient> found;
        for (const CashRegisterClient &till : std::as_const(tills)) {
            // An empty search text is contained in every name, so a load without a search lists
            // all tills.
            if (till.name.contains(search, Qt::CaseInsensitive))
                found << till;
        }
        // The total comes from the whole result, not from the page: 30 matches at offset 25 give
        // the total 30 and 5 tills. An offset past the end gives an empty page with the total
        // intact.
        co_return std::pair<qint64, QList<CashRegisterClient>>{found.size(), found.mid(offset, 25)};
    }
    // Matches against the unit's display text, the same text the editor shows in its TSE field,
    // and returns every match without paging.
    QCoro::Task<std::pair<qint64, QList<Tss>>> queryTss(QString search) override
    {
        QList<Tss> found;
        for (const Tss &unit : std::as_const(units)) {
            if (unit.toString().contains(search, Qt::CaseInsensitive))
                found << unit;
        }
        co_return std::pair<qint64, QList<Tss>>{found.size(), found};
    }
    QCoro::Task<CashRegisterClient> createCashRegisterClient(CashRegisterClient till) override
    {
        // Keeps the till as the editor sent it, before the answer gives it an id and a serial
        // number, and also when the call is about to fail.
        created << till;
        if (failCreate)
            throw std::runtime_error(failCreate->toStdString());
        // Plays the backend's part: the answer carries an id and a serial number that the editor
        // did not supply.
        till.cashRegisterId = QStringLiteral("kasse-neu");
        till.serialNumber = QStringLiteral("SN-NEU");
        co_return till;
    }
    QCoro::Task<CashRegisterClient> updateCashRegisterClient(CashRegisterClient stored,
                                                             CashRegisterClient changed) override
    {
        updated << std::pair{stored, changed};
        // The changed till is accepted as it is, so the editor gets back exactly what it sent.
        co_return changed;
    }
    QCoro::Task<CashRegisterClient> deactivateCashRegisterClient(CashRegisterClient till) override
    {
        deactivated << till;
        // Rethrowing keeps the dynamic type, so the caller sees an AnswerLostError or a
        // NetworkError and not just a text.
        if (failDeactivate)
            std::rethrow_exception(failDeactivate);
        // The answer carries the revocation time, by which a deactivated till is told from an
        // active one.
        till.revokedAt = QDateTime(QDate(2025, 3, 5), QTime(9, 30), Qt::UTC);
        co_return till;
    }
};

// Each call builds the same values, so a test can compare the bloc's TSE with a second call of
// this function.
Tss tillScreensTss()
{
    TssData tss;
    tss.tssId = QStringLiteral("tss-mitte");
    tss.branch.name = QStringLiteral("Mitte");
    tss.createdAt = QDateTime(QDate(2026, 1, 5), QTime(9, 0), Qt::UTC);
    return Tss(tss);
}

// Gives every till a TSE, a printer and a terminal, revoked or not, so the tests for changing or
// removing one of them start from something that is set.
CashRegisterClient tillScreensTill(const QString &id, const QString &name, bool revoked = false)
{
    CashRegisterClientData till;
    till.cashRegisterId = id;
    till.name = name;
    // The id goes in unchanged: "kasse-1" gives "SN-kasse-1", which the list test expects in the
    // first column.
    till.serialNumber = QStringLiteral("SN-") + id;
    till.tss = tillScreensTss();
    till.tssId = till.tss.tssId;
    till.printerAddress = QStringLiteral("10.0.0.5");
    till.printerPort = 9100;
    till.zvtAddress = QStringLiteral("10.0.0.9");
    till.zvtPort = 5577;
    if (revoked)
        till.revokedAt = QDateTime(QDate(2025, 3, 5), QTime(9, 30), Qt::UTC);
    return CashRegisterClient(till);
}

// Joins title and message of each flush bar below the window into one string, such as "Fehler:
// Verbindung verloren", so a test can compare both at once. The list is empty while no bar exists.
QStringList tillScreensFlushTexts(QWidget *window)
{
    QStringList texts;
    for (FlushBar *bar : window->findChildren<FlushBar *>())
        texts << bar->title() + QStringLiteral(": ") + bar->message();
    return texts;
}

} // namespace

class TillScreensTest : public QObject {
    Q_OBJECT

private:
    // The one member that init does not renew. Each repository gets a reference to it, so it has
    // to live as long as the test object.
    CallScript m_script;
    std::shared_ptr<FakeTillAdminRepository> m_repository;
    // Shared with the screens through services: a test queues answers here and reads afterwards
    // what the user was asked.
    std::shared_ptr<ScriptedDialogService> m_dialogs;
    std::unique_ptr<PageStack> m_stack;
    // Counts how often an editor asked for the printer pairing, which also proves that it did not
    // ask.
    int m_printerPairings = 0;

    // Replaces the whole printer pairing by a callback, but leaves the terminal pairing dialog
    // real and fakes only the functions below it. A test can swap single entries in the returned
    // struct before it builds a screen.
    TillScreenServices services()
    {
        TillScreenServices services{.dialogs = m_dialogs};
        services.pairPrinter = [this](QWidget *, AddCashRegisterClientBloc *bloc) -> QCoro::Task<void> {
            ++m_printerPairings;
            till_admin::ChangeData change;
            change.printerAddress = QStringLiteral("10.0.0.7");
            change.printerPort = 9100;
            bloc->add(change);
            // Without this statement the lambda would be no coroutine and could not return a
            // finished task.
            co_return;
        };
        // A single address gives a single entry in the scan list, so a lookup by object name is
        // unambiguous.
        services.zvt.discoverTerminals = [](int) -> QCoro::Task<QStringList> {
            co_return QStringList{QStringLiteral("10.0.0.20")};
        };
        services.zvt.readPassword = []() -> QCoro::Task<QString> {
            co_return QStringLiteral("000000");
        };
        services.zvt.savePassword = [](QString) -> QCoro::Task<void> {
            co_return;
        };
        return services;
    }

    // Builds an editor with its own bloc and puts it on the page stack. Without a till the editor
    // starts in its mode for a new one.
    AddCashRegisterClientScreen *openEditor(std::optional<CashRegisterClient> till)
    {
        auto *bloc = new AddCashRegisterClientBloc(std::move(till), m_repository);
        auto *editor = new AddCashRegisterClientScreen(*bloc, services());
        // As a child of the editor the bloc is deleted together with it, and blocOf can find it
        // there.
        bloc->setParent(editor);
        // An empty page lies below the editor, so the editor is a pushed page, as it is when
        // opened from the list.
        m_stack->setRoot(new QWidget);
        m_stack->push(editor);
        return editor;
    }

    // Opens the scan dialog `Scan` with the editor's button `pairButton` and checks its port field holds
    // `port`, then its manual dialog `Manual`, which it returns; null when a dialog did not come.
    template <typename Scan, typename Manual>
    static Manual *openManualPairing(QWidget *editor, const QString &pairButton, const QString &port)
    {
        QTest::mouseClick(editor->findChild<ContainerIconButton *>(pairButton), Qt::LeftButton);
        Scan *scan = nullptr;
        // The dialog opens asynchronously. The lambda runs on each poll and stores the dialog as
        // soon as there is one.
        if (!QTest::qWaitFor([&] { return (scan = wholeprogram::openDialogBody<Scan>()) != nullptr; }))
            return nullptr;
        // The type is a template parameter, so the compiler needs the word template before
        // findChild to read the angle brackets correctly.
        const QString shown = scan->template findChild<CustomTextField *>(QStringLiteral("portField"))->text();
        // The check macros return without a value and so do not fit a function that returns a
        // pointer. The mismatch is logged and null returned instead, on which the calling test
        // fails.
        if (shown != port) {
            qWarning().noquote() << "the scan dialog opened with the port" << shown;
            return nullptr;
        }
        QTest::mouseClick(scan->template findChild<ContainerIconButton *>(QStringLiteral("manualButton")),
                          Qt::LeftButton);
        Manual *manual = nullptr;
        (void)QTest::qWaitFor([&] { return (manual = wholeprogram::openDialogBody<Manual>()) != nullptr; });
        return manual;
    }

    // Needs an editor whose bloc is its child object, as openEditor arranges. The result is
    // dereferenced without a check.
    static AddCashRegisterClientBloc &blocOf(AddCashRegisterClientScreen *editor)
    {
        return *editor->findChild<AddCashRegisterClientBloc *>();
    }

    // Types as a user does: into the field once it has the focus of the active window.
    static void typeInto(QWidget *root, const QString &field, const QString &text)
    {
        auto *input = root->findChild<CustomTextField *>(field)->inputWidget();
        // Qt gives a widget the keyboard focus only within the active window, and offscreen no
        // window manager activates one, so the test does it itself.
        QApplication::setActiveWindow(root->window());
        input->setFocus();
        // If the focus does not come, the macro leaves this helper before a key is sent. The
        // calling test is then marked as failed but goes on with its next line.
        QTRY_VERIFY(input->hasFocus());
        QTest::keyClicks(input, text);
    }

    // Types into the TSE field and takes the first suggestion with Enter.
    static void chooseTss(QWidget *editor, const QString &typed)
    {
        auto *field = editor->findChild<CustomTextField *>(QStringLiteral("tssField"));
        typeInto(editor, QStringLiteral("tssField"), typed);
        // Typed text alone must not count as a chosen TSE, so the state has to be without one
        // before a suggestion is taken. The cast relies on callers passing the editor itself, not
        // one of its child widgets.
        QTRY_VERIFY(blocOf(static_cast<AddCashRegisterClientScreen *>(editor)).state().tss == std::nullopt);
        // The suggestions come from an asynchronous query, and an Enter pressed before they arrive
        // selects nothing. The lambda is therefore evaluated on every poll and presses Enter again
        // until the field reports a value. The inner check stops further key presses once it does.
        QTRY_VERIFY([&] {
            if (!field->selectedValue())
                QTest::keyClick(field->inputWidget(), Qt::Key_Return);
            return field->selectedValue().has_value();
        }());
    }

private Q_SLOTS:
    void init()
    {
        m_repository = std::make_shared<FakeTillAdminRepository>(m_script);
        m_repository->units = {tillScreensTss()};
        m_dialogs = std::make_shared<ScriptedDialogService>();
        m_stack = std::make_unique<PageStack>();
        // The stack has to be shown as well as built, because isVisible is false for every widget
        // whose window is hidden, and several tests check visibility.
        m_stack->resize(1200, 850);
        m_stack->show();
        m_printerPairings = 0;
    }
    // Deletes the pages, and with them the editors and their blocs, while the repository and the
    // dialog script are still there. The next init replaces those.
    void cleanup() { m_stack.reset(); }

    // Follows one path through the list: load, search, open the editor from a row, go back, and
    // the load that this must cause.
    void theListShowsActiveAndDeactivatedTillsAndReloadsAfterTheEditor()
    {
        m_repository->tills = {tillScreensTill(QStringLiteral("kasse-1"), QStringLiteral("Tresen")),
                               tillScreensTill(QStringLiteral("kasse-2"), QStringLiteral("Lager"), true)};
        CashRegisterClientBloc bloc(m_repository);
        auto *page = new CashRegisterClientsScreen(bloc, services());
        m_stack->setRoot(page);
        bloc.add(LoadCashRegisterClient{});
        QTRY_COMPARE(bloc.state().status, CashRegisterClientStatus::loaded);
        QCOMPARE(page->recordCount(), 2);
        // Columns in order: serial number, name, mark for active, time of deactivation.
        const QList<TableCell> active = page->cells(0);
        QCOMPARE(active.at(0).text, QStringLiteral("SN-kasse-1"));
        QCOMPARE(active.at(1).text, QStringLiteral("Tresen"));
        QCOMPARE(active.at(2).text, QStringLiteral("✓"));
        // A till that was never revoked has no time to show.
        QCOMPARE(active.at(3).text, QString());
        const QList<TableCell> revoked = page->cells(1);
        QCOMPARE(revoked.at(2).text, QStringLiteral("✗"));
        // The time appears in UTC as the fixture set it, so the expected text does not depend on
        // the time zone of the machine.
        QCOMPARE(revoked.at(3).text, QStringLiteral("2025-03-05 09:30:00.000Z"));

        // Search, then a page change keeps the search text; the editor's return loads without either.
        auto *search = page->findChild<CustomTextField *>(QStringLiteral("searchField"));
        QTest::keyClicks(search->inputWidget(), QStringLiteral("Tre"));
        // The status is still loaded from the first load, so waiting for it alone could pass at
        // once. The query in the state shows that the new search has arrived.
        QTRY_COMPARE(bloc.state().query, QStringLiteral("Tre"));
        QTRY_COMPARE(bloc.state().status, CashRegisterClientStatus::loaded);
        // Typing may cause a query for each key, so only the last one is compared: the full text
        // at offset 0.
        QCOMPARE(m_repository->queries.last(), (std::pair{QStringLiteral("Tre"), 0}));

        auto *edit = page->findChild<QToolButton *>(QStringLiteral("editTillButton"));
        // The rows are filled anew by the search, so the lookup is repeated until the button
        // exists. The assignment inside the macro is intended.
        QTRY_VERIFY(edit = page->findChild<QToolButton *>(QStringLiteral("editTillButton")));
        edit->click();
        QTRY_VERIFY(qobject_cast<AddCashRegisterClientScreen *>(m_stack->top()));
        auto *editor = static_cast<AddCashRegisterClientScreen *>(m_stack->top());
        QCOMPARE(editor->findChild<CustomTextField *>(QStringLiteral("tillNameField"))->text(),
                 QStringLiteral("Tresen"));
        QCOMPARE(editor->findChild<CustomTextField *>(QStringLiteral("tssField"))->text(), tillScreensTss().toString());
        QCOMPARE(editor->findChild<CustomAppBar *>()->title(), QStringLiteral("Kasse bearbeiten"));
        // Counted just before going back, so the comparison below proves that the return caused
        // one more query, whatever the search needed before.
        const qsizetype before = m_repository->queries.size();
        // Emitting the app bar's signal has the same effect on the screen as the back button,
        // without having to find that button.
        Q_EMIT editor->findChild<CustomAppBar *>()->backRequested();
        QTRY_COMPARE(m_repository->queries.size(), before + 1);
        // Compares the pointers: the list page stayed on the stack below the editor and was not
        // built anew.
        QCOMPARE(m_stack->top(), page);
        QTRY_COMPARE(bloc.state().status, CashRegisterClientStatus::loaded);
        QCOMPARE(bloc.state().offset, 0);
    }

    // Uses the signed-in test backend with demo data instead of the fake repository, so the page
    // factory, the API calls and the stored data are covered together.
    void theDemoShopListsItsTillsAndOffersItsTseToANewTill()
    {
        ApiTestEnvironment environment;
        seedDemoData(environment.backend(), QStringLiteral("geheim"));
        environment.signIn(QStringLiteral("admin@handyklinik-mitte.de"));
        // The factory's return type is more general than the screen. The cast is needed to read
        // records and cells.
        auto *page =
            static_cast<CashRegisterClientsScreen *>(buildCashRegisterClientsPage(environment.api(), services()));
        m_stack->setRoot(page);
        // No load event is sent here: a page from the factory has to start loading by itself.
        QTRY_COMPARE(page->recordCount(), 1);
        QCOMPARE(page->cells(0).at(1).text, QStringLiteral("Kasse Lager"));
        QCOMPARE(page->cells(0).at(3).text, QStringLiteral("2025-03-05 09:30:00.000Z"));

        page->findChild<QAbstractButton *>(QStringLiteral("addButton"))->click();
        QTRY_VERIFY(qobject_cast<AddCashRegisterClientScreen *>(m_stack->top()));
        auto *editor = static_cast<AddCashRegisterClientScreen *>(m_stack->top());
        // The typed word is part of the demo unit's display text, so the backend returns it as a
        // suggestion.
        chooseTss(editor, QStringLiteral("Mitte"));
        // The field can hold its value before the bloc does. The state is waited for separately,
        // so that the id below is read only when there is one.
        QTRY_VERIFY(blocOf(editor).state().tss.has_value());
        QCOMPARE(blocOf(editor).state().tss->tssId, QStringLiteral("tss-mitte"));
        // The pages go while their backend still answers.
        m_stack->setRoot(new QWidget);
    }

    void aSearchWithoutMatchesAndAFailedLoadAreShown()
    {
        m_repository->tills = {tillScreensTill(QStringLiteral("kasse-1"), QStringLiteral("Tresen"))};
        CashRegisterClientBloc bloc(m_repository);
        auto *page = new CashRegisterClientsScreen(bloc, services());
        m_stack->setRoot(page);
        // No till name contains "xyz". The load still succeeds, which keeps an empty result apart
        // from a failed one.
        bloc.add(LoadCashRegisterClient{.offset = std::nullopt, .query = QStringLiteral("xyz")});
        QTRY_COMPARE(bloc.state().status, CashRegisterClientStatus::loaded);
        auto *empty = page->findChild<QLabel *>(QStringLiteral("emptyLabel"));
        QVERIFY(empty);
        // The label exists beforehand, as the check above shows; it only has to become visible
        // when the loaded list is empty.
        QTRY_VERIFY(empty->isVisible());
        QCOMPARE(empty->text(), QStringLiteral("Keine Kassen"));

        // From here on the same repository throws, so the page goes from an empty result to an
        // error without being built again.
        m_repository->failLoad = QStringLiteral("Verbindung verloren");
        bloc.add(LoadCashRegisterClient{});
        QTRY_COMPARE(bloc.state().status, CashRegisterClientStatus::error);
        // The title "Fehler" is put before the exception's text. The bar may come a little after
        // the state, hence the polling.
        QTRY_VERIFY(tillScreensFlushTexts(m_stack.get()).contains(QStringLiteral("Fehler: Verbindung verloren")));
    }

    // The whole way of a new till: name, TSE, printer, terminal, save, and then the same editor in
    // its mode for a stored till.
    void aNewTillIsCreatedWithTheTypedNameAfterPrinterAndTerminalWereChosen()
    {
        AddCashRegisterClientScreen *editor = openEditor(std::nullopt);
        AddCashRegisterClientBloc &bloc = blocOf(editor);
        QCOMPARE(editor->findChild<CustomAppBar *>()->title(), QStringLiteral("Kasse anlegen"));
        QVERIFY(editor->findChild<QWidget *>(QStringLiteral("newTillNotice"))->isVisible());
        QVERIFY(!editor->findChild<QToolButton *>(QStringLiteral("deactivateTillButton"))->isVisible());

        // The name has to be typed before the other choices, since each of them changes the bloc's
        // state and could reset the form. The check further down that the name is still there
        // depends on this order.
        typeInto(editor, QStringLiteral("tillNameField"), QStringLiteral("Theke 2"));
        chooseTss(editor, QStringLiteral("Mitte"));
        QTRY_COMPARE(bloc.state().tss, std::optional<Tss>(tillScreensTss()));
        QCOMPARE(editor->findChild<CustomTextField *>(QStringLiteral("tssField"))->text(), tillScreensTss().toString());

        editor->findChild<ContainerIconButton *>(QStringLiteral("pairPrinterButton"))->click();
        QTRY_COMPARE(bloc.state().printerAddress, std::optional<QString>(QStringLiteral("10.0.0.7")));
        // The label joins address and port with a colon.
        QCOMPARE(editor->findChild<QLabel *>(QStringLiteral("printerLabel"))->text(), QStringLiteral("10.0.0.7:9100"));

        // The terminal comes through the pairing dialog's scan list.
        editor->findChild<ContainerIconButton *>(QStringLiteral("pairTerminalButton"))->click();
        QPushButton *entry = nullptr;
        // The dialog is searched from the editor down, and its entry appears only after the scan
        // coroutine has answered.
        QTRY_VERIFY(entry = editor->findChild<QPushButton *>(QStringLiteral("terminalEntryButton")));
        // The password is read by a coroutine of its own. Choosing the terminal before it has
        // arrived would test a half-filled dialog.
        QTRY_COMPARE(editor->findChild<CustomTextField *>(QStringLiteral("passwordField"))->text(),
                     QStringLiteral("000000"));
        entry->click();
        QTRY_COMPARE(bloc.state().zvtAddress, std::optional<QString>(QStringLiteral("10.0.0.20")));
        // The scan returns addresses only, so 5577 is the port the pairing starts with for a till
        // that has no terminal yet.
        QCOMPARE(bloc.state().zvtPort, std::optional<int>(5577));
        QCOMPARE(editor->findChild<QLabel *>(QStringLiteral("terminalLabel"))->text(),
                 QStringLiteral("10.0.0.20:5577"));

        // Every ChangeData above left the typed name in place.
        QCOMPARE(editor->findChild<CustomTextField *>(QStringLiteral("tillNameField"))->text(),
                 QStringLiteral("Theke 2"));
        editor->findChild<ContainerIconButton *>(QStringLiteral("saveButton"))->click();
        QTRY_COMPARE(bloc.state().status, AddCashRegisterClientStatus::saved);
        QCOMPARE(m_repository->created.size(), 1);
        // The till as sent, before the fake gave it an id, so these values come from the form and
        // the bloc and not from the answer.
        const CashRegisterClient sent = m_repository->created.first();
        QCOMPARE(sent.name, QStringLiteral("Theke 2"));
        QCOMPARE(sent.tssId, QStringLiteral("tss-mitte"));
        QCOMPARE(sent.printerAddress, QStringLiteral("10.0.0.7"));
        QCOMPARE(sent.zvtAddress, std::optional<QString>(QStringLiteral("10.0.0.20")));
        QTRY_VERIFY(tillScreensFlushTexts(m_stack.get())
                        .contains(QStringLiteral("Gespeichert: die Kasse wurde erfolgreich gespeichert")));
        // After the answer the open editor treats the till as a stored one: the title changes, the
        // TSE can no longer be changed, deactivation is offered and the notice for new tills goes.
        QCOMPARE(editor->findChild<CustomAppBar *>()->title(), QStringLiteral("Kasse bearbeiten"));
        QVERIFY(!editor->findChild<CustomTextField *>(QStringLiteral("tssField"))->inputWidget()->isEnabled());
        QVERIFY(editor->findChild<QToolButton *>(QStringLiteral("deactivateTillButton"))->isVisible());
        QVERIFY(!editor->findChild<QWidget *>(QStringLiteral("newTillNotice"))->isVisible());
    }

    // Each row leaves out one or more pieces and names the first complaint expected. An empty
    // flush, field or fieldError column means that this part is not checked.
    void savingANewTillStopsAtTheFirstMissingPiece_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("withTss");
        QTest::addColumn<bool>("withPrinter");
        QTest::addColumn<QString>("flush");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("fieldError");
        // Name and TSE are there, so only the printer can be what stops the save.
        QTest::newRow("no printer, whatever the form holds")
            << QStringLiteral("Theke") << true << false
            << QStringLiteral("Fehler: Es muss ein Drucker ausgewählt sein.") << QString() << QString();
        // Everything is missing, yet only the printer is reported: it is checked before the form
        // fields are.
        QTest::newRow("no printer and an empty form")
            << QString() << false << false << QStringLiteral("Fehler: Es muss ein Drucker ausgewählt sein.")
            << QString() << QString();
        QTest::newRow("printer without a TSE")
            << QStringLiteral("Theke") << false << true << QString() << QStringLiteral("tssField")
            << QStringLiteral("Es muss eine TSE ausgewählt werden");
        // The wording of the name error is left open. The test only asks that the field shows one.
        QTest::newRow("printer and TSE without a name")
            << QString() << true << true << QString() << QStringLiteral("tillNameField") << QString();
    }
    void savingANewTillStopsAtTheFirstMissingPiece()
    {
        QFETCH(QString, name);
        QFETCH(bool, withTss);
        QFETCH(bool, withPrinter);
        QFETCH(QString, flush);
        QFETCH(QString, field);
        QFETCH(QString, fieldError);
        AddCashRegisterClientScreen *editor = openEditor(std::nullopt);
        AddCashRegisterClientBloc &bloc = blocOf(editor);
        if (!name.isEmpty())
            typeInto(editor, QStringLiteral("tillNameField"), name);
        if (withTss)
            chooseTss(editor, QStringLiteral("Mitte"));
        if (withPrinter) {
            editor->findChild<ContainerIconButton *>(QStringLiteral("pairPrinterButton"))->click();
            QTRY_VERIFY(bloc.state().printerAddress.has_value());
        }
        editor->findChild<ContainerIconButton *>(QStringLiteral("saveButton"))->click();
        // That nothing happens cannot be polled for. The event loop is run until idle first, so a
        // create that was still on its way would show up in the checks below.
        runUntilIdle();
        QVERIFY(m_repository->created.isEmpty());
        QCOMPARE(bloc.state().status, AddCashRegisterClientStatus::initial);
        // Compares the complete list, so a second message beside the expected one fails the test
        // as well.
        if (!flush.isEmpty())
            QCOMPARE(tillScreensFlushTexts(m_stack.get()), QStringList{flush});
        if (!field.isEmpty()) {
            // The error has to sit on the expected field. The field name serves as failure text,
            // because the row alone does not say which widget was looked at.
            const QString error = editor->findChild<CustomTextField *>(field)->errorText();
            QVERIFY2(!error.isEmpty(), qPrintable(field));
            if (!fieldError.isEmpty())
                QCOMPARE(error, fieldError);
        }
    }

    void choosingAPrinterThenClearingTheTseKeepsThePrinter()
    {
        AddCashRegisterClientScreen *editor = openEditor(std::nullopt);
        AddCashRegisterClientBloc &bloc = blocOf(editor);
        chooseTss(editor, QStringLiteral("Mitte"));
        editor->findChild<ContainerIconButton *>(QStringLiteral("pairPrinterButton"))->click();
        QTRY_VERIFY(bloc.state().printerAddress.has_value());
        auto *tss = editor->findChild<CustomTextField *>(QStringLiteral("tssField"));
        tss->inputWidget()->setFocus();
        // One deleted character is enough: the text no longer matches the chosen suggestion, so
        // the choice has to be dropped from the state too.
        QTest::keyClick(tss->inputWidget(), Qt::Key_Backspace);
        QTRY_VERIFY(!bloc.state().tss.has_value());
        // The printer was set by an earlier change and has to survive the one that clears the TSE.
        QCOMPARE(bloc.state().printerAddress, std::optional<QString>(QStringLiteral("10.0.0.7")));
        QCOMPARE(bloc.state().printerPort, std::optional<int>(9100));
    }

    void aFailedCreateShowsTheErrorAndKeepsTheTillNew()
    {
        // The fake records the till and then throws this text, which the message below has to
        // contain in brackets.
        m_repository->failCreate = QStringLiteral("TSE nicht erreichbar");
        AddCashRegisterClientScreen *editor = openEditor(std::nullopt);
        AddCashRegisterClientBloc &bloc = blocOf(editor);
        typeInto(editor, QStringLiteral("tillNameField"), QStringLiteral("Theke"));
        chooseTss(editor, QStringLiteral("Mitte"));
        editor->findChild<ContainerIconButton *>(QStringLiteral("pairPrinterButton"))->click();
        QTRY_VERIFY(bloc.state().printerAddress.has_value());
        editor->findChild<ContainerIconButton *>(QStringLiteral("saveButton"))->click();
        QTRY_COMPARE(bloc.state().status, AddCashRegisterClientStatus::error);
        QTRY_VERIFY(tillScreensFlushTexts(m_stack.get())
                        .contains(QStringLiteral("Fehler: beim Speichern der Kasse ist ein Fehler aufgetreten "
                                                 "(TSE nicht erreichbar)")));
        // The bloc holds no stored till after the failure, so the editor stays in its mode for a
        // new one and keeps the typed name for another attempt.
        QVERIFY(!bloc.state().cashRegisterClient.has_value());
        QCOMPARE(editor->findChild<CustomAppBar *>()->title(), QStringLiteral("Kasse anlegen"));
        QCOMPARE(editor->findChild<CustomTextField *>(QStringLiteral("tillNameField"))->text(),
                 QStringLiteral("Theke"));
    }

    void removingTheTerminalAndSavingClearsItOnTheBackend()
    {
        AddCashRegisterClientScreen *editor =
            openEditor(tillScreensTill(QStringLiteral("kasse-1"), QStringLiteral("Tresen")));
        AddCashRegisterClientBloc &bloc = blocOf(editor);
        auto *name = editor->findChild<CustomTextField *>(QStringLiteral("tillNameField"));
        name->inputWidget()->setFocus();
        // The field already holds "Tresen" and the keys go in at its end, which gives "Tresen
        // vorne".
        QTest::keyClicks(name->inputWidget(), QStringLiteral(" vorne"));
        till_admin::ChangeData removal;
        // Two nested optionals: the outer one says whether the field is changed at all, the inner
        // one holds the new value. Assigning a plain nullopt would empty the outer one and mean no
        // change, so a present outer value with an empty inner one is built explicitly to remove
        // the terminal.
        removal.zvtAddress = std::make_optional<std::optional<QString>>(std::nullopt);
        removal.zvtPort = std::make_optional<std::optional<int>>(std::nullopt);
        bloc.add(removal);
        // Compared without waiting, so the change has to reach the label before add returns. The
        // typed name, not saved yet, must not be overwritten by it.
        QCOMPARE(editor->findChild<QLabel *>(QStringLiteral("terminalLabel"))->text(), QStringLiteral("-"));
        QCOMPARE(name->text(), QStringLiteral("Tresen vorne"));
        editor->findChild<ContainerIconButton *>(QStringLiteral("saveButton"))->click();
        QTRY_COMPARE(bloc.state().status, AddCashRegisterClientStatus::saved);
        QCOMPARE(m_repository->updated.size(), 1);
        // The second half of the pair is the till as changed. Both terminal fields must be empty
        // in it, while the printer stays as stored.
        const CashRegisterClient sent = m_repository->updated.first().second;
        QCOMPARE(sent.name, QStringLiteral("Tresen vorne"));
        QCOMPARE(sent.zvtAddress, std::nullopt);
        QCOMPARE(sent.zvtPort, std::nullopt);
        QCOMPARE(sent.printerAddress, QStringLiteral("10.0.0.5"));
    }

    // The pairing dialogs open with the till's printer and terminal, so a changed port or address is
    // typed over the one in use; what is taken over is what the fields then hold.
    void thePairingDialogsOpenWithTheTillsPrinterAndTerminal()
    {
        CashRegisterClientData stored = tillScreensTill(QStringLiteral("kasse-1"), QStringLiteral("Tresen"));
        // Ports other than the 9100 and 5577 of the other tests, so a dialog that ignores the till
        // and shows a usual port is noticed.
        stored.printerPort = 9101;
        stored.zvtPort = 5578;
        auto *bloc = new AddCashRegisterClientBloc(CashRegisterClient(stored), m_repository);
        TillScreenServices real = services();
        real.pairPrinter = {}; // the printer pairing dialog itself
        // The scan finds nothing, so the address and port seen later in the manual dialog can only
        // come from the till.
        real.printer.discoverPrinters = [](int) -> QCoro::Task<QStringList> {
            co_return QStringList();
        };
        // Wired by hand instead of through openEditor, which would pass the unchanged services and
        // so skip the printer dialog.
        auto *editor = new AddCashRegisterClientScreen(*bloc, real);
        bloc->setParent(editor);
        m_stack->setRoot(new QWidget);
        m_stack->push(editor);
        const auto field = [](QWidget *dialog, const QString &name) {
            return dialog->findChild<CustomTextField *>(name)->text();
        };

        // The scan dialog must already show port 5578 before the manual one is opened from it.
        auto *manualTerminal = openManualPairing<ZvtTerminalPairingDialog, ManualZvtTerminalPairingDialog>(
            editor, QStringLiteral("pairTerminalButton"), QStringLiteral("5578"));
        QVERIFY(manualTerminal);
        QCOMPARE(field(manualTerminal, QStringLiteral("addressField")), QStringLiteral("10.0.0.9"));
        QCOMPARE(field(manualTerminal, QStringLiteral("portField")), QStringLiteral("5578"));
        // A terminal that moved to another port: only the port is typed.
        auto *port = manualTerminal->findChild<CustomTextField *>(QStringLiteral("portField"))->inputWidget();
        port->setFocus();
        // Turns "5578" into "557", and the next key makes it "5579". The address field is not
        // touched.
        QTest::keyClick(port, Qt::Key_Backspace);
        QTest::keyClicks(port, QStringLiteral("9"));
        // The password arrives asynchronously. Taking over before that would read a field that is
        // not filled yet.
        QTRY_COMPARE(field(manualTerminal, QStringLiteral("passwordField")), QStringLiteral("000000"));
        QTest::mouseClick(manualTerminal->findChild<ContainerIconButton *>(QStringLiteral("takeOverButton")),
                          Qt::LeftButton);
        // Taking over in the manual dialog has to close the scan dialog beneath it as well.
        QTRY_VERIFY(!wholeprogram::openDialogBody<ZvtTerminalPairingDialog>());
        QCOMPARE(editor->findChild<QLabel *>(QStringLiteral("terminalLabel"))->text(), QStringLiteral("10.0.0.9:5579"));

        auto *manualPrinter = openManualPairing<PrinterPairingDialog, ManualPrinterPairingDialog>(
            editor, QStringLiteral("pairPrinterButton"), QStringLiteral("9101"));
        QVERIFY(manualPrinter);
        QCOMPARE(field(manualPrinter, QStringLiteral("addressField")), QStringLiteral("10.0.0.5"));
        QCOMPARE(field(manualPrinter, QStringLiteral("portField")), QStringLiteral("9101"));
        // Cancelling, unlike taking over, closes only the manual dialog and leads back to the
        // scan.
        QTest::mouseClick(manualPrinter->findChild<ContainerIconButton *>(QStringLiteral("cancelButton")),
                          Qt::LeftButton);
        QTRY_VERIFY(!wholeprogram::openDialogBody<ManualPrinterPairingDialog>());
        auto *printers = wholeprogram::openDialogBody<PrinterPairingDialog>();
        QVERIFY(printers); // back at the scan, which "Abbrechen" closes
        QTest::mouseClick(printers->findChild<ContainerIconButton *>(QStringLiteral("cancelButton")), Qt::LeftButton);
        QTRY_VERIFY(!wholeprogram::openDialogBody<PrinterPairingDialog>());
        // Both dialogs were cancelled, so the till keeps the printer it had.
        QCOMPARE(editor->findChild<QLabel *>(QStringLiteral("printerLabel"))->text(), QStringLiteral("10.0.0.5:9101"));
    }

    void deactivationAsksFirstAndThenLocksTheEditor()
    {
        AddCashRegisterClientScreen *editor =
            openEditor(tillScreensTill(QStringLiteral("kasse-1"), QStringLiteral("Tresen")));
        AddCashRegisterClientBloc &bloc = blocOf(editor);
        auto *deactivate = editor->findChild<QToolButton *>(QStringLiteral("deactivateTillButton"));
        // Answers for two questions in order: the first click is declined, the second confirmed.
        m_dialogs->deleteAnswers << false << true;
        deactivate->click();
        QTRY_COMPARE(m_dialogs->deleteRequests.size(), 1);
        // The question was asked, but a deactivation could still follow it. Only after the loop is
        // idle does the empty list prove that a refusal sends nothing.
        runUntilIdle();
        QVERIFY(m_repository->deactivated.isEmpty());
        const DeleteDialogRequest asked = m_dialogs->deleteRequests.first();
        QCOMPARE(asked.noun, QStringLiteral("Kasse"));
        QCOMPARE(asked.article, QStringLiteral("die"));
        // Replaces the word for deleting in the shared delete dialog, since a till is deactivated
        // and not removed.
        QCOMPARE(asked.deleteReplacement, std::optional<QString>(QStringLiteral("deaktivieren")));
        QCOMPARE(asked.customMessage,
                 std::optional<QString>(QStringLiteral(
                     "Die Kasse wird deaktiviert. Diese Aktion kann nicht mehr rückgängig gemacht werden!")));

        deactivate->click();
        // A deactivation ends in the same status as a save, so the recorded call is checked as
        // well.
        QTRY_COMPARE(bloc.state().status, AddCashRegisterClientStatus::saved);
        QCOMPARE(m_repository->deactivated.size(), 1);
        QVERIFY(editor->findChild<QWidget *>(QStringLiteral("deactivatedTillNotice"))->isVisible());
        // The answer carries the revocation time, upon which the open editor locks itself without
        // being opened again.
        QVERIFY(!editor->findChild<ContainerIconButton *>(QStringLiteral("saveButton"))->isEnabled());
    }

    // A deactivation the backend does not take is told in the German words of the failure, never in the
    // client's own text (a class name, the address, Qt's English).
    void aFailedDeactivationIsToldInGerman_data()
    {
        QTest::addColumn<std::exception_ptr>("failure");
        QTest::addColumn<QString>("told");
        // mapError turns a status code and a body into the exception; the expected text contains
        // both.
        QTest::newRow("500 with a body") << mapError(500, QStringLiteral("Interner Fehler"))
                                         << QStringLiteral(
                                                "Der Server meldet einen Fehler (Status 500): Interner Fehler");
        // This exception is given an English text only, so the German sentence has to be derived
        // from its type.
        QTest::newRow("connection dropped")
            << std::make_exception_ptr(AnswerLostError(
                   "Network error for /cash-register-clients/kasse-1/revoke: Remote host closed the connection"))
            << QStringLiteral("Die Verbindung zum Server brach ab, bevor er antwortete.");
        // NetworkError takes two texts: the technical one first, which must not be shown, and the
        // German one for the user second.
        QTest::newRow("timeout") << std::make_exception_ptr(
                                        NetworkError("Network error for /cash-register-clients/kasse-1/revoke: "
                                                     "Operation timed out",
                                                     QStringLiteral("Der Server hat nicht rechtzeitig geantwortet.")))
                                 << QStringLiteral("Der Server hat nicht rechtzeitig geantwortet.");
        QTest::newRow("refused") << std::make_exception_ptr(NetworkError(
                                        "Network error for /cash-register-clients/kasse-1/revoke: Connection refused",
                                        QStringLiteral("Der Server ist nicht erreichbar: Er hat die Verbindung "
                                                       "abgelehnt.")))
                                 << QStringLiteral("Der Server ist nicht erreichbar: Er hat die Verbindung abgelehnt.");
    }
    void aFailedDeactivationIsToldInGerman()
    {
        QFETCH(std::exception_ptr, failure);
        QFETCH(QString, told);
        // The fake rethrows this pointer after recording the call, so the bloc meets the exact
        // exception type of the row.
        m_repository->failDeactivate = failure;
        AddCashRegisterClientScreen *editor =
            openEditor(tillScreensTill(QStringLiteral("kasse-1"), QStringLiteral("Tresen")));
        AddCashRegisterClientBloc &bloc = blocOf(editor);
        m_dialogs->deleteAnswers << true;
        editor->findChild<QToolButton *>(QStringLiteral("deactivateTillButton"))->click();
        QTRY_COMPARE(bloc.state().status, AddCashRegisterClientStatus::error);
        QStringList shown;
        // Fetches the texts anew on each poll and keeps the last list for the checks below.
        QTRY_VERIFY2(!(shown = tillScreensFlushTexts(m_stack.get())).isEmpty(), "nothing told");
        const QString texts = shown.join(u'|');
        QVERIFY2(texts.contains(told), qPrintable(texts));
        // Fragments of the technical texts: a class name or "Network error" would contain the
        // first two, the request path the third. The comparison respects case, and the German
        // messages contain none of them.
        for (const QString &foreign : {QStringLiteral("Error"), QStringLiteral("Network"), QStringLiteral("/cash")})
            QVERIFY2(!texts.contains(foreign), qPrintable(texts));
        // The till is still active after the failure, so the user must be able to try again.
        QVERIFY(editor->findChild<QToolButton *>(QStringLiteral("deactivateTillButton"))->isVisible());
    }

    void aDeactivatedTillShowsTheNoticeAndIgnoresEveryControl()
    {
        AddCashRegisterClientScreen *editor =
            openEditor(tillScreensTill(QStringLiteral("kasse-2"), QStringLiteral("Lager"), true));
        AddCashRegisterClientBloc &bloc = blocOf(editor);
        QVERIFY(editor->findChild<QWidget *>(QStringLiteral("deactivatedTillNotice"))->isVisible());
        // The date comes from the till's revocation time: 2025-03-05 is shown as 05.03.2025,
        // without the time of day.
        QCOMPARE(editor->findChild<QLabel *>(QStringLiteral("deactivatedTillLabel"))->text(),
                 QStringLiteral("Die Kasse wurde am 05.03.2025 deaktiviert und kann daher aus rechtlichen Gründen "
                                "weder bearbeitet noch reaktiviert werden."));
        QVERIFY(!editor->findChild<CustomTextField *>(QStringLiteral("tillNameField"))->inputWidget()->isEnabled());
        QVERIFY(!editor->findChild<CustomTextField *>(QStringLiteral("tssField"))->inputWidget()->isEnabled());
        QVERIFY(!editor->findChild<ContainerIconButton *>(QStringLiteral("saveButton"))->isEnabled());

        // The clicks are sent whether or not the controls are enabled. What counts is that nothing
        // comes of them.
        editor->findChild<QToolButton *>(QStringLiteral("deactivateTillButton"))->click();
        editor->findChild<ContainerIconButton *>(QStringLiteral("pairPrinterButton"))->click();
        editor->findChild<ContainerIconButton *>(QStringLiteral("pairTerminalButton"))->click();
        runUntilIdle();
        // No question asked, no printer pairing started, no terminal dialog opened and the status
        // still as at the start: together these cover the three clicks.
        QVERIFY(m_dialogs->deleteRequests.isEmpty());
        QCOMPARE(m_printerPairings, 0);
        QVERIFY(!editor->findChild<QWidget *>(QStringLiteral("zvtTerminalPairingDialog")));
        QCOMPARE(bloc.state().status, AddCashRegisterClientStatus::initial);
    }
};

MORVANTIS_TEST(TillScreensTest)
#include "cash_register_clients_screens_test.moc"
