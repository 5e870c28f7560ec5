// The SMTP test mail against a small SMTP server on 127.0.0.1 with a self-signed certificate made
// for the test: STARTTLS, TLS from the start, a server that cannot encrypt, a refused log-in, and the
// message itself.

#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include "mail_helpers/smtp_test_mail.h"
#include "support/await.h"
#include "support/smtp_test_server.h"
#include "support/test_main.h"

namespace {

ShopSmtp account(quint16 port, bool ssl)
{
    ShopSmtp smtp;
    smtp.host = QStringLiteral("127.0.0.1");
    smtp.port = port;
    smtp.username = QStringLiteral("werkstatt@example.de");
    smtp.password = QStringLiteral("s3cr3t!");
    smtp.ssl = ssl;
    return smtp;
}

QString failure(QCoro::Task<void> task)
{
    try {
        await(std::move(task), std::chrono::seconds(30));
    } catch (const SmtpError &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

} // namespace

class SmtpTestMailTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_folder;
    TestCertificate m_certificate;

    std::unique_ptr<SmtpTestServer> server(SmtpTestServer::Security security)
    {
        auto result = std::make_unique<SmtpTestServer>(security, m_certificate.certificate, m_certificate.key);
        result->setAccount(QStringLiteral("werkstatt@example.de"), QStringLiteral("s3cr3t!"));
        if (!result->listenOnLoopback())
            qFatal("the SMTP test server cannot listen");
        return result;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!generateTestCertificate(m_folder.path(), m_certificate))
            QSKIP("the openssl tool is needed to make the test certificate");
    }

    void init() { setSmtpCertificateAuthorityForTests(m_certificate.certificateFile); }
    void cleanup() { setSmtpCertificateAuthorityForTests(std::nullopt); }

    void theBodyNamesUserHostAndPort()
    {
        QCOMPARE(smtpTestMailBody(account(587, false)),
                 QStringLiteral("Wenn Sie diese E-Mail erhalten haben, sind die Daten, die Sie in Morvantis "
                                "eingegeben haben korrekt.\n\nDie Daten, die Sie eingegeben haben sind wie folgt:\n"
                                "Benutzername: werkstatt@example.de\nHost: 127.0.0.1\nPort: 587"));
    }

    void typedLineBreaksAddNoHeaders()
    {
        const QByteArray message = smtpTestMessage(QStringLiteral("Werkstatt\r\nBcc: alle@example.de"),
                                                   QStringLiteral("kunde@example.de\nCc: x@y.de"), account(465, true),
                                                   QDateTime(QDate(2026, 12, 13), QTime(9, 0), Qt::UTC));
        const QByteArray headers = message.left(message.indexOf("\r\n\r\n"));
        QVERIFY(!headers.contains("\r\nBcc:"));
        QVERIFY(!headers.contains("\r\nCc:"));
        QVERIFY(headers.contains("From: \"Werkstatt Bcc: alle@example.de\" <werkstatt@example.de>"));
        QVERIFY(headers.contains("Subject: SMTP Server Test"));
        QVERIFY(!message.contains("s3cr3t!"));
    }

    void sendingUpgradesWithStartTls()
    {
        auto smtp = server(SmtpTestServer::Security::startTls);
        await(sendTestEmail(QStringLiteral("Reparatur Müller"), QStringLiteral("kunde@example.de"),
                            account(smtp->serverPort(), false)),
              std::chrono::seconds(30));
        QCOMPARE(smtp->logins.size(), 1);
        QVERIFY(smtp->logins.first().encrypted);
        QVERIFY(smtp->logins.first().accepted);
        QCOMPARE(smtp->mails.size(), 1);
        const SmtpReceivedMail mail = smtp->mails.first();
        QVERIFY(mail.encrypted);
        QCOMPARE(mail.from, QStringLiteral("werkstatt@example.de"));
        QCOMPARE(mail.recipients, QStringList{QStringLiteral("kunde@example.de")});
        const QByteArray from =
            "From: =?UTF-8?B?" + QStringLiteral("Reparatur Müller").toUtf8().toBase64() + "?= <werkstatt@example.de>";
        QVERIFY(mail.data.contains(from));
        const QByteArray details =
            "Benutzername: werkstatt@example.de\r\nHost: 127.0.0.1\r\nPort: " + QByteArray::number(smtp->serverPort());
        QVERIFY(mail.data.contains(details));
        QVERIFY(!mail.data.contains("s3cr3t!"));
    }

    void sendingWithTlsFromTheStart()
    {
        auto smtp = server(SmtpTestServer::Security::implicitTls);
        await(sendTestEmail(QStringLiteral("Werkstatt"), QStringLiteral("kunde@example.de"),
                            account(smtp->serverPort(), true)),
              std::chrono::seconds(30));
        QCOMPARE(smtp->mails.size(), 1);
        QVERIFY(smtp->mails.first().encrypted);
    }

    void aServerThatCannotEncryptNeverSeesThePassword()
    {
        auto smtp = server(SmtpTestServer::Security::none);
        QVERIFY(!failure(sendTestEmail(QStringLiteral("Werkstatt"), QStringLiteral("kunde@example.de"),
                                       account(smtp->serverPort(), false)))
                     .isEmpty());
        QVERIFY(smtp->logins.isEmpty());
        QVERIFY(smtp->mails.isEmpty());
    }

    void anUntrustedCertificateIsRefused()
    {
        setSmtpCertificateAuthorityForTests(std::nullopt);
        auto smtp = server(SmtpTestServer::Security::startTls);
        QVERIFY(!failure(sendTestEmail(QStringLiteral("Werkstatt"), QStringLiteral("kunde@example.de"),
                                       account(smtp->serverPort(), false)))
                     .isEmpty());
        QVERIFY(smtp->logins.isEmpty());
    }

    void aRefusedLogInFailsTheMail()
    {
        auto smtp = server(SmtpTestServer::Security::startTls);
        ShopSmtp wrong = account(smtp->serverPort(), false);
        wrong.password = QStringLiteral("falsch");
        QVERIFY(
            !failure(sendTestEmail(QStringLiteral("Werkstatt"), QStringLiteral("kunde@example.de"), wrong)).isEmpty());
        QCOMPARE(smtp->logins.size(), 1);
        QVERIFY(!smtp->logins.first().accepted);
        QVERIFY(smtp->mails.isEmpty());
    }

    void unusableAddressesAreRefusedBeforeConnecting_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("recipient");
        QTest::newRow("empty host") << QString() << QStringLiteral("kunde@example.de");
        QTest::newRow("host with a path")
            << QStringLiteral("mail.example.de/x?y") << QStringLiteral("kunde@example.de");
        QTest::newRow("recipient with brackets") << QStringLiteral("127.0.0.1") << QStringLiteral("a@b.de> <c@d.de");
        QTest::newRow("empty recipient") << QStringLiteral("127.0.0.1") << QStringLiteral(" ");
    }
    void unusableAddressesAreRefusedBeforeConnecting()
    {
        QFETCH(QString, host);
        QFETCH(QString, recipient);
        auto smtp = server(SmtpTestServer::Security::startTls);
        ShopSmtp settings = account(smtp->serverPort(), false);
        settings.host = host;
        QVERIFY(!failure(sendTestEmail(QStringLiteral("Werkstatt"), recipient, settings)).isEmpty());
        QCOMPARE(smtp->connections, 0);
    }
};

MORVANTIS_GUILESS_TEST(SmtpTestMailTest)
#include "smtp_test_mail_test.moc"
