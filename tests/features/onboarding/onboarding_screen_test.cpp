// The wizard's page on its real holder over in-memory repositories: the form's checks, the back
// arrow, the colour dialog, and the end of the wizard with a failed and a successful save.

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include "../authentication/fake_user_repository.h"
#include "../store/fake_statistics_repository.h"
#include "api_repository/api_error.h"
#include "components/container_icon_button.h"
#include "components/custom_text_field.h"
#include "components/flush_bar.h"
#include "core/bloc/text_controller.h"
#include "features/onboarding/blocs/onboarding_bloc.h"
#include "features/onboarding/screens/onboarding.h"
#include "features/store/blocs/store_bloc.h"
#include "onboarding_fakes.h"
#include "support/run_until_idle.h"
#include "support/scripted_dialog_service.h"
#include "support/test_main.h"

using namespace onboarding;
using namespace store;

class OnboardingScreenTest : public QObject {
    Q_OBJECT

private:
    std::shared_ptr<SavingShopRepository> m_shops;
    std::shared_ptr<ScriptedCatalogue> m_catalogue;
    std::unique_ptr<StoreBloc> m_store;
    std::unique_ptr<OnboardingBloc> m_bloc;
    ScriptedDialogService m_dialogs;
    std::unique_ptr<Onboarding> m_page;

    QWidget *currentPage() { return m_page->findChild<QStackedWidget *>()->currentWidget(); }
    ContainerIconButton *nextButton()
    {
        return currentPage()->findChild<ContainerIconButton *>(QStringLiteral("nextButton"));
    }
    void goTo(OnboardingStatus status)
    {
        m_bloc->add(MoveToScreen{.target = status});
        QTRY_COMPARE(m_bloc->state().status, status);
    }
    CustomTextField *field(const char *name) { return m_page->findChild<CustomTextField *>(QString::fromLatin1(name)); }
    // The current page's category tiles as "name" or, when checked, "name (gewählt)".
    QStringList categoryTiles()
    {
        QStringList tiles;
        for (const ContainerIconButton *tile :
             currentPage()->findChildren<ContainerIconButton *>(QStringLiteral("categoryTile")))
            tiles << (tile->isChecked() ? tile->text() + QStringLiteral(" (gewählt)") : tile->text());
        return tiles;
    }
    void clickCategoryTile(const QString &name)
    {
        for (ContainerIconButton *tile :
             currentPage()->findChildren<ContainerIconButton *>(QStringLiteral("categoryTile"))) {
            if (tile->text() == name)
                return tile->click();
        }
        QFAIL("no such tile");
    }

private Q_SLOTS:
    void init()
    {
        m_shops = std::make_shared<SavingShopRepository>();
        m_shops->currentStore = newShop();
        m_store = std::make_unique<StoreBloc>(std::make_shared<FakeStatisticsRepository>(), m_shops,
                                              std::make_shared<FakeUserRepository>());
        m_catalogue = std::make_shared<ScriptedCatalogue>();
        m_bloc = std::make_unique<OnboardingBloc>(m_shops, newShop(), m_catalogue);
        m_dialogs = ScriptedDialogService{};
        m_page = std::make_unique<Onboarding>(*m_bloc, *m_store, m_dialogs);
        m_page->resize(1100, 800);
        m_page->show();
    }

    void cleanup()
    {
        m_page.reset();
        m_bloc->close();
        m_store->close();
        runUntilIdle();
        m_bloc.reset();
        m_store.reset();
    }

    // Both catalogue pages show a tile per loaded category, the chosen ones checked; a click chooses or
    // unchooses the tile's category.
    void theCategoryTilesShowAndToggleTheChoice()
    {
        m_catalogue->devices = {{QStringLiteral("Smartphones")}, {QStringLiteral("Tablets")}};
        m_catalogue->errors = {{QStringLiteral("Akku")}};

        goTo(OnboardingStatus::selectDevicesToLoad);
        QTRY_COMPARE(categoryTiles(), (QStringList{QStringLiteral("Smartphones"), QStringLiteral("Tablets")}));
        clickCategoryTile(QStringLiteral("Tablets"));
        QCOMPARE(m_bloc->state().selectedDeviceCategories, QList<DeviceCategory>{{QStringLiteral("Tablets")}});
        QTRY_COMPARE(categoryTiles(),
                     (QStringList{QStringLiteral("Smartphones"), QStringLiteral("Tablets (gewählt)")}));
        clickCategoryTile(QStringLiteral("Tablets"));
        QVERIFY(m_bloc->state().selectedDeviceCategories.isEmpty());

        goTo(OnboardingStatus::selectErrorsToLoad);
        QTRY_COMPARE(categoryTiles(), QStringList{QStringLiteral("Akku")});
        clickCategoryTile(QStringLiteral("Akku"));
        QCOMPARE(m_bloc->state().selectedErrorCategories, QList<ErrorCategory>{{QStringLiteral("Akku")}});
        QTRY_COMPARE(categoryTiles(), QStringList{QStringLiteral("Akku (gewählt)")});
        QVERIFY(m_bloc->state().selectedDeviceCategories.isEmpty());
    }

