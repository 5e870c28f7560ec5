// The kiosk's holder on in-memory repositories: the business login from a link, the catalogue walk
// with tag levels, the release amount, the job it sends and the reset for the next customer.

#include <QTest>

#include "features/kiosk/blocs/kiosk_form.h"
#include "features/kiosk/kiosk_fixtures.h"
#include "support/run_until_idle.h"
#include "support/state_recorder.h"
#include "support/test_main.h"

using namespace kiosk;
using namespace kiosk_fixture;
using namespace Qt::StringLiterals;

class KioskBlocTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<Repositories> m_repos;
    std::unique_ptr<KioskBloc> m_bloc;

    KioskBloc &make(bool external = false, std::optional<QString> email = std::nullopt,
                    std::optional<QString> code = std::nullopt)
    {
        m_bloc = std::make_unique<KioskBloc>(m_repos->forKiosk(external), external, 7, email, code);
        return *m_bloc;
    }

    // Group, manufacturer, tags and model of the tagged iPhone, waiting for each load.
    void walkToPro(KioskBloc &bloc)
    {
        bloc.add(ChangeGroup{QStringLiteral("Smartphone")});
        QTRY_COMPARE(bloc.state().status, KioskStatus::selectManufacturer);
        bloc.add(ChangeManufacturer{QStringLiteral("Apple")});
        bloc.add(ChangeTag{QStringLiteral("iPhone 15")});
        bloc.add(ChangeTag{QStringLiteral("Pro")});
        QCOMPARE(bloc.state().status, KioskStatus::selectModell);
        QCOMPARE(bloc.state().validDevices.size(), 1);
        bloc.add(ChangeDevice{bloc.state().validDevices.first()});
        QTRY_VERIFY(!bloc.state().loading && !bloc.state().validErrors.isEmpty());
    }

