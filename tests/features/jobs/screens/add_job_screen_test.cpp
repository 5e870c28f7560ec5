// The job editor page on its state holder with in-memory repositories: titles, the save through the
// signature overlay, the signature on this workstation, the price cell and the quick intake.

#include <QDialog>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include "../blocs/add_job_fixture.h"
#include "components/custom_app_bar.h"
#include "components/custom_data_cell.h"
#include "components/custom_text_field.h"
#include "components/flush_bar.h"
#include "components/hover_price_box.h"
#include "components/loading_overlay.h"
#include "components/page_stack.h"
#include "features/jobs/dialogs/external_kva_dialog.h"
#include "features/jobs/dialogs/kva_dialog.h"
#include "features/jobs/dialogs/kva_select_option_dialog.h"
#include "features/jobs/dialogs/kva_status_dialog.h"
#include "features/jobs/screens/add_job_screen.h"
#include "features/jobs/screens/checklist.h"
#include "history_components/history_row.h"
#include "media_components/image_dialog.h"
#include "navigation/entry_points.h"
#include "support/run_until_idle.h"
#include "support/scripted_dialog_service.h"
#include "support/solid_png.h"
#include "support/test_main.h"
#include "support/whole_program.h"

using namespace jobs;
using namespace Qt::StringLiterals;

// Drives the real editor page, by widget events and by events sent to its bloc, and reads the
// outcome from the widgets, the bloc's state and the calls the in-memory repositories recorded. A
// test that needs stored data fills m_fixture first and opens the page afterwards, because opening
// starts the loading. Much of what the page does arrives through the event loop, so tests wait
// with settles or the QTRY macros, and call runUntilIdle before checking that something did not
// happen.
class AddJobScreenTest : public QObject {
    Q_OBJECT

private:
    // Declared before m_screen, so the repositories are destroyed after the page that works on
    // them.
    std::unique_ptr<AddJobFixture> m_fixture;
    std::unique_ptr<AddJobScreen> m_screen;
    // The requests handed to the signature dialog of openScreen; their count tells how often
    // signing on this workstation was started.
    QList<JobToSign> m_signedHere;
    std::shared_ptr<ScriptedDialogService> m_dialogs;
    // The entry points are shared by the whole process. Tests may replace single functions, so
    // init keeps a copy here and cleanup writes it back.
    EntryPoints m_savedPoints;

    // Opens the page for a new job, for a job already at hand, or for a number whose job has yet
    // to be fetched. It returns while loading is still under way, so the caller has to wait for
    // the loaded status before it relies on the fields.
    AddJobScreen &openScreen(std::optional<Job> job = std::nullopt, bool quickMode = false, bool withCustomer = true,
                             std::optional<QString> number = std::nullopt)
    {
        // Worked out before both arguments are moved from, so the answer does not rest on
        // moved-from values. A number alone counts as an existing job too.
        const bool existing = job.has_value() || number.has_value();
        m_fixture->open(std::move(job), std::move(number), withCustomer, quickMode);
        // The fixture gives up its bloc here and m_fixture->bloc is null afterwards; from now on
        // the bloc is reached through the page, as bloc() does.
        AddJobBloc *bloc = m_fixture->bloc.release();
        AddJobScreenServices services;
        services.dialogs = m_dialogs;
        // Takes the place of the drawing dialog: it notes the request and answers at once with
        // some bytes. The bytes are no real picture, which suffices because the tests check that
        // an upload happened and not what it contains.
        services.signatureDialog = [this](QWidget *, JobToSign request) -> QCoro::Task<std::optional<QByteArray>> {
            m_signedHere << request;
            co_return QByteArray("png-bytes");
        };
        m_screen = std::make_unique<AddJobScreen>(bloc, existing, services);
        m_screen->resize(1000, 800);
        m_screen->show();
        // Loading begins after the page is built and shown, so the page has to bring later state
        // changes into fields that already exist.
        bloc->add(LoadData{std::nullopt, true, false});
        return *m_screen;
    }

    AddJobBloc &bloc() { return *m_screen->bloc(); }

    // Finds a widget by object name and type. Callers often use the result without a check, so the
    // warning puts the missing name into the log before a null pointer is used.
    template <typename T> T *child(const QString &name)
    {
        T *found = m_screen->findChild<T *>(name);
        if (!found)
            qWarning() << "no child" << name;
        return found;
    }

    // A widget that does not exist counts as not shown, without a warning. A negated check
    // therefore passes both for a hidden widget and for one that was never created; use child when
    // the widget has to exist.
    bool shown(const QString &name)
    {
        const QWidget *widget = m_screen->findChild<QWidget *>(name);
        return widget && widget->isVisible();
    }

    // Checks once before waiting and returns false on timeout. If the bloc already has the wanted
    // status, it returns at once, so after an action that ends in the same status this alone does
    // not prove that the action ran.
    bool settles(AddJobStatus status)
    {
        return QTest::qWaitFor([&] { return bloc().state().status == status; });
    }

    // Sends key presses instead of setting the text, so that the field's handling of typing runs
    // as well. The letters go in at the cursor and leave existing text in place; retype replaces
    // it.
    void type(const QString &field, const QString &text)
    {
        auto *input = child<CustomTextField>(field);
        input->focusInput();
        QTest::keyClicks(input->inputWidget(), text);
    }

    // Types over what the input shows, as a user does after selecting it.
    void retype(const QString &field, const QString &text)
    {
        auto *input = child<CustomTextField>(field);
        input->focusInput();
        // Selecting everything first makes the first letter typed replace the old text in a single
        // edit, without an empty field in between.
        QTest::keyClick(input->inputWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(input->inputWidget(), text);
    }

    // A new job with everything the form requires: customer, status and process come from loading.
    void fillNewJob()
    {
        // The repository gets the device under the same id as the form, so the two agree when the
        // device is looked up.
        m_fixture->devices->devices.insert(QStringLiteral("d1"),
                                           addJobDevice(QStringLiteral("d1"), QStringLiteral("Handy")));
        bloc().add(ChangeData{.device = addJobDevice(QStringLiteral("d1"), QStringLiteral("Handy"))});
        // A failing QVERIFY returns from this helper alone. The test is marked as failed, but its
        // remaining lines still run, on a form that is half filled.
        QVERIFY(QTest::qWaitFor([&] { return bloc().state().device.has_value(); }));
        bloc().add(AddErrorToList{addJobError(QStringLiteral("Display"))});
        type(QStringLiteral("serialField"), QStringLiteral("SN-1"));
        // Typed with a decimal comma; the saved job then holds the number 12.5.
        type(QStringLiteral("kvaFromField"), QStringLiteral("12,5"));
    }

    // The saved job 4711 on screen with its estimates loaded and everything the form requires.
    AddJobBloc &openSavedJob(QList<Kva> estimates = {}, std::function<void(Job &)> adjust = {})
    {
        // The estimates have to be in the repository before the page opens, because loading
        // fetches them from there.
        m_fixture->kvas->kvas = estimates;
        Job job = m_fixture->storedJob(QStringLiteral("4711"));
        job.process = m_fixture->processes->mainProcess;
        // Runs after the defaults are set and before the job is stored, so a test can add to the
        // job or override it, and both the repository and the page get the adjusted version.
        if (adjust)
            adjust(job);
        m_fixture->jobs->jobs.insert(job.jobNumber, job);
        // The loaded status alone is not enough for the wait that follows: it also asks for a
        // first call to the estimates repository, so that tests do not start before the estimates
        // were requested. The result of the wait is dropped because this function returns a
        // reference, which rules out QVERIFY with its bare return.
        openScreen(job);
        (void)QTest::qWaitFor(
            [&] { return m_fixture->kvas->script.calls.size() > 0 && bloc().state().status == AddJobStatus::loaded; });
        return bloc();
    }

private Q_SLOTS:
    // Qt Test runs init and cleanup around each test function, and around each data row of it, so
    // recorded calls and queued dialog answers do not carry over.
    void init()
    {
        m_fixture = std::make_unique<AddJobFixture>();
        m_signedHere.clear();
        m_dialogs = std::make_shared<ScriptedDialogService>();
        m_savedPoints = entryPoints();
    }

    void cleanup()
    {
        // A test that failed halfway can leave a dialog open. It is rejected while the page behind
        // it still exists, so code waiting for its answer does not resume on a destroyed page.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<QDialog *>(top); dialog && dialog->isVisible())
                dialog->reject();
        }
        // The page goes before the fixture because its bloc works on the fixture's repositories.
        m_screen.reset();
        m_fixture.reset();
        entryPoints() = m_savedPoints;
    }

