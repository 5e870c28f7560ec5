#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "components/container_icon_button.h"
#include "components/custom_text_field.h"
#include "components/display_elements.h"
#include "core/local_cache.h"
#include "fake_time_terminal_repository.h"
#include "features/time_terminal/dialogs/terminal_pin_dialog.h"
#include "features/time_terminal/dialogs/terminal_stamp_dialog.h"
#include "features/time_terminal/screens/time_terminal_screen.h"
#include "support/fakes/fake_branch_repository.h"
#include "support/run_until_idle.h"
#include "support/scripted_dialog_service.h"
#include "support/settled_picture.h"
#include "support/test_main.h"

using namespace time_terminal;

namespace {

const QDateTime terminalScreensNow(QDate(2026, 3, 18), QTime(9, 41, 45));

QString terminalScreensText(QWidget *root, const QString &name)
{
    auto *label = root->findChild<QLabel *>(name);
    return label ? label->text() : QStringLiteral("<none>");
}

void terminalScreensGrab(QWidget *widget, const QString &name, QSize size)
{
    const QString dir = qEnvironmentVariable("MORVANTIS_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    widget->resize(size);
    widget->show();
    settledPicture(widget).save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

void terminalScreensType(CustomTextField *field, const QString &text)
{
    auto *edit = qobject_cast<QLineEdit *>(field->inputWidget());
    edit->clear();
    QTest::keyClicks(edit, text);
}

} // namespace

class TimeTerminalScreensTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        setPreferenceStorePath(m_dir.filePath(QStringLiteral("screens%1.ini").arg(++m_round)));
        m_branches = std::make_shared<FakeBranchRepository>();
        m_terminal = std::make_shared<FakeTimeTerminalRepository>();
        m_terminal->status.hasExitPin = true;
        m_terminal->status.pausesEnabled = true;
        TerminalEmployee anna = terminalEmployee(QStringLiteral("anna@x.de"), QStringLiteral("Anna"),
                                                 QStringLiteral("Ast"), TerminalEmployeeState::working);
        anna.since = QDateTime(QDate(2026, 3, 18), QTime(8, 0));
        m_terminal->status.employees = {
            anna, terminalEmployee(QStringLiteral("bert@x.de"), QStringLiteral("Bert"), QStringLiteral("Bux")),
            terminalEmployee(QStringLiteral("cem@x.de"), QStringLiteral("Cem"), QStringLiteral("Cay"),
                             TerminalEmployeeState::absent, false)};
        m_dialogs = std::make_shared<ScriptedDialogService>();
        m_bloc = std::make_unique<TimeTerminalBloc>(m_branches, m_terminal, [] { return terminalScreensNow; });
    }

    void cleanup()
    {
        m_bloc.reset();
        setPreferenceStorePath(QString());
    }

    void stampingNeedsFourDigitsAndTakesSixAtMost()
    {
        m_bloc->add(LoadTimeTerminal{});
        QTRY_COMPARE(m_bloc->state().status, TimeTerminalStatus::loaded);
        TerminalStampDialog dialog(*m_bloc, m_bloc->state().employees[1]);
        for (const char *digit : {"1", "2", "3"})
            dialog.input(QString::fromLatin1(digit));
        auto *start = dialog.findChild<ContainerIconButton *>(QStringLiteral("action-start"));
        QVERIFY(!start->isEnabled());
        QTest::keyClick(&dialog, Qt::Key_Return);
        QVERIFY(m_terminal->pins.isEmpty());
        for (const char *digit : {"4", "5", "6", "7"})
            dialog.input(QString::fromLatin1(digit));
        QCOMPARE(dialog.pinLength(), 6);
        QVERIFY(dialog.findChild<ContainerIconButton *>(QStringLiteral("action-start"))->isEnabled());

        m_terminal->stampFailure = TerminalStampException(TerminalStampFailure::wrongPin, QStringLiteral("bad pin"));
        QTest::mouseClick(dialog.findChild<ContainerIconButton *>(QStringLiteral("action-start")), Qt::LeftButton);
        QTRY_COMPARE(terminalScreensText(&dialog, QStringLiteral("errorLabel")), QStringLiteral("PIN ist falsch."));
        QCOMPARE(dialog.pinLength(), 0);
        QCOMPARE(dialog.phase(), TerminalStampDialog::Phase::pin);
        QCOMPARE(m_terminal->pins, QStringList{QStringLiteral("123456")});
    }