private Q_SLOTS:
    void init() { m_repos = std::make_unique<Repositories>(); }
    void cleanup()
    {
        m_bloc.reset();
        m_repos.reset();
    }

    void linkLoginNeedsBothValues_data()
    {
        QTest::addColumn<std::optional<QString>>("email");
        QTest::addColumn<std::optional<QString>>("code");
        QTest::addColumn<bool>("tried");
        QTest::newRow("email and code") << std::optional<QString>(u"t.brandt@brandt-versicherung.de"_s)
                                        << std::optional<QString>(u"45127836"_s) << true;
        QTest::newRow("email alone") << std::optional<QString>(u"t.brandt@brandt-versicherung.de"_s)
                                     << std::optional<QString>() << false;
        QTest::newRow("code alone") << std::optional<QString>() << std::optional<QString>(u"45127836"_s) << false;
    }

    void linkLoginNeedsBothValues()
    {
        QFETCH(std::optional<QString>, email);
        QFETCH(std::optional<QString>, code);
        QFETCH(bool, tried);
        KioskBloc &bloc = make(true, email, code);
        StateRecorder recorder(bloc);
        bloc.add(Init{});
        bloc.add(Init{});
        QVERIFY(bloc.state().routed);
        if (!tried) {
            runUntilIdle();
            QVERIFY(!m_repos->customers->script.calls.contains(u"getPublicB2bCustomer"_s));
            return;
        }
        QTRY_COMPARE(bloc.state().status, KioskStatus::selectGroup);
        QTRY_VERIFY(!bloc.state().loading);
        QCOMPARE(m_repos->customers->script.calls.count(u"getPublicB2bCustomer"_s), 1);
        QList<KioskStatus> statuses;
        for (const KioskState &state : recorder.states)
            statuses << state.status;
        QVERIFY(statuses.contains(KioskStatus::route));
        QCOMPARE(statuses.last(), KioskStatus::selectGroup);
        QCOMPARE(bloc.state().groups, m_repos->devices->publicGroups);
        QCOMPARE(bloc.form().firstNameController->text(), u"Tobias"_s);
        QCOMPARE(bloc.form().plzController->text(), u"10117"_s);
        // The customer step is skipped both ways.
        bloc.add(JumpStep{KioskStatus::selectGroup});
        walkToPro(bloc);
        bloc.add(NextStep{});
        QCOMPARE(bloc.state().status, KioskStatus::enterDetails);
        bloc.add(NextStep{});
        QCOMPARE(bloc.state().status, KioskStatus::summary);
        bloc.add(LastStep{});
        QCOMPARE(bloc.state().status, KioskStatus::enterDetails);
    }

    void failedLoginKeepsStatusAndReportsOnce()
    {
        KioskBloc &bloc = make(true);
        m_repos->customers->script.failWith(u"getPublicB2bCustomer"_s, std::runtime_error("Customer not found"));
        StateRecorder recorder(bloc);
        bloc.add(MatchB2BCustomer{u"x@y.de"_s, u"1"_s, false});
        QTRY_VERIFY(!bloc.state().loading);
        QVERIFY(bloc.state().error);
        QCOMPARE(bloc.state().message, std::optional<QString>(u"Customer not found"_s));
        QVERIFY(!bloc.state().b2bCode);
        QVERIFY(!m_repos->devices->script.calls.contains(u"listPublicDeviceGroups"_s));
        bloc.add(EnteredCode{u"1"_s});
        QVERIFY(!bloc.state().error);
    }

    void walksTagLevelsAndBack()
    {
        KioskBloc &bloc = make();
        bloc.add(ChangeGroup{u"Smartphone"_s});
        QTRY_COMPARE(bloc.state().status, KioskStatus::selectManufacturer);
        QCOMPARE(bloc.state().validManufacturers.size(), 2);
        // No tags: straight to the models, and back to the manufacturers.
        bloc.add(ChangeManufacturer{u"Samsung"_s});
        QCOMPARE(bloc.state().status, KioskStatus::selectModell);
        bloc.add(LastStep{});
        QCOMPARE(bloc.state().status, KioskStatus::selectManufacturer);

        bloc.add(ChangeManufacturer{u"Apple"_s});
        QCOMPARE(bloc.state().status, KioskStatus::selectTag);
        QCOMPARE(bloc.state().validTags, QStringList({u"iPhone 13"_s, u"iPhone 15"_s}));
        bloc.add(ChangeTag{u"iPhone 15"_s});
        bloc.add(ChangeTag{u"iPhone 15"_s});
        QCOMPARE(bloc.state().tags, QStringList({u"iPhone 15"_s}));
        QCOMPARE(bloc.state().validTags, QStringList({u"Pro"_s, u"*"_s}));
        bloc.add(ChangeTag{u"*"_s});
        QCOMPARE(bloc.state().status, KioskStatus::selectModell);
        QCOMPARE(bloc.state().validDevices.size(), 1);
        QCOMPARE(bloc.state().validDevices.first().model, u"iPhone 15"_s);
        bloc.add(LastStep{});
        QCOMPARE(bloc.state().status, KioskStatus::selectTag);
        QCOMPARE(bloc.state().tags, QStringList({u"iPhone 15"_s}));
        QCOMPARE(bloc.state().validTags, QStringList({u"Pro"_s, u"*"_s}));
    }

    void offersOnlyEnabledPricedErrors()
    {
        KioskBloc &bloc = make();
        walkToPro(bloc);
        QCOMPARE(bloc.state().validErrors, QList<Error>({display, battery, socket}));
        bloc.add(SelectError{battery});
        bloc.add(SelectError{display});
        bloc.add(SelectError{battery});
        QCOMPARE(bloc.state().selectedErrors, QList<Error>({display}));
    }

    void anotherGroupClearsTheDeviceChoice()
    {
        KioskBloc &bloc = make();
        walkToPro(bloc);
        bloc.add(SelectError{display});
        bloc.add(JumpStep{KioskStatus::selectGroup});
        bloc.add(ChangeGroup{u"Smartphone"_s});
        QTRY_COMPARE(bloc.state().status, KioskStatus::selectManufacturer);
        QVERIFY(bloc.state().device);
        bloc.add(JumpStep{KioskStatus::selectGroup});
        bloc.add(ChangeGroup{u"Tablet"_s});
        QTRY_COMPARE(bloc.state().status, KioskStatus::selectManufacturer);
        QVERIFY(!bloc.state().manufacturer);
        QVERIFY(!bloc.state().device);
        QVERIFY(bloc.state().selectedErrors.isEmpty());
    }

    void jumpsOnlyBackwards()
    {
        KioskBloc &bloc = make();
        bloc.add(JumpStep{KioskStatus::summary});
        QCOMPARE(bloc.state().status, KioskStatus::selectGroup);
    }

    void fillsReleaseAmount_data()
    {
        QTest::addColumn<bool>("business");
        QTest::addColumn<QList<Error>>("chosen");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("gross sum") << false << QList<Error>{display, battery} << QString() << u"129,90"_s;
        QTest::newRow("sum replaces typed") << false << QList<Error>{display, battery} << u"50"_s << u"129,90"_s;
        QTest::newRow("net sum for business") << true << QList<Error>{display, battery} << QString() << u"109,16"_s;
        QTest::newRow("zero keeps typed") << false << QList<Error>{socket} << u"200"_s << u"200"_s;
        QTest::newRow("zero fills empty") << false << QList<Error>{socket} << QString() << u"0,00"_s;
    }

    void fillsReleaseAmount()
    {
        QFETCH(bool, business);
        QFETCH(QList<Error>, chosen);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        KioskBloc &bloc = business ? make(false, u"a@b.de"_s, u"1"_s) : make();
        walkToPro(bloc);
        for (const Error &error : chosen)
            bloc.add(SelectError{error});
        bloc.form().kvaFromController->setText(typed);
        bloc.add(NextStep{});
        QCOMPARE(bloc.state().status, KioskStatus::enterDetails);
        QCOMPARE(bloc.form().kvaFromController->text(), expected);
    }

    void releaseAmountReadsGermanInput()
    {
        QCOMPARE(kioskReleaseAmountText(u"1.234,50"_s), u"1234,50"_s);
        QCOMPARE(kioskReleaseAmountText(u"99,5"_s), u"99,50"_s);
        QCOMPARE(kioskReleaseAmountText(u"abc"_s), u"0,00"_s);
    }

    void sendsTheJobWithConfirmedCodeAndSignature_data()
    {
        QTest::addColumn<bool>("external");
        QTest::newRow("internal") << false;
        QTest::newRow("public") << true;
    }

    void sendsTheJobWithConfirmedCodeAndSignature()
    {
        QFETCH(bool, external);
        KioskBloc &bloc = make(external);
        walkToPro(bloc);
        bloc.add(SelectError{display});
        KioskForm &form = bloc.form();
        form.firstNameController->setText(u"Lea"_s);
        form.lastNameController->setText(u"Sommer"_s);
        form.kvaFromController->setText(u"1.234,50"_s);
        bloc.add(EnteredCode{u"1235789"_s});
        form.codeController->clear(); // a code dialog left without saving
        bloc.add(CreateKioskJob{Shop(), std::nullopt, QByteArray("\x89PNG", 4), 3});
        QTRY_COMPARE(bloc.state().status, KioskStatus::submitted);
        QCOMPARE(bloc.state().jobNumber, std::optional<QString>(u"1001"_s));
        QCOMPARE(m_repos->jobs->publicJobs.size(), 1);
        const Job job = m_repos->jobs->publicJobs.first();
        QCOMPARE(job.code, std::optional<QString>(u"1235789"_s));
        QCOMPARE(job.kvaFrom, std::optional<double>(1234.5));
        QCOMPARE(job.customer->firstName, u"Lea"_s);
        QCOMPARE(job.customer->customerNumber, std::optional<QString>(QString()));
        QCOMPARE(job.errors, QList<Error>({display}));
        QCOMPARE(bloc.state().customer->lastName, u"Sommer"_s);
        const bool uploaded = m_repos->signatures->script.calls.contains(u"uploadSignatureImage 4"_s);
        QCOMPARE(uploaded, !external);
        QCOMPARE(job.signatureCreated, external ? QString() : u"signature-upload.png"_s);
        QCOMPARE(job.branchNumber, external ? std::optional<qint64>() : std::optional<qint64>(3));
    }

    void failedSendStaysOnSummaryAndReportsOnce()
    {
        KioskBloc &bloc = make(true);
        walkToPro(bloc);
        m_repos->jobs->script.failWith(u"createPublicJob"_s, std::runtime_error("offline"));
        bloc.add(JumpStep{KioskStatus::selectErrors});
        StateRecorder recorder(bloc);
        bloc.add(CreateKioskJob{Shop(), std::nullopt, QByteArray("png"), std::nullopt});
        QTRY_VERIFY(bloc.state().error);
        QCOMPARE(bloc.state().message, std::optional<QString>(u"Fehler beim Übermitteln des Auftrags (offline)"_s));
        QVERIFY(!bloc.state().loading);
        QVERIFY(bloc.state().status != KioskStatus::submitted);
        bloc.add(EnteredCode{u"x"_s});
        QVERIFY(!bloc.state().error);
        int errors = 0;
        for (const KioskState &state : recorder.states)
            errors += state.error ? 1 : 0;
        QCOMPARE(errors, 1);
    }

    void catalogueFailureShowsRetry_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("message");
        QTest::newRow("groups") << u"listPublicDeviceGroups"_s << u"Fehler beim Laden der Geräte"_s;
        QTest::newRow("devices") << u"listPublicDevicesByGroup"_s << u"Fehler beim Laden der Geräte"_s;
        QTest::newRow("errors") << u"getPublicErrors"_s << u"Fehler beim Laden der Fehler"_s;
    }

    void catalogueFailureShowsRetry()
    {
        QFETCH(QString, method);
        QFETCH(QString, message);
        KioskBloc &bloc = make(true);
        m_repos->devices->script.failWith(method, std::runtime_error("down"));
        m_repos->errors->script.failWith(method, std::runtime_error("down"));
        bloc.add(LoadGroups{});
        QTRY_VERIFY(!bloc.state().loading);
        if (method != u"listPublicDeviceGroups"_s) {
            bloc.add(ChangeGroup{u"Smartphone"_s});
            QTRY_VERIFY(!bloc.state().loading);
        }
        if (method == u"getPublicErrors"_s) {
            bloc.add(ChangeManufacturer{u"Samsung"_s});
            bloc.add(ChangeDevice{bloc.state().validDevices.first()});
            QTRY_VERIFY(bloc.state().status == KioskStatus::error);
        }
        QCOMPARE(bloc.state().status, KioskStatus::error);
        QCOMPARE(bloc.state().message, std::optional<QString>(message));
        m_repos->devices->script.succeed(method);
        m_repos->errors->script.succeed(method);
        bloc.add(RetryKioskLoad{});
        QTRY_VERIFY(bloc.state().status != KioskStatus::error && !bloc.state().loading);
        const KioskStatus expected = method == u"listPublicDeviceGroups"_s ? KioskStatus::selectGroup
                                     : method == u"getPublicErrors"_s      ? KioskStatus::selectErrors
                                                                           : KioskStatus::selectManufacturer;
        QCOMPARE(bloc.state().status, expected);
    }

    void resetEmptiesTheFormForTheNextCustomer()
    {
        KioskBloc &bloc = make(false, u"a@b.de"_s, u"1"_s);
        walkToPro(bloc);
        for (TextController *controller : bloc.form().all())
            controller->setText(u"x"_s);
        bloc.add(EnteredCode{u"1234"_s});
        bloc.add(ResetKiosk{});
        for (TextController *controller : bloc.form().all())
            QVERIFY(controller->text().isEmpty());
        QVERIFY(bloc.state().password.isEmpty());
        QCOMPARE(bloc.state().status, KioskStatus::selectGroup);
        QVERIFY(!bloc.state().device && !bloc.state().group && !bloc.state().jobNumber);
        QCOMPARE(bloc.state().b2bCode, std::optional<QString>(u"1"_s));
        bloc.add(ResetB2B{});
        QVERIFY(!bloc.state().b2bCode && !bloc.state().b2bEmail);
    }
};

MORVANTIS_GUILESS_TEST(KioskBlocTest)
#include "kiosk_bloc_test.moc"
