// The real program against the test backend with the demo shop: a customer walks the public kiosk from
// the link to the signed job, and a worker leaves the internal kiosk with the shop's PIN.
//
// With MORVANTIS_SCREENSHOT_DIR set, every step and dialog is saved there, light and dark.

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include "app/morvantis.h"
#include "app_test_support.h"
#include "components/custom_dialog.h"
#include "components/custom_text_field.h"
#include "components/page_stack.h"
#include "components/signature_pad.h"
#include "components/theme.h"
#include "features/kiosk/blocs/kiosk_bloc.h"
#include "features/kiosk/blocs/kiosk_form.h"
#include "features/kiosk/screens/kiosk_mode.h"
#include "features/kiosk/screens/kiosk_mode_select_target.h"
#include "features/kiosk/screens/kiosk_step_template.h"
#include "features/kiosk/screens/kiosk_steps.h"
#include "navigation/home/home_bloc.h"
#include "shell/home_screen.h"
#include "shell/version_overlay.h"
#include "support/demo_data.h"
#include "support/routes/demo_shop_routes.h"
#include "support/test_main.h"

using namespace home;
using namespace kiosk;

using namespace Qt::StringLiterals;

// Drives the kiosk with mouse and key events and checks the outcome in three places: the widgets
// on screen, the state of the start page's bloc and the requests that reached the test backend.
// Every test gets a new harness with freshly seeded data and starts the program itself, either
// with a public link or by signing in as a worker. Steps and tiles are looked up again while they
// are awaited, because pages appear some time after the tap that leads to them. The host widget
// also serves as a signal: once it can no longer be found, the customer's walk has ended.
class KioskEndToEndTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AppHarness> m_harness;
    // Filled anew by init(); the tests take the shop number for the link and the worker's sign-in
    // data from it.
    DemoSignIn m_demo;

    // Valid only between init() and cleanup(), as it dereferences the pointer those two set and
    // reset.
    AppHarness &harness() { return *m_harness; }

    void grab(const QString &name, QWidget *widget = nullptr)
    {
        wholeprogram::screenshot(widget ? widget : &harness().view(), u"kiosk_"_s + name);
    }

    // Null while no step host is in the view. It is looked up on every call, so no caller keeps a
    // pointer to a host that has since been removed.
    KioskMode *host() { return harness().view().findChild<KioskMode *>(); }

    // Matches the object name, which tiles of one kind share, together with the accessible name.
    // Hidden tiles are skipped, so a tile of the same name that is not on screen does not count as
    // found.
    KioskTile *visibleTile(const QString &objectName, const QString &text)
    {
        KioskMode *page = host();
        if (!page)
            return nullptr;
        for (KioskTile *tile : page->findChildren<KioskTile *>(objectName)) {
            if (tile->isVisible() && tile->accessibleName() == text)
                return tile;
        }
        return nullptr;
    }

    void tap(const QString &objectName, const QString &text)
    {
        KioskTile *tile = nullptr;
        // The lookup is repeated until the tile shows up. A timeout is recorded as a failure and
        // returns from tap() alone, not from the calling test.
        QTRY_VERIFY2((tile = visibleTile(objectName, text)), qPrintable(text));
        QTest::mouseClick(tile, Qt::LeftButton);
    }

    void forward()
    {
        KioskMode *page = host();
        QVERIFY(page && page->currentStep());
        // Clicks the button of the step that is current right now, so callers wait for the step
        // they mean before they go forward.
        QTest::mouseClick(page->currentStep()->frame()->forwardButton(), Qt::LeftButton);
    }

    template <typename Step> Step *waitForStep()
    {
        Step *step = nullptr;
        // The macro contains a plain return, which a function with a return value does not allow;
        // the lambda gives it a void function to leave. After a timeout the failure is recorded
        // and the result is null.
        [&] {
            QTRY_VERIFY((step = qobject_cast<Step *>(host() ? host()->currentStep() : nullptr)));
        }();
        return step;
    }

    void type(QWidget *in, const QString &name, const QString &text)
    {
        auto *field = in->findChild<CustomTextField *>(name);
        QVERIFY2(field, qPrintable(name));
        // The keys go to the inner input widget, which is the one that edits the text; the field
        // around it is only its container.
        QTest::keyClicks(field->inputWidget(), text);
    }

    static QWidget *openDialog(const QString &name) { return wholeprogram::openFrame(name); }

