// The signature station's page on in-memory repositories: what it shows for the queue, its way out,
// the signature page in both modes, the code chooser and the code dialogs.
//
// With MORVANTIS_SCREENSHOT_DIR set, the station's views and dialogs are saved there, light and dark.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "components/custom_text_field.h"
#include "components/flush_bar.h"
#include "components/page_stack.h"
#include "components/pattern_lock.h"
#include "components/signature_pad.h"
#include "components/theme.h"
#include "features/authentication/fake_user_repository.h"
#include "features/signature_station/blocs/signature_bloc.h"
#include "features/signature_station/dialogs/signature_pad_ui.h"
#include "features/signature_station/dialogs/station_code_dialogs.h"
#include "features/signature_station/screens/signature_screen.h"
#include "features/store/blocs/store_bloc.h"
#include "features/store/fake_shop_repository.h"
#include "features/store/fake_statistics_repository.h"
#include "offer_components/offer_carousel.h"
#include "station_fakes.h"
#include "support/fakes/fake_signature_repository.h"
#include "support/legibility.h"
#include "support/run_until_idle.h"
#include "support/settled_picture.h"
#include "support/test_main.h"

using namespace store;

using namespace Qt::StringLiterals;
using namespace signature_station;

namespace {

JobToSign screenRequest(const QString &id, SignatureType type)
{
    JobToSign request = stationRequest(id, type);
    Customer customer;
    customer.firstName = u"Lea"_s;
    customer.lastName = u"Sommer"_s;
    request.customer = customer;
    Device device;
    device.model = u"iPhone 15 Pro"_s;
    request.device = device;
    Error fault;
    fault.name = u"Displaybruch"_s;
    request.errors = {fault};
    request.repairCost = 129.9;
    if (type == SignatureType::boughtDevice) {
        BoughtDevice bought;
        bought.purchasePrice = 120;
        request.boughtDevice = bought;
    }
    return request;
}

void drawOn(QWidget *pad)
{
    QTest::mousePress(pad, Qt::LeftButton, {}, QPoint(40, 100));
    for (int x = 50; x <= 260; x += 15)
        QTest::mouseMove(pad, QPoint(x, 100 + ((x / 15) % 2 ? -25 : 25)));
    QTest::mouseRelease(pad, Qt::LeftButton, {}, QPoint(260, 100));
}

QWidget *shownDialog(const QString &name)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->objectName() == name && top->isVisible())
            return top;
    }
    return nullptr;
}

} // namespace

class SignatureScreenTest : public QObject {
    Q_OBJECT

    std::shared_ptr<StationFakeOffers> m_offers;
    std::shared_ptr<FakeSignatureRepository> m_signatures;
    std::shared_ptr<FakeShopRepository> m_shops;
    std::unique_ptr<StoreBloc> m_store;
    std::unique_ptr<PageStack> m_stack;
    SignatureScreen *m_screen = nullptr;
    StationDelays m_delays;

    Shop shop(bool enableNoPin = true)
    {
        Shop shop;
        shop.name = u"Handyklinik"_s;
        shop.enableNoPin = enableNoPin;
        ShopDetails details;
        details.kioskPin = 42;
        shop.shopDetails = details;
        return shop;
    }

    SignatureBloc &bloc() { return *m_screen->bloc(); }

    // The station pushed above a root page, as the hub pushes it, started with `open`.
    void openStation(const QList<JobToSign> &open, bool enableNoPin = true, QSize size = {1280, 800})
    {
        m_shops->currentStore = shop(enableNoPin);
        m_store->add(GetStore{});
        QTRY_VERIFY(m_store->state().store.has_value());
        m_signatures->createdRequests = open;
        m_stack = std::make_unique<PageStack>();
        m_stack->setRoot(new QWidget());
        m_stack->resize(size);
        m_stack->show();
        auto *bloc = new SignatureBloc(m_offers, m_signatures, 1, m_delays.function());
        m_screen = new SignatureScreen(bloc, m_store.get());
        m_stack->push(m_screen);
        bloc->add(LoadOffers{});
        bloc->add(LoadJobsToSign{});
        bloc->add(SubscribeJobsToSign{});
        QTRY_COMPARE(bloc->state().jobsToSign.size(), open.size());
        QTRY_COMPARE(bloc->state().status, SignatureStatus::loaded);
    }

