// The real program against the test backend with the demo shop, in a 1024×768 window with the side bar
// open: however long the till's cart grows, from its first line to 200, the positions column keeps its
// place and width, the catalogue's search box and tiles beside it keep theirs, nothing of the page
// scrolls sideways, and the rows show their prices whole.

#include <QAbstractScrollArea>
#include <QLabel>
#include <QScrollBar>

#include "app_test_support.h"
#include "cash_register_repository/api_cash_register_repository.h"
#include "components/custom_text_field.h"
#include "features/pos/blocs/pos_bloc.h"
#include "features/pos/screens/pos_program.h"
#include "features/pos/screens/pos_screen.h"
#include "features/pos/screens/positions_column.h"
#include "shell/home_screen.h"
#include "shell/home_side_bar.h"
#include "support/escpos_test_printer.h"
#include "support/run_until_idle.h"
#include "support/shown_whole.h"
#include "support/test_main.h"

using namespace home;
using namespace pos;

using namespace Qt::StringLiterals;

class TillCartEndToEndTest : public QObject, DemoTillProgramTest {
    Q_OBJECT

    // Where the page shows `widget`: its place in the window and its size.
    static QRect inWindow(const QWidget *widget)
    {
        return {widget->mapTo(widget->window(), QPoint(0, 0)), widget->size()};
    }

    // What of the page scrolls sideways.
    static QStringList scrollingSideways(const QWidget *page)
    {
        QStringList found;
        for (const QAbstractScrollArea *area : page->findChildren<QAbstractScrollArea *>()) {
            if (area->isVisible() && area->horizontalScrollBar()->maximum() > 0)
                found << u"%1 by %2"_s.arg(area->objectName()).arg(area->horizontalScrollBar()->maximum());
        }
        return found;
    }

    // The tile of the part named `name` in the till's catalogue, or null.
    static QWidget *partTile(Pos *till, const QString &name)
    {
        for (QLabel *label : till->findChildren<QLabel *>(u"partNameLabel"_s)) {
            if (label->text() == name && label->isVisible())
                return label->parentWidget();
        }
        return nullptr;
    }

private Q_SLOTS:
    void init() { QVERIFY(setUpDemoWorkplaceTill()); }
    void cleanup() { tearDownDemoTill(); }

    void theCartGrowsWithoutWideningItsColumn()
    {
        HomeScreen *home = signInToDemo(false, {1024, 768});
        QVERIFY(home);
        QCOMPARE(home->sideBar()->width(), HomeSideBar::extendedWidth);
        QTest::mouseClick(sideBarButton(home, HomeStatus::pos), Qt::LeftButton);
        Pos *till = nullptr;
        QTRY_VERIFY((till = qobject_cast<Pos *>(home->currentPage())) != nullptr);
        QVERIFY(openTillDay(till));
        auto *bloc = till->findChild<PosBloc *>();
        QTRY_VERIFY_WITH_TIMEOUT(bloc->state().cashDrawerSession.has_value(), 10000);
        QTRY_VERIFY(partTile(till, u"Schraubenset"_s));
        QCOMPARE(m_harness->view().size(), QSize(1024, 768));

        QLabel *heading = nullptr;
        for (QLabel *label : till->positionsColumn()->findChildren<QLabel *>()) {
            if (label->text() == u"Positionen"_s)
                heading = label;
        }
        QVERIFY(heading);
        auto *search = till->findChild<CustomTextField *>(u"searchField"_s);
        QVERIFY(search);
        runUntilIdle();
        QVERIFY2(scrollingSideways(till).isEmpty(), qPrintable(scrollingSideways(till).join(u"; "_s)));
        QVERIFY(shownWhole(search));

        // The first line as the cashier adds it, with a tap on its tile: the column takes the width of
        // a line of ordinary amounts (an empty till leaves it to the catalogue). The others, a few of
        // several pieces, straight into the cart.
        QTest::mouseClick(partTile(till, u"Schraubenset"_s), Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_COMPARE_WITH_TIMEOUT(bloc->state().receiptPositions.size(), 1, 10000);
        runUntilIdle();
        QVERIFY2(scrollingSideways(till).isEmpty(), qPrintable(scrollingSideways(till).join(u"; "_s)));
        QVERIFY(shownWhole(search));
        const QRect headingAt = inWindow(heading);
        const QRect searchAt = inWindow(search);
        const QRect tileAt = inWindow(partTile(till, u"Schraubenset"_s));
        for (const int lines : {8, 20, 50, 100, 200}) {
            for (int i = int(bloc->state().receiptPositions.size()); i < lines; ++i) {
                ReceiptPosition position;
                position.quantity = 1 + i % 3;
                position.name = u"Reparatur mit einem längeren Namen %1"_s.arg(i);
                position.unitPrice = 10 + i;
                position.totalPrice = position.quantity * position.unitPrice;
                position.taxRate = 19;
                bloc->add(AddReceiptPosition{position, std::nullopt});
            }
            QTRY_COMPARE_WITH_TIMEOUT(bloc->state().receiptPositions.size(), lines, 10000);
            runUntilIdle();
            const QString at = u" at %1 lines"_s.arg(lines);
            QCOMPARE(m_harness->view().size(), QSize(1024, 768));
            QVERIFY2(inWindow(heading) == headingAt,
                     qPrintable(u"the heading stands at x=%1 (was %2)"_s.arg(inWindow(heading).x()).arg(headingAt.x()) +
                                at));
            QVERIFY2(scrollingSideways(till).isEmpty(), qPrintable(scrollingSideways(till).join(u"; "_s) + at));
            QVERIFY2(shownWhole(search) && inWindow(search) == searchAt, qPrintable(u"the search box is cut"_s + at));
            QVERIFY2(inWindow(partTile(till, u"Schraubenset"_s)) == tileAt, qPrintable(u"the tile moved"_s + at));
            QVERIFY2(shownWhole(till->findChild<QWidget *>(u"payCashButton"_s)), qPrintable(at));
            // The rows in view show their counts and prices as wide as they ask, never squeezed.
            for (QWidget *row : till->findChildren<QWidget *>(u"positionRow"_s)) {
                if (!shownWhole(row))
                    continue;
                for (QWidget *shown : row->findChildren<QWidget *>()) {
                    if (QStringList{u"quantityLabel"_s, u"unitPriceBlock"_s, u"totalPriceBlock"_s}.contains(
                            shown->objectName()))
                        QVERIFY2(shown->width() >= shown->sizeHint().width(),
                                 qPrintable(u"%1 is %2 wide for %3"_s.arg(shown->objectName())
                                                .arg(shown->width())
                                                .arg(shown->sizeHint().width()) +
                                            at));
                }
            }
        }
    }
};

MORVANTIS_TEST(TillCartEndToEndTest)
#include "till_cart_end_to_end_test.moc"
