// The real program against the test backend with the demo shop: a worker signs in, opens "Aufträge",
// takes in a job with the customer's signature drawn on this workstation, then moves it to another
// status and saves it.
//
// With MORVANTIS_SCREENSHOT_DIR set, the new job, its signature overlay and the saved job are saved
// there, for people to look at.

#include <optional>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGraphicsView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>

#include "../media_components/pdf_fixture.h"
#include "app_test_support.h"
#include "components/custom_app_bar.h"
#include "components/custom_data_cell.h"
#include "components/custom_dialog.h"
#include "components/custom_text_field.h"
#include "components/flush_bar.h"
#include "components/hover_price_box.h"
#include "components/page_stack.h"
#include "components/signature_pad.h"
#include "components/theme.h"
#include "core/utils/pending_work.h"
#include "customer_repository/entities/customer_entity.h"
#include "features/authentication/blocs/my_user_bloc.h"
#include "features/customers/screens/add_customer_screen.h"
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
#include "support/run_until_idle.h"
#include "support/settled_picture.h"
#include "support/shown_whole.h"
#include "support/state_recorder.h"
#include "support/suggestion_rows.h"
#include "support/test_main.h"

using namespace home;
using namespace jobs;
using namespace store;

using namespace Qt::StringLiterals;

// How the backend hands a saved job's device and faults back.
enum class StoredJobDevice { asSent, withoutPrices, faultDescribedAnew, faultStoredWithoutDescription };
Q_DECLARE_METATYPE(StoredJobDevice)

class JobEditorEndToEndTest : public QObject, DemoProgramTest {
    Q_OBJECT

    static void grab(QWidget *widget, const QString &name) { wholeprogram::screenshot(widget, name); }

    AddJobScreen *editor() { return harness().view().findChild<AddJobScreen *>(); }

    // Every status the editor passes through, in order: a save ends in "saved" only until the estimates
    // are reloaded right after it.
    std::optional<StatusRecorder<AddJobBloc>> m_statuses;

    // The requests sent to the backend, method, path and query, oldest first, from the time of `from`
    // (the request log's length then).
    QStringList sentRequests(qsizetype from = 0)
    {
        QStringList lines;
        const QList<BackendRequest> log = harness().backend().requests();
        for (qsizetype i = from; i < log.size(); ++i) {
            const BackendRequest &request = log.at(i);
            QString line = QString::fromLatin1(request.method) + u' ' + request.path;
            if (!request.query.isEmpty())
                line += u'?' + request.query.toString(QUrl::FullyDecoded);
            lines << line;
        }
        return lines;
    }

    // Signed in, with the shop and the signed-in worker loaded: the editor opens only then.
    HomeScreen *signInReady()
    {
        HomeScreen *home = signInToDemo();
        const bool ready = home && QTest::qWaitFor([&] {
                               return harness().morvantis()->homeSession()->myUser()->state().status ==
                                      authentication::MyUserStatus::success;
                           });
        return ready ? home : nullptr;
    }

    // Types into a picker and takes the first match with Enter once the matches are there.
    bool pick(const QString &field, const QString &text, const std::function<bool()> &chosen)
    {
        return pickFirstMatch(editor()->findChild<CustomTextField *>(field), text, chosen);
    }

    HomeScreen *openJobsPage()
    {
        HomeScreen *home = signInToDemo();
        if (!home)
            return nullptr;
        for (SideBarButton *button : home->sideBar()->buttons()) {
            if (button->text() == u"Aufträge"_s)
                QTest::mouseClick(button, Qt::LeftButton);
        }
        return QTest::qWaitFor([&] { return home->findChild<QWidget *>(u"addButton"_s) != nullptr; }) ? home : nullptr;
    }

    // A new job's editor, opened with the jobs page's add button, once it is ready for input.
    AddJobScreen *openNewJob(HomeScreen *home)
    {
        QTest::mouseClick(home->findChild<QWidget *>(u"addButton"_s), Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return editor() && editor()->isVisible(); }))
            return nullptr;
        const bool ready =
            QTest::qWaitFor([&] { return editor()->bloc()->state().status == AddJobStatus::loaded; }, 10000);
        QApplication::setActiveWindow(editor()->window());
        return ready ? editor() : nullptr;
    }

    // A new job's editor opened from the jobs page: its holder once it is ready for input, or null.
    AddJobBloc *openNewJobsEditor()
    {
        HomeScreen *home = openJobsPage();
        return home && openNewJob(home) ? editor()->bloc() : nullptr;
    }

    // The saved job `number` in the editor, as the job list opens it, once it and its estimates are loaded.
    AddJobScreen *openSavedJob(HomeScreen *home, const QString &number)
    {
        return openSavedJob(home->findChild<QWidget *>(u"addButton"_s), number);
    }
    AddJobScreen *openSavedJob(QWidget *from, const QString &number)
    {
        QCoro::connect(entryPoints().routeToJob(from, JobRouteRequest{.jobNumber = number}), from, [] {});
        if (!QTest::qWaitFor([&] { return editor() && editor()->isVisible(); }))
            return nullptr;
        AddJobBloc *bloc = editor()->bloc();
        const bool ready = QTest::qWaitFor(
            [&] {
                return bloc->state().job && bloc->state().status == AddJobStatus::loaded &&
                       harness().backend().requests("GET", u"/kvas"_s).size() > 0;
            },
            10000);
        QApplication::setActiveWindow(editor()->window());
        return ready ? editor() : nullptr;
    }

    // Waits until `bar` has kept its value for longer than a scroll animation runs.
    static bool scrollSettles(const QScrollBar *bar)
    {
        int last = bar->value();
        QElapsedTimer still;
        still.start();
        return QTest::qWaitFor(
            [&] {
                if (bar->value() != last) {
                    last = bar->value();
                    still.restart();
                }
                return still.elapsed() > 400;
            },
            5000);
    }

    // The job editor's input of the shop's own field `label`.
    CustomTextField *extraField(const QString &label)
    {
        for (CustomTextField *field : editor()->findChildren<CustomTextField *>(u"extraField"_s)) {
            if (field->options().label == label)
                return field;
        }
        return nullptr;
    }

    // The texts of the suggestion rows `field` shows.
    static QStringList shownSuggestions(const CustomTextField *field)
    {
        QStringList texts;
        for (QWidget *row : field->findChildren<QWidget *>(u"suggestionRow"_s)) {
            if (!row->isVisible() || row->property("rowKind").toString() != u"record"_s)
                continue;
            if (auto *text = row->findChild<QLabel *>(u"suggestionText"_s))
                texts << text->toolTip();
        }
        return texts;
    }

    // The text of a suggestion row as the worker reads it.
    static QString rowText(const QWidget *row)
    {
        const auto *label = row->findChild<QLabel *>(u"suggestionText"_s);
        return !label ? QString() : label->toolTip().isEmpty() ? label->text() : label->toolTip();
    }

    // The shown suggestion row of `field` that reads `text`, or null.
    static QWidget *suggestionRow(const CustomTextField *field, const QString &text)
    {
        for (QWidget *row : field->findChildren<QWidget *>(u"suggestionRow"_s)) {
            if (row->isVisible() && rowText(row) == text)
                return row;
        }
        return nullptr;
    }

    // The text of the row `field` shows highlighted, which Enter and leaving take; empty: none.
    static QString highlightedSuggestion(const CustomTextField *field)
    {
        for (QWidget *row : field->findChildren<QWidget *>(u"suggestionRow"_s)) {
            if (row->isVisible() && row->property("highlighted").toBool())
                return rowText(row);
        }
        return QString();
    }

    // Whether `faults` shows the chip of `name` whole inside the field, with `price` beside the name.
    static bool chipShows(CustomTextField *faults, const QString &name, const QString &price)
    {
        const QWidget *viewport = faults->findChild<QScrollArea *>(u"chipScroll"_s)->viewport();
        for (QWidget *chip : faults->findChildren<QWidget *>(u"chip"_s)) {
            auto *text = chip->findChild<QLabel *>(u"chipText"_s);
            auto *box = chip->findChild<HoverPriceBox *>();
            if (!chip->isVisible() || !text || !box || text->text() != name || box->displayedText() != price)
                continue;
            const QRect place(chip->mapTo(viewport, QPoint(0, 0)), chip->size());
            if (viewport->rect().contains(place) && text->isVisible() && box->isVisible() &&
                text->height() >= text->sizeHint().height() && box->height() >= box->sizeHint().height())
                return true;
        }
        return false;
    }

    // The customer, device and serial a new job needs, each typed and taken, and a fault.
    bool fillTheNewJobsRequiredFields(AddJobBloc *bloc)
    {
        if (!pick(u"customerField"_s, u"Koch"_s, [&] { return bloc->state().customer.has_value(); }) ||
            !pick(u"deviceField"_s, u"iPhone 13"_s, [&] { return bloc->state().device.has_value(); }))
            return false;
        auto *serial = editor()->findChild<CustomTextField *>(u"serialField"_s);
        serial->focusInput();
        QTest::keyClicks(serial->inputWidget(), u"356712110999999"_s);
        return pick(u"errorsField"_s, u"Display"_s, [&] { return !bloc->state().errors.isEmpty(); });
    }

    // Saves the new job without a signature; the body the backend was sent, null when it was not created.
    Json createWithoutSignature(AddJobBloc *bloc)
    {
        QTest::mouseClick(editor()->findChild<QWidget *>(u"topSaveButton"_s), Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return bloc->state().status == AddJobStatus::awaitingSignature; }, 10000))
            return nullptr;
        QWidget *skip = editor()->findChild<QWidget *>(u"skipSignatureButton"_s);
        if (!QTest::qWaitFor([&] { return skip->isVisible(); }))
            return nullptr;
        QTest::mouseClick(skip, Qt::LeftButton);
        if (!QTest::qWaitFor([&] { return bloc->state().status == AddJobStatus::created; }, 10000))
            return nullptr;
        const QList<BackendRequest> posts = harness().backend().requests("POST", u"/jobs"_s);
        return posts.size() == 1 ? posts.first().json() : Json(nullptr);
    }

    // The value the body gives the shop's field `name`; absent when the body has no entry for it.
    std::optional<Json> sentExtraValue(const Json &body, const std::string &name)
    {
        const Json shop = harness().backend().record(u"shops"_s, QString::number(m_demo.shopNumber)).value_or(Json());
        for (const Json &field : shop.value("extra_fields", Json::array())) {
            if (field.value("field_name", std::string()) != name)
                continue;
            for (const Json &value : body.value("job_extra_fields", Json::array())) {
                if (value.value("extra_field_id", Json()) == field["extra_field_id"])
                    return value.value("value", Json());
            }
        }
        return std::nullopt;
    }

