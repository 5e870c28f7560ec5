// The real program against the test backend with the demo shop, in a 1280×720 window: every side-bar
// page fits it (the till included, whose columns share the width), leaving a page gives its minimum
// size back, and the till's opening count sits inside the till page, so the side bar stays usable.
//
// With MORVANTIS_SCREENSHOT_DIR set, the till and its opening count are saved there in light and dark.

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>

#include "app_test_support.h"
#include "cash_register_repository/api_cash_register_repository.h"
#include "cash_register_repository/device_keys.h"
#include "components/container_icon_button.h"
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
#include "support/shown_whole.h"
#include "support/test_main.h"

using namespace Qt::StringLiterals;

class WindowFitEndToEndTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AppHarness> m_harness;
    std::unique_ptr<EscPosTestPrinter> m_printer;
    DemoSignIn m_demo;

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

    // What of `page` does not fit where it stands: a scroll area that has to scroll sideways, and a
    // widget that reaches out of its parent (but for a scroll area's content, which may be larger).
    static QStringList overflowing(QWidget *page)
    {
        QStringList found;
        for (const QAbstractScrollArea *area : page->findChildren<QAbstractScrollArea *>()) {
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

    // What of the till column's buttons is cut: each must be shown whole and as wide and as tall as its
    // label needs (wrapped where the column is narrow). Empty when every label shows whole.
    static QString cutTillButtons(Pos *till)
    {
        QStringList cut;
        for (const QString &name : {u"openDrawerButton"_s, u"dailyClosingButton"_s, u"terminalClosingButton"_s,
                                    u"receiptExportButton"_s, u"dataExportButton"_s}) {
            auto *button = till->findChild<ContainerIconButton *>(name);
            if (!button || !shownWhole(button)) {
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

private Q_SLOTS:
    void init()
    {
        m_harness = std::make_unique<AppHarness>();
        m_demo = seedDemoData(m_harness->backend(), u"Werkstatt!2024"_s);
        completeDemoShops(m_harness->backend());
        // Named as the demo shop names its till, whose line takes the width of the name and the serial,
        // and with the receipt printer double, without which the till sells nothing.
        m_printer = std::make_unique<EscPosTestPrinter>();
        QVERIFY(m_printer->listenOnLoopback());
        const Json till = m_harness->registerTill();
        QVERIFY(m_harness->backend().updateRecord(u"cash-register-clients"_s,
                                                  QString::fromStdString(till["cash_register_id"].get<std::string>()),
                                                  {{"name", "Kasse Arbeitsplatz"},
                                                   {"serial_number", "SN-KASSE-ARBEITSPLATZ"},
                                                   {"printer_port", m_printer->serverPort()}}));
    }

    void cleanup()
    {
        m_harness.reset();
        programTillEnvironment() = PosBlocEnvironment{};
        m_printer.reset();
    }

    // At 800 wide every page but the till fits too: the till grows the window to its least width, as
    // theTillButtonsKeepTheirLabelsInANarrowWindow shows.
    void everySideBarPageFitsTheWindow_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("dark");
        for (const int width : {1280, 800}) {
            QTest::addRow("%dx720 light", width) << width << false;
            QTest::addRow("%dx720 dark", width) << width << true;
        }
    }

    void everySideBarPageFitsTheWindow()
    {
        QFETCH(int, width);
        QFETCH(bool, dark);
        const QSize screen(width, 720);
        const bool wide = width >= 1280;
        m_harness->start(screen);
        if (dark)
            m_harness->app().store().add(ChangeLightness{true});
        HomeScreen *home = m_harness->signInToHome(m_demo.email, m_demo.password);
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
        for (const HomeStatus page : pages) {
            if (page == HomeStatus::pos && !wide)
                continue;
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
            // Nothing of the page is cut or pushed sideways where the window is as wide as the screen.
            if (wide && home->currentPage())
                QTRY_VERIFY2(overflowing(home->currentPage()).isEmpty(),
                             qPrintable(name + u": "_s + overflowing(home->currentPage()).join(u"; "_s)));
            if (page == HomeStatus::jobs)
                jobsMinimum = minimum;
        }

        if (!wide)
            return;

        // The till's columns share the width: the positions and the sum are shown whole, the catalogue
        // takes what is left.
        Pos *till = openTill(home);
        QVERIFY(till);
        QTRY_VERIFY_WITH_TIMEOUT(openingCount(till), 10000);
        QCOMPARE(m_harness->view().size(), screen);
        QVERIFY(shownWhole(till->findChild<QWidget *>(u"positionsColumn"_s)));
        QVERIFY(shownWhole(till->findChild<QLabel *>(u"sumLabel"_s)));
        QVERIFY(shownWhole(till->findChild<QLabel *>(u"priceLabel"_s)));
        auto *catalogue = till->findChild<QScrollArea *>(u"catalogueList"_s);
        QVERIFY(shownWhole(catalogue));
        QVERIFY2(catalogue->width() >= 250, qPrintable(QString::number(catalogue->width())));
        const QString cut = cutTillButtons(till);
        QVERIFY2(cut.isEmpty(), qPrintable(cut));

        // With the day opened and a sale on it: the positions, two of one part, fit their column.
        auto *cash = openingCount(till)->findChild<CustomTextField *>(u"openingCashField"_s);
        QTest::mouseClick(cash->inputWidget(), Qt::LeftButton);
        QTest::keyClicks(cash->inputWidget(), u"100,00"_s);
        QTest::keyClick(cash->inputWidget(), Qt::Key_Return);
        PosBloc *bloc = till->findChild<PosBloc *>();
        QTRY_VERIFY_WITH_TIMEOUT(bloc->state().cashDrawerSession.has_value() && !openingCount(till), 10000);
        const auto partTile = [till](const QString &name) -> QWidget * {
            for (QLabel *label : till->findChildren<QLabel *>(u"partNameLabel"_s)) {
                if (label->text() == name && label->isVisible())
                    return label->parentWidget();
            }
            return nullptr;
        };
        QTRY_VERIFY(partTile(u"USB-C Kabel 1 m"_s) && partTile(u"Schraubenset"_s));
        double pieces = 0;
        for (const QString &name : {u"USB-C Kabel 1 m"_s, u"USB-C Kabel 1 m"_s, u"Schraubenset"_s}) {
            QTest::mouseClick(partTile(name), Qt::LeftButton, {}, QPoint(5, 5));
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
            QVERIFY2(shownWhole(row), qPrintable(describe(row)));
            // Counts and prices as wide as they ask, never squeezed into their row.
            for (QWidget *shown : row->findChildren<QWidget *>()) {
                if (!QStringList{u"quantityLabel"_s, u"unitPriceBlock"_s, u"totalPriceBlock"_s}.contains(
                        shown->objectName()))
                    continue;
                QVERIFY2(shown->width() >= shown->sizeHint().width(),
                         qPrintable(u"%1 is %2 wide for %3"_s.arg(describe(shown))
                                        .arg(shown->width())
                                        .arg(shown->sizeHint().width())));
            }
        }
        grab(&m_harness->view(), u"till_1280x720"_s);

        // Leaving the till gives its minimum back.
        QTest::mouseClick(sideBarButton(home, HomeStatus::jobs), Qt::LeftButton);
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
        m_harness->start(QSize(width, 720));
        if (dark)
            m_harness->app().store().add(ChangeLightness{true});
        HomeScreen *home = m_harness->signInToHome(m_demo.email, m_demo.password);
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

    // Started at 800 wide, the window grows to the till's least width; the till's buttons show their whole
    // labels there too.
    void theTillButtonsKeepTheirLabelsInANarrowWindow()
    {
        m_harness->start(QSize(800, 720));
        HomeScreen *home = m_harness->signInToHome(m_demo.email, m_demo.password);
        QVERIFY(home);
        Pos *till = openTill(home);
        QVERIFY(till);
        QTRY_VERIFY_WITH_TIMEOUT(openingCount(till), 10000);
        const QString cut = cutTillButtons(till);
        QVERIFY2(cut.isEmpty(), qPrintable(cut));
        grab(&m_harness->view(), u"till_800x720"_s);
    }

    // The work plan's header buttons scroll beside the title rather than widen the window past the
    // screen; where there is room, they all show.
    void theWorkPlanHeaderFitsTheWindow_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("800") << 800;
        QTest::newRow("1280") << 1280;
    }
    void theWorkPlanHeaderFitsTheWindow()
    {
        QFETCH(int, width);
        const QSize screen(width, 720);
        m_harness->start(screen);
        HomeScreen *home = m_harness->signInToHome(m_demo.email, m_demo.password);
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
        auto *strip = home->currentPage()->findChild<QScrollArea *>(u"headerButtonsScrollArea"_s);
        QVERIFY(strip);
        QVERIFY(strip->isAncestorOf(shift));
        if (width >= 1280)
            QVERIFY2(shownWhole(shift), "the whole header shows where there is room");
        // The title reads whole beside the strip, which gives way.
        auto *title = home->currentPage()->findChild<QLabel *>(u"titleLabel"_s);
        QVERIFY(title);
        QTRY_VERIFY2(shownWhole(title) && title->width() >= title->sizeHint().width(),
                     qPrintable(u"%1 wide for %2"_s.arg(title->width()).arg(title->sizeHint().width())));
        QVERIFY(title->mapTo(home->currentPage(), QPoint(title->width(), 0)).x() <=
                strip->mapTo(home->currentPage(), QPoint(0, 0)).x());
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
        m_harness->start(QSize(width, 720));
        HomeScreen *home = m_harness->signInToHome(m_demo.email, m_demo.password);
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
        m_harness->start(QSize(1280, 720));
        HomeScreen *home = m_harness->signInToHome(m_demo.email, m_demo.password);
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
