// The branch list's cells and the editor's form rules, on holders over the test backend.

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "branch_repository/api_branch_repository.h"
#include "branch_repository/entities/branch_entity.h"
#include "components/custom_text_field.h"
#include "components/flush_bar.h"
#include "features/branches/blocs/add_branch_bloc.h"
#include "features/branches/blocs/branch_bloc.h"
#include "features/branches/screens/add_branch_screen.h"
#include "features/branches/screens/branches_screen.h"
#include "support/api_test_environment.h"
#include "support/run_until_idle.h"
#include "support/scripted_dialog_service.h"
#include "support/started_requests.h"
#include "support/test_main.h"

using namespace branches;

namespace {

Branch screenBranch(int number, std::optional<double> latitude, std::optional<double> longitude)
{
    BranchData data;
    data.branchNumber = number;
    data.name = QStringLiteral("Filiale ") + QString::number(number);
    data.street = QStringLiteral("Torstraße 112");
    data.plz = QStringLiteral("10119");
    data.city = QStringLiteral("Berlin");
    data.email = QStringLiteral("mitte@example.de");
    data.telephoneNumber = QStringLiteral("030 2847");
    data.latitude = latitude;
    data.longitude = longitude;
    return Branch(data);
}

} // namespace

class BranchScreensTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ApiTestEnvironment> m_env;
    std::shared_ptr<ApiBranchRepository> m_repository;
    std::shared_ptr<ScriptedDialogService> m_dialogs;

    CustomTextField *field(QWidget &screen, const char *name)
    {
        return screen.findChild<CustomTextField *>(QString::fromLatin1(name));
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        m_env->signIn();
        m_repository = std::make_shared<ApiBranchRepository>(m_env->api());
        m_dialogs = std::make_shared<ScriptedDialogService>();
    }
    void cleanup()
    {
        m_repository.reset();
        m_env.reset();
    }

    void theListShowsPositionsWorkersAndTheOwnBranch()
    {
        QCOMPARE(BranchesScreen::positionText(screenBranch(1, 48.0, 9.5)), QStringLiteral("48; 9,5"));
        QVERIFY(!BranchesScreen::positionText(screenBranch(1, 48.0, std::nullopt)));
        BranchBloc bloc(m_repository);
        BranchesScreen screen(bloc, {}, 3, false);
        m_env->backend().clearCollection(QStringLiteral("branches"));
        for (int number : {2, 3}) {
            Json record =
                screenBranch(number, 48.0, number == 2 ? std::optional<double>(9.5) : std::nullopt).toEntity().toJson();
            m_env->backend().seed(QStringLiteral("branches"), record);
        }
        bloc.add(LoadBranch{});
        QTRY_COMPARE(bloc.state().status, BranchStatus::loaded);
        QCOMPARE(screen.recordCount(), 2);
        QCOMPARE(screen.cells(0)[4].text, QStringLiteral("48; 9,5"));
        QCOMPARE(screen.cells(1)[4].text, QStringLiteral("nicht hinterlegt"));
        QCOMPARE(screen.cells(0)[2].text, QStringLiteral("0"));
        QCOMPARE(screen.cells(0)[3].text, QStringLiteral("Torstraße 112 10119 Berlin"));
        QWidget host;
        std::unique_ptr<QWidget> own(screen.cells(1)[0].widget(&host));
        std::unique_ptr<QWidget> other(screen.cells(0)[0].widget(&host));
        QCOMPARE(own->objectName(), QStringLiteral("ownBranchBadge"));
        QCOMPARE(other->objectName(), QStringLiteral("branchBadge"));
    }

    void coordinatesAreCheckedOnSaving()
    {
        AddBranchBloc bloc(screenBranch(2, std::nullopt, std::nullopt), m_repository);
        AddBranchScreen screen(bloc, m_dialogs);
        field(screen, "latitudeField")->setText(QStringLiteral("48,693"));
        screen.save();
        QCOMPARE(field(screen, "longitudeField")->errorText(),
                 QStringLiteral("Bitte Breiten- und Längengrad angeben oder beide Felder leer lassen"));
        QCOMPARE(field(screen, "latitudeField")->errorText(), QString());
        field(screen, "latitudeField")->setText(QStringLiteral("90,0001"));
        field(screen, "longitudeField")->setText(QStringLiteral("9"));
        screen.save();
        QCOMPARE(field(screen, "latitudeField")->errorText(),
                 QStringLiteral("Der Breitengrad muss zwischen -90 und 90 liegen"));
        runUntilIdle();
        QCOMPARE(startedRequests(*m_env, QStringLiteral("put"), QStringLiteral("/branches/2")), 0);
        QCOMPARE(m_env->backend().requests("PUT", QStringLiteral("/branches/2")).size(), 0);
    }

    void aStoredBranchFillsTheFormWithCommas()
    {
        AddBranchBloc bloc(screenBranch(2, -0.5, 9.7039), m_repository);
        AddBranchScreen screen(bloc, m_dialogs);
        QCOMPARE(field(screen, "latitudeField")->text(), QStringLiteral("-0,5"));
        QCOMPARE(field(screen, "longitudeField")->text(), QStringLiteral("9,7039"));
        QCOMPARE(field(screen, "branchNumberField")->text(), QStringLiteral("2"));
        QVERIFY(screen.findChild<QWidget *>(QStringLiteral("deleteButton")));
    }

    void aLookupNeedsTheWholeAddress()
    {
        QWidget window;
        window.resize(900, 700);
        AddBranchBloc bloc(std::nullopt, m_repository);
        auto *screen = new AddBranchScreen(bloc, m_dialogs, &window);
        window.show();
        field(*screen, "streetField")->setText(QStringLiteral("Torstraße 112"));
        field(*screen, "plzField")->setText(QStringLiteral("10119"));
        screen->geocode();
        QTRY_VERIFY(window.findChild<FlushBar *>());
        QCOMPARE(window.findChild<FlushBar *>()->message(),
                 QStringLiteral("Bitte zuerst Straße, PLZ und Ort eintragen"));
        QCOMPARE(m_env->backend().requests("POST", QStringLiteral("/branches/geocode")).size(), 0);
    }

    void aDeletionClosesThePageOnlyOnceConfirmed()
    {
        m_env->backend().clearCollection(QStringLiteral("branches"));
        m_env->backend().seed(QStringLiteral("branches"),
                              screenBranch(2, std::nullopt, std::nullopt).toEntity().toJson());
        AddBranchBloc bloc(screenBranch(2, std::nullopt, std::nullopt), m_repository);
        AddBranchScreen screen(bloc, m_dialogs);
        QSignalSpy left(&screen, &AddBranchScreen::leaveRequested);
        m_env->backend().respond("DELETE", QStringLiteral("/branches/2"),
                                 BackendResponse::error(500, QStringLiteral("kaputt")), 1);
        m_dialogs->deleteAnswers.enqueue(true);
        QTest::mouseClick(screen.findChild<QWidget *>(QStringLiteral("deleteButton")), Qt::LeftButton);
        QTRY_COMPARE(bloc.state().status, AddBranchStatus::error);
        QCOMPARE(left.size(), 0);
        m_dialogs->deleteAnswers.enqueue(true);
        QTest::mouseClick(screen.findChild<QWidget *>(QStringLiteral("deleteButton")), Qt::LeftButton);
        QTRY_COMPARE(left.size(), 1);
        QCOMPARE(m_dialogs->deleteRequests.first().noun, QStringLiteral("Filiale"));
    }
};

MORVANTIS_TEST(BranchScreensTest)
#include "branch_screens_test.moc"