    // Without a starter catalogue both catalogue pages say so and name the CSV import, and the way on
    // promises no import; with a catalogue to choose from they ask to choose and the import runs.
    void theCataloguePagesSayWhatTheyOfferAndImport_data()
    {
        QTest::addColumn<bool>("offered");
        QTest::addColumn<QString>("importButton");
        QTest::addColumn<QString>("importHeading");
        QTest::addColumn<QStringList>("imported");
        QTest::newRow("no starter catalogue")
            << false << QStringLiteral("Weiter") << QStringLiteral("Keine Datenbanken ausgewählt") << QStringList();
        QTest::newRow("a category chosen")
            << true << QStringLiteral("Hochladen") << QStringLiteral("Datenbanken werden angepasst")
            << QStringList{QStringLiteral("importDevices Tablets")};
    }
    void theCataloguePagesSayWhatTheyOfferAndImport()
    {
        QFETCH(bool, offered);
        QFETCH(QString, importButton);
        QFETCH(QString, importHeading);
        QFETCH(QStringList, imported);
        if (offered) {
            m_catalogue->devices = {{QStringLiteral("Smartphones")}, {QStringLiteral("Tablets")}};
            m_catalogue->errors = {{QStringLiteral("Akku")}};
        }
        const auto note = [this] {
            auto *label = currentPage()->findChild<QLabel *>(QStringLiteral("noCatalogueLabel"));
            return label && label->isVisible() ? label->text() : QString();
        };
        goTo(OnboardingStatus::moreSettings);
        QTest::mouseClick(nextButton(), Qt::LeftButton);
        QTRY_COMPARE(m_bloc->state().status, OnboardingStatus::selectDevicesToLoad);
        QTRY_VERIFY(m_bloc->state().deviceCategories.has_value());
        if (offered) {
            QVERIFY(note().isEmpty());
            QTRY_COMPARE(categoryTiles().size(), 2);
            for (ContainerIconButton *tile :
                 currentPage()->findChildren<ContainerIconButton *>(QStringLiteral("categoryTile")))
                if (tile->text() == QStringLiteral("Tablets"))
                    QTest::mouseClick(tile, Qt::LeftButton);
        } else {
            QVERIFY(note().startsWith(QStringLiteral("Einen Startkatalog mit Geräten gibt es noch nicht.")));
            QVERIFY(note().contains(QStringLiteral("Gerätedatenbank")));
            QVERIFY(note().contains(QStringLiteral("CSV-Datei")));
        }
        QTest::mouseClick(nextButton(), Qt::LeftButton);
        QTRY_COMPARE(m_bloc->state().status, OnboardingStatus::selectErrorsToLoad);
        QTRY_VERIFY(m_bloc->state().errorCategories.has_value());
        if (offered) {
            QVERIFY(note().isEmpty());
        } else {
            QVERIFY(note().startsWith(QStringLiteral("Einen Startkatalog mit Fehlerbildern gibt es noch nicht.")));
            QVERIFY(note().contains(QStringLiteral("Fehlerdatenbank")));
            QVERIFY(note().contains(QStringLiteral("CSV-Datei")));
        }
        QCOMPARE(nextButton()->label(), importButton);
        QTest::mouseClick(nextButton(), Qt::LeftButton);
        QTRY_COMPARE(m_bloc->state().status, OnboardingStatus::finished);
        auto *importPage = m_page->findChild<QWidget *>(QStringLiteral("uploadingPage"));
        QCOMPARE(importPage->findChild<QLabel *>(QStringLiteral("headingLabel"))->text(), importHeading);
        QCOMPARE(m_catalogue->script.calls.filter(QStringLiteral("import")), imported);
    }

    void anEmptyShopNameKeepsTheFormOpen()
    {
        goTo(OnboardingStatus::store);
        field("shopNameField")->setText(QString());
        nextButton()->click();
        QCOMPARE(field("shopNameField")->errorText(), QStringLiteral("Shop-Name kann nicht leer sein"));
        runUntilIdle();
        QCOMPARE(m_bloc->state().status, OnboardingStatus::store);

        field("shopNameField")->setText(QStringLiteral("Handy-Klinik"));
        nextButton()->click();
        QTRY_COMPARE(m_bloc->state().status, OnboardingStatus::moreSettings);
    }

