// The branch pages' holders and coordinate texts against the test backend: renumbering, geocoding,
// the letterhead, and the list's paging.

#include <QTest>

#include "api_repository/api_error.h"
#include "branch_repository/api_branch_repository.h"
#include "features/branches/blocs/add_branch_bloc.h"
#include "features/branches/blocs/branch_bloc.h"
#include "features/branches/blocs/branch_coordinates.h"
#include "support/api_test_environment.h"
#include "support/state_recorder.h"
#include "support/test_main.h"

using namespace branches;

using namespace BranchCoordinates;

namespace {

Json branchJson(int number, const char *name)
{
    return {{"branch_number", number},   {"name", name},
            {"street", "Torstraße 112"}, {"plz", "10119"},
            {"city", "Berlin"},          {"email", "a@b.de"},
            {"telephone_number", "030"}, {"users", Json::array()},
            {"branch_pdf", nullptr},     {"branch_pdf_url", nullptr},
            {"latitude", nullptr},       {"longitude", nullptr}};
}

Branch branchModel(int number, const char *name)
{
    BranchData data;
    data.branchNumber = number;
    data.name = QString::fromUtf8(name);
    data.street = QStringLiteral("Torstraße 112");
    data.plz = QStringLiteral("10119");
    data.city = QStringLiteral("Berlin");
    data.email = QStringLiteral("a@b.de");
    data.telephoneNumber = QStringLiteral("030");
    return Branch(data);
}

} // namespace

class BranchBlocsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ApiTestEnvironment> m_env;
    std::shared_ptr<ApiBranchRepository> m_repository;

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        m_env->signIn();
        m_env->backend().clearCollection(QStringLiteral("branches"));
        m_repository = std::make_shared<ApiBranchRepository>(m_env->api());
    }
    void cleanup()
    {
        m_repository.reset();
        m_env.reset();
    }

    void coordinatesAreWrittenWithAComma_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("48.693") << 48.693 << QStringLiteral("48,693");
        QTest::newRow("9.0") << 9.0 << QStringLiteral("9");
        QTest::newRow("10.0") << 10.0 << QStringLiteral("10");
        QTest::newRow("-0.5") << -0.5 << QStringLiteral("-0,5");
        QTest::newRow("9.7039") << 9.7039 << QStringLiteral("9,7039");
        QTest::newRow("48.69300") << 48.69300 << QStringLiteral("48,693");
    }
    void coordinatesAreWrittenWithAComma()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(formatCoordinate(value), text);
    }

    void coordinatesAreReadAndChecked_data()
    {
        QTest::addColumn<QString>("latitude");
        QTest::addColumn<QString>("longitude");
        QTest::addColumn<QString>("latitudeMessage");
        QTest::addColumn<QString>("longitudeMessage");
        const QString both = QStringLiteral("Bitte Breiten- und Längengrad angeben oder beide Felder leer lassen");
        QTest::newRow("only a latitude") << QStringLiteral("48,693") << QString() << QString() << both;
        QTest::newRow("the bounds") << QStringLiteral("-90") << QStringLiteral("180") << QString() << QString();
        QTest::newRow("just over the pole")
            << QStringLiteral("90,0001") << QStringLiteral("9")
            << QStringLiteral("Der Breitengrad muss zwischen -90 und 90 liegen") << QString();
        QTest::newRow("longitude too far") << QStringLiteral("48") << QStringLiteral("-180.5") << QString()
                                           << QStringLiteral("Der Längengrad muss zwischen -180 und 180 liegen");
        QTest::newRow("not a number") << QStringLiteral("1,2,3") << QStringLiteral("9")
                                      << QStringLiteral("Bitte eine gültige Dezimalzahl eingeben") << QString();
        QTest::newRow("both empty") << QStringLiteral(" ") << QString() << QString() << QString();
    }
    void coordinatesAreReadAndChecked()
    {
        QFETCH(QString, latitude);
        QFETCH(QString, longitude);
        QFETCH(QString, latitudeMessage);
        QFETCH(QString, longitudeMessage);
        QCOMPARE(checkCoordinate(latitude, longitude, QStringLiteral("Breitengrad"), 90).value_or(QString()),
                 latitudeMessage);
        QCOMPARE(checkCoordinate(longitude, latitude, QStringLiteral("Längengrad"), 180).value_or(QString()),
                 longitudeMessage);
        QCOMPARE(parseCoordinate(QStringLiteral(" 48,693 ")), 48.693);
        QVERIFY(!parseCoordinate(QString()));
    }

    void aRenumberedBranchIsSentToItsOldNumberThenItsNewOne()
    {
        m_env->backend().seed(QStringLiteral("branches"), branchJson(2, "Nord"));
        AddBranchBloc bloc(branchModel(2, "Nord"), m_repository);
        bloc.add(EditBranch{branchModel(5, "Nord")});
        QTRY_COMPARE(bloc.state().status, AddBranchStatus::saved);
        const QList<BackendRequest> first = m_env->backend().requests("PUT", QStringLiteral("/branches/2"));
        QCOMPARE(first.size(), 1);
        QCOMPARE(first.first().json()["branch_number"].get<int>(), 5);
        QCOMPARE(bloc.state().branch->branchNumber, 5);
        bloc.add(EditBranch{branchModel(5, "Nord-Ost")});
        QTRY_COMPARE(m_env->backend().requests("PUT", QStringLiteral("/branches/5")).size(), 1);
    }

    void aNewBranchIsCreatedOnceThenChanged()
    {
        AddBranchBloc bloc(std::nullopt, m_repository);
        bloc.add(LoadPdf{});
        QCOMPARE(bloc.state().status, AddBranchStatus::initial); // nothing to load for a new branch
        bloc.add(AddBranch{branchModel(7, "Süd")});
        QTRY_COMPARE(bloc.state().status, AddBranchStatus::saved);
        bloc.add(AddBranch{branchModel(7, "Süd")});
        QTRY_COMPARE(m_env->backend().requests("PUT", QStringLiteral("/branches/7")).size(), 1);
        QCOMPARE(m_env->backend().requests("POST", QStringLiteral("/branches")).size(), 1);
    }

    void geocodingTellsANotFoundAddressFromAnUnreachableService_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("404") << 404 << QStringLiteral("Adresse wurde nicht gefunden");
        QTest::newRow("500") << 500
                             << QStringLiteral(
                                    "Der Geocoding-Dienst ist nicht erreichbar. Bitte Koordinaten von Hand eintragen.");
    }
    void geocodingTellsANotFoundAddressFromAnUnreachableService()
    {
        QFETCH(int, status);
        QFETCH(QString, message);
        m_env->backend().respond("POST", QStringLiteral("/branches/geocode"),
                                 BackendResponse::error(status, QStringLiteral("nope")));
        AddBranchBloc bloc(std::nullopt, m_repository);
        StateRecorder recorder(bloc);
        bloc.add(GeocodeAddress{QStringLiteral(" Torstraße 112 "), QStringLiteral("10119"), QStringLiteral("Berlin")});
        QTRY_COMPARE(bloc.state().status, AddBranchStatus::geocodeError);
        QCOMPARE(recorder.states.first().status, AddBranchStatus::geocoding);
        QCOMPARE(bloc.state().geocodeMessage, message);
    }

    void aFoundAddressGivesItsCoordinates()
    {
        m_env->backend().seed(QStringLiteral("geocode-places"), {{"id", "g1"},
                                                                 {"plz", "10119"},
                                                                 {"city", "Berlin"},
                                                                 {"latitude", 48.69300},
                                                                 {"longitude", 9.7039},
                                                                 {"display_name", "Torstraße 112, Berlin"}});
        AddBranchBloc bloc(std::nullopt, m_repository);
        bloc.add(GeocodeAddress{QStringLiteral("Torstraße 112"), QStringLiteral(" 10119 "), QStringLiteral("Berlin ")});
        QTRY_COMPARE(bloc.state().status, AddBranchStatus::geocoded);
        QCOMPARE(formatCoordinate(bloc.state().geocodeResult->latitude), QStringLiteral("48,693"));
        QCOMPARE(m_env->backend()
                     .requests("POST", QStringLiteral("/branches/geocode"))
                     .first()
                     .json()["plz"]
                     .get<std::string>(),
                 std::string("10119"));
    }

    void theLetterheadLoadsOrIsQuietlyAbsent()
    {
        Branch inline_ = branchModel(2, "Nord");
        inline_.branchPdf = QStringLiteral("kein base64 !!");
        AddBranchBloc bad(inline_, m_repository);
        bad.add(LoadPdf{});
        QTRY_COMPARE(bad.state().status, AddBranchStatus::loaded);
        QVERIFY(!bad.state().currentPdfBytes);
        QVERIFY(!bad.state().message);

        Branch remote = branchModel(2, "Nord");
        remote.branchPdfUrl = QStringLiteral("https://files.example/letterhead.pdf");
        AddBranchBloc forbidden(remote, m_repository, [](QString) -> QCoro::Task<QByteArray> {
            throw ForbiddenError(QStringLiteral("403"));
        });
        StateRecorder recorder(forbidden);
        forbidden.add(LoadPdf{});
        QTRY_COMPARE(recorder.states.size(), 3);
        QCOMPARE(recorder.states[1].status, AddBranchStatus::error);
        QCOMPARE(recorder.states[1].message, QStringLiteral("Briefpapier konnte nicht geladen werden"));
        QCOMPARE(recorder.states[2].status, AddBranchStatus::loaded);
    }

    void removingTheLetterheadSavesWithoutIt()
    {
        m_env->backend().seed(QStringLiteral("branches"), branchJson(2, "Nord"));
        Branch stored = branchModel(2, "Nord");
        stored.branchPdf = QStringLiteral("briefpapier.pdf");
        AddBranchBloc bloc(stored, m_repository, {},
                           [](QString) -> QCoro::Task<QByteArray> { co_return QByteArray("%PDF-1.4 neu"); });
        // A chosen file removed again is dropped; the stored letterhead stays.
        bloc.add(ChangedPdf{QStringLiteral("/tmp/neu.pdf")});
        QTRY_VERIFY(bloc.state().pdfFile.has_value());
        bloc.add(DeletePdf{});
        QVERIFY(!bloc.state().pdfFile);
        QVERIFY(!bloc.state().removeOldPdf.value_or(false));
        bloc.add(DeletePdf{});
        QVERIFY(bloc.state().removeOldPdf.value_or(false));
        bloc.add(EditBranch{stored});
        QTRY_COMPARE(bloc.state().status, AddBranchStatus::saved);
        QVERIFY(m_env->backend().requests("PUT", QStringLiteral("/branches/2")).first().json()["branch_pdf"].is_null());
    }

    void theListStepsBackOnlyFromAWholePage_data()
    {
        QTest::addColumn<int>("branches");
        QTest::addColumn<int>("requested");
        QTest::addColumn<QString>("skip");
        QTest::newRow("50 of 40") << 40 << 50 << QStringLiteral("25");
        QTest::newRow("20 of 10") << 10 << 20 << QStringLiteral("20");
        QTest::newRow("negative") << 10 << -25 << QStringLiteral("0");
    }
    void theListStepsBackOnlyFromAWholePage()
    {
        QFETCH(int, branches);
        QFETCH(int, requested);
        QFETCH(QString, skip);
        for (int i = 1; i <= branches; ++i)
            m_env->backend().seed(QStringLiteral("branches"), branchJson(i, "Filiale"));
        BranchBloc bloc(m_repository);
        bloc.add(LoadBranch{});
        QTRY_COMPARE(bloc.state().status, BranchStatus::loaded);
        bloc.add(LoadBranch{requested, std::nullopt});
        QTRY_COMPARE(m_env->backend().requests("GET", QStringLiteral("/branches")).size(), 2);
        QCOMPARE(
            m_env->backend().requests("GET", QStringLiteral("/branches")).last().queryValue(QStringLiteral("skip")),
            skip);
    }

    void aLoadWithoutSearchKeepsTheOldTextForTheRequestOnly()
    {
        BranchBloc bloc(m_repository);
        bloc.add(LoadBranch{std::nullopt, QStringLiteral("Nord")});
        QTRY_COMPARE(bloc.state().status, BranchStatus::loaded);
        bloc.add(LoadBranch{});
        QTRY_COMPARE(m_env->backend().requests("GET", QStringLiteral("/branches")).size(), 2);
        QTRY_COMPARE(bloc.state().status, BranchStatus::loaded);
        QCOMPARE(m_env->backend().requests("GET", QStringLiteral("/branches")).last().queryValue(QStringLiteral("all")),
                 QStringLiteral("Nord"));
        QVERIFY(!bloc.state().query);
    }
};

MORVANTIS_TEST(BranchBlocsTest)
#include "branch_blocs_test.moc"
