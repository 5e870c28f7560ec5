// Renders the dashboard with demo figures offscreen into PNG files: dashboard_gallery <folder>.

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include "components/theme.h"
#include "core/local_cache.h"
#include "dashboard_fixture.h"
#include "features/dashboard/screens/dashboard.h"
#include "support/run_until_idle.h"
#include "support/settled_picture.h"
#include "support/test_main.h"

using namespace dashboard;
using namespace store;

namespace {

void grab(Dashboard &page, const QSize &size, const QString &file)
{
    page.resize(size);
    page.show();
    runUntilIdle();
    // The whole scrolled column, not only the visible part.
    auto *content = page.findChild<QWidget *>(QStringLiteral("dashboardContent"));
    content->resize(size.width(), content->sizeHint().height());
    settledPicture(content).save(file);
}

// The page in a low window, scrolled so that the year picker sits at its lower edge, with the year
// list open: the window and the list (a window of its own) drawn into one picture.
void grabOpenYearList(Dashboard &page, const QString &file)
{
    page.resize(1000, 520);
    page.show();
    runUntilIdle();
    auto *picker = page.findChild<QComboBox *>(QStringLiteral("yearComboBox"));
    auto *scroll = page.findChild<QScrollArea *>(QStringLiteral("dashboardScroll"));
    const int pickerBottom = picker->mapTo(scroll->widget(), QPoint(0, picker->height())).y();
    scroll->verticalScrollBar()->setValue(pickerBottom - scroll->viewport()->height() + 4);
    runUntilIdle();
    picker->showPopup();
    runUntilIdle();
    QWidget *list = picker->view()->window();
    const QPoint origin = page.mapToGlobal(QPoint(0, 0));
    const QRect all = QRect(origin, page.size()).united(list->geometry());
    QImage image(all.size(), QImage::Format_ARGB32);
    image.fill(Qt::darkGray);
    QPainter painter(&image);
    painter.drawPixmap(origin - all.topLeft(), page.grab());
    painter.drawPixmap(list->pos() - all.topLeft(), list->grab());
    painter.setPen(QPen(Qt::red, 2));
    painter.drawRect(QRect(origin - all.topLeft(), page.size()).adjusted(0, 0, -1, -1));
    painter.end();
    image.save(file);
    picker->hidePopup();
}

} // namespace

namespace {

int dashboardGallery(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    Theme::instance().applyTo(&app);
    const QDateTime now(QDate(2026, 12, 14), QTime(15, 20));

    for (const bool dark : {false, true}) {
        Theme::instance().setShopColors(QColor(0x1e, 0x88, 0xe5), QColor(0xff, 0x98, 0x00));
        Theme::instance().setDarkMode(dark);
        DashboardFixture fixture;
        fixture.statistics->document = demoDocument();
        fixture.load();
        Dashboard page(*fixture.myUser, *fixture.store, *fixture.home, *fixture.dashboard, [&] { return now; });
        grab(page, QSize(1280, 900),
             folder + (dark ? QStringLiteral("/dashboard_dark.png") : QStringLiteral("/dashboard.png")));
    }

    Theme::instance().setDarkMode(false);
    DashboardFixture empty;
    empty.load();
    Dashboard emptyPage(*empty.myUser, *empty.store, *empty.home, *empty.dashboard, [&] { return now; });
    grab(emptyPage, QSize(1280, 900), folder + QStringLiteral("/dashboard_empty.png"));

    DashboardFixture narrow;
    narrow.statistics->document = demoDocument();
    narrow.shops->currentStore.shopDetails->reducedColor = true;
    narrow.load();
    narrow.store->add(SetMobileMode{.mobileMode = true});
    Dashboard narrowPage(*narrow.myUser, *narrow.store, *narrow.home, *narrow.dashboard, [&] { return now; });
    grab(narrowPage, QSize(420, 900), folder + QStringLiteral("/dashboard_narrow.png"));

    DashboardFixture low;
    low.statistics->document = demoDocument();
    low.load();
    Dashboard lowPage(*low.myUser, *low.store, *low.home, *low.dashboard, [&] { return now; });
    grabOpenYearList(lowPage, folder + QStringLiteral("/dashboard_year_list.png"));
    return 0;
}

} // namespace

MORVANTIS_GALLERY(dashboard, dashboardGallery)
