// Renders the dashboard with demo figures offscreen into PNG files: dashboard_gallery <folder>.

#include <QApplication>
#include <QDir>
#include <QScrollArea>

#include "components/theme.h"
#include "core/local_cache.h"
#include "dashboard_fixture.h"
#include "features/dashboard/screens/dashboard.h"

namespace {

void grab(Dashboard &page, const QSize &size, const QString &file)
{
    page.resize(size);
    page.show();
    QTest::qWait(200);
    // The whole scrolled column, not only the visible part.
    auto *content = page.findChild<QWidget *>(QStringLiteral("dashboardContent"));
    content->resize(size.width(), content->sizeHint().height());
    QTest::qWait(100);
    content->grab().save(file);
}

} // namespace

int main(int argc, char **argv)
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
    return 0;
}
