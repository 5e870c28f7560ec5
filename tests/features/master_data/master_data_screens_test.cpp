// The master-data screens on holders over the test backend: price cards, editors' form rules and
// hand-over, the storage place list's branch badge, and the CSV import's entry points.

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "branch_repository/api_branch_repository.h"
#include "components/container_icon_button.h"
#include "components/custom_app_bar.h"
#include "components/custom_data_table.h"
#include "components/custom_text_field.h"
#include "components/hover_price_box.h"
#include "components/page_stack.h"
#include "condition_repository/api_condition_repository.h"
#include "core/local_cache.h"
#include "device_repository/api_device_repository.h"
#include "error_repository/api_error_repository.h"
#include "features/csv_import/blocs/csv_import_bloc.h"
#include "features/csv_import/screens/csv_import_page.h"
#include "features/csv_import/screens/csv_import_screen.h"
#include "features/master_data/blocs/add_device_bloc.h"
#include "features/master_data/blocs/add_status_bloc.h"
#include "features/master_data/blocs/add_storage_place_bloc.h"
#include "features/master_data/blocs/record_editor_bloc.h"
#include "features/master_data/blocs/storage_place_bloc.h"
#include "features/master_data/dialogs/b2b_or_b2c_dialog.h"
#include "features/master_data/screens/add_device_screen.h"
#include "features/master_data/screens/add_storage_place_screen.h"
#include "features/master_data/screens/catalog_editor_screens.h"
#include "features/master_data/screens/catalog_list_screen.h"
#include "features/master_data/screens/master_data_pages.h"
#include "status_repository/api_status_repository.h"
#include "storage_place_repository/api_storage_place_repository.h"
#include "support/api_test_environment.h"
#include "support/run_until_idle.h"
#include "support/scripted_dialog_service.h"
#include "support/started_requests.h"
#include "support/test_main.h"

using namespace csv_import;
using namespace master_data;

namespace {

// Only the number and the name vary between calls; the rest is fixed filler that no test here
// compares. "users" is an empty array, so the branch is seeded without staff.
Json screensBranchJson(int number, const char *name)
{
    return {{"branch_number", number}, {"name", name},      {"street", "Torstraße 1"},   {"plz", "10119"},
            {"city", "Berlin"},        {"email", "a@b.de"}, {"telephone_number", "030"}, {"users", Json::array()}};
}

// The search goes through the whole subtree and gives null when no descendant of type T has that
// object name. The tests use the result without checking it, so the names passed here have to
// match the ones the screens set on their widgets.
template <typename T> T *screensFind(QWidget *in, const char *name)
{
    return in->findChild<T *>(QString::fromLatin1(name));
}

} // namespace

// Each test seeds the backend, builds a bloc with its screen or a whole page, drives it through
// its widgets, and then compares bloc state, widget texts and the requests that arrived. Answers
// come through the event loop, so results that depend on a request are awaited with the QTRY
// macros, while plain QCOMPARE is kept for what must already hold. In the tests that build both on
// the stack, the bloc is declared before the screen that refers to it, so the screen is destroyed
// first.
class MasterDataScreensTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ApiTestEnvironment> m_env;
    // Shared with the screens under test: a test queues the answers here beforehand and reads back
    // what the screens asked for.
    std::shared_ptr<ScriptedDialogService> m_dialogs;

    // Usable only between init() and cleanup(), as m_env is null outside a running test.
    TestBackend &backend() { return m_env->backend(); }
    // Fills in the API and the dialogs only; the other members, if a page needs any, keep their
    // defaults. Pages built from this therefore ask their questions through the same m_dialogs the
    // test inspects.
    MasterDataServices services()
    {
        MasterDataServices services;
        services.api = m_env->api();
        services.dialogs = m_dialogs;
        return services;
    }

