// The real program against the test backend with the demo shop: a worker signs in, opens "Aufträge",
// takes in a job with the customer's signature drawn on this workstation, then moves it to another
// status and saves it.
//
// With MORVANTIS_SCREENSHOT_DIR set, the new job, its signature overlay and the saved job are saved
// there, for people to look at.

#include <QApplication>
#include <QCheckBox>
#include <QToolButton>

#include "app_test_support.h"
#include "components/custom_app_bar.h"
#include "components/custom_data_cell.h"
#include "components/custom_text_field.h"
#include "components/flush_bar.h"
#include "components/page_stack.h"
#include "components/signature_pad.h"
#include "components/theme.h"
#include "features/jobs/blocs/add_job_bloc.h"
#include "features/jobs/dialogs/kva_dialog.h"
#include "features/jobs/dialogs/kva_select_option_dialog.h"
#include "features/jobs/dialogs/kva_selection_dialog.h"
#include "features/jobs/screens/add_job_screen.h"
#include "features/jobs/screens/checklist.h"
#include "features/store/blocs/store_bloc.h"
#include "navigation/entry_points.h"
#include "shell/home_screen.h"
#include "shell/home_side_bar.h"
#include "shell/version_overlay.h"
#include "support/demo_data.h"
#include "support/routes/demo_shop_routes.h"
#include "support/test_main.h"

using namespace home;
using namespace jobs;
using namespace store;

using namespace Qt::StringLiterals;

class JobEditorEndToEndTest : public QObject {
    Q_OBJECT

    std::unique_ptr<AppHarness> m_harness;
    DemoSignIn m_demo;

    AppHarness &harness() { return *m_harness; }

    static void grab(QWidget *widget, const QString &name) { wholeprogram::screenshot(widget, name); }

    AddJobScreen *editor() { return harness().view().findChild<AddJobScreen *>(); }

    // Every status the editor passes through, in order. A save ends in "saved" only for a moment: the
    // estimates are reloaded right after it, and a test that only looks now and then misses it on a
    // busy machine.
    QList<AddJobStatus> m_statuses;
    void recordStatuses(AddJobBloc *bloc)
    {
        m_statuses.clear();
        connect(bloc, &BlocBase::stateChanged, this, [this, bloc] { m_statuses << bloc->state().status; });
    }
    // Whether the editor passes through `status` after the first `from` recorded statuses, in time.
    bool passesThrough(AddJobStatus status, qsizetype from)
    {
        return QTest::qWaitFor([&] { return m_statuses.indexOf(status, from) >= 0; }, 10000);
    }

    // The open dialog body of this kind, wherever its frame sits, once it is there.
    template <typename T> T *dialogBody()
    {
        T *found = nullptr;
        (void)QTest::qWaitFor([&] { return (found = wholeprogram::openDialogBody<T>()) != nullptr; }, 10000);
        return found;
    }

    HomeScreen *signIn(bool dark)
    {
        harness().start();
        if (dark)
            harness().app().store().add(ChangeLightness{true});
        HomeScreen *home = harness().signInToHome(m_demo.email, m_demo.password);
        if (home)
            (void)QTest::qWaitFor([&] { return harness().app().store().state().status == StoreStatus::success; }, 5000);
        return home;
    }

