// The purchase page's holder over in-memory repositories: the pad request and its answers, storing
// with and without signature, the extra fields, documents and the stored purchase's actions.

#include <QTemporaryDir>
#include <QTest>

#include "core/local_cache.h"
#include "features/bought_devices/blocs/add_bought_device_bloc.h"
#include "features/bought_devices/fake_bought_device_repository.h"
#include "support/fakes/fake_catalogue_repositories.h"
#include "support/fakes/fake_record_repositories.h"
#include "support/fakes/fake_signature_repository.h"
#include "support/fakes/recording_file_opener.h"
#include "support/fakes/test_pdf_printer.h"
#include "support/run_until_idle.h"
#include "support/state_recorder.h"
#include "support/test_main.h"

using namespace bought_devices;

using namespace Qt::StringLiterals;

namespace {

// Builds a purchase that has never been stored: boughtDeviceId stays unset, and tests that need a
// stored one assign an id such as bd-9 afterwards. The price 120 and the IMEI are expected again
// in the signature request as repairCost 120.0 and serialNumber, so changing them here breaks the
// first test.
BoughtDevice newPurchase(const QString &email = {})
{
    BoughtDevice device;
    device.seller.customerNumber = u"K-5"_s;
    device.seller.email = email;
    device.device.deviceId = u"dev-1"_s;
    device.device.model = u"X1"_s;
    device.imei = u"356938035643809"_s;
    device.additions = u"Ladekabel"_s;
    device.purchasePrice = 120;
    device.paymentMethod = u"Barzahlung"_s;
    return device;
}

// The id doubles as the field name. The domain is what makes this a purchase field;
// onlyThePurchasesOwnFieldsAreSaved overwrites it with "job" to get a field that must be left out.
ExtraField purchaseField(const QString &id, ExtraFieldCategory category, const QString &description = {})
{
    ExtraField field;
    field.extraFieldId = id;
    field.domain = u"bought_device"_s;
    field.fieldName = id;
    field.category = category;
    field.description = description;
    return field;
}

} // namespace

