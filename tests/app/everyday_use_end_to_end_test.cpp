// The real program against the test backend with the demo shop: small things met every day. The
// what's-new overlay closes with Escape, the mouse wheel passing over the customer form's "Kategorie"
// leaves it alone and scrolls the form, and the maintenance list, a side-bar page, has no back arrow.

#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>

#include "app_test_support.h"
#include "shell/home_side_bar.h"
#include "support/demo_data.h"
#include "support/routes/demo_shop_routes.h"
#include "support/test_main.h"
#include "support/wheel_turn.h"

using namespace Qt::StringLiterals;

class EverydayUseEndToEndTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AppHarness> m_harness;
    DemoSignIn m_demo;

private Q_SLOTS:
    void init()
    {
        m_harness = std::make_unique<AppHarness>();
        m_demo = seedDemoData(m_harness->backend(), u"Werkstatt!2024"_s);
        completeDemoShops(m_harness->backend());
        m_harness->start(QSize(1280, 720));
    }
    void cleanup() { m_harness.reset(); }

    void whatsNewClosesWithEscape()
    {
        QTRY_COMPARE(m_harness->screen(), RootScreen::welcome);
        m_harness->signInThroughForm(m_demo.email, m_demo.password);
        QTRY_COMPARE_WITH_TIMEOUT(m_harness->screen(), RootScreen::home, 10000);
        auto *home = qobject_cast<HomeScreen *>(m_harness->morvantis()->currentScreen());
        QVERIFY(home);
        QTRY_VERIFY(home->versionOverlay() && home->versionOverlay()->isVisible());
        QWidget *focused = QApplication::focusWidget() ? QApplication::focusWidget() : home;
        QTest::keyClick(focused, Qt::Key_Escape);
        QTRY_VERIFY(!home->versionOverlay());
    }

    void theWheelLeavesTheCustomersCategoryAlone()
    {
        HomeScreen *home = m_harness->signInToHome(m_demo.email, m_demo.password);
        QVERIFY(home);
        QTest::mouseClick(sideBarButton(home, HomeStatus::customers), Qt::LeftButton);
        QWidget *add = nullptr;
        QTRY_VERIFY((add = home->currentPage() ? home->currentPage()->findChild<QWidget *>(u"addButton"_s) : nullptr));
        QTest::mouseClick(add, Qt::LeftButton);
        QComboBox *category = nullptr;
        QTRY_VERIFY((category = m_harness->view().findChild<QComboBox *>(u"categoryCombo"_s)) && category->isVisible());
        const QString before = category->currentText();
        QVERIFY(!category->hasFocus());
        QScrollArea *form = nullptr;
        for (QWidget *parent = category->parentWidget(); parent && !form; parent = parent->parentWidget())
            form = qobject_cast<QScrollArea *>(parent);
        QVERIFY(form);
        QScrollBar *bar = form->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        // Scrolled to the field, the pointer rests on it while the wheel turns: the form scrolls under it,
        // the field keeps its value and moves with the form, and the next turn finds whatever lies under
        // the pointer then.
        form->ensureWidgetVisible(category, 0, 150);
        const int start = bar->value();
        const int notches = start < bar->maximum() ? -1 : 1;
        const QPoint pointer = category->mapToGlobal(category->rect().center());
        QWidget *under = m_harness->view().childAt(m_harness->view().mapFromGlobal(pointer));
        QVERIFY(under == category || category->isAncestorOf(under));
        const int top = category->mapToGlobal(QPoint(0, 0)).y();
        for (int turn = 0; turn < 3; ++turn)
            turnWheelAt(&m_harness->view(), pointer, notches);
        QCOMPARE(category->currentText(), before);
        QTRY_VERIFY(notches < 0 ? bar->value() > start : bar->value() < start);
        QCOMPARE(category->mapToGlobal(QPoint(0, 0)).y(), top - (bar->value() - start));
    }

    void theMaintenanceListHasNoBackArrow()
    {
        HomeScreen *home = m_harness->signInToHome(m_demo.email, m_demo.password);
        QVERIFY(home);
        SideBarButton *maintenances = sideBarButton(home, HomeStatus::maintenance);
        QVERIFY(maintenances);
        QTest::mouseClick(maintenances, Qt::LeftButton);
        QTRY_VERIFY(home->currentPage() && home->currentPage()->objectName() == u"maintenancesScreen"_s);
        QVERIFY(!home->currentPage()->findChild<QWidget *>(u"backButton"_s));
    }
};

MORVANTIS_TEST(EverydayUseEndToEndTest)
#include "everyday_use_end_to_end_test.moc"