    void enterStampsOnlyWhenOneActionIsOffered()
    {
        m_bloc->add(LoadTimeTerminal{});
        QTRY_COMPARE(m_bloc->state().status, TimeTerminalStatus::loaded);
        TerminalStampDialog dialog(*m_bloc, m_bloc->state().employees[0],
                                   TerminalStampTiming{.success = std::chrono::milliseconds(50)});
        QSignalSpy closed(&dialog, &TerminalStampDialog::closeWith);
        for (const char *digit : {"1", "2", "3", "4"})
            QTest::keyClicks(&dialog, QString::fromLatin1(digit));
        QTest::keyClick(&dialog, Qt::Key_Return); // pause and clock out are both offered
        runUntilIdle();
        QVERIFY(m_terminal->pins.isEmpty());
        dialog.stamp(TerminalAction::stop);
        QTRY_COMPARE(dialog.phase(), TerminalStampDialog::Phase::success);
        QVERIFY(terminalScreensText(&dialog, QStringLiteral("successLabel"))
                    .startsWith(QStringLiteral("Schönen Feierabend, Anna")));
        QCOMPARE(m_bloc->state().employees[0].state, TerminalEmployeeState::absent); // the tile knows at once
        QTRY_COMPARE(closed.size(), 1);
        const auto result = closed.first().first().value<std::optional<TerminalStampDialogResult>>();
        QVERIFY(result && result->employee);
    }

    void idleClosesWithoutResultAndNoPinShowsTheNotice()
    {
        m_bloc->add(LoadTimeTerminal{});
        QTRY_COMPARE(m_bloc->state().status, TimeTerminalStatus::loaded);
        TerminalStampDialog dialog(*m_bloc, m_bloc->state().employees[2],
                                   TerminalStampTiming{.idle = std::chrono::milliseconds(60)});
        QCOMPARE(dialog.phase(), TerminalStampDialog::Phase::noPin);
        QVERIFY(!dialog.findChild<QWidget *>(QStringLiteral("terminalNumpad")));
        QSignalSpy closed(&dialog, &TerminalStampDialog::closeWith);
        QTRY_COMPARE(closed.size(), 1);
        QVERIFY(!closed.first().first().value<std::optional<TerminalStampDialogResult>>().has_value());
    }

    void failuresThatCloseCarryTheirText_data()
    {
        QTest::addColumn<TerminalStampFailure>("failure");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");
        QTest::newRow("already running") << TerminalStampFailure::alreadyRunning << QString()
                                         << QStringLiteral(
                                                "Du bist bereits eingestempelt. Die Anzeige wurde aktualisiert.");
        QTest::newRow("expired sign-in")
            << TerminalStampFailure::other
            << QStringLiteral("Die Anmeldung am Terminal ist abgelaufen. Bitte erneut anmelden.")
            << QStringLiteral("Die Anmeldung am Terminal ist abgelaufen. Bitte erneut anmelden.");
        QTest::newRow("other") << TerminalStampFailure::other << QStringLiteral("kaputt")
                               << QStringLiteral("Beim Stempeln ist ein Fehler aufgetreten. Bitte versuche es erneut.");
    }

    void failuresThatCloseCarryTheirText()
    {
        QFETCH(TerminalStampFailure, failure);
        QFETCH(QString, message);
        QFETCH(QString, expected);
        m_bloc->add(LoadTimeTerminal{});
        QTRY_COMPARE(m_bloc->state().status, TimeTerminalStatus::loaded);
        m_terminal->stampFailure =
            TerminalStampException(failure, message.isEmpty() ? std::nullopt : std::optional<QString>(message));
        TerminalStampDialog dialog(*m_bloc, m_bloc->state().employees[1]);
        QSignalSpy closed(&dialog, &TerminalStampDialog::closeWith);
        for (const char *digit : {"1", "2", "3", "4"})
            dialog.input(QString::fromLatin1(digit));
        dialog.stamp(TerminalAction::start);
        QTRY_COMPARE(closed.size(), 1);
        const auto result = closed.first().first().value<std::optional<TerminalStampDialogResult>>();
        QCOMPARE(result->message, expected);
    }