    void titleNamesNewAndSavedJobs()
    {
        openScreen();
        QVERIFY(settles(AddJobStatus::loaded));
        QCOMPARE(child<CustomAppBar>(QStringLiteral("addJobAppBar"))->title(), QStringLiteral("Auftrag anlegen"));
        QVERIFY(!child<QWidget>(QStringLiteral("deleteJobButton"))->isVisible());
        m_screen.reset();

        // openScreen took the bloc out of the first fixture, so the second half of the test starts
        // on a new one. The old page was destroyed first, as it still used the old repositories.
        m_fixture = std::make_unique<AddJobFixture>();
        openScreen(m_fixture->storedJob(QStringLiteral("4711")));
        QTRY_COMPARE(child<CustomAppBar>(QStringLiteral("addJobAppBar"))->title(),
                     QStringLiteral("Auftrag 4711 bearbeiten"));
        QVERIFY(child<QWidget>(QStringLiteral("deleteJobButton"))->isVisible());
        QCOMPARE(child<CustomTextField>(QStringLiteral("serialField"))->text(), QStringLiteral("SN-4711"));
    }

    // A job opened by its number arrives after the page was built: its texts show once it is in, and a
    // save of one changed text sends the others as they were stored.
    void aJobOpenedByNumberShowsItsTextsOnceItArrives()
    {
        Job stored = m_fixture->storedJob(QStringLiteral("4711"));
        stored.process = m_fixture->processes->mainProcess;
        // Pairs each field's object name with the job member it edits, so the same table fills the
        // stored job, checks the fields and checks the saved job. A further text field needs one
        // more row here.
        const QList<std::pair<QString, std::optional<QString> JobData::*>> texts{
            {QStringLiteral("notesField"), &JobData::notes},
            {QStringLiteral("referenceField"), &JobData::reference},
            {QStringLiteral("colorField"), &JobData::color},
            {QStringLiteral("additionsField"), &JobData::additions},
            {QStringLiteral("conditionNotesField"), &JobData::conditionNotes},
            {QStringLiteral("codeField"), &JobData::code},
            {QStringLiteral("errorNotesField"), &JobData::errorNotes}};
        // Each text contains its own field name, so two fields wired to each other's member would
        // be noticed.
        for (const auto &[field, member] : texts)
            stored.*member = u"gespeichert: "_s + field;
        stored.kvaFrom = 80;
        m_fixture->jobs->jobs.insert(stored.jobNumber, stored);
        // Only the number is given, so the page is built while the job is still unknown and has to
        // fill its fields later.
        openScreen(std::nullopt, false, true, QStringLiteral("4711"));
        // Waits for the estimates call as openSavedJob does, since this test opens the page by
        // itself.
        QVERIFY(QTest::qWaitFor(
            [&] { return m_fixture->kvas->script.calls.size() > 0 && bloc().state().status == AddJobStatus::loaded; }));
        for (const auto &[field, member] : texts)
            QCOMPARE(child<CustomTextField>(field)->text(), u"gespeichert: "_s + field);
        QCOMPARE(child<CustomTextField>(QStringLiteral("kvaFromField"))->text(), QStringLiteral("80,00"));

        // One field is changed and the rest left alone. A field that had stayed empty after the
        // late arrival would overwrite its stored text in the save below.
        retype(QStringLiteral("colorField"), QStringLiteral("Mitternachtsblau"));
        QTest::mouseClick(child<QWidget>(QStringLiteral("topSaveButton")), Qt::LeftButton);
        QTRY_COMPARE(m_fixture->jobs->updates.size(), 1);
        const Job saved = m_fixture->jobs->updates.first().edited;
        for (const auto &[field, member] : texts) {
            const QString expected = field == u"colorField"_s ? u"Mitternachtsblau"_s : u"gespeichert: "_s + field;
            QCOMPARE(saved.*member, std::optional<QString>(expected));
        }
        QCOMPARE(saved.kvaFrom, std::optional<double>(80));
    }

    // The label goes to the print dialog; a printer that does not take it is reported on the page, a
    // closed dialog is not.
    void aJobLabelThePrinterRefusesIsReported_data()
    {
        // The shared helper adds the rows with the columns outcome, jobs and notice. The argument
        // is the notice expected for a refused label, written as the bar's title, a colon and its
        // message.
        addLabelPrintRows(QStringLiteral("Fehler: Fehler beim Erstellen der PDF (Der Drucker hat den Druckauftrag "
                                         "nicht angenommen)"));
    }
    void aJobLabelThePrinterRefusesIsReported()
    {
        QFETCH(TestPdfPrinter::Outcome, outcome);
        QFETCH(int, jobs);
        QFETCH(QString, notice);
        QTemporaryDir folder;
        // A few bytes in a file are enough, because the label goes to the fixture's own printer,
        // which plays the outcome of the row.
        QFile label(folder.filePath(QStringLiteral("etikett.pdf")));
        QVERIFY(label.open(QIODevice::WriteOnly));
        label.write("%PDF-1.4\n%%EOF\n");
        label.close();
        m_fixture->jobs->documentPath = label.fileName();
        m_fixture->printer->outcome = outcome;
        openScreen(m_fixture->storedJob(QStringLiteral("4711")));
        QVERIFY(settles(AddJobStatus::loaded));
        QTRY_VERIFY(shown(QStringLiteral("printLabelButton")));
        QTest::mouseClick(child<QWidget>(QStringLiteral("printLabelButton")), Qt::LeftButton);
        // Once the print dialog has been counted, the number of printed jobs is compared without a
        // further wait.
        QTRY_COMPARE(m_fixture->printer->dialogs, 1);
        QVERIFY(m_fixture->jobs->script.calls.contains(QStringLiteral("getJobLabelPdf 4711")));
        QCOMPARE(m_fixture->printer->printed.size(), jobs);
        // Collects the bars from the whole window, not just from the page, and joins title and
        // message in the form that the notice column uses.
        const auto notices = [this] {
            QStringList texts;
            for (FlushBar *bar : m_screen->window()->findChildren<FlushBar *>())
                texts << bar->title() + QStringLiteral(": ") + bar->message();
            return texts;
        };
        // That no notice comes cannot be waited for, so this branch waits for the page to be
        // loaded again and then looks once. The other branch can wait for its notice. Both print
        // the bars found when they fail.
        if (notice.isEmpty()) {
            QVERIFY(settles(AddJobStatus::loaded));
            QVERIFY2(notices().isEmpty(), qPrintable(notices().join(u'|')));
        } else {
            QTRY_VERIFY2(notices().contains(notice), qPrintable(notices().join(u'|')));
        }
    }

