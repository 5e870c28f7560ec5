// Precompiled for every library: the headers nearly every source includes, nothing more. Whole-module
// headers like <QtCore> made each precompiled header hundreds of megabytes.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
