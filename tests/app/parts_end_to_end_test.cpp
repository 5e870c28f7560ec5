// The real program against the test backend with the demo shop: a supplier delivery takes in a new
// and an existing product, its labels go to the print preview, the new product's details list its
// pieces, and a delivery note opens with its scan.
//
// With MORVANTIS_SCREENSHOT_DIR set, the list, goods-in, the dialog and both detail views are saved.

#include <QDesktopServices>
#include <QScrollArea>
#include <QScrollBar>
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
#include "support/routes/demo_shop_routes.h"
#include "support/test_main.h"

using namespace home;
using namespace parts;

using namespace Qt::StringLiterals;

class PartsEndToEndTest : public QObject, DemoProgramTest {
    Q_OBJECT

    QList<QUrl> m_opened;

    void grab(const QString &name) { wholeprogram::screenshotInBothShades(harness().view().window(), name); }

    template <typename T> static T *topLevelChild() { return wholeprogram::openDialogBody<T>(); }

    // Opens the position dialog and hands its form to `fill`, which submits it.
    void addPosition(AddPartScreen *screen, const std::function<void(ProductDialogBody *)> &fill,
                     const QString &grabName = {})
    {
        screen->openPosition(std::nullopt);
        ProductDialogBody *body = nullptr;
        QTRY_VERIFY((body = topLevelChild<ProductDialogBody>()));
        fill(body);
        if (!grabName.isEmpty())
            wholeprogram::screenshotInBothShades(body->window(), grabName);
        const bool submitted = body->submit();
        if (!submitted)
            for (CustomTextField *field : body->findChildren<CustomTextField *>())
                if (!field->errorText().isEmpty())
                    qWarning() << field->objectName() << field->errorText();
        QVERIFY(submitted);
        QTRY_VERIFY(!topLevelChild<ProductDialogBody>());
    }

public Q_SLOTS:
    // Stands in for the desktop: files the program opens are only recorded.
    void openUrl(const QUrl &url) { m_opened << url; }

private Q_SLOTS:
    void init()
    {
        setUpDemo();
        m_opened.clear();
        QDesktopServices::setUrlHandler(u"file"_s, this, "openUrl");
    }
    void cleanup()
    {
        QDesktopServices::unsetUrlHandler(u"file"_s);
        tearDownDemo();
    }

