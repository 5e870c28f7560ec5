// The job editor page on its state holder with in-memory repositories: titles, the save through the
// signature overlay, the signature on this workstation, the price cell and the quick intake.

#include <QKeyEvent>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include "../blocs/add_job_fixture.h"
#include "components/custom_app_bar.h"
#include "components/custom_text_field.h"
#include "components/loading_overlay.h"
#include "components/page_stack.h"
#include "features/jobs/screens/add_job_screen.h"
#include "features/jobs/screens/checklist.h"
#include "support/test_main.h"

class AddJobScreenTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<AddJobFixture> m_fixture;
    std::unique_ptr<AddJobScreen> m_screen;
    QList<JobToSign> m_signedHere;

    AddJobScreen &openScreen(std::optional<Job> job = std::nullopt, bool quickMode = false)
    {
        const bool existing = job.has_value();
        m_fixture->open(std::move(job), std::nullopt, true, quickMode);
        AddJobBloc *bloc = m_fixture->bloc.release();
        AddJobScreenServices services;
        services.signatureDialog = [this](QWidget *, JobToSign request) -> QCoro::Task<std::optional<QByteArray>> {
            m_signedHere << request;
            co_return QByteArray("png-bytes");
        };
        m_screen = std::make_unique<AddJobScreen>(bloc, existing, services);
        m_screen->resize(1000, 800);
        m_screen->show();
        bloc->add(LoadData{std::nullopt, true, false});
        return *m_screen;
    }

    AddJobBloc &bloc() { return *m_screen->bloc(); }

    template <typename T> T *child(const QString &name)
    {
        T *found = m_screen->findChild<T *>(name);
        if (!found)
            qWarning() << "no child" << name;
        return found;
    }

    bool shown(const QString &name)
    {
        const QWidget *widget = m_screen->findChild<QWidget *>(name);
        return widget && widget->isVisible();
    }

    bool settles(AddJobStatus status)
    {
        return QTest::qWaitFor([&] { return bloc().state().status == status; });
    }

    void type(const QString &field, const QString &text)
    {
        auto *input = child<CustomTextField>(field);
        input->focusInput();
        QTest::keyClicks(input->inputWidget(), text);
    }

    // A new job with everything the form requires: customer, status and process come from loading.
    void fillNewJob()
    {
        m_fixture->devices->devices.insert(QStringLiteral("d1"),
                                           addJobDevice(QStringLiteral("d1"), QStringLiteral("Handy")));
        bloc().add(ChangeData{.device = addJobDevice(QStringLiteral("d1"), QStringLiteral("Handy"))});
        QVERIFY(QTest::qWaitFor([&] { return bloc().state().device.has_value(); }));
        bloc().add(AddErrorToList{addJobError(QStringLiteral("Display"))});
        type(QStringLiteral("serialField"), QStringLiteral("SN-1"));
        type(QStringLiteral("kvaFromField"), QStringLiteral("12,5"));
    }

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<AddJobFixture>();
        m_signedHere.clear();
    }

    void cleanup()
    {
        m_screen.reset();
        m_fixture.reset();
    }

    void titleNamesNewAndSavedJobs()
    {
        openScreen();
        QVERIFY(settles(AddJobStatus::loaded));
        QCOMPARE(child<CustomAppBar>(QStringLiteral("addJobAppBar"))->title(), QStringLiteral("Auftrag anlegen"));
        QVERIFY(!child<QWidget>(QStringLiteral("deleteJobButton"))->isVisible());
        m_screen.reset();

        m_fixture = std::make_unique<AddJobFixture>();
        openScreen(m_fixture->storedJob(QStringLiteral("4711")));
        QTRY_COMPARE(child<CustomAppBar>(QStringLiteral("addJobAppBar"))->title(),
                     QStringLiteral("Auftrag 4711 bearbeiten"));
        QVERIFY(child<QWidget>(QStringLiteral("deleteJobButton"))->isVisible());
        QCOMPARE(child<CustomTextField>(QStringLiteral("serialField"))->text(), QStringLiteral("SN-4711"));
    }

    void newJobWaitsForSignatureAndEscapeSavesWithoutIt()
    {
        openScreen();
        QVERIFY(settles(AddJobStatus::loaded));
        fillNewJob();
        QTest::mouseClick(child<QWidget>(QStringLiteral("saveJobButton")), Qt::LeftButton);
        QVERIFY(settles(AddJobStatus::awaitingSignature));
        QTRY_VERIFY(shown(QStringLiteral("addJobWaitingOverlay")));
        QVERIFY(child<QWidget>(QStringLiteral("signatureCard"))->isVisible());
        QVERIFY(!child<QWidget>(QStringLiteral("returnCardCloseButton"))->isVisible());

        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(child<QWidget>(QStringLiteral("signatureCard")), &escape);
        QVERIFY(settles(AddJobStatus::created));
        QCOMPARE(m_fixture->jobs->created.size(), 1);
        const Job created = m_fixture->jobs->created.first();
        QCOMPARE(created.serialNumber, QStringLiteral("SN-1"));
        QCOMPARE(created.kvaFrom, std::optional<double>(12.5));
        QCOMPARE(created.returnCard, std::optional<QString>());
        QCOMPARE(created.customer, std::optional<Customer>(m_fixture->customer));
        QTRY_COMPARE(child<CustomAppBar>(QStringLiteral("addJobAppBar"))->title(),
                     QStringLiteral("Auftrag 1001 bearbeiten"));
        QTRY_VERIFY(!shown(QStringLiteral("addJobWaitingOverlay")));
    }

    void signatureDrawnHereIsUploadedWithTheJob()
    {
        openScreen();
        QVERIFY(settles(AddJobStatus::loaded));
        fillNewJob();
        QVERIFY(m_screen->saveJob());
        // Pressed again while the first save waits: ignored.
        QVERIFY(!m_screen->saveJob());
        QVERIFY(settles(AddJobStatus::awaitingSignature));
        QCOMPARE(m_fixture->signatures->createdRequests.size(), 1);
        QTRY_VERIFY(child<QWidget>(QStringLiteral("signHereButton"))->isVisible());
        QTest::mouseClick(child<QWidget>(QStringLiteral("signHereButton")), Qt::LeftButton);
        QVERIFY(settles(AddJobStatus::created));
        QCOMPARE(m_signedHere.size(), 1);
        QVERIFY(m_fixture->signatures->script.calls.contains(QStringLiteral("uploadSignatureImage 9")));
        QCOMPARE(m_fixture->jobs->created.first().signatureCreated, QStringLiteral("signature-upload.png"));
    }

    void invalidFormIsNotSent()
    {
        openScreen();
        QVERIFY(settles(AddJobStatus::loaded));
        bloc().add(ChangeData{.status = cleared});
        QVERIFY(!m_screen->saveJob());
        QCOMPARE(child<CustomTextField>(QStringLiteral("statusField"))->errorText(),
                 QStringLiteral("Es muss ein Status ausgewählt werden"));
        QVERIFY(m_fixture->signatures->createdRequests.isEmpty());
    }

    void unreadableReleaseLimitStaysAsTypedAndFails()
    {
        openScreen();
        QVERIFY(settles(AddJobStatus::loaded));
        auto *release = child<CustomTextField>(QStringLiteral("kvaFromField"));
        type(QStringLiteral("kvaFromField"), QStringLiteral("12,5"));
        child<CustomTextField>(QStringLiteral("errorNotesField"))->focusInput();
        QTRY_COMPARE(release->text(), QStringLiteral("12,50"));
        release->setText(QStringLiteral("1,2,3"));
        QCOMPARE(release->validate(),
                 std::optional<QString>(QStringLiteral("Bitte eine gültige Dezimalzahl eingeben")));
        QCOMPARE(release->text(), QStringLiteral("1,2,3"));
    }

    void priceCellComparesWithTheReleaseLimit_data()
    {
        QTest::addColumn<QString>("limit");
        QTest::addColumn<QString>("colour");
        QTest::newRow("at the limit") << QStringLiteral("50") << QStringLiteral("green");
        QTest::newRow("above the limit") << QStringLiteral("49,99") << QStringLiteral("red");
        QTest::newRow("no limit") << QString() << QStringLiteral("red");
    }

    void priceCellComparesWithTheReleaseLimit()
    {
        QFETCH(QString, limit);
        QFETCH(QString, colour);
        openScreen();
        QVERIFY(settles(AddJobStatus::loaded));
        Device device = addJobDevice(QStringLiteral("d1"), QStringLiteral("Handy"));
        ErrorPrice price;
        price.error = addJobError(QStringLiteral("Display"));
        price.priceB2c = 50;
        price.priceB2b = 40;
        device.errorPrices = {price};
        m_fixture->devices->devices.insert(QStringLiteral("d1"), device);
        bloc().add(ChangeData{.device = device});
        bloc().add(AddErrorToList{addJobError(QStringLiteral("Display"))});
        if (!limit.isEmpty())
            type(QStringLiteral("kvaFromField"), limit);
        auto *cell = child<QLabel>(QStringLiteral("priceCell"));
        QTRY_COMPARE(cell->text(), QStringLiteral("50,00 €"));
        QCOMPARE(cell->property("priceColor").toString(), colour);

        // A business customer pays the B2B price.
        Customer business = m_fixture->customer;
        business.b2bCode = QStringLiteral("B2B-1");
        bloc().add(ChangeData{.customer = business});
        QTRY_COMPARE(cell->text(), QStringLiteral("40,00 €"));
    }

    void leavingTheChecklistHandsItToTheEditorAndSavesASavedJob()
    {
        m_fixture->shop.checklistItems = {};
        openScreen(m_fixture->storedJob(QStringLiteral("4711")));
        QTRY_COMPARE(bloc().state().status, AddJobStatus::loaded);
        JobChecklist entry{QStringLiteral("jc-1"), QStringLiteral("Display heil"), QString(), 0, 0};
        bloc().add(EditChecklist{{entry}});
        bloc().add(ChangeData{.process = m_fixture->processes->mainProcess});
        PageStack stack;
        stack.setRoot(m_screen.release());
        stack.show();
        AddJobScreen *screen = qobject_cast<AddJobScreen *>(stack.root());
        QTest::mouseClick(screen->findChild<QWidget *>(QStringLiteral("checklistButton")), Qt::LeftButton);
        QCOMPARE(stack.pushedPages().size(), 1);
        auto *page = qobject_cast<Checklist *>(stack.top());
        QVERIFY(page);
        QTest::mouseClick(page->findChildren<QToolButton *>(QStringLiteral("intakeMarkButton"))[2], Qt::LeftButton);
        Q_EMIT page->findChild<CustomAppBar *>(QStringLiteral("checklistAppBar"))->backRequested();
        QTRY_VERIFY(stack.pushedPages().isEmpty());
        QCOMPARE(screen->bloc()->state().checklistItems.first().before, 2);
        // The saved job is saved again with the checklist.
        QTRY_COMPARE(m_fixture->jobs->updates.size(), 1);
        QCOMPARE(m_fixture->jobs->updates.first().edited.jobChecklist->first().before, 2);
        stack.setRoot(new QWidget());
    }

    void quickModeRequiresOnlyTheLastName()
    {
        openScreen(std::nullopt, true);
        QVERIFY(settles(AddJobStatus::loaded));
        QVERIFY(child<QWidget>(QStringLiteral("quickCustomerSection"))->isVisible());
        QVERIFY(!child<QWidget>(QStringLiteral("customerField"))->isVisible());
        QVERIFY(!child<QWidget>(QStringLiteral("colorField"))->isVisible());
        m_fixture->devices->devices.insert(QStringLiteral("d1"),
                                           addJobDevice(QStringLiteral("d1"), QStringLiteral("Handy")));
        bloc().add(ChangeData{.device = addJobDevice(QStringLiteral("d1"), QStringLiteral("Handy"))});
        bloc().add(AddErrorToList{addJobError(QStringLiteral("Akku"))});
        QTRY_VERIFY(bloc().state().device.has_value());
        QVERIFY(!m_screen->saveJob());
        QCOMPARE(child<CustomTextField>(QStringLiteral("quickLastNameField"))->errorText(),
                 QStringLiteral("Nachname kann nicht leer sein"));
        type(QStringLiteral("quickLastNameField"), QStringLiteral("Kaya"));
        QVERIFY(m_screen->saveJob());
        QVERIFY(settles(AddJobStatus::awaitingSignature));
        QCOMPARE(m_fixture->signatures->createdRequests.first().customer->lastName, QStringLiteral("Kaya"));
    }
};

MORVANTIS_TEST(AddJobScreenTest)
#include "add_job_screen_test.moc"