    bool stationOpen() const { return m_stack && m_stack->pushedPages().contains(m_screen); }

    void grab(const QString &name, QWidget *widget = nullptr)
    {
        const QString folder = qEnvironmentVariable("MORVANTIS_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        const QString shade = Theme::instance().isDark() ? u"dark"_s : u"light"_s;
        settledPicture(widget ? widget : m_stack.get()).save(folder + u"/station_"_s + shade + u'_' + name + u".png"_s);
    }

private Q_SLOTS:
    void init()
    {
        Theme::instance().reset();
        Theme::instance().applyTo(qApp);
        m_offers = std::make_shared<StationFakeOffers>();
        m_signatures = std::make_shared<FakeSignatureRepository>();
        m_shops = std::make_shared<FakeShopRepository>();
        m_store = std::make_unique<StoreBloc>(std::make_shared<FakeStatisticsRepository>(), m_shops,
                                              std::make_shared<FakeUserRepository>());
        m_delays = {};
    }
    void cleanup()
    {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (qobject_cast<QDialog *>(top))
                delete top;
        }
        m_stack.reset();
        m_screen = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_store.reset();
        Theme::instance().reset();
    }

    void theFirstRequestDecidesWhatShows_data()
    {
        QTest::addColumn<QList<JobToSign>>("open");
        QTest::addColumn<QString>("view");
        QTest::addColumn<bool>("black");
        QTest::addColumn<bool>("closeMark");
        QTest::newRow("nothing open: the offers on the surface") << QList<JobToSign>{} << u"offers"_s << false << false;
        QTest::newRow("only a code request: the chooser on the surface")
            << QList<JobToSign>{stationRequest(u"c"_s, SignatureType::codeRequest)} << u"code"_s << false << true;
        QTest::newRow("a code request before a signature: chooser on black")
            << QList<JobToSign>{stationRequest(u"c"_s, SignatureType::codeRequest), stationRequest(u"s"_s)} << u"code"_s
            << true << true;
        QTest::newRow("a signature first") << QList<JobToSign>{stationRequest(u"s"_s, SignatureType::jobArchived),
                                                               stationRequest(u"c"_s, SignatureType::codeRequest)}
                                           << u"signature"_s << true << false;
        QTest::newRow("a purchase") << QList<JobToSign>{stationRequest(u"b"_s, SignatureType::boughtDevice)}
                                    << u"signature"_s << true << false;
    }

    void theFirstRequestDecidesWhatShows()
    {
        QFETCH(QList<JobToSign>, open);
        QFETCH(QString, view);
        QFETCH(bool, black);
        QFETCH(bool, closeMark);
        openStation(open);
        QCOMPARE(m_screen->shownView(), view);
        QCOMPARE(m_screen->backgroundColor() == QColor(Qt::black), black);
        QCOMPARE(m_screen->findChild<QToolButton *>(u"stationCloseButton"_s)->isVisible(), closeMark);
        QVERIFY(m_screen->findChild<QToolButton *>(u"stationBackButton"_s)->isVisible());
        if (view == u"offers"_s)
            QCOMPARE(m_screen->findChild<OfferCarousel *>()->pageCount(), 0);
        if (closeMark) {
            QTest::mouseClick(m_screen->findChild<QToolButton *>(u"stationCloseButton"_s), Qt::LeftButton);
            QTRY_VERIFY(m_signatures->script.calls.contains(u"cancelRequest c 0 1"_s));
            QTRY_COMPARE(bloc().state().jobsToSign.size(), open.size() - 1);
        }
    }

