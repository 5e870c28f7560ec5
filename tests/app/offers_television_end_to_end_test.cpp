// The real program against the test backend with the demo shop: a worker creates and changes an offer
// on the offers page, then opens the television display, whose counter starts at the shop's job
// offset plus its closed jobs and counts a job created meanwhile.
//
// With MORVANTIS_SCREENSHOT_DIR set, the pages are saved there, light and dark.

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include "app_test_support.h"
#include "components/color_picker_dialog.h"
#include "components/container_icon_button.h"
#include "components/custom_app_bar.h"
#include "components/custom_text_field.h"
#include "components/theme.h"
#include "features/offers/screens/add_offer_screen.h"
#include "features/offers/screens/offers_screen.h"
#include "features/television/screens/flip_counter.h"
#include "features/television/screens/television_screen.h"
#include "navigation/home/home_bloc.h"
#include "offer_components/offer_carousel.h"
#include "shell/home_screen.h"
#include "support/demo_data.h"
#include "support/routes/demo_shop_routes.h"
#include "support/test_main.h"

using namespace home;
using namespace offers;
using namespace television;

using namespace Qt::StringLiterals;

// Drives the real program with mouse, keys and signals, and checks each step both in the widgets
// and in the records the test backend holds. The harness is rebuilt and seeded for each data row
// before the program starts, so the job offset is in place when the first page loads. The helpers
// between reach everything through that harness, so they work only from init() until cleanup().
// The offer part runs first and the television part follows in the same session, with counts read
// from the backend rather than fixed numbers.
class OffersTelevisionEndToEndTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AppHarness> m_harness;
    DemoSignIn m_demo;

    AppHarness &harness() { return *m_harness; }

    void grab(const QString &name) { wholeprogram::screenshot(&harness().view(), u"offers_tv_"_s + name); }

    // Goes to the settings page first, whatever page is shown, and looks there for a tile whose
    // title is exactly `title`. The parent of the title label is what gets clicked.
    void openHubTile(HomeScreen *home, const QString &title)
    {
        harness().morvantis()->homeSession()->home()->add(HomeChangeMenu{.status = HomeStatus::settings});
        QWidget *entry = nullptr;
        // The lambda runs again at each poll, so tiles built later are still found. Testing
        // currentPage() first keeps it from searching a null page, and `entry` is left set for the
        // click below.
        QTRY_VERIFY(home->currentPage() && [&] {
            for (QLabel *label : home->currentPage()->findChildren<QLabel *>(u"tileTitle"_s)) {
                if (label->text() == title)
                    entry = label->parentWidget();
            }
            return entry != nullptr;
        }());
        QTest::mouseClick(entry, Qt::LeftButton);
    }

    // Answers the open colour dialog with `color`.
    void chooseColor(const QString &button, QWidget *editor, const QColor &color)
    {
        QTest::mouseClick(editor->findChild<QToolButton *>(button), Qt::LeftButton);
        // A QPointer turns null when the dialog is destroyed, which is what the last wait here
        // checks. A plain pointer would dangle instead.
        QPointer<ColorPickerDialog> dialog;
        QTRY_VERIFY((dialog = editor->window()->findChild<ColorPickerDialog *>()) && dialog->isVisible());
        dialog->pickColor(color);
        QTest::mouseClick(dialog->findChild<ContainerIconButton *>(u"saveButton"_s), Qt::LeftButton);
        // The dialog goes once the editor has taken its colour.
        QTRY_VERIFY(!dialog);
    }

    // Returns a copy of the first offer with this first line, so a result kept by the caller does
    // not change with later saves. Nothing found gives nullopt, which lets a QTRY macro poll it
    // until the offer arrives.
    std::optional<Json> storedOffer(const QString &line1)
    {
        for (const Json &offer : harness().backend().records(u"offers"_s))
            if (offer.value("line_1", std::string()) == line1.toStdString())
                return offer;
        return std::nullopt;
    }

    // Counts a job as closed only if "closed_at" exists and is not null. The contains() check has
    // to come first, because reading a missing key of a const JSON object is not allowed.
    int closedJobs()
    {
        int closed = 0;
        for (const Json &job : harness().backend().records(u"jobs"_s))
            closed += job.contains("closed_at") && !job["closed_at"].is_null() ? 1 : 0;
        return closed;
    }

