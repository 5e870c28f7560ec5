// The real program against the test backend with the demo shop: an administrator opens the device
// catalogue from the settings, creates a device with two repair prices, and imports repair errors from
// a CSV file.
//
// With MORVANTIS_SCREENSHOT_DIR set, the lists, the device editor and the import are saved there in
// light and dark mode.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include "app_test_support.h"
#include "components/container_icon_button.h"
#include "components/custom_text_field.h"
#include "components/page_stack.h"
#include "features/csv_import/blocs/csv_import_bloc.h"
#include "features/csv_import/screens/csv_import_screen.h"
#include "features/master_data/blocs/add_device_bloc.h"
#include "features/master_data/blocs/master_data_list_blocs.h"
#include "features/master_data/screens/add_device_screen.h"
#include "features/store/blocs/store_bloc.h"
#include "shell/home_screen.h"
#include "shell/home_side_bar.h"
#include "shell/version_overlay.h"
#include "support/demo_data.h"
#include "support/routes/demo_shop_routes.h"
#include "support/test_main.h"

using namespace csv_import;
using namespace home;
using namespace master_data;
using namespace store;

using namespace Qt::StringLiterals;

// Drives the real windows by clicks and keys, then checks the result in three places: the widgets,
// the state of the screen's bloc and the records or requests of the backend. Each test walks the
// same path: sign in, open a catalogue page through the settings hub, and work in a screen pushed
// onto that page's stack. The program answers asynchronously, so a step that depends on an earlier
// one first polls for its outcome. The harness is shared through a member and is built anew for
// every test and data row, so records created in one run can't be counted in another.
class MasterDataEndToEndTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AppHarness> m_harness;
    DemoSignIn m_demo;

    static void grab(QWidget *widget, const QString &name) { wholeprogram::screenshot(widget, name); }

    // Finds a dialog by its class name, so the caller needs no pointer to it from the code that
    // opened it. Hidden windows are skipped and the first visible match wins. Null means not open
    // yet, which lets callers poll it.
    static QWidget *visibleTopLevel(const char *className)
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && widget->inherits(className))
                return widget;
        }
        return nullptr;
    }

    // The settings list's button of a page, from the home screen.
    static QWidget *openFromSettings(HomeScreen *home, const QString &button, const QString &pageName)
    {
        // Entering through the side bar each time makes the helper work from whichever page is
        // showing; the import test calls it again after the device list.
        for (SideBarButton *entry : home->sideBar()->buttons()) {
            if (entry->entry().page == HomeStatus::settings)
                QTest::mouseClick(entry, Qt::LeftButton);
        }
        // The hub's tile of that title.
        QWidget *tile = nullptr;
        // The labels are searched again on every poll because the hub's tiles may not exist right
        // after the click. The visibility check leaves out a label of the same text on a page that
        // isn't showing. The label only carries the title; its parent is what gets clicked.
        if (!QTest::qWaitFor([&] {
                for (QLabel *label : home->findChildren<QLabel *>(u"tileTitle"_s)) {
                    if (label->text() == button && label->isVisible())
                        tile = label->parentWidget();
                }
                return tile != nullptr;
            }))
            return nullptr;
        QTest::mouseClick(tile, Qt::LeftButton);
        QWidget *page = nullptr;
        // The current page may be null or still the hub while the click is handled, so both the
        // pointer and the object name are tested. On a timeout the caller gets null and must check
        // it.
        if (!QTest::qWaitFor([&] { return (page = home->currentPage()) && page->objectName() == pageName; }))
            return nullptr;
        return page;
    }

    // A new device's editor from the device list's add button, once its price cards are made.
    static AddDeviceScreen *openNewDevice(QWidget *list)
    {
        list->findChild<ContainerIconButton *>(u"addButton"_s)->click();
        PageStack *stack = PageStack::of(list);
        AddDeviceScreen *editor = nullptr;
        // The cast gives null until the editor is on top of the stack. Being on top isn't enough:
        // the cards depend on the repair errors, so a caller that counted or indexed cards before
        // both were ready could read a half-filled editor.
        const bool ready = QTest::qWaitFor([&] {
            editor = qobject_cast<AddDeviceScreen *>(stack->top());
            auto *bloc = editor ? editor->findChild<AddDeviceBloc *>() : nullptr;
            return bloc && bloc->state().errors && editor->cardsComplete();
        });
        return ready ? editor : nullptr;
    }