    // Every way out asks for the PIN; only the kiosk PIN as a number leaves, a wrong one says nothing.
    void onlyTheKioskPinLeaves_data()
    {
        QTest::addColumn<QString>("attempt");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("leaves");
        QTest::newRow("back control, the PIN") << u"back"_s << u"42"_s << true;
        QTest::newRow("back control, leading zeros") << u"back"_s << u"0042"_s << true;
        QTest::newRow("Escape, wrong PIN") << u"escape"_s << u"43"_s << false;
        QTest::newRow("closing the window, empty") << u"close"_s << QString() << false;
        QTest::newRow("closing the window, the PIN") << u"close"_s << u"42"_s << true;
    }

    void onlyTheKioskPinLeaves()
    {
        QFETCH(QString, attempt);
        QFETCH(QString, typed);
        QFETCH(bool, leaves);
        openStation({stationRequest(u"s"_s)});
        if (attempt == u"back"_s)
            QTest::mouseClick(m_screen->findChild<QToolButton *>(u"stationBackButton"_s), Qt::LeftButton);
        else if (attempt == u"escape"_s)
            QTest::keyClick(m_screen, Qt::Key_Escape);
        else
            QVERIFY(!m_stack->window()->close());
        QVERIFY(m_screen->pinPromptShown());
        auto *pin = m_screen->findChild<CustomTextField *>(u"stationPinField"_s);
        QCOMPARE(qobject_cast<QLineEdit *>(pin->inputWidget())->echoMode(), QLineEdit::Password);
        grab(u"pin_prompt"_s);
        QTest::keyClicks(pin->inputWidget(), typed);
        QTest::mouseClick(m_screen->findChild<QWidget *>(u"pinConfirmButton"_s), Qt::LeftButton);
        QCOMPARE(stationOpen(), !leaves);
        if (!leaves) {
            QVERIFY(!m_screen->pinPromptShown());
            QVERIFY(pin->text().isEmpty());
            QVERIFY(m_stack->window()->findChildren<FlushBar *>().isEmpty());
        }
    }

    void failuresShowInAFlushBar()
    {
        openStation({stationRequest(u"s"_s)});
        m_signatures->script.failWith(u"uploadSignature"_s,
                                      std::runtime_error("Failed to upload signature image: 503"));
        auto *page = m_screen->findChild<SignaturePadUi *>();
        drawOn(page->pad());
        QTest::mouseClick(page->findChild<QWidget *>(u"signatureConfirmButton"_s), Qt::LeftButton);
        FlushBar *bar = nullptr;
        QTRY_VERIFY((bar = m_stack->window()->findChild<FlushBar *>()));
        QCOMPARE(bar->title(), u"Fehler"_s);
        QCOMPARE(bar->message(), u"es ist ein Fehler aufgetreten (Failed to upload signature image: 503)"_s);
        // The page and its drawing stay for another try.
        QCOMPARE(m_screen->findChild<SignaturePadUi *>(), page);
        QVERIFY(!page->pad()->isEmpty());
    }

    void anEmptyPadIsOneError()
    {
        openStation({stationRequest(u"s"_s)});
        auto *page = m_screen->findChild<SignaturePadUi *>();
        QTest::mouseClick(page->findChild<QWidget *>(u"signatureConfirmButton"_s), Qt::LeftButton);
        QTRY_COMPARE(m_stack->window()->findChildren<FlushBar *>().size(), 1);
        QCOMPARE(m_stack->window()->findChild<FlushBar *>()->message(),
                 u"es ist ein Fehler aufgetreten (Es wurde keine Unterschrift gezeichnet)"_s);
        QCOMPARE(m_screen->shownView(), u"signature"_s);
        // Pressing again while the bar still says so adds no second one.
        QTest::mouseClick(page->findChild<QWidget *>(u"signatureConfirmButton"_s), Qt::LeftButton);
        runUntilIdle();
        QCOMPARE(m_stack->window()->findChildren<FlushBar *>().size(), 1);
    }

