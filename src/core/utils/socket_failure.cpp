#include "core/utils/socket_failure.h"

QString socketFailureText(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return QStringLiteral("Verbindung abgelehnt");
    case QAbstractSocket::RemoteHostClosedError:
        return QStringLiteral("das Gerät hat die Verbindung getrennt");
    case QAbstractSocket::HostNotFoundError:
        return QStringLiteral("Adresse nicht gefunden");
    case QAbstractSocket::SocketTimeoutError:
        return QStringLiteral("keine Antwort in der erwarteten Zeit");
    case QAbstractSocket::NetworkError:
        return QStringLiteral("das Netzwerk ist nicht erreichbar");
    case QAbstractSocket::SocketAccessError:
        return QStringLiteral("Zugriff verweigert");
    default:
        return QStringLiteral("Verbindungsfehler");
    }
}

ShownError socketFailure(const QAbstractSocket &socket)
{
    return ShownError(socket.errorString().toStdString(), socketFailureText(socket.error()));
}
