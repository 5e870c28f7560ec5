// The purchase page over in-memory repositories: the till payout of a new cash purchase, the form's
// checks, the sold view and its margin.

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include "components/custom_app_bar.h"
#include "components/custom_text_field.h"
#include "components/flush_bar.h"
#include "components/hover_price_box.h"
#include "features/bought_devices/blocs/add_bought_device_bloc.h"
#include "features/bought_devices/fake_bought_device_repository.h"
#include "features/bought_devices/screens/add_bought_device_screen.h"
#include "navigation/entry_points.h"
#include "support/fakes/fake_catalogue_repositories.h"
#include "support/fakes/fake_record_repositories.h"
#include "support/fakes/fake_signature_repository.h"
#include "support/fakes/recording_file_opener.h"
#include "support/fakes/test_pdf_printer.h"
#include "support/run_until_idle.h"
#include "support/scripted_dialog_service.h"
#include "support/test_main.h"

using namespace bought_devices;
using namespace pos;

using namespace Qt::StringLiterals;

namespace {

Customer pageSeller()
{
    Customer customer;
    customer.customerNumber = u"K-5"_s;
    customer.firstName = u"Anna"_s;
    customer.lastName = u"Berg"_s;
    return customer;
}

Device pageDevice()
{
    Device device;
    device.deviceId = u"dev-1"_s;
    device.group = u"Smartphone"_s;
    device.manufacturer.name = u"Apple"_s;
    device.model = u"iPhone 13"_s;
    return device;
}

} // namespace

class PurchasePageTest : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeBoughtDeviceRepository> m_devices;
    std::shared_ptr<FakeSignatureRepository> m_signatures;
    std::shared_ptr<TestPdfPrinter> m_printer;
    std::shared_ptr<FakeCustomerRepository> m_customers;
    std::shared_ptr<FakeDeviceRepository> m_catalogue;

    std::unique_ptr<AddBoughtDeviceBloc> pageBloc(std::optional<BoughtDevice> stored = {}, Shop shop = {})
    {
        return std::make_unique<AddBoughtDeviceBloc>(
            std::move(stored), AddBoughtDeviceBloc::Repositories{m_customers, m_catalogue, m_devices, m_signatures},
            std::move(shop), std::nullopt, std::nullopt, std::nullopt, nullptr, m_printer);
    }

    // The repository's document calls answer `path`, where a bare PDF now lies; false when it cannot be
    // written.
    bool storeDocumentAs(const QString &path)
    {
        QFile document(path);
        if (!document.open(QIODevice::WriteOnly))
            return false;
        document.write("%PDF-1.4\n%%EOF\n");
        m_devices->pdfPath = path;
        return true;
    }

    // A shop whose purchases have a choice of the device's colour.
    static Shop shopWithColourChoice()
    {
        ExtraField colour;
        colour.extraFieldId = u"ef-farbe"_s;
        colour.domain = u"bought_device"_s;
        colour.fieldName = u"Gerätefarbe"_s;
        colour.category = ExtraFieldCategory::select;
        colour.options = QStringList{u"Schwarz"_s, u"Weiß"_s};
        Shop shop;
        shop.extraFields = {colour};
        return shop;
    }

    static void showPage(AddBoughtDeviceScreen &screen)
    {
        screen.resize(1000, 900);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QApplication::setActiveWindow(&screen);
    }

    void fillNewPurchase(AddBoughtDeviceScreen &screen, AddBoughtDeviceBloc &bloc, const QString &price)
    {
        bloc.add(purchase_editor::ChangeData{.customer = OptionalChange<Customer>(pageSeller()),
                                             .device = OptionalChange<Device>(pageDevice())});
        screen.findChild<CustomTextField *>(u"idTypeField"_s)->setText(u"Personalausweis"_s);
        screen.findChild<CustomTextField *>(u"idNumberField"_s)->setText(u"L01X00T47"_s);
        screen.findChild<CustomTextField *>(u"imeiField"_s)->setText(u"356938035643809"_s);
        screen.findChild<CustomTextField *>(u"purchasePriceField"_s)->setText(price);
    }

