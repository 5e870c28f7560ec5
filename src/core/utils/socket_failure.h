#pragma once

#include <QAbstractSocket>
#include <QString>

#include "core/utils/shown_error.h"

// Why a connection to a device of the shop (card terminal, receipt printer) failed, in German: Qt's
// `errorString()` is English and goes to the log only.
QString socketFailureText(QAbstractSocket::SocketError error);
// The failure of a connection that failed with `socket`'s error: its `what()` is Qt's text for the log,
// its `shown()` the German one.
ShownError socketFailure(const QAbstractSocket &socket);