    void aBadEmailAddressKeepsTheFormOpenButAnEmptyWebsiteDoesNot()
    {
        goTo(OnboardingStatus::store);
        field("emailField")->setText(QStringLiteral("info@"));
        nextButton()->click();
        QCOMPARE(field("emailField")->errorText(), QStringLiteral("Bitte gültige E-Mail eingeben"));
        field("emailField")->setText(QStringLiteral("info@example.de"));
        QVERIFY(field("websiteField")->text().isEmpty());
        nextButton()->click();
        QTRY_COMPARE(m_bloc->state().status, OnboardingStatus::moreSettings);
    }

    void thePostcodeTakesDigitsOnly()
    {
        goTo(OnboardingStatus::store);
        auto *input = qobject_cast<QLineEdit *>(field("plzField")->inputWidget());
        input->clear();
        QTest::keyClicks(input, QStringLiteral("12ab3"));
        QCOMPARE(field("plzField")->text(), QStringLiteral("123"));
        QCOMPARE(m_bloc->state().inputs.plz->text(), QStringLiteral("123"));
    }

    void theBackArrowStepsBackExceptOnTheFirstAndTheImportPage()
    {
        auto *back = m_page->findChild<QToolButton *>(QStringLiteral("backButton"));
        QVERIFY(back->isHidden());
        goTo(OnboardingStatus::selectErrorsToLoad);
        QVERIFY(!back->isHidden());
        back->click();
        QTRY_COMPARE(m_bloc->state().status, OnboardingStatus::selectDevicesToLoad);
        m_bloc->add(MoveToScreen{.target = OnboardingStatus::uploading});
        QTRY_COMPARE(m_bloc->state().status, OnboardingStatus::finished);
        back->click();
        // Back from the last page passes through the import page straight to the last page again.
        QTRY_COMPARE(m_bloc->state().status, OnboardingStatus::finished);
    }

    void aCancelledColourDialogChangesNothing()
    {
        goTo(OnboardingStatus::store);
        m_dialogs.colorAnswers.enqueue(std::nullopt);
        m_page->findChild<ContainerIconButton *>(QStringLiteral("primaryColorButton"))->click();
        QTRY_COMPARE(m_dialogs.colorRequests, QList<QString>{QStringLiteral("Appfarbe:")});
        QCOMPARE(m_bloc->state().primaryColor, 0xff1e88e5u);

        m_dialogs.colorAnswers.enqueue(QColor(0x12, 0x34, 0x56));
        m_page->findChild<ContainerIconButton *>(QStringLiteral("secondaryColorButton"))->click();
        QTRY_COMPARE(m_bloc->state().secondaryColor, 0xff123456u);
        QCOMPARE(m_bloc->state().primaryColor, 0xff1e88e5u);
        QCOMPARE(m_dialogs.colorRequests.last(), QStringLiteral("Sekundärfarbe:"));
    }

    void aFailedSaveIsShownAndTheSecondTryCloses()
    {
        goTo(OnboardingStatus::store);
        field("cityField")->setText(QStringLiteral("Bonn"));
        Q_EMIT field("cityField")->changed();
        goTo(OnboardingStatus::finished);
        m_shops->script.failWith(QStringLiteral("updateShopData"), UnknownError(503, QStringLiteral("Wartung")));
        QSignalSpy finished(m_page.get(), &Onboarding::finished);
        m_page->findChild<ContainerIconButton *>(QStringLiteral("doneButton"))->click();
        QTRY_VERIFY(m_page->findChild<FlushBar *>() != nullptr);
        QCOMPARE(m_page->findChild<FlushBar *>()->title(), QStringLiteral("Fehler"));
        QVERIFY(m_page->findChild<FlushBar *>()->message().contains(QStringLiteral("Wartung")));
        QCOMPARE(finished.size(), 0);
        QCOMPARE(field("cityField")->text(), QStringLiteral("Bonn"));

        m_shops->script.succeed(QStringLiteral("updateShopData"));
        m_page->findChild<ContainerIconButton *>(QStringLiteral("doneButton"))->click();
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(m_shops->saved.last().city, QStringLiteral("Bonn"));
        // The shop is loaded again, so the home screen sees the cleared flag.
        QTRY_VERIFY(m_shops->script.calls.contains(QStringLiteral("getCurrentStore")));
    }
};

MORVANTIS_TEST(OnboardingScreenTest)
#include "onboarding_screen_test.moc"
