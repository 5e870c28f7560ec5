// The kiosk self-registration: the PIN compared as a number, the tile layout and a registration in
// English against the test backend.

#include <QTest>

#include "components/container_icon_button.h"
#include "components/custom_text_field.h"
#include "components/flush_bar.h"
#include "components/page_stack.h"
#include "features/customers/blocs/add_customer_bloc.h"
#include "features/customers/screens/add_customer_screen.h"
#include "features/customers/screens/customer_kiosk.h"
#include "support/api_test_environment.h"
#include "support/test_main.h"

using namespace customers;

namespace {

QStringList kioskFlushTexts(QWidget *window)
{
    QStringList texts;
    for (FlushBar *bar : window->findChildren<FlushBar *>())
        texts << bar->title() + QStringLiteral(": ") + bar->message();
    return texts;
}

} // namespace

class CustomerKioskTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pinsCompareAsNumbers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("matches");
        QTest::newRow("same number") << "42" << true;
        QTest::newRow("leading zeros") << "0042" << true;
        QTest::newRow("other number") << "43" << false;
        QTest::newRow("empty") << "" << false;
    }

    void pinsCompareAsNumbers()
    {
        QFETCH(QString, typed);
        QFETCH(bool, matches);
        QCOMPARE(SelfAddCustomer::pinMatches(typed, 42), matches);
    }

    void tilesStackAtSixHundredFifty()
    {
        SelfAddCustomer kiosk({});
        kiosk.resize(650, 800);
        QVERIFY(!kiosk.tilesSideBySide());
        kiosk.resize(651, 800);
        QVERIFY(kiosk.tilesSideBySide());
        kiosk.resize(350, 800);
        QCOMPARE(kiosk.pinCardWidth(), 300);
        kiosk.resize(340, 800);
        QCOMPARE(kiosk.pinCardWidth(), 290);
    }

    void anEnglishRegistrationSaysSaved()
    {
        ApiTestEnvironment env;
        env.signIn();
        PageStack stack;
        stack.resize(1000, 800);
        stack.show();
        auto *kiosk = new SelfAddCustomer({.api = env.api()});
        stack.setRoot(kiosk);
        auto *tile = kiosk->findChild<QWidget *>(QStringLiteral("flagTile_english"));
        QVERIFY(tile);
        QTest::mouseClick(tile, Qt::LeftButton);
        QTRY_COMPARE(stack.pushedPages().size(), 1);
        auto *editor = qobject_cast<AddCustomerScreen *>(stack.top());
        QVERIFY(editor->bloc().state().kiosk);
        QVERIFY(!editor->findChild<CustomTextField *>(QStringLiteral("taxNumberField"))->isVisibleTo(editor));
        QCOMPARE(editor->findChild<ContainerIconButton *>(QStringLiteral("saveButton"))->label(),
                 QStringLiteral("Save customer"));
        editor->findChild<CustomTextField *>(QStringLiteral("lastNameField"))->setText(QStringLiteral("Smith"));
        editor->findChild<ContainerIconButton *>(QStringLiteral("saveButton"))->click();
        QTRY_COMPARE(stack.pushedPages().size(), 0);
        QTRY_VERIFY(kioskFlushTexts(&stack).contains(QStringLiteral("Saved: der Kunde wurde erfolgreich gespeichert")));
        const std::vector<Json> stored = env.backend().records(QStringLiteral("customers"));
        QVERIFY(std::any_of(stored.cbegin(), stored.cend(), [](const Json &record) {
            return record.value("last_name", "") == "Smith" && record.value("category", "") == "person";
        }));
    }

    void closingTheWindowAsksForThePinAndDropsTheRegistration()
    {
        ApiTestEnvironment env;
        env.signIn();
        PageStack stack;
        stack.resize(1000, 800);
        stack.show();
        auto *kiosk = new SelfAddCustomer({.api = env.api()});
        stack.setRoot(kiosk);
        QTest::mouseClick(kiosk->findChild<QWidget *>(QStringLiteral("flagTile_english")), Qt::LeftButton);
        QTRY_COMPARE(stack.pushedPages().size(), 1);
        stack.top()->findChild<CustomTextField *>(QStringLiteral("lastNameField"))->setText(QStringLiteral("Smith"));

        QVERIFY(!stack.close());
        QVERIFY(stack.isVisible());
        QTRY_COMPARE(stack.pushedPages().size(), 0);
        QVERIFY(kiosk->pinDialogShown());
    }
};

MORVANTIS_TEST(CustomerKioskTest)
#include "customer_kiosk_test.moc"
