// The kiosk's pages and dialogs on in-memory repositories: prices on the fault tiles, the tag names,
// the forced lock code, the pattern lock, the signature declaration and the missing signature, the
// summary panel's columns and the exit PIN.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QScopeGuard>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

#include "components/custom_text_field.h"
#include "components/flush_bar.h"
#include "components/hover_price_box.h"
#include "components/masonry_layout.h"
#include "components/page_stack.h"
#include "components/pattern_lock.h"
#include "components/signature_pad.h"
#include "components/theme.h"
#include "features/authentication/fake_user_repository.h"
#include "features/kiosk/blocs/kiosk_form.h"
#include "features/kiosk/dialogs/kiosk_dialogs.h"
#include "features/kiosk/kiosk_fixtures.h"
#include "features/kiosk/screens/kiosk_mode.h"
#include "features/kiosk/screens/kiosk_mode_select_target.h"
#include "features/kiosk/screens/kiosk_step_template.h"
#include "features/kiosk/screens/kiosk_steps.h"
#include "features/store/blocs/store_bloc.h"
#include "features/store/fake_shop_repository.h"
#include "features/store/fake_statistics_repository.h"
#include "support/legibility.h"
#include "support/settled_picture.h"
#include "support/shown_whole.h"
#include "support/test_main.h"

using namespace store;

using namespace kiosk;
using namespace kiosk_fixture;
using namespace Qt::StringLiterals;

class KioskScreensTest : public QObject {
    Q_OBJECT

    std::unique_ptr<Repositories> m_repos;
    std::shared_ptr<FakeShopRepository> m_shops;
    std::shared_ptr<FakeUserRepository> m_users;
    std::unique_ptr<StoreBloc> m_store;
    std::unique_ptr<PageStack> m_stack;
    KioskModeSelectTarget *m_start = nullptr;

    void build(bool external, bool showPrices = true, bool forcePin = false, std::optional<QString> code = {})
    {
        Shop shop;
        shop.shopNumber = 7;
        shop.name = u"Handyklinik Mitte"_s;
        shop.showPrices = showPrices;
        shop.forcePinKiosk = forcePin;
        ShopDetails details;
        details.kioskPin = 123;
        shop.shopDetails = details;
        shop.notices = {ShopNotice(u"n1"_s, 7, {}, u"Für Datenverlust übernehmen wir keine Haftung."_s, false)};
        m_shops->currentStore = shop;
        m_store = std::make_unique<StoreBloc>(std::make_shared<FakeStatisticsRepository>(), m_shops, m_users);
        m_store->add(GetStore{});
        QTRY_VERIFY(m_store->state().store.has_value());
        auto *bloc =
            new KioskBloc(m_repos->forKiosk(external), external, 7,
                          code ? std::optional<QString>(u"t.brandt@brandt-versicherung.de"_s) : std::nullopt, code);
        bloc->add(LoadGroups{});
        m_stack = std::make_unique<PageStack>();
        m_stack->resize(1100, 800);
        m_start = new KioskModeSelectTarget({bloc, m_store.get(), nullptr});
        m_stack->setRoot(m_start);
        m_stack->show();
        QTRY_VERIFY(!bloc->state().loading && !bloc->state().groups.isEmpty());
    }

    KioskBloc &bloc() { return *m_start->context().bloc; }
    KioskMode *host() { return m_stack->findChild<KioskMode *>(); }

    void openHostAtErrors()
    {
        m_start->openHost();
        QVERIFY(host());
        bloc().add(ChangeGroup{u"Smartphone"_s});
        QTRY_COMPARE(bloc().state().status, KioskStatus::selectManufacturer);
        bloc().add(ChangeManufacturer{u"Apple"_s});
        bloc().add(ChangeTag{u"iPhone 15"_s});
        bloc().add(ChangeTag{u"Pro"_s});
        bloc().add(ChangeDevice{bloc().state().validDevices.first()});
        QTRY_VERIFY(bloc().state().status == KioskStatus::selectErrors && !bloc().state().loading);
        QTRY_VERIFY(qobject_cast<SelectErrors *>(host()->currentStep()));
    }

    // On from the fault step, the display chosen, to the customer's data.
    void openHostAtCustomerData()
    {
        openHostAtErrors();
        bloc().add(SelectError{display});
        bloc().add(NextStep{});
        bloc().add(NextStep{});
    }

    QWidget *tileNamed(const QString &objectName, const QString &text)
    {
        for (KioskTile *tile : host()->findChildren<KioskTile *>(objectName)) {
            if (tile->isVisible() && tile->accessibleName() == text)
                return tile;
        }
        return nullptr;
    }