private Q_SLOTS:
    void init()
    {
        m_harness = std::make_unique<AppHarness>();
        m_demo = seedDemoData(m_harness->backend(), u"Werkstatt!2024"_s);
        completeDemoShops(m_harness->backend());
    }
    void cleanup() { m_harness.reset(); }

    void aDeviceWithTwoPricesIsCreatedAndErrorsAreImported_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void aDeviceWithTwoPricesIsCreatedAndErrorsAreImported()
    {
        QFETCH(bool, dark);
        AppHarness &harness = *m_harness;
        harness.start(QSize(1400, 900));
        if (dark)
            harness.app().store().add(ChangeLightness{true});
        auto *home = harness.signInToHome(m_demo.email, m_demo.password);
        QVERIFY(home);

        QWidget *page = openFromSettings(home, u"Gerätedatenbank"_s, u"devicesScreen"_s);
        QVERIFY(page);
        // The search goes by base class and takes the first bloc found under the page; the cast
        // yields null if that is another one.
        auto *devices = dynamic_cast<DeviceBloc *>(page->findChild<BlocBase *>());
        QVERIFY(devices);
        QTRY_COMPARE(devices->state().status, CatalogListStatus::loaded);
        // Kept for the comparison after saving, so the test doesn't depend on how many devices the
        // demo shop has.
        const auto devicesBefore = devices->state().totalDocumentCount.value_or(0);
        // The query is compared as text, so the order of the parameters counts too: the first page
        // is 25 records from offset 0.
        QCOMPARE(harness.backend().requests("GET", u"/devices"_s).first().query.toString(QUrl::FullyEncoded),
                 u"take=25&skip=0&all=&relations=false"_s);
        grab(&harness.view(), u"master_data_devices"_s);

        PageStack *stack = PageStack::of(page);
        AddDeviceScreen *editor = openNewDevice(page);
        QVERIFY(editor);
        auto *bloc = editor->findChild<AddDeviceBloc *>();
        const int errorCount = int(harness.backend().records(u"errors"_s).size());
        // The editor shows one card for each repair error in the backend, whether or not it has a
        // price.
        QCOMPARE(editor->cardCount(), errorCount);
        editor->findChild<CustomTextField *>(u"groupField"_s)->setText(u"Smartwatch"_s);
        editor->findChild<CustomTextField *>(u"brandField"_s)->setText(u"Apple"_s);
        editor->findChild<CustomTextField *>(u"modelField"_s)->setText(u"Watch Series 9"_s);
        editor->findChild<QAbstractButton *>(u"editPricesButton"_s)->click();
        QTRY_VERIFY(bloc->state().editing && editor->card(1)->b2cInput());
        // Selecting everything first makes the typed text replace the old price instead of adding
        // to it. Return ends the entry, after which "129,9" is shown as "129,90".
        const auto typePrice = [](QLineEdit *input, const QString &text) {
            input->setFocus();
            input->selectAll();
            QTest::keyClicks(input, text);
            QTest::keyClick(input, Qt::Key_Return);
        };
        typePrice(editor->card(1)->b2cInput(), u"129,9"_s);
        typePrice(editor->card(2)->b2cInput(), u"59"_s);
        QTRY_COMPARE(editor->card(1)->b2cInput()->text(), u"129,90"_s);
        editor->findChild<QAbstractButton *>(u"syncPricesButton"_s)->click();
        grab(&harness.view(), u"master_data_device_editor"_s);
        editor->findChild<ContainerIconButton *>(u"saveButton"_s)->click();
        QTRY_COMPARE(bloc->state().status, AddDeviceStatus::saved);
        const QString id = bloc->state().device->deviceId;
        const auto stored = harness.backend().record(u"devices"_s, id);
        QVERIFY(stored);
        // Only the two cards with a typed price are stored, not one entry for each card.
        QCOMPARE((*stored)["error_prices"].size(), size_t(2));
        QCOMPARE((*stored)["error_prices"][0]["price_b2c"].get<double>(), 129.9);
        // Only the b2c price of 59 was typed; the b2b price is filled in by the program. 49.56 is
        // 59 × 0.84, whereas 59 / 1.19 would round to 49.58.
        QCOMPARE((*stored)["error_prices"][1]["price_b2b"].get<double>(), 49.56);

        editor->findChild<QToolButton *>(u"backButton"_s)->click();
        // After a save the back arrow must leave at once; a question about unsaved changes would
        // keep the editor on top and let this time out.
        QTRY_COMPARE(stack->top(), stack->root());
        QTRY_VERIFY(devices->state().totalDocumentCount.value_or(0) == devicesBefore + 1);

        // The folder is deleted with this variable, so it has to live until the import has read
        // the file.
        QTemporaryDir folder;
        const QString path = folder.filePath(u"fehler.csv"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A header and two records; the second has an empty last column, which must not cost it
        // its place among the rows.
        file.write("Index;Bezeichnung;Beschreibung\n21;Displayrahmen verbogen;Rahmen richten\n22;Vibration;\n");
        file.close();

        page = openFromSettings(home, u"Fehlerdatenbank"_s, u"errorsScreen"_s);
        QVERIFY(page);
        auto *importButton = page->findChild<ContainerIconButton *>(u"importButton"_s);
        QVERIFY(importButton && importButton->isVisible());
        importButton->click();
        CsvImportScreen *import = nullptr;
        // The stack taken from the device page is used again here: the settings pages share it.
        QTRY_VERIFY((import = qobject_cast<CsvImportScreen *>(stack->top())));
        auto *csv = import->findChild<CsvImportBloc *>();
        import->findChild<QToolButton *>(u"fileButton"_s)->click();
        QFileDialog *picker = nullptr;
        QTRY_VERIFY((picker = qobject_cast<QFileDialog *>(visibleTopLevel("QFileDialog"))));
        picker->selectFile(path);
        // QFileDialog makes accept() protected, while it is public in QDialog. The call is
        // virtual, so the file dialog's own version still runs.
        static_cast<QDialog *>(picker)->accept();
        QTRY_COMPARE(csv->state().status, CsvImportStatus::loaded);
        // The header line isn't counted as a row.
        QCOMPARE(csv->state().csvRows->size(), 2);
        grab(&harness.view(), u"master_data_error_import"_s);
        import->findChild<ContainerIconButton *>(u"importButton"_s)->click();
        QWidget *confirmation = nullptr;
        QTRY_VERIFY((confirmation = visibleTopLevel("CustomDialog")));
        confirmation->findChild<ContainerIconButton *>(u"confirmButton"_s)->click();
        // The whole import runs behind this status, so it gets ten seconds instead of the usual
        // five.
        QTRY_COMPARE_WITH_TIMEOUT(csv->state().status, CsvImportStatus::success, 10000);
        QCOMPARE(harness.backend().requests("POST", u"/backup"_s).first().queryValue(u"mode"_s), u"upsert"_s);
        // The first CSV column becomes the record's key, so the line starting with 21 is looked up
        // as "21".
        QTRY_VERIFY(harness.backend().record(u"errors"_s, u"21"_s).has_value());
        QCOMPARE(QString::fromStdString((*harness.backend().record(u"errors"_s, u"21"_s))["name"].get<std::string>()),
                 u"Displayrahmen verbogen"_s);
    }

    // Prices typed into the device editor are not dropped by the back arrow: it asks first, "Weiter
    // bearbeiten" keeps them, and only "Verwerfen" leaves without saving.
    void typedPricesAreNotLeftWithoutAsking()
    {
        AppHarness &harness = *m_harness;
        harness.start(QSize(1400, 900));
        auto *home = harness.signInToHome(m_demo.email, m_demo.password);
        QVERIFY(home);
        QWidget *page = openFromSettings(home, u"Gerätedatenbank"_s, u"devicesScreen"_s);
        QVERIFY(page);
        PageStack *stack = PageStack::of(page);
        AddDeviceScreen *editor = openNewDevice(page);
        QVERIFY(editor);
        auto *bloc = editor->findChild<AddDeviceBloc *>();
        // Qt gives keyboard focus only to widgets in the active window, and this test relies on
        // real clicks into the price field.
        QApplication::setActiveWindow(editor->window());
        QTest::mouseClick(editor->findChild<QAbstractButton *>(u"editPricesButton"_s), Qt::LeftButton);
        QTRY_VERIFY(bloc->state().editing && editor->card(1)->b2cInput());
        QLineEdit *price = editor->card(1)->b2cInput();
        QTest::mouseClick(price, Qt::LeftButton);
        QTest::keyClick(price, Qt::Key_A, Qt::ControlModifier);
        // No Return follows, unlike in the test above: a price still being typed must count as a
        // change too.
        QTest::keyClicks(price, u"129,9"_s);

        const auto back = [&] {
            QTest::mouseClick(editor->findChild<QToolButton *>(u"backButton"_s), Qt::LeftButton);
        };
        back();
        QDialog *question = nullptr;
        QTRY_VERIFY((question = qobject_cast<QDialog *>(wholeprogram::openFrame(u"discardChangesDialog"_s))));
        grab(question, u"master_data_discard_prices"_s);
        QTest::mouseClick(question->findChild<QAbstractButton *>(u"keepEditingButton"_s), Qt::LeftButton);
        // The next click on the back arrow needs the modal question gone.
        QTRY_VERIFY(!wholeprogram::openFrame(u"discardChangesDialog"_s));
        QCOMPARE(stack->top(), editor);
        // Only the beginning is compared, since leaving the field may complete the text to
        // "129,90". The field is fetched again rather than reusing the earlier pointer.
        QVERIFY(editor->card(1)->b2cInput()->text().startsWith(u"129,9"_s));

        back();
        QTRY_VERIFY((question = qobject_cast<QDialog *>(wholeprogram::openFrame(u"discardChangesDialog"_s))));
        QTest::mouseClick(question->findChild<QAbstractButton *>(u"discardChangesButton"_s), Qt::LeftButton);
        QTRY_COMPARE(stack->top(), stack->root());
        // The stack being back at its root doesn't show whether something was saved on the way;
        // the missing POST does.
        QCOMPARE(harness.backend().requests("POST", u"/devices"_s).size(), 0);
    }
};

MORVANTIS_TEST(MasterDataEndToEndTest)
#include "master_data_end_to_end_test.moc"