// Each test builds its bloc over fakes that it shares through the members below. The test scripts
// failures and plays the pad's answers on those fakes, sends events to the bloc, and then compares
// the bloc's state with the calls the fakes recorded. Because both sides hold the same objects, a
// failure can still be scripted after the bloc exists.
class AddBoughtDeviceBlocTest : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeBoughtDeviceRepository> m_devices;
    // Plays both the backend and the pad: createdRequests holds what the bloc asked for, answer()
    // delivers a message about a request, and script.calls lists the calls as text.
    std::shared_ptr<FakeSignatureRepository> m_signatures;
    std::shared_ptr<RecordingFileOpener> m_files;
    std::shared_ptr<TestPdfPrinter> m_printer;
    // Lives as long as the test object, so the PDF path handed to the repository stays valid
    // through every test; init() rewrites the file in it.
    QTemporaryDir m_folder;

    // Without a stored purchase the bloc starts as a new one. The fakes are taken from the members
    // at the time of the call, so a bloc belongs to the set that init() made for the running test.
    std::unique_ptr<AddBoughtDeviceBloc> makeBloc(std::optional<BoughtDevice> stored = {}, Shop shop = {},
                                                  std::optional<Customer> customer = {})
    {
        return std::make_unique<AddBoughtDeviceBloc>(
            std::move(stored),
            AddBoughtDeviceBloc::Repositories{std::make_shared<FakeCustomerRepository>(),
                                              std::make_shared<FakeDeviceRepository>(), m_devices, m_signatures},
            std::move(shop), std::move(customer), std::nullopt, std::nullopt, m_files, m_printer);
    }

    // Returns a snapshot, so it has to be called again after each step. In the "cancelRequest"
    // entries the last number tells whether the request is also to be deleted: 1 while it still
    // exists, 0 when the pad has already deleted it.
    QStringList padCalls() const
    {
        QStringList calls = m_signatures->script.calls;
        return calls;
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so no recorded call or
    // scripted failure carries over to the next one.
    void init()
    {
        // The cache is shared by all tests. A pad number left behind by a test that stopped early
        // would make the request go to that pad instead of pad 1.
        cache().remove(CacheKey::keypadNumber);
        m_devices = std::make_shared<FakeBoughtDeviceRepository>();
        m_signatures = std::make_shared<FakeSignatureRepository>();
        m_files = std::make_shared<RecordingFileOpener>();
        m_printer = std::make_shared<TestPdfPrinter>();
        const QString pdf = m_folder.filePath(u"doc.pdf"_s);
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n%%EOF\n");
        // Closing writes the buffered bytes to disk before the path is handed out; a reader could
        // otherwise find an empty file.
        file.close();
        m_devices->pdfPath = pdf;
    }

    // Follows a new purchase the whole way: the request goes to the pad, the signed answer
    // triggers the storing, the request is removed, and the credit note is fetched and opened.
    void aNewPurchaseAsksPadOneAndStoresOnceSigned()
    {
        auto bloc = makeBloc();
        // Attached before the first event, since the status sequence checked at the end begins
        // with the very first loading state.
        StateRecorder recorder(*bloc);
        bloc->add(AddBoughtDevice{newPurchase()});
        // The bloc works asynchronously; QTRY_COMPARE keeps the event loop running until the value
        // matches or the time runs out.
        QTRY_COMPARE(bloc->state().status, AddBoughtDeviceStatus::awaitingSignature);
        QCOMPARE(m_signatures->createdRequests.size(), 1);
        const JobToSign request = m_signatures->createdRequests[0];
        QCOMPARE(request.signaturePad, 1);
        QCOMPARE(request.requestType, SignatureType::boughtDevice);
        // The purchase is stored only after signing, so the request can't carry an id yet.
        QCOMPARE(request.boughtDeviceId, std::nullopt);
        QCOMPARE(request.repairCost, 120.0);
        QCOMPARE(request.serialNumber, u"356938035643809"_s);

        // The backend's echo of the new request changes nothing.
        JobToSign echo = bloc->state().jobToSign.value();
        m_signatures->answer(echo, u"create"_s);
        // A waiting comparison would prove nothing here: the status is already awaitingSignature
        // and would match before the echo was handled. Running until idle gives a wrong reaction
        // the time to show.
        runUntilIdle();
        QCOMPARE(bloc->state().status, AddBoughtDeviceStatus::awaitingSignature);

        // Copied from the open request so that the id matches; the signature's file name is what
        // turns the message into a signed answer.
        JobToSign signedRequest = echo;
        signedRequest.signature = u"sig-1.png"_s;
        m_signatures->answer(signedRequest);
        QTRY_COMPARE(bloc->state().status, AddBoughtDeviceStatus::loaded);
        QCOMPARE(m_devices->created.size(), 1);
        QCOMPARE(m_devices->created[0].signatureImage, u"sig-1.png"_s);
        QVERIFY(padCalls().contains(u"cancelRequest jts-1 1 1"_s));
        QCOMPARE(bloc->state().boughtDevice->boughtDeviceId, u"bd-1"_s);
        // Both the waiting purchase and its request must be gone after storing, or a repeated
        // answer could store the purchase again.
        QCOMPARE(bloc->state().pendingBoughtDevice, std::nullopt);
        QCOMPARE(bloc->state().jobToSign, std::nullopt);
        QVERIFY(m_devices->script.calls.contains(u"getCreditNotePdf bd-1 false"_s));
        QCOMPARE(m_files->opened.size(), 1);
        QList<AddBoughtDeviceStatus> statuses;
        for (const auto &state : recorder.states)
            statuses << state.status;
        // The six states form three pairs: loading and awaitingSignature for the request, loading
        // and saved for the storing, loading and loaded for the credit note. The echo adds no
        // state of its own.
        QCOMPARE(statuses,
                 (QList<AddBoughtDeviceStatus>{AddBoughtDeviceStatus::loading, AddBoughtDeviceStatus::awaitingSignature,
                                               AddBoughtDeviceStatus::loading, AddBoughtDeviceStatus::saved,
                                               AddBoughtDeviceStatus::loading, AddBoughtDeviceStatus::loaded}));
    }

    // A "delete" message from the pad means that the customer cancelled. The wait ends with an
    // error, and nothing reaches the repository.
    void aWithdrawnRequestEndsTheWaitWithoutStoring()
    {
        auto bloc = makeBloc();
        bloc->add(AddBoughtDevice{newPurchase()});
        QTRY_COMPARE(bloc->state().status, AddBoughtDeviceStatus::awaitingSignature);
        m_signatures->answer(*bloc->state().jobToSign, u"delete"_s);
        QTRY_COMPARE(bloc->state().status, AddBoughtDeviceStatus::error);
        QCOMPARE(bloc->state().message, u"Speichern durch den Kunden abgebrochen (Unterschriftenpad)"_s);
        QVERIFY(m_devices->created.isEmpty());
        // The pad deleted it already: no second delete.
        QVERIFY(padCalls().contains(u"cancelRequest jts-1 1 0"_s));
        QVERIFY(!padCalls().contains(u"cancelRequest jts-1 1 1"_s));
    }

    // The signature may also come from a pad on this device, as an event carrying the image bytes.
    // No bytes means that it was closed empty; the request still exists then, so it is deleted,
    // with 1 as the last number.
    void theLocalPadClosedEmptyGivesNoSignature()
    {
        auto bloc = makeBloc();
        bloc->add(AddBoughtDevice{newPurchase()});
        QTRY_COMPARE(bloc->state().status, AddBoughtDeviceStatus::awaitingSignature);
        bloc->add(BoughtDeviceSignatureReceived{*bloc->state().jobToSign, std::nullopt});
        QTRY_COMPARE(bloc->state().status, AddBoughtDeviceStatus::error);
        QCOMPARE(bloc->state().message, u"Unterschrift wurde nicht übertragen."_s);
        QVERIFY(padCalls().contains(u"cancelRequest jts-1 1 1"_s));
        QVERIFY(m_devices->created.isEmpty());
    }

    void aFailedSignatureUploadEndsInError()
    {
        auto bloc = makeBloc();
        bloc->add(AddBoughtDevice{newPurchase()});
        QTRY_COMPARE(bloc->state().status, AddBoughtDeviceStatus::awaitingSignature);
        // Scripted only once the request is open, and before the event that starts the upload. The
        // exception's text becomes the message unchanged.
        m_signatures->script.failWith(u"uploadSignatureImage"_s, std::runtime_error("Upload fehlgeschlagen"));
        bloc->add(BoughtDeviceSignatureReceived{*bloc->state().jobToSign, QByteArray("png")});
        QTRY_COMPARE(bloc->state().status, AddBoughtDeviceStatus::error);
        QCOMPARE(bloc->state().message, u"Upload fehlgeschlagen"_s);
        // The waiting purchase is dropped along with the failed upload, so a later skip or answer
        // has nothing left to store.
        QCOMPARE(bloc->state().pendingBoughtDevice, std::nullopt);
        QVERIFY(m_devices->created.isEmpty());
    }

    // Skipping is tried twice: first with no purchase waiting, which gives an error, then with one
    // waiting, which stores it unsigned and sends the mail.
    void skippingStoresWithoutSignatureAndMailsASellerWithAddress()
    {
        // Set before the bloc is built; the request further down must then go to pad 3 instead of
        // the default 1.
        cache().insert(CacheKey::keypadNumber, 3);
        auto bloc = makeBloc();
        StateRecorder recorder(*bloc);
        bloc->add(SkipBoughtDeviceSignature{});
        QTRY_COMPARE(bloc->state().status, AddBoughtDeviceStatus::error);
        QCOMPARE(recorder.states.size(), 1); // no loading step
        QCOMPARE(bloc->state().message, u"Keine Gerätedaten für die Speicherung vorhanden."_s);

        Customer seller;
        seller.email = u"anna@example.de"_s;
        // The same address is given to the page's customer and to the purchase's seller, so the
        // two agree on who gets the mail. Members of ChangeData that aren't named stay as they
        // are.
        bloc->add(purchase_editor::ChangeData{.customer = OptionalChange<Customer>(seller)});
        bloc->add(AddBoughtDevice{newPurchase(u"anna@example.de"_s)});
        QTRY_COMPARE(bloc->state().status, AddBoughtDeviceStatus::awaitingSignature);
        QCOMPARE(m_signatures->createdRequests[0].signaturePad, 3);
        // Emptied so that the positions below count from the skip: states[1] is the storing and
        // states[2] the mail. The waiting before and the error from the first skip would shift
        // them.
        recorder.states.clear();
        bloc->add(SkipBoughtDeviceSignature{});
        QTRY_COMPARE(bloc->state().status, AddBoughtDeviceStatus::loaded);
        QCOMPARE(recorder.states[1].status, AddBoughtDeviceStatus::saved);
        QCOMPARE(recorder.states[1].message, u"Der Ankauf wurde ohne Unterschrift abgeschlossen."_s);
        QCOMPARE(recorder.states[2].status, AddBoughtDeviceStatus::sentEmail);
        // Stored with no signature at all, not with an empty file name.
        QCOMPARE(m_devices->created[0].signatureImage, std::nullopt);
        QVERIFY(m_devices->script.calls.contains(u"getCreditNotePdf bd-1 false"_s));
        // Puts the cache back for whatever runs next. A failed check above leaves the function
        // before this line, which is why init() removes the entry too.
        cache().remove(CacheKey::keypadNumber);
    }

    // At most one request may be open per page: a second save deletes the first request, and
    // closing the bloc deletes the one still open.
    void aReplacedRequestIsDeletedAndClosingDeletesTheOpenOne()
    {
        auto bloc = makeBloc();
        bloc->add(AddBoughtDevice{newPurchase()});
        QTRY_COMPARE(bloc->state().status, AddBoughtDeviceStatus::awaitingSignature);
        bloc->add(AddBoughtDevice{newPurchase()});
        QTRY_COMPARE(m_signatures->createdRequests.size(), 2);
        // The second request can be recorded before the state holds it, so the id in the state is
        // waited for separately.
        QTRY_COMPARE(bloc->state().jobToSign->jobToSignId, u"jts-2"_s);
        QVERIFY(padCalls().contains(u"cancelRequest jts-1 1 1"_s));
        // The first request's late answer finds nothing waiting for it.
        JobToSign late = m_signatures->createdRequests[0];
        // The id is set by hand so that the late answer names the first request, while the bloc is
        // now waiting for jts-2.
        late.jobToSignId = u"jts-1"_s;
        late.signature = u"late.png"_s;
        m_signatures->answer(late);
        // Checking that nothing happened needs all pending work done first; otherwise the empty
        // list would only show that the answer had not arrived yet.
        runUntilIdle();
        QVERIFY(m_devices->created.isEmpty());
        bloc->close();
        QTRY_VERIFY(padCalls().contains(u"cancelRequest jts-2 1 1"_s));
    }

    // A customer with a B2B code turns the flag on, and only an event that brings no such customer
    // can turn it off again.
    void changeDataTakesTheB2bFlagFromTheCustomer()
    {
        auto bloc = makeBloc();
        Customer business;
        business.b2bCode = u"B2B-1"_s;
        // The event contradicts itself on purpose: b2b is false, but the customer has a code, and
        // the customer wins.
        bloc->add(purchase_editor::ChangeData{.customer = OptionalChange<Customer>(business), .b2b = false});
        // Compared without waiting, which requires ChangeData to be handled within add().
        QVERIFY(bloc->state().b2b);
        // `cleared` removes the customer, whereas leaving the member out would keep it. The flag
        // was not named, so it stays on.
        bloc->add(purchase_editor::ChangeData{.customer = OptionalChange<Customer>(cleared)});
        QVERIFY(bloc->state().b2b);
        QCOMPARE(bloc->state().customer, std::nullopt);
        bloc->add(purchase_editor::ChangeData{.b2b = false, .paymentMethod = u"PayPal"_s});
        QVERIFY(!bloc->state().b2b);
        QCOMPARE(bloc->state().paymentMethod, u"PayPal"_s);
    }

    // The form is built from the shop's fields, and stored values are looked up for them by id.
    void storedExtraFieldsAreMatchedByTheirId()
    {
        Shop shop;
        // The description differs from the one in the stored value, so comparing whole fields
        // would miss this match; only the id fits.
        shop.extraFields = {purchaseField(u"akku"_s, ExtraFieldCategory::money, u"neu beschrieben"_s),
                            purchaseField(u"ok"_s, ExtraFieldCategory::toggle),
                            purchaseField(u"note"_s, ExtraFieldCategory::text)};
        BoughtDevice stored = newPurchase();
        stored.boughtDeviceId = u"bd-9"_s;
        stored.extraFields = QList<BoughtDeviceExtraFieldValue>{
            {purchaseField(u"akku"_s, ExtraFieldCategory::money), 12.5},
            {purchaseField(u"ok"_s, ExtraFieldCategory::toggle), QString(u"vielleicht"_s)},
            {purchaseField(u"weg"_s, ExtraFieldCategory::text), QString(u"entfernt"_s)}};
        auto bloc = makeBloc(stored, shop);
        BoughtDeviceExtraFieldInputs &inputs = *bloc->state().extraFieldControllers;
        // Three inputs for the shop's three fields; the stored "weg" gets none.
        QCOMPARE(inputs.entries.size(), 3);
        // The number 12.5 is shown the German way, with a decimal comma.
        QCOMPARE(inputs.find(u"akku"_s)->text->text(), u"12,5"_s);
        // "vielleicht" is no truth value, so the toggle falls back to off instead of failing.
        QCOMPARE(std::get<bool>(inputs.find(u"ok"_s)->value), false);
        QCOMPARE(inputs.find(u"note"_s)->text->text(), QString());
    }

    // A purchase carries only purchase fields: the shop's job fields get no input and never go with it
    // (the backend refuses a purchase carrying one), while a stored value of a purchase field the form
    // does not show (the shop removed the field) stays as it was.
    void onlyThePurchasesOwnFieldsAreSaved()
    {
        // The same kind of text field as the others, so that the domain alone decides that it is
        // left out.
        ExtraField jobField = purchaseField(u"farbe"_s, ExtraFieldCategory::text);
        jobField.domain = u"job"_s;
        Shop shop;
        shop.extraFields = {jobField, purchaseField(u"speicher"_s, ExtraFieldCategory::text)};
        BoughtDevice stored = newPurchase();
        stored.boughtDeviceId = u"bd-9"_s;
        stored.extraFields = QList<BoughtDeviceExtraFieldValue>{
            {purchaseField(u"weg"_s, ExtraFieldCategory::text), QString(u"entfernt"_s)},
            {jobField, QString(u"rot"_s)},
            {purchaseField(u"speicher"_s, ExtraFieldCategory::text), QString(u"64 GB"_s)}};
        // The inputs are made from the shop's fields, so "farbe" is filtered out by its domain and
        // "weg" is missing because the shop doesn't have it.
        auto bloc = makeBloc(stored, shop);
        BoughtDeviceExtraFieldInputs &inputs = *bloc->state().extraFieldControllers;
        QCOMPARE(inputs.entries.size(), 1);
        QCOMPARE(inputs.entries[0].field.extraFieldId, u"speicher"_s);
        // Typed over the stored "64 GB", so the result shows whether the input or the old value is
        // saved.
        inputs.entries[0].text->setText(u"128 GB"_s);

        const QList<BoughtDeviceExtraFieldValue> values = AddBoughtDeviceBloc::extraFieldValues(inputs, stored);
        // Three stored values become two: "weg" is carried over first, "speicher" follows from its
        // input, and the job field "farbe" with "rot" is dropped.
        QCOMPARE(values.size(), 2);
        QCOMPARE(values[0].extraField.extraFieldId, u"weg"_s);
        QCOMPARE(std::get<QString>(values[0].value), u"entfernt"_s);
        QCOMPARE(values[1].extraField.extraFieldId, u"speicher"_s);
        QCOMPARE(std::get<QString>(values[1].value), u"128 GB"_s);
    }

    // An invalid QVariant in the second column means that the field is saved without a value.
    void extraFieldsAreSavedByTheirCategory_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("saved");
        QTest::newRow("decimal comma") << u"12,5"_s << QVariant(u"12.50"_s);
        // The point groups thousands and is dropped, the comma becomes the decimal point, and two
        // decimals are written: 1.234,5 gives 1234.50.
        QTest::newRow("German thousands") << u"1.234,5"_s << QVariant(u"1234.50"_s);
        QTest::newRow("letters") << u"zwölf"_s << QVariant();
        QTest::newRow("empty") << QString() << QVariant();
    }
    void extraFieldsAreSavedByTheirCategory()
    {
        QFETCH(QString, typed);
        QFETCH(QVariant, saved);
        // Put together by hand, since extraFieldValues() needs no bloc. No stored purchase is
        // passed, so the result comes from the inputs alone.
        BoughtDeviceExtraFieldInputs inputs;
        inputs.entries.append(
            {purchaseField(u"preis"_s, ExtraFieldCategory::money), std::make_shared<TextController>(typed), {}});
        inputs.entries.append(
            {purchaseField(u"text"_s, ExtraFieldCategory::text), std::make_shared<TextController>(u"frei"_s), {}});
        const QList<BoughtDeviceExtraFieldValue> values = AddBoughtDeviceBloc::extraFieldValues(inputs);
        // A money text that can't be read still yields an entry; it holds std::monostate, so the
        // field itself isn't lost from the list.
        QCOMPARE(values.size(), 2);
        if (saved.isValid())
            QCOMPARE(std::get<QString>(values[0].value), saved.toString());
        else
            QVERIFY(std::holds_alternative<std::monostate>(values[0].value));
        QCOMPARE(std::get<QString>(values[1].value), u"frei"_s);
    }

    // Runs the actions of a stored purchase one after another on the same bloc. Each step waits
    // for its own result before the next event is sent, so the order matters.
    void aStoredPurchaseIsEditedReactivatedPrintedAndDeleted()
    {
        BoughtDevice stored = newPurchase(u"anna@example.de"_s);
        stored.boughtDeviceId = u"bd-9"_s;
        SoldDevice sale;
        sale.price = 250;
        // Gives the reactivation something to undo: it has to clear the sale again.
        stored.soldDevice = sale;
        m_devices->devices << stored;
        auto bloc = makeBloc(stored);
        int deleted = 0;
        connect(bloc.get(), &AddBoughtDeviceBloc::deleted, this, [&deleted] { ++deleted; });

        bloc->add(EditBoughtDevice{stored});
        QTRY_COMPARE(bloc->state().status, AddBoughtDeviceStatus::saved);
        QVERIFY(m_devices->script.calls.contains(u"updateBoughtDevice bd-9"_s));
        // Saving changes to a stored purchase asks for no new signature.
        QVERIFY(m_signatures->createdRequests.isEmpty());

        bloc->add(ReactivateBoughtDevice{stored});
        // Waits for the text rather than the status, because a status left by the edit could match
        // before the reactivation is done.
        QTRY_COMPARE(bloc->state().message, u"Der Ankauf wurde reaktiviert."_s);
        QCOMPARE(bloc->state().boughtDevice->soldDevice, std::nullopt);

        bloc->add(GenerateBoughtDeviceLabel{});
        QTRY_COMPARE(m_printer->printed.size(), 1);
        QVERIFY(m_printer->printed[0].document.startsWith("%PDF"));
        // Printing comes before the final state. Without this wait the mail event would be sent
        // while the label is still being finished.
        QTRY_COMPARE(bloc->state().status, AddBoughtDeviceStatus::loaded);

        bloc->add(SendCreditNote{});
        QTRY_COMPARE(bloc->state().status, AddBoughtDeviceStatus::sentEmail);

        // The first delete is made to fail, to show that the deleted signal is sent only on
        // success; the same event then works once the failure is lifted.
        m_devices->script.failWith(u"deleteBoughtDevice"_s, std::runtime_error("verkauft"));
        bloc->add(DeleteBoughtDevice{stored});
        QTRY_COMPARE(bloc->state().status, AddBoughtDeviceStatus::error);
        QCOMPARE(deleted, 0);
        m_devices->script.succeed(u"deleteBoughtDevice"_s);
        bloc->add(DeleteBoughtDevice{stored});
        QTRY_COMPARE(deleted, 1);
    }

    // The credit note, the label and the mail report a failure each in their own words, and none of them
    // runs without a stored purchase.
    void aFailedDocumentSaysWhatFailed_data()
    {
        QTest::addColumn<int>("document");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("message");
        QTest::newRow("credit note") << 0 << true << u"getCreditNotePdf"_s
                                     << u"Fehler beim Erstellen der PDF (kaputt)"_s;
        QTest::newRow("label") << 1 << true << u"getLabelPdf"_s << u"Fehler beim Erstellen der PDF (kaputt)"_s;
        QTest::newRow("mail") << 2 << true << u"sendCreditNote"_s << u"Fehler beim Senden der Rechnung (kaputt)"_s;
        // Nothing is scripted to fail here: the bloc itself refuses, because no stored purchase is
        // loaded, and its reason appears in the same brackets as a repository error.
        QTest::newRow("label of a new purchase")
            << 1 << false << QString() << u"Fehler beim Erstellen der PDF (Es ist kein gespeicherter Ankauf geladen)"_s;
    }
    void aFailedDocumentSaysWhatFailed()
    {
        // The number picks the event sent below: 0 for the credit note, 1 for the label, and 2 for
        // the mail.
        QFETCH(int, document);
        QFETCH(bool, stored);
        QFETCH(QString, failing);
        QFETCH(QString, message);
        BoughtDevice purchase = newPurchase();
        purchase.boughtDeviceId = u"bd-4"_s;
        auto bloc = stored ? makeBloc(purchase) : makeBloc();
        // An empty name means that no repository call is to fail, so the error has to come from
        // the bloc.
        if (!failing.isEmpty())
            m_devices->script.failWith(failing, std::runtime_error("kaputt"));
        if (document == 0)
            bloc->add(GenerateCreditNotePdf{});
        else if (document == 1)
            bloc->add(GenerateBoughtDeviceLabel{});
        else
            bloc->add(SendCreditNote{});
        QTRY_COMPARE(bloc->state().status, AddBoughtDeviceStatus::error);
        QCOMPARE(bloc->state().message, message);
        // Holds for all rows: a label that could not be made must never reach the printer.
        QVERIFY(m_printer->printed.isEmpty());
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file.
MORVANTIS_GUILESS_TEST(AddBoughtDeviceBlocTest)
#include "add_bought_device_bloc_test.moc"
