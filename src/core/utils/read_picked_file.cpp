#include "core/utils/read_picked_file.h"

#include <stdexcept>

#include <QFile>

QCoro::Task<QByteArray> readPickedFile(QString path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Die Datei konnte nicht gelesen werden");
    co_return file.readAll();
}