private Q_SLOTS:
    // QtTest calls this before every test function and again for each row of a data-driven one, so
    // no test may rely on what an earlier one left behind.
    void init()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        m_env->signIn();
        m_dialogs = std::make_shared<ScriptedDialogService>();
        // The tests count cards and rows and address them by position, so records already present
        // in these collections would shift the results. Whatever a test needs, it seeds itself.
        for (const char *collection : {"errors", "devices", "status", "storages", "branches"})
            backend().clearCollection(QString::fromLatin1(collection));
        // The cache is reached through a free function and not through m_env, so a new environment
        // alone is no reason for it to be empty. An entry such as "createdError" could otherwise
        // satisfy a later test.
        cache() = QVariantMap();
    }
    void cleanup()
    {
        m_dialogs.reset();
        m_env.reset();
    }

    // Follows one price from its display through editing to the bloc, then lets an unreadable
    // price block the save. Card numbers start at 1 here while errorPrices is zero-based, so
    // card(2) belongs to errorPrices.at(1).
    void aTypedPriceIsCommittedWithTwoDecimals()
    {
        backend().seedMany(QStringLiteral("errors"),
                           {Json{{"error_index", 1}, {"name", "Display"}, {"description", ""}},
                            Json{{"error_index", 2}, {"name", "Akku"}, {"description", ""}},
                            Json{{"error_index", 3}, {"name", "Kamera"}, {"description", ""}}});
        AddDeviceBloc bloc(std::nullopt, std::make_shared<ApiDeviceRepository>(m_env->api()),
                           std::make_shared<ApiErrorRepository>(m_env->api()));
        AddDeviceScreen screen(bloc, m_dialogs, false);
        screen.resize(1000, 800);
        screen.show();
        bloc.add(LoadDevice{});
        // Loaded errors are not enough: the cards may still be under construction, and cardCount()
        // would then be compared too early.
        QTRY_VERIFY(bloc.state().errors && screen.cardsComplete());
        QCOMPARE(screen.cardCount(), 3);
        QCOMPARE(screen.card(2)->findChild<HoverPriceBox *>(QStringLiteral("b2cPriceBox"))->displayedText(),
                 QStringLiteral("0,00 €"));
        QVERIFY(screen.card(2)->enabledSwitch()->isChecked());
        QCOMPARE(screensFind<CustomAppBar>(&screen, "")->title(), QStringLiteral("Gerät anlegen"));

        screensFind<QAbstractButton>(&screen, "editPricesButton")->click();
        // The cards turn into inputs a batch per turn of the event loop.
        QTRY_VERIFY(bloc.state().editing && screen.cardsComplete());
        // A card added to the visible page is shown by its layout on a later turn of the event loop.
        QLineEdit *b2c = screen.card(2)->b2cInput();
        QVERIFY(b2c);
        QTRY_VERIFY(b2c->isVisible());
        QCOMPARE(b2c->text(), QStringLiteral("0,00"));
        b2c->setFocus();
        // The field already reads "0,00"; with everything selected, the typed "12,5" replaces it
        // instead of being inserted into it.
        b2c->selectAll();
        QTest::keyClicks(b2c, QStringLiteral("12,5"));
        // Return finishes the editing, which hands the text to the bloc: "12,5" becomes 12.5
        // there, and the field is rewritten as "12,50".
        QTest::keyClick(b2c, Qt::Key_Return);
        // The fallback of -1 turns a price that is not set yet into an ordinary mismatch, so the
        // macro keeps retrying until the commit has gone through.
        QTRY_COMPARE(bloc.state().errorPrices.at(1).priceB2c.value_or(-1), 12.5);
        QCOMPARE(b2c->text(), QStringLiteral("12,50"));

        // A number that does not read stops the save with the field's message.
        QLineEdit *b2b = screen.card(3)->b2bInput();
        b2b->setText(QStringLiteral("1,2,3"));
        // Group, brand and model are filled in so that the unreadable price is the one thing left
        // to stop the save.
        screensFind<CustomTextField>(&screen, "groupField")->setText(QStringLiteral("Smartphone"));
        screensFind<CustomTextField>(&screen, "brandField")->setText(QStringLiteral("Acme"));
        screensFind<CustomTextField>(&screen, "modelField")->setText(QStringLiteral("X1"));
        screensFind<ContainerIconButton>(&screen, "saveButton")->click();
        runUntilIdle();
        // Requests started and requests received are counted separately, so one that had begun but
        // not yet reached the backend would be noticed too.
        QCOMPARE(startedRequests(*m_env, QStringLiteral("post"), QStringLiteral("/devices")), 0);
        QCOMPARE(backend().requestCount("POST", QStringLiteral("/devices")), 0);
        auto *message = screen.card(3)->findChild<QLabel *>(QStringLiteral("priceErrorLabel"));
        QCOMPARE(message->text(), QStringLiteral("Bitte eine gültige Dezimalzahl eingeben"));
        QVERIFY(message->isVisible());
        // The message goes as soon as the price reads again.
        QTest::keyClick(b2b, Qt::Key_End);
        // The first Backspace turns "1,2,3" into "1,2,", which still does not read, so the message
        // has to stay. The second leaves "1,2", a valid price, and the message goes without
        // another save.
        QTest::keyClick(b2b, Qt::Key_Backspace);
        QVERIFY(message->isVisible());
        QTest::keyClick(b2b, Qt::Key_Backspace);
        QVERIFY(!message->isVisible());
    }

    // The editor opened with the list's copy of a device shows the stored device once it is loaded,
    // unless the user has begun typing.
    void theStoredDeviceReplacesTheListsCopyUntilTheUserTypes_data()
    {
        // typedFirst decides whether a key is pressed before the load; model is the text the field
        // must show after it.
        QTest::addColumn<bool>("typedFirst");
        QTest::addColumn<QString>("model");
        QTest::newRow("nothing typed") << false << QStringLiteral("iPhone 13 Pro");
        // The list's copy reads "iPhone 13" and the user adds an "x". The stored "iPhone 13 Pro"
        // must not overwrite that.
        QTest::newRow("typed before the load") << true << QStringLiteral("iPhone 13x");
    }
    void theStoredDeviceReplacesTheListsCopyUntilTheUserTypes()
    {
        QFETCH(bool, typedFirst);
        QFETCH(QString, model);
        backend().seed(QStringLiteral("devices"), Json{{"device_id", "d1"},
                                                       {"group_name", "Smartphone"},
                                                       {"manufacturer", {{"manufacturer_id", "1"}, {"name", "Apple"}}},
                                                       {"model", "iPhone 13 Pro"},
                                                       {"error_prices", Json::array()}});
        // The list's copy differs from the seeded device in its model, so the model field tells
        // which of the two the editor is showing.
        Device listed;
        listed.deviceId = QStringLiteral("d1");
        listed.group = QStringLiteral("Smartphone");
        listed.manufacturer.name = QStringLiteral("Apple");
        listed.model = QStringLiteral("iPhone 13");
        AddDeviceBloc bloc(listed, std::make_shared<ApiDeviceRepository>(m_env->api()),
                           std::make_shared<ApiErrorRepository>(m_env->api()));
        AddDeviceScreen screen(bloc, m_dialogs, false);
        screen.resize(1000, 800);
        screen.show();
        // Key input and focus depend on the window being active, so the screen is activated before
        // the field is given the focus.
        QApplication::setActiveWindow(&screen);
        auto *field = screensFind<CustomTextField>(&screen, "modelField");
        QCOMPARE(field->text(), QStringLiteral("iPhone 13"));
        if (typedFirst) {
            field->focusInput();
            // End puts the cursor behind the last character, so the "x" is appended wherever
            // focusing left the cursor.
            QTest::keyClick(field->inputWidget(), Qt::Key_End);
            QTest::keyClicks(field->inputWidget(), QStringLiteral("x"));
        }
        // The load is requested only after the typing, because that order is what the two rows
        // tell apart.
        bloc.add(LoadDevice{});
        // In both rows the bloc ends up with the stored device. Only the text of the field may
        // differ, so waiting on the bloc proves that the load is over before the field is
        // compared.
        QTRY_VERIFY(bloc.state().device && bloc.state().device->model == QStringLiteral("iPhone 13 Pro"));
        QCOMPARE(field->text(), model);
    }

    // Deleting the screen takes the focus from the price input it holds, which finishes its editing
    // while the screen is half destroyed; nothing typed may be committed through it then.
    void aPriceTypedIntoAClosingScreenIsNotCommitted()
    {
        backend().seedMany(QStringLiteral("errors"),
                           {Json{{"error_index", 1}, {"name", "Display"}, {"description", ""}}});
        AddDeviceBloc bloc(std::nullopt, std::make_shared<ApiDeviceRepository>(m_env->api()),
                           std::make_shared<ApiErrorRepository>(m_env->api()));
        // Created on the heap so the test can choose the moment of destruction. The bloc stays on
        // the stack and outlives the screen, which allows its state to be examined afterwards.
        auto *screen = new AddDeviceScreen(bloc, m_dialogs, false);
        screen->resize(1000, 800);
        screen->show();
        QApplication::setActiveWindow(screen);
        bloc.add(LoadDevice{});
        QTRY_VERIFY(bloc.state().errors && screen->cardsComplete());
        screensFind<QAbstractButton>(screen, "editPricesButton")->click();
        QTRY_VERIFY(bloc.state().editing && screen->cardsComplete());
        QLineEdit *b2c = screen->card(1)->b2cInput();
        QVERIFY(b2c);
        QTRY_VERIFY(b2c->isVisible());
        b2c->setFocus();
        // The case depends on the input really holding the focus; without it, deleting the screen
        // would take no focus away and the test would pass without testing anything.
        QTRY_VERIFY(b2c->hasFocus());
        b2c->selectAll();
        QTest::keyClicks(b2c, QStringLiteral("77"));
        // Read after the typing but before the deletion: "77" is in the field at this point, and
        // Return has not been pressed to commit it.
        const std::optional<double> before = bloc.state().errorPrices.at(0).priceB2c;
        // The spy starts here so that it counts only state changes caused by the deletion and by
        // the events that run after it.
        const QSignalSpy changes(&bloc, &BlocBase::stateChanged);

        delete screen;
        // Anything the dying screen put into the event queue gets its turn before the counts are
        // compared.
        runUntilIdle();
        QCOMPARE(changes.size(), 0);
        QCOMPARE(bloc.state().errorPrices.at(0).priceB2c, before);
    }

    // First an index that is too large is refused, then a valid one is saved. The created error
    // reaches the opener through the cache entry "createdError", which has to be in place by the
    // time leaveRequested is emitted.
    void theErrorEditorOpenedToCreateClosesAndHandsTheErrorOver()
    {
        auto repository = std::make_shared<ApiErrorRepository>(m_env->api());
        AddErrorBloc bloc(std::nullopt, repository);
        AddErrorScreen screen(bloc, m_dialogs, true);
        QSignalSpy left(&screen, &AddErrorScreen::leaveRequested);
        // 99999999999 is beyond the 2147483647 a 32-bit int can hold. The field reports it at
        // once, and the bloc stays in its initial status because no save was started.
        screen.indexField()->setText(QStringLiteral("99999999999"));
        screen.nameField()->setText(QStringLiteral("Kamera"));
        screensFind<ContainerIconButton>(&screen, "saveButton")->click();
        QCOMPARE(screen.indexField()->errorText(), QStringLiteral("Die Zahl ist zu groß"));
        QCOMPARE(bloc.state().status, AddErrorStatus::initial);

        screen.indexField()->setText(QStringLiteral("12"));
        screensFind<ContainerIconButton>(&screen, "saveButton")->click();
        QTRY_COMPARE(left.size(), 1);
        QCOMPARE(cache().value(QStringLiteral("createdError")).value<Error>().name, QStringLiteral("Kamera"));
        // The description was never filled in, yet it must be sent as an empty string: reading it
        // as std::string would fail if the member were null.
        QCOMPARE(
            QString::fromStdString(
                backend().requests("POST", QStringLiteral("/errors")).first().json()["description"].get<std::string>()),
            QString());
    }

    // "Nächster Status" typed into and erased again ends as it began: no change, and leaving the
    // editor asks nothing.
    void aNextStatusTypedAndErasedIsNoChange()
    {
        backend().seedMany(QStringLiteral("status"), {Json{{"status_index", 1}, {"name", "Start"}},
                                                      Json{{"status_index", 2}, {"name", "Weiter"}}});
        AddStatusBloc bloc(std::make_shared<ApiStatusRepository>(m_env->api()), std::nullopt);
        AddStatusScreen screen(bloc, m_dialogs, false);
        screen.show();
        QApplication::setActiveWindow(&screen);
        // The mouse click and the Tab key below only move the focus in an active window, so the
        // test waits for the activation and does not just request it.
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        CustomTextField *field = screen.nextStatusField();
        // One complete visit to the field: click, type, erase, leave with Tab. When erased equals
        // the length of typed, the field ends up empty, as with "We" and 2; with 0 the text is
        // left standing.
        const auto visit = [&](const QString &typed, int erased) {
            QTest::mouseClick(field->inputWidget(), Qt::LeftButton, {}, QPoint(20, field->inputWidget()->height() / 2));
            QTRY_VERIFY(field->inputHasFocus());
            QTest::keyClicks(field->inputWidget(), typed);
            // Waiting for the suggestions makes sure the field is erased and left while a list is
            // open, the case in which a suggestion could be taken by mistake.
            QTRY_VERIFY(field->findChild<QWidget *>(QStringLiteral("suggestionList"))->isVisible());
            for (int i = 0; i < erased; ++i)
                QTest::keyClick(field->inputWidget(), Qt::Key_Backspace);
            QTest::keyClick(field->inputWidget(), Qt::Key_Tab);
            // Losing the focus may not be the end of it: choosing() must be false as well before
            // the text counts as final.
            QTRY_VERIFY(!field->inputHasFocus() && !field->choosing());
        };
        visit(QStringLiteral("We"), 2);
        QCOMPARE(field->text(), QString());
        QVERIFY(!screen.hasUnsavedChanges());
        // A text that stays, taken or not, is a change.
        visit(QStringLiteral("We"), 0);
        // Only checked for being non-empty, since both the typed "We" and a suggestion taken in
        // its place count as a change.
        QVERIFY(!field->text().isEmpty());
        QVERIFY(screen.hasUnsavedChanges());
    }

    // Both references are set on the edited status, so that clearing one can be seen to leave the
    // other alone. The bloc gets its state from the status passed in; nothing is seeded or loaded.
    void typingANextStatusClearsOnlyThatReference()
    {
        Status next;
        next.statusIndex = 2;
        next.name = QStringLiteral("Weiter");
        Status appointment = next;
        appointment.statusIndex = 3;
        appointment.name = QStringLiteral("Termin");
        Status edited;
        edited.statusIndex = 1;
        edited.name = QStringLiteral("Start");
        edited.nextStatus = std::make_shared<const Status>(next);
        edited.appointmentStatus = std::make_shared<const Status>(appointment);
        AddStatusBloc bloc(std::make_shared<ApiStatusRepository>(m_env->api()), edited);
        AddStatusScreen screen(bloc, m_dialogs, false);
        screen.show();
        QCOMPARE(screen.nextStatusField()->text(), QStringLiteral("Weiter"));
        screen.nextStatusField()->focusInput();
        QTest::keyClicks(screen.nextStatusField()->inputWidget(), QStringLiteral("x"));
        // A single typed character is enough: the text no longer names the chosen status, so the
        // reference is dropped while the appointment status stays.
        QTRY_VERIFY(!bloc.state().nextStatusElement);
        QCOMPARE(bloc.state().appointmentStatusElement->name, QStringLiteral("Termin"));
        QCOMPARE(screensFind<CustomAppBar>(&screen, "")->title(), QStringLiteral("Status bearbeiten"));
    }

    // Storage 1 points to branch 2, which exists as "Nord". Storage 2 points to branch 9, which
    // was not seeded, so its cell shows "-" and the tooltip for a place without a branch.
    void theStoragePlaceListShowsTheBranchOfEachPlace()
    {
        backend().seedMany(QStringLiteral("branches"), {screensBranchJson(1, "Mitte"), screensBranchJson(2, "Nord")});
        backend().seedMany(
            QStringLiteral("storages"),
            {Json{{"storage_index", 1}, {"name", "A1"}, {"allowed_categories", Json::array()}, {"branch_number", 2}},
             Json{{"storage_index", 2}, {"name", "Z9"}, {"allowed_categories", Json::array()}, {"branch_number", 9}}});
        // The page holds its bloc as a child object, so findChild() reaches it and the pointer is
        // valid only as long as the page.
        std::unique_ptr<QWidget> page(buildStoragePlacesPage(services()));
        auto *screen = qobject_cast<CatalogListScreen *>(page.get());
        auto *bloc = page->findChild<StoragePlaceBloc *>();
        // The badge combines two loads, the places and the branches. Comparing cells with only one
        // of them present would show places without their branch.
        QTRY_VERIFY(bloc->state().branches && bloc->state().data && bloc->state().status == StoragePlaceStatus::loaded);
        QCOMPARE(screen->dataColumns().first(), QStringLiteral("#"));
        QCOMPARE(screen->cells(0).first().toolTip, QStringLiteral("Lagerfach in der\nFiliale: Nord"));
        QCOMPARE(screen->cells(1).first().text, QStringLiteral("-"));
        QCOMPARE(screen->cells(1).first().toolTip, QStringLiteral("Lagerfach in keiner\nFiliale"));
        QCOMPARE(screen->cells(1).at(3).text, QString()); // no job

        auto *filter = screensFind<QAbstractButton>(page.get(), "allBranchesFilterButton");
        filter->click();
        // The status is awaited together with the flag, so the button is examined only once the
        // list is loaded with the filter on.
        QTRY_VERIFY(bloc->state().showAllBranches && bloc->state().status == StoragePlaceStatus::loaded);
        QVERIFY(filter->property("active").toBool());
    }

    // Index and name are filled in and only the branch is missing, so the message at the branch
    // field can have no other cause and nothing may be posted.
    void aStoragePlaceNeedsABranch()
    {
        backend().seed(QStringLiteral("branches"), screensBranchJson(1, "Mitte"));
        const auto api = m_env->api();
        StoragePlaceBloc list(std::make_shared<ApiBranchRepository>(api), std::make_shared<ApiDeviceRepository>(api),
                              std::make_shared<ApiStoragePlaceRepository>(api));
        AddStoragePlaceBloc bloc(std::make_shared<ApiBranchRepository>(api), std::make_shared<ApiDeviceRepository>(api),
                                 std::make_shared<ApiStoragePlaceRepository>(api), std::nullopt);
        AddStoragePlaceScreen screen(list, bloc, m_dialogs);
        bloc.add(ListDeviceGroups{});
        QTRY_VERIFY(bloc.state().groups);
        screensFind<CustomTextField>(&screen, "indexField")->setText(QStringLiteral("5"));
        screensFind<CustomTextField>(&screen, "nameField")->setText(QStringLiteral("C5"));
        screensFind<ContainerIconButton>(&screen, "saveButton")->click();
        QCOMPARE(screensFind<CustomTextField>(&screen, "branchField")->errorText(),
                 QStringLiteral("Es muss eine Filiale ausgewählt werden"));
        QCOMPARE(backend().requestCount("POST", QStringLiteral("/storages")), 0);
        // The number of columns follows the first argument: with 5 as the second in both calls,
        // 1000 gives three columns and 200 gives one.
        QCOMPARE(AddStoragePlaceScreen::groupColumns(1000, 5), 3);
        QCOMPARE(AddStoragePlaceScreen::groupColumns(200, 5), 1);
    }

    // A load answered with status 500 must end in a settled empty list and not in one that keeps
    // loading. The counter then reads "1 / 0": the page stays at the first although there are no
    // records.
    void aFailedLoadShowsAnEmptyFirstPage()
    {
        backend().respond("GET", QStringLiteral("/errors"), BackendResponse::error(500, QStringLiteral("weg")));
        std::unique_ptr<QWidget> page(buildErrorsPage(services()));
        auto *screen = qobject_cast<CatalogListScreen *>(page.get());
        auto *bloc = page->findChild<BlocBase *>();
        // A total of zero does not tell whether the request has ended, so loading has to be false
        // as well.
        QTRY_VERIFY(screen->listState().totalDocumentCount == 0 && !screen->listState().loading);
        Q_UNUSED(bloc);
        QCOMPARE(CustomDataTable::pageCounterText(screen->listState()), QStringLiteral("1 / 0"));
        QCOMPARE(screen->recordCount(), 0);
    }

    // Choosing the business prices must carry the B2B label and columns through to the import
    // page. It also checks the lifetime of the dialog's task, which ends only when that page has
    // been left.
    void theBusinessPriceButtonImportsTheBusinessColumns()
    {
        PageStack stack;
        auto *root = new QWidget; // the stack's
        stack.setRoot(root);
        stack.resize(900, 700);
        stack.show();
        bool finished = false;
        // Called with the choice made in the dialog; b2b selects the plural label and the column
        // set together, so the title and the columns cannot diverge.
        auto opened = [this](QWidget *from, bool b2b) -> QCoro::Task<void> {
            CsvImportRouteRequest request{.category = CsvImportCategory::device,
                                          .singularLabel = QStringLiteral("Gerät"),
                                          .pluralLabel =
                                              b2b ? QStringLiteral("Geräte (B2B)") : QStringLiteral("Geräte (B2C)"),
                                          .templateFileId = QStringLiteral("649f2d02e2ca99070c87"),
                                          .attributes = b2b ? Device::csvFieldsB2B() : Device::csvFields()};
            // Awaiting the route keeps this task open while the import page is shown. That is why
            // finished is still false with the page on the stack and turns true only after the
            // pop.
            co_await routeToCsvImport(from, m_env->api(), m_dialogs, std::move(request));
        };
        QCoro::connect(showB2BOrB2CDialog(root, opened), this, [&finished] { finished = true; });
        B2BOrB2CDialog *dialog = nullptr;
        // The dialog may hang below the application object or below any top-level window, so both
        // are searched. The whole expression is evaluated again on each retry, which also covers a
        // dialog that appears late.
        QTRY_VERIFY((dialog = qApp->findChild<B2BOrB2CDialog *>()) || [&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if ((dialog = top->findChild<B2BOrB2CDialog *>()))
                    return true;
            return false;
        }());
        screensFind<ContainerIconButton>(dialog, "b2bPricesButton")->click();
        CsvImportScreen *page = nullptr;
        // The cast gives null while the root or another widget is on top, so this waits until the
        // import page itself has been pushed.
        QTRY_VERIFY((page = qobject_cast<CsvImportScreen *>(stack.top())));
        QCOMPARE(page->findChild<CustomAppBar *>()->title(), QStringLiteral("Geräte (B2B) importieren"));
        QCOMPARE(page->findChild<CsvImportBloc *>()->state().csvImportAttributes, Device::csvFieldsB2B());
        QVERIFY(!finished);
        stack.pop(page);
        QTRY_VERIFY(finished);
    }

    // With the wipe switched on, the confirmation must be told about it along with the file name
    // and the row count. The answer is no, so nothing may be written afterwards.
    void theImportConfirmationNamesAnActiveWipe()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("fehler.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Index;Bezeichnung;Beschreibung\n1;Display;\n2;Akku;\n");
        // Closing flushes the buffered text to disk; the bloc opens the file by its path and would
        // otherwise risk reading an incomplete one.
        file.close();
        std::unique_ptr<CsvImportScreen> page(buildCsvImportPage(
            m_env->api(), CsvImportCategory::error, QStringLiteral("Fehler"), QStringLiteral("Fehler"),
            QStringLiteral("649f3478a3acae4f885d"), Error::csvFields(), *m_dialogs));
        auto *bloc = page->findChild<CsvImportBloc *>();
        bloc->add(SelectedCsvFile{path});
        QTRY_COMPARE(bloc->state().status, CsvImportStatus::loaded);
        // The file has three lines, but the first holds the column names, so two rows remain. The
        // same 2 appears in the confirmation below.
        QCOMPARE(bloc->state().csvRows->size(), 2);
        bloc->add(SetWipe{true});
        // Queued before the click, because the screen asks as soon as the button is pressed.
        m_dialogs->csvImportAnswers << false;
        const QList<ContainerIconButton *> buttons = page->findChildren<ContainerIconButton *>();
        // The button is found by its visible label, so changing that text means no button is
        // clicked and the wait below times out.
        for (ContainerIconButton *button : buttons)
            if (button->label() == u"Importieren")
                button->click();
        QTRY_VERIFY(!m_dialogs->csvImportWipes.isEmpty());
        QCOMPARE(m_dialogs->csvImportWipes.last(), true);
        QCOMPARE(m_dialogs->csvImportRequests.last(), (QPair<QString, int>{QStringLiteral("fehler.csv"), 2}));
        QCOMPARE(backend().requestCount("POST", QStringLiteral("/backup")), 0);
    }
    // The first delete is refused by the backend and must keep the editor open; the second goes
    // through and closes it. Confirming the dialog alone is thus not enough to leave.
    void aConfirmedDeleteLeavesOnlyOnceTheBackendConfirmed()
    {
        backend().seed(QStringLiteral("conditions"), {{"condition_index", 3}, {"name", "Alt"}});
        AddConditionBloc bloc(Condition{3, QStringLiteral("Alt")},
                              std::make_shared<ApiConditionRepository>(m_env->api()));
        AddConditionScreen screen(bloc, m_dialogs);
        QSignalSpy left(&screen, &AddConditionScreen::leaveRequested);
        // The final 1 limits the error to a single request, so the second attempt reaches the
        // seeded condition.
        backend().respond("DELETE", QStringLiteral("/conditions/3"), BackendResponse::error(500, QStringLiteral("x")),
                          1);
        // One answer for each click on the delete button, as each attempt asks again.
        m_dialogs->deleteAnswers << true << true;
        screensFind<QAbstractButton>(&screen, "deleteButton")->click();
        QTRY_COMPARE(bloc.state().status, AddConditionStatus::error);
        QCOMPARE(left.size(), 0);
        QCOMPARE(m_dialogs->deleteRequests.first().noun, QStringLiteral("Zustand"));
        QCOMPARE(m_dialogs->deleteRequests.first().article, QStringLiteral("der"));
        screensFind<QAbstractButton>(&screen, "deleteButton")->click();
        QTRY_COMPARE(left.size(), 1);
    }

    // "Tab" is the beginning of the stored group "Tablet", so a field that completed its text on
    // leaving would turn the new group into the stored one. Only a text typed out in full may take
    // the stored group.
    void leavingTheGroupFieldKeepsATypedNewGroup()
    {
        backend().seed(QStringLiteral("devices"), {{"device_id", "d1"},
                                                   {"group_name", "Tablet"},
                                                   {"model", "X"},
                                                   {"manufacturer", {{"name", "Acme"}}},
                                                   {"error_prices", Json::array()}});
        AddDeviceBloc bloc(std::nullopt, std::make_shared<ApiDeviceRepository>(m_env->api()),
                           std::make_shared<ApiErrorRepository>(m_env->api()));
        AddDeviceScreen screen(bloc, m_dialogs, false);
        screen.show();
        QApplication::setActiveWindow(&screen);
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        auto *group = screensFind<CustomTextField>(&screen, "groupField");
        group->focusInput();
        QTest::keyClicks(group->inputWidget(), QStringLiteral("Tab"));
        // Left before and after the answer that offers "Tablet": the new name stays either way.
        screensFind<CustomTextField>(&screen, "brandField")->focusInput();
        // The log shows that the suggestions were asked for. Running until idle then lets their
        // answer arrive after the field has been left, the moment at which it must not change the
        // text.
        QTRY_VERIFY(m_env->logText().contains(QStringLiteral("API request to /devices/groups")));
        runUntilIdle();
        QTRY_COMPARE(group->text(), QStringLiteral("Tab"));
        group->focusInput();
        QTest::keyClick(group->inputWidget(), Qt::Key_End);
        // Erasing and retyping the "b" brings the text back to "Tab" but counts as fresh input, so
        // suggestions are offered while the field has the focus.
        QTest::keyClick(group->inputWidget(), Qt::Key_Backspace);
        QTest::keyClicks(group->inputWidget(), QStringLiteral("b"));
        // The field may be left only once "Tablet" is on offer; otherwise this would repeat the
        // earlier case of leaving before the answer.
        QTRY_VERIFY(group->interaction().listValid && group->interaction().rows.contains(QStringLiteral("Tablet")));
        screensFind<CustomTextField>(&screen, "brandField")->focusInput();
        runUntilIdle();
        QCOMPARE(group->text(), QStringLiteral("Tab"));
        // Typed as it reads, the stored group is taken.
        group->focusInput();
        QTest::keyClicks(group->inputWidget(), QStringLiteral("let"));
        QTRY_VERIFY(group->interaction().listValid && group->interaction().rows.contains(QStringLiteral("Tablet")));
        screensFind<CustomTextField>(&screen, "brandField")->focusInput();
        runUntilIdle();
        QCOMPARE(group->text(), QStringLiteral("Tablet"));
    }

    // The same widget is given a local file first and a web address second. The failure must be
    // reported like any other, with the tooltip, and must not keep the next picture from loading.
    void picturesComeOnlyFromTheWeb()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("bild.png"));
        QPixmap pixmap(8, 8);
        pixmap.fill(Qt::red);
        // The file is a real, readable PNG, so the refusal below comes from its file URL and not
        // from broken image data.
        QVERIFY(pixmap.save(path));
        UrlPicture picture(QSize(40, 40), MasterDataIcon::picture, MasterDataIcon::brokenPicture, Qt::red);
        picture.setFailedToolTip(QStringLiteral("Bild nicht gefunden"));
        QSignalSpy settled(&picture, &UrlPicture::settled);
        picture.setUrl(QUrl::fromLocalFile(path).toString());
        QTRY_COMPARE(settled.size(), 1);
        QVERIFY(!picture.hasPicture());
        QCOMPARE(picture.toolTip(), QStringLiteral("Bild nicht gefunden"));
        picture.setUrl(backend().baseUrl() + QStringLiteral("/catalogue-pictures/probe.png"));
        // The count goes from 1 to 2: settled is emitted once for the refused address and once
        // more for the loaded picture.
        QTRY_COMPARE(settled.size(), 2);
        QVERIFY(picture.hasPicture());
    }
};

// The test class with Q_OBJECT is declared in a source file, so its generated moc code has to be
// included here; without it the meta-object would be missing when linking.
MORVANTIS_TEST(MasterDataScreensTest)
#include "master_data_screens_test.moc"