    void aSignatureConfirmsThenShowsTheNextRequest()
    {
        m_offers->enabled = {stationOffer(u"o1"_s, u"Displaytausch ab 49 €"_s)};
        openStation(
            {screenRequest(u"s"_s, SignatureType::jobCreated), stationRequest(u"c"_s, SignatureType::codeRequest)});
        grab(u"signature_page"_s);
        auto *page = m_screen->findChild<SignaturePadUi *>();
        QVERIFY(page->isWide());
        drawOn(page->pad());
        QTest::mouseClick(page->findChild<QWidget *>(u"signatureClearButton"_s), Qt::LeftButton);
        QVERIFY(page->pad()->isEmpty());
        drawOn(page->pad());
        QTest::mouseClick(page->findChild<QWidget *>(u"signatureConfirmButton"_s), Qt::LeftButton);
        QTRY_COMPARE(m_screen->shownView(), u"confirmed"_s);
        QVERIFY(m_signatures->script.calls.contains(u"uploadSignature s"_s));
        grab(u"confirmation"_s);
        QTest::mouseClick(m_screen->findChild<QWidget *>(u"confirmationOkayButton"_s), Qt::LeftButton);
        QTRY_COMPARE(m_screen->shownView(), u"code"_s);
        grab(u"code_pad"_s);
    }

    // "Abbrechen", "Feld leeren" and "Bestätigen" read on their red, amber and green, light and dark.
    void thePadsButtonsReadOnTheirColours_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void thePadsButtonsReadOnTheirColours()
    {
        QFETCH(bool, dark);
        Theme::instance().setDarkMode(dark);
        openStation({stationRequest(u"s"_s)});
        auto *page = m_screen->findChild<SignaturePadUi *>();
        for (const QString &name :
             {u"signatureCancelButton"_s, u"signatureClearButton"_s, u"signatureConfirmButton"_s}) {
            auto *button = page->findChild<QWidget *>(name);
            const auto [fill, contrast] = inkOnFill(button->grab().toImage(), button->rect().adjusted(8, 6, -8, -6));
            QVERIFY2(contrast >= 4.5, qPrintable(u"%1 on %2: %3"_s.arg(name, fill.name()).arg(contrast)));
        }
    }

    // After a stored signature the station returns by itself, or at once on "Okay".
    void theConfirmationReturnsByItselfAfterFiveSeconds()
    {
        openStation({stationRequest(u"s"_s), stationRequest(u"t"_s)});
        auto *page = m_screen->findChild<SignaturePadUi *>();
        drawOn(page->pad());
        QTest::mouseClick(page->findChild<QWidget *>(u"signatureConfirmButton"_s), Qt::LeftButton);
        QTRY_COMPARE(m_screen->shownView(), u"confirmed"_s);
        QTRY_COMPARE_WITH_TIMEOUT(m_screen->shownView(), u"signature"_s, 7000);
        QCOMPARE(m_screen->findChild<SignaturePadUi *>()->request().jobToSignId, u"t"_s);
        drawOn(m_screen->findChild<SignaturePadUi *>()->pad());
        QTest::mouseClick(m_screen->findChild<SignaturePadUi *>()->findChild<QWidget *>(u"signatureConfirmButton"_s),
                          Qt::LeftButton);
        QTRY_COMPARE(m_screen->shownView(), u"confirmed"_s);
        QTest::mouseClick(m_screen->findChild<QWidget *>(u"confirmationOkayButton"_s), Qt::LeftButton);
        QCOMPARE(m_screen->shownView(), u"offers"_s);
    }