    void aDeliveryOfANewAndAnExistingProduct()
    {
        HomeScreen *home = signInToDemo();
        QVERIFY(home);

        harness().morvantis()->homeSession()->home()->add(HomeChangeMenu{.status = HomeStatus::inventory});
        PartsScreen *parts = nullptr;
        QTRY_VERIFY((parts = qobject_cast<PartsScreen *>(home->currentPage())));
        QTRY_VERIFY(parts->recordCount() > 0);
        QTRY_VERIFY(!parts->listState().loading);
        const BackendRequest first = harness().backend().requests("GET", u"/parts"_s).first();
        QCOMPARE(first.query.toString(QUrl::FullyEncoded), u"take=25&skip=0&all=&hide_empty=false"_s);
        grab(u"parts_list"_s);

        // Goods-in of a delivery: a new product typed in and an existing one chosen.
        parts->addElement(std::nullopt);
        AddPartScreen *goodsIn = nullptr;
        QTRY_VERIFY((goodsIn = harness().view().findChild<AddPartScreen *>()));
        goodsIn->findChild<CustomTextField *>(u"supplierField"_s)->setText(u"Ersatzteil Nord GmbH"_s);
        goodsIn->findChild<CustomTextField *>(u"deliveryNoteNumberField"_s)->setText(u"LS-2025-0601"_s);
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
        const Json stored = *harness().backend().record(u"parts"_s, u"DIS-APP-IPHONE13-PRE-SCHW"_s);
        const Part existing = Part::fromEntity(PartEntity::fromJson(stored));
        addPosition(goodsIn, [existing](ProductDialogBody *body) {
            body->chooseProduct(existing);
            body->findChild<CustomTextField *>(u"countField"_s)->setText(u"1"_s);
        });
        QCOMPARE(goodsIn->positionsTable()->rowCount(), 2);
        QCOMPARE(goodsIn->positionsTable()->item(0, 0)->text(), u"LAD-ORI"_s);
        grab(u"goods_in"_s);
        wholeprogram::PrintPreviewWatch preview;
        goodsIn->save();
        QTRY_COMPARE(harness().backend().requests("POST", u"/part-delivery-notes"_s).size(), 1);
        const Json body = harness().backend().requests("POST", u"/part-delivery-notes"_s).first().json();
        QCOMPARE(body["positions"].size(), size_t(2));
        QVERIFY(body["positions"][1]["part"]["part_number"] == Json("DIS-APP-IPHONE13-PRE-SCHW"));
        QVERIFY(body["deliveryNote"]["part_delivery_note_number"] == Json("LS-2025-0601"));
        // The labels of the delivery's pieces go to the print preview once they came, never to a viewer.
        QTRY_COMPARE(harness().backend().requests("POST", u"/individual-parts/part-labels-pdf"_s).size(), 1);
        QTRY_COMPARE(preview.shown, 1);
        QVERIFY(m_opened.isEmpty());

        // Back on the list, the new product is there; its details list its two pieces.
        Q_EMIT goodsIn->leaveRequested();
        QTRY_VERIFY(!harness().view().findChild<AddPartScreen *>());
        parts->queryData(u"Ladebuchse"_s, true);
        QTRY_COMPARE(parts->recordCount(), 1);
        QTRY_VERIFY(!parts->listState().loading);
        parts->addElement(0);
        PartDetailsScreen *details = nullptr;
        QTRY_VERIFY((details = harness().view().findChild<PartDetailsScreen *>()));
        QTRY_COMPARE(details->piecesTable()->rowCount(), 2);
        QCOMPARE(harness().backend().requests("GET", u"/individual-parts"_s).last().queryValue(u"used"_s), u"false"_s);
        grab(u"part_details"_s);

        // The product editor over the details: the stored product's data, then closed unchanged.
        details->editProduct();
        ProductDialogBody *editor = nullptr;
        QTRY_VERIFY((editor = topLevelChild<ProductDialogBody>()));
        QCOMPARE(editor->findChild<CustomTextField *>(u"numberField"_s)->text(), u"LAD-ORI"_s);
        wholeprogram::screenshotInBothShades(editor->window(), u"product_editor_dialog"_s);
        if (!qEnvironmentVariable("MORVANTIS_SCREENSHOT_DIR").isEmpty()) {
            QScrollArea *scroll = editor->findChild<QScrollArea *>();
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            wholeprogram::screenshot(editor->window(), u"product_editor_dialog_lower"_s);
        }
        Q_EMIT editor->closeRequested();
        QTRY_VERIFY(!topLevelChild<ProductDialogBody>());

        // The delivery note of a piece: the delivery view, with the scan to download.
        Q_EMIT details->leaveRequested();
        QTRY_VERIFY(!harness().view().findChild<PartDetailsScreen *>());
        DeliveryNoteRouteRequest request;
        request.deliveryNoteNumber = u"LS-2025-0412"_s;
        QCoro::connect(entryPoints().routeToDeliveryNote(parts, request), parts, [] {});
        QTRY_VERIFY((details = harness().view().findChild<PartDetailsScreen *>()));
        QTRY_COMPARE(details->piecesTable()->rowCount(), 5);
        ContainerIconButton *download = nullptr;
        QTRY_VERIFY((download = details->findChild<ContainerIconButton *>(u"downloadNoteButton"_s)));
        grab(u"delivery_note_details"_s);
        // The tiles are drawn anew when the theme changes: find the button again.
        QTRY_VERIFY((download = details->findChild<ContainerIconButton *>(u"downloadNoteButton"_s)));
        QTest::mouseClick(download, Qt::LeftButton);
        QTRY_COMPARE(m_opened.size(), 1);
        QVERIFY(m_opened.last().toLocalFile().endsWith(u"Lieferschein_LS-2025-0412.pdf"_s));
        Q_EMIT details->leaveRequested();
        QTRY_VERIFY(!harness().view().findChild<PartDetailsScreen *>());

        // A scanned piece label ("pt-" and its short id) opens the delivery note the piece came with.
        harness().morvantis()->homeSession()->home()->add(HomeChangeMenu{.status = HomeStatus::dashboard});
        QTRY_VERIFY(!qobject_cast<PartsScreen *>(home->currentPage()));
        harness().morvantis()->homeSession()->home()->add(HomeOpenJob{.scannedCode = u"pt-AKK00001"_s});
        QTRY_VERIFY((details = harness().view().findChild<PartDetailsScreen *>()));
        QTRY_COMPARE(details->piecesTable()->rowCount(), 2);
        QCOMPARE(
            harness().backend().requests("GET", u"/individual-parts"_s).last().queryValue(u"delivery_note_number"_s),
            u"LS-2025-0520"_s);
    }
};

MORVANTIS_TEST(PartsEndToEndTest)
#include "parts_end_to_end_test.moc"
