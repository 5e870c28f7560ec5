// The real program against the test backend with the demo shop: a supplier delivery takes in a new
// and an existing product, its labels go to the print preview, the new product's details list its
// pieces, and a delivery note opens with its scan.
//
// With MORVANTIS_SCREENSHOT_DIR set, the list, goods-in, the dialog and both detail views are saved.

#include <QAbstractButton>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include "app/morvantis.h"
#include "app_test_support.h"
#include "components/container_icon_button.h"
#include "components/custom_text_field.h"
#include "features/parts/blocs/part_bloc.h"
#include "features/parts/dialogs/product_dialog.h"
#include "features/parts/screens/add_part_screen.h"
#include "features/parts/screens/part_details_screen.h"
#include "features/parts/screens/parts_screen.h"
#include "navigation/entry_points.h"
#include "navigation/home/home_bloc.h"
#include "part_repository/entities/part_entity.h"
#include "shell/home_screen.h"
#include "shell/version_overlay.h"
#include "support/demo_data.h"
#include "support/opened_urls.h"
#include "support/routes/demo_shop_routes.h"
#include "support/shown_whole.h"
#include "support/test_main.h"
#include "support/wheel_turn.h"

using namespace home;
using namespace parts;

using namespace Qt::StringLiterals;

// Walks the parts pages of the running program and compares what the widgets show with the
// requests and records of the test backend. The first test follows one delivery from goods-in to
// its details and then opens two seeded delivery notes, so its steps build on each other and
// cannot be reordered. The second opens either product dialog on a small screen and works it with
// real clicks, wheel turns and keys. Files the program opens are caught in m_opened, and
// DemoProgramTest supplies the harness and the sign-in. QObject has to stay the first base, as moc
// requires.
class PartsEndToEndTest : public QObject, DemoProgramTest {
    Q_OBJECT

    OpenedUrls m_opened;

    // Taking both shades changes the theme, and some widgets are rebuilt by that, so look a child
    // widget up again after a grab instead of using an older pointer.
    void grab(const QString &name) { wholeprogram::screenshotInBothShades(harness().view().window(), name); }

    // Gives the body of the open dialog or null, so the same call can be polled for a dialog to
    // appear and for it to be gone.
    template <typename T> static T *topLevelChild() { return wholeprogram::openDialogBody<T>(); }

    // Opens the position dialog and hands its form to `fill`, which submits it.
    void addPosition(AddPartScreen *screen, const std::function<void(ProductDialogBody *)> &fill,
                     const QString &grabName = {})
    {
        screen->openPosition(std::nullopt);
        ProductDialogBody *body = nullptr;
        QTRY_VERIFY((body = topLevelChild<ProductDialogBody>()));
        // `fill` sets the fields; submit() is called below, after the picture, so that the picture
        // shows the filled form.
        fill(body);
        if (!grabName.isEmpty())
            wholeprogram::screenshotInBothShades(body->window(), grabName);
        // The result is kept instead of checked at once: QVERIFY leaves the function on failure,
        // and the loop must first log which fields refused their input and why.
        const bool submitted = body->submit();
        if (!submitted)
            for (CustomTextField *field : body->findChildren<CustomTextField *>())
                if (!field->errorText().isEmpty())
                    qWarning() << field->objectName() << field->errorText();
        QVERIFY(submitted);
        // Waiting for the dialog to go keeps the next call from finding this body instead of its
        // own.
        QTRY_VERIFY(!topLevelChild<ProductDialogBody>());
    }

private Q_SLOTS:
    void init()
    {
        setUpDemo();
        // The same test object serves all test functions, so addresses caught by an earlier one
        // have to be dropped.
        m_opened.urls.clear();
        // From here on QDesktopServices passes file addresses to the "open" slot of m_opened
        // instead of starting a viewer, and the test can check them.
        QDesktopServices::setUrlHandler(u"file"_s, &m_opened, "open");
    }
    void cleanup()
    {
        // The handler is registered for the whole process and points at a member of this object,
        // so it must not stay behind.
        QDesktopServices::unsetUrlHandler(u"file"_s);
        tearDownDemo();
    }