private Q_SLOTS:
    void init() { setUpDemo(); }
    void cleanup() { tearDownDemo(); }

    void aWorkerTakesInASignedJobAndChangesItsStatus_data() { wholeprogram::lightAndDarkRows(); }
    void aWorkerTakesInASignedJobAndChangesItsStatus()
    {
        QFETCH(bool, dark);
        HomeScreen *home = signInToDemo(dark);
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
        m_statuses.emplace(*bloc);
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
        const qsizetype beforeSave = m_statuses->statuses.size();
        QTest::mouseClick(editor()->findChild<QWidget *>(u"topSaveButton"_s), Qt::LeftButton);
        QVERIFY2(m_statuses->passesThrough(AddJobStatus::saved, beforeSave),
                 qPrintable(addJobStatusText(bloc->state().status)));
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

    void aCustomersOptionChoiceMovesTheEstimateIntoTheSavedJob_data() { wholeprogram::lightAndDarkRows(); }
    void aCustomersOptionChoiceMovesTheEstimateIntoTheSavedJob()
    {
        QFETCH(bool, dark);
        // Grouped estimates, so that accepting one asks which options the customer chose.
        harness().backend().updateRecord(u"shops"_s, QString::number(m_demo.shopNumber), {{"advanced_kva", true}});
        HomeScreen *home = signInToDemo(dark);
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
        m_statuses.emplace(*bloc);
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
        auto *list = wholeprogram::awaitDialogBody<KVASelectionDialog>(10000);
        QVERIFY(list);
        QCOMPARE(list->rows().size(), 2);
        // The latest estimate waits for the customer: no new one yet.
        QVERIFY(!list->findChild<QWidget *>(u"newKvaButton"_s)->isEnabled());
        grab(list->window(), u"job_editor_kva_list"_s);
        Q_EMIT list->findChildren<CustomDataCell *>(u"kvaRow"_s).first()->tapped();
        auto *estimate = wholeprogram::awaitDialogBody<KVADialog>(10000);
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
        const qsizetype beforeSave = m_statuses->statuses.size();
        Q_EMIT checklist->findChild<CustomAppBar *>(u"checklistAppBar"_s)->backRequested();
        if (!m_statuses->passesThrough(AddJobStatus::saved, beforeSave)) {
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
        QVERIFY(m_statuses->passesThrough(AddJobStatus::loaded,
                                          m_statuses->statuses.indexOf(AddJobStatus::saved, beforeSave)));

        QVERIFY(pick(u"statusField"_s, u"KVA angenommen"_s, [&] {
            return bloc->state().statusElement && bloc->state().statusElement->name == u"KVA angenommen"_s;
        }));
        QTest::mouseClick(editor()->findChild<QWidget *>(u"topSaveButton"_s), Qt::LeftButton);
        auto *choice = wholeprogram::awaitDialogBody<KvaSelectOptionDialog>(10000);
        QVERIFY(choice);
        QList<QCheckBox *> boxes = choice->findChildren<QCheckBox *>(u"optionCheckBox"_s);
        QCOMPARE(boxes.size(), 3);
        boxes.first()->click();
        QTRY_VERIFY(choice->findChildren<QCheckBox *>(u"optionCheckBox"_s).first()->isChecked());
        grab(choice->window(), u"job_editor_kva_options"_s);
        const qsizetype beforeOptions = m_statuses->statuses.size();
        QTest::mouseClick(choice->findChild<QWidget *>(u"saveOptionsButton"_s), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(harness().backend().requests("PUT", u"/jobs/120002"_s).size(), putsBefore + 1, 10000);
        const Json sent = harness().backend().requests("PUT", u"/jobs/120002"_s).last().json();
        QVERIFY(sent["kvas"][0]["required_positions"][0]["selected"].get<bool>());
        QVERIFY(!sent["kvas"][0]["required_positions"][1]["selected"].get<bool>());
        QCOMPARE(sent["kvas"][0]["status_index"].get<int>(), 2);
        QVERIFY(m_statuses->passesThrough(AddJobStatus::saved, beforeOptions));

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
        HomeScreen *home = signInToDemo();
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

    // "Etikett drucken" opens Qt's preview of the shop's label (62 × 29 mm) on a screen of 1280 × 720: within
    // the screen, on most of it, the whole label drawn across most of the preview's width, larger than it
    // prints, and "Drucken" a button of its own in the toolbar.
    void theLabelPreviewShowsTheLabelLargeEnoughToRead()
    {
        harness().backend().route("GET", u"/jobs/job-label-pdf/:number"_s, [](const BackendRequest &) {
            return BackendResponse::pdf(sampleLabelPdf(), u"job-label.pdf"_s);
        });
        HomeScreen *home = openJobsPage();
        QVERIFY(home);
        AddJobScreen *job = openSavedJob(home, u"120002"_s);
        QVERIFY(job);
        QRect frame;
        QRect screen;
        double zoom = 0;
        QRect view;
        QRect page;
        bool printShown = false;
        const wholeprogram::PrintPreviewWatch watch([&](QWidget *preview) {
            frame = preview->frameGeometry();
            screen = preview->screen()->availableGeometry();
            // The zoom as the toolbar's box shows it ("346.5%").
            QString shownZoom = preview->findChild<QToolBar *>()->findChild<QComboBox *>()->currentText();
            zoom = shownZoom.remove(u'%').replace(u',', u'.').trimmed().toDouble() / 100;
            QWidget *area = preview->findChild<QGraphicsView *>()->viewport();
            view = area->rect();
            // The label is the white of the view; Qt draws the room around it grey.
            const QImage picture = settledPicture(area).convertToFormat(QImage::Format_RGB32);
            for (int y = 0; y < picture.height(); ++y) {
                for (int x = 0; x < picture.width(); ++x) {
                    if (picture.pixel(x, y) == qRgb(255, 255, 255))
                        page |= QRect(x, y, 1, 1);
                }
            }
            auto *toolbar = preview->findChild<QToolBar *>();
            for (QAction *action : toolbar->actions()) {
                if (action->text().remove(u'&') == u"Drucken"_s)
                    printShown = shownWhole(toolbar->widgetForAction(action));
            }
        });
        QTest::mouseClick(job->findChild<QWidget *>(u"printLabelButton"_s), Qt::LeftButton);
        QTRY_COMPARE(watch.shown, 1);
        QCOMPARE(harness().backend().requests("GET", u"/jobs/job-label-pdf/120002"_s).size(), 1);
        const QString opened =
            u"%1×%2 at %3,%4, zoom %5"_s.arg(frame.width()).arg(frame.height()).arg(frame.x()).arg(frame.y()).arg(zoom);
        QVERIFY2(screen.contains(frame), qPrintable(opened));
        QVERIFY2(frame.width() >= screen.width() / 2 && frame.height() >= screen.height() * 3 / 4, qPrintable(opened));
        QVERIFY(printShown);
        // Whole in the view, across most of its width, and larger than the label itself.
        QVERIFY2(view.contains(page) && page.width() >= view.width() * 3 / 4,
                 qPrintable(u"label %1×%2 in a view of %3×%4"_s.arg(page.width())
                                .arg(page.height())
                                .arg(view.width())
                                .arg(view.height())));
        QVERIFY2(zoom > 1, qPrintable(opened));
    }

    // A job saved with values in the shop's own fields shows them when it is opened again, saves them
    // unchanged with what else was typed, and the form stays where the worker had scrolled it.
    void aReopenedJobShowsItsOwnFieldsAndStaysInPlaceWhenSaved()
    {
        TestBackend &backend = harness().backend();
        const Json shop = backend.record(u"shops"_s, QString::number(m_demo.shopNumber)).value_or(Json());
        Json stored = Json::array();
        const std::map<std::string, std::string> values{
            {"Datensicherung", "true"}, {"Anzahlung Teile", "12.5"}, {"Rückgabe", "Versand"}, {"Gerätefarbe", "Blau"}};
        for (const Json &field : shop.value("extra_fields", Json::array())) {
            if (const auto value = values.find(field.value("field_name", std::string())); value != values.end())
                stored.push_back({{"extra_field", field}, {"value", value->second}});
        }
        QCOMPARE(stored.size(), values.size());
        QVERIFY(backend.updateRecord(u"jobs"_s, u"120002"_s, {{"job_extra_fields", stored}}).has_value());

        HomeScreen *home = openJobsPage();
        QVERIFY(home);
        QVERIFY(openSavedJob(home, u"120002"_s));
        AddJobBloc *bloc = editor()->bloc();
        m_statuses.emplace(*bloc);
        CustomTextField *deposit = extraField(u"Anzahlung Teile"_s);
        CustomTextField *returnWay = extraField(u"Rückgabe"_s);
        QVERIFY(deposit && returnWay);
        QCOMPARE(deposit->text(), u"12,5"_s);
        QCOMPARE(returnWay->text(), u"Versand"_s);
        QVERIFY(returnWay->selectedValue().has_value());
        QCheckBox *backup = nullptr;
        for (QCheckBox *box : editor()->findChildren<QCheckBox *>(u"extraFieldCheckBox"_s)) {
            if (box->text() == u"Datensicherung"_s)
                backup = box;
        }
        QVERIFY(backup && backup->isChecked());

        // The worker clicks into the error notes further down, which brings them to the middle, and
        // adds a line.
        auto *scroll = editor()->findChild<QScrollArea *>(u"addJobScrollArea"_s);
        auto *notes = editor()->findChild<CustomTextField *>(u"errorNotesField"_s);
        QTest::mouseClick(notes->inputWidget(), Qt::LeftButton);
        QTest::keyClicks(notes->inputWidget(), u"Akku tauschen"_s);
        const auto notesInMiddle = [&] {
            const int middle =
                notes->inputWidget()->mapTo(scroll->viewport(), QPoint(0, 0)).y() + notes->inputWidget()->height() / 2;
            return qAbs(middle - scroll->viewport()->height() / 2) < 40;
        };
        QTRY_VERIFY(scroll->verticalScrollBar()->value() > 0 && notesInMiddle());
        QVERIFY(scrollSettles(scroll->verticalScrollBar()));
        const int position = scroll->verticalScrollBar()->value();
        const int notesTop = notes->inputWidget()->mapTo(scroll->viewport(), QPoint(0, 0)).y();

        const qsizetype beforeSave = m_statuses->statuses.size();
        QTest::mouseClick(editor()->findChild<QWidget *>(u"topSaveButton"_s), Qt::LeftButton);
        QVERIFY(m_statuses->passesThrough(AddJobStatus::saved, beforeSave));
        QVERIFY(m_statuses->passesThrough(AddJobStatus::loaded,
                                          m_statuses->statuses.indexOf(AddJobStatus::saved, beforeSave)));
        const QList<BackendRequest> puts = backend.requests("PUT", u"/jobs/120002"_s);
        QCOMPARE(puts.size(), 1);
        const Json sent = puts.first().json();
        QVERIFY(QString::fromStdString(sent.value("error_notes", std::string())).contains(u"Akku tauschen"_s));
        std::map<std::string, QString> sentValues;
        for (const Json &value : sent["job_extra_fields"]) {
            for (const Json &field : stored) {
                if (field["extra_field"]["extra_field_id"] == value["extra_field_id"])
                    sentValues[field["extra_field"]["field_name"].get<std::string>()] =
                        QString::fromStdString(value["value"].dump());
            }
        }
        QCOMPARE(sentValues["Datensicherung"], u"\"true\""_s);
        QCOMPARE(sentValues["Anzahlung Teile"], u"\"12.50\""_s);
        QCOMPARE(sentValues["Rückgabe"], u"\"Versand\""_s);
        QCOMPARE(sentValues["Gerätefarbe"], u"\"Blau\""_s);

        // The form stands where it stood, also once any scroll animation (300 ms) would have ended (the
        // notice of the save takes its room below the page, which shortens the view from its bottom).
        QVERIFY(scrollSettles(scroll->verticalScrollBar()));
        QCOMPARE(scroll->verticalScrollBar()->value(), position);
        QCOMPARE(notes->inputWidget()->mapTo(scroll->viewport(), QPoint(0, 0)).y(), notesTop);
        QCOMPARE(deposit->text(), u"12,5"_s);

        // The chosen colour, the last of the options, is offered first and once.
        CustomTextField *colour = extraField(u"Gerätefarbe"_s);
        QVERIFY(colour);
        QCOMPARE(colour->text(), u"Blau"_s);
        editor()->scrollArea()->ensureWidgetVisible(colour);
        QTest::mouseClick(colour->inputWidget(), Qt::LeftButton);
        QTRY_COMPARE(shownSuggestions(colour), QStringList({u"Blau"_s, u"Schwarz"_s, u"Weiß"_s}));
        QTest::keyClick(colour->inputWidget(), Qt::Key_Escape);
        QCOMPARE(colour->text(), u"Blau"_s);
    }

    // Pressing save on an empty new job marks what is missing; each mark goes as soon as its field is
    // filled. A fault typed and left with Tab is taken like a record in every other field, and its chip
    // names it with its price.
    void aNewJobsMarksGoAsItsFieldsAreFilledAndATypedFaultIsTakenOnTab()
    {
        AddJobBloc *bloc = openNewJobsEditor();
        QVERIFY(bloc);
        auto *customer = editor()->findChild<CustomTextField *>(u"customerField"_s);
        auto *faults = editor()->findChild<CustomTextField *>(u"errorsField"_s);
        auto *serial = editor()->findChild<CustomTextField *>(u"serialField"_s);
        QTest::mouseClick(editor()->findChild<QWidget *>(u"topSaveButton"_s), Qt::LeftButton);
        QTRY_COMPARE(customer->errorText(), u"Es muss ein Kunde ausgewählt werden"_s);
        QCOMPARE(faults->errorText(), u"Es muss mindestens ein Fehler ausgewählt werden"_s);
        QVERIFY(!serial->errorText().isEmpty());
        QCOMPARE(harness().backend().requests("POST", u"/jobs-to-sign"_s).size(), 0);

        QVERIFY(pick(u"customerField"_s, u"Koch"_s, [&] { return bloc->state().customer.has_value(); }));
        QTRY_COMPARE(customer->errorText(), QString());
        QVERIFY(pick(u"deviceField"_s, u"iPhone 13"_s, [&] { return bloc->state().device.has_value(); }));
        serial->focusInput();
        QTest::keyClicks(serial->inputWidget(), u"356712110999999"_s);
        QCOMPARE(serial->errorText(), QString());

        faults->focusInput();
        QTest::keyClicks(faults->inputWidget(), u"Display"_s);
        QTest::keyClick(faults->inputWidget(), Qt::Key_Tab);
        QTRY_COMPARE(bloc->state().errors.size(), 1);
        QCOMPARE(bloc->state().errors.first().name, u"Displaybruch"_s);
        QTRY_COMPARE(faults->errorText(), QString());
        QCOMPARE(faults->text(), QString());
        // The chip shows whole inside the field: its name and its price for the chosen device.
        const auto chipShown = [&] {
            return chipShows(faults, u"Displaybruch"_s, u"249,00 €"_s);
        };
        QTRY_VERIFY(chipShown());

        // Left again with the same text, the fault stays chosen.
        faults->focusInput();
        QTest::keyClicks(faults->inputWidget(), u"Display"_s);
        QTest::keyClick(faults->inputWidget(), Qt::Key_Tab);
        QTRY_COMPARE(faults->text(), QString());
        QCOMPARE(bloc->state().errors.size(), 1);
        grab(harness().view().window(), u"job_editor_fault_chip"_s);

        QTest::mouseClick(editor()->findChild<QWidget *>(u"topSaveButton"_s), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(bloc->state().status, AddJobStatus::awaitingSignature, 10000);
        QTRY_VERIFY(editor()->findChild<QWidget *>(u"skipSignatureButton"_s)->isVisible());
        QTest::mouseClick(editor()->findChild<QWidget *>(u"skipSignatureButton"_s), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(bloc->state().status, AddJobStatus::created, 10000);
        const QList<BackendRequest> posts = harness().backend().requests("POST", u"/jobs"_s);
        QCOMPARE(posts.size(), 1);
        const Json sent = posts.first().json();
        QCOMPARE(sent["errors"].size(), size_t(1));
        QCOMPARE(QString::fromStdString(sent["errors"][0].value("name", std::string())), u"Displaybruch"_s);
        // The saved job's chip still shows the fault and its price.
        QTRY_VERIFY(chipShown());
    }

    // "Speichern" sends the pad its signature request; closing the window while the backend is slow to
    // take it does not ask to discard what is being sent: the window waits for the answer. Only then,
    // with the job still unsigned, it asks, and discarding withdraws the request, so that no request is
    // left behind for a job the worker dropped.
    void closingTheWindowWaitsForTheSignatureRequestOnItsWay()
    {
        AddJobBloc *bloc = openNewJobsEditor();
        QVERIFY(bloc);
        QVERIFY(fillTheNewJobsRequiredFields(bloc));
        harness().backend().delayRoute("POST", u"/jobs-to-sign"_s, std::chrono::milliseconds(1500), 1);
        const size_t requestsBefore = harness().backend().records(u"jobs-to-sign"_s).size();
        QTest::mouseClick(editor()->findChild<QWidget *>(u"topSaveButton"_s), Qt::LeftButton);
        QTRY_COMPARE(harness().backend().requests("POST", u"/jobs-to-sign"_s).size(), 1);

        QVERIFY(!harness().closeFromDesktop());
        QVERIFY(!wholeprogram::openFrame(u"discardChangesDialog"_s));
        QCOMPARE(harness().endingMessage(),
                 u"Morvantis wird beendet …\nWartet auf: Unterschriftsanfrage wird gespeichert"_s);

        // Answered: the job waits for its signature, and now the question is the truth.
        QDialog *question = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (question = qobject_cast<QDialog *>(wholeprogram::openFrame(u"discardChangesDialog"_s))), 10000);
        QCOMPARE(bloc->state().status, AddJobStatus::awaitingSignature);
        QCOMPARE(harness().backend().records(u"jobs-to-sign"_s).size(), requestsBefore + 1);
        QTest::mouseClick(question->findChild<QWidget *>(u"discardChangesButton"_s), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!harness().view().isVisible(), 10000);
        QCOMPARE(harness().backend().records(u"jobs-to-sign"_s).size(), requestsBefore);
        QCOMPARE(
            harness().backend().requests("DELETE", u"/jobs-to-sign/"_s + bloc->state().jobToSign->jobToSignId).size(),
            1);
        QCOMPARE(harness().backend().requests("POST", u"/jobs"_s).size(), 0);
    }

    // The back arrow right after "Speichern", while the backend is slow to take the signature request:
    // leaving waits for the request instead of asking to discard what is being sent, and asks once it is on
    // the pad; a second back arrow meanwhile names what is not answered and leaves without it. Either way
    // no request stays on the pad for the job that was never saved.
    void leavingTheEditorWhileItsSignatureRequestTravelsLeavesNoRequest_data()
    {
        QTest::addColumn<bool>("withoutAnswer");
        QTest::newRow("left after the answer") << false;
        QTest::newRow("left before the answer") << true;
    }
    void leavingTheEditorWhileItsSignatureRequestTravelsLeavesNoRequest()
    {
        QFETCH(bool, withoutAnswer);
        HomeScreen *home = openJobsPage();
        QVERIFY(home);
        QWidget *list = home->currentPage();
        QVERIFY(openNewJob(home));
        QPointer<AddJobScreen> opened(editor());
        AddJobBloc *bloc = opened->bloc();
        QVERIFY(fillTheNewJobsRequiredFields(bloc));
        harness().backend().delayRoute("POST", u"/jobs-to-sign"_s, std::chrono::milliseconds(1500), 1);
        const size_t requestsBefore = harness().backend().records(u"jobs-to-sign"_s).size();
        QTest::mouseClick(opened->findChild<QWidget *>(u"topSaveButton"_s), Qt::LeftButton);
        QTRY_COMPARE(harness().backend().requests("POST", u"/jobs-to-sign"_s).size(), 1);

        auto *back = opened->findChild<QWidget *>(u"backButton"_s);
        QTest::mouseClick(back, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(!wholeprogram::openFrame(u"discardChangesDialog"_s));
        QDialog *question = nullptr;
        if (withoutAnswer) {
            QTest::mouseClick(back, Qt::LeftButton, {}, QPoint(10, 10));
            QTRY_VERIFY((question = qobject_cast<QDialog *>(wholeprogram::openFrame(u"discardChangesDialog"_s))));
            QVERIFY(question->findChild<ConfirmationBody *>()->explanation().startsWith(
                u"Noch keine Antwort auf: Unterschriftsanfrage wird gespeichert."_s));
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(
                (question = qobject_cast<QDialog *>(wholeprogram::openFrame(u"discardChangesDialog"_s))), 10000);
            QCOMPARE(bloc->state().status, AddJobStatus::awaitingSignature);
        }
        QTest::mouseClick(question->findChild<QWidget *>(u"discardChangesButton"_s), Qt::LeftButton);
        QTRY_VERIFY(!opened);
        QCOMPARE(home->currentPage(), list);
        const auto withdrawn = [this] {
            for (const BackendRequest &request : harness().backend().requests()) {
                if (request.method == "DELETE" && request.path.startsWith(u"/jobs-to-sign/"_s))
                    return true;
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(withdrawn() && PendingWork::instance().count() == 0, 10000);
        QCOMPARE(harness().backend().records(u"jobs-to-sign"_s).size(), requestsBefore);
        QCOMPARE(harness().backend().requests("POST", u"/jobs"_s).size(), 0);
    }

    // A job opened while the backend answers late: its spinner leaves the back arrow reachable, and the
    // late answer changes nothing on the jobs list the worker went back to.
    void aJobWhoseAnswerIsLateCanBeLeft()
    {
        HomeScreen *home = openJobsPage();
        QVERIFY(home);
        QWidget *list = home->currentPage();
        harness().backend().delayRoute("GET", u"/jobs/120002"_s, std::chrono::milliseconds(3000), 1);
        QCoro::connect(entryPoints().routeToJob(list, JobRouteRequest{.jobNumber = u"120002"_s}), list, [] {});
        QWidget *busy = nullptr;
        QTRY_VERIFY((busy = harness().view().findChild<QWidget *>(u"addJobBusyOverlay"_s)) && busy->isVisible());
        QPointer<AddJobScreen> opened(editor());
        QVERIFY(opened);
        const QStringList before = notices();
        auto *back = opened->findChild<QWidget *>(u"backButton"_s);
        QVERIFY(back->isVisible() && back->isEnabled());
        QCOMPARE(back->window()->childAt(back->mapTo(back->window(), QPoint(10, 10))), back);
        QTest::mouseClick(back, Qt::LeftButton, {}, QPoint(10, 10));
        QTRY_VERIFY(!opened || !opened->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(harness().networkIdle() && PendingWork::instance().count() == 0, 10000);
        QCOMPARE(home->currentPage(), list);
        QVERIFY(!editor() || !editor()->isVisible());
        QCOMPARE(notices(), before);
    }

    // A fault chosen for a new job keeps its price on its chip when the job is opened again, also from a
    // backend that embeds the job's device without its price list, and from one that embeds it with the
    // catalogue's errors as they read now, while the job keeps its faults as they were chosen; the job's
    // price stays as well.
    void aChosenFaultKeepsItsPriceWhenTheJobIsOpenedAgain_data()
    {
        QTest::addColumn<StoredJobDevice>("stored");
        QTest::newRow("device with its prices") << StoredJobDevice::asSent;
        QTest::newRow("device without its prices") << StoredJobDevice::withoutPrices;
        QTest::newRow("device with its prices, the fault described anew since") << StoredJobDevice::faultDescribedAnew;
        QTest::newRow("device with its prices, the job's fault without description")
            << StoredJobDevice::faultStoredWithoutDescription;
    }
    void aChosenFaultKeepsItsPriceWhenTheJobIsOpenedAgain()
    {
        QFETCH(StoredJobDevice, stored);
        HomeScreen *home = openJobsPage();
        QVERIFY(home);
        QVERIFY(openNewJob(home));
        AddJobBloc *bloc = editor()->bloc();
        QVERIFY(fillTheNewJobsRequiredFields(bloc));
        auto *faults = editor()->findChild<CustomTextField *>(u"errorsField"_s);
        QTRY_VERIFY(chipShows(faults, u"Displaybruch"_s, u"249,00 €"_s));
        QVERIFY(createWithoutSignature(bloc).is_object());
        const QString number = bloc->state().job->jobNumber;
        TestBackend &backend = harness().backend();
        const Json job = backend.record(u"jobs"_s, number).value_or(Json());
        Json device = job["device"];
        Json storedFaults = job["errors"];
        QVERIFY(device.is_object() && !device["error_prices"].empty());
        QVERIFY(storedFaults.is_array() && storedFaults.size() == 1 && storedFaults[0].value("error_index", 0) == 1);
        switch (stored) {
        case StoredJobDevice::asSent:
            break;
        case StoredJobDevice::withoutPrices:
            device["error_prices"] = Json::array();
            break;
        case StoredJobDevice::faultDescribedAnew:
            for (Json &price : device["error_prices"]) {
                if (price["error"].value("error_index", 0) == 1)
                    price["error"]["description"] = "Glas oder Touch defekt";
            }
            break;
        case StoredJobDevice::faultStoredWithoutDescription:
            storedFaults[0]["description"] = nullptr;
            break;
        }
        QVERIFY(backend.updateRecord(u"jobs"_s, number, {{"device", device}, {"errors", storedFaults}}).has_value());

        Q_EMIT editor()->closeRequested();
        QTRY_VERIFY(!editor());
        QVERIFY(openSavedJob(home, number));
        faults = editor()->findChild<CustomTextField *>(u"errorsField"_s);
        QTRY_VERIFY(chipShows(faults, u"Displaybruch"_s, u"249,00 €"_s));
        auto *price = editor()->findChild<QLabel *>(u"priceCell"_s);
        QVERIFY(price);
        QCOMPARE(price->text(), u"249,00 €"_s);
        editor()->scrollArea()->ensureWidgetVisible(faults);
        grab(harness().view().window(), u"job_editor_reopened_fault_chip"_s);
    }

    // The shop's own choice "Rückgabe" holds one of its options or nothing. A begun option is taken when
    // the worker leaves the field, with Tab or with the hand over the list and a click into the next
    // field; a text that is no option is cleared. The new job stores what the field shows, the field
    // shows it after the save, and again when the job is opened anew.
    void aChoiceInTheShopsOwnFieldIsStoredAsShown_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("byMouse");
        QTest::addColumn<QString>("shown"); // empty: nothing chosen
        QTest::newRow("begun, Tab") << u"Vers"_s << false << u"Versand"_s;
        QTest::newRow("begun, click into the next field") << u"abh"_s << true << u"Abholung"_s;
        QTest::newRow("no option, Tab") << u"Bote"_s << false << QString();
        QTest::newRow("no option, click into the next field") << u"Bote"_s << true << QString();
    }
    void aChoiceInTheShopsOwnFieldIsStoredAsShown()
    {
        QFETCH(QString, typed);
        QFETCH(bool, byMouse);
        QFETCH(QString, shown);
        HomeScreen *home = openJobsPage();
        QVERIFY(home);
        QVERIFY(openNewJob(home));
        AddJobBloc *bloc = editor()->bloc();
        QVERIFY(fillTheNewJobsRequiredFields(bloc));

        CustomTextField *returnWay = extraField(u"Rückgabe"_s);
        CustomTextField *deposit = extraField(u"Anzahlung Teile"_s);
        QVERIFY(returnWay && deposit);
        QApplication::setActiveWindow(editor()->window());
        returnWay->focusInput(Qt::TabFocusReason);
        QTest::keyClicks(returnWay->inputWidget(), typed);
        auto *list = returnWay->findChild<QWidget *>(u"suggestionList"_s);
        if (!shown.isEmpty())
            QTRY_VERIFY(list->isVisible());
        if (byMouse) {
            // The hand goes over the field, then into the field above it, and clicks there.
            QTest::mouseMove(returnWay->inputWidget(), QPoint(10, 5));
            QTest::mouseMove(returnWay->inputWidget(), QPoint(40, 10));
            QTest::mouseMove(deposit->inputWidget());
            QTest::mouseClick(deposit->inputWidget(), Qt::LeftButton);
        } else {
            QTest::keyClick(returnWay->inputWidget(), Qt::Key_Tab);
        }
        QTRY_VERIFY(!returnWay->inputHasFocus());
        QTRY_COMPARE(returnWay->text(), shown);
        QCOMPARE(returnWay->selectedValue().has_value(), !shown.isEmpty());
        auto *badge = returnWay->findChild<QWidget *>(u"selectionBadge"_s);
        QVERIFY(badge);
        QCOMPARE(badge->isVisible(), !shown.isEmpty());
        if (!byMouse && !shown.isEmpty())
            grab(harness().view().window(), u"job_editor_extra_field_choice"_s);

        const Json sent = createWithoutSignature(bloc);
        QVERIFY(sent.is_object());
        const std::optional<Json> stored = sentExtraValue(sent, "Rückgabe");
        QVERIFY(stored);
        QCOMPARE(QString::fromStdString(stored->dump()), shown.isEmpty() ? u"null"_s : u'"' + shown + u'"');
        // What the field shows after "Erstellt" is what was stored, with nothing left unsaved.
        QCOMPARE(returnWay->text(), shown);
        QVERIFY(!editor()->hasUnsavedChanges());

        const QString number = bloc->state().job->jobNumber;
        Q_EMIT editor()->closeRequested();
        QTRY_VERIFY(!editor());
        QVERIFY(openSavedJob(home, number));
        returnWay = extraField(u"Rückgabe"_s);
        QCOMPARE(returnWay->text(), shown);
        QCOMPARE(returnWay->selectedValue().has_value(), !shown.isEmpty());
    }

    // Passing through a new job's pickers without typing or choosing, with Tab or with the hand and
    // clicks, takes nothing: no customer, device or condition nobody chose is shown, and the condition
    // passed by is saved as none.
    void passingThroughANewJobsPickersTakesNothing_data()
    {
        QTest::addColumn<bool>("byMouse");
        QTest::newRow("Tab") << false;
        QTest::newRow("clicks") << true;
    }
    void passingThroughANewJobsPickersTakesNothing()
    {
        QFETCH(bool, byMouse);
        AddJobBloc *bloc = openNewJobsEditor();
        QVERIFY(bloc);
        const AddJobState before = bloc->state();
        QVERIFY(before.statusElement && before.process);
        const auto field = [&](const QString &name) {
            return editor()->findChild<CustomTextField *>(name);
        };
        const auto listShown = [](CustomTextField *picker) {
            auto *list = picker->findChild<QWidget *>(u"suggestionList"_s);
            return picker->inputHasFocus() && list && list->isVisible();
        };
        // Into each picker, its list open, and on to the input after it.
        const QList<std::pair<QString, QString>> passes{{u"customerField"_s, u"statusField"_s},
                                                        {u"statusField"_s, u"notesField"_s},
                                                        {u"deviceField"_s, u"colorField"_s},
                                                        {u"conditionField"_s, u"conditionNotesField"_s},
                                                        {u"processField"_s, u"conditionNotesField"_s}};
        const auto passThrough = [&](const QString &pickerName, const QString &nextName) {
            CustomTextField *picker = field(pickerName);
            CustomTextField *next = field(nextName);
            QApplication::setActiveWindow(editor()->window());
            if (byMouse) {
                // Scrolled to, as the wheel would, then clicked where the hand already rests.
                editor()->scrollArea()->ensureWidgetVisible(picker);
                QTest::mouseClick(picker->inputWidget(), Qt::LeftButton);
            } else {
                picker->focusInput(Qt::TabFocusReason);
            }
            if (!QTest::qWaitFor([&] { return listShown(picker); }, 10000))
                return false;
            if (byMouse) {
                editor()->scrollArea()->ensureWidgetVisible(next);
                QTest::mouseMove(next->inputWidget());
                QTest::mouseClick(next->inputWidget(), Qt::LeftButton);
            } else {
                QTest::keyClick(picker->inputWidget(), Qt::Key_Tab);
            }
            return QTest::qWaitFor([&] { return !picker->inputHasFocus(); });
        };
        for (const auto &[pickerName, nextName] : passes)
            QVERIFY2(passThrough(pickerName, nextName), qPrintable(pickerName));
        // Fixed wait: an answer that would take a record arrives within milliseconds.
        QTest::qWait(300);
        QVERIFY(!bloc->state().customer);
        QVERIFY(!bloc->state().device);
        QVERIFY(!bloc->state().condition);
        QCOMPARE(bloc->state().statusElement, before.statusElement);
        QCOMPARE(bloc->state().process, before.process);
        QCOMPARE(field(u"customerField"_s)->text(), QString());
        QCOMPARE(field(u"deviceField"_s)->text(), QString());
        QCOMPARE(field(u"conditionField"_s)->text(), QString());

        // The job is taken in with what was typed and taken; the condition passed by again stays none.
        QVERIFY(fillTheNewJobsRequiredFields(bloc));
        QVERIFY(passThrough(u"conditionField"_s, u"conditionNotesField"_s));
        const Json sent = createWithoutSignature(bloc);
        QVERIFY(sent.is_object());
        QVERIFY(sent.value("condition", Json()).is_null());
        QCOMPARE(QString::fromStdString(sent["customer"].value("last_name", std::string())), u"Koch"_s);
        QCOMPARE(field(u"conditionField"_s)->text(), QString());
    }

    // A condition begun in "Zustand" and left by the hand, which moves down across the open list into the
    // next field, or by Tab with the hand resting on the list, is taken as the best match of what was
    // typed: the field shows what the job is saved with, before and after "Erstellt", and nothing is left
    // unsaved.
    void aBegunConditionLeftByTheHandIsTakenAsShown_data()
    {
        QTest::addColumn<bool>("byClick");
        QTest::newRow("across the list, click into the next field") << true;
        QTest::newRow("across the list and back onto it, Tab") << false;
    }
    void aBegunConditionLeftByTheHandIsTakenAsShown()
    {
        QFETCH(bool, byClick);
        AddJobBloc *bloc = openNewJobsEditor();
        QVERIFY(bloc);
        QVERIFY(fillTheNewJobsRequiredFields(bloc));
        auto *condition = editor()->findChild<CustomTextField *>(u"conditionField"_s);
        auto *next = editor()->findChild<CustomTextField *>(u"conditionNotesField"_s);
        QApplication::setActiveWindow(editor()->window());
        editor()->scrollArea()->ensureWidgetVisible(condition, 50, 250);
        QTest::mouseClick(condition->inputWidget(), Qt::LeftButton, {}, QPoint(30, 8));
        QTRY_VERIFY(condition->inputHasFocus());
        QTest::keyClicks(condition->inputWidget(), u"Geb"_s);
        QTRY_COMPARE(shownSuggestions(condition), QStringList{u"Gebrauchsspuren"_s});
        QTest::mouseMove(condition->inputWidget(), QPoint(30, 5));
        const QList<QWidget *> rows = condition->findChildren<QWidget *>(u"suggestionRow"_s);
        for (QWidget *row : rows) {
            if (row->isVisible())
                QTest::mouseMove(row, QPoint(30, row->height() / 2));
        }
        QTest::mouseMove(next->inputWidget(), QPoint(30, 8));
        if (byClick) {
            QTest::mouseClick(next->inputWidget(), Qt::LeftButton, {}, QPoint(30, 8));
        } else {
            QTest::mouseMove(rows.first(), QPoint(40, rows.first()->height() / 2));
            QTest::keyClick(condition->inputWidget(), Qt::Key_Tab);
        }
        QTRY_VERIFY(!condition->inputHasFocus());
        QTRY_VERIFY(bloc->state().condition.has_value());
        QCOMPARE(bloc->state().condition->name, u"Gebrauchsspuren"_s);
        QCOMPARE(condition->text(), u"Gebrauchsspuren"_s);

        const Json sent = createWithoutSignature(bloc);
        QVERIFY(sent.is_object());
        QCOMPARE(QString::fromStdString(sent["condition"].value("name", std::string())), u"Gebrauchsspuren"_s);
        QCOMPARE(condition->text(), u"Gebrauchsspuren"_s);
        // Closing the window asks nothing.
        QVERIFY(!editor()->hasUnsavedChanges());
    }

    // On a slow backend a condition begun and left with Tab, then "Speichern" at once: the save waits for
    // the answer that decides the condition, and the job is stored with what the field then shows.
    void aSaveWaitsForTheConditionOnItsWay()
    {
        AddJobBloc *bloc = openNewJobsEditor();
        QVERIFY(bloc);
        QVERIFY(fillTheNewJobsRequiredFields(bloc));
        auto *condition = editor()->findChild<CustomTextField *>(u"conditionField"_s);
        QApplication::setActiveWindow(editor()->window());
        condition->focusInput(Qt::TabFocusReason);
        QTRY_VERIFY(harness().networkIdle());
        harness().backend().delayRoute("GET", u"/conditions"_s, std::chrono::milliseconds(1500), 1);
        QTest::keyClicks(condition->inputWidget(), u"Geb"_s);
        QTest::keyClick(condition->inputWidget(), Qt::Key_Tab);
        QVERIFY(condition->choosing());
        const Json sent = createWithoutSignature(bloc);
        QVERIFY(sent.is_object());
        QCOMPARE(QString::fromStdString(sent["condition"].value("name", std::string())), u"Gebrauchsspuren"_s);
        QCOMPARE(condition->text(), u"Gebrauchsspuren"_s);
    }

    // "Zustand" open, Down to a condition, the hand onto another one; then "s" on a slow backend: while
    // the answer is on its way the list is closed and the hand moves on, over the page below the field,
    // coming to rest where the answer's last row ("Kein Zustand") then opens. Rows that come under a
    // resting pointer are not highlighted by it: the list shows the best match of "s" as taken, and Tab
    // or Enter takes that, which the field shows and the job is saved with.
    void rowsOpeningUnderTheRestingHandAreNotTaken_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Tab") << int(Qt::Key_Tab);
        QTest::newRow("Enter") << int(Qt::Key_Return);
    }
    void rowsOpeningUnderTheRestingHandAreNotTaken()
    {
        QFETCH(int, key);
        AddJobBloc *bloc = openNewJobsEditor();
        QVERIFY(bloc);
        QVERIFY(fillTheNewJobsRequiredFields(bloc));
        auto *condition = editor()->findChild<CustomTextField *>(u"conditionField"_s);
        QWidget *window = editor()->window();
        QApplication::setActiveWindow(window);
        editor()->scrollArea()->ensureWidgetVisible(condition, 50, 250);
        QTest::mouseClick(condition->inputWidget(), Qt::LeftButton, {}, QPoint(30, 8));
        QTRY_VERIFY(condition->inputHasFocus());
        QTRY_COMPARE(openSuggestionRows(condition),
                     (QStringList{u"Neuwertig"_s, u"Gebrauchsspuren"_s, u"Stark beschädigt"_s, u"Kein Zustand"_s}));
        QTest::keyClick(condition->inputWidget(), Qt::Key_Down);
        QCOMPARE(highlightedSuggestion(condition), u"Gebrauchsspuren"_s);
        QWidget *first = suggestionRow(condition, u"Neuwertig"_s);
        QTest::mouseMove(window, window->mapFromGlobal(first->mapToGlobal(QPoint(30, first->height() / 2))));
        QTRY_COMPARE(highlightedSuggestion(condition), u"Neuwertig"_s);
        // Where the third row stands from the input, wherever the page scrolls.
        QWidget *third = suggestionRow(condition, u"Stark beschädigt"_s);
        const QPoint thirdFromInput =
            third->mapToGlobal(QPoint(70, third->height() / 2)) - condition->inputWidget()->mapToGlobal(QPoint());

        harness().backend().delayRoute("GET", u"/conditions"_s, std::chrono::milliseconds(800), 1);
        const qsizetype asked = harness().backend().requests("GET", u"/conditions"_s).size();
        QTest::keyClicks(condition->inputWidget(), u"s"_s);
        QTRY_VERIFY(harness().backend().requests("GET", u"/conditions"_s).size() > asked &&
                    openSuggestionRows(condition).isEmpty());
        QVERIFY(scrollSettles(editor()->scrollArea()->verticalScrollBar()));
        const QPoint resting = condition->inputWidget()->mapToGlobal(QPoint()) + thirdFromInput;
        // The hand leaves the field, and then moves where the field does not see it.
        const QPoint below = resting + QPoint(0, 120);
        QTest::mouseMove(window, window->mapFromGlobal(below));
        for (const QPoint at : {below, resting})
            QVERIFY(!condition->rect().contains(condition->mapFromGlobal(at)));
        QTest::mouseMove(window, window->mapFromGlobal(resting));
        QTRY_COMPARE(openSuggestionRows(condition),
                     (QStringList{u"Gebrauchsspuren"_s, u"Stark beschädigt"_s, u"Kein Zustand"_s}));
        runUntilIdle();
        QWidget *none = suggestionRow(condition, u"Kein Zustand"_s);
        QVERIFY(none && none->rect().contains(none->mapFromGlobal(QCursor::pos())));
        const QString shown = highlightedSuggestion(condition);
        QCOMPARE(shown, u"Stark beschädigt"_s);

        QTest::keyClick(condition->inputWidget(), Qt::Key(key));
        QTRY_VERIFY(!condition->inputHasFocus());
        QTRY_VERIFY(bloc->state().condition.has_value());
        QCOMPARE(bloc->state().condition->name, shown);
        QCOMPARE(condition->text(), shown);
        const Json sent = createWithoutSignature(bloc);
        QVERIFY(sent.is_object());
        QCOMPARE(QString::fromStdString(sent["condition"].value("name", std::string())), shown);
        QCOMPARE(condition->text(), shown);
    }

    // "Auftrag anlegen" opens with the customer's list open under the focus: an Enter there (a worker
    // confirming, a scanner's trailing Enter) takes nobody, and the job is saved with the customer that
    // was typed and taken afterwards.
    void anEnterOnTheUntouchedCustomerPickerTakesNobody()
    {
        AddJobBloc *bloc = openNewJobsEditor();
        QVERIFY(bloc);
        auto *customer = editor()->findChild<CustomTextField *>(u"customerField"_s);
        QApplication::setActiveWindow(editor()->window());
        QTRY_VERIFY(customer->inputHasFocus() && !shownSuggestions(customer).isEmpty());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        runUntilIdle();
        QCOMPARE(customer->text(), QString());
        QVERIFY(!bloc->state().customer);
        QVERIFY(customer->inputHasFocus());

        QVERIFY(fillTheNewJobsRequiredFields(bloc));
        const Json sent = createWithoutSignature(bloc);
        QVERIFY(sent.is_object());
        QCOMPARE(QString::fromStdString(sent["customer"].value("last_name", std::string())), u"Koch"_s);
    }

    // The salutation's list opens under the pointer where the worker clicked "Kunde erstellen", and
    // changes under it as they type: typing "Fr" and Tab takes "Frau", which the new customer is saved
    // with.
    void aSalutationListUnderTheRestingPointerTakesTheTypedSalutation()
    {
        HomeScreen *home = openJobsPage();
        QVERIFY(home);
        QVERIFY(openNewJob(home));
        auto *customer = editor()->findChild<CustomTextField *>(u"customerField"_s);
        customer->focusInput();
        QTest::keyClicks(customer->inputWidget(), u"Greta Lindqvist"_s);
        QTest::keyClick(customer->inputWidget(), Qt::Key_Tab);
        auto *offer = customer->findChild<QPushButton *>(u"createOfferButton"_s);
        QTRY_VERIFY(offer->isVisible());
        QTest::mouseMove(offer);
        QTest::mouseClick(offer, Qt::LeftButton);

        customers::AddCustomerScreen *form = nullptr;
        QTRY_VERIFY((form = harness().view().findChild<customers::AddCustomerScreen *>()) && form->isVisible());
        auto *salutation = form->findChild<CustomTextField *>(u"salutationField"_s);
        auto *list = salutation->findChild<QWidget *>(u"suggestionList"_s);
        QTRY_VERIFY(salutation->inputHasFocus() && list->isVisible());
        // Wherever the list opened, the hand rests on it from now on.
        if (!list->rect().contains(list->mapFromGlobal(QCursor::pos())))
            QTest::mouseMove(list, QPoint(30, 10));
        QTest::keyClicks(salutation->inputWidget(), u"Fr"_s);
        const auto onlyFrau = [&] {
            const QList<QWidget *> rows = salutation->findChildren<QWidget *>(u"suggestionRow"_s);
            return list->isVisible() && std::count_if(rows.cbegin(), rows.cend(), [](QWidget *row) {
                                            return row->isVisible() &&
                                                   row->property("rowKind").toString() == u"record"_s;
                                        }) == 1;
        };
        QTRY_VERIFY(onlyFrau());
        QVERIFY(list->rect().contains(list->mapFromGlobal(QCursor::pos())));
        QTest::keyClick(salutation->inputWidget(), Qt::Key_Tab);
        QTRY_COMPARE(salutation->text(), u"Frau"_s);

        QTest::mouseClick(form->findChild<QWidget *>(u"saveButton"_s), Qt::LeftButton);
        QTRY_VERIFY(!harness().view().findChild<customers::AddCustomerScreen *>());
        const QList<BackendRequest> posts = harness().backend().requests("POST", u"/customers"_s);
        QCOMPARE(posts.size(), 1);
        QCOMPARE(QString::fromStdString(posts.first().json().value("salutation", std::string())), u"Frau"_s);
    }

    // "Kunde erstellen" for a name typed into the customer field opens the customer form with it, and
    // the customer saved there becomes the job's.
    void aCustomerTypedAndNotFoundIsCreatedWithTheTypedName()
    {
        AddJobBloc *bloc = openNewJobsEditor();
        QVERIFY(bloc);
        auto *customer = editor()->findChild<CustomTextField *>(u"customerField"_s);
        customer->focusInput();
        QTest::keyClicks(customer->inputWidget(), u"Greta Lindqvist"_s);
        QTest::keyClick(customer->inputWidget(), Qt::Key_Tab);
        auto *offer = customer->findChild<QPushButton *>(u"createOfferButton"_s);
        QTRY_VERIFY(offer->isVisible());
        QCOMPARE(offer->text(), u"„Greta Lindqvist“ nicht gefunden: Kunde erstellen"_s);
        QTest::mouseClick(offer, Qt::LeftButton);

        customers::AddCustomerScreen *form = nullptr;
        QTRY_VERIFY((form = harness().view().findChild<customers::AddCustomerScreen *>()) && form->isVisible());
        QCOMPARE(form->findChild<CustomTextField *>(u"firstNameField"_s)->text(), u"Greta"_s);
        QCOMPARE(form->findChild<CustomTextField *>(u"lastNameField"_s)->text(), u"Lindqvist"_s);
        grab(harness().view().window(), u"job_editor_customer_from_typed_name"_s);
        QTest::mouseClick(form->findChild<QWidget *>(u"saveButton"_s), Qt::LeftButton);
        QTRY_VERIFY(!harness().view().findChild<customers::AddCustomerScreen *>());
        const QList<BackendRequest> posts = harness().backend().requests("POST", u"/customers"_s);
        QCOMPARE(posts.size(), 1);
        QCOMPARE(QString::fromStdString(posts.first().json().value("first_name", std::string())), u"Greta"_s);
        QCOMPARE(QString::fromStdString(posts.first().json().value("last_name", std::string())), u"Lindqvist"_s);
        QTRY_VERIFY(bloc->state().customer && bloc->state().customer->lastName == u"Lindqvist"_s);
        QVERIFY(customer->text().contains(u"Greta Lindqvist"_s));
    }

    // Opening the editor asks the backend for each thing it shows once, also for the list of the input
    // that has the focus, and in the order the loading takes: a new job's first status, handling and
    // storage place, a stored job, its first status and its estimates.
    void openingTheEditorAsksForEachThingOnce_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("expected");
        const QString kvaStatus = u"GET /status?take=1&type=1"_s;
        const QString firstStatus = u"GET /status?take=1"_s;
        const QStringList newJob{kvaStatus, firstStatus, u"GET /processes?take=1&main=true"_s,
                                 u"GET /free-storages?take=25&skip=0&all="_s};
        QTest::newRow("new job: the customer's list")
            << 0 << (newJob + QStringList{u"GET /customers?take=25&skip=0&all=&category_inverted=supplier"_s});
        QTest::newRow("new job for a customer: the device's list")
            << 1 << (newJob + QStringList{u"GET /devices?take=25&skip=0&all=&relations=false"_s});
        QTest::newRow("stored job") << 2
                                    << QStringList{kvaStatus, u"GET /jobs/120002"_s, firstStatus,
                                                   u"GET /kvas?take=25&skip=0&all=&job_number=120002"_s};
    }
    void openingTheEditorAsksForEachThingOnce()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, expected);
        HomeScreen *home = signInReady();
        QVERIFY(home);
        JobRouteRequest request;
        if (kind == 1)
            request.customer =
                Customer::fromEntity(CustomerEntity::fromJson(harness().backend().records(u"customers"_s).front()));
        if (kind == 2)
            request.jobNumber = u"120002"_s;
        // From the home page itself, so that no list behind the editor asks for anything.
        QTRY_COMPARE(harness().app().store().state().status, StoreStatus::success);
        // Fixed wait: the home page's own requests, which come right after the sign-in, must not count.
        QTest::qWait(500);
        const qsizetype before = harness().backend().requests().size();
        QCoro::connect(entryPoints().routeToJob(home, request), home, [] {});
        QTRY_VERIFY(editor() && editor()->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(sentRequests(before).size(), expected.size(), 10000);
        // Fixed wait: a request sent twice would come within milliseconds of the first.
        QTest::qWait(300);
        QCOMPARE(sentRequests(before), expected);
    }

    // Saving a stored job asks for the last status, saves, and loads the saved job again, each once; the
    // backend's announcement of the change reloads nothing more.
    void savingAStoredJobSendsTheStatusTheSaveAndTheReloadOnce()
    {
        HomeScreen *home = signInReady();
        QVERIFY(home);
        QVERIFY(openSavedJob(static_cast<QWidget *>(home), u"120002"_s));
        AddJobBloc *bloc = editor()->bloc();
        m_statuses.emplace(*bloc);
        auto *color = editor()->findChild<CustomTextField *>(u"colorField"_s);
        color->focusInput();
        QTest::keyClick(color->inputWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(color->inputWidget(), u"Mitternachtsblau"_s);
        const qsizetype before = harness().backend().requests().size();
        const qsizetype beforeSave = m_statuses->statuses.size();
        QTest::mouseClick(editor()->findChild<QWidget *>(u"topSaveButton"_s), Qt::LeftButton);
        QVERIFY(m_statuses->passesThrough(AddJobStatus::saved, beforeSave));
        QVERIFY(m_statuses->passesThrough(AddJobStatus::loaded,
                                          m_statuses->statuses.indexOf(AddJobStatus::saved, beforeSave)));
        const QStringList expected{u"GET /status?take=1&sort=-status_index"_s,
                                   u"PUT /jobs/120002"_s,
                                   u"GET /status?take=1&type=1"_s,
                                   u"GET /jobs/120002"_s,
                                   u"GET /status?take=1"_s,
                                   u"GET /kvas?take=25&skip=0&all=&job_number=120002"_s};
        QTRY_COMPARE_WITH_TIMEOUT(sentRequests(before).size(), expected.size(), 10000);
        // Fixed wait: the backend's announcement of the save arrives within milliseconds and must load
        // nothing again.
        QTest::qWait(300);
        QCOMPARE(sentRequests(before), expected);
        const QList<BackendRequest> puts = harness().backend().requests("PUT", u"/jobs/120002"_s);
        QCOMPARE(QString::fromStdString(puts.first().json().value("color", std::string())), u"Mitternachtsblau"_s);
    }

    // The branch's smartphone places are taken, the other branch has free ones: when the device changes
    // to a smartphone the editor proposes none of the other branch's places, and the storage field
    // offers none of them either.
    void storagePlacesOfAnotherBranchAreNeverOffered()
    {
        TestBackend &backend = harness().backend();
        for (const Json &place : backend.records(u"storages"_s)) {
            const std::string name = place.value("name", std::string());
            if (name == "A1" || name == "A2")
                QVERIFY(backend
                            .updateRecord(u"storages"_s, QString::number(place.value("storage_index", 0)),
                                          {{"jobIds", {{"job_number", "120001"}}}})
                            .has_value());
        }
        AddJobBloc *bloc = openNewJobsEditor();
        QVERIFY(bloc);
        QCOMPARE(bloc->state().currentUser.branchNumber, std::optional<int>(1));
        QVERIFY(bloc->state().storagePlace);
        QCOMPARE(bloc->state().storagePlace->name, u"B1"_s);

        // The smartphone's group is not the tablet place's: the branch has no free place for it.
        QVERIFY(pick(u"deviceField"_s, u"iPhone 13"_s, [&] { return bloc->state().device.has_value(); }));
        QTRY_COMPARE(bloc->state().status, AddJobStatus::loaded);
        QVERIFY(!harness().backend().requests("GET", u"/free-storages"_s).isEmpty());
        QCOMPARE(harness().backend().requests("GET", u"/free-storages"_s).last().queryValue(u"group"_s),
                 u"Smartphone"_s);
        QVERIFY2(!bloc->state().storagePlace, qPrintable(bloc->state().storagePlace->name));
        auto *storage = editor()->findChild<CustomTextField *>(u"storageField"_s);
        QCOMPARE(storage->text(), QString());

        // Picked again in the field: the other branch's places are neither listed nor taken when typed.
        QTest::mouseClick(storage->inputWidget(), Qt::LeftButton);
        QTRY_VERIFY(storage->inputHasFocus() && storage->findChild<QWidget *>(u"suggestionList"_s)->isVisible());
        QCOMPARE(shownSuggestions(storage), QStringList());
        QTest::keyClicks(storage->inputWidget(), u"N2"_s);
        QTest::keyClick(storage->inputWidget(), Qt::Key_Tab);
        QTRY_VERIFY(!storage->inputHasFocus());
        // "N" and "N2" are asked one after the other and may arrive in either order.
        QTRY_VERIFY(receivedWithQuery(harness().backend(), "GET", u"/free-storages"_s, u"all"_s, u"N2"_s));
        // Fixed wait: the answer to "N2" must choose nothing; it arrives within milliseconds.
        QTest::qWait(300);
        QVERIFY(!bloc->state().storagePlace);
    }
};

MORVANTIS_TEST(JobEditorEndToEndTest)
#include "job_editor_end_to_end_test.moc"
