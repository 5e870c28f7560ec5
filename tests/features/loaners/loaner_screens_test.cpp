// The loaner list's columns and cells and the loaner editor's form over in-memory repositories.

#include <QTest>

#include "components/custom_app_bar.h"
#include "components/custom_text_field.h"
#include "components/page_stack.h"
#include "features/loaners/blocs/add_loaner_bloc.h"
#include "features/loaners/blocs/loaner_bloc.h"
#include "features/loaners/screens/add_loaner_screen.h"
#include "features/loaners/screens/loaners_screen.h"
#include "history_components/history_row.h"
#include "support/fakes/fake_catalogue_repositories.h"
#include "support/fakes/fake_record_repositories.h"
#include "support/run_until_idle.h"
#include "support/scripted_dialog_service.h"
#include "support/test_main.h"

using namespace loaners;

using namespace Qt::StringLiterals;

namespace {

Loaner screenLoaner(const QString &name, std::optional<QString> job = {})
{
    Loaner loaner;
    loaner.loanerId = name;
    loaner.name = name;
    loaner.imei = u"356712110900001"_s;
    loaner.device.deviceId = u"d1"_s;
    loaner.device.model = u"Galaxy S21"_s;
    loaner.device.group = u"Smartphone"_s;
    loaner.device.manufacturer.name = u"Samsung"_s;
    loaner.jobNumber = job;
    return loaner;
}

} // namespace

class LoanerScreensTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theListNamesTheSerialColumnAsTheShopDoes_data()
    {
        QTest::addColumn<bool>("imeiLabel");
        QTest::addColumn<QString>("heading");
        QTest::newRow("off") << false << u"Seriennummer"_s;
        QTest::newRow("on") << true << u"IMEI / SN"_s;
    }
    void theListNamesTheSerialColumnAsTheShopDoes()
    {
        QFETCH(bool, imeiLabel);
        QFETCH(QString, heading);
        auto repository = std::make_shared<FakeLoanerRepository>();
        LoanerBloc bloc(repository);
        LoanersScreen screen(bloc, {}, {}, imeiLabel, true, false);
        QCOMPARE(screen.dataColumns(), (QStringList{u"Name"_s, u"Modell"_s, heading, u"Auftrag"_s, QString()}));
    }

    void onlyALentLoanerOpensItsJob()
    {
        auto repository = std::make_shared<FakeLoanerRepository>();
        repository->loaners = {screenLoaner(u"Frei"_s), screenLoaner(u"Verliehen"_s, u"120001"_s)};
        LoanerBloc bloc(repository);
        QStringList opened;
        LoanersScreen screen(
            bloc, {},
            [&opened](QWidget *, QString number) -> QCoro::Task<void> {
                opened << number;
                co_return;
            },
            false, true, false);
        bloc.add(LoadLoaner{});
        QTRY_COMPARE(screen.recordCount(), 2);
        QCOMPARE(screen.cells(0)[3].text, QString());
        QVERIFY(!screen.cells(0)[3].widget);
        QCOMPARE(screen.cells(1)[3].text, u"120001"_s);
        QCOMPARE(screen.cells(1)[1].text, u"Galaxy S21"_s);
        screen.openJobOf(0);
        screen.openJobOf(1);
        QTRY_COMPARE(opened, QStringList{u"120001"_s});
    }

    void anExistingLoanerFillsTheFormAndItsDeviceOnceFetched()
    {
        auto devices = std::make_shared<FakeDeviceRepository>();
        Device device = screenLoaner(u"x"_s).device;
        devices->devices.insert(u"d1"_s, device);
        devices->script.stall(u"getDeviceById"_s);
        AddLoanerBloc bloc(screenLoaner(u"Leihgerät 1"_s), devices, std::make_shared<FakeLoanerRepository>());
        AddLoanerScreen screen(bloc, std::make_shared<ScriptedDialogService>(), false, false);
        bloc.add(loaner_editor::LoadDevices{});
        QTRY_COMPARE(screen.findChild<CustomTextField *>(u"nameField"_s)->text(), u"Leihgerät 1"_s);
        QCOMPARE(screen.findChild<CustomTextField *>(u"imeiField"_s)->text(), u"356712110900001"_s);
        QCOMPARE(screen.findChild<CustomAppBar *>()->title(), u"Leihgerät bearbeiten"_s);
        devices->script.release();
        QTRY_COMPARE(screen.findChild<CustomTextField *>(u"deviceField"_s)->text(), device.toString());
    }

    void savingWithoutAChosenDeviceFailsAtTheDevice()
    {
        auto loaners = std::make_shared<FakeLoanerRepository>();
        AddLoanerBloc bloc(std::nullopt, std::make_shared<FakeDeviceRepository>(), loaners);
        AddLoanerScreen screen(bloc, std::make_shared<ScriptedDialogService>(), false, false);
        screen.findChild<CustomTextField *>(u"nameField"_s)->setText(u"Leihgerät 5"_s);
        screen.findChild<CustomTextField *>(u"deviceField"_s)->setText(u"Galaxy"_s);
        screen.save();
        QCOMPARE(screen.findChild<CustomTextField *>(u"deviceField"_s)->errorText(),
                 u"Es muss ein Gerät ausgewählt werden"_s);
        QCOMPARE(screen.findChild<CustomTextField *>(u"imeiField"_s)->errorText(),
                 u"Seriennummer kann nicht leer sein"_s);
        runUntilIdle();
        QVERIFY(loaners->script.calls.isEmpty());
    }

    void historyRowsFollowTheState()
    {
        AddLoanerBloc bloc(std::nullopt, std::make_shared<FakeDeviceRepository>(),
                           std::make_shared<FakeLoanerRepository>());
        AddLoanerScreen screen(bloc, std::make_shared<ScriptedDialogService>(), true, false);
        screen.addHistoryEntry();
        screen.addHistoryEntry();
        QTRY_COMPARE(screen.findChildren<LoanerHistoryRow *>().size(), 2);
        bloc.add(RemoveHistoryLoaner{0});
        QTRY_COMPARE(screen.findChildren<LoanerHistoryRow *>().size(), 1);
    }
};

MORVANTIS_TEST(LoanerScreensTest)
#include "loaner_screens_test.moc"
