// The real program against the test backend with the demo shop: every side-bar page fits windows of
// 1280×720, 1024×768 (a common till touch screen) and 800×600 without widening them, the till with the
// side bar open and its columns sharing the width; on the smallest the till's sum and payment buttons
// stay on screen and take their clicks, and the catalogue, brought in sideways, shows its tiles'
// prices; no page grows the window past its 1280×720 screen; leaving a page gives its minimum size
// back; the till's notices and the banner of a held charge leave its sum, payment buttons and keypad
// whole and where they stand; and the till's opening count sits inside the till page, so the side bar
// stays usable.
//
// With MORVANTIS_SCREENSHOT_DIR set, the till and its opening count are saved there in light and dark.

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMap>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>

#include "app_test_support.h"
#include "cash_register_repository/api_cash_register_repository.h"
#include "cash_register_repository/device_keys.h"
#include "components/cell_link_button.h"
#include "components/container_icon_button.h"
#include "components/display_elements.h"
#include "components/hover_price_box.h"
#include "components/page_overlay.h"
#include "core/storage/in_memory_key_store.h"
#include "features/calendar/screens/calendar_event_widget.h"
#include "features/calendar/screens/calendar_view.h"
#include "features/pos/blocs/pos_bloc.h"
#include "features/pos/screens/pos_program.h"
#include "features/pos/screens/pos_screen.h"
#include "features/scheduled_work/screens/scheduled_work_time_grid.h"
#include "features/store/blocs/store_bloc.h"
#include "shell/home_side_bar.h"
#include "support/await.h"
#include "support/demo_data.h"
#include "support/escpos_test_printer.h"
#include "support/routes/demo_shop_routes.h"
#include "support/routes/till_routes.h"
#include "support/run_until_idle.h"
#include "support/shown_whole.h"
#include "support/test_main.h"
#include "support/wheel_turn.h"
#include "support/zvt_test_terminal.h"

using namespace home;
using namespace pos;

using namespace Qt::StringLiterals;

class WindowFitEndToEndTest : public QObject, DemoTillProgramTest {
    Q_OBJECT

    void grab(QWidget *widget, const QString &name)
    {
        const QString folder = qEnvironmentVariable("MORVANTIS_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        widget->grab().save(folder + u'/' + name + (Theme::instance().isDark() ? u"_dark"_s : u"_light"_s) + u".png"_s);
    }

    // The window's minimum once every pending layout ran.
    QSize windowMinimum()
    {
        QWidget &view = m_harness->view();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (view.layout())
            view.layout()->activate();
        return view.minimumSize().expandedTo(view.minimumSizeHint());
    }

    static PageOverlay *openingCount(QWidget *page)
    {
        for (PageOverlay *overlay : page->findChildren<PageOverlay *>()) {
            if (overlay->isVisible() && overlay->findChild<QWidget *>(u"cashDrawerOpeningDialog"_s))
                return overlay;
        }
        return nullptr;
    }

    Pos *openTill(HomeScreen *home)
    {
        QTest::mouseClick(sideBarButton(home, HomeStatus::pos), Qt::LeftButton);
        Pos *till = nullptr;
        if (!QTest::qWaitFor([&] { return (till = qobject_cast<Pos *>(home->currentPage())) != nullptr; }))
            return nullptr;
        return till;
    }

    static QString describe(const QWidget *widget)
    {
        QString text;
        if (const auto *label = qobject_cast<const QLabel *>(widget))
            text = label->text();
        else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            text = button->text();
        return u"%1 %2%3"_s.arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(),
                                text.isEmpty() ? QString() : u" \"%1\""_s.arg(text.left(40)));
    }

    // What of `page` does not fit where it stands: a scroll area that has to scroll sideways (a strip
    // of header buttons, search fields or figures, made to scroll where the page is narrow, only when
    // `stripsScroll` is false), and a widget that reaches out of its parent (but for a scroll area's
    // content, which may be larger).
    static QStringList overflowing(QWidget *page, bool stripsScroll = false)
    {
        QStringList found;
        const QStringList strips{u"headerButtonsScrollArea"_s, u"searchScroll"_s, u"statisticRow"_s};
        for (const QAbstractScrollArea *area : page->findChildren<QAbstractScrollArea *>()) {
            if (stripsScroll && strips.contains(area->objectName()))
                continue;
            if (area->isVisible() && area->horizontalScrollBar()->maximum() > 0)
                found << u"%1 scrolls sideways by %2"_s.arg(describe(area)).arg(area->horizontalScrollBar()->maximum());
        }
        for (const QWidget *widget : page->findChildren<QWidget *>()) {
            const QWidget *parent = widget->parentWidget();
            if (!widget->isVisible() || widget->isWindow() || !parent)
                continue;
            const auto *area = qobject_cast<const QAbstractScrollArea *>(parent->parentWidget());
            if (area && area->viewport() == parent)
                continue;
            if (!parent->rect().contains(widget->geometry()))
                found << u"%1 at %2,%3 %4×%5 leaves %6 of %7×%8"_s.arg(describe(widget))
                             .arg(widget->x())
                             .arg(widget->y())
                             .arg(widget->width())
                             .arg(widget->height())
                             .arg(describe(parent))
                             .arg(parent->width())
                             .arg(parent->height());
        }
        return found;
    }

    // What of the till column's buttons is cut: each must be as wide and as tall as its label needs
    // (wrapped where the column is narrow) and, unless the column may scroll them out of view, shown
    // whole. Empty when every label shows whole.
    static QString cutTillButtons(Pos *till, bool mayScroll = false)
    {
        QStringList cut;
        for (const QString &name : {u"openDrawerButton"_s, u"dailyClosingButton"_s, u"terminalClosingButton"_s,
                                    u"receiptExportButton"_s, u"dataExportButton"_s}) {
            auto *button = till->findChild<ContainerIconButton *>(name);
            if (!button || !button->isVisible() || (!mayScroll && !shownWhole(button))) {
                cut << name + u" not shown whole"_s;
                continue;
            }
            const int width = button->minimumSizeHint().width();
            const int height =
                button->hasHeightForWidth() ? button->heightForWidth(button->width()) : button->sizeHint().height();
            if (button->width() < width || button->height() < height)
                cut << u"%1 is %2×%3 for a label needing %4×%5"_s.arg(name)
                           .arg(button->width())
                           .arg(button->height())
                           .arg(width)
                           .arg(height);
        }
        return cut.join(u"; "_s);
    }

