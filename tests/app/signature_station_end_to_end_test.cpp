// The real program against the test backend with the demo shop: a workstation opens the signature
// station from the settings, another client sends it a signature request and a lock-code request, the
// customer answers both on the station, and the requester reads the stored answers.
//
// With MORVANTIS_SCREENSHOT_DIR set, the station's steps are saved there.

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include "app/morvantis.h"
#include "app_test_support.h"
#include "components/custom_text_field.h"
#include "components/signature_pad.h"
#include "core/topics/topic_stream.h"
#include "customer_repository/entities/customer_entity.h"
#include "features/signature_station/blocs/signature_bloc.h"
#include "features/signature_station/dialogs/signature_pad_ui.h"
#include "features/signature_station/screens/signature_screen.h"
#include "navigation/home/home_bloc.h"
#include "signature_repository/api_signature_repository.h"
#include "signature_repository/entities/job_to_sign_entity.h"
#include "support/demo_data.h"
#include "support/routes/demo_shop_routes.h"
#include "support/test_main.h"

using namespace home;
using namespace signature_station;

using namespace Qt::StringLiterals;

namespace {

// The requester's side: sends a request and remembers how its wait ended.
struct StationRequester {
    explicit StationRequester(std::shared_ptr<ExpressApiRepository> api)
        : repository(std::move(api))
    {
    }

    ApiSignatureRepository repository;
    // The latest reply for each request id; messages that carry no reply leave the entry as it
    // was.
    QMap<QString, JobToSignReply> replies;
    // Receiver of the stream connections. As the last member it is destroyed first, which cuts the
    // connections before the map they write to is gone.
    QObject context;

    // Creates the request, then listens for its answer. It blocks the caller for up to 10 seconds
    // and returns nullopt if the record was not created by then. The topic can be subscribed only
    // afterwards, because its id comes from the created record.
    std::optional<JobToSign> send(JobToSign request)
    {
        std::optional<JobToSign> created;
        // The coroutine captures nothing: the lambda is a temporary that dies at the end of this
        // statement, while parameters are copied into the coroutine's frame and stay valid across
        // co_await.
        [](ApiSignatureRepository *repository, JobToSign sent, std::optional<JobToSign> *out) -> QCoro::Task<void> {
            *out = co_await repository->createRequest(sent);
        }(&repository, std::move(request), &created);
        // qWaitFor keeps the event loop running, which the network reply and the coroutine need to
        // get on.
        if (!QTest::qWaitFor([&] { return created.has_value(); }, 10000))
            return std::nullopt;
        const QString id = created->jobToSignId;
        TopicStream *stream = repository.signature(created->signaturePad, id);
        QObject::connect(stream, &TopicStream::message, &context, [this, id](const TopicMessage &message) {
            const JobToSignReply reply = jobToSignReply(message, id);
            if (reply != JobToSignReply::none)
                replies.insert(id, reply);
        });
        return created;
    }
};

// Builds a request that differs only in type and pad. It sets no id, and the customer passes
// through the entity, as the backend's JSON has to be turned into the model first.
JobToSign stationE2eRequest(SignatureType type, int pad, const Json &customer)
{
    JobToSignData data;
    data.requestType = type;
    data.signaturePad = pad;
    data.serialNumber = u"356938035643809"_s;
    data.customer = Customer::fromEntity(CustomerEntity::fromJson(customer));
    return JobToSign(data);
}

} // namespace

// One long test function in a single program: each step starts from the queue the step before has
// left. The order of the views is signature, offers, signature, confirmed, code, offers,
// signature, and each one is awaited before the next input.
class SignatureStationEndToEndTest : public QObject, DemoProgramTest {
    Q_OBJECT

    void grab(const QString &name) { wholeprogram::screenshot(&harness().view(), u"station_"_s + name); }

    // Looks the screen up on every call and gives null while the window has none, so the same call
    // serves to wait for its opening and for its closing.
    SignatureScreen *station() { return harness().view().findChild<SignatureScreen *>(); }

private Q_SLOTS:
    void init() { setUpDemo(); }
    void cleanup()
    {
        tearDownDemo();
        // The theme is a single instance for the process and would otherwise carry its state past
        // this test.
        Theme::instance().reset();
    }

