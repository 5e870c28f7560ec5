// The outside workshop's pages: the sign-in page's error bar, focus, PIN input and the location it
// leads to, and the job page that stays busy.

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "components/container_icon_button.h"
#include "components/custom_text_field.h"
#include "components/flush_bar.h"
#include "components/loading_overlay.h"
#include "features/third_party/blocs/third_party_bloc.h"
#include "features/third_party/screens/third_party_job.h"
#include "features/third_party/screens/third_party_login.h"
#include "support/test_main.h"

using namespace third_party;

class ThirdPartyScreensTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> m_window;

    ThirdPartyLogin *showLogin(const QString &store, std::optional<QString> errorMessage)
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(900, 700);
        auto *page = new ThirdPartyLogin(store, std::move(errorMessage), m_window.get());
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
        ThirdPartyLogin *page = showLogin(u"7"_qs, errorMessage);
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
        ThirdPartyLogin *page = showLogin(store, std::nullopt);
        QSignalSpy led(page, &ThirdPartyLogin::leadTo);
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
        ThirdPartyLogin *page = showLogin(u"7"_qs, std::nullopt);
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

    void theJobPageStaysBusy()
    {
        auto *bloc = new ThirdPartyBloc(u"7"_qs);
        ThirdPartyJob page(bloc);
        page.resize(800, 600);
        page.show();
        bloc->add(third_party::LoadThirdPartyJob{u"A/1"_qs});
        QVERIFY(page.overlay()->isVisible());
        QCOMPARE(page.findChildren<QLabel *>(u"jobNumberLabel"_qs).size(), 0);
        for (const QLabel *label : page.findChildren<QLabel *>())
            QVERIFY2(!label->text().contains(u"A/1"_qs), qPrintable(label->text()));
        QVERIFY(page.findChildren<FlushBar *>().isEmpty());
    }
};

MORVANTIS_TEST(ThirdPartyScreensTest)
#include "third_party_screens_test.moc"