    void aDeliveryOfANewAndAnExistingProduct()
    {
        HomeScreen *home = signInToDemo();
        QVERIFY(home);

        harness().morvantis()->homeSession()->home()->add(HomeChangeMenu{.status = HomeStatus::inventory});
        PartsScreen *parts = nullptr;
        // The cast gives null until the parts page has become the current one, which makes it
        // usable as the wait condition.
        QTRY_VERIFY((parts = qobject_cast<PartsScreen *>(home->currentPage())));
        QTRY_VERIFY(parts->recordCount() > 0);
        QTRY_VERIFY(!parts->listState().loading);
        const BackendRequest first = harness().backend().requests("GET", u"/parts"_s).first();
        // Compares the encoded query as a whole, so the order of the parameters counts too: 25
        // records from the start, no search text, and empty products not hidden.
        QCOMPARE(first.query.toString(QUrl::FullyEncoded), u"take=25&skip=0&all=&hide_empty=false"_s);
        grab(u"parts_list"_s);

        // Goods-in of a delivery: a new product typed in and an existing one chosen.
        parts->addElement(std::nullopt);
        AddPartScreen *goodsIn = nullptr;
        QTRY_VERIFY((goodsIn = harness().view().findChild<AddPartScreen *>()));
        goodsIn->findChild<CustomTextField *>(u"supplierField"_s)->setText(u"Ersatzteil Nord GmbH"_s);
        goodsIn->findChild<CustomTextField *>(u"deliveryNoteNumberField"_s)->setText(u"LS-2025-0601"_s);
        // The new product is typed in without a number, to see which one the program gives it.
        // Prices use the German decimal comma.
        addPosition(
            goodsIn,
            [](ProductDialogBody *body) {
                body->findChild<CustomTextField *>(u"nameField"_s)->setText(u"Ladebuchse"_s);
                body->findChild<CustomTextField *>(u"qualityField"_s)->setText(u"Original"_s);
                body->findChild<CustomTextField *>(u"countField"_s)->setText(u"2"_s);
                body->findChild<CustomTextField *>(u"purchasePriceField"_s)->setText(u"7,50"_s);
                body->findChild<CustomTextField *>(u"b2cPriceField"_s)->setText(u"39,90"_s);
            },
            u"product_position_dialog"_s);
        // Builds the product from the backend's own record, so the position refers to the stored
        // part number. This relies on the demo data holding that part.
        const Json stored = *harness().backend().record(u"parts"_s, u"DIS-APP-IPHONE13-PRE-SCHW"_s);
        const Part existing = Part::fromEntity(PartEntity::fromJson(stored));
        addPosition(goodsIn, [existing](ProductDialogBody *body) {
            body->chooseProduct(existing);
            body->findChild<CustomTextField *>(u"countField"_s)->setText(u"1"_s);
        });
        QCOMPARE(goodsIn->positionsTable()->rowCount(), 2);
        // Rows keep the order in which they were added, so row 0 is the new product. Its number
        // matches the first three letters of name and quality in capitals: "Ladebuchse" and
        // "Original" give "LAD-ORI".
        QCOMPARE(goodsIn->positionsTable()->item(0, 0)->text(), u"LAD-ORI"_s);
        grab(u"goods_in"_s);
        // Has to exist before save(), so that it is already watching when the preview comes up.
        wholeprogram::PrintPreviewWatch preview;
        goodsIn->save();
        QTRY_COMPARE(harness().backend().requests("POST", u"/part-delivery-notes"_s).size(), 1);
        const Json body = harness().backend().requests("POST", u"/part-delivery-notes"_s).first().json();
        QCOMPARE(body["positions"].size(), size_t(2));
        // Position 1 is the chosen product: it must be sent with its existing number, not as a new
        // part.
        QVERIFY(body["positions"][1]["part"]["part_number"] == Json("DIS-APP-IPHONE13-PRE-SCHW"));
        QVERIFY(body["deliveryNote"]["part_delivery_note_number"] == Json("LS-2025-0601"));
        // The labels of the delivery's pieces go to the print preview once they came, never to a viewer.
        QTRY_COMPARE(harness().backend().requests("POST", u"/individual-parts/part-labels-pdf"_s).size(), 1);
        QTRY_COMPARE(preview.shown, 1);
        QVERIFY(m_opened.urls.isEmpty());

        // Back on the list, the new product is there; its details list its two pieces.
        Q_EMIT goodsIn->leaveRequested();
        QTRY_VERIFY(!harness().view().findChild<AddPartScreen *>());
        parts->queryData(u"Ladebuchse"_s, true);
        // Narrowed to one record, row 0 below can only be the new product.
        QTRY_COMPARE(parts->recordCount(), 1);
        QTRY_VERIFY(!parts->listState().loading);
        // With a row the call opens that product's details; with nullopt, as above, it opens
        // goods-in.
        parts->addElement(0);
        PartDetailsScreen *details = nullptr;
        QTRY_VERIFY((details = harness().view().findChild<PartDetailsScreen *>()));
        // Two pieces, because the position was entered with a count of 2.
        QTRY_COMPARE(details->piecesTable()->rowCount(), 2);
        QCOMPARE(harness().backend().requests("GET", u"/individual-parts"_s).last().queryValue(u"used"_s), u"false"_s);
        grab(u"part_details"_s);

        // The product editor over the details: the stored product's data, then closed unchanged.
        details->editProduct();
        ProductDialogBody *editor = nullptr;
        QTRY_VERIFY((editor = topLevelChild<ProductDialogBody>()));
        QCOMPARE(editor->findChild<CustomTextField *>(u"numberField"_s)->text(), u"LAD-ORI"_s);
        wholeprogram::screenshotInBothShades(editor->window(), u"product_editor_dialog"_s);
        // The form is longer than its scroll area, so its lower end gets a picture of its own; a
        // run without pictures skips the scrolling.
        if (!qEnvironmentVariable("MORVANTIS_SCREENSHOT_DIR").isEmpty()) {
            QScrollArea *scroll = editor->window()->findChild<QScrollArea *>(u"dialogBodyScrollArea"_s);
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            wholeprogram::screenshot(editor->window(), u"product_editor_dialog_lower"_s);
        }
        // Closes by signal without submitting, so the product stays as stored.
        Q_EMIT editor->closeRequested();
        QTRY_VERIFY(!topLevelChild<ProductDialogBody>());

        // The delivery note of a piece: the delivery view, with the scan to download.
        Q_EMIT details->leaveRequested();
        QTRY_VERIFY(!harness().view().findChild<PartDetailsScreen *>());
        DeliveryNoteRouteRequest request;
        request.deliveryNoteNumber = u"LS-2025-0412"_s;
        // The route is a coroutine, and `parts` is the context of its continuation. The result is
        // not needed, as the wait below looks for the opened screen itself.
        QCoro::connect(entryPoints().routeToDeliveryNote(parts, request), parts, [] {});
        QTRY_VERIFY((details = harness().view().findChild<PartDetailsScreen *>()));
        QTRY_COMPARE(details->piecesTable()->rowCount(), 5);
        ContainerIconButton *download = nullptr;
        QTRY_VERIFY((download = details->findChild<ContainerIconButton *>(u"downloadNoteButton"_s)));
        grab(u"delivery_note_details"_s);
        // The tiles are drawn anew when the theme changes: find the button again.
        QTRY_VERIFY((download = details->findChild<ContainerIconButton *>(u"downloadNoteButton"_s)));
        QTest::mouseClick(download, Qt::LeftButton);
        // This is the first file opened in the test, since the labels went to the preview. Only
        // the end of the path is compared, because the folder is not fixed here.
        QTRY_COMPARE(m_opened.urls.size(), 1);
        QVERIFY(m_opened.urls.last().toLocalFile().endsWith(u"Lieferschein_LS-2025-0412.pdf"_s));
        Q_EMIT details->leaveRequested();
        QTRY_VERIFY(!harness().view().findChild<PartDetailsScreen *>());

        // A scanned piece label ("pt-" and its short id) opens the delivery note the piece came with.
        harness().morvantis()->homeSession()->home()->add(HomeChangeMenu{.status = HomeStatus::dashboard});
        QTRY_VERIFY(!qobject_cast<PartsScreen *>(home->currentPage()));
        harness().morvantis()->homeSession()->home()->add(HomeOpenJob{.scannedCode = u"pt-AKK00001"_s});
        QTRY_VERIFY((details = harness().view().findChild<PartDetailsScreen *>()));
        QTRY_COMPARE(details->piecesTable()->rowCount(), 2);
        // The test hands over only the piece's code, so the delivery note number in this last
        // request shows that the program found the note through the piece.
        QCOMPARE(
            harness().backend().requests("GET", u"/individual-parts"_s).last().queryValue(u"delivery_note_number"_s),
            u"LS-2025-0520"_s);
    }

