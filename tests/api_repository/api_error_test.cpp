#include <nlohmann/json.hpp>

#include <QTest>

#include "api_repository/api_error.h"
#include "api_repository/list_response.h"
#include "api_repository/log_redaction.h"
#include "api_repository/request_type.h"
#include "support/test_main.h"

using Json = nlohmann::ordered_json;

namespace {

// The error `mapError` makes, thrown and caught as the base class.
std::pair<QString, int> mapped(int status, const QString &errors)
{
    try {
        std::rethrow_exception(mapError(status, errors));
    } catch (const ApiError &error) {
        return {QString::fromUtf8(error.what()), error.code()};
    }
    return {};
}

} // namespace

class ApiErrorTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void statusesMapToTheirClasses_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("400") << 400 << u"BadRequestError(code: 400): boom"_qs;
        QTest::newRow("401") << 401 << u"UnauthorizedError(code: 401): boom"_qs;
        QTest::newRow("403") << 403 << u"ForbiddenError(code: 403): boom"_qs;
        QTest::newRow("404") << 404 << u"NotFoundError(code: 404): boom"_qs;
        QTest::newRow("409") << 409 << u"ConflictError(code: 409): boom"_qs;
        QTest::newRow("429") << 429 << u"TooManyRequestsError(code: 429): boom"_qs;
        QTest::newRow("405 is unknown") << 405 << u"UnknownError(code: 405): boom"_qs;
        QTest::newRow("408 is unknown") << 408 << u"UnknownError(code: 408): boom"_qs;
        QTest::newRow("410 is unknown") << 410 << u"UnknownError(code: 410): boom"_qs;
        QTest::newRow("500 is unknown") << 500 << u"UnknownError(code: 500): boom"_qs;
        QTest::newRow("503 is unknown") << 503 << u"UnknownError(code: 503): boom"_qs;
    }

    void statusesMapToTheirClasses()
    {
        QFETCH(int, status);
        QFETCH(QString, text);
        const auto [what, code] = mapped(status, QStringLiteral("boom"));
        QCOMPARE(what, text);
        QCOMPARE(code, status);
    }

    // A worker reads a German sentence with the backend's own words; the class form stays for the log.
    void refusalsReadAsGermanSentences_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("errors");
        QTest::addColumn<QString>("shown");
        QTest::newRow("400") << 400 << u"Invalid receipt"_qs
                             << u"Der Server hat die Anfrage abgelehnt: Invalid receipt"_qs;
        QTest::newRow("401") << 401 << u"Token expired"_qs
                             << u"Die Anmeldung am Server ist nicht mehr gültig: Token expired"_qs;
        QTest::newRow("403") << 403 << u"Admins only"_qs << u"Ihnen fehlt die Berechtigung dafür: Admins only"_qs;
        QTest::newRow("404") << 404 << u"Receipt not found"_qs
                             << u"Der Server hat den Eintrag nicht gefunden: Receipt not found"_qs;
        QTest::newRow("409")
            << 409 << u"Transaction is not active"_qs
            << u"Der Server meldet einen Konflikt mit dem gespeicherten Stand: Transaction is not active"_qs;
        QTest::newRow("429 without a text")
            << 429 << u" "_qs << u"Der Server nimmt gerade zu viele Anfragen an; bitte gleich noch einmal versuchen"_qs;
        QTest::newRow("503") << 503 << u"Maintenance"_qs
                             << u"Der Server meldet einen Fehler (Status 503): Maintenance"_qs;
    }
    void refusalsReadAsGermanSentences()
    {
        QFETCH(int, status);
        QFETCH(QString, errors);
        QFETCH(QString, shown);
        try {
            std::rethrow_exception(mapError(status, errors));
        } catch (const std::exception &error) {
            // The one place where failures become text on the screen, which every page's holder uses.
            QCOMPARE(shownErrorText(error), shown);
            QCOMPARE(shownFailureText(error), shown);
            QVERIFY(QString::fromUtf8(error.what()).contains(u"Error(code: "_qs));
        }
    }

    // Failures without a backend's refusal read as German sentences too, naming no address, class or
    // English client text; the log keeps `what()`. Other failures keep their own text.
    void otherFailuresReadAsGermanSentences()
    {
        QCOMPARE(shownErrorText(NoResponseError(u"Failed to decode response body"_qs)),
                 u"Die Antwort des Servers konnte nicht gelesen werden"_qs);
        QCOMPARE(shownErrorText(FormatError("Invalid token")),
                 u"Die Antwort des Servers konnte nicht gelesen werden"_qs);
        const NetworkError offline("Network error for http://127.0.0.1:1/api/v1/jobs: Connection refused");
        QCOMPARE(shownErrorText(offline),
                 u"Der Server ist nicht erreichbar. Bitte prüfen Sie die Verbindung und versuchen Sie es erneut."_qs);
        QVERIFY(QString::fromUtf8(offline.what()).contains(u"127.0.0.1"_qs));
        const AnswerLostError lost("Network error for http://127.0.0.1:1/api/v1/jobs-to-sign: Verbindung beendet");
        QCOMPARE(shownErrorText(lost), u"Die Verbindung zum Server brach ab, bevor er antwortete. Ob gespeichert "
                                       u"wurde, ist nicht bekannt: Bitte sehen Sie in der Liste nach, bevor Sie "
                                       u"erneut speichern."_qs);
        QCOMPARE(shownErrorText(std::runtime_error("Drucker offline")), u"Drucker offline"_qs);
    }

    void notFoundReadsAsTheUserSeesIt()
    {
        QCOMPARE(mapped(404, QStringLiteral("Job not found")).first, u"NotFoundError(code: 404): Job not found"_qs);
        // The dynamic type survives the exception pointer.
        QVERIFY_THROWS_EXCEPTION(NotFoundError, std::rethrow_exception(mapError(404, QStringLiteral("x"))));
        QVERIFY_THROWS_EXCEPTION(UnknownError, std::rethrow_exception(mapError(503, QStringLiteral("x"))));
    }

    void envelopes_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("entities");
        QTest::addColumn<qint64>("count");
        QTest::newRow("non-objects dropped, count from the whole list")
            << QByteArray(R"({"entities": [{"a": 1}, 5, null, {"b": 2}]})") << 2 << qint64(4);
        QTest::newRow("empty page of a long list")
            << QByteArray(R"({"entities": [], "count": 120})") << 0 << qint64(120);
        QTest::newRow("count as whole real")
            << QByteArray(R"({"entities": [{"a": 1}], "count": 3.0})") << 1 << qint64(3);
        QTest::newRow("null count") << QByteArray(R"({"entities": [{"a": 1}], "count": null})") << 1 << qint64(1);
    }

    void envelopes()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, entities);
        QFETCH(qint64, count);
        const ListResponse response = ListResponse::fromBody(body, "application/json");
        QCOMPARE(int(response.entities.size()), entities);
        QCOMPARE(response.count, count);
        for (const Json &entity : response.entities)
            QVERIFY(entity.is_object());
    }

    void envelopeWithoutEntitiesIsTheListError_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("no entities") << QByteArray(R"({"count": 3})");
        QTest::newRow("entities not a list") << QByteArray(R"({"entities": {"a": 1}})");
    }

    void envelopeWithoutEntitiesIsTheListError()
    {
        QFETCH(QByteArray, body);
        try {
            ListResponse::fromBody(body, {});
            QFAIL("no error");
        } catch (const NoResponseError &error) {
            QCOMPARE(error.code(), 500);
            QCOMPARE(error.errors(), u"Expected a list of entities, but got an empty or invalid response"_qs);
        }
    }

    void envelopeOfTheWrongShapeIsAFormatError_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("list instead of object") << QByteArray(R"([{"a": 1}])");
        QTest::newRow("text count") << QByteArray(R"({"entities": [], "count": "3"})");
        QTest::newRow("fractional count") << QByteArray(R"({"entities": [], "count": 2.5})");
        QTest::newRow("not JSON") << QByteArray("<html>");
    }

    void envelopeOfTheWrongShapeIsAFormatError()
    {
        QFETCH(QByteArray, body);
        QVERIFY_THROWS_EXCEPTION(FormatError, ListResponse::fromBody(body, {}));
    }

    void requestTypesHaveTheirTextForms()
    {
        QCOMPARE(requestTypeText(RequestType::get), u"RequestType.get"_qs);
        QCOMPARE(requestTypeText(RequestType::delete_), u"RequestType.delete"_qs);
        QCOMPARE(requestTypeVerb(RequestType::delete_), QByteArray("DELETE"));
    }

    void secretQueryValuesAreHiddenInLoggedAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("all");
        QTest::addColumn<QString>("logged");
        QTest::newRow("socket token") << u"ws://127.0.0.1:8080/api/v1?token=eyJ.abc.def"_qs << false
                                      << u"ws://127.0.0.1:8080/api/v1?token=***"_qs;
        QTest::newRow("search text stays") << u"http://h/api/v1/jobs?take=25&skip=0&all=M%C3%BCller"_qs << false
                                           << u"http://h/api/v1/jobs?take=25&skip=0&all=Müller"_qs;
        QTest::newRow("pin and code") << u"http://h/api/v1/x?pin=1234&access_code=99"_qs << false
                                      << u"http://h/api/v1/x?pin=***&access_code=***"_qs;
        QTest::newRow("presigned address")
            << u"http://s3/b/f?X-Expires=900&X-Date=1"_qs << true << u"http://s3/b/f?X-Expires=***&X-Date=***"_qs;
        QTest::newRow("no query") << u"http://h/api/v1/jobs"_qs << true << u"http://h/api/v1/jobs"_qs;
    }

    void secretQueryValuesAreHiddenInLoggedAddresses()
    {
        QFETCH(QString, url);
        QFETCH(bool, all);
        QFETCH(QString, logged);
        QCOMPARE(redactUrl(QUrl(url), all), logged);
    }
};

MORVANTIS_GUILESS_TEST(ApiErrorTest)
#include "api_error_test.moc"