private Q_SLOTS:
    void init()
    {
        m_devices = std::make_shared<FakeBoughtDeviceRepository>();
        m_signatures = std::make_shared<FakeSignatureRepository>();
        m_printer = std::make_shared<TestPdfPrinter>();
        m_customers = std::make_shared<FakeCustomerRepository>();
        m_catalogue = std::make_shared<FakeDeviceRepository>();
    }

    void theTillLineOfAPurchasePaysTheSellerOut()
    {
        BoughtDevice device;
        device.device = pageDevice();
        device.purchasePrice = 120;
        device.imei = u"356938035643809"_s;
        const ReceiptPosition line = purchaseTillLine(device);
        QCOMPARE(line.name, u"Geräteankauf: Smartphone   Apple iPhone 13"_s);
        QCOMPARE(line.quantity, 1.0);
        QCOMPARE(line.unitPrice, -120.0);
        QCOMPARE(line.totalPrice, -120.0);
        QCOMPARE(line.taxRate, 0.0);
        QCOMPARE(line.referenceDomain, ReferenceDomain::other);
        QCOMPARE(line.receiptNumber, QString());
    }

    void onlyANewCashPurchaseOnATillUsesTheTillAndOnlyOnce_data()
    {
        QTest::addColumn<QString>("payment");
        QTest::addColumn<bool>("till");
        QTest::addColumn<int>("tillOpened");
        QTest::newRow("cash on a till") << u"Barzahlung"_s << true << 1;
        QTest::newRow("cash without till keys") << u"Barzahlung"_s << false << 0;
        QTest::newRow("transfer") << u"Überweisung"_s << true << 0;
        QTest::newRow("voucher") << u"Gutschein"_s << true << 0;
    }
    void onlyANewCashPurchaseOnATillUsesTheTillAndOnlyOnce()
    {
        QFETCH(QString, payment);
        QFETCH(bool, till);
        QFETCH(int, tillOpened);
        const auto previous = entryPoints().showPosDialog;
        QList<QList<ReceiptPosition>> opened;
        entryPoints().showPosDialog =
            [&opened](QWidget *, QList<ReceiptPosition> lines) -> QCoro::Task<std::optional<PosDialogResult>> {
            opened << lines;
            co_return PosDialogResult{};
        };
        auto bloc = pageBloc();
        PurchasePageServices services;
        services.tillAvailable = [till]() -> QCoro::Task<bool> {
            co_return till;
        };
        AddBoughtDeviceScreen screen(*bloc, services);
        fillNewPurchase(screen, *bloc, u"120"_s);
        bloc->add(purchase_editor::ChangeData{.paymentMethod = payment});
        screen.submitBoughtDevice(false);
        QTRY_COMPARE(bloc->state().status, AddBoughtDeviceStatus::awaitingSignature);
        QCOMPARE(opened.size(), tillOpened);
        if (tillOpened)
            QCOMPARE(opened[0][0].unitPrice, -120.0);
        // The seller declines on the pad; saving again never pays out a second time.
        m_signatures->answer(*bloc->state().jobToSign, u"delete"_s);
        QTRY_COMPARE(bloc->state().status, AddBoughtDeviceStatus::error);
        screen.submitBoughtDevice(false);
        QTRY_COMPARE(bloc->state().status, AddBoughtDeviceStatus::awaitingSignature);
        QCOMPARE(opened.size(), tillOpened);
        entryPoints().showPosDialog = previous;
    }

    // The purchase is stored (and paid out) before its credit note is opened: a desktop that does not open
    // the note is reported as that, with where the note lies, never as a failed save that a worker would
    // answer by buying the device again.
    void aCreditNoteTheDesktopDoesNotOpenIsNoFailedSave_data()
    {
        QTest::addColumn<QString>("payment");
        QTest::addColumn<QString>("done");
        QTest::newRow("paid out at the till")
            << u"Barzahlung"_s << u"Das angekaufte Gerät wurde gespeichert und ausgezahlt. "_s;
        QTest::newRow("paid by transfer") << u"Überweisung"_s << u"Das angekaufte Gerät wurde gespeichert. "_s;
    }
    void aCreditNoteTheDesktopDoesNotOpenIsNoFailedSave()
    {
        QFETCH(QString, payment);
        QFETCH(QString, done);
        QTemporaryDir folder;
        const QString note = folder.filePath(u"gutschrift.pdf"_s);
        QVERIFY(storeDocumentAs(note));
        const auto previous = entryPoints().showPosDialog;
        int tillOpened = 0;
        entryPoints().showPosDialog =
            [&tillOpened](QWidget *, QList<ReceiptPosition>) -> QCoro::Task<std::optional<PosDialogResult>> {
            ++tillOpened;
            co_return PosDialogResult{};
        };
        auto desktop = std::make_shared<RecordingFileOpener>();
        desktop->refuseOpening = true;
        AddBoughtDeviceBloc bloc(std::nullopt,
                                 AddBoughtDeviceBloc::Repositories{m_customers, m_catalogue, m_devices, m_signatures},
                                 Shop{}, std::nullopt, std::nullopt, std::nullopt, desktop, m_printer);
        PurchasePageServices services;
        services.tillAvailable = []() -> QCoro::Task<bool> {
            co_return true;
        };
        AddBoughtDeviceScreen screen(bloc, services);
        showPage(screen);
        fillNewPurchase(screen, bloc, u"120"_s);
        bloc.add(purchase_editor::ChangeData{.paymentMethod = payment});
        screen.submitBoughtDevice(false);
        QTRY_COMPARE(bloc.state().status, AddBoughtDeviceStatus::awaitingSignature);
        QCOMPARE(tillOpened, payment == u"Barzahlung"_s ? 1 : 0);
        screen.skipSignatureRequest();
        QTRY_COMPARE(bloc.state().status, AddBoughtDeviceStatus::error);
        QCOMPARE(desktop->opened, QStringList{note});
        QStringList notices;
        for (FlushBar *bar : screen.window()->findChildren<FlushBar *>())
            notices << bar->title() + u": "_s + bar->message();
        QCOMPARE(notices.size(), 2);
        QCOMPARE(notices.at(0), u"Gespeichert: das angekaufte Gerät wurde erfolgreich gespeichert"_s);
        const QString kept = u"Die Datei konnte nicht geöffnet werden. Sie ist gespeichert unter "_s;
        QVERIFY2(notices.at(1).startsWith(u"Fehler: "_s + done + kept), qPrintable(notices.at(1)));
        QVERIFY(QFile::exists(notices.at(1).mid(notices.at(1).indexOf(kept) + kept.size())));
        QVERIFY(bloc.state().boughtDevice.has_value());
        entryPoints().showPosDialog = previous;
    }

    void aTillClosedWithoutSaleSavesNothing()
    {
        const auto previous = entryPoints().showPosDialog;
        entryPoints().showPosDialog = [](QWidget *,
                                         QList<ReceiptPosition>) -> QCoro::Task<std::optional<PosDialogResult>> {
            co_return std::nullopt;
        };
        auto bloc = pageBloc();
        PurchasePageServices services;
        services.tillAvailable = []() -> QCoro::Task<bool> {
            co_return true;
        };
        AddBoughtDeviceScreen screen(*bloc, services);
        fillNewPurchase(screen, *bloc, u"120"_s);
        screen.submitBoughtDevice(false);
        runUntilIdle();
        QCOMPARE(bloc->state().status, AddBoughtDeviceStatus::initial);
        QVERIFY(m_signatures->createdRequests.isEmpty());
        entryPoints().showPosDialog = previous;
    }

    void theNextPurchaseStartsOnceTheSellerIsServed_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<AddBoughtDeviceStatus>("after");
        QTest::newRow("with e-mail: after the mail notice") << u"anna@example.de"_s << AddBoughtDeviceStatus::sentEmail;
        QTest::newRow("without: after the saved notice") << QString() << AddBoughtDeviceStatus::saved;
    }
    void theNextPurchaseStartsOnceTheSellerIsServed()
    {
        QFETCH(QString, email);
        QFETCH(AddBoughtDeviceStatus, after);
        auto bloc = pageBloc();
        AddBoughtDeviceScreen screen(*bloc, PurchasePageServices{});
        fillNewPurchase(screen, *bloc, u"80"_s);
        Customer seller = pageSeller();
        seller.email = email;
        bloc->add(
            purchase_editor::ChangeData{.customer = OptionalChange<Customer>(seller), .paymentMethod = u"PayPal"_s});
        QList<AddBoughtDeviceStatus> statusAtNext;
        QList<QString> presets;
        connect(&screen, &AddBoughtDeviceScreen::nextPurchaseRequested, this,
                [&](std::optional<Customer> customer, QString type, QString number) {
                    statusAtNext << bloc->state().status;
                    presets << customer.value_or(Customer()).email + u'|' + type + u'|' + number;
                });
        screen.submitBoughtDevice(true);
        QTRY_COMPARE(bloc->state().status, AddBoughtDeviceStatus::awaitingSignature);
        screen.skipSignatureRequest();
        QTRY_COMPARE(statusAtNext.size(), 1);
        QCOMPARE(statusAtNext[0], after);
        QCOMPARE(presets[0], email + u"|Personalausweis|L01X00T47"_s);
        QTRY_COMPARE(bloc->state().status, AddBoughtDeviceStatus::loaded);
        QCOMPARE(statusAtNext.size(), 1);
    }

    void leavingThePageWithdrawsTheOpenPadRequest()
    {
        auto bloc = pageBloc();
        {
            AddBoughtDeviceScreen screen(*bloc, PurchasePageServices{});
            fillNewPurchase(screen, *bloc, u"80"_s);
            bloc->add(purchase_editor::ChangeData{.paymentMethod = u"PayPal"_s});
            screen.submitBoughtDevice(false);
            QTRY_COMPARE(bloc->state().status, AddBoughtDeviceStatus::awaitingSignature);
        }
        QVERIFY(bloc->isClosed());
        QTRY_VERIFY(m_signatures->script.calls.contains(u"cancelRequest jts-1 1 1"_s));
    }

    void theFormRefusesWhatIsMissingOrUnreadable()
    {
        auto bloc = pageBloc();
        AddBoughtDeviceScreen screen(*bloc, PurchasePageServices{});
        screen.findChild<CustomTextField *>(u"customerField"_s)->setText(u"Anna"_s);
        screen.findChild<CustomTextField *>(u"purchasePriceField"_s)->setText(u"1,2,3"_s);
        screen.findChild<CustomTextField *>(u"notesField"_s)->setText(QString(61, u'x'));
        screen.submitBoughtDevice(false);
        QCOMPARE(screen.findChild<CustomTextField *>(u"customerField"_s)->errorText(),
                 u"Es muss ein Kunde ausgewählt werden"_s);
        QCOMPARE(screen.findChild<CustomTextField *>(u"idTypeField"_s)->errorText(),
                 u"Ausweis Art kann nicht leer sein"_s);
        QCOMPARE(screen.findChild<CustomTextField *>(u"purchasePriceField"_s)->errorText(),
                 u"Bitte eine gültige Dezimalzahl eingeben"_s);
        QCOMPARE(screen.findChild<CustomTextField *>(u"notesField"_s)->errorText(),
                 u"Der eingegebene Text ist zu lang"_s);
        runUntilIdle();
        QVERIFY(m_signatures->createdRequests.isEmpty());
    }

    void picturesAreAppendedInOrderAndRemovedWithoutConfirmation()
    {
        BoughtDevice stored;
        stored.boughtDeviceId = u"bd-1"_s;
        stored.seller = pageSeller();
        stored.device = pageDevice();
        stored.deviceImages = {BoughtDeviceImage{u"img-1"_s, u"bd-1"_s, u"a.png"_s, u"http://127.0.0.1:1/a.png"_s, {}}};
        auto bloc = pageBloc(stored);
        PurchasePageServices services;
        services.collectPictures = [](QWidget *) -> QCoro::Task<QList<QByteArray>> {
            co_return QList<QByteArray>{"eins", "zwei", "drei"};
        };
        AddBoughtDeviceScreen screen(*bloc, services);
        QTest::mouseClick(screen.findChild<QWidget *>(u"addImageButton"_s), Qt::LeftButton);
        QTRY_COMPARE(bloc->state().images.size(), 4);
        QCOMPARE(bloc->state().images[1].bytes, QByteArray("eins"));
        QCOMPARE(bloc->state().images[3].bytes, QByteArray("drei"));
        QTRY_COMPARE(screen.findChildren<QWidget *>(u"removeImageButton"_s).size(), 4);
        // The stored picture goes from the page only; the record keeps it until the next save.
        QTest::mouseClick(screen.findChildren<QWidget *>(u"removeImageButton"_s).first(), Qt::LeftButton);
        QTRY_COMPARE(bloc->state().images.size(), 3);
        QCOMPARE(bloc->state().images[0].bytes, QByteArray("eins"));
        QCOMPARE(bloc->state().boughtDevice->deviceImages.size(), 1);
    }

    // A picked picture shows whole on its card, whatever its shape: the top and the bottom of an upright
    // photo and the sides of a wide one are on the card.
    void aPickedPictureShowsWholeOnItsCard_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("upright") << QSize(60, 160);
        QTest::newRow("wide") << QSize(400, 60);
    }
    void aPickedPictureShowsWholeOnItsCard()
    {
        QFETCH(QSize, size);
        // Red at one end, blue at the other, green between: the ends along the picture's long side.
        const bool upright = size.height() > size.width();
        QImage photo(size, QImage::Format_RGB32);
        photo.fill(Qt::green);
        const QRect first = upright ? QRect(0, 0, size.width(), 10) : QRect(0, 0, 10, size.height());
        const QRect last =
            upright ? QRect(0, size.height() - 10, size.width(), 10) : QRect(size.width() - 10, 0, 10, size.height());
        QPainter ends(&photo);
        ends.fillRect(first, Qt::red);
        ends.fillRect(last, Qt::blue);
        ends.end();
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        photo.save(&buffer, "PNG");
        auto bloc = pageBloc(std::nullopt);
        PurchasePageServices services;
        services.collectPictures = [png](QWidget *) -> QCoro::Task<QList<QByteArray>> {
            co_return QList<QByteArray>{png};
        };
        AddBoughtDeviceScreen screen(*bloc, services);
        screen.resize(1000, 900);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QTest::mouseClick(screen.findChild<QWidget *>(u"addImageButton"_s), Qt::LeftButton);
        QLabel *card = nullptr;
        QTRY_VERIFY((card = screen.findChild<QLabel *>(u"imageCard"_s)));
        const QImage shown = card->grab().toImage();
        const auto has = [&shown](QColor wanted) {
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    if (shown.pixelColor(x, y) == wanted)
                        return true;
            return false;
        };
        QVERIFY2(has(QColor(Qt::red)), "the picture's one end is cut off");
        QVERIFY2(has(QColor(Qt::blue)), "the picture's other end is cut off");
    }

    // The label goes to the print dialog; a printer that does not take it is reported on the page, a
    // closed dialog is not.
    void aPurchaseLabelThePrinterRefusesIsReported_data()
    {
        // A label that does not print is no failed save: the purchase stays as it was stored.
        addLabelPrintRows(
            u"Fehler: Fehler beim Erstellen der PDF (Der Drucker hat den Druckauftrag nicht angenommen)"_s);
    }
    void aPurchaseLabelThePrinterRefusesIsReported()
    {
        QFETCH(TestPdfPrinter::Outcome, outcome);
        QFETCH(int, jobs);
        QFETCH(QString, notice);
        QTemporaryDir folder;
        QVERIFY(storeDocumentAs(folder.filePath(u"etikett.pdf"_s)));
        m_printer->outcome = outcome;
        BoughtDevice stored;
        stored.boughtDeviceId = u"bd-1"_s;
        stored.seller = pageSeller();
        stored.device = pageDevice();
        auto bloc = pageBloc(stored);
        AddBoughtDeviceScreen screen(*bloc, PurchasePageServices{});
        screen.resize(1000, 900);
        screen.show();
        QTest::mouseClick(screen.findChild<QWidget *>(u"labelAction"_s), Qt::LeftButton);
        QTRY_COMPARE(m_printer->dialogs, 1);
        QVERIFY(m_devices->script.calls.contains(u"getLabelPdf bd-1"_s));
        QCOMPARE(m_printer->printed.size(), jobs);
        const auto notices = [&screen] {
            QStringList texts;
            for (FlushBar *bar : screen.window()->findChildren<FlushBar *>())
                texts << bar->title() + u": "_s + bar->message();
            return texts;
        };
        if (notice.isEmpty()) {
            QTRY_COMPARE(bloc->state().status, AddBoughtDeviceStatus::loaded);
            QVERIFY2(notices().isEmpty(), qPrintable(notices().join(u'|')));
        } else {
            QTRY_VERIFY2(notices().contains(notice), qPrintable(notices().join(u'|')));
        }
    }

    // The shop's own choice for purchases holds one of its options or nothing, as in the job editor: a
    // begun option is taken when the worker leaves the field with Tab, a text that is no option is
    // cleared, and the purchase stores what the field shows.
    void aChoiceInTheShopsOwnFieldIsStoredAsShown_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown"); // empty: nothing chosen
        QTest::newRow("begun") << u"we"_s << u"Weiß"_s;
        QTest::newRow("no option") << u"Gold"_s << QString();
    }
    void aChoiceInTheShopsOwnFieldIsStoredAsShown()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        const Shop shop = shopWithColourChoice();
        auto bloc = pageBloc(std::nullopt, shop);
        PurchasePageServices services;
        services.shop = [shop] {
            return std::optional<Shop>(shop);
        };
        AddBoughtDeviceScreen screen(*bloc, services);
        showPage(screen);
        fillNewPurchase(screen, *bloc, u"80"_s);
        bloc->add(purchase_editor::ChangeData{.paymentMethod = u"PayPal"_s});

        CustomTextField *colour = nullptr;
        for (CustomTextField *field : screen.findChildren<CustomTextField *>()) {
            if (field->options().label == u"Gerätefarbe"_s)
                colour = field;
        }
        QVERIFY(colour);
        colour->focusInput(Qt::TabFocusReason);
        QTest::keyClicks(colour->inputWidget(), typed);
        QTest::keyClick(colour->inputWidget(), Qt::Key_Tab);
        QTRY_COMPARE(colour->text(), shown);
        QCOMPARE(colour->selectedValue().has_value(), !shown.isEmpty());

        QTest::mouseClick(screen.findChild<QWidget *>(u"saveButton"_s), Qt::LeftButton);
        QTRY_COMPARE(bloc->state().status, AddBoughtDeviceStatus::awaitingSignature);
        screen.skipSignatureRequest();
        QTRY_COMPARE(m_devices->created.size(), 1);
        const QList<BoughtDeviceExtraFieldValue> stored =
            m_devices->created[0].extraFields.value_or(QList<BoughtDeviceExtraFieldValue>());
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].extraField.extraFieldId, u"ef-farbe"_s);
        if (shown.isEmpty())
            QVERIFY(std::holds_alternative<std::monostate>(stored[0].value));
        else
            QCOMPARE(std::get<QString>(stored[0].value), shown);
        QCOMPARE(colour->text(), shown);
    }

    // Passing through the seller and the device with Tab, their lists open, takes neither: nobody
    // chose them.
    void passingThroughThePickersTakesNothing()
    {
        m_customers->customers = {pageSeller()};
        m_catalogue->devices.insert(pageDevice().deviceId, pageDevice());
        auto bloc = pageBloc();
        AddBoughtDeviceScreen screen(*bloc, PurchasePageServices{});
        showPage(screen);
        for (const QString &name : {u"customerField"_s, u"deviceField"_s}) {
            auto *picker = screen.findChild<CustomTextField *>(name);
            picker->focusInput(Qt::TabFocusReason);
            QTRY_VERIFY(picker->findChild<QWidget *>(u"suggestionList"_s)->isVisible());
            QTest::keyClick(picker->inputWidget(), Qt::Key_Tab);
            QTRY_VERIFY(!picker->inputHasFocus());
            QCOMPARE(picker->text(), QString());
        }
        runUntilIdle();
        QVERIFY(!bloc->state().customer);
        QVERIFY(!bloc->state().device);
    }

    void aChosenCustomerShowsItsSigns()
    {
        auto bloc = pageBloc();
        AddBoughtDeviceScreen screen(*bloc, PurchasePageServices{});
        Customer business = pageSeller();
        business.b2bCode = u"B2B-7"_s;
        business.notice = u"Zahlt nur bar"_s;
        business.parentCustomers = {pageSeller(), pageSeller()};
        bloc->add(purchase_editor::ChangeData{.customer = OptionalChange<Customer>(business)});
        QTRY_VERIFY(screen.findChild<QLabel *>(u"customerChosenSign"_s));
        QCOMPARE(screen.findChild<QLabel *>(u"customerChosenSign"_s)->toolTip(), u"Es ist ein\nB2B Kunde ausgewählt"_s);
        QCOMPARE(screen.findChild<QLabel *>(u"noticeSign"_s)->toolTip(), u"Zahlt nur bar"_s);
        QCOMPARE(screen.findChild<QLabel *>(u"parentBadge"_s)->text(), u"2"_s);
        QVERIFY(bloc->state().b2b);
    }

    void savingAStoredPurchaseKeepsWhatThePageDoesNotShow()
    {
        BoughtDevice stored;
        stored.boughtDeviceId = u"bd-2"_s;
        stored.seller = pageSeller();
        stored.device = pageDevice();
        stored.idType = u"Reisepass"_s;
        stored.idNumber = u"C01X00T47"_s;
        stored.purchasePrice = 90;
        stored.checklist = {BoughtDeviceChecklist{u"bdc-1"_s, u"bd-2"_s, u"Display"_s, 1, 2},
                            BoughtDeviceChecklist{u"bdc-2"_s, u"bd-2"_s, u"Akku"_s, 2, 0}};
        auto bloc = pageBloc(stored);
        AddBoughtDeviceScreen screen(*bloc, PurchasePageServices{});
        screen.resize(1000, 900);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        // The worker types the serial number and saves, as on the page.
        QWidget *imei = screen.findChild<CustomTextField *>(u"imeiField"_s)->inputWidget();
        imei->setFocus();
        QTest::keyClicks(imei, u"356938035643809"_s);
        QTest::mouseClick(screen.findChild<QWidget *>(u"saveButton"_s), Qt::LeftButton);
        QTRY_COMPARE(m_devices->updated.size(), 1);
        const BoughtDevice &sent = m_devices->updated[0].second;
        QCOMPARE(sent.imei, u"356938035643809"_s);
        QCOMPARE(sent.checklist, stored.checklist);
        // A new purchase has no lines to keep.
        auto fresh = pageBloc();
        AddBoughtDeviceScreen page(*fresh, PurchasePageServices{});
        fillNewPurchase(page, *fresh, u"80"_s);
        fresh->add(purchase_editor::ChangeData{.paymentMethod = u"PayPal"_s});
        page.submitBoughtDevice(false);
        QTRY_COMPARE(fresh->state().status, AddBoughtDeviceStatus::awaitingSignature);
        page.skipSignatureRequest();
        QTRY_COMPARE(m_devices->created.size(), 1);
        QVERIFY(m_devices->created[0].checklist.isEmpty());
    }

    void aSoldPurchaseIsReadOnlyAndShowsItsMargin()
    {
        BoughtDevice stored;
        stored.boughtDeviceId = u"bd-1"_s;
        stored.number = u"17-25"_s;
        stored.seller = pageSeller();
        stored.device = pageDevice();
        stored.purchasePrice = 300;
        SoldDevice sale;
        sale.price = 250;
        Customer buyer;
        buyer.firstName = u"Max"_s;
        sale.buyer = buyer;
        stored.soldDevice = sale;
        auto bloc = pageBloc(stored);
        AddBoughtDeviceScreen screen(*bloc, PurchasePageServices{});
        screen.resize(1000, 900);
        QCOMPARE(screen.findChild<CustomAppBar *>()->title(), u"Angekauftes Gerät 17-25 bearbeiten"_s);
        QCOMPARE(screen.findChild<CustomTextField *>(u"purchasePriceField"_s)->text(), u"300,00"_s);
        QVERIFY(!screen.findChild<QWidget *>(u"saveButton"_s)->isEnabled());
        QVERIFY(!screen.findChild<QCheckBox *>(u"usedSwitch"_s)->isEnabled());
        QVERIFY(!screen.findChild<QWidget *>(u"sellAction"_s));
        QVERIFY(!screen.findChild<QWidget *>(u"addImageButton"_s));
        QVERIFY(!screen.findChild<QWidget *>(u"removeImageButton"_s));
        QVERIFY(screen.findChild<QWidget *>(u"reactivateButton"_s)->isVisibleTo(&screen));
        QCOMPARE(screen.findChild<QWidget *>(u"marginValue"_s)->toolTip(), u"-50,00 €"_s);
        QCOMPARE(screen.findChild<QLabel *>(u"buyerValue"_s)->text(), buyer.toString());
    }
};

MORVANTIS_TEST(PurchasePageTest)
#include "purchase_page_test.moc"
