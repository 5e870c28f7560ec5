// The checklist page: marks per row, remarks, and the list it hands back when it is left.

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "components/custom_app_bar.h"
#include "components/custom_text_field.h"
#include "features/jobs/screens/checklist.h"
#include "support/test_main.h"

using namespace jobs;

class ChecklistScreenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void twinRowsChangeAloneAndLeavingHandsTheListBack()
    {
        const JobChecklist twin{QString(), QStringLiteral("Display heil"), QString(), 0, 0};
        Checklist page({twin, twin});
        page.show();
        const QList<QToolButton *> exitMarks = page.findChildren<QToolButton *>(QStringLiteral("exitMarkButton"));
        QCOMPARE(exitMarks.size(), 6);
        // A new job shows the check mark chosen in both groups.
        QVERIFY(exitMarks[0]->property("chosen").toBool());
        QTest::mouseClick(exitMarks[4], Qt::LeftButton); // the cross of the second row
        const QList<CustomTextField *> remarks = page.findChildren<CustomTextField *>(QStringLiteral("remarkField"));
        remarks[1]->focusInput();
        QTest::keyClicks(remarks[1]->inputWidget(), QStringLiteral("Kratzer"));

        QCOMPARE(page.items()[0], twin);
        QCOMPARE(page.items()[1].after, 1);
        QCOMPARE(page.items()[1].before, 0);
        QCOMPARE(page.items()[1].notes, QStringLiteral("Kratzer"));

        QSignalSpy left(&page, &Checklist::left);
        Q_EMIT page.findChild<CustomAppBar *>(QStringLiteral("checklistAppBar"))->backRequested();
        QCOMPARE(left.size(), 1);
        QCOMPARE(left.first().first().value<QList<JobChecklist>>(), page.items());
    }

    void emptyChecklistShowsOnlyTheHeader()
    {
        Checklist page({});
        QVERIFY(page.findChildren<QWidget *>(QStringLiteral("checklistRow")).isEmpty());
        QSignalSpy left(&page, &Checklist::left);
        Q_EMIT page.findChild<CustomAppBar *>(QStringLiteral("checklistAppBar"))->backRequested();
        QCOMPARE(left.size(), 1);
    }
};

MORVANTIS_TEST(ChecklistScreenTest)
#include "checklist_test.moc"