    // Both product dialogs are taller than a 1280×720 screen: the shared dialog frame keeps the title at
    // the top and the button at the bottom on the screen and scrolls the fields between them, with the
    // wheel; the button then does its work.
    void theProductDialogsKeepTheirTitleAndButtonOnScreen_data()
    {
        QTest::addColumn<bool>("editor");
        QTest::newRow("Produkt hinzufügen") << false;
        QTest::newRow("Produkt bearbeiten") << true;
    }
    void theProductDialogsKeepTheirTitleAndButtonOnScreen()
    {
        QFETCH(bool, editor);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // The later checks depend on this screen size, so a platform with another one fails here
        // with a clear message instead of in the geometry below.
        QCOMPARE(screen.size(), QSize(1280, 720));
        HomeScreen *home = signInToDemo(false, screen.size());
        QVERIFY(home);
        QTest::mouseClick(sideBarButton(home, HomeStatus::inventory), Qt::LeftButton);
        PartsScreen *parts = nullptr;
        QTRY_VERIFY((parts = qobject_cast<PartsScreen *>(home->currentPage())) && parts->recordCount() > 0);
        QTRY_VERIFY(!parts->listState().loading);

        // Only the pointer of the branch taken is set; the checks at the end choose by `editor` in
        // the same way.
        AddPartScreen *goodsIn = nullptr;
        PartDetailsScreen *details = nullptr;
        QString number;
        if (editor) {
            auto *table = parts->findChild<QTableView *>(u"recordsTable"_s);
            // Read before the edit, as the key for finding the record in the backend afterwards.
            // The test changes only the name, so the number still fits.
            number = table->model()->index(0, 1).data().toString();
            // visualRect() is in viewport coordinates, so the click goes to the viewport and not
            // to the table around it.
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                              table->visualRect(table->model()->index(0, 1)).center());
            QTRY_VERIFY((details = harness().view().findChild<PartDetailsScreen *>()) && details->isVisible());
            QAbstractButton *edit = nullptr;
            QTRY_VERIFY((edit = details->findChild<QAbstractButton *>(u"editPartButton"_s)) && edit->isVisible());
            QTest::mouseClick(edit, Qt::LeftButton);
        } else {
            QTest::mouseClick(parts->findChild<QWidget *>(u"newProductsButton"_s), Qt::LeftButton);
            QTRY_VERIFY((goodsIn = harness().view().findChild<AddPartScreen *>()) && goodsIn->isVisible());
            QTest::mouseClick(goodsIn->findChild<QWidget *>(u"addPositionButton"_s), Qt::LeftButton);
        }
        ProductDialogBody *body = nullptr;
        QTRY_VERIFY((body = topLevelChild<ProductDialogBody>()));
        QWidget *frame = body->window();
        // frameGeometry() includes the window's border and title bar, so the whole window has to
        // fit, not just its contents.
        QTRY_VERIFY(frame->isVisible() && screen.contains(frame->frameGeometry()));

