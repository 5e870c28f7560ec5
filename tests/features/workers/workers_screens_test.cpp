/*
 * Tests the workers list, the worker editor and the contract screens as real widgets on top of the
 * blocs and the in-memory repositories. Widgets are found by object name; a test types, clicks or
 * calls save, then waits for the bloc's state or the fake's record to show the effect. Questions
 * to the user go to a scripted dialog service, whose answers have to be queued before the action
 * that asks. Where a test shows that nothing was sent, it first lets the event loop run idle, so
 * that a late call would be noticed.
 */
#include <cmath>
#include <limits>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "components/custom_data_table.h"
#include "components/custom_text_field.h"
#include "components/theme.h"
#include "fake_worker_user_repository.h"
#include "features/workers/blocs/add_worker_bloc.h"
#include "features/workers/blocs/worker_bloc.h"
#include "features/workers/dialogs/edit_contract_dialog.h"
#include "features/workers/screens/add_contract_screen.h"
#include "features/workers/screens/add_worker_screen.h"
#include "features/workers/screens/workers_screen.h"
#include "support/fakes/fake_branch_repository.h"
#include "support/fakes/fake_catalogue_repositories.h"
#include "support/legibility.h"
#include "support/run_until_idle.h"
#include "support/scripted_dialog_service.h"
#include "support/settled_picture.h"
#include "support/test_main.h"
#include "support/whole_program.h"

using namespace workers;

