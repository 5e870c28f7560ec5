// The outside workshop's pages: the sign-in page's error bar, focus, PIN input and the location it
// leads to, and the job page: shown only after the PIN was accepted, then status, entries and saving.

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "components/container_icon_button.h"
#include "components/custom_text_field.h"
#include "components/flush_bar.h"
#include "components/loading_overlay.h"
#include "features/outside_workshop/blocs/outside_workshop_bloc.h"
#include "features/outside_workshop/screens/outside_workshop_job.h"
#include "features/outside_workshop/screens/outside_workshop_login.h"
#include "features/outside_workshop/workshop_test_records.h"
#include "job_repository/external_job_repository.h"
#include "support/api_test_environment.h"
#include "support/test_main.h"

using namespace outside_workshop;

class OutsideWorkshopScreensTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> m_window;

    OutsideWorkshopLogin *showLogin(const QString &store, std::optional<QString> errorMessage)
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(900, 700);
        auto *page = new OutsideWorkshopLogin(store, std::move(errorMessage), m_window.get());
        page->resize(m_window->size());
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            qWarning("the window was not exposed");
        return page;
    }

private Q_SLOTS:
    void cleanup() { m_window.reset(); }

    void anErrorMessageShowsOnceAsPlainTextAndTheJobNumberHasTheFocus_data()
    {
        QTest::addColumn<std::optional<QString>>("errorMessage");
        QTest::newRow("with message") << std::optional<QString>(u"<b>PIN falsch</b>"_qs);
        QTest::newRow("without") << std::optional<QString>();
    }
    void anErrorMessageShowsOnceAsPlainTextAndTheJobNumberHasTheFocus()
    {
        QFETCH(std::optional<QString>, errorMessage);
        OutsideWorkshopLogin *page = showLogin(u"7"_qs, errorMessage);
        auto *jobNumber = page->findChild<CustomTextField *>(u"jobNumberField"_qs);
        QTRY_VERIFY(jobNumber->inputHasFocus());
        const QList<FlushBar *> bars = m_window->findChildren<FlushBar *>();
        QCOMPARE(bars.size(), errorMessage ? 1 : 0);
        if (errorMessage) {
            QCOMPARE(bars.first()->title(), u"Fehler"_qs);
            QVERIFY(bars.first()->isError());
            QCOMPARE(bars.first()->message(), *errorMessage);
            for (const QLabel *label : bars.first()->findChildren<QLabel *>()) {
                if (label->text() == *errorMessage)
                    QCOMPARE(label->textFormat(), Qt::PlainText);
            }
        }
    }

    void leadsToTheJobPageWithEachPartInItsOwnSegment_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("jobNumber");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<bool>("byEnter");
        QTest::addColumn<QString>("location");
        QTest::newRow("plain, by the button")
            << u"7"_qs << u"A-1"_qs << u"123456"_qs << false << u"/frontend/worker/store/7/A-1/123456"_qs;
        QTest::newRow("plain, by Enter in the PIN")
            << u"7"_qs << u"A-1"_qs << u"123456"_qs << true << u"/frontend/worker/store/7/A-1/123456"_qs;
        QTest::newRow("slash, question mark and blank stay in the job number")
            << u"7"_qs << u"A/1?x #2"_qs << u"42"_qs << false << u"/frontend/worker/store/7/A%2F1%3Fx%20%232/42"_qs;
        QTest::newRow("empty inputs give empty segments")
            << u"7"_qs << QString() << QString() << false << u"/frontend/worker/store/7//"_qs;
    }
    void leadsToTheJobPageWithEachPartInItsOwnSegment()
    {
        QFETCH(QString, store);
        QFETCH(QString, jobNumber);
        QFETCH(QString, pin);
        QFETCH(bool, byEnter);
        QFETCH(QString, location);
        OutsideWorkshopLogin *page = showLogin(store, std::nullopt);
        QSignalSpy led(page, &OutsideWorkshopLogin::leadTo);
        QTest::keyClicks(page->findChild<CustomTextField *>(u"jobNumberField"_qs)->inputWidget(), jobNumber);
        auto *pinField = page->findChild<CustomTextField *>(u"pinField"_qs);
        QTest::keyClicks(pinField->inputWidget(), pin);
        if (byEnter)
            QTest::keyClick(pinField->inputWidget(), Qt::Key_Return);
        else
            QTest::mouseClick(page->findChild<ContainerIconButton *>(u"showButton"_qs), Qt::LeftButton);
        QCOMPARE(led.size(), 1);
        QCOMPARE(led.first().first().toString(), location);
    }

    void thePinTakesDigitsOnlyAndStaysHiddenUntilRevealed()
    {
        OutsideWorkshopLogin *page = showLogin(u"7"_qs, std::nullopt);
        auto *pinField = page->findChild<CustomTextField *>(u"pinField"_qs);
        QTest::keyClicks(pinField->inputWidget(), u"12a-3 4"_qs);
        QCOMPARE(pinField->text(), u"1234"_qs);
        auto *edit = qobject_cast<QLineEdit *>(pinField->inputWidget());
        QVERIFY(edit);
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        QTest::mouseClick(pinField->findChild<QToolButton *>(u"pinVisibilityButton"_qs), Qt::LeftButton);
        QCOMPARE(edit->echoMode(), QLineEdit::Normal);
        QTest::mouseClick(pinField->findChild<QToolButton *>(u"pinVisibilityButton"_qs), Qt::LeftButton);
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
    }

    void theJobPageShowsTheJobAndSavesTheWorkshopsWork()
    {
        ApiTestEnvironment env;
        seedWorkshopTestData(env.backend());
        auto *bloc = new OutsideWorkshopBloc(u"7"_qs, std::make_shared<ApiExternalJobRepository>(env.api()));
        OutsideWorkshopJob page(bloc);
        page.resize(900, 800);
        page.show();
        bloc->add(outside_workshop::LoadOutsideWorkshopJob{u"W-1"_qs, u"482913"_qs});
        QVERIFY(page.overlay()->isVisible());
        // Nothing of the job before the backend accepted the PIN.
        QVERIFY(!page.findChild<QLabel *>(u"jobNumberLabel"_qs)->isVisible());
        QTRY_VERIFY(page.findChild<QLabel *>(u"jobNumberLabel"_qs)->isVisible());
        QVERIFY(!page.overlay()->isVisible());
        QCOMPARE(page.findChild<QLabel *>(u"jobNumberLabel"_qs)->text(), u"Auftrag W-1"_qs);
        QVERIFY(page.findChild<QLabel *>(u"deviceLabel"_qs)->text().contains(u"iPhone 13"_qs));
        QVERIFY(page.findChild<QLabel *>(u"deviceLabel"_qs)->text().contains(u"356938035643809"_qs));
        QCOMPARE(page.findChild<QLabel *>(u"faultLabel"_qs)->text(), u"Kein Bild nach Sturz"_qs);
        QCOMPARE(page.findChild<QLabel *>(u"taskLabel"_qs)->text(), u"Reparatur\nDisplayeinheit tauschen"_qs);
        auto *status = page.findChild<QComboBox *>(u"statusComboBox"_qs);
        QCOMPARE(status->currentText(), u"In Reparatur"_qs);
        QCOMPARE(page.findChildren<QFrame *>(u"historyEntry"_qs).size(), 1);

        // Pick a status, write an entry, change the old one, remove nothing, save.
        status->setCurrentIndex(1);
        Q_EMIT status->activated(1);
        QCOMPARE(bloc->state().selectedStatus->name, u"Fertig zur Abholung"_qs);
        page.findChild<CustomTextField *>(u"creatorField"_qs)->setText(u"Jana"_qs);
        page.findChild<CustomTextField *>(u"messageField"_qs)->setText(u"Display getauscht"_qs);
        page.findChild<ContainerIconButton *>(u"addEntryButton"_qs)->click();
        QTRY_COMPARE(page.findChildren<QFrame *>(u"historyEntry"_qs).size(), 2);
        QTest::mouseClick(page.findChildren<QToolButton *>(u"editEntryButton"_qs).at(1), Qt::LeftButton);
        QCOMPARE(page.findChild<CustomTextField *>(u"messageField"_qs)->text(), u"Gerät eingegangen"_qs);
        QCOMPARE(page.findChild<ContainerIconButton *>(u"addEntryButton"_qs)->label(), u"Eintrag ändern"_qs);
        page.findChild<CustomTextField *>(u"messageField"_qs)->setText(u"Gerät eingegangen, Rahmen verbogen"_qs);
        page.findChild<ContainerIconButton *>(u"addEntryButton"_qs)->click();
        QTRY_COMPARE(bloc->state().jobHistory->at(1).message, u"Gerät eingegangen, Rahmen verbogen"_qs);
        page.findChild<ContainerIconButton *>(u"saveButton"_qs)->click();
        QTRY_COMPARE(bloc->state().status, OutsideWorkshopStatus::saved);
        QTRY_VERIFY(!page.findChildren<FlushBar *>().isEmpty());
        QCOMPARE(page.findChildren<FlushBar *>().first()->title(), u"Gespeichert"_qs);
        const Json stored = *env.backend().record(u"jobs"_qs, u"W-1"_qs);
        QVERIFY(stored["status"]["status_index"] == 4);
        QCOMPARE(stored["history"].size(), size_t(3));

        // Removing the new entry and saving again leaves the shop's and the edited one.
        QTest::mouseClick(page.findChildren<QToolButton *>(u"removeEntryButton"_qs).at(0), Qt::LeftButton);
        QTRY_COMPARE(page.findChildren<QFrame *>(u"historyEntry"_qs).size(), 1);
        page.findChild<ContainerIconButton *>(u"saveButton"_qs)->click();
        QTRY_COMPARE(env.backend().record(u"jobs"_qs, u"W-1"_qs)->at("history").size(), size_t(2));
    }

    void aRefusedPinLeadsBackToTheSignIn()
    {
        ApiTestEnvironment env;
        seedWorkshopTestData(env.backend());
        auto *bloc = new OutsideWorkshopBloc(u"7"_qs, std::make_shared<ApiExternalJobRepository>(env.api()));
        OutsideWorkshopJob page(bloc);
        page.show();
        QSignalSpy back(&page, &OutsideWorkshopJob::signInRequested);
        bloc->add(outside_workshop::LoadOutsideWorkshopJob{u"W-1"_qs, u"111111"_qs});
        QTRY_COMPARE(back.size(), 1);
        QCOMPARE(back.first().first().toString(), OutsideWorkshopBloc::wrongPinMessage);
        QVERIFY(!page.findChild<QLabel *>(u"jobNumberLabel"_qs)->isVisible());
        QVERIFY(page.findChildren<FlushBar *>().isEmpty());
    }
};

MORVANTIS_TEST(OutsideWorkshopScreensTest)
#include "outside_workshop_screens_test.moc"