    // Types into a picker and takes the first match with Enter once the matches are there.
    bool pick(const QString &field, const QString &text, const std::function<bool()> &chosen)
    {
        auto *input = editor()->findChild<CustomTextField *>(field);
        // The signature dialog took the window's activation with it; the field asks for matches only
        // while it really has the focus.
        QApplication::setActiveWindow(editor()->window());
        input->focusInput();
        QTest::keyClick(input->inputWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(input->inputWidget(), Qt::Key_Backspace);
        QTest::keyClicks(input->inputWidget(), text);
        return QTest::qWaitFor(
            [&] {
                if (chosen())
                    return true;
                QTest::keyClick(input->inputWidget(), Qt::Key_Return);
                return chosen();
            },
            10000);
    }

private Q_SLOTS:
    void init()
    {
        m_harness = std::make_unique<AppHarness>();
        m_demo = seedDemoData(harness().backend(), u"Werkstatt!2024"_s);
        completeDemoShops(harness().backend());
    }
    void cleanup() { m_harness.reset(); }

    void aWorkerTakesInASignedJobAndChangesItsStatus_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void aWorkerTakesInASignedJobAndChangesItsStatus()
    {
        QFETCH(bool, dark);
        HomeScreen *home = signIn(dark);
        QVERIFY(home);
        QTRY_COMPARE(harness().app().store().state().status, StoreStatus::success);

        for (SideBarButton *button : home->sideBar()->buttons()) {
            if (button->text() == u"Aufträge"_s)
                QTest::mouseClick(button, Qt::LeftButton);
        }
        QTRY_VERIFY(home->findChild<QWidget *>(u"addButton"_s));
        QTest::mouseClick(home->findChild<QWidget *>(u"addButton"_s), Qt::LeftButton);
        QTRY_VERIFY(editor() && editor()->isVisible());
        AddJobBloc *bloc = editor()->bloc();
        recordStatuses(bloc);
        QTRY_COMPARE_WITH_TIMEOUT(bloc->state().status, AddJobStatus::loaded, 10000);
        QVERIFY(bloc->state().statusElement && bloc->state().process);

        QVERIFY(pick(u"customerField"_s, u"Koch"_s, [&] { return bloc->state().customer.has_value(); }));
        QVERIFY(pick(u"deviceField"_s, u"iPhone"_s, [&] { return bloc->state().device.has_value(); }));
        auto *serial = editor()->findChild<CustomTextField *>(u"serialField"_s);
        serial->focusInput();
        QTest::keyClicks(serial->inputWidget(), u"356712110999999"_s);
        QVERIFY(pick(u"errorsField"_s, u"Display"_s, [&] { return !bloc->state().errors.isEmpty(); }));
        grab(harness().view().window(), u"job_editor_new"_s);

        QTest::mouseClick(editor()->findChild<QWidget *>(u"saveJobButton"_s), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(bloc->state().status, AddJobStatus::awaitingSignature, 10000);
        QTRY_VERIFY(editor()->findChild<QWidget *>(u"signHereButton"_s)->isVisible());
        grab(harness().view().window(), u"job_editor_waiting_for_signature"_s);
        QTest::mouseClick(editor()->findChild<QWidget *>(u"signHereButton"_s), Qt::LeftButton);
        SignaturePad *area = nullptr;
        QTRY_VERIFY((area = harness().view().window()->findChild<SignaturePad *>(u"signaturePad"_s)) ||
                    (area = qApp->activeModalWidget()
                                ? qApp->activeModalWidget()->findChild<SignaturePad *>(u"signaturePad"_s)
                                : nullptr));
        QTRY_VERIFY(area->isVisible());
        QTest::mousePress(area, Qt::LeftButton, {}, QPoint(40, 120));
        for (int x = 50; x <= 300; x += 25)
            QTest::mouseMove(area, QPoint(x, 120 + (x % 50 == 0 ? -30 : 30)));
        QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(300, 120));
        grab(area->window(), u"job_editor_signature_dialog"_s);
        QTest::mouseClick(area->window()->findChild<QWidget *>(u"signatureConfirmButton"_s), Qt::LeftButton);

        (void)QTest::qWaitFor(
            [&] {
                return bloc->state().status == AddJobStatus::created || bloc->state().status == AddJobStatus::error;
            },
            10000);
        QVERIFY2(bloc->state().status == AddJobStatus::created, qPrintable(bloc->state().message.value_or(QString())));
        const QList<BackendRequest> posts = harness().backend().requests("POST", u"/jobs"_s);
        QCOMPARE(posts.size(), 1);
        const Json sent = posts.first().json();
        QVERIFY(sent.contains("signature_created"));
        QVERIFY(!sent["signature_created"].get<std::string>().empty());
        QCOMPARE(QString::fromStdString(sent["serial_number"].get<std::string>()), u"356712110999999"_s);
        const QString number = bloc->state().job->jobNumber;
        QVERIFY(!number.isEmpty());
        // The backend announces the new job on its topic; the editor knows it for the echo of its own
        // save and reloads nothing that could replace the status picked next.

        QVERIFY(pick(u"statusField"_s, u"In Reparatur"_s, [&] {
            return bloc->state().statusElement && bloc->state().statusElement->name == u"In Reparatur"_s;
        }));
        const qsizetype beforeSave = m_statuses.size();
        QTest::mouseClick(editor()->findChild<QWidget *>(u"topSaveButton"_s), Qt::LeftButton);
        QVERIFY2(passesThrough(AddJobStatus::saved, beforeSave), qPrintable(addJobStatusText(bloc->state().status)));
        QCOMPARE(harness().backend().requests("PUT", u"/jobs/"_s + number).size(), 1);
        const auto savedNotice = [&] {
            const QList<FlushBar *> bars = harness().view().window()->findChildren<FlushBar *>();
            return std::any_of(bars.cbegin(), bars.cend(), [](FlushBar *bar) {
                return bar->message() == u"der Auftrag wurde erfolgreich gespeichert"_s;
            });
        };
        QTRY_VERIFY(savedNotice());
        grab(harness().view().window(), u"job_editor_saved"_s);
    }

    void aCustomersOptionChoiceMovesTheEstimateIntoTheSavedJob_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void aCustomersOptionChoiceMovesTheEstimateIntoTheSavedJob()
    {
        QFETCH(bool, dark);
        // Grouped estimates, so that accepting one asks which options the customer chose.
        harness().backend().updateRecord(u"shops"_s, QString::number(m_demo.shopNumber), {{"advanced_kva", true}});
        HomeScreen *home = signIn(dark);
        QVERIFY(home);
        for (SideBarButton *button : home->sideBar()->buttons()) {
            if (button->text() == u"Aufträge"_s)
                QTest::mouseClick(button, Qt::LeftButton);
        }
        QTRY_VERIFY(home->findChild<QWidget *>(u"addButton"_s));
        QCoro::connect(entryPoints().routeToJob(home->findChild<QWidget *>(u"addButton"_s),
                                                JobRouteRequest{.jobNumber = u"120002"_s}),
                       home, [] {});
        QTRY_VERIFY(editor() && editor()->isVisible());
        AddJobBloc *bloc = editor()->bloc();
        recordStatuses(bloc);
        const bool loaded = QTest::qWaitFor(
            [&] {
                return bloc->state().job && bloc->state().job->kvas.size() == 2 &&
                       bloc->state().status == AddJobStatus::loaded;
            },
            10000);
        QVERIFY2(loaded,
                 qPrintable(addJobStatusText(bloc->state().status) + u' ' + bloc->state().message.value_or(QString()) +
                            u' ' + QString::number(bloc->state().job ? bloc->state().job->kvas.size() : -1)));
        grab(harness().view().window(), u"job_editor_existing"_s);

        QTest::mouseClick(editor()->findChild<QWidget *>(u"kvaButton"_s), Qt::LeftButton);
        auto *list = dialogBody<KVASelectionDialog>();
        QVERIFY(list);
        QCOMPARE(list->rows().size(), 2);
        // The latest estimate waits for the customer: no new one yet.
        QVERIFY(!list->findChild<QWidget *>(u"newKvaButton"_s)->isEnabled());
        grab(list->window(), u"job_editor_kva_list"_s);
        Q_EMIT list->findChildren<CustomDataCell *>(u"kvaRow"_s).first()->tapped();
        auto *estimate = dialogBody<KVADialog>();
        QVERIFY(estimate);
        QCOMPARE(estimate->requiredGroups().size(), 1);
        QCOMPARE(estimate->requiredGroups().first().size(), 2);
        grab(estimate->window(), u"job_editor_kva_dialog"_s);
        QTest::mouseClick(estimate->findChild<QWidget *>(u"cancelIconButton"_s), Qt::LeftButton);
        QTRY_VERIFY(!estimate->isVisible());
        QTest::mouseClick(list->findChild<QWidget *>(u"cancelIconButton"_s), Qt::LeftButton);
        QTRY_VERIFY(!list->isVisible());

        // The demo job was taken in without a handling; the form asks for one before any save.
        if (!bloc->state().process)
            QVERIFY(pick(u"processField"_s, u"Werkstatt"_s, [&] { return bloc->state().process.has_value(); }));
        QTest::mouseClick(editor()->findChild<QWidget *>(u"checklistButton"_s), Qt::LeftButton);
        Checklist *checklist = nullptr;
        QTRY_VERIFY((checklist = harness().view().findChild<Checklist *>()) && checklist->isVisible());
        grab(harness().view().window(), u"job_editor_checklist"_s);
        const qsizetype beforeSave = m_statuses.size();
        Q_EMIT checklist->findChild<CustomAppBar *>(u"checklistAppBar"_s)->backRequested();
        if (!passesThrough(AddJobStatus::saved, beforeSave)) {
            QStringList problems;
            for (CustomTextField *field : editor()->findChildren<CustomTextField *>()) {
                if (!field->errorText().isEmpty())
                    problems << field->objectName() + u": "_s + field->errorText();
            }
            QFAIL(qPrintable(addJobStatusText(bloc->state().status) + u" "_s +
                             bloc->state().message.value_or(QString()) + u" "_s + problems.join(u"; "_s)));
        }
        const int putsBefore = harness().backend().requests("PUT", u"/jobs/120002"_s).size();
        // Every load is followed by a reload of the estimates, which keeps the editor busy for a moment;
        // the next status is picked and saved once that is done.
        QVERIFY(passesThrough(AddJobStatus::loaded, m_statuses.indexOf(AddJobStatus::saved, beforeSave)));

        QVERIFY(pick(u"statusField"_s, u"KVA angenommen"_s, [&] {
            return bloc->state().statusElement && bloc->state().statusElement->name == u"KVA angenommen"_s;
        }));
        QTest::mouseClick(editor()->findChild<QWidget *>(u"topSaveButton"_s), Qt::LeftButton);
        auto *choice = dialogBody<KvaSelectOptionDialog>();
        QVERIFY(choice);
        QList<QCheckBox *> boxes = choice->findChildren<QCheckBox *>(u"optionCheckBox"_s);
        QCOMPARE(boxes.size(), 3);
        boxes.first()->click();
        QTRY_VERIFY(choice->findChildren<QCheckBox *>(u"optionCheckBox"_s).first()->isChecked());
        grab(choice->window(), u"job_editor_kva_options"_s);
        const qsizetype beforeOptions = m_statuses.size();
        QTest::mouseClick(choice->findChild<QWidget *>(u"saveOptionsButton"_s), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(harness().backend().requests("PUT", u"/jobs/120002"_s).size(), putsBefore + 1, 10000);
        const Json sent = harness().backend().requests("PUT", u"/jobs/120002"_s).last().json();
        QVERIFY(sent["kvas"][0]["required_positions"][0]["selected"].get<bool>());
        QVERIFY(!sent["kvas"][0]["required_positions"][1]["selected"].get<bool>());
        QCOMPARE(sent["kvas"][0]["status_index"].get<int>(), 2);
        QVERIFY(passesThrough(AddJobStatus::saved, beforeOptions));

        // The quick intake of a new job.
        Q_EMIT editor()->closeRequested();
        QTRY_VERIFY(!editor());
        QCoro::connect(
            entryPoints().routeToJob(home->findChild<QWidget *>(u"addButton"_s), JobRouteRequest{.quickMode = true}),
            home, [] {});
        QTRY_VERIFY(editor() && editor()->bloc()->state().quickMode &&
                    editor()->bloc()->state().status == AddJobStatus::loaded);
        grab(harness().view().window(), u"job_editor_quick"_s);
    }

    // A save refused for a typed device that matches nothing, then the user picks a device of a group
    // the preset storage place does not take: the editor looks for a place of that group and goes on.
    void aDeviceOfAnotherGroupPickedAfterARefusedSaveKeepsTheEditorAlive()
    {
        // The second device of the list is a laptop; the preset place takes smartphones only.
        QVERIFY(harness().backend().updateRecord(u"devices"_s, u"2"_s, {{"group_name", "Laptop"}}));
        HomeScreen *home = signIn(false);
        QVERIFY(home);
        for (SideBarButton *button : home->sideBar()->buttons()) {
            if (button->text() == u"Aufträge"_s)
                QTest::mouseClick(button, Qt::LeftButton);
        }
        QTRY_VERIFY(home->findChild<QWidget *>(u"addButton"_s));
        QTest::mouseClick(home->findChild<QWidget *>(u"addButton"_s), Qt::LeftButton);
        QTRY_VERIFY(editor() && editor()->isVisible());
        AddJobBloc *bloc = editor()->bloc();
        QTRY_COMPARE_WITH_TIMEOUT(bloc->state().status, AddJobStatus::loaded, 10000);
        QTRY_VERIFY(bloc->state().storagePlace.has_value());
        QCOMPARE(bloc->state().storagePlace->allowedCategories, QStringList{u"Smartphone"_s});

        auto *device = editor()->findChild<CustomTextField *>(u"deviceField"_s);
        QApplication::setActiveWindow(editor()->window());
        device->focusInput();
        QTest::keyClicks(device->inputWidget(), u"KS 10"_s);
        QTest::mouseClick(editor()->findChild<QWidget *>(u"topSaveButton"_s), Qt::LeftButton);
        QTRY_VERIFY(!device->errorText().isEmpty());
        QVERIFY(!bloc->state().device);
        QCOMPARE(harness().backend().requests("POST", u"/jobs"_s).size(), 0);

        QApplication::setActiveWindow(editor()->window());
        QTest::mouseClick(device->inputWidget(), Qt::LeftButton);
        const auto rowsShown = [&] {
            const QList<QWidget *> rows = device->findChildren<QWidget *>(u"suggestionRow"_s);
            return std::count_if(rows.cbegin(), rows.cend(), [](QWidget *row) { return row->isVisible(); }) >= 2;
        };
        QTRY_VERIFY(device->inputHasFocus() && rowsShown());
        QTest::keyClick(device->inputWidget(), Qt::Key_Down);
        QCOMPARE(device->highlightedIndex(), 1);
        QTest::keyClick(device->inputWidget(), Qt::Key_Return);

        QTRY_VERIFY_WITH_TIMEOUT(bloc->state().device && bloc->state().device->deviceId == u"2"_s &&
                                     bloc->state().status == AddJobStatus::loaded,
                                 10000);
        QCOMPARE(bloc->state().device->group, u"Laptop"_s);
        // No free place takes laptops: the smartphone place is not kept for it.
        QTRY_VERIFY(!bloc->state().storagePlace);
        QTRY_VERIFY(harness().backend().requests("GET", u"/free-storages"_s).size() >= 2);
        QVERIFY(editor() && editor()->isVisible());
        QCOMPARE(device->text(), u"Laptop   Samsung Galaxy S21"_s);
    }
};

MORVANTIS_TEST(JobEditorEndToEndTest)
#include "job_editor_end_to_end_test.moc"