    // The visible tile of the part named `name` in the till's catalogue, or null.
    static QWidget *partTile(Pos *till, const QString &name)
    {
        for (QLabel *label : till->findChildren<QLabel *>(u"partNameLabel"_s)) {
            if (label->text() == name && label->isVisible())
                return label->parentWidget();
        }
        return nullptr;
    }

    // Types the day's opening cash into the count the till asks for and waits until the day is open.
    static bool openDay(Pos *till)
    {
        auto *cash = openingCount(till)->findChild<CustomTextField *>(u"openingCashField"_s);
        QTest::mouseClick(cash->inputWidget(), Qt::LeftButton);
        QTest::keyClicks(cash->inputWidget(), u"100,00"_s);
        QTest::keyClick(cash->inputWidget(), Qt::Key_Return);
        PosBloc *bloc = till->findChild<PosBloc *>();
        return QTest::qWaitFor([&] { return bloc->state().cashDrawerSession.has_value() && !openingCount(till); },
                               10000);
    }

    // Whether `widget` is shown whole inside the window, which stands at the origin of a screen of its
    // own size: what a screen of that size shows of it.
    bool onScreen(const QWidget *widget)
    {
        const QWidget &view = m_harness->view();
        return shownWholeOn(widget, QRect(view.mapToGlobal(QPoint(0, 0)), view.size()));
    }

    // What of the till's controls named `names` is not where it must be: not shown whole inside the
    // window, lying under a notice or the held charge's banner, or standing elsewhere than in `places`
    // (their places in the window, recorded there when empty). Empty when all are in place.
    QStringList misplacedTillControls(Pos *till, const QStringList &names, QMap<QString, QRect> &places)
    {
        const QWidget &view = m_harness->view();
        // What the window shows of each notice and of the banner.
        QList<QRect> covers;
        QList<const QWidget *> shown{till->findChild<QWidget *>(u"heldCardBanner"_s)};
        for (const QWidget *bar : view.findChildren<FlushBar *>())
            shown << bar;
        for (const QWidget *cover : shown)
            if (cover->isVisible())
                covers << shownPart(cover).translated(-view.mapToGlobal(QPoint(0, 0)));
        const bool record = places.isEmpty();
        QStringList found;
        for (const QString &name : names) {
            auto *control = till->findChild<QWidget *>(name);
            if (!control || !onScreen(control) || !reachedAtItsPlace(control)) {
                found << name + u" not shown whole"_s;
                continue;
            }
            const QRect place(control->mapTo(&view, QPoint(0, 0)), control->size());
            for (const QRect &cover : covers)
                if (place.intersects(cover))
                    found << u"%1 covered at %2,%3"_s.arg(name).arg(cover.x()).arg(cover.y());
            if (record)
                places.insert(name, place);
            else if (places.value(name) != place)
                found << u"%1 moved from %2,%3 %4×%5 to %6,%7 %8×%9"_s.arg(name)
                             .arg(places.value(name).x())
                             .arg(places.value(name).y())
                             .arg(places.value(name).width())
                             .arg(places.value(name).height())
                             .arg(place.x())
                             .arg(place.y())
                             .arg(place.width())
                             .arg(place.height());
        }
        if (record && !found.isEmpty())
            places.clear();
        return found;
    }

    // misplacedTillControls, and a window grown or wanting to grow past `screen`; empty when none.
    QString tillLayoutFault(Pos *till, const QStringList &names, QMap<QString, QRect> &places, QSize screen)
    {
        QStringList found = misplacedTillControls(till, names, places);
        if (m_harness->view().size() != screen)
            found << u"the window is %1×%2"_s.arg(m_harness->view().width()).arg(m_harness->view().height());
        const QSize minimum = windowMinimum();
        if (minimum.boundedTo(screen) != minimum)
            found << u"the window asks for %1×%2"_s.arg(minimum.width()).arg(minimum.height());
        return found.join(u"; "_s);
    }

    // A notice on show twice, or one shown cut: each bar shows whole at the height its text needs, or
    // waits out of sight, but for the newest where the strip is lower than it needs, which then shows
    // its top part in the whole strip. Empty when neither.
    QString noticeFault()
    {
        QStringList shown;
        QList<FlushBar *> bars;
        for (FlushBar *bar : m_harness->view().findChildren<FlushBar *>()) {
            if (!bar->isVisible() || bar->property("leaving").toBool())
                continue;
            if (shown.contains(bar->message()))
                return u"told twice: "_s + bar->message();
            shown << bar->message();
            bars << bar;
        }
        if (bars.isEmpty())
            return u"no notice"_s;
        for (FlushBar *bar : bars) {
            if (bar->height() == 0 && bar != bars.last())
                continue;
            const int needed = bar->layout()->totalHeightForWidth(bar->width());
            const QWidget *strip = bar->parentWidget();
            // (The strip keeps 4 free above and below its bars.)
            const bool fillsStrip = bar == bars.last() && bar->y() == 4 && bar->height() >= needed &&
                                    shownPart(bar).height() >= strip->height() - 4;
            if ((!shownWhole(bar) || bar->height() < needed) && !fillsStrip)
                return u"\"%1\" %2 high for %3, shown %4 of a strip %5 high"_s.arg(bar->message().left(40))
                    .arg(bar->height())
                    .arg(needed)
                    .arg(shownPart(bar).height())
                    .arg(strip->height());
        }
        return {};
    }

private Q_SLOTS:
    void init() { QVERIFY(setUpDemoWorkplaceTill()); }
    void cleanup() { tearDownDemoTill(); }