    void pinDialogShowsEachProblemUnderItsField()
    {
        TerminalPinDialog dialog(TerminalPinDialog::exitPinConfig());
        QSignalSpy saved(&dialog, &TerminalPinDialog::saved);
        terminalScreensType(dialog.pinField(), QStringLiteral("123456789"));
        terminalScreensType(dialog.repeatField(), QStringLiteral("123456789"));
        dialog.save();
        QCOMPARE(dialog.pinField()->errorText(), QStringLiteral("Bitte 4 bis 8 Ziffern eingeben"));
        terminalScreensType(dialog.pinField(), QStringLiteral("12345678"));
        terminalScreensType(dialog.repeatField(), QStringLiteral("12345679"));
        dialog.save();
        QCOMPARE(dialog.pinField()->errorText(), QString());
        QCOMPARE(dialog.repeatField()->errorText(), QStringLiteral("Die PINs stimmen nicht überein"));
        QVERIFY(saved.isEmpty());
        terminalScreensType(dialog.repeatField(), QStringLiteral("12345678"));
        dialog.save();
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved.first().first().toString(), QStringLiteral("12345678"));

        TerminalPinDialog worker(TerminalPinDialog::workerPinConfig(QStringLiteral("Anna Ast")));
        terminalScreensType(worker.pinField(), QStringLiteral("1234567"));
        worker.save();
        QCOMPARE(worker.pinField()->errorText(), QStringLiteral("Bitte 4 bis 6 Ziffern eingeben"));
        QCOMPARE(worker.repeatField()->errorText(), QStringLiteral("PIN wiederholen kann nicht leer sein"));
    }

    void leavingNeedsTheExitPin()
    {
        m_bloc->add(LoadTimeTerminal{});
        TimeTerminalScreen screen(*m_bloc, QStringLiteral("Handy Hospital"), true,
                                  TimeTerminalServices{.dialogs = m_dialogs, .clock = [] {
                                                           return terminalScreensNow;
                                                       }});
        QSignalSpy left(&screen, &TimeTerminalScreen::left);
        QTRY_COMPARE(m_bloc->state().status, TimeTerminalStatus::loaded);
        QCOMPARE(terminalScreensText(&screen, QStringLiteral("presentLabel")), QStringLiteral("1 von 3 anwesend"));
        QCOMPARE(terminalScreensText(&screen, QStringLiteral("terminalLabel")), QStringLiteral("Stempel-Terminal"));
        QCOMPARE(terminalScreensText(&screen, QStringLiteral("clockLabel")), QStringLiteral("09:41"));
        terminalScreensGrab(&screen, QStringLiteral("terminal"), QSize(1000, 700));

        QTest::keyClick(&screen, Qt::Key_Escape);
        QCOMPARE(screen.exitPurpose(), TimeTerminalScreen::ExitPurpose::exit);
        screen.requestLeave(); // a second attempt opens no second overlay
        QCOMPARE(screen.findChildren<QWidget *>(QStringLiteral("exitPinOverlay")).size(), 1);
        auto *field = screen.findChild<CustomTextField *>(QStringLiteral("exitPinField"));
        terminalScreensType(field, QStringLiteral("123456789"));
        QTest::mouseClick(screen.findChild<ContainerIconButton *>(QStringLiteral("confirmExitButton")), Qt::LeftButton);
        QTRY_COMPARE(terminalScreensText(&screen, QStringLiteral("pinErrorLabel")),
                     QStringLiteral("Bitte 4 bis 8 Ziffern eingeben"));
        QVERIFY(m_terminal->pins.isEmpty());
        terminalScreensGrab(&screen, QStringLiteral("terminal_exit"), QSize(1000, 700));

        m_terminal->unlockFailure = TerminalStampException(TerminalStampFailure::other, std::nullopt);
        terminalScreensType(field, QStringLiteral("1234"));
        QTest::mouseClick(screen.findChild<ContainerIconButton *>(QStringLiteral("confirmExitButton")), Qt::LeftButton);
        QTRY_COMPARE(terminalScreensText(&screen, QStringLiteral("pinErrorLabel")),
                     QStringLiteral("Der PIN konnte nicht geprüft werden. Bitte die Internetverbindung prüfen."));
        QVERIFY(left.isEmpty());
        m_terminal->unlockFailure.reset();
        terminalScreensType(field, QStringLiteral("1234"));
        QTest::mouseClick(screen.findChild<ContainerIconButton *>(QStringLiteral("confirmExitButton")), Qt::LeftButton);
        QTRY_COMPARE(left.size(), 1);
    }

    void theFirstRunAsksForAnExitPin()
    {
        m_terminal->status.hasExitPin = false;
        m_bloc->add(LoadTimeTerminal{});
        TimeTerminalScreen screen(*m_bloc, QStringLiteral("Handy Hospital"), true,
                                  TimeTerminalServices{.dialogs = m_dialogs, .clock = [] {
                                                           return terminalScreensNow;
                                                       }});
        QTRY_VERIFY(screen.findChild<QWidget *>(QStringLiteral("firstRunOverlay")));
        QVERIFY(screen.canLeave());
        terminalScreensGrab(&screen, QStringLiteral("terminal_first_run"), QSize(1000, 700));
        terminalScreensType(screen.findChild<CustomTextField *>(QStringLiteral("newExitPinField")),
                            QStringLiteral("2468"));
        terminalScreensType(screen.findChild<CustomTextField *>(QStringLiteral("repeatExitPinField")),
                            QStringLiteral("2469"));
        QTest::mouseClick(screen.findChild<ContainerIconButton *>(QStringLiteral("setExitPinButton")), Qt::LeftButton);
        QTRY_COMPARE(terminalScreensText(&screen, QStringLiteral("pinErrorLabel")),
                     QStringLiteral("Die PINs stimmen nicht überein"));
        terminalScreensType(screen.findChild<CustomTextField *>(QStringLiteral("repeatExitPinField")),
                            QStringLiteral("2468"));
        QTest::mouseClick(screen.findChild<ContainerIconButton *>(QStringLiteral("setExitPinButton")), Qt::LeftButton);
        QTRY_VERIFY(m_bloc->state().hasExitPin);
        QCOMPARE(m_terminal->pins, QStringList{QStringLiteral("2468")});
        QTRY_VERIFY(!screen.findChild<QWidget *>(QStringLiteral("firstRunOverlay")));
        QVERIFY(!screen.canLeave());
    }

    void anExitPinUnknownToTheBackendLeadsToTheFirstRun()
    {
        m_bloc->add(LoadTimeTerminal{});
        TimeTerminalScreen screen(*m_bloc, QStringLiteral("Handy Hospital"), true,
                                  TimeTerminalServices{.dialogs = m_dialogs, .clock = [] {
                                                           return terminalScreensNow;
                                                       }});
        QTRY_COMPARE(m_bloc->state().status, TimeTerminalStatus::loaded);
        m_terminal->unlockFailure = TerminalStampException(TerminalStampFailure::noPin, QStringLiteral("PIN missing"));
        m_terminal->status.hasExitPin = false;
        screen.openExitOverlay(TimeTerminalScreen::ExitPurpose::exit);
        terminalScreensType(screen.findChild<CustomTextField *>(QStringLiteral("exitPinField")),
                            QStringLiteral("1234"));
        QTest::mouseClick(screen.findChild<ContainerIconButton *>(QStringLiteral("confirmExitButton")), Qt::LeftButton);
        QTRY_VERIFY(screen.findChild<QWidget *>(QStringLiteral("firstRunOverlay")));
        QCOMPARE(screen.exitPurpose(), std::nullopt);
    }

    void aFailedRefreshShowsTheTimeOfTheLastSuccess()
    {
        m_bloc->add(LoadTimeTerminal{});
        TimeTerminalScreen screen(*m_bloc, QStringLiteral("Handy Hospital"), true,
                                  TimeTerminalServices{.dialogs = m_dialogs, .clock = [] {
                                                           return terminalScreensNow;
                                                       }});
        QTRY_COMPARE(m_bloc->state().status, TimeTerminalStatus::loaded);
        m_terminal->script.failWith(QStringLiteral("getStatus"), std::runtime_error("offline"));
        m_bloc->add(RefreshTimeTerminalStatus{});
        QTRY_COMPARE(terminalScreensText(&screen, QStringLiteral("hintLabel")),
                     QStringLiteral("Keine Verbindung – Stand 09:41"));
    }

private:
    QTemporaryDir m_dir;
    int m_round = 0;
    std::shared_ptr<FakeBranchRepository> m_branches;
    std::shared_ptr<FakeTimeTerminalRepository> m_terminal;
    std::shared_ptr<ScriptedDialogService> m_dialogs;
    std::unique_ptr<TimeTerminalBloc> m_bloc;
};

MORVANTIS_TEST(TimeTerminalScreensTest)
#include "time_terminal_screens_test.moc"