    void theStationAnswersAnotherClientsRequests()
    {
        auto *home = signInToDemo();
        QVERIFY(home);
        QVERIFY(tapSettingsTile(home, u"Unterschriftenpad"_s));
        QTRY_VERIFY(station());
        QTRY_COMPARE(station()->bloc()->state().keypadNumber, 1);
        // The demo's waiting requests come first; withdrawn elsewhere, they leave the station.
        QTRY_COMPARE(station()->bloc()->state().jobsToSign.size(), 3);
        QCOMPARE(station()->shownView(), u"signature"_s);
        grab(u"00_demo_request"_s);
        // The station learns of the deletions through this topic, so the subscription has to stand
        // before the records go.
        QTRY_VERIFY(harness().backend().subscribedTopics().contains(u"jobsToSign"_s));
        for (const Json &demo : harness().backend().records(u"jobs-to-sign"_s))
            harness().backend().deleteRecord(u"jobs-to-sign"_s,
                                             QString::fromStdString(demo["job_to_sign_id"].get<std::string>()));
        QTRY_COMPARE(station()->shownView(), u"offers"_s);
        grab(u"01_idle"_s);

        const Json customer = harness().backend().records(u"customers"_s).front();
        StationRequester requester(harness().env().api());
        // A request for another pad never shows here.
        QVERIFY(requester.send(stationE2eRequest(SignatureType::jobCreated, 2, customer)));
        const std::optional<JobToSign> signature =
            requester.send(stationE2eRequest(SignatureType::jobCreated, 1, customer));
        QVERIFY(signature);
        const std::optional<JobToSign> code =
            requester.send(stationE2eRequest(SignatureType::codeRequest, 1, customer));
        QVERIFY(code);
        // Three requests were sent, but the one for pad 2 is left out, so two remain. They keep
        // the order of sending, the signature before the code.
        QTRY_COMPARE(station()->bloc()->state().jobsToSign.size(), 2);
        QCOMPARE(station()->bloc()->state().jobsToSign.first().jobToSignId, signature->jobToSignId);
        QTRY_COMPARE(station()->shownView(), u"signature"_s);
        grab(u"02_signature"_s);

        // The customer signs.
        auto *page = station()->findChild<SignaturePadUi *>();
        QVERIFY(page);
        ::SignaturePad *pad = page->pad();
        QTest::mousePress(pad, Qt::LeftButton, {}, QPoint(60, 200));
        // Eighteen moves from x=60 to x=400 draw a zigzag: y is 140 at x=60, 200 at x=80, 180 at
        // x=100, 160 at x=120 and 140 again at x=140.
        for (int x = 60; x <= 400; x += 20)
            QTest::mouseMove(pad, QPoint(x, 200 - (x % 80)));
        QTest::mouseRelease(pad, Qt::LeftButton, {}, QPoint(400, 180));
        // Forgets the earlier traffic, so the counts below cover the confirmation alone.
        harness().backend().clearRequests();
        QTest::mouseClick(page->findChild<QAbstractButton *>(u"signatureConfirmButton"_s), Qt::LeftButton);
        QTRY_COMPARE(station()->shownView(), u"confirmed"_s);
        grab(u"03_confirmed"_s);
        QCOMPARE(harness().backend().requests("GET", u"/jobs-to-sign/file-upload-url"_s).size(), 1);
        const QList<BackendRequest> puts =
            harness().backend().requests("PUT", u"/jobs-to-sign/"_s + signature->jobToSignId);
        QCOMPARE(puts.size(), 1);
        // The record carries only a short string for the signature; the picture itself travels in
        // the separate upload checked below.
        const QString fileName = QString::fromStdString(puts.first().json()["signature"].get<std::string>());
        QVERIFY(!fileName.isEmpty());
        bool uploaded = false;
        for (const BackendRequest &request : harness().backend().requests()) {
            // The upload goes to an address outside the API. It must not carry the authorization
            // header, or the session's credentials would be handed to another host.
            if (request.method == "PUT" && request.outsideApi) {
                uploaded = true;
                QVERIFY(!request.hasHeader("authorization"));
                QVERIFY(request.body.startsWith("\x89PNG"));
            }
        }
        // Without this flag the loop would pass with no check made if there had been no upload.
        QVERIFY(uploaded);
        QTRY_COMPARE(requester.replies.value(signature->jobToSignId), JobToSignReply::answered);

        // Then the lock code, through the PIN card.
        QTest::mouseClick(station()->findChild<QAbstractButton *>(u"confirmationOkayButton"_s), Qt::LeftButton);
        QTRY_COMPARE(station()->shownView(), u"code"_s);
        grab(u"04_code"_s);
        QTest::mouseClick(station()->findChild<QWidget *>(u"pinCodeCard"_s), Qt::LeftButton);
        QWidget *dialog = nullptr;
        // The extra parentheses keep the assignment one macro argument whose value is tested, and
        // it is repeated until the dialog is open.
        QTRY_VERIFY((dialog = wholeprogram::openFrame(u"stationPasswordDialog"_s)));
        QTest::keyClicks(dialog->findChild<CustomTextField *>(u"codeField"_s)->inputWidget(), u"2468"_s);
        grab(u"05_pin"_s);
        QTest::mouseClick(dialog->findChild<QWidget *>(u"confirmCodeButton"_s), Qt::LeftButton);
        // The reply is awaited first, because the record below is read once, without retries.
        QTRY_COMPARE(requester.replies.value(code->jobToSignId), JobToSignReply::answered);
        const std::optional<Json> stored = harness().backend().record(u"jobs-to-sign"_s, code->jobToSignId);
        QVERIFY(stored);
        QCOMPARE((*stored)["entered_code"].get<std::string>(), std::string("2468"));
        QTRY_COMPARE(station()->shownView(), u"offers"_s);
        // The code opens the customer's device, so it must not end up in the log.
        QVERIFY(!harness().env().logText().contains(u"2468"_s));

        // A record without a pad number belongs to pad 1.
        Json withoutPad = stationE2eRequest(SignatureType::jobArchived, 1, customer).toEntity().toJson();
        // The id goes as well, since this request was never created through the repository and has
        // none of its own.
        withoutPad.erase("signature_pad");
        withoutPad.erase("job_to_sign_id");
        // Written straight into the backend, because a request sent through the requester would
        // carry the pad number set above.
        harness().backend().createRecord(u"jobs-to-sign"_s, withoutPad);
        QTRY_COMPARE(station()->shownView(), u"signature"_s);
        // The two answered requests have left the queue, so the new one stands alone.
        QCOMPARE(station()->bloc()->state().jobsToSign.size(), 1);

        // Leaving takes the shop's kiosk PIN.
        QTest::mouseClick(station()->findChild<QToolButton *>(u"stationBackButton"_s), Qt::LeftButton);
        // Checked without waiting: the prompt has to be there as soon as the click is handled.
        QVERIFY(station()->pinPromptShown());
        // The PIN is stored as a number, and two zeros are typed in front of it: a stored 42 would
        // be entered as 0042 and has to be accepted by its value.
        const int kioskPin = harness().backend().records(u"shops"_s).front()["shop_details"]["kiosk_pin"].get<int>();
        QTest::keyClicks(station()->findChild<CustomTextField *>(u"stationPinField"_s)->inputWidget(),
                         u"00"_s + QString::number(kioskPin));
        QTest::mouseClick(station()->findChild<QWidget *>(u"pinConfirmButton"_s), Qt::LeftButton);
        // The screen must be gone from the window, not merely hidden, since the lookup also finds
        // hidden children.
        QTRY_VERIFY(!station());
        QCOMPARE(harness().screen(), RootScreen::home);
    }
};

MORVANTIS_TEST(SignatureStationEndToEndTest)
#include "signature_station_end_to_end_test.moc"
