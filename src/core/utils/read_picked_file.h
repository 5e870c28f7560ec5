#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

// The whole of a file the user picked; throws "Die Datei konnte nicht gelesen werden" when it cannot
// be opened. The default reader of every editor that takes a picked file in.
QCoro::Task<QByteArray> readPickedFile(QString path);
