// Support tickets against the test backend: the text fields, the log's tail (its last pieces between
// line feeds, a final line feed counting as one more, empty piece), and that nothing secret leaves
// with them.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>

#include "api_repository/api_error.h"
#include "core/logging/logger.h"
#include "mail_helpers/support_request.h"
#include "support/api_test_environment.h"
#include "support/repository_test_helpers.h"
#include "support/test_main.h"

namespace {

QByteArray numberedLines(int count, bool finalLineFeed)
{
    QByteArray text;
    for (int i = 1; i <= count; ++i) {
        text += "Zeile " + QByteArray::number(i);
        if (i < count || finalLineFeed)
            text += '\n';
    }
    return text;
}

} // namespace

class SupportRequestTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ApiTestEnvironment> m_env;
    TestBackend::Tokens m_tokens;
    QString m_logFile;

    TestBackend &backend() { return m_env->backend(); }

    void writeLog(const QByteArray &content)
    {
        logger().flush();
        QFile file(m_logFile);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    void send(SupportCategory category = SupportCategory::generalRequest)
    {
        await(sendSupportRequest(m_env->api(), category, QStringLiteral("Drucker druckt nicht"),
                                 QStringLiteral("laden@example.de"), QStringLiteral("Seit heute früh\nkein Beleg")));
    }

    QList<MultipartPart> lastParts()
    {
        return backend().requests("POST", QStringLiteral("/support")).last().multipartParts();
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        m_tokens = m_env->signIn();
        m_logFile = QDir(m_env->temporaryFolder()).filePath(QStringLiteral("../morvantis_logs.log"));
        logger().flush();
        logger().setFilePath(m_logFile);
    }

    void cleanup() { m_env.reset(); }

    void theTicketCarriesSixFieldsInOrder()
    {
        send(SupportCategory::errorRequest);
        const QList<MultipartPart> parts = lastParts();
        QStringList names;
        for (const MultipartPart &part : parts)
            names << part.name;
        QCOMPARE(names.mid(0, 6), (QStringList{QStringLiteral("ticketType"), QStringLiteral("title"),
                                               QStringLiteral("email"), QStringLiteral("description"),
                                               QStringLiteral("version"), QStringLiteral("buildNumber")}));
        QCOMPARE(parts[0].data, QByteArray("Fehler in der Software"));
        QCOMPARE(QString::fromUtf8(parts[3].data), QStringLiteral("Seit heute früh\nkein Beleg"));
        QCOMPARE(parts[4].data, QByteArray("3.12.0"));
        QCOMPARE(parts[5].data, QByteArray("20261001"));
    }

    void ticketTypesAreTheSentTexts_data()
    {
        QTest::addColumn<SupportCategory>("category");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("sent");
        QTest::newRow("subscription") << SupportCategory::aboRequest << QStringLiteral("Problem mit Ihrem Abonnement")
                                      << QStringLiteral("Probleme mit einem Abonnement");
        QTest::newRow("feature") << SupportCategory::featureRequest << QStringLiteral("Featurewunsch")
                                 << QStringLiteral("Featurewunsch");
        QTest::newRow("other") << SupportCategory::other << QStringLiteral("Sonstiges") << QStringLiteral("Sonstiges");
    }
    void ticketTypesAreTheSentTexts()
    {
        QFETCH(SupportCategory, category);
        QFETCH(QString, shown);
        QFETCH(QString, sent);
        QCOMPARE(supportCategoryLabel(category), shown);
        send(category);
        QCOMPARE(QString::fromUtf8(lastParts().first().data), sent);
    }

    void theLogsTailIsCountedInPieces_data()
    {
        QTest::addColumn<QByteArray>("log");
        QTest::addColumn<QByteArray>("sent");
        // The empty piece after the final line feed is one of the 8000.
        QTest::newRow("10000 lines ending with a line feed")
            << numberedLines(10000, true) << numberedLines(10000, true).split('\n').mid(2001).join('\n');
        QTest::newRow("10000 lines without a final line feed")
            << numberedLines(10000, false) << numberedLines(10000, false).split('\n').mid(2000).join('\n');
        QTest::newRow("100 lines are sent whole") << numberedLines(100, true) << numberedLines(100, true);
    }
    void theLogsTailIsCountedInPieces()
    {
        QFETCH(QByteArray, log);
        QFETCH(QByteArray, sent);
        writeLog(log);
        send();
        const QList<MultipartPart> parts = lastParts();
        QCOMPARE(parts.size(), 7);
        QCOMPARE(parts.last().name, QStringLiteral("file"));
        QCOMPARE(parts.last().fileName, QStringLiteral("morvantis_logs.log"));
        QCOMPARE(parts.last().data.size(), sent.size());
        QCOMPARE(parts.last().data, sent);
        if (log.endsWith('\n'))
            QVERIFY(parts.last().data.startsWith("Zeile ") && parts.last().data.endsWith('\n'));
    }

    void tenThousandLinesKeepTheLast7999AndTheFinalLineFeed()
    {
        const QByteArray tail = supportLogTail(numberedLines(10000, true));
        QVERIFY(tail.startsWith("Zeile 2002\n"));
        QVERIFY(tail.endsWith("Zeile 10000\n"));
        QCOMPARE(tail.count('\n'), 7999);
    }

    void withoutALogOnlyTheFieldsGo()
    {
        logger().flush();
        QFile::remove(m_logFile);
        send();
        QCOMPARE(lastParts().size(), 6);
    }

    void aTicketWithoutTheLogHasNoFilePart()
    {
        writeLog("10:00 [INFO] Kunde Erika Muster\n");
        await(sendSupportRequest(m_env->api(), SupportCategory::errorRequest, QStringLiteral("Titel"),
                                 QStringLiteral("laden@example.de"), QStringLiteral("Text"), false));
        const QList<MultipartPart> parts = lastParts();
        QCOMPARE(parts.size(), 6);
        for (const MultipartPart &part : parts)
            QVERIFY(part.fileName.isEmpty() && !part.data.contains("Erika"));
    }

    void aSecondRequestSendsItsOwnCopy()
    {
        writeLog("erste\nZeilen\n");
        send();
        writeLog("zweite");
        send();
        QCOMPARE(lastParts().last().data, QByteArray("zweite"));
        // Each copy lies in a private folder of its own, so the first one is not what the second sends.
        QStringList copies;
        QDirIterator found(m_env->temporaryFolder(), {QStringLiteral("morvantis_logs_temp.log")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (found.hasNext())
            copies.append(found.next());
        QCOMPARE(copies.size(), 2);
    }

    void noTokenLeavesInTheTicket()
    {
        writeLog("Anmeldung\nAuthorization: Bearer " + m_tokens.accessToken.toUtf8() + "\n");
        send();
        const BackendRequest request = backend().requests("POST", QStringLiteral("/support")).last();
        QVERIFY(!request.body.contains(m_tokens.accessToken.toUtf8()));
        QVERIFY(request.body.contains("Authorization: Bearer ***"));
    }

    void aRefusedTicketIsTheClientsError()
    {
        backend().respond("POST", QStringLiteral("/support"), BackendResponse::error(503, QStringLiteral("Wartung")));
        QVERIFY(!failureText<ApiError>(sendSupportRequest(m_env->api(), SupportCategory::other, {}, {}, {})).isEmpty());
    }

    void theMaintenanceMailSendsNothing()
    {
        await(sendMaintenanceEmail());
        QCOMPARE(backend().requests().size(), 0);
    }
};

MORVANTIS_GUILESS_TEST(SupportRequestTest)
#include "support_request_test.moc"
