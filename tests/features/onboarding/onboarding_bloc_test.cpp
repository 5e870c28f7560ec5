// The wizard's holder on in-memory repositories: pages and their order, the catalogue loads, the
// colours, and the save that clears the first-start flag.

#include <QTemporaryDir>
#include <QTest>

#include "api_repository/api_error.h"
#include "core/bloc/text_controller.h"
#include "core/logging/logger.h"
#include "features/onboarding/blocs/onboarding_bloc.h"
#include "onboarding_fakes.h"
#include "support/run_until_idle.h"
#include "support/state_recorder.h"
#include "support/test_main.h"

using namespace onboarding;

namespace {

QList<OnboardingStatus> statuses(const QList<OnboardingState> &states)
{
    QList<OnboardingStatus> list;
    for (const OnboardingState &state : states)
        if (list.isEmpty() || list.last() != state.status)
            list << state.status;
    return list;
}

} // namespace

class OnboardingBlocTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_logs;
    std::shared_ptr<SavingShopRepository> m_shops;
    std::shared_ptr<ScriptedCatalogue> m_catalogue;
    std::unique_ptr<OnboardingBloc> m_bloc;

    void typeInto(TextController *input, const QString &text) { input->setText(text); }

    QString logText()
    {
        logger().flush();
        QFile file(logger().filePath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private Q_SLOTS:
    void init()
    {
        logger().flush();
        logger().setFilePath(m_logs.filePath(QStringLiteral("log.txt")));
        m_shops = std::make_shared<SavingShopRepository>();
        m_catalogue = std::make_shared<ScriptedCatalogue>();
        m_bloc = std::make_unique<OnboardingBloc>(m_shops, newShop(), m_catalogue);
    }

    void cleanup()
    {
        m_bloc->close();
        runUntilIdle();
        m_bloc.reset();
    }

    void theFirstStateComesFromTheShop()
    {
        const OnboardingState &state = m_bloc->state();
        QCOMPARE(state.status, OnboardingStatus::welcome);
        QCOMPARE(state.primaryColor, 0xff1e88e5u);
        QCOMPARE(state.secondaryColor, 0xffff9800u);
        QVERIFY(!state.deviceCategories && !state.errorCategories && !state.loading && !state.error);
        QCOMPARE(state.inputs.name->text(), QStringLiteral("Mein Shop"));
        QCOMPARE(state.inputs.city->text(), QStringLiteral("Köln"));
        QCOMPARE(state.inputs.url->text(), QString()); // a shop without a website
    }

    void eachCategoryListLoadsOnceForwardAndBack()
    {
        m_catalogue->devices = {{QStringLiteral("Smartphones")}};
        for (const OnboardingStatus target :
             {OnboardingStatus::selectDevicesToLoad, OnboardingStatus::selectErrorsToLoad,
              OnboardingStatus::selectDevicesToLoad, OnboardingStatus::selectErrorsToLoad}) {
            m_bloc->add(MoveToScreen{.target = target});
            QTRY_COMPARE(m_bloc->state().status, target);
            QTRY_VERIFY(!m_bloc->state().loading);
        }
        QCOMPARE(m_catalogue->script.calls,
                 (QStringList{QStringLiteral("deviceCategories"), QStringLiteral("errorCategories")}));
        QCOMPARE(m_bloc->state().deviceCategories,
                 std::optional(QList<DeviceCategory>{{QStringLiteral("Smartphones")}}));
    }

    void aFailedCatalogueLoadIsReportedAndTheWizardMovesOn()
    {
        m_catalogue->script.failWith(QStringLiteral("errorCategories"), NotFoundError(QStringLiteral("weg")));
        StateRecorder<OnboardingBloc> recorder(*m_bloc);
        m_bloc->add(MoveToScreen{.target = OnboardingStatus::selectErrorsToLoad});
        QTRY_COMPARE(m_bloc->state().status, OnboardingStatus::selectErrorsToLoad);
        QCOMPARE(recorder.states.size(), 3);
        QVERIFY(recorder.states[0].loading);
        QVERIFY(!recorder.states[1].loading && recorder.states[1].error);
        QCOMPARE(recorder.states[1].message,
                 std::optional<QString>(QStringLiteral(
                     "Fehler beim Laden der Fehlerdatenbank (Der Server hat den Eintrag nicht gefunden: weg)")));
        QVERIFY(logText().contains(QStringLiteral("[ERROR] Fehler beim Laden der Fehlerdatenbank NotFoundError")));
        QVERIFY(!m_bloc->state().errorCategories);

        // The next step clears the report and loads again.
        m_catalogue->script.succeed(QStringLiteral("errorCategories"));
        m_bloc->add(MoveToScreen{.target = OnboardingStatus::selectErrorsToLoad});
        QTRY_VERIFY(m_bloc->state().errorCategories.has_value());
        QVERIFY(!m_bloc->state().error);
    }

    void theImportPageShowsBeforeTheWizardFinishes()
    {
        m_bloc->add(SelectDeviceCategory{{QStringLiteral("Tablets")}});
        m_bloc->add(SelectErrorCategory{{QStringLiteral("Akku")}});
        StateRecorder<OnboardingBloc> recorder(*m_bloc);
        m_bloc->add(MoveToScreen{.target = OnboardingStatus::uploading});
        QTRY_COMPARE(m_bloc->state().status, OnboardingStatus::finished);
        QCOMPARE(statuses(recorder.states),
                 (QList<OnboardingStatus>{OnboardingStatus::uploading, OnboardingStatus::finished}));
        QCOMPARE(m_catalogue->script.calls,
                 (QStringList{QStringLiteral("importDevices Tablets"), QStringLiteral("importErrors Akku")}));
    }

    void choosingTwiceUnchoosesACategory()
    {
        const DeviceCategory phones{QStringLiteral("Smartphones")};
        m_bloc->add(SelectDeviceCategory{phones});
        QCOMPARE(m_bloc->state().selectedDeviceCategories, QList<DeviceCategory>{phones});
        m_bloc->add(SelectDeviceCategory{phones});
        QVERIFY(m_bloc->state().selectedDeviceCategories.isEmpty());
    }

    void aColourNotGivenStays()
    {
        m_bloc->add(ChangeColor{.primaryColor = 0xff00ff00});
        QCOMPARE(m_bloc->state().primaryColor, 0xff00ff00u);
        QCOMPARE(m_bloc->state().secondaryColor, 0xffff9800u);
        m_bloc->add(ChangeColor{.secondaryColor = 0xff123456});
        QCOMPARE(m_bloc->state().primaryColor, 0xff00ff00u);
        QCOMPARE(m_bloc->state().secondaryColor, 0xff123456u);
    }

    void theSavedRecordCarriesTheFormAndClearsTheFlag()
    {
        const OnboardingInputs &inputs = m_bloc->state().inputs;
        typeInto(inputs.name, QStringLiteral("Handy-Klinik"));
        typeInto(inputs.telephoneNumber, QStringLiteral("0221 98765"));
        typeInto(inputs.url, QString());
        m_bloc->add(ChangeColor{.primaryColor = 0xff2e7d32});
        m_bloc->add(FinishedOnboarding{});
        QTRY_COMPARE(m_bloc->state().status, OnboardingStatus::close);

        QCOMPARE(m_shops->saved.size(), 1);
        QCOMPARE(m_shops->script.calls, QStringList{QStringLiteral("updateShopData")});
        Shop expected = newShop();
        expected.name = QStringLiteral("Handy-Klinik");
        expected.telephoneNumber = QStringLiteral("0221 98765");
        expected.url = QString(); // an empty website is saved as empty text
        expected.primaryColor = 0xff2e7d32;
        expected.shopDetails->firstTime = false;
        QCOMPARE(m_shops->saved.first(), expected);
    }

    // What another page saved while the wizard was open is kept.
    void theSaveStartsFromTheNewestShop()
    {
        Shop latest = newShop();
        latest.kvaCost = 25;
        latest.shopDetails->kioskPin = 1234;
        m_bloc->add(FinishedOnboarding{.latestShop = latest});
        QTRY_COMPARE(m_shops->saved.size(), 1);
        QCOMPARE(m_shops->saved.first().kvaCost, 25.0);
        QCOMPARE(m_shops->saved.first().shopDetails->kioskPin, 1234);
        QVERIFY(!m_shops->saved.first().shopDetails->firstTime);
    }

    void aFailedSaveKeepsTheWizardOpenWithEverythingEntered()
    {
        m_bloc->add(MoveToScreen{.target = OnboardingStatus::finished});
        QTRY_COMPARE(m_bloc->state().status, OnboardingStatus::finished);
        m_bloc->state().inputs.city->setText(QStringLiteral("Bonn"));
        m_shops->script.failWith(QStringLiteral("updateShopData"), UnknownError(503, QStringLiteral("Wartung")));
        m_bloc->add(FinishedOnboarding{});
        QTRY_VERIFY(m_bloc->state().error);
        QCOMPARE(m_bloc->state().status, OnboardingStatus::finished);
        QVERIFY(!m_bloc->state().loading);
        QCOMPARE(m_bloc->state().message,
                 std::optional<QString>(QStringLiteral("Ihre Angaben konnten nicht gespeichert werden (Der Server "
                                                       "meldet einen Fehler (Status 503): Wartung)")));
        QVERIFY(logText().contains(QStringLiteral("[ERROR] Fehler beim Quittieren des Onboardings UnknownError")));
        QCOMPARE(m_bloc->state().inputs.city->text(), QStringLiteral("Bonn"));

        m_shops->script.succeed(QStringLiteral("updateShopData"));
        m_bloc->add(FinishedOnboarding{});
        QTRY_COMPARE(m_bloc->state().status, OnboardingStatus::close);
        QCOMPARE(m_shops->saved.last().city, QStringLiteral("Bonn"));
        QVERIFY(!m_bloc->state().error);
    }

    void aSecondFinishWhileSavingIsIgnored()
    {
        m_shops->script.stall(QStringLiteral("updateShopData"));
        m_bloc->add(FinishedOnboarding{});
        m_bloc->add(FinishedOnboarding{});
        QTRY_COMPARE(m_shops->script.waitingCount(), 1);
        QVERIFY(m_bloc->state().loading);
        m_shops->script.release();
        QTRY_COMPARE(m_bloc->state().status, OnboardingStatus::close);
        QCOMPARE(m_shops->script.calls.size(), 1);
    }

    void aShopWithoutDetailsIsNotSaved()
    {
        Shop shop = newShop();
        shop.shopDetails.reset();
        OnboardingBloc bloc(m_shops, shop, m_catalogue);
        bloc.add(FinishedOnboarding{});
        QTRY_VERIFY(bloc.state().error);
        QVERIFY(m_shops->script.calls.isEmpty());
        QVERIFY(bloc.state().status != OnboardingStatus::close);
    }
};

MORVANTIS_GUILESS_TEST(OnboardingBlocTest)
#include "onboarding_bloc_test.moc"
