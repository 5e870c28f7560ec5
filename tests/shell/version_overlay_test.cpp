#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "components/theme.h"
#include "core/utils/program_version.h"
#include "shell/version_overlay.h"
#include "support/test_main.h"
#include "version_history/version.h"

using namespace home;

using namespace Qt::StringLiterals;

class VersionOverlayTest : public QObject {
    Q_OBJECT

    QWidget m_home;
    QDateTime m_now = QDateTime(QDate(2026, 10, 1), QTime(9, 0));

    VersionOverlay *overlay(bool reducedColor = false)
    {
        auto *created = new VersionOverlay(reducedColor, &m_home, [this] { return m_now; });
        created->show();
        return created;
    }
    static QString text(VersionOverlay *overlay, const QString &name)
    {
        return overlay->findChild<QLabel *>(name)->text();
    }
    static int noteCount(VersionOverlay *overlay)
    {
        return int(overlay->findChildren<QWidget *>(u"versionNoteRow"_s).size());
    }
    static bool warningShown(VersionOverlay *overlay)
    {
        return overlay->findChild<QWidget *>(u"versionWarning"_s)->isVisibleTo(overlay);
    }

private Q_SLOTS:
    void init()
    {
        Theme::instance().reset();
        m_home.resize(1000, 700);
        m_home.show();
    }
    void cleanup() { qDeleteAll(m_home.findChildren<VersionOverlay *>(Qt::FindDirectChildrenOnly)); }

    void opensAtTheRunningVersionAndCoversTheHomeScreen()
    {
        VersionOverlay *shown = overlay();
        QCOMPARE(shown->geometry(), m_home.rect());
        QCOMPARE(text(shown, u"versionHeadingLabel"_s), u"Version: "_s + programVersion());
        QCOMPARE(text(shown, u"versionQuestionLabel"_s), u"Was ist neu?"_s);
        QCOMPARE(noteCount(shown), int(versionInfos().last().infos.size()));
        // Forward at the newest entry changes nothing.
        shown->forward();
        QCOMPARE(shown->browser().currentShownVersion(), programVersion());

        const QWidget *panel = shown->findChild<QWidget *>(u"versionPanel"_s);
        QCOMPARE(panel->width(), 500);
        QCOMPARE(panel->height(), 560);
        auto *close = shown->findChild<QToolButton *>(u"versionCloseButton"_s);
        QVERIFY(close->isVisibleTo(shown));
        QVERIFY(panel->rect().contains(close->geometry()));
    }

    void stepsBackToOlderVersions()
    {
        VersionOverlay *shown = overlay();
        shown->back();
        QCOMPARE(shown->browser().currentShownVersion(), u"3.11.0"_s);
        QCOMPARE(text(shown, u"versionQuestionLabel"_s), u"Was war neu?"_s);
        QCOMPARE(noteCount(shown), 4);
    }

    void onlyTheMigrationReleasesShowTheWarning()
    {
        VersionOverlay *shown = overlay();
        while (!shown->browser().isFirstEntry())
            shown->back();
        QStringList warned;
        int visited = 0;
        for (;;) {
            ++visited;
            if (warningShown(shown))
                warned << shown->browser().currentShownVersion();
            QCOMPARE(noteCount(shown), int(shown->browser().shownEntry().infos.size()));
            if (shown->browser().isLastEntry())
                break;
            shown->forward();
        }
        QCOMPARE(visited, int(versionInfos().size()));
        QCOMPARE(warned, (QStringList{u"2.0.0"_s, u"2.0.1"_s, u"2.0.2"_s, u"2.0.3"_s, u"2.0.4"_s, u"2.0.5"_s}));
    }

    void narrowScreensGetANarrowerPanel()
    {
        m_home.resize(500, 600);
        VersionOverlay *shown = overlay();
        QCOMPARE(shown->findChild<QWidget *>(u"versionPanel"_s)->width(), 450);
    }

    void fiveQuickTapsOnTheHeadingAskForTheGame()
    {
        VersionOverlay *shown = overlay();
        QSignalSpy game(shown, &VersionOverlay::gameRequested);
        auto *heading = shown->findChild<QLabel *>(u"versionHeadingLabel"_s);
        for (int tap = 1; tap <= 4; ++tap) {
            m_now = m_now.addMSecs(300);
            QTest::mouseClick(heading, Qt::LeftButton);
        }
        QCOMPARE(game.count(), 0);
        m_now = m_now.addMSecs(300);
        QTest::mouseClick(heading, Qt::LeftButton);
        QCOMPARE(game.count(), 1);
        // A pause of a second starts counting afresh.
        m_now = m_now.addSecs(1);
        QTest::mouseClick(heading, Qt::LeftButton);
        QCOMPARE(game.count(), 1);
        // The question below the heading is no way in.
        QTest::mouseClick(shown->findChild<QLabel *>(u"versionQuestionLabel"_s), Qt::LeftButton);
        QCOMPARE(game.count(), 1);
    }

    void theCrossOnlyReportsTheWishToClose()
    {
        VersionOverlay *shown = overlay();
        QSignalSpy closing(shown, &VersionOverlay::closeRequested);
        QTest::mouseClick(shown->findChild<QToolButton *>(u"versionCloseButton"_s), Qt::LeftButton);
        QCOMPARE(closing.count(), 1);
        QVERIFY(shown->isVisible());
    }
};

MORVANTIS_TEST(VersionOverlayTest)
#include "version_overlay_test.moc"
