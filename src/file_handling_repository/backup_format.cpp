#include "file_handling_repository/backup_format.h"

#include <QCryptographicHash>

#include "core/json/wire.h"
#include "file_handling_repository/upload_list_item.h"

using Json = nlohmann::ordered_json;

QString backupTimestamp(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

QString backupFileName(const QDateTime &localTime)
{
    QString stamp = localTime.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    stamp.replace(u':', u'-').replace(u'T', u'_');
    return QStringLiteral("backup_") + stamp + QStringLiteral(".rep");
}

QString sha256Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QByteArray generateBackupBytes(const QList<UploadListItem> &items, int shopNumber, const QDateTime &nowUtc)
{
    Json entities = Json::array();
    Json data = Json::object();
    for (const UploadListItem &item : items) {
        const std::string name = wire::toStd(item.name);
        entities.push_back(name);
        Json records = Json::array();
        for (const Json &record : item.records)
            records.push_back(record);
        data[name] = std::move(records); // a repeated name keeps its first place
    }
    Json meta = Json::object();
    meta["version"] = 1;
    meta["shop_number"] = shopNumber;
    meta["timestamp"] = wire::toStd(backupTimestamp(nowUtc));
    meta["entities"] = std::move(entities);
    Json backup = Json::object();
    backup["meta"] = std::move(meta);
    backup["data"] = std::move(data);
    return wire::dump(backup);
}
