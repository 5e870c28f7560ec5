#include <QLabel>
#include <QPixmapCache>
#include <QTest>

#include "app/splash_screen.h"
#include "assets/assets.h"
#include "support/test_main.h"

class SplashScreenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The logo fits half the screen's width and height, scaled from the picture at its own size. That
    // picture lives with the screen alone: in the application's picture cache its 1.5 MB of pixels would
    // stay for the whole session, long after the screen is gone.
    void theLogoIsScaledFromAPictureOnlyTheScreenKeeps()
    {
        QPixmapCache::clear();
        const QImage source = assetImage(QStringLiteral("assets/logo.png"));
        const auto expected = [&source](QSize box) {
            return QPixmap::fromImage(source).scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation).toImage();
        };
        SplashScreen splash(nullptr, nullptr);
        splash.resize(1000, 800);
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        auto *logo = splash.findChild<QLabel *>(QStringLiteral("splashLogoLabel"));
        QVERIFY(logo);
        QCOMPARE(logo->pixmap().size(), source.size().scaled(500, 400, Qt::KeepAspectRatio));
        QCOMPARE(logo->pixmap().toImage(), expected(QSize(500, 400)));
        QPixmap cached;
        QVERIFY(!QPixmapCache::find(QStringLiteral(":/assets/logo.png"), &cached));

        splash.resize(600, 400);
        QTRY_COMPARE(logo->pixmap().size(), source.size().scaled(300, 200, Qt::KeepAspectRatio));
        QCOMPARE(logo->pixmap().toImage(), expected(QSize(300, 200)));
        QVERIFY(!QPixmapCache::find(QStringLiteral(":/assets/logo.png"), &cached));
    }
};

MORVANTIS_TEST(SplashScreenTest)
#include "splash_screen_test.moc"