private Q_SLOTS:
    void init()
    {
        m_harness = std::make_unique<AppHarness>();
        // Seeding needs the harness's backend, so the harness comes first. The program is started
        // later, in the test itself, and therefore finds the data in place.
        m_demo = seedDemoData(harness().backend(), u"Werkstatt!2024"_s);
        completeDemoShops(harness().backend());
    }
    void cleanup()
    {
        // The theme is shared by the whole process. Resetting it keeps the dark row's setting from
        // reaching the next test.
        m_harness.reset();
        Theme::instance().reset();
    }

    void aCustomerSignsAJobOnThePublicKiosk_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        // The dark row repeats the same walk, so it is added only when screenshots are wanted.
        if (!qEnvironmentVariable("MORVANTIS_SCREENSHOT_DIR").isEmpty())
            QTest::newRow("dark") << true;
    }

    void aCustomerSignsAJobOnThePublicKiosk()
    {
        QFETCH(bool, dark);
        harness().start({1280, 720}, {u"morvantis"_s, u"/frontend/kiosk/store/%1"_s.arg(m_demo.shopNumber)});
        KioskModeSelectTarget *start = nullptr;
        QTRY_VERIFY((start = harness().view().findChild<KioskModeSelectTarget *>()));
        QTRY_VERIFY(start->findChild<QLabel *>(u"shopNameLabel"_s));
        // Only the internal kiosk has a way back; the other test clicks this very button.
        QVERIFY(!start->findChild<QToolButton *>(u"kioskBackButton"_s));
        if (dark) {
            Theme::instance().setDarkMode(true);
            Theme::instance().applyTo(qApp);
        }
        grab(u"01_start"_s);

        QTest::mouseClick(start->findChild<KioskTile *>(u"repairTile"_s), Qt::LeftButton);
        tap(u"groupTile"_s, u"Smartphone"_s);
        waitForStep<SelectManufacturer>();
        grab(u"02_manufacturer"_s);
        tap(u"manufacturerTile"_s, u"Apple"_s);
        waitForStep<SelectTag>();
        tap(u"tagTile"_s, u"iPhone 15"_s);
        // Choosing "iPhone 15" keeps the customer on the tag step and brings up narrower tags, so
        // the wait is for a tile and not for another step.
        QTRY_VERIFY(visibleTile(u"tagTile"_s, u"Pro Max"_s));
        QVERIFY(visibleTile(u"tagTile"_s, u"Sonstige"_s));
        grab(u"03_tags"_s);
        tap(u"tagTile"_s, u"Pro"_s);
        waitForStep<SelectModell>();
        grab(u"04_model"_s);
        tap(u"modelTile"_s, u"iPhone 15 Pro"_s);
        waitForStep<SelectErrors>();
        QTRY_VERIFY(visibleTile(u"errorTile"_s, u"Displaybruch"_s));
        // This check follows the wait for "Displaybruch" on purpose: before the tiles are there,
        // the absence of one would prove nothing.
        QVERIFY(!visibleTile(u"errorTile"_s, u"Wasserschaden"_s));
        tap(u"errorTile"_s, u"Displaybruch"_s);
        tap(u"errorTile"_s, u"Akku schwach"_s);
        host()->togglePanel();
        grab(u"05_errors"_s);
        host()->togglePanel();
        forward();
        EnterDetails *details = waitForStep<EnterDetails>();
        // Nothing has been typed into this field, so the amount has to come from the choices made
        // so far.
        QTRY_COMPARE(details->findChild<CustomTextField *>(u"kvaFromField"_s)->text(), u"129,90"_s);
        type(details, u"errorNotesField"_s, u"Seit dem Sturz flackert das Bild"_s);
        grab(u"06_details"_s);
        forward();
        EnterCustomerDetails *customer = waitForStep<EnterCustomerDetails>();
        forward();
        // Compares the step object itself: going forward with an empty form must leave the same
        // step in place.
        QCOMPARE(host()->currentStep(), customer); // required fields are empty
        type(customer, u"firstNameField"_s, u"Lea"_s);
        type(customer, u"lastNameField"_s, u"Sommer"_s);
        type(customer, u"streetField"_s, u"Kastanienallee 4"_s);
        type(customer, u"plzField"_s, u"10435"_s);
        type(customer, u"cityField"_s, u"Berlin"_s);
        grab(u"07_customer"_s);
        forward();
        Summary *summary = waitForStep<Summary>();
        grab(u"08_summary"_s);

        QTest::mouseClick(summary->findChild<QAbstractButton *>(u"sendJobButton"_s), Qt::LeftButton);
        QWidget *dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog(u"kioskSignatureDialog"_s)));
        auto *pad = dialog->findChild<SignaturePad *>(u"signaturePad"_s);
        QVERIFY(pad);
        QTest::mousePress(pad, Qt::LeftButton, {}, QPoint(60, 200));
        // Draws a zigzag of 13 points: y is 200 - x % 80, so x = 60 gives 140, x = 80 jumps to
        // 200, x = 100 gives 180 and x = 140 is back at 140.
        for (int x = 60; x <= 300; x += 20)
            QTest::mouseMove(pad, QPoint(x, 200 - (x % 80)));
        QTest::mouseRelease(pad, Qt::LeftButton, {}, QPoint(300, 180));
        QVERIFY(!pad->isEmpty());
        grab(u"09_signature"_s, dialog);
        QTest::mouseClick(dialog->findChild<QAbstractButton *>(u"signatureConfirmButton"_s), Qt::LeftButton);

        Submitted *submitted = waitForStep<Submitted>();
        const QString path = u"/jobs/public/kiosk/%1"_s.arg(m_demo.shopNumber);
        QTRY_COMPARE(harness().backend().requests("POST", path).size(), 1);
        const BackendRequest sent = harness().backend().requests("POST", path).first();
        for (const auto &[name, value] : sent.headers)
            QVERIFY(name.toLower() != "authorization");
        const QString number = start->context().bloc->state().jobNumber.value_or(QString());
        // Has to hold before the labels are checked, since every text contains an empty string.
        QVERIFY(!number.isEmpty());
        QVERIFY(submitted->findChild<QLabel *>(u"submittedStepOneLabel"_s)->text().contains(number));
        QVERIFY(submitted->findChild<QLabel *>(u"submittedAddressLabel"_s)->text().contains(u"A"_s + number));
        grab(u"10_submitted"_s);

        QTest::mouseClick(submitted->findChild<QAbstractButton *>(u"finishButton"_s), Qt::LeftButton);
        QTRY_VERIFY(!host());
        // The start page outlives the step host, so its bloc can still be read here. Nothing the
        // customer entered may remain for the next one.
        for (TextController *input : start->context().bloc->form().all())
            QVERIFY(input->text().isEmpty());
        QVERIFY(start->context().bloc->state().password.isEmpty());
    }

    void aWorkerLeavesTheInternalKioskWithThePin()
    {
        harness().start();
        auto *home = harness().signInToHome(m_demo.email, m_demo.password);
        QVERIFY(home);
        harness().morvantis()->homeSession()->home()->add(HomeChangeMenu{.status = HomeStatus::settings});
        QWidget *entry = nullptr;
        // The tile has no name of its own to search for: its title label is found by text and the
        // label's parent is what gets clicked.
        QTRY_VERIFY(home->currentPage() && [&] {
            for (QLabel *label : home->currentPage()->findChildren<QLabel *>(u"tileTitle"_s)) {
                if (label->text() == u"Kiosk Mode (mit Auftrag)"_s)
                    entry = label->parentWidget();
            }
            return entry != nullptr;
        }());
        QTest::mouseClick(entry, Qt::LeftButton);
        KioskModeSelectTarget *start = nullptr;
        QTRY_VERIFY((start = harness().view().findChild<KioskModeSelectTarget *>()));
        QTRY_VERIFY(start->findChild<QLabel *>(u"shopNameLabel"_s));

        // A customer in the middle of the steps: closing the window is refused, the steps go with their
        // entries, and the PIN is asked for. A wrong PIN closes the prompt silently.
        QTest::mouseClick(start->findChild<KioskTile *>(u"repairTile"_s), Qt::LeftButton);
        QTRY_VERIFY(host());
        tap(u"groupTile"_s, u"Smartphone"_s);
        waitForStep<SelectManufacturer>();
        // Set directly as a trace of customer input, which the refused closing has to wipe.
        start->context().bloc->form().notesController->setText(u"Bitte schnell"_s);
        QVERIFY(!harness().view().window()->close());
        QTRY_VERIFY(!host());
        QVERIFY(start->context().bloc->form().notesController->text().isEmpty());
        QVERIFY(!start->context().bloc->state().group);
        QVERIFY(start->pinOverlayShown());
        grab(u"11_pin"_s);
        auto *pin = start->findChild<CustomTextField *>(u"kioskPinField"_s);
        QTest::keyClicks(pin->inputWidget(), u"999"_s);
        QTest::mouseClick(start->findChild<QAbstractButton *>(u"pinConfirmButton"_s), Qt::LeftButton);
        // Checked without waiting: the prompt has to be gone as soon as the click returns, while
        // the kiosk page stays.
        QVERIFY(!start->pinOverlayShown());
        QVERIFY(harness().view().findChild<KioskModeSelectTarget *>());

        QTest::mouseClick(start->findChild<QToolButton *>(u"kioskBackButton"_s), Qt::LeftButton);
        QVERIFY(start->pinOverlayShown());
        // The pointer from the first prompt is used again, so the field has to outlive the closing
        // of the prompt.
        QTest::keyClicks(pin->inputWidget(), u"01234"_s);
        QTest::mouseClick(start->findChild<QAbstractButton *>(u"pinConfirmButton"_s), Qt::LeftButton);
        QTRY_VERIFY(!harness().view().findChild<KioskModeSelectTarget *>());
        QCOMPARE(harness().screen(), RootScreen::home);
    }
};

// The moc file is included below because the class with Q_OBJECT is declared in this source file
// and not in a header.
MORVANTIS_TEST(KioskEndToEndTest)
#include "kiosk_end_to_end_test.moc"