        const auto onScreen = [screen](const QWidget *widget) {
            return shownWholeOn(widget, screen);
        };
        auto *title = body->findChild<QLabel *>(u"dialogTitleLabel"_s);
        QCOMPARE(title->text(), editor ? u"Produkt bearbeiten"_s : u"Produkt hinzufügen"_s);
        auto *button = body->findChild<QAbstractButton *>(editor ? u"saveButton"_s : u"addButton"_s);
        QCOMPARE(button->text(), editor ? u"Produkt speichern"_s : u"Hinzufügen"_s);
        QTRY_VERIFY(onScreen(title) && onScreen(button));
        QScrollArea *fields = nullptr;
        QTRY_VERIFY((fields = frame->findChild<QScrollArea *>(u"dialogBodyScrollArea"_s)));
        // The title above the scrolled fields, the button below them.
        QVERIFY(title->mapToGlobal(QPoint(0, title->height())).y() <= fields->mapToGlobal(QPoint(0, 0)).y());
        // Both points are global, so widgets with different parents can be compared: the button's
        // top edge must not lie above the fields' bottom edge.
        QVERIFY(button->mapToGlobal(QPoint(0, 0)).y() >= fields->mapToGlobal(QPoint(0, fields->height())).y());
        QScrollBar *bar = fields->verticalScrollBar();
        // A maximum of 0 would mean that everything fits and the wheel has nothing to do, and the
        // scrolling below would prove nothing.
        QVERIFY2(bar->maximum() > 0, "the fields are taller than the screen");

