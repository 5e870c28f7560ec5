#pragma once

#include <chrono>

#include <QCoro/QCoroTask>
#include <QString>

class QTcpSocket;

namespace pos {

// Opens `socket` to host and port: true once connected, false as soon as the connection is refused or
// fails, or when `limit` passed first (the socket is aborted then).
QCoro::Task<bool> connectWithin(QTcpSocket &socket, QString host, int port, std::chrono::milliseconds limit);

} // namespace pos
