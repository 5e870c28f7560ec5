#pragma once

// A small SMTP server on 127.0.0.1 for the test mail: plain with STARTTLS, TLS from the start, or
// plain without any encryption (to show that nothing is sent then). It takes one log-in and records
// every mail and every log-in attempt, and whether the session was encrypted at that moment.

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QStringList>
#include <QTcpServer>

class QSslSocket;

struct SmtpReceivedMail {
    QString from; // the address of MAIL FROM, without the angle brackets
    QStringList recipients;
    QByteArray data; // the message with dot-stuffing undone, CRLF line ends
    bool encrypted = false;
};

struct SmtpLogin {
    QString username;
    QString password;
    bool encrypted = false;
    bool accepted = false;
};

class SmtpTestServer : public QTcpServer {
    Q_OBJECT

public:
    enum class Security { startTls, implicitTls, none };

    // Without a certificate only Security::none can work.
    SmtpTestServer(Security security, QSslCertificate certificate = QSslCertificate(), QSslKey key = QSslKey(),
                   QObject *parent = nullptr);

    void setAccount(const QString &username, const QString &password);
    bool listenOnLoopback();

    QList<SmtpReceivedMail> mails;
    QList<SmtpLogin> logins;
    int connections = 0;

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    struct Session;
    void handleLine(Session &session, QSslSocket *socket, const QByteArray &line);

    Security m_security;
    QSslCertificate m_certificate;
    QSslKey m_key;
    QString m_username;
    QString m_password;
};

// A self-signed certificate for 127.0.0.1 and its key, written as PEM files into `folder` by the
// openssl tool. Returns false when the tool is missing or fails.
struct TestCertificate {
    QString certificateFile;
    QString keyFile;
    QSslCertificate certificate;
    QSslKey key;
};
bool generateTestCertificate(const QString &folder, TestCertificate &result);