        // The wheel over the fields scrolls them to the switches at the end; title and button stay.
        const QPoint titleAt = title->mapToGlobal(QPoint(0, 0));
        const QPoint buttonAt = button->mapToGlobal(QPoint(0, 0));
        auto *serial = body->findChild<QWidget *>(u"serialSwitch"_s);
        // The switch has to start out of view; only then does seeing it after the scrolling show
        // that the wheel brought it there.
        QVERIFY(!onScreen(serial));
        // The limit of 40 turns ends the loop when the wheel does not move the fields far enough;
        // the comparison after it then fails instead of the test hanging.
        for (int turn = 0; turn < 40 && bar->value() < bar->maximum(); ++turn)
            QVERIFY(turnWheelOver(fields->viewport(), -1));
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(onScreen(serial));
        QCOMPARE(title->mapToGlobal(QPoint(0, 0)), titleAt);
        QCOMPARE(button->mapToGlobal(QPoint(0, 0)), buttonAt);
        QVERIFY(onScreen(title) && onScreen(button));
        wholeprogram::screenshot(frame, editor ? u"product_editor_scrolled"_s : u"product_position_scrolled"_s);

        // Back at the top, a name typed; the button at its place hands the product over.
        for (int turn = 0; turn < 40 && bar->value() > 0; ++turn)
            turnWheelOver(fields->viewport(), 1);
        auto *name = body->findChild<CustomTextField *>(u"nameField"_s);
        // Selects what is already there, so the typing replaces the stored name in the editor
        // instead of adding to it.
        QTest::keyClick(name->inputWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(name->inputWidget(), u"Rahmen Schwarz"_s);
        if (!editor) {
            auto *count = body->findChild<CustomTextField *>(u"countField"_s);
            QTest::keyClicks(count->inputWidget(), u"3"_s);
        }
        // A real click at the button's place, unlike the direct submit() of addPosition(), so a
        // covered or unreachable button would show up here.
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(!topLevelChild<ProductDialogBody>());
        if (editor) {
            // The dialog may close before the backend has the change, so the record is polled for
            // up to ten seconds. has_value() comes first because the record is dereferenced after
            // it.
            QTRY_VERIFY_WITH_TIMEOUT(harness().backend().record(u"parts"_s, number).has_value() &&
                                         harness().backend().record(u"parts"_s, number)->value("name", std::string()) ==
                                             "Rahmen Schwarz",
                                     10000);
        } else {
            // Here the product goes into the goods-in table, not to the backend: column 1 holds
            // the name and column 3 the count.
            QTRY_COMPARE(goodsIn->positionsTable()->rowCount(), 1);
            QCOMPARE(goodsIn->positionsTable()->item(0, 1)->text(), u"Rahmen Schwarz"_s);
            QCOMPARE(goodsIn->positionsTable()->item(0, 3)->text(), u"3"_s);
        }
    }
};

MORVANTIS_TEST(PartsEndToEndTest)
#include "parts_end_to_end_test.moc"