    // With MORVANTIS_SCREENSHOT_DIR set, the dialogs are saved there for looking at them.
    void grab(QWidget *widget, const QString &name)
    {
        const QString folder = qEnvironmentVariable("MORVANTIS_SCREENSHOT_DIR");
        if (folder.isEmpty() || !widget)
            return;
        const QString shade = Theme::instance().isDark() ? u"dark"_s : u"light"_s;
        settledPicture(widget).save(folder + u"/kiosk_dialog_"_s + shade + u'_' + name + u".png"_s);
    }

    // The flush bar titled `title` that is shown in the window of `context`, none when there is none.
    static FlushBar *flushBar(QWidget *context, const QString &title)
    {
        for (FlushBar *bar : context->window()->findChildren<FlushBar *>()) {
            if (bar->title() == title)
                return bar;
        }
        return nullptr;
    }

    // What is wrong with `button` as the eye meets it on the kiosk: it must be filled, its fill must
    // stand out from what lies just above it and its label must read on its fill. Empty when it does.
    QString buttonProblem(QAbstractButton *button)
    {
        for (QWidget *up = button->parentWidget(); up; up = up->parentWidget()) {
            if (auto *scroll = qobject_cast<QScrollArea *>(up))
                scroll->ensureWidgetVisible(button);
        }
        const QImage shown = host()->grab().toImage();
        const QRect area(button->mapTo(host(), QPoint()), button->size());
        const QColor fill = groundColour(shown, area);
        const QColor beside = shown.pixelColor(QPoint(area.center().x(), area.top() - 6) * shown.devicePixelRatio());
        if (contrastRatio(fill, beside) < 3)
            return u"its fill %1 on %2"_s.arg(fill.name(), beside.name());
        if (inkContrast(shown, area.adjusted(8, 8, -8, -8), fill) < 4.5)
            return u"its label does not read on %1"_s.arg(fill.name());
        return {};
    }

    static QWidget *openDialog(const QString &name)
    {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->objectName() == name && top->isVisible())
                return top;
        }
        return nullptr;
    }