    // Every page fits each window without widening it, the till too, with the side bar open: at 1024
    // wide and more its three columns stand whole side by side; at 800 its till column and catalogue
    // scroll beside the positions (theSumAndPaymentButtonsWorkOnASmallTillScreen).
    void everySideBarPageFitsTheWindow_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<bool>("dark");
        for (const QSize screen : {QSize(1280, 720), QSize(1024, 768), QSize(800, 600)}) {
            QTest::addRow("%dx%d light", screen.width(), screen.height()) << screen << false;
            QTest::addRow("%dx%d dark", screen.width(), screen.height()) << screen << true;
        }
    }

    void everySideBarPageFitsTheWindow()
    {
        QFETCH(QSize, screen);
        QFETCH(bool, dark);
        const bool wide = screen.width() >= 1280;
        // Where the till's columns stand whole side by side, nothing of any page may be cut or pushed.
        const bool tillScreen = screen.width() >= 1024;
        HomeScreen *home = signInToDemo(dark, screen);
        QVERIFY(home);
        const QSize signedIn = windowMinimum();
        QVERIFY2(signedIn.boundedTo(screen) == signedIn,
                 qPrintable(u"home: %1×%2"_s.arg(signedIn.width()).arg(signedIn.height())));

        const QList<SideBarButton *> buttons = home->sideBar()->buttons();
        QVERIFY(buttons.size() >= 9);
        QList<HomeStatus> pages;
        for (SideBarButton *button : buttons)
            pages << button->entry().page;
        std::optional<HomeStatus> shown = HomeStatus::dashboard;
        QSize jobsMinimum;
        QCOMPARE(home->sideBar()->width(), HomeSideBar::extendedWidth);
        for (const HomeStatus page : pages) {
            const QString name = sideBarButton(home, page)->entry().text;
            const QPointer<QWidget> before = home->currentPage();
            QTest::mouseClick(sideBarButton(home, page), Qt::LeftButton);
            if (page != shown)
                QTRY_VERIFY(home->currentPage() && home->currentPage() != before.data());
            shown = page;
            if (page == HomeStatus::pos) {
                auto *till = qobject_cast<Pos *>(home->currentPage());
                QVERIFY(till);
                // Laid out with what the till shows once it is up: its opening count over it.
                QTRY_VERIFY_WITH_TIMEOUT(openingCount(till), 10000);
            }
            const QSize minimum = windowMinimum();
            QVERIFY2(minimum.width() <= screen.width() && minimum.height() <= screen.height(),
                     qPrintable(u"%1: %2×%3"_s.arg(name).arg(minimum.width()).arg(minimum.height())));
            QCOMPARE(m_harness->view().size(), screen);
            // Header buttons scroll only where the page lacks the room for them.
            if (wide && home->currentPage()) {
                for (const QScrollArea *strip :
                     home->currentPage()->findChildren<QScrollArea *>(u"headerButtonsScrollArea"_s))
                    QTRY_VERIFY2(strip->horizontalScrollBar()->maximum() == 0, qPrintable(name));
            }
            // Nothing of the page is cut or pushed sideways.
            if (tillScreen && home->currentPage())
                QTRY_VERIFY2(overflowing(home->currentPage(), !wide).isEmpty(),
                             qPrintable(name + u": "_s + overflowing(home->currentPage(), !wide).join(u"; "_s)));
            if (page == HomeStatus::jobs)
                jobsMinimum = minimum;
        }

        if (!tillScreen)
            return;

        // The till's columns share the width beside the open side bar: the till column, the positions
        // and the sum are shown whole, the catalogue takes what is left, and nothing scrolls.
        Pos *till = openTill(home);
        QVERIFY(till);
        QTRY_VERIFY_WITH_TIMEOUT(openingCount(till), 10000);
        QCOMPARE(m_harness->view().size(), screen);
        QCOMPARE(home->sideBar()->width(), HomeSideBar::extendedWidth);
        // (Their scroll bars settle within a few passes of the layout.)
        QTRY_COMPARE(till->findChild<QScrollArea *>(u"tillWorkArea"_s)->horizontalScrollBar()->isVisible(), false);
        QTRY_COMPARE(till->findChild<QScrollArea *>(u"tillColumnScroll"_s)->verticalScrollBar()->isVisible(), false);
        QTRY_VERIFY(shownWhole(till->findChild<QWidget *>(u"posNumpad"_s)));
        QVERIFY(shownWhole(till->findChild<QWidget *>(u"positionsColumn"_s)));
        QVERIFY(shownWhole(till->findChild<QLabel *>(u"sumLabel"_s)));
        QVERIFY(shownWhole(till->findChild<QLabel *>(u"priceLabel"_s)));
        auto *catalogue = till->findChild<QScrollArea *>(u"catalogueList"_s);
        QVERIFY(shownWhole(catalogue));
        QVERIFY2(catalogue->width() >= (wide ? 300 : 200), qPrintable(QString::number(catalogue->width())));
        const QString cut = cutTillButtons(till);
        QVERIFY2(cut.isEmpty(), qPrintable(cut));

        // With the day opened and a sale on it: the positions, two of one part, fit their column.
        QVERIFY(openDay(till));
        PosBloc *bloc = till->findChild<PosBloc *>();
        QTRY_VERIFY(partTile(till, u"USB-C Kabel 1 m"_s) && partTile(till, u"Schraubenset"_s));
        double pieces = 0;
        for (const QString &name : {u"USB-C Kabel 1 m"_s, u"USB-C Kabel 1 m"_s, u"Schraubenset"_s}) {
            // Where the catalogue is narrow its tiles are taller: the wheel brings one in that lies below.
            for (int turn = 0; turn < 20 && !shownWhole(partTile(till, name)); ++turn)
                turnWheelOver(catalogue->viewport(), -1);
            QVERIFY2(shownWhole(partTile(till, name)), qPrintable(name));
            QTest::mouseClick(partTile(till, name), Qt::LeftButton, {}, QPoint(5, 5));
            ++pieces;
            QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    double counted = 0;
                    for (const ReceiptPosition &position : bloc->state().receiptPositions)
                        counted += position.quantity;
                    return counted == pieces;
                }(),
                10000);
        }
        QTRY_COMPARE(till->findChildren<QWidget *>(u"positionRow"_s).size(), 2);
        QTRY_VERIFY(till->findChild<QLabel *>(u"quantityLabel"_s));
        QTRY_VERIFY2(overflowing(till).isEmpty(), qPrintable(overflowing(till).join(u"; "_s)));
        for (QWidget *row : till->findChildren<QWidget *>(u"positionRow"_s)) {
            // A row built for the last sale is shown and laid out in the passes after it: read once it
            // has settled. Counts and prices as wide as they ask, never squeezed into their row.
            QTRY_VERIFY2(shownWhole(row), qPrintable(describe(row)));
            for (QWidget *shown : row->findChildren<QWidget *>()) {
                if (!QStringList{u"quantityLabel"_s, u"unitPriceBlock"_s, u"totalPriceBlock"_s}.contains(
                        shown->objectName()))
                    continue;
                QTRY_VERIFY2(shown->width() >= shown->sizeHint().width(),
                             qPrintable(u"%1 is %2 wide for %3"_s.arg(describe(shown))
                                            .arg(shown->width())
                                            .arg(shown->sizeHint().width())));
            }
        }
        QCOMPARE(m_harness->view().size(), screen);
        grab(&m_harness->view(), u"till_%1x%2"_s.arg(screen.width()).arg(screen.height()));

        // Leaving the till gives its minimum back; the sale in the cart is dropped on the way, as the till asks.
        QTest::mouseClick(sideBarButton(home, HomeStatus::jobs), Qt::LeftButton);
        QWidget *question = nullptr;
        QTRY_VERIFY((question = wholeprogram::openFrame(u"discardChangesDialog"_s)));
        QTest::mouseClick(question->findChild<QAbstractButton *>(u"discardChangesButton"_s), Qt::LeftButton);
        QTRY_VERIFY(!home->findChild<Pos *>());
        QCOMPARE(windowMinimum(), jobsMinimum);
    }

    // Every shown column is as wide as its heading; the rows named stay shown; the add button is whole.
    void listsStayReadable_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("shownPage");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<bool>("dark");
        for (const bool dark : {false, true}) {
            const char *theme = dark ? ", dark" : "";
            QTest::addRow("jobs at 800%s", theme)
                << 800 << int(HomeStatus::jobs) << QStringList{u"Nummer"_s, u"Kunde"_s, u"Status"_s} << dark;
            QTest::addRow("jobs at 1280%s", theme)
                << 1280 << int(HomeStatus::jobs) << QStringList{u"Nummer"_s, u"Modell"_s, u"Kunde"_s, u"Status"_s}
                << dark;
            QTest::addRow("customers at 1280%s", theme)
                << 1280 << int(HomeStatus::customers)
                << QStringList{u"Nummer"_s, u"Vorname"_s, u"Nachname"_s, u"Telefon"_s} << dark;
            QTest::addRow("customers at 800%s", theme)
                << 800 << int(HomeStatus::customers) << QStringList{u"Nummer"_s, u"Vorname"_s, u"Nachname"_s} << dark;
        }
    }
    void listsStayReadable()
    {
        QFETCH(int, width);
        QFETCH(int, shownPage);
        QFETCH(QStringList, kept);
        QFETCH(bool, dark);
        const auto page = HomeStatus(shownPage);
        HomeScreen *home = signInToDemo(dark, {width, 720});
        QVERIFY(home);
        QTest::mouseClick(sideBarButton(home, page), Qt::LeftButton);
        QTableView *table = nullptr;
        QTRY_VERIFY(
            (table = home->currentPage() ? home->currentPage()->findChild<QTableView *>(u"recordsTable"_s) : nullptr) &&
            table->model()->rowCount() > 0);
        QCOMPARE(m_harness->view().width(), width);
        QHeaderView *header = table->horizontalHeader();
        QStringList shown;
        for (int column = 0; column < header->count(); ++column) {
            const QString heading = table->model()->headerData(column, Qt::Horizontal).toString();
            if (header->isSectionHidden(column))
                continue;
            shown << heading;
            QVERIFY2(header->sectionSize(column) >= header->sectionSizeHint(column),
                     qPrintable(u"%1: %2 < %3"_s.arg(heading)
                                    .arg(header->sectionSize(column))
                                    .arg(header->sectionSizeHint(column))));
        }
        for (const QString &heading : kept)
            QVERIFY2(shown.contains(heading), qPrintable(shown.join(u", "_s)));
        QVERIFY(shownWhole(home->currentPage()->findChild<QWidget *>(u"addButton"_s)));
        // The count line reads whole: the shop sees how many records the list holds.
        auto *count = home->currentPage()->findChild<QLabel *>(u"countLabel"_s);
        QVERIFY(count);
        QTRY_VERIFY2(
            shownWhole(count) && count->width() >= count->sizeHint().width(),
            qPrintable(u"%1: %2 < %3"_s.arg(count->text()).arg(count->width()).arg(count->sizeHint().width())));
        grab(&m_harness->view(), u"%1_%2"_s.arg(page == HomeStatus::jobs ? u"jobs"_s : u"customers"_s).arg(width));
    }

    // The invoice list on each window size: several invoices shown whole; where the window is high
    // enough, every figure card above the list whole with its figure, never behind a sideways scroll,
    // and on a low window the list takes the cards' room.
    void theInvoiceListShowsItsRowsAndFiguresWhole_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<bool>("dark");
        for (const QSize screen : {QSize(800, 600), QSize(1024, 768), QSize(1280, 720)}) {
            QTest::addRow("%dx%d light", screen.width(), screen.height()) << screen << false;
            QTest::addRow("%dx%d dark", screen.width(), screen.height()) << screen << true;
        }
    }
    void theInvoiceListShowsItsRowsAndFiguresWhole()
    {
        QFETCH(QSize, screen);
        QFETCH(bool, dark);
        const bool low = screen.height() < 700;
        HomeScreen *home = signInToDemo(dark, screen);
        QVERIFY(home);
        QTest::mouseClick(sideBarButton(home, HomeStatus::invoices), Qt::LeftButton);
        QTableView *table = nullptr;
        QTRY_VERIFY(
            (table = home->currentPage() ? home->currentPage()->findChild<QTableView *>(u"recordsTable"_s) : nullptr) &&
            table->model()->rowCount() >= 5);
        QWidget *page = home->currentPage();
        QCOMPARE(m_harness->view().size(), screen);
        const QList<StatisticsCard *> cards = page->findChildren<StatisticsCard *>();
        QVERIFY(!cards.isEmpty());
        QTRY_VERIFY(std::all_of(cards.cbegin(), cards.cend(),
                                [](const StatisticsCard *card) { return !card->valueText().isEmpty(); }));
        grab(&m_harness->view(), u"invoices_%1x%2"_s.arg(screen.width()).arg(screen.height()));

        // The customer column, shown on every size: the rows below are counted by it.
        QHeaderView *header = table->horizontalHeader();
        int customerColumn = -1;
        for (int column = 0; column < header->count(); ++column) {
            if (table->model()->headerData(column, Qt::Horizontal).toString() == u"Kunde"_s)
                customerColumn = column;
        }
        QVERIFY(customerColumn >= 0);
        // Rows whole in the list's view, at least three of the demo's invoices.
        const auto wholeRows = [&] {
            int whole = 0;
            for (int row = 0; row < table->model()->rowCount(); ++row) {
                const QRect place = table->visualRect(table->model()->index(row, customerColumn));
                if (!place.isEmpty() && table->viewport()->rect().contains(place))
                    ++whole;
            }
            return whole;
        };
        QTRY_VERIFY2(wholeRows() >= 3,
                     qPrintable(u"%1 rows whole, the list %2 high"_s.arg(wholeRows()).arg(table->height())));

        // The customer reads on every size, nothing to scroll sideways: number and whole name where the
        // window is 1024 or wider (the e-mail address after them may be cut), at least the number and the
        // start of the first name at 800.
        QVERIFY(!header->isSectionHidden(customerColumn));
        QTRY_COMPARE(table->horizontalScrollBar()->maximum(), 0);
        int customersSeen = 0;
        for (int row = 0; row < table->model()->rowCount(); ++row) {
            const QModelIndex index = table->model()->index(row, customerColumn);
            if (!table->viewport()->rect().contains(table->visualRect(index)))
                continue;
            auto *customer = dynamic_cast<CellLinkButton *>(table->indexWidget(index));
            if (!customer)
                continue; // an invoice without a customer number
            ++customersSeen;
            QVERIFY(shownWhole(customer));
            const QString whole = customer->text();
            const QString shown = customer->shownText();
            const QString message = u"\"%1\" shows \"%2\" in %3 px"_s.arg(whole, shown).arg(customer->width());
            const QStringList words = whole.split(u' ');
            QVERIFY(words.size() >= 3);
            const QString read =
                screen.width() >= 1024 ? words.mid(0, 3).join(u' ') : words.at(0) + u' ' + words.at(1).left(3);
            QVERIFY2(shown.startsWith(read), qPrintable(message));
        }
        QVERIFY(customersSeen >= 3);

        // The figure cards whole, their figures too, with nothing to scroll sideways; none on a low window.
        for (const StatisticsCard *card : cards) {
            if (low) {
                QVERIFY2(!card->isVisible(), qPrintable(card->objectName()));
                continue;
            }
            QVERIFY2(shownWhole(card), qPrintable(card->objectName()));
            auto *value = card->findChild<QLabel *>(u"valueLabel"_s);
            QVERIFY2(value->width() >= value->sizeHint().width(),
                     qPrintable(u"%1: \"%2\" is %3 wide for %4"_s.arg(card->objectName(), value->text())
                                    .arg(value->width())
                                    .arg(value->sizeHint().width())));
        }
        auto *figures = page->findChild<QScrollArea *>(u"statisticRow"_s);
        QVERIFY(figures);
        QCOMPARE(figures->isVisible(), !low);
        if (!low)
            QCOMPARE(figures->horizontalScrollBar()->maximum(), 0);
    }

    // On an 800×600 till screen the window keeps its size and the open side bar folds for the till: the
    // till column, the catalogue with its tiles' names and prices, and the positions with their sum and
    // payment buttons stand side by side; each payment button opens its dialog; a sale paid in cash is
    // finished; the next page opens the side bar again.
    void theSumAndPaymentButtonsWorkOnASmallTillScreen()
    {
        const QSize screen(800, 600);
        HomeScreen *home = signInToDemo(false, screen);
        QVERIFY(home);
        QCOMPARE(home->sideBar()->width(), HomeSideBar::extendedWidth);
        Pos *till = openTill(home);
        QVERIFY(till);
        QTRY_VERIFY_WITH_TIMEOUT(openingCount(till), 10000);
        QVERIFY(openDay(till));
        const QSize minimum = windowMinimum();
        QVERIFY2(minimum.boundedTo(screen) == minimum,
                 qPrintable(u"%1×%2"_s.arg(minimum.width()).arg(minimum.height())));
        QCOMPARE(m_harness->view().size(), screen);
        // The buttons' labels are whole, where the till column scrolls them too.
        const QString cut = cutTillButtons(till, true);
        QVERIFY2(cut.isEmpty(), qPrintable(cut));

        // The catalogue stands beside the till column, no strip at the edge: the wheel over it
        // brings the tile in, which shows its name beside its price (its star lies a short sideways
        // swipe further).
        QTRY_COMPARE(home->sideBar()->width(), HomeSideBar::collapsedWidth);
        QWidget *tile = nullptr;
        QTRY_VERIFY((tile = partTile(till, u"USB-C Kabel 1 m"_s)));
        auto *catalogue = till->findChild<QScrollArea *>(u"catalogueList"_s);
        auto *price = tile->findChild<HoverPriceBox *>();
        QVERIFY(price);
        for (int turn = 0; turn < 20 && !onScreen(price); ++turn)
            QVERIFY(turnWheelOver(catalogue->viewport(), -1));
        QVERIFY(onScreen(price));
        QVERIFY(onScreen(tile->findChild<QLabel *>(u"partNameLabel"_s)));
        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(5, 5));
        PosBloc *bloc = till->findChild<PosBloc *>();
        QTRY_COMPARE(bloc->state().receiptPositions.size(), 1);
        auto *sum = till->findChild<QLabel *>(u"sumLabel"_s);
        QTRY_COMPARE(sum->text(), u"9,99 €"_s);
        QVERIFY(onScreen(sum));
        const QStringList payButtons{u"payCashButton"_s, u"payCardButton"_s, u"paySplitButton"_s};
        for (const QString &name : payButtons)
            QVERIFY2(onScreen(till->findChild<QWidget *>(name)), qPrintable(name));
        grab(&m_harness->view(), u"till_800x600"_s);

        // Card and split open their dialogs; Escape leaves them without paying.
        const QList<std::pair<QString, QString>> dialogs{{u"payCardButton"_s, u"cardPaymentDialog"_s},
                                                         {u"paySplitButton"_s, u"splitPaymentDialog"_s}};
        for (const auto &[button, body] : dialogs) {
            QTest::mouseClick(till->findChild<QWidget *>(button), Qt::LeftButton);
            QDialog *dialog = nullptr;
            QTRY_VERIFY2((dialog = wholeprogram::openDialogWith(body)), qPrintable(body));
            QTest::keyClick(dialog->findChild<QWidget *>(body), Qt::Key_Escape);
            QTRY_VERIFY2(!wholeprogram::openDialogWith(body), qPrintable(body));
            // The payment that asked for it ends once the dialog has gone.
            runUntilIdle();
        }
        QVERIFY(bloc->state().activeTransaction.has_value());
        QCOMPARE(bloc->state().receiptPositions.size(), 1);

        // Cash: 20 € given, the receipt is finished and the till is empty again.
        QVERIFY(wholeprogram::payInCashDialog(till, u"2000"_s));
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (const BackendRequest &request : m_harness->backend().requests("PUT", u"/receipts/transactions"_s))
                    if (request.queryValue(u"state"_s) == u"FINISHED"_s)
                        return true;
                return false;
            }(),
            10000);
        QTRY_VERIFY(bloc->state().receiptPositions.isEmpty());
        QTRY_COMPARE(sum->text(), u"0,00 €"_s);
        QCOMPARE(m_harness->view().size(), screen);

        QTest::mouseClick(sideBarButton(home, HomeStatus::jobs), Qt::LeftButton);
        QTRY_COMPARE(home->sideBar()->width(), HomeSideBar::extendedWidth);
    }

    // The till's sum, payment buttons and keypad with a sale on it, on each till screen: a long notice,
    // notices stacked, the held charge's banner and a notice below it take their room from the lines,
    // never from these. Each stays whole inside the window, uncovered by the notices and the banner, and
    // a notice leaves each where it stood without it; a notice told again is shown once; the window keeps
    // its size. At 800×600 the till column scrolls its keypad (theSumAndPaymentButtonsWorkOnASmallTillScreen):
    // there the sum and the payment buttons.
    void theTillsPaymentButtonsAndKeypadStayWholeAndInPlace_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<bool>("keypadShown");
        QTest::newRow("1280x720") << QSize(1280, 720) << true;
        QTest::newRow("1024x768") << QSize(1024, 768) << true;
        QTest::newRow("800x720") << QSize(800, 720) << true;
        QTest::newRow("800x600") << QSize(800, 600) << false;
    }
    void theTillsPaymentButtonsAndKeypadStayWholeAndInPlace()
    {
        QFETCH(QSize, screen);
        QFETCH(bool, keypadShown);
        ZvtTestTerminal terminal;
        QVERIFY(terminal.listenOnLoopback());
        terminal.paymentDelayMs = 300;
        QVERIFY(m_harness->connectTillTerminal(terminal.serverPort()));
        HomeScreen *home = signInToDemo(false, screen);
        QVERIFY(home);
        Pos *till = openTill(home);
        QVERIFY(till);
        QTRY_VERIFY_WITH_TIMEOUT(openingCount(till), 10000);
        QVERIFY(openDay(till));
        PosBloc *bloc = till->findChild<PosBloc *>();
        QTRY_VERIFY_WITH_TIMEOUT(bloc->state().zvtStatus == std::optional(ZvtStatus::registered), 10000);
        // (On a small till screen the side bar folds for the till.)
        if (screen.width() < 1024)
            QTRY_COMPARE(home->sideBar()->width(), HomeSideBar::collapsedWidth);
        QWidget *tile = nullptr;
        QTRY_VERIFY((tile = partTile(till, u"USB-C Kabel 1 m"_s)));
        auto *catalogue = till->findChild<QScrollArea *>(u"catalogueList"_s);
        for (int turn = 0; turn < 20 && !onScreen(tile->findChild<QLabel *>(u"partNameLabel"_s)); ++turn)
            QVERIFY(turnWheelOver(catalogue->viewport(), -1));
        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY_WITH_TIMEOUT(bloc->state().activeTransaction && bloc->state().receiptPositions.size() == 1, 10000);
        QTRY_COMPARE(till->findChild<QLabel *>(u"sumLabel"_s)->text(), u"9,99 €"_s);

        QStringList watched{u"sumLabel"_s, u"payCashButton"_s, u"payCardButton"_s, u"paySplitButton"_s};
        if (keypadShown)
            for (const QWidget *key :
                 till->findChild<QWidget *>(u"posNumpad"_s)->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                watched << key->objectName();
        QVERIFY(watched.size() >= 4 + (keypadShown ? 14 : 0));
        QMap<QString, QRect> places;
        QString fault;
        const QString longNotice =
            u"Der Beleg konnte nicht gedruckt werden: Der Bondrucker unter 192.168.178.20:9100 antwortet nicht. "
            u"Bitte prüfen Sie, ob er eingeschaltet, mit Papier bestückt und mit dem Netzwerk verbunden ist, und "
            u"drucken Sie den Beleg danach über „Belegkopie (Kasse)“ im Menü der Kasse erneut aus."_s;
        const auto tell = [&](const QString &message) {
            generateCustomFlushBar(till, message, u"Fehler"_s, true)->show();
        };
        // The layout settles within a few passes (a bar's height follows its width).
#define SETTLED(step)                                                                                                  \
    runUntilIdle();                                                                                                    \
    QTRY_VERIFY2((fault = tillLayoutFault(till, watched, places, screen)).isEmpty(), qPrintable(step + fault))
#define NOTICES_SHOWN(step) QTRY_VERIFY2((fault = noticeFault()).isEmpty(), qPrintable(step + fault))
        const auto clearNotices = [&] {
            FlushBar::dismissAll(&m_harness->view());
            return QTest::qWaitFor([&] { return m_harness->view().findChildren<FlushBar *>().isEmpty(); });
        };

        // Without a notice: where each stands.
        SETTLED(u"the sale: "_s);
        tell(longNotice);
        NOTICES_SHOWN(u"a long notice: "_s);
        SETTLED(u"a long notice: "_s);
        for (const QString &message : {u"Die Verbindung zum Server ist unterbrochen."_s, longNotice,
                                       u"Das EC-Terminal antwortet nicht."_s, longNotice}) {
            tell(message);
            NOTICES_SHOWN(u"notices stacked: "_s);
        }
        SETTLED(u"notices stacked: "_s);
        grab(&m_harness->view(), u"till_notices_%1x%2"_s.arg(screen.width()).arg(screen.height()));
        QVERIFY(clearNotices());
        SETTLED(u"the notices gone: "_s);

        // The card is charged, the receipt refused: the banner offers to book it again.
        m_harness->backend().respond("PUT", u"/receipts/transactions"_s,
                                     BackendResponse::error(500, u"Internal error"_s), 1);
        QTest::mouseClick(till->findChild<QWidget *>(u"payCardButton"_s), Qt::LeftButton);
        auto *banner = till->findChild<QWidget *>(u"heldCardBanner"_s);
        auto *book = till->findChild<QWidget *>(u"bookHeldCardButton"_s);
        QTRY_VERIFY_WITH_TIMEOUT(banner->isVisible() && book->isVisible(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!wholeprogram::openDialogWith(u"cardPaymentDialog"_s), 5000);
        const QString held = till->findChild<QLabel *>(u"heldCardLabel"_s)->text();
        QVERIFY2(held.startsWith(u"Die Karte wurde mit 9,99 € belastet; der Beleg ist noch nicht gebucht."_s),
                 qPrintable(held));
        // The refusal's own notice with it, then the banner alone: it takes the lines' room, not theirs.
        NOTICES_SHOWN(u"the banner with the refusal: "_s);
        SETTLED(u"the banner with the refusal: "_s);
        QVERIFY(shownWhole(banner) && shownWhole(book));
        QVERIFY(clearNotices());
        SETTLED(u"the banner: "_s);
        tell(longNotice);
        tell(u"Das EC-Terminal antwortet nicht."_s);
        NOTICES_SHOWN(u"the banner and notices: "_s);
        SETTLED(u"the banner and notices: "_s);
        QVERIFY(shownWhole(banner) && shownWhole(book));
        grab(&m_harness->view(), u"till_held_charge_%1x%2"_s.arg(screen.width()).arg(screen.height()));
#undef SETTLED
#undef NOTICES_SHOWN

        // Booked again at its place, the sale is done.
        QTest::mouseClick(book, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(bloc->state().heldCardPayments.isEmpty() && bloc->state().receiptPositions.isEmpty(),
                                 10000);
        QVERIFY2(terminal.faults.isEmpty(), qPrintable(terminal.faults.join(u'|')));
    }

    // No pushed page grows the window past its screen: the product details, whose information tiles
    // stand one above the other until the page has its width, scroll instead.
    void aProductsDetailsKeepTheWindowOnItsScreen()
    {
        const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
        QCOMPARE(screen, QSize(1280, 720));
        HomeScreen *home = signInToDemo(false, screen);
        QVERIFY(home);
        QTest::mouseClick(sideBarButton(home, HomeStatus::inventory), Qt::LeftButton);
        QTableView *table = nullptr;
        QTRY_VERIFY(
            (table = home->currentPage() ? home->currentPage()->findChild<QTableView *>(u"recordsTable"_s) : nullptr) &&
            table->model()->rowCount() > 0);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualRect(table->model()->index(0, 1)).center());
        QWidget *details = nullptr;
        QTRY_VERIFY((details = m_harness->view().findChild<QWidget *>(u"partDetailsScreen"_s)) && details->isVisible());
        QTRY_VERIFY(details->findChild<QWidget *>(u"tile"_s));
        QTRY_VERIFY(details->findChild<QTableWidget *>(u"piecesTable"_s)->rowCount() > 0);
        const QSize minimum = windowMinimum();
        QVERIFY2(minimum.boundedTo(screen) == minimum,
                 qPrintable(u"%1×%2"_s.arg(minimum.width()).arg(minimum.height())));
        QCOMPARE(m_harness->view().size(), screen);
        // Its three tiles and the pieces are there; the page scrolls to what the window does not show.
        const auto shownTiles = [details] {
            int shown = 0;
            for (QWidget *tile : details->findChildren<QWidget *>(u"tile"_s))
                shown += tile->isVisible() ? 1 : 0;
            return shown;
        };
        QTRY_COMPARE(shownTiles(), 3);
        QVERIFY(shownWhole(details->findChild<QWidget *>(u"partDetailsAppBar"_s)));
        grab(&m_harness->view(), u"part_details_1280x720"_s);
    }

    // The work plan's header buttons stand beside the title where the row has room and fold below it
    // where it has not, rather than widen the window past the screen or scroll: they all show whole.
    void theWorkPlanHeaderFitsTheWindow_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("oneRow");
        QTest::newRow("800") << 800 << false;
        QTest::newRow("1280") << 1280 << true;
    }
    void theWorkPlanHeaderFitsTheWindow()
    {
        QFETCH(int, width);
        QFETCH(bool, oneRow);
        const QSize screen(width, 720);
        HomeScreen *home = signInToDemo(false, screen);
        QVERIFY(home);
        QTest::mouseClick(sideBarButton(home, HomeStatus::scheduledWork), Qt::LeftButton);
        QAbstractButton *shift = nullptr;
        QTRY_VERIFY((shift = home->currentPage()
                                 ? home->currentPage()->findChild<QAbstractButton *>(u"planShiftButton"_s)
                                 : nullptr));
        QTRY_VERIFY(shift->isVisible());
        const QSize minimum = windowMinimum();
        QVERIFY2(minimum.width() <= width, qPrintable(QString::number(minimum.width())));
        QCOMPARE(m_harness->view().size(), screen);
        auto *buttons = home->currentPage()->findChild<QWidget *>(u"headerButtons"_s);
        QVERIFY(buttons);
        for (const QAbstractButton *button : buttons->findChildren<QAbstractButton *>())
            QTRY_VERIFY2(shownWhole(button) && button->width() >= button->sizeHint().width(),
                         qPrintable(button->objectName()));
        // The title reads whole beside the buttons or above them.
        auto *title = home->currentPage()->findChild<QLabel *>(u"titleLabel"_s);
        QVERIFY(title);
        QTRY_VERIFY2(shownWhole(title) && title->width() >= title->sizeHint().width(),
                     qPrintable(u"%1 wide for %2"_s.arg(title->width()).arg(title->sizeHint().width())));
        const QRect titlePlace(title->mapTo(home->currentPage(), QPoint(0, 0)), title->size());
        const QRect buttonsPlace(buttons->mapTo(home->currentPage(), QPoint(0, 0)), buttons->size());
        QCOMPARE(titlePlace.right() < buttonsPlace.left(), oneRow);
        QCOMPARE(titlePlace.bottom() < buttonsPlace.top(), !oneRow);
        grab(&m_harness->view(), u"work_plan_%1x720"_s.arg(width));
    }

    // The day headings of the calendar's week and the work plan's week name their days: written out where
    // the columns have room, all shortened to the usual two letters and the day without the year where
    // they have not, never cut.
    void theWeekDayHeadingsRead_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("writtenOut");
        QTest::newRow("calendar at 800") << int(HomeStatus::calendar) << 800 << false;
        QTest::newRow("calendar at 1280") << int(HomeStatus::calendar) << 1280 << true;
        QTest::newRow("work plan at 800") << int(HomeStatus::scheduledWork) << 800 << false;
    }
    void theWeekDayHeadingsRead()
    {
        QFETCH(int, page);
        QFETCH(int, width);
        QFETCH(bool, writtenOut);
        HomeScreen *home = signInToDemo(false, {width, 720});
        QVERIFY(home);
        QTest::mouseClick(sideBarButton(home, HomeStatus(page)), Qt::LeftButton);
        QWidget *week = nullptr;
        QDate monday;
        std::function<QList<WeekDayHeading>()> headings;
        if (HomeStatus(page) == HomeStatus::calendar) {
            calendar::CalendarView *view = nullptr;
            QTRY_VERIFY((view = qobject_cast<calendar::CalendarView *>(home->currentPage())) && view->weekView());
            calendar::CalendarEventWidget *calendarWeek = view->weekView();
            week = calendarWeek;
            monday = calendarWeek->shownMonday();
            headings = [calendarWeek] {
                return calendarWeek->dayHeadings();
            };
        } else {
            scheduled_work::ScheduledWorkTimeGrid *grid = nullptr;
            QTRY_VERIFY(home->currentPage() &&
                        (grid = home->currentPage()->findChild<scheduled_work::ScheduledWorkTimeGrid *>(
                             u"scheduledWorkWeekViewCalendar"_s)));
            week = grid;
            monday = grid->firstDay();
            headings = [grid] {
                return grid->dayHeadings();
            };
        }
        QTRY_VERIFY(week->isVisible() && week->width() > 0);
        QCOMPARE(m_harness->view().width(), width);
        QCOMPARE(headings().size(), 7);
        for (int day = 0; day < 7; ++day) {
            const QString full = QLocale(QLocale::German).dayName(day + 1);
            QCOMPARE(headings().at(day).weekday, writtenOut ? full : full.left(2));
            QCOMPARE(headings().at(day).date, monday.addDays(day).toString(writtenOut ? u"dd.MM.yyyy"_s : u"dd.MM."_s));
        }
        grab(&m_harness->view(), u"week_%1_%2x720"_s.arg(page).arg(width));
    }

    void theOpeningCountLeavesTheSideBarUsable()
    {
        HomeScreen *home = signInToDemo(false, {1280, 720});
        QVERIFY(home);

        Pos *till = openTill(home);
        QVERIFY(till);
        PageOverlay *overlay = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((overlay = openingCount(till)), 10000);
        // Inside the page: nothing blocks the window.
        QVERIFY(!QApplication::activeModalWidget());
        QTRY_VERIFY(overlay->isAncestorOf(QApplication::focusWidget()));

        // The side bar works while the count is asked; leaving the till abandons it.
        const QPointer<PageOverlay> abandoned(overlay);
        QTest::mouseClick(sideBarButton(home, HomeStatus::jobs), Qt::LeftButton);
        QTRY_VERIFY(!abandoned);
        QTRY_VERIFY(!home->findChild<Pos *>());

        // Back in the till, Escape leaves the count; the till's banner offers it again.
        till = openTill(home);
        QVERIFY(till);
        QTRY_VERIFY_WITH_TIMEOUT((overlay = openingCount(till)), 10000);
        QTRY_VERIFY(overlay->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!openingCount(till));
        auto *banner = till->findChild<QLabel *>(u"noSessionBanner"_s);
        QVERIFY(banner->isVisible());

        QTest::mouseClick(banner, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT((overlay = openingCount(till)), 10000);
        grab(&m_harness->view(), u"till_opening_count"_s);
        auto *field = overlay->findChild<CustomTextField *>(u"openingCashField"_s);
        QTRY_VERIFY(field->inputWidget()->hasFocus());
        QTest::keyClick(field->inputWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field->inputWidget(), u"150,00"_s);
        QTest::keyClick(field->inputWidget(), Qt::Key_Return);
        PosBloc *bloc = till->findChild<PosBloc *>();
        QTRY_VERIFY_WITH_TIMEOUT(bloc->state().cashDrawerSession.has_value(), 10000);
        QTRY_VERIFY(!openingCount(till));
        QTRY_VERIFY(!banner->isVisible());
    }
};

MORVANTIS_TEST(WindowFitEndToEndTest)
#include "window_fit_end_to_end_test.moc"