private Q_SLOTS:
    void init()
    {
        m_harness = std::make_unique<AppHarness>();
        m_demo = seedDemoData(harness().backend(), u"Werkstatt!2024"_s);
        completeDemoShops(harness().backend());
        for (const Json &shop : harness().backend().records(u"shops"_s)) {
            // Changes a copy of the details and writes it back whole, so the other details stay as
            // seeded. Each shop gets the offset, so it does not matter which one the demo sign-in
            // belongs to.
            Json details = shop.value("shop_details", Json::object());
            details["job_offset"] = 1200;
            harness().backend().updateRecord(u"shops"_s, QString::number(shop["shop_number"].get<qint64>()),
                                             {{"shop_details", details}});
        }
    }
    void cleanup()
    {
        // The theme is one shared instance that outlives the harness, so it is set back here;
        // otherwise the dark row's shade would carry over into whatever runs next.
        m_harness.reset();
        Theme::instance().reset();
    }

    void anOfferIsMadeAndTheTelevisionCountsJobs_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        // The dark row exists only when pictures are wanted; without the directory the test runs
        // once, in light.
        if (!qEnvironmentVariable("MORVANTIS_SCREENSHOT_DIR").isEmpty())
            QTest::newRow("dark") << true;
    }

    void anOfferIsMadeAndTheTelevisionCountsJobs()
    {
        QFETCH(bool, dark);
        harness().start({1280, 860});
        auto *home = harness().signInToHome(m_demo.email, m_demo.password);
        QVERIFY(home);
        if (dark) {
            Theme::instance().setDarkMode(true);
            Theme::instance().applyTo(qApp);
        }

        openHubTile(home, u"Angebote"_s);
        OffersScreen *offers = nullptr;
        QTRY_VERIFY((offers = harness().view().findChild<OffersScreen *>()));
        // The seeded number is kept as the base for later checks: one new offer must make it
        // `seeded + 1`, however many the demo data holds.
        const int seeded = int(harness().backend().records(u"offers"_s).size());
        QVERIFY(seeded >= 4);
        QTRY_COMPARE(offers->tiles().size(), seeded);
        QCOMPARE(offers->pageText(), u"1 / 1"_s);
        grab(u"01_offers"_s);

        QTest::mouseClick(offers->findChild<ContainerIconButton *>(u"createOfferButton"_s), Qt::LeftButton);
        AddOfferScreen *editor = nullptr;
        QTRY_VERIFY((editor = harness().view().findChild<AddOfferScreen *>()) && editor->isVisible());
        QTest::keyClicks(editor->findChild<CustomTextField *>(u"line1Field"_s)->inputWidget(), u"Sommer-Check"_s);
        QTest::keyClicks(editor->findChild<CustomTextField *>(u"line2Field"_s)->inputWidget(), u"nur 29 Euro"_s);
        QTest::keyClicks(editor->findChild<CustomTextField *>(u"line3Field"_s)->inputWidget(), u"bis Ostern"_s);
        // The colours are written alpha first, as they are stored: 0xff00897b is opaque and comes
        // back as "#ff00897b".
        chooseColor(u"firstColorButton"_s, editor, QColor(0xff00897b));
        chooseColor(u"textColorButton"_s, editor, QColor(0xffffffff));
        editor->findChild<QCheckBox *>(u"disableJobCountCheckBox"_s)->click();
        QTest::mouseClick(editor->findChild<ContainerIconButton *>(u"saveButton"_s), Qt::LeftButton);
        QTRY_VERIFY(storedOffer(u"Sommer-Check"_s));
        // Keeps the offer as the first save left it; its id is compared after the second save.
        const Json created = *storedOffer(u"Sommer-Check"_s);
        QCOMPARE(created.value("line_2", std::string()), std::string("nur 29 Euro"));
        QCOMPARE(created.value("color_1", std::string()), std::string("#ff00897b"));
        QCOMPARE(created.value("text_color", std::string()), std::string("#ffffffff"));
        QCOMPARE(created.value("disable_job_count", false), true);
        QCOMPARE(created.value("enabled", false), true);
        // The changed title shows that the editor now works on the stored offer, so it is waited
        // for before saving again.
        QTRY_COMPARE(editor->findChild<CustomAppBar *>(u"offerAppBar"_s)->title(), u"Angebot bearbeiten"_s);
        grab(u"02_editor"_s);

        // The second save changes the offer the first one created.
        auto *line2 = editor->findChild<CustomTextField *>(u"line2Field"_s);
        QTest::keyClicks(line2->inputWidget(), u"!"_s);
        QTest::mouseClick(editor->findChild<ContainerIconButton *>(u"saveButton"_s), Qt::LeftButton);
        // The first line stays untouched, so the same lookup still finds the offer; typing "!"
        // turns "nur 29 Euro" into "nur 29 Euro!".
        QTRY_COMPARE(storedOffer(u"Sommer-Check"_s)->value("line_2", std::string()), std::string("nur 29 Euro!"));
        // Still one more than seeded, not two: the second save made no further offer, and the id
        // below is the old one.
        QCOMPARE(int(harness().backend().records(u"offers"_s).size()), seeded + 1);
        QVERIFY((*storedOffer(u"Sommer-Check"_s))["offer_id"] == created["offer_id"]);
        // The page knows its edits saved once the backend's answer came back; leaving asks nothing then.
        QTRY_VERIFY(!editor->hasUnsavedChanges());

        Q_EMIT editor->findChild<CustomAppBar *>(u"offerAppBar"_s)->backRequested();
        QTRY_VERIFY(!harness().view().findChild<AddOfferScreen *>());
        QTRY_COMPARE(offers->tiles().size(), seeded + 1);

        openHubTile(home, u"TV-Modus"_s);
        TelevisionScreen *television = nullptr;
        QTRY_VERIFY((television = harness().view().findChild<TelevisionScreen *>()) && television->isVisible());
        // Worked out once, before jobs are added: with 7 closed jobs it is 1207, and the two new
        // jobs below must bring 1208 and 1209.
        const int expected = 1200 + closedJobs();
        QTRY_COMPARE(television->counter()->value(), expected);
        QTRY_VERIFY(television->carousel()->pageCount() > 0);
        // The value and what the display shows are waited for separately, so the picture is taken
        // with the right number on show.
        QTRY_COMPARE(television->counter()->shownValue(), expected);
        grab(u"03_television"_s);

        // A new job counts; a change of one does not.
        Json job = harness().backend().records(u"jobs"_s).front();
        // A copy of a seeded job with its own number, and open: closedJobs() would not count it,
        // so the counter can rise only through the job's creation.
        job["job_number"] = "E2E-4711";
        job["closed_at"] = nullptr;
        harness().backend().createRecord(u"jobs"_s, job);
        QTRY_COMPARE(television->counter()->value(), expected + 1);
        QVERIFY(television->isCelebrating());
        grab(u"04_celebration"_s);
        harness().backend().updateRecord(u"jobs"_s, u"E2E-4711"_s, {{"notes", "geändert"}});
        // Messages of a topic arrive in order: once the next new job is counted, the change before it
        // has been seen, and it counted nothing.
        job["job_number"] = "E2E-4712";
        harness().backend().createRecord(u"jobs"_s, job);
        QTRY_COMPARE(television->counter()->value(), expected + 2);

        // Escape is the way out of the television page; the wait proves that the screen is
        // destroyed, not just hidden.
        QTest::keyClick(television, Qt::Key_Escape);
        QTRY_VERIFY(!harness().view().findChild<TelevisionScreen *>());
    }
};

// The class has Q_OBJECT and is declared in a .cpp file, so its moc output must be included after
// it, as the next line does.
MORVANTIS_TEST(OffersTelevisionEndToEndTest)
#include "offers_television_end_to_end_test.moc"