    void signaturePageLayoutSwitchesAboveAThousand_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::newRow("1000 is narrow") << 1000 << false;
        QTest::newRow("1001 is wide") << 1001 << true;
    }

    void signaturePageLayoutSwitchesAboveAThousand()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        SignaturePadUi page(screenRequest(u"s"_s, SignatureType::jobCreated), nullptr, shop());
        page.resize(width, 700);
        page.show();
        QTRY_COMPARE(page.isWide(), wide);
        QCOMPARE(page.pad()->height(), wide ? 550 : 250);
        QVERIFY(!page.findChild<QToolButton *>(u"signatureBackButton"_s)->isHidden());
    }

    void aPurchasePageHasNoNotices()
    {
        Shop withNotices = shop();
        withNotices.notices = {ShopNotice(u"n1"_s, 7, {}, u"Datensicherung ist Sache des Kunden"_s, false)};
        SignaturePadUi job(screenRequest(u"s"_s, SignatureType::jobCreated), nullptr, withNotices);
        QVERIFY(job.findChild<QLabel *>(u"noticesHeading"_s));
        QCOMPARE(job.findChildren<QLabel *>(u"noticeLabel"_s).size(), 1);
        SignaturePadUi purchase(screenRequest(u"b"_s, SignatureType::boughtDevice), nullptr, withNotices);
        QVERIFY(!purchase.findChild<QLabel *>(u"noticesHeading"_s));
        QVERIFY(!purchase.findChild<QLabel *>(u"noticeLabel"_s));
    }

    // On this workstation: an empty pad cannot be confirmed; cancelling and the back arrow give nothing.
    void theLocalDialogReturnsOnlyADrawnSignature_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("bytes");
        QTest::newRow("drawn and confirmed") << u"signatureConfirmButton"_s << true;
        QTest::newRow("cancelled") << u"signatureCancelButton"_s << false;
        QTest::newRow("back arrow") << u"signatureBackButton"_s << false;
    }

    void theLocalDialogReturnsOnlyADrawnSignature()
    {
        QFETCH(QString, ending);
        QFETCH(bool, bytes);
        m_shops->currentStore = shop();
        m_store->add(GetStore{});
        QTRY_VERIFY(m_store->state().store.has_value());
        QWidget window;
        window.resize(1280, 800);
        window.show();
        std::optional<std::optional<QByteArray>> result;
        [](QWidget *context, StoreBloc *store, auto *out) -> QCoro::Task<void> {
            *out = co_await showSignatureUiDialog(context, screenRequest(u"s"_s, SignatureType::jobCreated), store);
        }(&window, m_store.get(), &result);
        QWidget *dialog = nullptr;
        QTRY_VERIFY((dialog = shownDialog(u"signatureDialog"_s)));
        auto *pad = dialog->findChild<::SignaturePad *>(u"signaturePad"_s);
        QTest::mouseClick(dialog->findChild<QWidget *>(u"signatureConfirmButton"_s), Qt::LeftButton);
        QVERIFY(dialog->isVisible());
        QVERIFY(!result);
        drawOn(pad);
        if (bytes)
            grab(u"local_signature_dialog"_s, dialog);
        QTest::mouseClick(dialog->findChild<QWidget *>(ending), Qt::LeftButton);
        QTRY_VERIFY(result.has_value());
        QCOMPARE(result->has_value(), bytes);
        if (bytes)
            QVERIFY(result->value().startsWith("\x89PNG"));
    }

    void theRefusalIsOfferedOnlyWhenTheShopAllowsIt_data()
    {
        QTest::addColumn<bool>("enableNoPin");
        QTest::newRow("allowed") << true;
        QTest::newRow("not allowed") << false;
    }

    void theRefusalIsOfferedOnlyWhenTheShopAllowsIt()
    {
        QFETCH(bool, enableNoPin);
        openStation({stationRequest(u"c"_s, SignatureType::codeRequest)}, enableNoPin);
        QAbstractButton *refuse = m_screen->findChild<QAbstractButton *>(u"noCodeButton"_s);
        QCOMPARE(refuse != nullptr, enableNoPin);
        if (refuse) {
            QTest::mouseClick(refuse, Qt::LeftButton);
            QTRY_VERIFY(m_signatures->script.calls.contains(u"cancelRequest c 0 1"_s));
            QTRY_COMPARE(m_screen->shownView(), u"offers"_s);
        }
    }

    void thePinDialogSendsWhatWasTyped_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::newRow("PIN") << u"pinCodeCard"_s << u"0815"_s << u"0815"_s;
        QTest::newRow("PIN takes digits only") << u"pinCodeCard"_s << u"12ab3"_s << u"123"_s;
        QTest::newRow("empty PIN") << u"pinCodeCard"_s << QString() << QString();
        QTest::newRow("password") << u"textCodeCard"_s << u"Sommer 24!"_s << u"Sommer 24!"_s;
    }

    void thePinDialogSendsWhatWasTyped()
    {
        QFETCH(QString, card);
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        openStation({stationRequest(u"c"_s, SignatureType::codeRequest)});
        QTest::mouseClick(m_screen->findChild<QWidget *>(card), Qt::LeftButton);
        QWidget *dialog = nullptr;
        QTRY_VERIFY((dialog = shownDialog(u"stationPasswordDialog"_s)));
        auto *field = dialog->findChild<CustomTextField *>(u"codeField"_s);
        QTRY_VERIFY(field->inputHasFocus());
        QCOMPARE(qobject_cast<QLineEdit *>(field->inputWidget())->echoMode(), QLineEdit::Password);
        QTest::keyClicks(field->inputWidget(), typed);
        grab(card == u"pinCodeCard"_s ? u"pin_dialog"_s : u"password_dialog"_s, dialog);
        QTest::mouseClick(dialog->findChild<QWidget *>(u"confirmCodeButton"_s), Qt::LeftButton);
        QTRY_COMPARE(m_signatures->codes, QStringList{sent});
        QTRY_VERIFY(!shownDialog(u"stationPasswordDialog"_s));
        QTRY_COMPARE(m_screen->shownView(), u"offers"_s);
    }

    void anotherCodeTypeOnlyCloses()
    {
        openStation({stationRequest(u"c"_s, SignatureType::codeRequest)});
        QTest::mouseClick(m_screen->findChild<QWidget *>(u"textCodeCard"_s), Qt::LeftButton);
        QWidget *dialog = nullptr;
        QTRY_VERIFY((dialog = shownDialog(u"stationPasswordDialog"_s)));
        QTest::keyClicks(dialog->findChild<CustomTextField *>(u"codeField"_s)->inputWidget(), u"geheim"_s);
        QTest::mouseClick(dialog->findChild<QWidget *>(u"otherCodeTypeButton"_s), Qt::LeftButton);
        QTRY_VERIFY(!shownDialog(u"stationPasswordDialog"_s));
        runUntilIdle();
        QVERIFY(m_signatures->codes.isEmpty());
        QCOMPARE(m_screen->shownView(), u"code"_s);
    }

    void aCodeDialogClosesWhenItsRequestIsWithdrawn()
    {
        openStation({stationRequest(u"c"_s, SignatureType::codeRequest), stationRequest(u"s"_s)});
        QTest::mouseClick(m_screen->findChild<QWidget *>(u"pinCodeCard"_s), Qt::LeftButton);
        QTRY_VERIFY(shownDialog(u"stationPasswordDialog"_s));
        m_signatures->answer(stationRequest(u"c"_s, SignatureType::codeRequest), u"delete"_s);
        QTRY_VERIFY(!shownDialog(u"stationPasswordDialog"_s));
        QVERIFY(m_signatures->codes.isEmpty());
        QCOMPARE(m_screen->shownView(), u"signature"_s);
    }

    void onlyTheLastPatternIsSent()
    {
        openStation({stationRequest(u"c"_s, SignatureType::codeRequest)});
        QTest::mouseClick(m_screen->findChild<QWidget *>(u"patternCodeCard"_s), Qt::LeftButton);
        QWidget *dialog = nullptr;
        QTRY_VERIFY((dialog = shownDialog(u"stationGestureDialog"_s)));
        auto *lock = dialog->findChild<PatternLock *>(u"patternLock"_s);
        const auto trace = [lock](const QList<int> &points) {
            QTest::mousePress(lock, Qt::LeftButton, {}, lock->pointCentre(points.first()).toPoint());
            for (int point : points)
                QTest::mouseMove(lock, lock->pointCentre(point).toPoint());
            QTest::mouseRelease(lock, Qt::LeftButton, {}, lock->pointCentre(points.last()).toPoint());
        };
        trace({1, 2, 3});
        trace({7, 5, 3, 6, 9});
        grab(u"pattern_dialog"_s, dialog);
        QTest::mouseClick(dialog->findChild<QWidget *>(u"confirmCodeButton"_s), Qt::LeftButton);
        QTRY_COMPARE(m_signatures->codes, QStringList{u"75369"_s});
    }

    void darkGallery()
    {
        if (qEnvironmentVariable("MORVANTIS_SCREENSHOT_DIR").isEmpty())
            QSKIP("only for looking at the pages");
        Theme::instance().setDarkMode(true);
        Theme::instance().applyTo(qApp);
        m_offers->enabled = {stationOffer(u"o1"_s, u"Displaytausch ab 49 €"_s),
                             stationOffer(u"o2"_s, u"Akku-Check gratis"_s)};
        openStation(
            {stationRequest(u"c"_s, SignatureType::codeRequest), screenRequest(u"b"_s, SignatureType::boughtDevice)});
        grab(u"code_pad"_s);
        QTest::mouseClick(m_screen->findChild<QWidget *>(u"pinCodeCard"_s), Qt::LeftButton);
        QWidget *dialog = nullptr;
        QTRY_VERIFY((dialog = shownDialog(u"stationPasswordDialog"_s)));
        grab(u"pin_dialog"_s, dialog);
        QTest::mouseClick(dialog->findChild<QWidget *>(u"otherCodeTypeButton"_s), Qt::LeftButton);
        QTest::mouseClick(m_screen->findChild<QWidget *>(u"patternCodeCard"_s), Qt::LeftButton);
        QTRY_VERIFY((dialog = shownDialog(u"stationGestureDialog"_s)));
        grab(u"pattern_dialog"_s, dialog);
        QTest::mouseClick(dialog->findChild<QWidget *>(u"otherCodeTypeButton"_s), Qt::LeftButton);
        QTest::mouseClick(m_screen->findChild<QWidget *>(u"noCodeButton"_s), Qt::LeftButton);
        QTRY_COMPARE(m_screen->shownView(), u"signature"_s);
        grab(u"purchase_page"_s);
        m_signatures->answer(screenRequest(u"b"_s, SignatureType::boughtDevice), u"delete"_s);
        QTRY_COMPARE(m_screen->shownView(), u"offers"_s);
        grab(u"offers"_s);
        QTest::mouseClick(m_screen->findChild<QToolButton *>(u"stationBackButton"_s), Qt::LeftButton);
        grab(u"pin_prompt"_s);
        m_stack->resize(800, 900);
        m_signatures->answer(screenRequest(u"n"_s, SignatureType::jobCreated), u"create"_s);
        QTest::keyClick(m_screen, Qt::Key_Escape);
        QTRY_COMPARE(m_screen->shownView(), u"signature"_s);
        grab(u"signature_page_narrow"_s);
        auto *page = m_screen->findChild<SignaturePadUi *>();
        drawOn(page->pad());
        QTest::mouseClick(page->findChild<QWidget *>(u"signatureConfirmButton"_s), Qt::LeftButton);
        QTRY_COMPARE(m_screen->shownView(), u"confirmed"_s);
        grab(u"confirmation"_s);
        std::optional<QByteArray> signature;
        [](QWidget *context, StoreBloc *store, std::optional<QByteArray> *out) -> QCoro::Task<void> {
            *out = co_await showSignatureUiDialog(context, screenRequest(u"l"_s, SignatureType::jobArchived), store);
        }(m_stack.get(), m_store.get(), &signature);
        QTRY_VERIFY((dialog = shownDialog(u"signatureDialog"_s)));
        grab(u"local_signature_dialog"_s, dialog);
        QTest::mouseClick(dialog->findChild<QWidget *>(u"signatureCancelButton"_s), Qt::LeftButton);
        QTRY_VERIFY(!shownDialog(u"signatureDialog"_s));
    }
};

MORVANTIS_TEST(SignatureScreenTest)
#include "signature_screen_test.moc"