    // Saving a new job stops at the signature. Escape on the card means "without signature", so
    // the job is still created and nothing typed is lost.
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
        // Sent straight to the card, so the result does not depend on which widget has the focus.
        // sendEvent delivers at once and leaves the event with the caller, which is why it can
        // live on the stack.
        QApplication::sendEvent(child<QWidget>(QStringLiteral("signatureCard")), &escape);
        QVERIFY(settles(AddJobStatus::created));
        QCOMPARE(m_fixture->jobs->created.size(), 1);
        const Job created = m_fixture->jobs->created.first();
        QCOMPARE(created.serialNumber, QStringLiteral("SN-1"));
        QCOMPARE(created.kvaFrom, std::optional<double>(12.5));
        QCOMPARE(created.returnCard, std::optional<QString>());
        QCOMPARE(created.customer, std::optional<Customer>(m_fixture->customer));
        // After the save the same page goes on as the editor of the stored job, so its title
        // changes from the new job's to one with the number 1001.
        QTRY_COMPARE(child<CustomAppBar>(QStringLiteral("addJobAppBar"))->title(),
                     QStringLiteral("Auftrag 1001 bearbeiten"));
        QTRY_VERIFY(!shown(QStringLiteral("addJobWaitingOverlay")));
    }

    void signatureDrawnHereIsUploadedWithTheJob()
    {
        openScreen();
        QVERIFY(settles(AddJobStatus::loaded));
        fillNewJob();
        // The return value says whether a save was started: true for the first call, false for the
        // second, which comes before the event loop had a chance to run.
        QVERIFY(m_screen->saveJob());
        // Pressed again while the first save waits: ignored.
        QVERIFY(!m_screen->saveJob());
        QVERIFY(settles(AddJobStatus::awaitingSignature));
        // Exactly one request shows that the second call left no trace, in addition to its false
        // result.
        QCOMPARE(m_fixture->signatures->createdRequests.size(), 1);
        QTRY_VERIFY(child<QWidget>(QStringLiteral("signHereButton"))->isVisible());
        QTest::mouseClick(child<QWidget>(QStringLiteral("signHereButton")), Qt::LeftButton);
        QVERIFY(settles(AddJobStatus::created));
        QCOMPARE(m_signedHere.size(), 1);
        QVERIFY(m_fixture->signatures->script.calls.contains(QStringLiteral("uploadSignatureImage 9")));
        // The created job names the picture, which ties it to the upload recorded above.
        QCOMPARE(m_fixture->jobs->created.first().signatureCreated, QStringLiteral("signature-upload.png"));
    }

    // A choice left empty keeps the job from being sent; its field says so in a sentence that agrees with
    // the field's noun.
    void invalidFormIsNotSent_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("message");
        QTest::newRow("no status") << QStringLiteral("statusField")
                                   << QStringLiteral("Es muss ein Status ausgewählt werden");
        QTest::newRow("no handling") << QStringLiteral("processField")
                                     << QStringLiteral("Es muss eine Auftragsabwicklung ausgewählt werden");
    }
    void invalidFormIsNotSent()
    {
        QFETCH(QString, field);
        QFETCH(QString, message);
        openScreen();
        QVERIFY(settles(AddJobStatus::loaded));
        // Everything required is filled in first and then one choice is taken away, so the message
        // can only be about that field.
        fillNewJob();
        // In ChangeData a member that is not set means "leave as it is". Emptying a field
        // therefore needs the explicit value cleared.
        if (field == QStringLiteral("statusField"))
            bloc().add(ChangeData{.status = cleared});
        else
            bloc().add(ChangeData{.process = cleared});
        QTest::mouseClick(child<QWidget>(QStringLiteral("saveJobButton")), Qt::LeftButton);
        QTRY_COMPARE(child<CustomTextField>(field)->errorText(), message);
        // Saving stopped at the check of the form: not even the signature, the step before
        // sending, was requested.
        QVERIFY(m_fixture->signatures->createdRequests.isEmpty());
    }

    void unreadableReleaseLimitStaysAsTypedAndFails()
    {
        openScreen();
        QVERIFY(settles(AddJobStatus::loaded));
        auto *release = child<CustomTextField>(QStringLiteral("kvaFromField"));
        type(QStringLiteral("kvaFromField"), QStringLiteral("12,5"));
        // Moving the focus to another field ends the input, and the field then rewrites 12,5 as
        // 12,50.
        child<CustomTextField>(QStringLiteral("errorNotesField"))->focusInput();
        QTRY_COMPARE(release->text(), QStringLiteral("12,50"));
        // Two commas cannot be read as a number. The text is compared again after validate,
        // because validating must not tidy up or empty what the user still has to correct.
        release->setText(QStringLiteral("1,2,3"));
        QCOMPARE(release->validate(),
                 std::optional<QString>(QStringLiteral("Bitte eine gültige Dezimalzahl eingeben")));
        QCOMPARE(release->text(), QStringLiteral("1,2,3"));
    }

    // The price in the test is 50. A limit of 50 still covers it, so equality is green; 49,99 is
    // just too low and gives red. Without a limit nothing is released, which is red as well.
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
        // The device carries the price and the fault list names the fault. The cell needs both,
        // matched by the fault, before it can show 50,00 €.
        device.errorPrices = {price};
        m_fixture->devices->devices.insert(QStringLiteral("d1"), device);
        bloc().add(ChangeData{.device = device});
        bloc().add(AddErrorToList{addJobError(QStringLiteral("Display"))});
        // The row without a limit types nothing, so the field stays untouched instead of receiving
        // an empty input.
        if (!limit.isEmpty())
            type(QStringLiteral("kvaFromField"), limit);
        auto *cell = child<QLabel>(QStringLiteral("priceCell"));
        // Waits for the text before reading the colour, because the device and the fault arrive as
        // separate events and the cell may show an earlier state until then.
        QTRY_COMPARE(cell->text(), QStringLiteral("50,00 €"));
        QCOMPARE(cell->property("priceColor").toString(), colour);

        // A business customer pays the B2B price.
        Customer business = m_fixture->customer;
        // A B2B code is what turns the customer into a business customer here; the price then
        // falls from 50 to 40 with the device unchanged.
        business.b2bCode = QStringLiteral("B2B-1");
        bloc().add(ChangeData{.customer = business});
        QTRY_COMPARE(cell->text(), QStringLiteral("40,00 €"));
    }

    // A picker that ends as it began changed nothing: typed and erased again, leaving the page asks
    // nothing; a text left in it is unsaved, also while it still has the focus.
    void aPickerThatEndsAsItBeganIsNoChange_data()
    {
        QTest::addColumn<bool>("erase");
        QTest::addColumn<bool>("leave");
        QTest::newRow("typed and erased, left") << true << true;
        QTest::newRow("typed, left") << false << true;
        QTest::newRow("typed, still in the field") << false << false;
    }
    void aPickerThatEndsAsItBeganIsNoChange()
    {
        QFETCH(bool, erase);
        QFETCH(bool, leave);
        openScreen();
        QVERIFY(settles(AddJobStatus::loaded));
        // Loading also writes into the fields. The loop is drained first, so that the check for no
        // changes describes the finished form and late arrivals do not count as the user's edits.
        runUntilIdle();
        QVERIFY(!m_screen->hasUnsavedChanges());
        auto *condition = child<CustomTextField>(QStringLiteral("conditionField"));
        type(QStringLiteral("conditionField"), QStringLiteral("zzq"));
        if (erase) {
            // Three presses for the three letters of "zzq", which brings the field back to its
            // starting text.
            for (int i = 0; i < 3; ++i)
                QTest::keyClick(condition->inputWidget(), Qt::Key_Backspace);
        }
        if (leave) {
            QTest::keyClick(condition->inputWidget(), Qt::Key_Tab);
            // Leaving the field can start a lookup of the text. The answer is read after that
            // choice has ended and the focus has gone.
            QTRY_VERIFY(!condition->choosing() && !condition->inputHasFocus());
            runUntilIdle();
        }
        // An erased text means no change, a text that remains means an unsaved one, whether or not
        // the field was left. The rows therefore expect false, true and true.
        QCOMPARE(m_screen->hasUnsavedChanges(), !erase);
    }

    // A job opened from the list gets its faults before its device: the fault's chip shows its price
    // once the device with its prices came, and the B2B price for a business customer.
    void aFaultChipShowsItsPriceOnceTheDeviceCame()
    {
        openScreen();
        QVERIFY(settles(AddJobStatus::loaded));
        bloc().add(AddErrorToList{addJobError(QStringLiteral("Display"))});
        auto *faults = child<CustomTextField>(QStringLiteral("errorsField"));
        // Returns a marker such as "<0 chips>" unless there is exactly one chip. An empty result
        // thus means a chip without a price and cannot be mistaken for a chip that is not there
        // yet.
        const auto chipPrice = [faults]() -> QString {
            const QList<QWidget *> chips = faults->findChildren<QWidget *>(QStringLiteral("chip"));
            if (chips.size() != 1)
                return QStringLiteral("<%1 chips>").arg(chips.size());
            auto *box = chips.first()->findChild<HoverPriceBox *>();
            return box ? box->displayedText() : QString();
        };
        QTRY_COMPARE(chipPrice(), QString());
        Device device = addJobDevice(QStringLiteral("d1"), QStringLiteral("Handy"));
        ErrorPrice price;
        price.error = addJobError(QStringLiteral("Display"));
        price.priceB2c = 149;
        price.priceB2b = 120;
        device.errorPrices = {price};
        m_fixture->devices->devices.insert(QStringLiteral("d1"), device);
        // The device comes after the fault on purpose: the chip already exists and has to take up
        // its price afterwards.
        bloc().add(ChangeData{.device = device});
        QTRY_COMPARE(chipPrice(), QStringLiteral("149,00 €"));
        Customer business = m_fixture->customer;
        business.b2bCode = QStringLiteral("B2B-1");
        bloc().add(ChangeData{.customer = business});
        QTRY_COMPARE(chipPrice(), QStringLiteral("120,00 €"));
    }

    void leavingTheChecklistHandsItToTheEditorAndSavesASavedJob()
    {
        // The shop supplies no checklist items, so the entry sent below is the one the checklist
        // page works with.
        m_fixture->shop.checklistItems = {};
        openScreen(m_fixture->storedJob(QStringLiteral("4711")));
        QTRY_COMPARE(bloc().state().status, AddJobStatus::loaded);
        // Both numbers start at 0, so the 2 found in "before" later comes from the button pressed
        // on the checklist page.
        JobChecklist entry{QStringLiteral("jc-1"), QStringLiteral("Display heil"), QString(), 0, 0};
        bloc().add(EditChecklist{{entry}});
        bloc().add(ChangeData{.process = m_fixture->processes->mainProcess});
        PageStack stack;
        // The page moves into the stack and m_screen is null from here on. The helpers child,
        // shown and bloc would use that null pointer, so the rest of the test goes through the
        // stack's root.
        stack.setRoot(m_screen.release());
        stack.show();
        AddJobScreen *screen = qobject_cast<AddJobScreen *>(stack.root());
        QTest::mouseClick(screen->findChild<QWidget *>(QStringLiteral("checklistButton")), Qt::LeftButton);
        QCOMPARE(stack.pushedPages().size(), 1);
        auto *page = qobject_cast<Checklist *>(stack.top());
        QVERIFY(page);
        // The buttons count from 0: the one at index 2 sets the entry's mark to 2.
        QTest::mouseClick(page->findChildren<QToolButton *>(QStringLiteral("intakeMarkButton"))[2], Qt::LeftButton);
        Q_EMIT page->findChild<CustomAppBar *>(QStringLiteral("checklistAppBar"))->backRequested();
        QTRY_VERIFY(stack.pushedPages().isEmpty());
        QCOMPARE(screen->bloc()->state().checklistItems.first().before, 2);
        // The saved job is saved again with the checklist.
        QTRY_COMPARE(m_fixture->jobs->updates.size(), 1);
        QCOMPARE(m_fixture->jobs->updates.first().edited.jobChecklist->first().before, 2);
        stack.setRoot(new QWidget());
    }

    // No first name, serial number or release limit is entered in this test, and the save is
    // accepted as soon as the last name is there.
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
        // The refusal has to come with the message on the last name. Device and fault are already
        // in place, so they cannot be the reason.
        QVERIFY(!m_screen->saveJob());
        QCOMPARE(child<CustomTextField>(QStringLiteral("quickLastNameField"))->errorText(),
                 QStringLiteral("Nachname kann nicht leer sein"));
        type(QStringLiteral("quickLastNameField"), QStringLiteral("Kaya"));
        QVERIFY(m_screen->saveJob());
        QVERIFY(settles(AddJobStatus::awaitingSignature));
        // There is no stored customer in this mode; the request for the signature carries a
        // customer made from the typed name.
        QCOMPARE(m_fixture->signatures->createdRequests.first().customer->lastName, QStringLiteral("Kaya"));
    }

    void newEstimateOfASavedJobIsSavedWithTheJob()
    {
        AddJobBloc &holder = openSavedJob();
        // The estimates have a holder of their own inside the editor's bloc. Asking it to load
        // with true is what opens the estimate dialog here, without a click on the page.
        holder.estimates().add(LoadKvaInfos{true});
        auto *dialog = wholeprogram::awaitDialogBody<KVADialog>(3000);
        QVERIFY(dialog);
        dialog->findChild<CustomTextField *>(QStringLiteral("kvaPriceField"))->setText(QStringLiteral("120"));
        QTest::mouseClick(dialog->findChild<QWidget *>(QStringLiteral("saveKvaButton")), Qt::LeftButton);
        // Saving the estimate leads to a second dialog that asks about the job's status. The test
        // has to answer it, since the page saves after that answer.
        auto *question = wholeprogram::awaitDialogBody<KVAStatusDialog>(3000);
        QVERIFY(question);
        QTest::mouseClick(question->findChild<QWidget *>(QStringLiteral("keepStatusButton")), Qt::LeftButton);
        // The dialog's "true" makes the page save: the estimate goes with the job, the status stays.
        QTRY_COMPARE(m_fixture->jobs->updates.size(), 1);
        const Job saved = m_fixture->jobs->updates.first().edited;
        QCOMPARE(saved.kvas.size(), 1);
        QCOMPARE(saved.kvas.first().kvaPrice, 120.0);
        QCOMPARE(saved.status->statusIndex, 4);
    }

    // An estimate with options needs a choice before the job can enter the accepted status. The
    // choice is kept in selectedRequiredPositions while the dialog is open, and cancelling has to
    // clear it, or the next attempt would start from a stale selection.
    void declinedOptionChoiceResetsItAndDoesNotSave()
    {
        m_fixture->shop.advancedKva = true;
        KvaData asked;
        asked.kvaId = QStringLiteral("k1");
        asked.status = m_fixture->statuses->statuses.at(1);
        // The required positions are a list of groups, each with its options. Here there is one
        // group with one option, not yet selected.
        asked.requiredPositions = {
            {KvaPosition(QStringLiteral("p1"), 0, QStringLiteral("Akku"), 40, std::nullopt, false)}};
        AddJobBloc &holder = openSavedJob({Kva(asked)});
        holder.add(ChangeData{.status = m_fixture->statuses->statuses.at(3)});
        // saveJob decides by the status in the state, so the test waits until the change has
        // arrived there before it saves.
        QTRY_COMPARE(holder.state().statusElement->type, StatusType::kvaAccepted);
        // True means that the save has started. It is not finished: it waits for the dialog, and
        // nothing is sent before the answer.
        QVERIFY(m_screen->saveJob());
        auto *choice = wholeprogram::awaitDialogBody<KvaSelectOptionDialog>(3000);
        QVERIFY(choice);
        QVERIFY(holder.state().selectedRequiredPositions.has_value());
        QTest::mouseClick(choice->findChild<QWidget *>(QStringLiteral("cancelOptionsButton")), Qt::LeftButton);
        QTRY_VERIFY(!holder.state().selectedRequiredPositions.has_value());
        QVERIFY(m_fixture->jobs->updates.isEmpty());
    }

    void chosenOptionsSaveTheJobIntoTheAcceptedStatus()
    {
        m_fixture->shop.advancedKva = true;
        KvaData asked;
        asked.kvaId = QStringLiteral("k1");
        asked.status = m_fixture->statuses->statuses.at(1);
        asked.requiredPositions = {
            {KvaPosition(QStringLiteral("p1"), 0, QStringLiteral("Akku"), 40, std::nullopt, false)}};
        AddJobBloc &holder = openSavedJob({Kva(asked)});
        holder.add(ChangeData{.status = m_fixture->statuses->statuses.at(3)});
        QTRY_COMPARE(holder.state().statusElement->type, StatusType::kvaAccepted);
        QVERIFY(m_screen->saveJob());
        auto *choice = wholeprogram::awaitDialogBody<KvaSelectOptionDialog>(3000);
        QVERIFY(choice);
        // Selects option 0 of group 0 through the holder and not by a click; saving the dialog
        // then takes the selection from the state.
        holder.estimates().add(ToggleKvaOptionSelection{0, 0, true});
        QTest::mouseClick(choice->findChild<QWidget *>(QStringLiteral("saveOptionsButton")), Qt::LeftButton);
        QTRY_COMPARE(m_fixture->jobs->updates.size(), 1);
        const Job saved = m_fixture->jobs->updates.first().edited;
        QVERIFY(saved.kvas.first().requiredPositions.first().first().selected);
        // The estimate takes over the accepted status along with the job, and its option is stored
        // as selected.
        QCOMPARE(saved.kvas.first().status.type, StatusType::kvaAccepted);
    }

    void jobChangedElsewhereReloadsOnlyAfterAsking_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("reloaded");
        QTest::newRow("reload") << int(QDialog::Accepted) << true;
        QTest::newRow("keep editing") << int(QDialog::Rejected) << false;
    }

    void jobChangedElsewhereReloadsOnlyAfterAsking()
    {
        QFETCH(int, answer);
        QFETCH(bool, reloaded);
        // The answer has to be queued before the change is published, because the dialog service
        // takes it as soon as the question comes up.
        m_dialogs->dialogResults.enqueue(answer);
        AddJobBloc &holder = openSavedJob();
        // Something unsaved stands in the form, which a reload without asking would throw away.
        type(QStringLiteral("notesField"), QStringLiteral("noch offen"));
        // Opening may already have fetched the job. Emptying the record makes the check below
        // count only what happens after the change.
        m_fixture->jobs->script.calls.clear();
        m_fixture->jobs->publish(m_fixture->jobs->jobs.value(QStringLiteral("4711")));
        QTRY_COMPARE(m_dialogs->shownDialogs, QList<QString>{QStringLiteral("reloadJobDialog")});
        // Gives a reload time to happen in both rows, so that its absence after "keep editing"
        // means something.
        runUntilIdle();
        QCOMPARE(m_fixture->jobs->script.calls.contains(QStringLiteral("getJobByNumber 4711")), reloaded);
        // A reload takes up the foreign change and clears the mark. Keeping on editing leaves it
        // set, since the form still differs from the stored job.
        if (reloaded)
            QTRY_VERIFY(!holder.state().remoteChange);
        else
            QVERIFY(holder.state().remoteChange);
    }

    // A new job starts at the customer, at the device when a customer came along, at the first name in
    // quick intake; a stored job puts the focus nowhere. The input's list is asked for once.
    void aNewJobFocusesItsFirstInputOnceItIsPrepared_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("withCustomer");
        QTest::addColumn<bool>("quickMode");
        QTest::addColumn<QString>("focused");
        QTest::newRow("new job") << false << false << false << QStringLiteral("customerField");
        QTest::newRow("new job for a customer") << false << true << false << QStringLiteral("deviceField");
        QTest::newRow("quick intake") << false << false << true << QStringLiteral("quickFirstNameField");
        QTest::newRow("stored job") << true << true << false << QString();
    }
    void aNewJobFocusesItsFirstInputOnceItIsPrepared()
    {
        QFETCH(bool, stored);
        QFETCH(bool, withCustomer);
        QFETCH(bool, quickMode);
        QFETCH(QString, focused);
        m_fixture->devices->devices.insert(QStringLiteral("d1"),
                                           addJobDevice(QStringLiteral("d1"), QStringLiteral("Handy")));
        openScreen(stored ? std::optional(m_fixture->storedJob(QStringLiteral("4711"))) : std::nullopt, quickMode,
                   withCustomer);
        // A widget reports the keyboard focus only while its window is the active one, so the
        // window is activated before the focus is examined.
        QApplication::setActiveWindow(m_screen.get());
        QVERIFY(QTest::qWaitFor([&] { return bloc().state().status == AddJobStatus::loaded; }));
        runUntilIdle();
        // Gives the object name of the field with the focus, or an empty text when none has it,
        // which is the expected result for a stored job.
        const auto inFocus = [&]() -> QString {
            for (CustomTextField *field : m_screen->findChildren<CustomTextField *>()) {
                if (field->inputHasFocus())
                    return field->objectName();
            }
            return QString();
        };
        QTRY_COMPARE(inFocus(), focused);
        // Drained once more, so that a second, superfluous request for the list would already be
        // in the record when it is counted.
        runUntilIdle();
        // count compares whole entries. The entry ends in a blank with nothing after it, so only
        // requests without a search text are counted: one for the focused field, none for the
        // other.
        QCOMPARE(m_fixture->customers->script.calls.count(QStringLiteral("queryCustomers ")),
                 focused == QStringLiteral("customerField") ? 1 : 0);
        QCOMPARE(m_fixture->devices->script.calls.count(QStringLiteral("queryDevices ")),
                 focused == QStringLiteral("deviceField") ? 1 : 0);
    }

    void typedDeviceAndCustomerAreNeverLost()
    {
        // Two devices are offered, so taking the right one is a real choice and not the result of
        // there being a single answer.
        m_fixture->devices->devices.insert(QStringLiteral("d1"),
                                           addJobDevice(QStringLiteral("d1"), QStringLiteral("Handy")));
        m_fixture->devices->devices.insert(QStringLiteral("d2"),
                                           addJobDevice(QStringLiteral("d2"), QStringLiteral("Tablet")));
        openScreen();
        QVERIFY(settles(AddJobStatus::loaded));

        // Enter takes the device that reads as typed, the second of the answer, not the "none" row.
        const QString tablet = addJobDevice(QStringLiteral("d2"), QStringLiteral("Tablet")).toString();
        auto *device = child<CustomTextField>(QStringLiteral("deviceField"));
        retype(QStringLiteral("deviceField"), tablet);
        QTest::keyClick(device->inputWidget(), Qt::Key_Return);
        QTRY_VERIFY(bloc().state().device && bloc().state().device->deviceId == QStringLiteral("d2"));
        QCOMPARE(device->text(), tablet);

        // A customer that is not found stays as typed when the field is left, with the offer to create it.
        auto *customer = child<CustomTextField>(QStringLiteral("customerField"));
        // The page opened with a customer. Typing over the name lets go of that customer, so the
        // state below must hold none, although the field still shows a text.
        retype(QStringLiteral("customerField"), QStringLiteral("Schmidt"));
        // Waits for the list first, so that the field is left after the search has answered and
        // found nobody.
        QTRY_VERIFY(customer->findChild<QWidget *>(QStringLiteral("suggestionList"))->isVisible());
        QTest::keyClick(customer->inputWidget(), Qt::Key_Tab);
        QTRY_VERIFY(!customer->inputWidget()->hasFocus());
        QCOMPARE(customer->text(), QStringLiteral("Schmidt"));
        QVERIFY(!bloc().state().customer);
        QTRY_VERIFY(customer->findChild<QWidget *>(QStringLiteral("createOfferButton"))->isVisible());
    }

    // The shop's statuses are the field's options: leaving takes the one that reads as typed, and a text
    // that names none leaves the field empty and the job without a status.
    void statusFieldTakesOnlyTheShopsStatuses_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("status");
        // Three ways to match a name: "xyz" matches nothing and empties the field, "abgeholt"
        // differs only in case, and "repara" is a part of "In Reparatur" in other case.
        QTest::newRow("unknown text holds no status") << QStringLiteral("xyz") << QString();
        QTest::newRow("a status's name in other case") << QStringLiteral("abgeholt") << QStringLiteral("Abgeholt");
        QTest::newRow("part of a status's name") << QStringLiteral("repara") << QStringLiteral("In Reparatur");
    }
    void statusFieldTakesOnlyTheShopsStatuses()
    {
        QFETCH(QString, typed);
        QFETCH(QString, status);
        openSavedJob();
        auto *field = child<CustomTextField>(QStringLiteral("statusField"));
        QCOMPARE(field->text(), QStringLiteral("In Reparatur"));
        retype(QStringLiteral("statusField"), typed);
        // Left before the search answered: the typed name is looked up all the same.
        QTest::keyClick(field->inputWidget(), Qt::Key_Tab);
        // The lookup may go on after the focus has left. The texts are compared when the field is
        // no longer choosing and the loop has settled.
        QTRY_VERIFY(!field->choosing());
        runUntilIdle();
        QCOMPARE(field->text(), status);
        // The field and the state have to agree: a name in the field without a status behind it
        // would be lost on saving.
        QCOMPARE(bloc().state().statusElement ? bloc().state().statusElement->name : QString(), status);
        // No text may be left over that belongs to no status, in the row with the unknown text as
        // well.
        QVERIFY(!field->unchosen());
    }

    // Typing over a chosen storage place lets go of it, and the letters typed stay; a place the form
    // lets go of on its own leaves the field empty.
    void typingOverAChosenStoragePlaceKeepsEveryLetter()
    {
        openScreen();
        QVERIFY(settles(AddJobStatus::loaded));
        StoragePlace place;
        place.storageIndex = 1;
        place.name = QStringLiteral("A1");
        bloc().add(ChangeData{.storagePlace = place});
        auto *field = child<CustomTextField>(QStringLiteral("storageField"));
        QTRY_COMPARE(field->text(), QStringLiteral("A1"));

        // Two letters matter here. The "D" already lets go of the place A1, and the state change
        // that follows must not empty the field under the typing user before or after the "x".
        retype(QStringLiteral("storageField"), QStringLiteral("Dx"));
        QTRY_VERIFY(!bloc().state().storagePlace);
        runUntilIdle();
        QCOMPARE(field->text(), QStringLiteral("Dx"));

        bloc().add(ChangeData{.storagePlace = place});
        QTRY_COMPARE(field->text(), QStringLiteral("A1"));
        // The same change of the state, this time without typing. Now the field has to follow and
        // become empty, which is the difference this test guards.
        bloc().add(ChangeData{.storagePlace = cleared});
        QTRY_COMPARE(field->text(), QString());
    }

    void leavingWithUnsavedChangesAsksFirst()
    {
        openSavedJob();
        QSignalSpy closed(m_screen.get(), &AddJobScreen::closeRequested);
        auto *back = child<CustomAppBar>(QStringLiteral("addJobAppBar"))
                         ->findChild<QAbstractButton *>(QStringLiteral("backButton"));
        QVERIFY(back);
        // Nothing was changed, so the page asks to be closed at once. The signal is only counted
        // and nobody acts on it, so the page stays and the test can go on using it.
        QTest::mouseClick(back, Qt::LeftButton);
        QCOMPARE(closed.count(), 1);

        // Looks the dialog up anew on each call, since it opens and goes away during the test. The
        // cast gives both returns the type QWidget *, which the lambda's deduced return type
        // requires.
        const auto question = [] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (top->isVisible() && top->objectName() == QStringLiteral("discardChangesDialog"))
                    return top;
            }
            return static_cast<QWidget *>(nullptr);
        };
        // The text names no chosen device. It is still the user's input, so leaving has to ask.
        retype(QStringLiteral("deviceField"), QStringLiteral("Pixel"));
        QTest::mouseClick(back, Qt::LeftButton);
        QTRY_VERIFY(question());
        QTest::mouseClick(question()->findChild<QAbstractButton *>(QStringLiteral("keepEditingButton")),
                          Qt::LeftButton);
        QTRY_VERIFY(!question());
        // The count is still 1: keeping on editing closes nothing and leaves the text where it
        // was. Discarding below raises it to 2.
        QCOMPARE(closed.count(), 1);
        QCOMPARE(child<CustomTextField>(QStringLiteral("deviceField"))->text(), QStringLiteral("Pixel"));

        QTest::mouseClick(back, Qt::LeftButton);
        QTRY_VERIFY(question());
        QTest::mouseClick(question()->findChild<QAbstractButton *>(QStringLiteral("discardChangesButton")),
                          Qt::LeftButton);
        QTRY_COMPARE(closed.count(), 2);
    }

    void savingScrollsToTheFirstInvalidInput()
    {
        AddJobBloc &holder = openSavedJob();
        Q_UNUSED(holder)
        auto *scroll = child<QScrollArea>(QStringLiteral("addJobScrollArea"));
        auto *serial = child<CustomTextField>(QStringLiteral("serialField"));
        // An empty serial number makes the form invalid at a field further up than the save
        // button.
        serial->setText(QString());
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        // Makes sure that the field is out of sight before saving; otherwise its being visible
        // afterwards would prove nothing. mapTo gives its place in the viewport's coordinates, so
        // the two rectangles can be compared.
        QTRY_VERIFY(!scroll->viewport()->rect().intersects(
            QRect(serial->mapTo(scroll->viewport(), QPoint(0, 0)), serial->size())));
        QTest::mouseClick(child<QWidget>(QStringLiteral("saveJobButton")), Qt::LeftButton);
        // The field gets the focus as well as being scrolled into view, so the user can type the
        // missing value at once.
        QTRY_VERIFY(serial->inputWidget()->hasFocus());
        QTRY_VERIFY(scroll->viewport()->rect().intersects(
            QRect(serial->mapTo(scroll->viewport(), QPoint(0, 0)), serial->size())));
        QVERIFY(!serial->errorText().isEmpty());
    }

    void customerBadgesAndUpcomingAppointments()
    {
        CalendarEventData past;
        // One appointment ended yesterday and the other is three days ahead. Both are given to the
        // job, and a single card is expected, for the coming one.
        past.calendarEventId = QStringLiteral("e1");
        past.startTime = QDateTime::currentDateTime().addDays(-1);
        past.endTime = past.startTime.addSecs(3600);
        CalendarEventData coming = past;
        coming.calendarEventId = QStringLiteral("e2");
        // 09:05 has a leading zero in hour and minute, so the card's text also shows that times
        // are padded to two digits.
        coming.startTime = QDateTime(QDate::currentDate().addDays(3), QTime(9, 5));
        coming.endTime = QDateTime(QDate::currentDate().addDays(3), QTime(10, 30));
        AddJobBloc &holder = openSavedJob({}, [&](Job &job) {
            job.calendarEvents = {CalendarEvent(past), CalendarEvent(coming)};
        });
        QTRY_VERIFY(shown(QStringLiteral("appointmentCards")));
        const QList<CustomDataCell *> cards =
            m_screen->findChildren<CustomDataCell *>(QStringLiteral("appointmentCard"));
        QCOMPARE(cards.size(), 1);
        // The part before the times depends on today's date, so only the end of the text is
        // compared.
        QVERIFY(
            cards.first()->findChildren<QLabel *>().last()->text().endsWith(QStringLiteral(" von 09:05 bis 10:30")));
        QVERIFY(!shown(QStringLiteral("parentCountBadge")));
        QVERIFY(!shown(QStringLiteral("customerNoticeBadge")));

        Customer customer = m_fixture->customer;
        // Two empty records are enough, because the badge shows the number of parents: "2
        // Übergeordnete" in its tooltip.
        customer.parentCustomers = {Customer(), Customer()};
        customer.notice = QStringLiteral("zahlt nur bar");
        holder.add(ChangeData{.customer = customer});
        QTRY_VERIFY(shown(QStringLiteral("parentCountBadge")));
        QCOMPARE(child<QLabel>(QStringLiteral("parentCountBadge"))->toolTip(),
                 QStringLiteral("2 Übergeordnete\nKunden"));
        QVERIFY(shown(QStringLiteral("customerNoticeBadge")));
        QCOMPARE(child<QLabel>(QStringLiteral("customerNoticeBadge"))->toolTip(), QStringLiteral("zahlt nur bar"));

        QSignalSpy closing(m_screen.get(), &AddJobScreen::closeRequested);
        // Emitted directly in place of a click on the card. The page's own signal follows within
        // the same call, so the count needs no wait.
        Q_EMIT cards.first()->tapped();
        QCOMPARE(closing.size(), 1);
    }

    void priceCellAndUsedPartsOpenTheJobToolsAndSaveAfterwards()
    {
        int sumDialogs = 0;
        // These functions refer to local variables of this test and must not be called after it
        // returns; cleanup puts the saved entry points back. The dialog hands its result over by
        // sending the sum to the editor it was given.
        entryPoints().showJobSumDialog = [&](QWidget *, JobEditorDialogRequest request) -> QCoro::Task<void> {
            ++sumDialogs;
            request.editor->add(ChangeData{.jobSum = 75.0});
            co_return;
        };
        // One answer for each opening, taken in order: first closed without booking, then booked.
        // A third opening would find the list empty, so the test has to open the dialog exactly
        // twice.
        QList<bool> partAnswers{false, true};
        entryPoints().showPartDialog = [&](QWidget *, JobEditorDialogRequest) -> QCoro::Task<bool> {
            co_return partAnswers.takeFirst();
        };
        openSavedJob();
        QTest::mouseClick(child<QWidget>(QStringLiteral("priceCell")), Qt::LeftButton);
        // The page saves by itself once the sum dialog is done; the test presses no save button.
        QTRY_COMPARE(m_fixture->jobs->updates.size(), 1);
        QCOMPARE(sumDialogs, 1);
        QCOMPARE(m_fixture->jobs->updates.first().edited.jobSum, std::optional<double>(75.0));
        QTRY_COMPARE(child<QLabel>(QStringLiteral("priceCell"))->text(), QStringLiteral("75,00 €"));

        // A used-parts dialog closed without booking saves nothing.
        QTRY_COMPARE(bloc().state().status, AddJobStatus::loaded);
        QTest::mouseClick(child<QWidget>(QStringLiteral("usedPartsButton")), Qt::LeftButton);
        // Lets the first dialog's answer take effect, so that the unchanged count really shows
        // that no save followed.
        runUntilIdle();
        QCOMPARE(m_fixture->jobs->updates.size(), 1);
        QTest::mouseClick(child<QWidget>(QStringLiteral("usedPartsButton")), Qt::LeftButton);
        QTRY_COMPARE(m_fixture->jobs->updates.size(), 2);
    }

    void historyEntriesAreSharedHistoryRows()
    {
        JobHistory entry = JobHistory::empty();
        entry.jobHistoryId = QStringLiteral("h1");
        entry.message = QStringLiteral("Display bestellt");
        // The function runs inside openSavedJob, before the job is stored, so it may refer to the
        // local entry.
        openSavedJob({}, [&](Job &job) { job.history = {entry}; });
        QTRY_COMPARE(m_screen->findChildren<HistoryRow *>().size(), 1);
        auto *message =
            m_screen->findChild<HistoryRow *>()->findChild<CustomTextField *>(QStringLiteral("messageField"));
        QCOMPARE(message->text(), QStringLiteral("Display bestellt"));
        // A text being typed when the job is saved goes with it.
        message->focusInput();
        // Getting the focus may leave the cursor anywhere or select the text. Ctrl+End puts it
        // behind the last character, so the addition is appended and replaces nothing.
        QTest::keyClick(message->inputWidget(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(message->inputWidget(), QStringLiteral(", kommt Montag"));
        // The field still has the focus. Saving has to collect its text itself and cannot count on
        // the field being left first.
        QVERIFY(m_screen->saveJob());
        QTRY_COMPARE(m_fixture->jobs->updates.size(), 1);
        QCOMPARE(m_fixture->jobs->updates.first().edited.history.first().message,
                 QStringLiteral("Display bestellt, kommt Montag"));
    }

    // A picture chosen for a history entry shows on its row at once, marked as not stored yet.
    void aPictureAddedToAnEntryShowsOnItsRow()
    {
        JobHistory entry = JobHistory::empty();
        entry.jobHistoryId = QStringLiteral("h1");
        entry.message = QStringLiteral("Display bestellt");
        openSavedJob({}, [&](Job &job) { job.history = {entry}; });
        QTRY_COMPARE(m_screen->findChildren<HistoryRow *>().size(), 1);
        // The entry starts without pictures, so the button that appears later is due to the one
        // added here.
        QVERIFY(!m_screen->findChild<QWidget *>(QStringLiteral("showImagesButton")));
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("display.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A real picture of 20 by 20 pixels is written, so that it can be loaded and shown like a
        // user's file.
        file.write(solidPng(Qt::blue, {20, 20}));
        file.close();
        // Answers the next file dialog with this one path; it has to be queued before the button
        // that opens the dialog is pressed.
        m_dialogs->openFilesAnswers.enqueue({path});

        QTest::mouseClick(
            m_screen->findChild<HistoryRow *>()->findChild<QWidget *>(QStringLiteral("uploadImagesButton")),
            Qt::LeftButton);
        QDialog *dialog = nullptr;
        // The dialog opens some time after the click, so each attempt searches again and keeps the
        // result. The extra parentheses mark the assignment as intended.
        QTRY_VERIFY((dialog = wholeprogram::openDialogWith(QStringLiteral("imageDialogBody"))));
        QTest::mouseClick(dialog->findChild<QWidget *>(QStringLiteral("pickFilesButton")), Qt::LeftButton);
        // The picked file has to be in the dialog's collection before it is confirmed, or the
        // entry would receive nothing.
        QTRY_COMPARE(dialog->findChild<ImageDialogBody *>()->collected().size(), 1);
        QTest::mouseClick(dialog->findChild<QWidget *>(QStringLiteral("addImagesButton")), Qt::LeftButton);

        QWidget *show = nullptr;
        // Searches from the page downwards on each attempt, because the row may be rebuilt when
        // its entry changes and an older pointer would then be invalid.
        QTRY_VERIFY(
            (show = m_screen->findChild<HistoryRow *>()->findChild<QWidget *>(QStringLiteral("showImagesButton"))) &&
            show->isVisible());
        QVERIFY2(show->toolTip().contains(QStringLiteral("ungesicherte Änderungen")), qPrintable(show->toolTip()));
        QCOMPARE(bloc().state().jobHistory.first().images.size(), 1);
    }

    void outsideEstimateIsOfferedOnOpeningAndItsAnswerSaved_data()
    {
        QTest::addColumn<QString>("button");
        // Three answers need three values: true and false are stored with the estimate, and an
        // empty optional stands for no decision yet.
        QTest::addColumn<std::optional<bool>>("accepted");
        QTest::newRow("accept") << QStringLiteral("acceptExternalKvaButton") << std::optional<bool>(true);
        QTest::newRow("decline") << QStringLiteral("declineExternalKvaButton") << std::optional<bool>(false);
        QTest::newRow("later") << QStringLiteral("decideLaterButton") << std::optional<bool>();
    }

    void outsideEstimateIsOfferedOnOpeningAndItsAnswerSaved()
    {
        QFETCH(QString, button);
        QFETCH(std::optional<bool>, accepted);
        ExternalKVA outside;
        outside.externalKvaId = QStringLiteral("x1");
        outside.kvaPrice = 180;
        outside.email = QStringLiteral("service@werkstatt.de");
        // No click on the page is needed: a job that holds an outside estimate without an answer
        // brings up the offer when it opens.
        openSavedJob({}, [&](Job &job) { job.externalKvas = {outside}; });
        auto *offer = wholeprogram::awaitDialogBody<ExternalKVADialog>(3000);
        QVERIFY(offer);
        QTest::mouseClick(offer->findChild<QWidget *>(button), Qt::LeftButton);
        // Deciding later must not save the job. The loop is drained first, so that an unwanted
        // save would have been recorded.
        if (!accepted) {
            runUntilIdle();
            QVERIFY(m_fixture->jobs->updates.isEmpty());
            return;
        }
        QTRY_COMPARE(m_fixture->jobs->updates.size(), 1);
        QCOMPARE(m_fixture->jobs->updates.first().edited.externalKvas.first().accepted, accepted);
    }

    void focusedInputIsScrolledIntoTheMiddle()
    {
        openScreen();
        QVERIFY(settles(AddJobStatus::loaded));
        // A height of 400 makes the form longer than its visible area; without a scroll range
        // there would be nothing to test. The next wait lets the layout take up the new size.
        m_screen->resize(1000, 400);
        auto *scroll = child<QScrollArea>(QStringLiteral("addJobScrollArea"));
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
        auto *target = child<CustomTextField>(QStringLiteral("kvaFromField"));
        QApplication::setActiveWindow(m_screen.get());
        target->focusInput();
        QTRY_VERIFY(scroll->verticalScrollBar()->value() > 0);
        // Once the scroll animation ends the input's middle stands in the middle of the visible area.
        const QWidget *input = target->inputWidget();
        // Measured in the viewport's coordinates, so the value moves with the scrolling and can be
        // compared with half the viewport's height.
        const auto middle = [&] {
            return input->mapTo(scroll->viewport(), input->rect().center()).y();
        };
        // Up to 39 pixels off the middle are accepted. In a viewport 300 high the input's middle
        // has to lie between 111 and 189. The numbers are printed on failure, to tell a wrong
        // position from a form that could not scroll far enough.
        QTRY_VERIFY2(qAbs(middle() - scroll->viewport()->height() / 2) < 40,
                     qPrintable(QStringLiteral("%1 %2 %3 %4")
                                    .arg(middle())
                                    .arg(scroll->viewport()->height())
                                    .arg(scroll->verticalScrollBar()->value())
                                    .arg(scroll->verticalScrollBar()->maximum())));
    }

    void savingLeavesTheFormWhereItStands_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("the top bar's save") << QStringLiteral("topSaveButton");
        QTest::newRow("the form's save") << QStringLiteral("saveJobButton");
    }
    void savingLeavesTheFormWhereItStands()
    {
        QFETCH(QString, button);
        openSavedJob();
        m_screen->resize(1000, 500);
        QApplication::setActiveWindow(m_screen.get());
        auto *scroll = child<QScrollArea>(QStringLiteral("addJobScrollArea"));
        QScrollBar *bar = scroll->verticalScrollBar();
        // Enough range is needed for the form to stand visibly below its top; at the top or
        // without scrolling, an unwanted jump could go unnoticed.
        QTRY_VERIFY(bar->maximum() > 300);
        // The worker wheels the form down until the form's save button is in sight.
        auto *save = child<QWidget>(button);
        auto *formSave = child<QWidget>(QStringLiteral("saveJobButton"));
        // Asks for the whole button and not just a part of it, since contains is stricter than the
        // intersects used for the invalid field.
        const auto inSight = [&] {
            const QRect place(formSave->mapTo(scroll->viewport(), QPoint(0, 0)), formSave->size());
            return scroll->viewport()->rect().contains(place);
        };
        // Each turn sends -120, one notch of a usual wheel downwards. The limit of 100 ends the
        // loop if the button never comes into sight, and the check after it then fails.
        for (int turn = 0; turn < 100 && !inSight(); ++turn) {
            const QPoint at = scroll->viewport()->rect().center();
            QWheelEvent wheel(at, scroll->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(scroll->viewport(), &wheel);
        }
        QVERIFY(inSight());
        // Taken right before the click. Both buttons are tried, and neither the save nor the state
        // that comes back with it may move the form from here.
        const int position = bar->value();
        QVERIFY(position > 0);

        QTest::mouseClick(save, Qt::LeftButton);
        // The position is compared after the save was sent and the page is loaded again, because
        // taking over the saved job is a moment at which the form could jump.
        QTRY_COMPARE(m_fixture->jobs->updates.size(), 1);
        QVERIFY(settles(AddJobStatus::loaded));
        // Fixed wait: a move of the form would be a scroll animation of 300 ms; none may come.
        QTest::qWait(400);
        QCOMPARE(bar->value(), position);
        QVERIFY(inSight());
    }

    void suggestionListTakesTheWheelFromTheForm()
    {
        openScreen();
        QVERIFY(settles(AddJobStatus::loaded));
        m_screen->resize(1000, 300);
        auto *scroll = child<QScrollArea>(QStringLiteral("addJobScrollArea"));
        QTRY_VERIFY(scroll->verticalScrollBar()->maximum() > 0);
        // Emits what the field reports while the pointer is over its suggestions, so no list has
        // to be open and no pointer moved.
        Q_EMIT child<CustomTextField>(QStringLiteral("customerField"))->suggestionsHover(true);
        QVERIFY(m_screen->isScrollBlocked());
        const auto wheel = [&] {
            // One notch downwards, sent to the viewport, where a wheel turn over the form arrives.
            QWheelEvent event(QPointF(50, 50), scroll->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                              QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(scroll->viewport(), &event);
        };
        const int before = scroll->verticalScrollBar()->value();
        wheel();
        QCOMPARE(scroll->verticalScrollBar()->value(), before);
        Q_EMIT child<CustomTextField>(QStringLiteral("customerField"))->suggestionsHover(false);
        // The same turn now moves the form. This also shows that the event works as such, so the
        // standstill above came from the block and not from a wheel turn without effect.
        wheel();
        QVERIFY(scroll->verticalScrollBar()->value() > before);
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the generated moc
// code has to be included below, after the class.
MORVANTIS_TEST(AddJobScreenTest)
#include "add_job_screen_test.moc"
