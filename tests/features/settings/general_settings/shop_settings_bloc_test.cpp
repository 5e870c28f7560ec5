// The base of the settings pages that save the shop record, on a small page with one field of its
// own against the test backend: which record a save sends, one save at a time, the saved and failed
// states and what runs after a save.

#include <QTest>

#include "features/settings/general_settings/blocs/shop_settings_bloc.h"
#include "general_settings_fixture.h"
#include "support/run_until_idle.h"
#include "support/state_recorder.h"
#include "support/test_main.h"

using namespace settings;

using namespace Qt::StringLiterals;

namespace {

enum class EstimateNoteStatus { initial, loading, loaded, saved, error };

struct EstimateNoteFields {
    QString footer;
    // The footer as the backend stored it, once saved.
    QString storedFooter;
    bool operator==(const EstimateNoteFields &) const = default;
};
using EstimateNoteState = ShopSnapshotState<EstimateNoteStatus, EstimateNoteFields>;

// A page that edits the estimate footer and saves it into the newest shop.
class EstimateNotePageBloc : public ShopSettingsBloc<EstimateNoteState> {
public:
    EstimateNotePageBloc(std::shared_ptr<ShopRepository> repository, Shop shop, CurrentShopSource currentShop)
        : ShopSettingsBloc(u"EstimateNotePageBloc"_s,
                           EstimateNoteState(shop, {.footer = shop.kvaFooter, .storedFooter = {}}),
                           std::move(repository), std::move(currentShop), nullptr)
    {
    }

    void type(const QString &footer) { change(&EstimateNoteFields::footer, footer); }
    void saveFooter() { save(newestShop().copyWith({.kvaFooter = state().footer}), u"SaveFooter"_s); }

    // The statuses the page had when afterSaved ran.
    QList<EstimateNoteStatus> afterSavedRuns;

protected:
    EstimateNoteState savedState(const Shop &sent, const Shop &stored) const override
    {
        EstimateNoteState next = withStatus(EstimateNoteStatus::saved);
        next.footer = sent.kvaFooter;
        next.storedFooter = stored.kvaFooter;
        return next;
    }
    void afterSaved() override { afterSavedRuns << state().status; }
};

} // namespace

class ShopSettingsBlocTest : public QObject {
    Q_OBJECT

    std::unique_ptr<GeneralSettingsFixture> m_fixture;
    GeneralSettingsFixture &f() { return *m_fixture; }

private Q_SLOTS:
    void init() { m_fixture = std::make_unique<GeneralSettingsFixture>(); }
    void cleanup() { m_fixture.reset(); }

    // The page's field goes into the shop StoreBloc holds at the moment of saving, so another page's
    // change saved meanwhile survives; without a source or a shop in it, into the snapshot the page
    // opened with.
    void aSaveSendsThePageFieldInTheNewestShop_data()
    {
        QTest::addColumn<bool>("withSource");
        QTest::addColumn<bool>("sourceHasShop");
        QTest::addColumn<QString>("sentName");
        QTest::newRow("newest shop") << true << true << u"Anderswo gespeichert"_s;
        QTest::newRow("source without a shop") << true << false << u"Handy Klinik"_s;
        QTest::newRow("no source") << false << false << u"Handy Klinik"_s;
    }
    void aSaveSendsThePageFieldInTheNewestShop()
    {
        QFETCH(bool, withSource);
        QFETCH(bool, sourceHasShop);
        QFETCH(QString, sentName);
        const Shop opened = f().currentShop();
        const Shop newest = opened.copyWith({.name = u"Anderswo gespeichert"_s});
        CurrentShopSource source;
        if (withSource)
            source = [newest, sourceHasShop] {
                return sourceHasShop ? std::optional<Shop>(newest) : std::nullopt;
            };
        EstimateNotePageBloc page(f().repository, opened, source);
        StateRecorder recorder(page);
        page.type(u"Kostenvoranschlag gilt 14 Tage"_s);
        page.saveFooter();
        waitForStatus(page, EstimateNoteStatus::saved);

        const Json body = f().lastSave();
        QCOMPARE(QString::fromStdString(body["kva_footer"].get<std::string>()), u"Kostenvoranschlag gilt 14 Tage"_s);
        QCOMPARE(QString::fromStdString(body["name"].get<std::string>()), sentName);
        QCOMPARE(f().saves(), 1);
        QCOMPARE(recorder.states.size(), 3);
        QCOMPARE(recorder.states[0].status, EstimateNoteStatus::loaded);
        QCOMPARE(recorder.states[1].status, EstimateNoteStatus::loading);
        // The snapshot the page opened with stays; the page's field is what it sent.
        QVERIFY(recorder.states[2].shop == opened);
        QCOMPARE(recorder.states[2].footer, u"Kostenvoranschlag gilt 14 Tage"_s);
    }

    // The saved state is built from the record sent and the record the backend answered; what runs
    // after a save runs once that state is out, and never after a failure.
    void theSavedStateTakesTheBackendsRecord()
    {
        // The backend answers with the footer tidied.
        f().backend().route("PUT", u"/shops/:number"_s, [this](const BackendRequest &request) {
            Json stored = *f().backend().record(u"shops"_s, request.params.value(u"number"_s));
            stored["kva_footer"] = "Gilt 14 Tage.";
            return BackendResponse::json(stored);
        });
        EstimateNotePageBloc page(f().repository, f().currentShop(), {});
        page.type(u"gilt 14 tage"_s);
        page.saveFooter();
        waitForStatus(page, EstimateNoteStatus::saved);
        QCOMPARE(page.state().footer, u"gilt 14 tage"_s);
        QCOMPARE(page.state().storedFooter, u"Gilt 14 Tage."_s);
        QCOMPARE(page.afterSavedRuns, QList<EstimateNoteStatus>{EstimateNoteStatus::saved});

        f().backend().respond("PUT", u"/shops/7"_s, BackendResponse::error(403, u"Keine Berechtigung"_s), 1);
        page.saveFooter();
        waitForStatus(page, EstimateNoteStatus::error);
        QVERIFY(page.state().message &&
                page.state().message->endsWith(u"Ihnen fehlt die Berechtigung dafür: Keine Berechtigung"_s));
        QCOMPARE(page.afterSavedRuns.size(), 1);
        QVERIFY(!page.isSaving());
    }

    // One save at a time: saves asked for while one runs are dropped, not queued; once it ended,
    // failed or not, the next one goes out.
    void aSaveWhileOneRunsIsIgnored()
    {
        f().backend().respond("PUT", u"/shops/7"_s, BackendResponse::hang(), 1);
        EstimateNotePageBloc page(f().repository, f().currentShop(), {});
        page.saveFooter();
        QVERIFY(page.isSaving());
        QTRY_COMPARE(f().backend().hangingCount(), 1);
        page.type(u"zweiter Versuch"_s);
        page.saveFooter();
        page.saveFooter();
        QCOMPARE(f().savesStarted(), 1);
        QVERIFY(page.isSaving());

        f().backend().releaseHanging();
        waitForStatus(page, EstimateNoteStatus::error);
        QVERIFY(!page.isSaving());
        runUntilIdle();
        QCOMPARE(f().saves(), 1);

        page.saveFooter();
        waitForStatus(page, EstimateNoteStatus::saved);
        QCOMPARE(f().saves(), 2);
        QCOMPARE(QString::fromStdString(f().lastSave()["kva_footer"].get<std::string>()), u"zweiter Versuch"_s);
    }
};

MORVANTIS_TEST(ShopSettingsBlocTest)
#include "shop_settings_bloc_test.moc"