namespace {

// Types key by key, so the field's limits on input apply as they do for a user; setText would pass
// by a validator. The old text is cleared first, so typing an empty text leaves the field empty.
// The field's input widget must be a QLineEdit.
void workersScreensType(CustomTextField *field, const QString &text)
{
    auto *edit = qobject_cast<QLineEdit *>(field->inputWidget());
    edit->clear();
    QTest::keyClicks(edit, text);
}

void workersScreensGrab(QWidget *widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("MORVANTIS_SCREENSHOT_DIR");
    // Without the variable the widget is left as it is. With it, the widget is resized and shown,
    // and the rest of the test runs on it in that state.
    if (dir.isEmpty())
        return;
    widget->resize(900, 1100);
    widget->show();
    settledPicture(widget).save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

class WorkersScreensTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Three workers cover the cases the tests need: an administrator, an ordinary worker, and one
    // whose branch 9 is missing from the branch list.
    void init()
    {
        m_users = std::make_shared<FakeWorkerUserRepository>();
        m_branches = std::make_shared<FakeBranchRepository>();
        m_statuses = std::make_shared<FakeStatusRepository>();
        m_dialogs = std::make_shared<ScriptedDialogService>();
        m_branches->branches = {fakeBranch(1, QStringLiteral("Mitte"))};
        // The last value is the default, so a worker without an entry of their own has this
        // permission.
        m_users->catalog = {{QStringLiteral("invoices"), QStringLiteral("Rechnungen"),
                             QStringLiteral("Darf Rechnungen schreiben"), true}};
        m_admin = workerRecord(QStringLiteral("chef@x.de"), QStringLiteral("Chef"), QStringLiteral("Zander"), true, 1);
        m_anna = workerRecord(QStringLiteral("anna@x.de"), QStringLiteral("Anna"), QStringLiteral("Ast"), false, 1);
        // The order fixes the table's rows: the admin is row 0, Anna row 1 and Olaf row 2.
        m_users->users = {
            m_admin, m_anna,
            workerRecord(QStringLiteral("ohne@x.de"), QStringLiteral("Olaf"), QStringLiteral("Ohne"), false, 9)};
    }

    void theListShowsBranchesInitialsAndTheBackendTotal()
    {
        WorkerBloc bloc(m_branches, m_users);
        WorkersServices services{.dialogs = m_dialogs, .signedIn = m_admin};
        // Stands for opening the editor, which this test does not need.
        WorkersScreen screen(
            bloc, services,
            [](QWidget *, std::optional<Branch>, std::optional<User>) -> QCoro::Task<void> { co_return; });
        bloc.add(LoadBranchesWorker{});
        bloc.add(LoadWorker{});
        QTRY_COMPARE(bloc.state().status, WorkerStatus::loaded);
        // Branches and workers load separately, and the first column needs both to tell a known
        // branch from an unknown one.
        QTRY_VERIFY(bloc.state().branches.has_value());
        // Anna Ast in branch 1: the number stands in the first cell and the initials AA in the
        // second.
        const QList<TableCell> own = screen.cells(1);
        QCOMPARE(own[0].text, QStringLiteral("1"));
        QCOMPARE(own[1].text, QStringLiteral("AA"));
        // Olaf has the number 9, but no loaded branch carries it, so a dash and a tip take its
        // place.
        const QList<TableCell> none = screen.cells(2);
        QCOMPARE(none[0].text, QStringLiteral("-"));
        QCOMPARE(none[0].toolTip, QStringLiteral("Mitarbeiter in keiner\nFiliale"));
        workersScreensGrab(&screen, QStringLiteral("workers_list"));
    }

    // Each row's branch box shows whole in its column, and its edit sign is as large as in the other
    // lists.
    void theBranchBoxesAndEditSignsShowWhole()
    {
        // The program's theme pads each cell's text area: the badge is wider than what is left between.
        Theme::instance().applyTo(qApp);
        WorkerBloc bloc(m_branches, m_users);
        WorkersServices services{.dialogs = m_dialogs, .signedIn = m_admin};
        WorkersScreen screen(
            bloc, services,
            [](QWidget *, std::optional<Branch>, std::optional<User>) -> QCoro::Task<void> { co_return; });
        screen.resize(1280, 720);
        screen.show();
        // What is visible of a cell's widget can be measured only once the window is on the
        // screen.
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        bloc.add(LoadBranchesWorker{});
        bloc.add(LoadWorker{});
        auto *view = screen.findChild<QTableView *>(QStringLiteral("recordsTable"));
        QTRY_COMPARE(view->model()->rowCount(), 3);
        // The widgets in the cells may come later than the rows, so the wait is for the last
        // row's.
        QTRY_VERIFY(view->indexWidget(view->model()->index(2, 0)));
        wholeprogram::screenshotInBothShades(&screen, QStringLiteral("workers_list"));
        for (int row = 0; row < 3; ++row) {
            QWidget *box = view->indexWidget(view->model()->index(row, 0));
            // The name is compared without its first b, so it fits whether that letter is small or
            // a capital within a longer name.
            QVERIFY(box && box->objectName().endsWith(QStringLiteral("ranchBadge")));
            // The visible region is clipped by the parents. It equals the box's own rectangle only
            // if the column and row cut nothing off.
            QCOMPARE(box->visibleRegion().boundingRect(), box->rect());
            // The edit sign stands in the last column.
            QWidget *edit = view->indexWidget(view->model()->index(row, view->model()->columnCount() - 1));
            QVERIFY(edit);
            const QImage shown = edit->grab().toImage();
            // Measures the drawn sign against the ground colour, not the widget around it, which
            // could be large while the pencil in it is tiny.
            const QRect pencil = inkBounds(shown, edit->rect(), groundColour(shown, edit->rect()));
            QVERIFY2(pencil.width() >= 14 && pencil.height() >= 14,
                     qPrintable(QStringLiteral("a pencil of %1×%2 px").arg(pencil.width()).arg(pencil.height())));
        }
    }

    void aWorkerSeesOnlyTheirOwnBasics()
    {
        AddWorkerBloc bloc(m_branches->branches.first(), m_branches, m_statuses, m_users, m_anna);
        bloc.add(LoadStatusUser{});
        // Anna is both the worker being edited and the one signed in, and she is no admin.
        AddWorkerScreen screen(bloc, WorkersServices{.dialogs = m_dialogs, .signedIn = m_anna});
        QTRY_COMPARE(bloc.state().status, AddWorkerStatus::loaded);
        QCOMPARE(screen.field(QStringLiteral("firstNameField"))->text(), QStringLiteral("Anna"));
        // The admin box and the PIN button are not built at all for her, whereas the delete button
        // exists but is hidden; hence the two kinds of check. isVisibleTo is asked because the
        // screen itself is never shown here, so isVisible would be false in any case.
        QVERIFY(!screen.findChild<QCheckBox *>(QStringLiteral("adminCheckBox")));
        QVERIFY(!screen.findChild<QWidget *>(QStringLiteral("setPinButton")));
        QVERIFY(!screen.findChild<QToolButton *>(QStringLiteral("deleteWorkerButton"))->isVisibleTo(&screen));
        screen.save();
        QTRY_COMPARE(bloc.state().status, AddWorkerStatus::saved);
        // Saving her own basics leaves the permissions out, and the untouched password counts as
        // no change.
        QVERIFY(!m_users->sentPermissions);
        QCOMPARE(m_users->sentPassword, std::nullopt);
    }

    void anAdministratorSeesEverythingAndAdminsHaveAllPermissions()
    {
        AddWorkerBloc bloc(m_branches->branches.first(), m_branches, m_statuses, m_users, m_anna);
        bloc.add(LoadStatusUser{});
        AddWorkerScreen screen(bloc, WorkersServices{.dialogs = m_dialogs, .signedIn = m_admin});
        // The same size as in workersScreensGrab, so a run with screenshots has the same layout as
        // one without.
        screen.resize(900, 1100);
        screen.show(); // laid out, so that a click lands on the check box
        QTRY_COMPARE(bloc.state().status, AddWorkerStatus::loaded);
        // The permission boxes are built from the catalogue, so their presence is waited for as
        // well.
        QTRY_VERIFY(screen.findChild<QCheckBox *>(QStringLiteral("permission_invoices")));
        QVERIFY(screen.findChild<QWidget *>(QStringLiteral("setPinButton")));
        QVERIFY(screen.findChild<QToolButton *>(QStringLiteral("deleteWorkerButton"))->isVisibleTo(&screen));
        auto *admin = screen.findChild<QCheckBox *>(QStringLiteral("adminCheckBox"));
        QTRY_VERIFY(admin->isVisible()); // the loaded form's widgets show a turn after it is built
        workersScreensGrab(&screen, QStringLiteral("worker_editor"));
        QTest::mouseClick(admin, Qt::LeftButton);
        QTRY_VERIFY(bloc.state().admin);
        // As an admin the worker has all permissions, so the box stays checked but can no longer
        // be changed. It is looked up anew at each poll, so no pointer is kept to a box the form
        // might replace.
        QTRY_VERIFY(!screen.findChild<QCheckBox *>(QStringLiteral("permission_invoices"))->isEnabled());
        QVERIFY(screen.findChild<QCheckBox *>(QStringLiteral("permission_invoices"))->isChecked());
    }

    void theEditorClosesOnlyAfterTheDeleteWasConfirmed()
    {
        AddWorkerBloc bloc(std::nullopt, m_branches, m_statuses, m_users, m_anna);
        AddWorkerScreen screen(bloc, WorkersServices{.dialogs = m_dialogs, .signedIn = m_admin});
        // Has to listen before the click, or an early close request would be missed.
        QSignalSpy closing(&screen, &AddWorkerScreen::closeRequested);
        // Holding the call back gives a moment in which the user has agreed but the backend has
        // not yet answered.
        m_users->script.stall(QStringLiteral("deleteUser"));
        m_dialogs->deleteAnswers.enqueue(true);
        QTest::mouseClick(screen.findChild<QToolButton *>(QStringLiteral("deleteWorkerButton")), Qt::LeftButton);
        // One waiting call proves that the delete is under way, so the zero below means the editor
        // waits for the answer and not that nothing has begun.
        QTRY_COMPARE(m_users->script.waitingCount(), 1);
        QCOMPARE(closing.size(), 0);
        m_users->script.release();
        QTRY_COMPARE(closing.size(), 1);
    }

    void contractsAreListedNewestFirstAndOnlyOneRuns()
    {
        User worker = m_anna;
        WorkContract ended;
        ended.workContractId = QStringLiteral("c1");
        ended.userEmail = worker.email;
        ended.startDate = QDateTime(QDate(2024, 1, 1), QTime(0, 0));
        ended.endDate = QDateTime(QDate(2024, 12, 31), QTime(0, 0));
        ended.hoursPerWeek = 20;
        ended.paymentPerHour = 12;
        // A copy, so email and hours carry over; id, start, end and wage are set anew. Without the
        // reset it would keep the end of 2024 and count as ended too.
        WorkContract running = ended;
        running.workContractId = QStringLiteral("c2");
        running.startDate = QDateTime(QDate(2025, 1, 1), QTime(0, 0));
        running.endDate.reset();
        running.paymentPerHour = 12.5;
        // The older contract is put first, so the order on the screen has to come from sorting.
        worker.workContracts = {ended, running};
        AddWorkerBloc bloc(std::nullopt, m_branches, m_statuses, m_users, worker);
        AddContractScreen screen(bloc, WorkersServices{.dialogs = m_dialogs, .signedIn = m_admin});
        // A contract without an end is still running, and a second one may not be added beside it.
        QVERIFY(!screen.findChild<QToolButton *>(QStringLiteral("addContractButton"))->isEnabled());
        QCOMPARE(screen.findChild<QToolButton *>(QStringLiteral("addContractButton"))->toolTip(),
                 QStringLiteral("Es besteht bereits ein aktiver Vertrag"));
        const QList<QLabel *> periods = screen.findChildren<QLabel *>(QStringLiteral("periodLabel"));
        // The first label belongs to c2, which starts in 2025 and has no end.
        QCOMPARE(periods.first()->text(), QStringLiteral("01.01.2025 - unbefristet"));
        QStringList lines;
        for (QLabel *line : screen.findChildren<QLabel *>(QStringLiteral("contractLine")))
            lines << line->text();
        // The list writes the wage of 12 with two decimals. The pause limit was never set, so the
        // line names the shop's setting.
        QVERIFY(lines.contains(QStringLiteral("Stundenlohn: 12,00 €")));
        QVERIFY(lines.contains(QStringLiteral("Max. Pause pro Tag: Shop-Einstellung")));
        workersScreensGrab(&screen, QStringLiteral("contracts"));

        // The field shows at least one decimal and a comma: 12.5 becomes 12,5 and 12 becomes 12,0.
        QCOMPARE(EditContractDialog::wageText(12.5), QStringLiteral("12,5"));
        QCOMPARE(EditContractDialog::wageText(12), QStringLiteral("12,0"));
        // Given a contract, the dialog edits it, and the save goes out as an update of c2.
        EditContractDialog dialog(bloc, m_dialogs, nullptr, worker.email, running);
        // Notes alone ask nothing.
        dialog.field(QStringLiteral("notesField"))->setText(QStringLiteral("Frühdienst"));
        dialog.save();
        QTRY_VERIFY(m_users->script.calls.contains(QStringLiteral("updateWorkContract c2")));
        // Waits for the save to end, so that the next one does not overlap with it.
        QTRY_COMPARE(bloc.state().status, AddWorkerStatus::saved);
        QCOMPARE(m_dialogs->deleteRequests.size(), 0);
        // A new wage asks first; refused, nothing is sent.
        workersScreensType(dialog.field(QStringLiteral("wageField")), QStringLiteral("13"));
        // Queued before save, which asks the question; false is the user's refusal.
        m_dialogs->deleteAnswers.enqueue(false);
        // The calls so far are the mark against which both refused saves below are measured.
        const int sent = m_users->script.calls.size();
        dialog.save();
        QTRY_COMPARE(m_dialogs->deleteRequests.size(), 1);
        // The question comes from the delete confirmation, with its verb replaced by the one for
        // changing.
        QCOMPARE(m_dialogs->deleteRequests.first().deleteReplacement, QStringLiteral("ändern"));
        // Gives a call sent in spite of the refusal the time to reach the record before the count
        // is compared.
        runUntilIdle();
        QCOMPARE(m_users->script.calls.size(), sent);
        // An end before the start is refused.
        dialog.setEndDate(QDate(2024, 6, 1));
        dialog.save();
        QTRY_COMPARE(dialog.findChild<QLabel *>(QStringLiteral("dateErrorLabel"))->text(),
                     QStringLiteral("Das Ende darf nicht vor dem Beginn liegen."));
        QCOMPARE(m_users->script.calls.size(), sent);
    }

    // Hours, vacation days and the pause limit take whole numbers of 0 or more (the fields take digits
    // only); a number too long to read is refused rather than saved as 0, and only the pause limit may
    // stay empty (the shop's setting). A refused contract is not sent.
    void contractNumbersMustBeWhole_data()
    {
        // The error column also tells the outcome: an empty text means that the contract is sent.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error");
        const QString wholeNumber = QStringLiteral("Bitte eine ganze Zahl (0 oder mehr) eingeben");
        // Eleven digits, above the 2147483647 that a 32-bit int can hold, so the field accepts the
        // keys but the number cannot be read.
        const QString tooLong = QStringLiteral("99999999999");
        QTest::newRow("hours too long to read") << "hoursField" << tooLong << wholeNumber;
        // Zero is a valid number and must not be taken for an empty field.
        QTest::newRow("hours zero") << "hoursField"
                                    << "0" << QString();
        QTest::newRow("vacation too long to read") << "vacationField" << tooLong << wholeNumber;
        QTest::newRow("vacation empty") << "vacationField"
                                        << ""
                                        << "Urlaubstage pro Jahr kann nicht leer sein";
        QTest::newRow("pause too long to read") << "pauseField" << tooLong << wholeNumber;
        // The one field here that may stay empty; vacation days above are refused in the same
        // case.
        QTest::newRow("pause empty") << "pauseField"
                                     << "" << QString();
        QTest::newRow("pause whole") << "pauseField"
                                     << "45" << QString();
    }

    // The hourly wage is money: read as German input in whole cents, never stored as 0 for a grouped
    // amount, and refused under the field when it is no amount.
    void theWageIsAnAmountInWholeCents_data()
    {
        QTest::addColumn<QString>("typed");
        // NaN marks a refusal because an ordinary number, 0 included, could be a stored wage.
        QTest::addColumn<double>("stored"); // NaN: refused
        QTest::addColumn<QString>("error");
        const double refused = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("with a comma") << QStringLiteral("12,50") << 12.5 << QString();
        // The point groups thousands and the comma separates the cents: 1.234,56 is 1234.56, not
        // 1.23 and not 0.
        QTest::newRow("grouped") << QStringLiteral("1.234,56") << 1234.56 << QString();
        // With two digits after it and no comma, the point is read as the decimal sign.
        QTest::newRow("a point") << QStringLiteral("13.75") << 13.75 << QString();
        // Three decimals would need half a cent, so the amount is refused rather than rounded.
        QTest::newRow("a fraction of a cent")
            << QStringLiteral("12,505") << refused
            << QStringLiteral("Bitte einen Betrag mit höchstens zwei Nachkommastellen eingeben");
        QTest::newRow("an exponent") << QStringLiteral("1e3") << refused
                                     << QStringLiteral("Bitte eine gültige Dezimalzahl eingeben");
    }
    void theWageIsAnAmountInWholeCents()
    {
        QFETCH(QString, typed);
        QFETCH(double, stored);
        QFETCH(QString, error);
        AddWorkerBloc bloc(std::nullopt, m_branches, m_statuses, m_users, m_anna);
        // Without a contract the dialog makes a new one, so a save that goes through adds to the
        // fake's empty list.
        EditContractDialog dialog(bloc, m_dialogs, nullptr, m_anna.email, std::nullopt);
        // Hours and vacation get valid values, so the wage alone decides whether the save goes
        // through.
        workersScreensType(dialog.field(QStringLiteral("hoursField")), QStringLiteral("20"));
        workersScreensType(dialog.field(QStringLiteral("vacationField")), QStringLiteral("24"));
        workersScreensType(dialog.field(QStringLiteral("wageField")), typed);
        dialog.save();
        runUntilIdle();
        // Checked for all rows; for an accepted wage the expected text is empty.
        QCOMPARE(dialog.field(QStringLiteral("wageField"))->errorText(), error);
        // NaN is unequal even to itself, so a refusal is recognised with isnan and not by
        // comparison.
        if (std::isnan(stored)) {
            QVERIFY(m_users->contracts.isEmpty());
            return;
        }
        QCOMPARE(m_users->contracts.size(), 1);
        QCOMPARE(m_users->contracts.first().paymentPerHour, stored);
    }

    void contractNumbersMustBeWhole()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, error);
        AddWorkerBloc bloc(std::nullopt, m_branches, m_statuses, m_users, m_anna);
        EditContractDialog dialog(bloc, m_dialogs, nullptr, m_anna.email, std::nullopt);
        // All required fields are filled in first, then the tested one is typed over. A refusal
        // can thus come from that field alone.
        workersScreensType(dialog.field(QStringLiteral("hoursField")), QStringLiteral("20"));
        workersScreensType(dialog.field(QStringLiteral("wageField")), QStringLiteral("12"));
        workersScreensType(dialog.field(QStringLiteral("vacationField")), QStringLiteral("24"));
        workersScreensType(dialog.field(field), typed);
        dialog.save();
        runUntilIdle();
        QCOMPARE(dialog.field(field)->errorText(), error);
        // Sent exactly when no error is expected, so one line covers both kinds of rows.
        QCOMPARE(m_users->script.calls.contains(QStringLiteral("createWorkContract")), error.isEmpty());
    }

private:
    std::shared_ptr<FakeWorkerUserRepository> m_users;
    std::shared_ptr<FakeBranchRepository> m_branches;
    std::shared_ptr<FakeStatusRepository> m_statuses;
    std::shared_ptr<ScriptedDialogService> m_dialogs;
    // Copies of the records in the list. Tests hand them over as the signed-in user, the edited
    // worker or both, which decides what the editor shows.
    User m_admin;
    User m_anna;
};

MORVANTIS_TEST(WorkersScreensTest)
#include "workers_screens_test.moc"