private Q_SLOTS:
    void init()
    {
        m_repos = std::make_unique<Repositories>();
        m_shops = std::make_shared<FakeShopRepository>();
        m_users = std::make_shared<FakeUserRepository>();
    }
    void cleanup()
    {
        m_stack.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_store.reset();
        m_repos.reset();
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (qobject_cast<QDialog *>(top))
                top->deleteLater();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void faultTilesShowTheRightPrice_data()
    {
        QTest::addColumn<bool>("showPrices");
        QTest::addColumn<bool>("business");
        QTest::addColumn<QString>("price");
        QTest::addColumn<bool>("netHint");
        QTest::newRow("gross for a customer") << true << false << u"49,90"_s << false;
        QTest::newRow("net for business") << true << true << u"41,93"_s << true;
        QTest::newRow("prices hidden") << false << false << QString() << false;
        QTest::newRow("prices hidden for business") << false << true << QString() << false;
    }

    void faultTilesShowTheRightPrice()
    {
        QFETCH(bool, showPrices);
        QFETCH(bool, business);
        QFETCH(QString, price);
        QFETCH(bool, netHint);
        build(false, showPrices, false, business ? std::optional<QString>(u"45127836"_s) : std::nullopt);
        if (business) {
            bloc().add(Init{});
            QTRY_VERIFY(bloc().state().customer.has_value());
            QTRY_VERIFY(host());
        }
        openHostAtErrors();
        QWidget *display = tileNamed(u"errorTile"_s, u"Displaybruch"_s);
        QVERIFY(display);
        auto *box = display->findChild<HoverPriceBox *>(u"errorPriceBox"_s);
        QCOMPARE(box != nullptr, !price.isEmpty());
        if (box)
            QVERIFY2(box->displayedText().contains(price), qPrintable(box->displayedText()));
        QCOMPARE(display->findChild<QLabel *>(u"netPriceHintLabel"_s) != nullptr, netHint);
        // A price of 0 shows no box.
        QVERIFY(!tileNamed(u"errorTile"_s, u"Ladebuchse defekt"_s)->findChild<QWidget *>(u"errorPriceBox"_s));
    }

    void unreadablePriceLimitIsRefused()
    {
        build(false);
        openHostAtErrors();
        bloc().add(SelectError{display});
        bloc().add(NextStep{});
        QTRY_VERIFY(qobject_cast<EnterDetails *>(host()->currentStep()));
        KioskStep *step = host()->currentStep();
        auto *amount = step->findChild<CustomTextField *>(u"kvaFromField"_s);
        amount->setText(QString());
        QTest::keyClicks(amount->inputWidget(), u"1,2,3"_s);
        QTest::mouseClick(step->frame()->forwardButton(), Qt::LeftButton);
        QCOMPARE(bloc().state().status, KioskStatus::enterDetails);
        QCOMPARE(amount->errorText(), u"Bitte eine gültige Dezimalzahl eingeben"_s);
        amount->setText(QString());
        QTest::keyClicks(amount->inputWidget(), u"150,005"_s);
        QTest::mouseClick(step->frame()->forwardButton(), Qt::LeftButton);
        QCOMPARE(bloc().state().status, KioskStatus::enterDetails);
        QCOMPARE(amount->errorText(), u"Bitte einen Betrag mit höchstens zwei Nachkommastellen eingeben"_s);
        amount->setText(QString());
        QTest::keyClicks(amount->inputWidget(), u"1.234,50"_s);
        QTest::mouseClick(step->frame()->forwardButton(), Qt::LeftButton);
        QTRY_COMPARE(bloc().state().status, KioskStatus::enterCustomerData);
    }

    void otherTagReadsSonstige()
    {
        build(true);
        m_start->openHost();
        bloc().add(ChangeGroup{u"Smartphone"_s});
        QTRY_COMPARE(bloc().state().status, KioskStatus::selectManufacturer);
        bloc().add(ChangeManufacturer{u"Apple"_s});
        bloc().add(ChangeTag{u"iPhone 15"_s});
        QTRY_VERIFY(tileNamed(u"tagTile"_s, u"Sonstige"_s));
        auto *step = qobject_cast<SelectTag *>(host()->currentStep());
        QVERIFY(step);
        // The tag page keeps the level it first appeared with, so the next arrow is green already.
        QCOMPARE(step->tagLevel(), 0);
        QVERIFY(step->frame()->forwardGreen());
    }

    void modelPictureOnlyWithAnAddress()
    {
        Device other = m_repos->devices->publicDevices[3]; // Galaxy S21, no tags
        other.model = u"Galaxy S22"_s;
        other.imageUrl = u"http://127.0.0.1:1/kein-bild.png"_s;
        m_repos->devices->publicDevices << other;
        build(true);
        m_start->openHost();
        bloc().add(ChangeGroup{u"Smartphone"_s});
        QTRY_COMPARE(bloc().state().status, KioskStatus::selectManufacturer);
        bloc().add(ChangeManufacturer{u"Samsung"_s});
        QTRY_VERIFY(qobject_cast<SelectModell *>(host()->currentStep()));
        QWidget *without = nullptr;
        QWidget *with = nullptr;
        QTRY_VERIFY((without = tileNamed(u"modelTile"_s, u"Galaxy S21"_s)) &&
                    (with = tileNamed(u"modelTile"_s, u"Galaxy S22"_s)));
        QVERIFY(!without->findChild<QLabel *>(u"modelPictureLabel"_s));
        auto *picture = with->findChild<QLabel *>(u"modelPictureLabel"_s);
        QVERIFY(picture);
        // The address answers nothing: a grey picture mark in its place.
        QTRY_VERIFY_WITH_TIMEOUT(!picture->pixmap().isNull(), 10000);
    }

    void forcedCodeNeedsAConfirmedPattern_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        if (!qEnvironmentVariable("MORVANTIS_SCREENSHOT_DIR").isEmpty())
            QTest::newRow("dark") << true;
    }

    void forcedCodeNeedsAConfirmedPattern()
    {
        QFETCH(bool, dark);
        Theme::instance().setDarkMode(dark);
        Theme::instance().applyTo(qApp);
        build(false, true, true);
        openHostAtErrors();
        bloc().add(SelectError{display});
        bloc().add(NextStep{});
        QTRY_VERIFY(qobject_cast<EnterDetails *>(host()->currentStep()));
        KioskStep *step = host()->currentStep();
        QVERIFY(!step->frame()->forwardGreen());
        QTest::mouseClick(step->frame()->forwardButton(), Qt::LeftButton);
        QCOMPARE(bloc().state().status, KioskStatus::enterDetails);
        FlushBar *empty = nullptr;
        QTRY_VERIFY((empty = flushBar(step, u"Passwort leer"_s)));
        QCOMPARE(empty->message(),
                 u"Bitte geben Sie ein Passwort an, damit wir Ihr Gerät vollständig überprüfen können"_s);

        QTest::mouseClick(step->findChild<QAbstractButton *>(u"enterCodeButton"_s), Qt::LeftButton);
        QWidget *chooser = nullptr;
        QTRY_VERIFY((chooser = openDialog(u"passwordTypeDialog"_s)));
        grab(chooser, u"code_type"_s);
        QTest::mouseClick(chooser->findChild<KioskTile *>(u"patternTypeTile"_s), Qt::LeftButton);
        QWidget *gesture = nullptr;
        QTRY_VERIFY((gesture = openDialog(u"gesturePasswordDialog"_s)));
        auto *lock = gesture->findChild<PatternLock *>(u"patternLock"_s);
        // A Z from the top left: across, diagonally down through the middle, across again.
        const QList<int> path = {1, 2, 3, 5, 7, 8, 9};
        QTest::mousePress(lock, Qt::LeftButton, {}, lock->pointCentre(1).toPoint());
        for (int i = 1; i < path.size(); ++i) {
            const QPointF from = lock->pointCentre(path[i - 1]);
            const QPointF to = lock->pointCentre(path[i]);
            for (int s = 1; s <= 4; ++s)
                QTest::mouseMove(lock, (from + (to - from) * (s / 4.0)).toPoint());
        }
        QTest::mouseRelease(lock, Qt::LeftButton, {}, lock->pointCentre(9).toPoint());
        QCOMPARE(lock->pattern(), u"1235789"_s);
        grab(gesture, u"pattern"_s);
        QTest::mouseClick(gesture->findChild<QAbstractButton *>(u"confirmPatternButton"_s), Qt::LeftButton);
        QTRY_COMPARE(bloc().state().password, u"1235789"_s);
        QTRY_VERIFY(!openDialog(u"passwordTypeDialog"_s));
        QTRY_VERIFY(host()->currentStep()->frame()->forwardGreen());

        // Leaving a code dialog without saving empties the input, never the confirmed code.
        QTest::mouseClick(host()->currentStep()->findChild<QAbstractButton *>(u"enterCodeButton"_s), Qt::LeftButton);
        QTRY_VERIFY((chooser = openDialog(u"passwordTypeDialog"_s)));
        QTest::mouseClick(chooser->findChild<KioskTile *>(u"pinTypeTile"_s), Qt::LeftButton);
        QWidget *pin = nullptr;
        QTRY_VERIFY((pin = openDialog(u"textPinPasswordDialog"_s)));
        grab(pin, u"pin"_s);
        QTest::mouseClick(pin->findChild<QToolButton *>(u"closeIconButton"_s), Qt::LeftButton);
        QTRY_VERIFY(bloc().form().codeController->text().isEmpty());
        QCOMPARE(bloc().state().password, u"1235789"_s);
        QVERIFY(openDialog(u"passwordTypeDialog"_s));
        QTest::mouseClick(chooser->findChild<QToolButton *>(u"closeIconButton"_s), Qt::LeftButton);
        QTRY_VERIFY(!openDialog(u"passwordTypeDialog"_s));

        // The business login masks its password and starts the login at once.
        QTest::mouseClick(m_start->findChild<KioskTile *>(u"businessTile"_s), Qt::LeftButton);
        QWidget *login = nullptr;
        QTRY_VERIFY((login = openDialog(u"b2bCustomerDialog"_s)));
        auto *password = login->findChild<CustomTextField *>(u"b2bPasswordField"_s);
        QVERIFY(password->obscureText());
        grab(login, u"b2b"_s);
        QTest::mouseClick(login->findChild<QAbstractButton *>(u"b2bStartButton"_s), Qt::LeftButton);
        QTRY_VERIFY(m_repos->customers->script.calls.contains(u"getPublicB2bCustomer"_s));
        Theme::instance().reset();
        Theme::instance().applyTo(qApp);
    }

    void declarationNamesFaultsAndHandOver_data()
    {
        QTest::addColumn<bool>("external");
        QTest::addColumn<QList<Error>>("chosen");
        QTest::addColumn<QString>("handOver");
        QTest::newRow("one fault")
            << false << QList<Error>{display}
            << u"- Übergabe des Gerätes (iPhone 15 Pro) zur Reparatur des Fehlers \"Displaybruch\""_s;
        QTest::newRow("two faults") << false << QList<Error>{display, battery}
                                    << u"- Übergabe des Gerätes (iPhone 15 Pro) zur Reparatur der Fehler "
                                       "\"Displaybruch, Akku schwach\""_s;
        QTest::newRow("public") << true << QList<Error>{display} << QString();
    }

    void declarationNamesFaultsAndHandOver()
    {
        QFETCH(bool, external);
        QFETCH(QList<Error>, chosen);
        QFETCH(QString, handOver);
        build(external);
        openHostAtErrors();
        for (const Error &error : chosen)
            bloc().add(SelectError{error});
        bloc().form().firstNameController->setText(u"Lea"_s);
        bloc().form().lastNameController->setText(u"Sommer"_s);
        bloc().form().kvaFromController->setText(u"1.234,50"_s);
        const QStringList lines = kioskSignatureDeclaration({&bloc(), m_store.get(), nullptr});
        QCOMPARE(lines.first(), u"Sie (Lea Sommer) unterschreiben für:"_s);
        QCOMPARE(lines.contains(handOver), !external);
        for (const QString &line : lines)
            QVERIFY(!line.startsWith(u"- Für den Zeitraum"_s));
        QVERIFY(lines.contains(u"- Freigabe der Reparatur bis zu einem Preis von 1234,50 €"_s));
    }

    void unsignedSummarySendsNothing()
    {
        build(true);
        openHostAtCustomerData();
        bloc().form().firstNameController->setText(u"Lea"_s);
        bloc().add(NextStep{});
        QTRY_VERIFY(qobject_cast<Summary *>(host()->currentStep()));
        auto *summary = host()->currentStep();
        QVERIFY(!summary->frame()->forwardGreen());
        QTest::mouseClick(summary->findChild<QAbstractButton *>(u"sendJobButton"_s), Qt::LeftButton);
        QWidget *dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog(u"kioskSignatureDialog"_s)));
        // Confirming an empty pad counts as no signature.
        QTest::mouseClick(dialog->findChild<QAbstractButton *>(u"signatureConfirmButton"_s), Qt::LeftButton);
        QTRY_VERIFY(!openDialog(u"kioskSignatureDialog"_s));
        FlushBar *unsigned_ = nullptr;
        QTRY_VERIFY((unsigned_ = flushBar(summary, u"Unterschrift"_s)));
        QCOMPARE(unsigned_->message(), u"Bitte unterschreiben Sie, damit wir Ihren Auftrag aufnehmen können"_s);
        QVERIFY(m_repos->jobs->publicJobs.isEmpty());
        QCOMPARE(bloc().state().status, KioskStatus::summary);
    }

    // The signature pad's "Abbrechen", "Feld leeren" and "Bestätigen" read on their red, amber and green.
    void theSignatureButtonsReadOnTheirColours()
    {
        build(true);
        openHostAtCustomerData();
        bloc().form().firstNameController->setText(u"Lea"_s);
        bloc().add(NextStep{});
        QTRY_VERIFY(qobject_cast<Summary *>(host()->currentStep()));
        QTest::mouseClick(host()->currentStep()->findChild<QAbstractButton *>(u"sendJobButton"_s), Qt::LeftButton);
        QWidget *dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog(u"kioskSignatureDialog"_s)));
        for (const QString &name :
             {u"signatureCancelButton"_s, u"signatureClearButton"_s, u"signatureConfirmButton"_s}) {
            auto *button = dialog->findChild<QAbstractButton *>(name);
            const auto [fill, contrast] = inkOnFill(button->grab().toImage(), button->rect().adjusted(8, 8, -8, -8));
            QVERIFY2(contrast >= 4.5, qPrintable(u"%1 on %2: %3"_s.arg(name, fill.name()).arg(contrast)));
        }
        QTest::mouseClick(dialog->findChild<QAbstractButton *>(u"signatureCancelButton"_s), Qt::LeftButton);
        QTRY_VERIFY(!openDialog(u"kioskSignatureDialog"_s));
    }

    // The customer's step shows no message before the customer pressed on: the arrow is green and the
    // form waits. Pressed with required fields empty, the step stays, each empty one says so and the first
    // takes the focus; a message goes as its field gets text, and the fields of a row stay level.
    void customerDataAsksForMissingFieldsOnlyOnceTheCustomerPressesOn()
    {
        build(false);
        openHostAtCustomerData();
        QTRY_VERIFY(qobject_cast<EnterCustomerDetails *>(host()->currentStep()));
        KioskStep *step = host()->currentStep();
        QTRY_VERIFY(step->isVisible());
        const auto messages = [step] {
            QStringList shown;
            for (QLabel *label : step->findChildren<QLabel *>()) {
                if (label->isVisible() && label->text().endsWith(u" kann nicht leer sein"_s))
                    shown << label->text();
            }
            shown.sort();
            return shown;
        };
        const auto field = [step](const QString &name) {
            return step->findChild<CustomTextField *>(name);
        };
        QVERIFY(step->frame()->forwardGreen());
        QCOMPARE(messages(), QStringList());

        QTest::keyClicks(field(u"firstNameField"_s)->inputWidget(), u"Lea"_s);
        QCOMPARE(messages(), QStringList());

        QTest::mouseClick(step->frame()->forwardButton(), Qt::LeftButton);
        QCOMPARE(bloc().state().status, KioskStatus::enterCustomerData);
        QCOMPARE(messages(),
                 (QStringList{u"Nachname kann nicht leer sein"_s, u"Ort kann nicht leer sein"_s,
                              u"PLZ kann nicht leer sein"_s, u"Straße und Hausnummer kann nicht leer sein"_s}));
        QTRY_VERIFY(field(u"lastNameField"_s)->inputHasFocus());
        QCOMPARE(field(u"salutationField"_s)->y(), field(u"lastNameField"_s)->y());
        QCOMPARE(field(u"firstNameField"_s)->y(), field(u"lastNameField"_s)->y());

        QTest::keyClicks(QApplication::focusWidget(), u"Sommer"_s);
        QCOMPARE(messages(), (QStringList{u"Ort kann nicht leer sein"_s, u"PLZ kann nicht leer sein"_s,
                                          u"Straße und Hausnummer kann nicht leer sein"_s}));
    }

    void theKioskReadsOnItsBackgroundAndItsButtonLooksLikeOne_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    // The summary panel lies filled on the kiosk's colourful background with its grey hint legible on
    // it; a chosen tile has the primary border; "Auftrag abschicken" is a filled button whose label reads.
    void theKioskReadsOnItsBackgroundAndItsButtonLooksLikeOne()
    {
        QFETCH(bool, dark);
        Theme::instance().setDarkMode(dark);
        build(false);
        openHostAtErrors();
        const ThemeColors &colors = themeColors();
        const auto area = [this](const QWidget *widget) {
            return QRect(widget->mapTo(host(), QPoint()), widget->size());
        };
        const auto pixel = [](const QImage &image, const QPoint &point) {
            return image.pixelColor(point * image.devicePixelRatio());
        };

        auto *hint = host()->findChild<QLabel *>(u"panelHintLabel"_s);
        QVERIFY(hint && hint->isVisible());
        QImage shown = host()->grab().toImage();
        const QRect hintArea = area(hint);
        const QColor panel = pixel(shown, hintArea.topRight() + QPoint(-2, 2));
        QCOMPARE(panel, colors.surface);
        QVERIFY2(inkContrast(shown, hintArea, panel) >= 4.5, "the panel's hint does not read");

        QWidget *tile = tileNamed(u"errorTile"_s, u"Displaybruch"_s);
        QTest::mouseClick(tile, Qt::LeftButton);
        QTRY_VERIFY((tile = tileNamed(u"errorTile"_s, u"Displaybruch"_s)) &&
                    static_cast<KioskTile *>(tile)->isChosen());
        shown = host()->grab().toImage();
        QCOMPARE(pixel(shown, area(tile).topLeft() + QPoint(tile->width() / 2, 1)), colors.primary);

        bloc().add(NextStep{});
        bloc().add(NextStep{});
        bloc().form().firstNameController->setText(u"Lea"_s);
        bloc().add(NextStep{});
        QTRY_VERIFY(qobject_cast<Summary *>(host()->currentStep()));
        auto *send = host()->currentStep()->findChild<QAbstractButton *>(u"sendJobButton"_s);
        QTRY_VERIFY(send->isVisible());
        const QString problem = buttonProblem(send);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        shown = host()->grab().toImage();
        QCOMPARE(pixel(shown, QPoint(area(send).center().x(), area(send).top() - 12)), colors.surface);
        Theme::instance().reset();
    }

    // The last step in a 1280×720 window: "Fertig" shows without scrolling, below the check mark on the
    // shop's kiosk and below the three steps on the public one.
    void theLastStepShowsFertigWithoutScrolling_data()
    {
        QTest::addColumn<bool>("external");
        QTest::newRow("the shop's kiosk") << false;
        QTest::newRow("the public kiosk") << true;
    }
    void theLastStepShowsFertigWithoutScrolling()
    {
        QFETCH(bool, external);
        build(external);
        m_stack->resize(1280, 720);
        openHostAtErrors();
        bloc().add(SelectError{display});
        bloc().add(CreateKioskJob{*m_store->state().store, std::nullopt, QByteArray("signature"), std::nullopt});
        QTRY_VERIFY(qobject_cast<Submitted *>(host()->currentStep()));
        auto *finish = host()->currentStep()->findChild<QAbstractButton *>(u"finishButton"_s);
        QVERIFY(finish);
        QTRY_VERIFY2(shownWhole(finish),
                     qPrintable(u"%1 of %2 shown"_s.arg(shownPart(finish).height()).arg(finish->height())));
        grab(m_stack.get(), external ? u"submitted_public"_s : u"submitted_shop"_s);
    }

    // The kiosk's other buttons look like buttons too, in either shade: "Passwort angeben" on the
    // details step, "Fertig" once the order went out, "Erneut versuchen" when the catalogue could not
    // be loaded.
    void everyKioskButtonLooksLikeOne_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("dark");
        for (const bool dark : {false, true}) {
            const char *shade = dark ? "dark" : "light";
            QTest::addRow("Passwort angeben, %s", shade) << u"enterCodeButton"_s << dark;
            QTest::addRow("Fertig, %s", shade) << u"finishButton"_s << dark;
            QTest::addRow("Erneut versuchen, %s", shade) << u"retryButton"_s << dark;
        }
    }
    void everyKioskButtonLooksLikeOne()
    {
        QFETCH(QString, button);
        QFETCH(bool, dark);
        Theme::instance().setDarkMode(dark);
        const auto restore = qScopeGuard([] { Theme::instance().reset(); });
        if (button == u"retryButton"_s) {
            build(true);
            m_repos->devices->script.failWith(u"listPublicDevicesByGroup"_s, std::runtime_error("offline"));
            m_start->openHost();
            bloc().add(ChangeGroup{u"Smartphone"_s});
        } else {
            build(false);
            openHostAtErrors();
            bloc().add(SelectError{display});
            bloc().add(NextStep{});
            QTRY_VERIFY(qobject_cast<EnterDetails *>(host()->currentStep()));
            if (button == u"finishButton"_s) {
                bloc().add(NextStep{});
                bloc().form().firstNameController->setText(u"Lea"_s);
                bloc().add(NextStep{});
                QTRY_VERIFY(qobject_cast<Summary *>(host()->currentStep()));
                bloc().add(CreateKioskJob{m_shops->currentStore, std::nullopt, QByteArray("signature"), 1});
                QTRY_COMPARE(bloc().state().status, KioskStatus::submitted);
            }
        }
        QAbstractButton *shown = nullptr;
        QTRY_VERIFY((shown = host()->findChild<QAbstractButton *>(button)) && shown->isVisible());
        const QString problem = buttonProblem(shown);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        grab(m_stack.get(), button);
    }

    void signaturePadExportsOnlyWhatWasDrawn()
    {
        SignaturePad pad;
        pad.resize(400, 300);
        pad.show();
        QVERIFY(pad.toPng().isEmpty());
        QTest::mousePress(&pad, Qt::LeftButton, {}, QPoint(50, 50));
        QTest::mouseMove(&pad, QPoint(150, 120));
        QTest::mouseRelease(&pad, Qt::LeftButton, {}, QPoint(150, 120));
        const QImage image = QImage::fromData(pad.toPng(), "PNG");
        QVERIFY(!image.isNull());
        // The strokes' bounds (100 x 70) and 3 pixels around them.
        QCOMPARE(image.size(), QSize(106, 76));
        pad.clear();
        QVERIFY(pad.toPng().isEmpty());
    }

    void gridColumnsFollowTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<qreal>("tile");
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("maxColumns");
        QTest::addColumn<int>("columns");
        QTest::newRow("panel 1100") << 1100 << 350.0 << 3 << 3 << 3;
        QTest::newRow("panel 700") << 700 << 350.0 << 3 << 3 << 2;
        QTest::newRow("panel 300") << 300 << 350.0 << 3 << 3 << 1;
        QTest::newRow("makers 1100") << 1100 << 250.0 << 5 << 0 << 4;
        QTest::newRow("two items wide") << 2000 << 250.0 << 2 << 0 << 2;
        QTest::newRow("no items") << 2000 << 250.0 << 0 << 0 << 1;
    }

    void gridColumnsFollowTheWidth()
    {
        QFETCH(int, width);
        QFETCH(qreal, tile);
        QFETCH(int, items);
        QFETCH(int, maxColumns);
        QFETCH(int, columns);
        QCOMPARE(MasonryLayout::columnsFor(width, tile, items, maxColumns), columns);
    }

    void exitPinComparesAsNumbers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("leaves");
        QTest::newRow("leading zero") << u"0123"_s << true;
        QTest::newRow("plain") << u"123"_s << true;
        QTest::newRow("wrong") << u"124"_s << false;
        QTest::newRow("empty") << QString() << false;
    }

    void exitPinComparesAsNumbers()
    {
        QFETCH(QString, typed);
        QFETCH(bool, leaves);
        build(false);
        // The internal kiosk stands above the page that opened it.
        m_stack->setRoot(new QWidget());
        m_start =
            new KioskModeSelectTarget({new KioskBloc(m_repos->forKiosk(false), false, 7), m_store.get(), nullptr});
        m_stack->push(m_start);
        QTest::keyClick(m_start, Qt::Key_Escape);
        QVERIFY(m_start->pinOverlayShown());
        auto *field = m_start->findChild<CustomTextField *>(u"kioskPinField"_s);
        QTest::keyClicks(field->inputWidget(), typed);
        QPointer<KioskModeSelectTarget> start(m_start);
        QTest::mouseClick(m_start->findChild<QAbstractButton *>(u"pinConfirmButton"_s), Qt::LeftButton);
        QCOMPARE(m_stack->pushedPages().isEmpty(), leaves);
        if (!leaves) {
            QVERIFY(!start->pinOverlayShown());
            QVERIFY(field->text().isEmpty());
        }
    }

    void lostCatalogueOffersARetry()
    {
        build(true);
        m_repos->devices->script.failWith(u"listPublicDevicesByGroup"_s, std::runtime_error("offline"));
        m_start->openHost();
        bloc().add(ChangeGroup{u"Smartphone"_s});
        QLabel *message = nullptr;
        QTRY_VERIFY((message = host()->findChild<QLabel *>(u"kioskErrorLabel"_s)) && message->isVisible());
        QCOMPARE(message->text(), u"Fehler beim Laden der Geräte"_s);
        m_repos->devices->script.succeed(u"listPublicDevicesByGroup"_s);
        QTest::mouseClick(host()->findChild<QAbstractButton *>(u"retryButton"_s), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<SelectManufacturer *>(host()->currentStep()));
        QTRY_VERIFY(tileNamed(u"manufacturerTile"_s, u"Apple"_s));
    }

    void failedLinkLoginIsReportedOnTheStartPage()
    {
        m_repos->customers->script.failWith(u"getPublicB2bCustomer"_s, std::runtime_error("Customer not found"));
        build(true, true, false, u"falsch"_s);
        bloc().add(Init{});
        FlushBar *bar = nullptr;
        QTRY_VERIFY((bar = flushBar(m_start, u"Fehler"_s)));
        QCOMPARE(bar->message(), u"Es ist ein Fehler aufgetreten Customer not found"_s);
        QVERIFY(!host());
    }

    void publicKioskHasNoWayOut()
    {
        build(true);
        QVERIFY(!m_start->findChild<QToolButton *>(u"kioskBackButton"_s));
        QTest::keyClick(m_start, Qt::Key_Escape);
        QVERIFY(!m_start->pinOverlayShown());
    }

    // Closing the public kiosk's window asks for the shop's PIN, as every station does; only the PIN lets
    // it close, and the customer's entry is gone either way.
    void publicKioskClosesOnlyWithThePin_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("closes");
        QTest::newRow("the PIN") << u"0123"_s << true;
        QTest::newRow("a wrong PIN") << u"124"_s << false;
        QTest::newRow("nothing") << QString() << false;
    }
    void publicKioskClosesOnlyWithThePin()
    {
        QFETCH(QString, typed);
        QFETCH(bool, closes);
        build(true);
        openHostAtErrors();
        bloc().form().additionsController->setText(u"Ladekabel"_s);
        QVERIFY(!m_stack->close());
        QVERIFY(m_stack->isVisible());
        QVERIFY(m_start->pinOverlayShown());
        QTRY_VERIFY(!host());
        QCOMPARE(bloc().form().additionsController->text(), QString());
        auto *field = m_start->findChild<CustomTextField *>(u"kioskPinField"_s);
        QVERIFY(field->isVisible());
        QTest::keyClicks(field->inputWidget(), typed);
        QTest::mouseClick(m_start->findChild<QAbstractButton *>(u"pinConfirmButton"_s), Qt::LeftButton);
        QVERIFY(!m_start->pinOverlayShown());
        QTRY_COMPARE(m_stack->isVisible(), !closes);
        if (!closes) {
            // The next try asks again.
            QVERIFY(!m_stack->close());
            QVERIFY(m_start->pinOverlayShown());
        }
    }
};

MORVANTIS_TEST(KioskScreensTest)
#include "kiosk_screens_test.moc"
