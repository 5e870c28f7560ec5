#include "support/smtp_test_server.h"

#include <memory>

#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QSslSocket>

struct SmtpTestServer::Session {
    QByteArray buffer;
    bool inData = false;
    bool authenticated = false;
    enum class AuthStep { none, plain, loginUser, loginPassword } authStep = AuthStep::none;
    QString pendingUser;
    SmtpReceivedMail mail;
};

SmtpTestServer::SmtpTestServer(Security security, QSslCertificate certificate, QSslKey key, QObject *parent)
    : QTcpServer(parent)
    , m_security(security)
    , m_certificate(std::move(certificate))
    , m_key(std::move(key))
{
}

void SmtpTestServer::setAccount(const QString &username, const QString &password)
{
    m_username = username;
    m_password = password;
}

bool SmtpTestServer::listenOnLoopback()
{
    return listen(QHostAddress::LocalHost, 0);
}

void SmtpTestServer::incomingConnection(qintptr descriptor)
{
    ++connections;
    auto *socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        socket->deleteLater();
        return;
    }
    socket->setLocalCertificate(m_certificate);
    socket->setPrivateKey(m_key);
    socket->setPeerVerifyMode(QSslSocket::VerifyNone); // the client is not asked for a certificate
    auto session = std::make_shared<Session>();
    connect(socket, &QSslSocket::readyRead, this, [this, socket, session] {
        session->buffer += socket->readAll();
        qsizetype end;
        while ((end = session->buffer.indexOf("\r\n")) >= 0) {
            const QByteArray line = session->buffer.left(end);
            session->buffer.remove(0, end + 2);
            handleLine(*session, socket, line);
        }
    });
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    if (m_security == Security::implicitTls) {
        connect(socket, &QSslSocket::encrypted, socket, [socket] { socket->write("220 localhost ESMTP test\r\n"); });
        socket->startServerEncryption();
    } else {
        socket->write("220 localhost ESMTP test\r\n");
    }
}

void SmtpTestServer::handleLine(Session &session, QSslSocket *socket, const QByteArray &line)
{
    if (session.inData) {
        if (line == ".") {
            session.inData = false;
            session.mail.encrypted = socket->isEncrypted();
            mails.append(session.mail);
            session.mail = {};
            socket->write("250 2.0.0 queued\r\n");
        } else {
            session.mail.data += (line.startsWith("..") ? line.mid(1) : line) + "\r\n";
        }
        return;
    }

    const auto finishLogin = [&](const QString &user, const QString &password) {
        const bool accepted = user == m_username && password == m_password;
        logins.append({user, password, socket->isEncrypted(), accepted});
        session.authStep = Session::AuthStep::none;
        session.authenticated = accepted;
        socket->write(accepted ? "235 2.7.0 Authentication successful\r\n" : "535 5.7.8 Authentication failed\r\n");
    };
    const auto plainLogin = [&](const QByteArray &encoded) {
        const QList<QByteArray> parts = QByteArray::fromBase64(encoded).split('\0');
        finishLogin(QString::fromUtf8(parts.value(1)), QString::fromUtf8(parts.value(2)));
    };

    switch (session.authStep) {
    case Session::AuthStep::plain:
        plainLogin(line);
        return;
    case Session::AuthStep::loginUser:
        session.pendingUser = QString::fromUtf8(QByteArray::fromBase64(line));
        session.authStep = Session::AuthStep::loginPassword;
        socket->write("334 UGFzc3dvcmQ6\r\n");
        return;
    case Session::AuthStep::loginPassword:
        finishLogin(session.pendingUser, QString::fromUtf8(QByteArray::fromBase64(line)));
        return;
    case Session::AuthStep::none:
        break;
    }

    const QByteArray upper = line.toUpper();
    const bool offerStartTls = m_security == Security::startTls && !socket->isEncrypted();
    if (upper.startsWith("EHLO") || upper.startsWith("HELO")) {
        QByteArray reply = "250-localhost\r\n";
        if (offerStartTls)
            reply += "250-STARTTLS\r\n";
        reply += "250-AUTH PLAIN LOGIN\r\n250 8BITMIME\r\n";
        socket->write(reply);
    } else if (upper == "STARTTLS" && offerStartTls) {
        socket->write("220 2.0.0 Ready to start TLS\r\n");
        socket->startServerEncryption();
        session = Session{};
    } else if (upper.startsWith("AUTH PLAIN")) {
        const QByteArray initial = line.mid(10).trimmed();
        if (initial.isEmpty()) {
            session.authStep = Session::AuthStep::plain;
            socket->write("334 \r\n");
        } else {
            plainLogin(initial);
        }
    } else if (upper.startsWith("AUTH LOGIN")) {
        session.authStep = Session::AuthStep::loginUser;
        socket->write("334 VXNlcm5hbWU6\r\n");
    } else if (upper.startsWith("MAIL FROM:")) {
        if (!m_username.isEmpty() && !session.authenticated) {
            socket->write("530 5.7.0 Authentication required\r\n");
            return;
        }
        const QByteArray address = line.mid(10).trimmed();
        session.mail.from = QString::fromUtf8(address.mid(1, address.indexOf('>') - 1));
        socket->write("250 2.1.0 OK\r\n");
    } else if (upper.startsWith("RCPT TO:")) {
        const QByteArray address = line.mid(8).trimmed();
        session.mail.recipients << QString::fromUtf8(address.mid(1, address.indexOf('>') - 1));
        socket->write("250 2.1.5 OK\r\n");
    } else if (upper == "DATA") {
        session.inData = true;
        socket->write("354 End data with <CR><LF>.<CR><LF>\r\n");
    } else if (upper == "RSET" || upper == "NOOP") {
        socket->write("250 OK\r\n");
    } else if (upper == "QUIT") {
        socket->write("221 Bye\r\n");
        socket->disconnectFromHost();
    } else {
        socket->write("502 5.5.2 Command not recognized\r\n");
    }
}

bool generateTestCertificate(const QString &folder, TestCertificate &result)
{
    result.certificateFile = folder + QStringLiteral("/smtp-cert.pem");
    result.keyFile = folder + QStringLiteral("/smtp-key.pem");
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-keyout"), result.keyFile, QStringLiteral("-out"), result.certificateFile,
                   QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1")});
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0)
        return false;
    QFile certificate(result.certificateFile);
    QFile key(result.keyFile);
    if (!certificate.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
        return false;
    result.certificate = QSslCertificate(certificate.readAll(), QSsl::Pem);
    result.key = QSslKey(key.readAll(), QSsl::Ec, QSsl::Pem);
    return !result.certificate.isNull() && !result.key.isNull();
}
